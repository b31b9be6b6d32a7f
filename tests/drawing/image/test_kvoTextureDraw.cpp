// Texture fills and picture fill records: the laid-out records, read back,
// and a texture tiled over a region at its pixel size.

#include "ImageTestSupport.h"

#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImageList.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoTextureDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <memory>

using namespace imagetest;

namespace {

// Serializes the fill into memory under the given version and returns the raw bytes, so tests can
// compare a record byte by byte. The version matters to fills that have more than one layout, such
// as the picture fill further down.
Bytes Written(kvoFillDraw& fill, int version = 91530)
{
    kvoFileHeader header;
    header.SetVersion(version);
    CMemFile f;
    EXPECT_TRUE(fill.Write(&f, &header));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// Reads a record as an object reader does: kind word, then the painter.
std::unique_ptr<kvoFillDraw> ReadBack(Bytes bytes, kvoFileHeader* header)
{
    // The record is taken by value, so its buffer outlives the memory file that reads from it.
    CMemFile f(bytes.data(), UINT(bytes.size()));
    uint32_t kind = 0;
    f.Read(&kind, 4);
    std::unique_ptr<kvoFillDraw> fill(kvoLibrary::CreateFillDraw(kind));
    EXPECT_TRUE(fill);
    // ASSERT macros cannot be used in a function that returns a value, so failure is passed on as
    // null and callers assert on the result.
    if (!fill || !fill->Read(&f, header))
        return nullptr;
    EXPECT_EQ(f.GetPosition(), f.GetLength()) << "the whole record and no more";
    return fill;
}

// A texture list of one 4 x 4 picture file, kept for the test.
struct TextureList {
    // Registers its list as the one texture painters look in, and clears that pointer before the
    // list itself is destroyed. Declare it ahead of the painters in a test, so that it goes last.
    kvoImageList list;
    TextureList()
    {
        CDib dib;
        QImage tile(4, 4, QImage::Format_RGB32);
        tile.fill(0xFF2040C0);
        // One red pixel in the corner marks where each copy of the tile begins; a plain tile would
        // hide a wrong offset.
        tile.setPixel(0, 0, 0xFFFF0000);
        dib.CreateFromImage(tile, 24);
        const std::string path = TempPath("tile.bmp");
        dib.SaveBMP(QString::fromStdString(path));
        for (int i = 0; i < 4; ++i)
            list.Add(new _kvoImageListItem(i + 1, "t", path.c_str()));
        kvoTextureDraw::SetTextureList(&list);
    }
    ~TextureList() { kvoTextureDraw::SetTextureList(nullptr); }
};

} // namespace

TEST(kvoTextureDraw, RecordsOfEveryModeAndBack)
{
    TextureList textures;
    kvoTextureDraw listed;
    listed.SetIndex(3);
    // Twelve bytes, low byte first: the kind 0x00200000, a zero for a list texture, then the index
    // 3.
    EXPECT_EQ(Written(listed), (Bytes{0x00, 0x00, 0x20, 0x00, 0, 0, 0, 0, 3, 0, 0, 0}));

    kvoTextureDraw own(WriteBmp("own.bmp", 5, 3, 0, 0).c_str());
    ASSERT_TRUE(own.GetImage());
    const Bytes ownBytes = Written(own);
    ASSERT_GE(ownBytes.size(), 12u);
    EXPECT_EQ(Int32At(ownBytes, 4), 1);
    EXPECT_EQ(Int32At(ownBytes, 8), int32_t(own.GetImage()->GetSize()));
    // A texture with its own picture has 1 in the second word, then the picture's size, then the
    // picture: 4 + 4 + 4 bytes before the data.
    EXPECT_EQ(ownBytes.size(), 12 + size_t(own.GetImage()->GetSize()));

    kvoTextureDraw none;
    const Bytes noneBytes = Written(none);
    ASSERT_EQ(noneBytes.size(), 8u);
    // With neither index nor picture the record stops after the second word, which only has to
    // differ from the two values above.
    EXPECT_NE(Int32At(noneBytes, 4), 0);
    EXPECT_NE(Int32At(noneBytes, 4), 1);

    kvoFileHeader header;
    auto a = ReadBack(Written(listed), &header);
    ASSERT_TRUE(a);
    EXPECT_EQ(static_cast<kvoTextureDraw*>(a.get())->GetIndex(), 3);
    auto b = ReadBack(ownBytes, &header);
    ASSERT_TRUE(b);
    ASSERT_TRUE(static_cast<kvoTextureDraw*>(b.get())->GetImage());
    EXPECT_TRUE(static_cast<kvoTextureDraw*>(b.get())->GetImage()->IsKindOf(CDibImage::GetThisClass()));
    EXPECT_EQ(static_cast<kvoTextureDraw*>(b.get())->GetImage()->GetDimensions(), CSize(5, 3));
    auto c = ReadBack(noneBytes, &header);
    ASSERT_TRUE(c);
    EXPECT_EQ(static_cast<kvoTextureDraw*>(c.get())->GetTileBitmap(), nullptr);

    // A size beyond the record is damage, not an allocation.
    Bytes bad = ownBytes;
    // The size field becomes 0x7FFFFFFF, or 2147483647, far more than the bytes that follow.
    bad[8] = 0xFF, bad[9] = 0xFF, bad[10] = 0xFF, bad[11] = 0x7F;
    CMemFile f(bad.data(), UINT(bad.size()));
    // Steps over the kind word, because a painter's Read starts after it, as in ReadBack.
    f.Seek(4, CFile::begin);
    kvoTextureDraw reader;
    EXPECT_FALSE(reader.Read(&f, &header));
}

TEST(kvoTextureDraw, AListTextureKeepsItsIndexWithoutTheList)
{
    // No TextureList exists here, so writing the index must not depend on finding the picture.
    kvoTextureDraw listed;
    listed.SetIndex(7);
    const Bytes b = Written(listed);
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(Int32At(b, 4), 0);
    EXPECT_EQ(Int32At(b, 8), 7);
}

TEST(kvoTextureDraw, TilesAtThePictureSizeOverTheRegionOnly)
{
    TextureList textures;
    kvoTextureDraw texture;
    texture.SetIndex(0);
    ASSERT_TRUE(texture.GetTileBitmap());
    QImage target(64, 64, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    // 32 x 24 pixels, so 8 by 6 whole tiles. Right and bottom are exclusive: (39, 31) is the last
    // pixel painted, and (40, 20) and (20, 32) must stay white.
    const RECT r{8, 8, 40, 32};
    texture.FillRect(&dc, &r);
    // Flushed before the image is read, so that the pixels checked below include the drawing.
    dc.Flush();
    EXPECT_EQ(target.pixel(8, 8), 0xFFFF0000u) << "the tile's first pixel at the box's corner";
    EXPECT_EQ(target.pixel(12, 12), 0xFFFF0000u) << "and again one tile on";
    EXPECT_EQ(target.pixel(9, 9), 0xFF2040C0u);
    EXPECT_EQ(target.pixel(39, 31), 0xFF2040C0u);
    EXPECT_EQ(target.pixel(40, 20), 0xFFFFFFFFu) << "nothing outside";
    EXPECT_EQ(target.pixel(20, 32), 0xFFFFFFFFu);
}

TEST(kvoImageDraw, RecordsInBothLayouts)
{
    // Declared before the painter, so the pool is still there when the painter is destroyed.
    kvoImagePool pool;
    kvoImageDraw draw;
    auto* picture = new CDibImage;
    picture->GetDib()->CreateFromImage(Quadrants(6, 4), 24);
    ASSERT_TRUE(draw.SetImage(picture, &pool));
    const int id = draw.GetImageId();

    // The newer layout holds just the kind and the picture's id in the pool. The expected bytes
    // put the id in the low byte, which suits ids below 256.
    EXPECT_EQ(Written(draw, 91530), (Bytes{0x00, 0x00, 0x09, 0x00, BYTE(id), 0, 0, 0}));
    EXPECT_EQ(Written(draw, 91200).size(), 8u);

    const Bytes old = Written(draw, 91100);
    // The old layout embeds the picture: kind, size, a word of 1, then the data. Size comes before
    // the 1 here, the reverse of the texture record.
    ASSERT_EQ(old.size(), 12 + size_t(picture->GetSize()));
    EXPECT_EQ(Int32At(old, 4), int32_t(picture->GetSize()));
    EXPECT_EQ(Int32At(old, 8), 1);

    kvoImageDraw empty;
    // Without a picture the old record ends at a size of zero; the word of 1 is left out too.
    EXPECT_EQ(Written(empty, 91100), (Bytes{0x00, 0x00, 0x09, 0x00, 0, 0, 0, 0}));

    // An old record without a document: walked over, the picture dropped.
    kvoFileHeader header;
    // The header must carry the version the record was written with, since the layout follows from
    // it. ReadBack then checks that the embedded bytes were consumed to the end.
    header.SetVersion(91100);
    auto back = ReadBack(old, &header);
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<kvoImageDraw*>(back.get())->GetImage(), nullptr);
}
