// Picture objects: files of every format placed at their size, turning and
// mirroring, and the picture painter's class choice, angle and rotated copy.

#include "ImageTestSupport.h"
#include "WmfWriter.h"

#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace imagetest;

namespace {

// The differences are signed, so a bound rectangle with its top below its bottom would give a
// negative height. The tests compare with positive sizes and so also require the corners of
// GetBoundRect to be in order.
CSize ObjectSize(kvoImage& image)
{
    RECT r;
    image.GetBoundRect(&r);
    return CSize(r.right - r.left, r.bottom - r.top);
}

// The caller owns the result and either wraps it in a unique_ptr or hands it to SetImage. The
// resolution goes in after Create because it is written into the header that Create sets up. No
// pixels are painted, so this suits tests of size and not tests of colour.
CBaseImage* Bitmap(int w, int h, LONG xPels, LONG yPels)
{
    auto* image = new CDibImage;
    image->GetDib()->Create(w, h, 24);
    image->GetDib()->GetBI()->biXPelsPerMeter = xPels;
    image->GetDib()->GetBI()->biYPelsPerMeter = yPels;
    return image;
}

} // namespace

TEST(kvoImage, PictureSizeByResolutionWithTheCap)
{
    struct Case {
        const char* what;
        int w, h;
        LONG xPels, yPels;
        CSize size;
    };
    // Sizes are in tenths of a millimetre. Without a resolution 200 dpi is assumed: 1000 pixels *
    // 254 / 200 = 1270. At 11811 pixels per metre 3000 pixels are 2540 long, over the cap of 2000,
    // so both sides shrink in proportion and 1270 becomes 1000. A vertical resolution of zero or
    // less is replaced by the horizontal one, which gives 300 pixels a height of 254.
    const Case cases[] = {
        {"no resolution: 200 dpi, never capped", 1000, 500, 0, 0, CSize(1270, 635)},
        {"no resolution, larger than 200 mm", 3000, 300, 0, 0, CSize(3810, 381)},
        {"300 dpi, fitted into 200 mm", 3000, 1500, 11811, 11811, CSize(2000, 1000)},
        {"300 dpi, small enough", 600, 300, 11811, 11811, CSize(508, 254)},
        {"horizontal resolution only", 600, 300, 11811, 0, CSize(508, 254)},
        {"negative vertical resolution", 600, 300, 11811, -5, CSize(508, 254)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CBaseImage> image(Bitmap(c.w, c.h, c.xPels, c.yPels));
        // No viewport is needed here, since the size of a raster picture follows from its pixels
        // and resolution. The metafile sizes further down are worked out through a viewport.
        EXPECT_EQ(kvoImage::GetPictureSize(image.get(), nullptr), c.size);
    }
}

TEST(kvoImage, FilesOfEveryFormatBecomePictureObjectsOfTheirSize)
{
    kvoViewport viewport;
    kvoImagePool pool;
    // Metafiles are expected at their size in device pixels, converted by the viewport. The
    // conversion may give negative extents, depending on the direction of the axes, so the table
    // takes absolute values before comparing.
    SIZE emfPixels{100, 100}, wmfPixels{96, 72};
    CSize emfSize, wmfSize;
    viewport.DeviceToLogicalSize(&emfSize, &emfPixels);
    viewport.DeviceToLogicalSize(&wmfSize, &wmfPixels);
    struct Case {
        std::string path;
        const ImageClass* cls;
        CSize size;
    };
    // The BMP, PNG and JPEG helpers take pixels per metre while WriteTiff is given 300 dots per
    // inch, so 11811 and 300 state the same resolution and 600 pixels come to 508 in each case.
    // The third bitmap has no vertical resolution and must use the horizontal one: 150 pixels give
    // 127.
    const Case cases[] = {
        {WriteBmp("a.bmp", 1000, 500, 0, 0), CDibImage::GetThisClass(), CSize(1270, 635)},
        {WriteBmp("b.bmp", 3000, 1500, 11811, 11811), CDibImage::GetThisClass(), CSize(2000, 1000)},
        {WriteBmp("c.bmp", 300, 150, 11811, 0), CDibImage::GetThisClass(), CSize(254, 127)},
        {WriteQt("d.png", "PNG", 600, 300, 11811), CPngImage::GetThisClass(), CSize(508, 254)},
        {WriteQt("e.jpeg", "JPEG", 600, 300, 11811), CJpegImage::GetThisClass(), CSize(508, 254)},
        {WriteTiff("f.tif", 600, 300, 300), CTiffImage::GetThisClass(), CSize(508, 254)},
        {WriteBytes("g.emf", MakeEmf(RGB(200, 0, 0))), CMetafileImage::GetThisClass(),
         CSize(std::abs(emfSize.cx), std::abs(emfSize.cy))},
        {WriteBytes("h.wmf", ClipArtWmf()), CMetafileImage::GetThisClass(),
         CSize(std::abs(wmfSize.cx), std::abs(wmfSize.cy))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each object lives for one pass of the loop and is destroyed before the pool, which it
        // refers to. That order lets the count after the loop show whether the references were
        // given back.
        kvoImage image(&pool, c.path.c_str(), &viewport);
        EXPECT_EQ(image.GetKind(), 0x103u);
        EXPECT_EQ(image.GetFlags(), 0x311u);
        EXPECT_EQ(image.GetLineDraw()->GetStyle(), UINT(PS_NULL));
        EXPECT_STREQ(image.GetFilePath().GetString(), c.path.c_str());
        ASSERT_TRUE(image.GetImageDraw());
        CBaseImage* picture = image.GetImageDraw()->GetImage();
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->IsKindOf(c.cls));
        EXPECT_EQ(ObjectSize(image), c.size);
        const bool metafile = c.cls == CMetafileImage::GetThisClass();
        // The result has more than two values: 3 for a metafile and 2 for a raster picture. A
        // caller that only tests it for nonzero cannot tell the two apart.
        EXPECT_EQ(image.IsTextContainer(), metafile ? 3 : 2);
    }
    EXPECT_EQ(pool.GetCount(), 0) << "every object gave its picture back";
}

TEST(kvoImage, AFileThatDoesNotReadKeepsTheOldRectangle)
{
    kvoViewport viewport;
    kvoImagePool pool;
    kvoImage image(&pool, WriteBmp("keep.bmp", 100, 50, 0, 0).c_str(), &viewport);
    const CSize before = ObjectSize(image);
    // The ending selects the PNG class, but 300 equal bytes hold no PNG signature, so the failure
    // comes from reading the contents and not from a missing file.
    const std::string junk = WriteBytes("junk.png", Bytes(300, 0x42));
    // A failed load is not undone. The rectangle stays, but the former picture is released, which
    // leaves a painter without an image and an empty pool. Code that calls SetImageFile must
    // therefore be ready for GetImage to return null afterwards.
    EXPECT_FALSE(image.SetImageFile(&pool, junk.c_str(), TRUE));
    EXPECT_EQ(ObjectSize(image), before);
    ASSERT_TRUE(image.GetImageDraw());
    EXPECT_EQ(image.GetImageDraw()->GetImage(), nullptr);
    EXPECT_EQ(pool.GetCount(), 0);

    kvoImage orphan(&pool, "x.bmp", nullptr);
    EXPECT_EQ(orphan.GetImageDraw(), nullptr) << "no owner viewport, no painter";
}

TEST(kvoImage, MetafilesNeverTurnAndNothingIsMirrored)
{
    kvoViewport viewport;
    kvoImagePool pool;
    kvoImage emf(&pool, WriteBytes("turn.emf", MakeEmf(RGB(0, 0, 200))).c_str(), &viewport);
    emf.Rotate(30);
    // Rotate reports nothing to its caller; the refusal shows only in the angle, which stays at 0.
    EXPECT_EQ(emf.GetRotationAngle(), 0.0);

    kvoImage bmp(&pool, WriteBmp("turn.bmp", 100, 50, 0, 0).c_str(), &viewport);
    bmp.Rotate(30);
    EXPECT_EQ(bmp.GetRotationAngle(), 30.0);
    // The outline is copied by value, because GetOutline returns a pointer and comparing through
    // it later would compare the object with itself. At 30 degrees a mirrored 100 x 50 box would
    // lean the other way, so a real flip could not go unnoticed. Flip still returns TRUE for both
    // modes.
    const kvoGeometryData before = *bmp.GetOutline();
    for (int mode : {1, 2}) {
        EXPECT_TRUE(bmp.Flip(mode));
        EXPECT_EQ(*bmp.GetOutline(), before);
        EXPECT_EQ(bmp.GetRotationAngle(), 30.0);
    }
}

TEST(kvoImage, ClonesShareThePooledPicture)
{
    kvoViewport viewport;
    kvoImagePool pool;
    // The original is held by a plain pointer because it has to die in the middle of the test,
    // before its clone. The pool's count for the picture goes from 2 to 1 and then the item
    // disappears, so neither object may delete the picture itself.
    auto* image = new kvoImage(&pool, WriteBmp("share.bmp", 40, 20, 0, 0).c_str(), &viewport);
    const int id = image->GetImageDraw()->GetImageId();
    std::unique_ptr<kvoGraphicObject> copy(image->Clone());
    ASSERT_EQ(copy->GetKind(), 0x103u);
    auto* copied = static_cast<kvoImage*>(copy.get());
    EXPECT_EQ(copied->GetImageDraw()->GetImageId(), id);
    EXPECT_EQ(copied->GetFilePath(), image->GetFilePath());
    EXPECT_EQ(pool.FindItem(id)->GetRefCount(), 2);
    delete image;
    ASSERT_TRUE(pool.FindItem(id));
    EXPECT_EQ(pool.FindItem(id)->GetRefCount(), 1);
    copy.reset();
    EXPECT_EQ(pool.GetCount(), 0);
}

TEST(kvoImage, HandedOverPicturesTakeTheirPixelSize)
{
    kvoViewport viewport;
    kvoImagePool pool;
    kvoImage image(&pool, nullptr, &viewport);
    // By its resolution this picture would measure 254 x 127, as a file of the same pixels does. A
    // picture handed over in memory is sized by its pixels through the viewport instead, so the
    // resolution given here must have no effect.
    ASSERT_TRUE(image.SetImage(&pool, Bitmap(300, 150, 11811, 11811), TRUE));
    SIZE pixels{300, 150};
    CSize expected;
    viewport.DeviceToLogicalSize(&expected, &pixels);
    EXPECT_EQ(ObjectSize(image), CSize(std::abs(expected.cx), std::abs(expected.cy)));
    // A null picture is refused with FALSE and does not count as a way to clear the object.
    EXPECT_FALSE(image.SetImage(&pool, nullptr, TRUE));
}

TEST(kvoImageDraw, PictureClassByTheLastFourCharacters)
{
    kvoImageDraw draw;
    struct Case {
        const char* path;
        const ImageClass* cls;
    };
    // Only the last four characters are compared, ignoring case. For "c.jpeg" these are "jpeg",
    // which is known, but for "e.tiff" they are "tiff", which is not, so it falls to CDibImage
    // like any unknown ending. "jpg" alone is too short to match ".jpg" and falls there too.
    const Case cases[] = {
        {"a.jpg", CJpegImage::GetThisClass()},  {"b.JPEG", CJpegImage::GetThisClass()},
        {"c.jpeg", CJpegImage::GetThisClass()}, {"d.Tif", CTiffImage::GetThisClass()},
        {"e.tiff", CDibImage::GetThisClass()},  {"f.png", CPngImage::GetThisClass()},
        {"g.wmf", CMetafileImage::GetThisClass()}, {"h.DXF", CMetafileImage::GetThisClass()},
        {"i.emf", CMetafileImage::GetThisClass()}, {"j.gif", CDibImage::GetThisClass()},
        {"k.bmp", CDibImage::GetThisClass()},   {"jpg", CDibImage::GetThisClass()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // No file of these names is written: the class is chosen from the text of the path alone.
        // The caller owns the new image. The comparison below asks for the exact class, where
        // IsKindOf would also accept a derived one.
        std::unique_ptr<CBaseImage> image(draw.CreateImageForFile(c.path));
        EXPECT_EQ(image->GetRuntimeClass(), c.cls);
    }
}

namespace {

// A picture object drawn 1:1 into an image, so that logical units are pixels.
struct Page {
    // The image must stand before the device context that draws into it. Members are destroyed in
    // reverse order, so the context goes first and never outlives its target.
    QImage image{2400, 1600, QImage::Format_RGB32};
    CDC dc;
    Page()
    {
        // A new QImage has undefined pixels. Filling it makes every untouched pixel read
        // 0xFFFFFFFF, which the check outside the box relies on.
        image.fill(Qt::white);
        dc.CreateForImage(&image);
    }
};

// A picture object showing Quadrants (w, h) over the box 400,400 - 1200,800.
struct QuadrantsObject {
    // The order of these members matters: the object uses the pool and the viewport, so it must be
    // built after them and destroyed before them.
    kvoViewport viewport;
    kvoImagePool pool;
    kvoImage image{&pool, nullptr, &viewport};
    // Once the constructor has passed it to SetImage, this is only a borrowed pointer for
    // comparisons and pixel access. Nothing here may delete it.
    CDibImage* picture = new CDibImage;
    QuadrantsObject(int w, int h)
    {
        picture->GetDib()->CreateFromImage(Quadrants(w, h), 24);
        // An EXPECT is used because the fatal assertions of gtest return from the function and
        // cannot be used in a constructor. The rectangle is set after the picture so that the box
        // of 800 x 400 is what counts for drawing.
        EXPECT_TRUE(image.SetImage(&pool, picture, FALSE));
        const RECT r{400, 400, 1200, 800};
        image.SetRect(&r, &viewport, 0x311);
    }
};

} // namespace

TEST(kvoImageDraw, PaintAngleIsTheObjectsBroughtIntoARound)
{
    kvoViewport viewport;
    kvoImagePool pool;
    kvoImage image(&pool, nullptr, &viewport);
    ASSERT_TRUE(image.SetImage(&pool, Bitmap(60, 40, 0, 0), FALSE));
    const RECT r{100, 100, 300, 200};
    image.SetRect(&r, &viewport, 0x311);
    // Whole turns are added or taken away until the angle lies from 0 up to but not including 360:
    // 370 - 360 = 10 and -90 + 360 = 270. The same object is used throughout, so Rotate must set
    // the angle and not add to it; otherwise the second case would start from 370 and paint at
    // 280.
    for (auto [angle, painted] : {std::pair{370, 10}, {-90, 270}, {0, 0}, {720, 0}}) {
        SCOPED_TRACE(angle);
        image.Rotate(angle);
        Page page;
        image.OnDraw(&page.dc);
        EXPECT_EQ(image.GetImageDraw()->GetAngle(), float(painted));
    }
}

TEST(kvoImageDraw, TheRotatedCopyIsSmallAndMadeOncePerAngleAndSize)
{
    kvoViewport viewport;
    kvoImagePool pool;
    kvoImage image(&pool, nullptr, &viewport);
    ASSERT_TRUE(image.SetImage(&pool, Bitmap(500, 250, 0, 0), FALSE));
    const RECT r{200, 300, 2200, 1300};
    image.SetRect(&r, &viewport, 0x311);
    image.Rotate(30);
    kvoImageDraw* draw = image.GetImageDraw();

    Page page;
    image.OnDraw(&page.dc);
    CBaseImage* first = draw->GetDrawImage();
    ASSERT_TRUE(first);
    ASSERT_NE(first, draw->GetImage());
    // Made from a 333 x 166 rendering (2000 x 1000 divided by 6), turned by
    // 30 degrees: about 371 x 310.
    const CSize turned = first->GetDimensions();
    // A w x h rectangle turned by an angle needs a box of w * cos + h * sin by w * sin + h * cos,
    // with cos 30 = 0.8660 and sin 30 = 0.5. The tolerance of 3 pixels leaves room for rounding.
    EXPECT_NEAR(turned.cx, 333 * 0.8660 + 166 * 0.5, 3);
    EXPECT_NEAR(turned.cy, 333 * 0.5 + 166 * 0.8660, 3);

    image.OnDraw(&page.dc);
    EXPECT_EQ(draw->GetDrawImage(), first) << "same angle, zoom and size: reused";
    SIZE move{50, 70};
    image.MoveBy(&move);
    image.OnDraw(&page.dc);
    EXPECT_EQ(draw->GetDrawImage(), first) << "moving keeps the size: reused";

    image.Rotate(60);
    image.OnDraw(&page.dc);
    // Sizes are compared and not addresses, because a new copy may be allocated at the address of
    // the one just dropped. Turned by 60 degrees the two sides roughly change places, to about 310
    // x 371, so the sizes cannot agree by chance.
    EXPECT_NE(draw->GetDrawImage()->GetDimensions(), turned) << "a new angle makes a new copy";
    const CSize at60 = draw->GetDrawImage()->GetDimensions();

    // With no rotated copy at hand, GetDrawImage returns the picture itself. Equality with
    // GetImage is therefore how this test recognises that a copy has been dropped, here and for
    // the hidden object below.
    image.BeginTrack(3, nullptr);
    EXPECT_EQ(draw->GetDrawImage(), draw->GetImage()) << "tracking drops the copy";
    image.EndTrack(3, nullptr);
    const RECT smaller{200, 300, 800, 600};
    image.SetRect(&smaller, &viewport, 0x311);
    image.OnDraw(&page.dc);
    EXPECT_LT(draw->GetDrawImage()->GetDimensions().cx, at60.cx) << "a new size makes a new copy";

    // Only the visible bit is cleared. The copy made by the previous draw is still held at this
    // point, so it is the draw call on a hidden object that has to release it.
    image.SetFlags(image.GetFlags() & ~KVO_VISIBLE);
    image.OnDraw(&page.dc);
    EXPECT_EQ(draw->GetDrawImage(), draw->GetImage()) << "hidden pictures keep no copy";
}

TEST(kvoImageDraw, AStretchedPictureFillsTheBoxAndATurnedOneShowsTurned)
{
    QuadrantsObject object(200, 100);
    kvoImage& image = object.image;
    {
        Page page;
        // Drawing may still be pending in the context after OnDraw, so Flush has to come before
        // pixels are read from the image. The sample points lie well inside their quadrants, whose
        // borders cross at 800,600, so scaling at the edges does not touch them.
        image.OnDraw(&page.dc);
        page.dc.Flush();
        EXPECT_EQ(page.image.pixel(500, 500), 0xFFE01010u) << "top left quadrant";
        EXPECT_EQ(page.image.pixel(1100, 700), 0xFFF0D000u) << "bottom right quadrant";
        EXPECT_EQ(page.image.pixel(390, 390), 0xFFFFFFFFu) << "nothing outside";
    }
    {
        image.Rotate(180);
        Page page;
        image.OnDraw(&page.dc);
        page.dc.Flush();
        // The turned picture is checked by thresholds, as resampling may shift its colours a
        // little. Yellow has red and green both above 0xA0, while red has its green far below
        // 0x60, so the two cannot be confused.
        const QRgb topLeft = page.image.pixel(500, 500), bottomRight = page.image.pixel(1100, 700);
        EXPECT_GT(qRed(topLeft), 0xA0) << "turned half round: yellow at the top left";
        EXPECT_GT(qGreen(topLeft), 0xA0);
        EXPECT_GT(qRed(bottomRight), 0xA0) << "red at the bottom right";
        EXPECT_LT(qGreen(bottomRight), 0x60);
    }
}

TEST(kvoImageDraw, AFarLargerPictureIsShownFromAReducedCopyKeptAcrossRepaints)
{
    QuadrantsObject object(2400, 1200);
    kvoImage& image = object.image;
    CDibImage* picture = object.picture;
    kvoImageDraw* draw = image.GetImageDraw();
    {
        Page page;
        image.OnDraw(&page.dc);
        page.dc.Flush();
        EXPECT_EQ(page.image.pixel(500, 500), 0xFFE01010u) << "top left quadrant";
        EXPECT_EQ(page.image.pixel(1100, 700), 0xFFF0D000u) << "bottom right quadrant";
    }
    // The 800 x 400 box is shown from a copy of the next powers of two.
    CBaseImage* copy = draw->GetDisplayImage(800, 400);
    ASSERT_NE(copy, picture);
    // Each side is rounded up by itself: 800 to 1024 and 400 to 512.
    EXPECT_EQ(copy->GetDimensions(), CSize(1024, 512));
    // Marked, so that a copy made afresh would show.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            copy->GetDib()->SetColor(x, y, RGB(0, 255, 0));
    {
        Page page;
        image.OnDraw(&page.dc);
        page.dc.Flush();
        // The box starts at 400,400 and shows 1024 copy pixels over 800 page pixels, so the 64
        // marked ones cover 64 * 800 / 1024 = 50. The point 10 pixels in lies well within them and
        // is green only if the marked copy was drawn.
        EXPECT_EQ(page.image.pixel(410, 410), 0xFF00FF00u) << "the repaint drew the kept copy";
        EXPECT_EQ(draw->GetDisplayImage(800, 400), copy);
    }
    EXPECT_EQ(draw->GetDisplayImage(200, 100)->GetDimensions(), CSize(256, 128)) << "zoomed out: a smaller copy";
    // The next powers of two would be 2048 x 1024, hardly fewer pixels than the 2400 x 1200 of the
    // picture, so no copy is made. A request larger than the picture returns it as well.
    EXPECT_EQ(draw->GetDisplayImage(2000, 1000), picture) << "close to its own size: the picture itself";
    EXPECT_EQ(draw->GetDisplayImage(100000, 100000), picture);

    // A picture far wider than any screen is never shown whole, however far
    // it is zoomed.
    kvoImage strip(&object.pool, nullptr, &object.viewport);
    ASSERT_TRUE(strip.SetImage(&object.pool, Bitmap(20000, 10, 0, 0), FALSE));
    // The width is limited to 4096 although far more was asked for. The height of 10 is below any
    // limit and stays, so the sides of a copy need not keep the proportions of the picture.
    EXPECT_EQ(strip.GetImageDraw()->GetDisplayImage(100000, 100000)->GetDimensions(), CSize(4096, 10));
}

// A picture placed many times is reduced once for each size it shows at:
// every copy of the object draws from the same reduced copy, which goes
// once no object shows it.
TEST(kvoImageDraw, CopiesOfAPictureShareItsReducedCopies)
{
    QuadrantsObject object(2400, 1200);
    // The clone is declared after the object that holds the pool, so it is destroyed first and can
    // still give back its reference.
    std::unique_ptr<kvoGraphicObject> clone(object.image.Clone());
    kvoImageDraw* first = object.image.GetImageDraw();
    kvoImageDraw* second = static_cast<kvoImage*>(clone.get())->GetImageDraw();
    CBaseImage* copy = first->GetDisplayImage(800, 400);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(second->GetDisplayImage(800, 400), copy);
    CBaseImage* smaller = second->GetDisplayImage(200, 100);
    EXPECT_NE(smaller, copy);
    EXPECT_EQ(smaller->GetDimensions(), CSize(256, 128));
    // The smaller copy was made through the clone and is found through the original, so the
    // sharing works in both directions. Both sizes are alive at once, which makes the comparison
    // of addresses reliable.
    EXPECT_EQ(first->GetDisplayImage(200, 100), smaller);
    // Back at the larger size, the copy made before is found again.
    EXPECT_EQ(first->GetDisplayImage(800, 400), copy);
}

TEST(kvoImageDraw, APackedPictureShownSmallIsDrawnAsUnpackedAndStaysPacked)
{
    QuadrantsObject unpacked(2400, 1200), packed(2400, 1200);
    kvoImagePoolItem* item = packed.image.GetImageDraw()->GetPoolItem();
    ASSERT_NE(item, nullptr);
    std::vector<BYTE> member;
    // The picture is packed while the item still has it, and the bytes then take its place with
    // kind 1, that of raster records. After that the pointer kept in the test object should be
    // treated as gone; the picture is reached through the item again.
    ASSERT_TRUE(kvoImagePoolItem::PackPicture(packed.picture, member));
    item->DeferUnpacking(1, std::move(member));
    ASSERT_TRUE(item->IsPacked());

    Page expected, shown;
    unpacked.image.OnDraw(&expected.dc);
    expected.dc.Flush();
    packed.image.OnDraw(&shown.dc);
    shown.dc.Flush();
    EXPECT_TRUE(shown.image == expected.image);
    EXPECT_TRUE(item->IsPacked()) << "drawn from a copy made as it unpacked";
    EXPECT_FALSE(packed.image.GetImageDraw()->ShowsMetafile());
    // Drawn close to its own size, it is unpacked whole.
    ASSERT_NE(packed.image.GetImageDraw()->GetDisplayImage(2000, 1000), nullptr);
    EXPECT_FALSE(item->IsPacked());
}

// A JPEG file is placed and shown from its bytes: small copies come from its
// eighth or from the bytes decoded at about their size, and the picture is
// decoded whole only when asked for, then the same as a plain read of the
// file, so that a save holds what it always held.
TEST(kvoImageDraw, AJpegFileIsDecodedWholeOnlyWhenItsPictureIsAskedFor)
{
    // At this resolution 2400 pixels are 2032 tenths of a millimetre, just over the cap of 2000.
    // The size worked out from the header alone must therefore apply the same fitting as the size
    // of the decoded picture.
    const std::string path = WriteQt("shown.jpg", "JPEG", 2400, 1600, 11811);
    // This separate read is the reference for both the size and the saved bytes. It stays outside
    // the pool, so decoding it does not unpack the item under test.
    CJpegImage read;
    ASSERT_TRUE(read.Read(path.c_str()));
    kvoViewport viewport;
    const CSize size = kvoImage::GetPictureSize(&read, &viewport);
    kvoImagePool pool;
    kvoImage image(&pool, path.c_str(), &viewport);
    kvoImageDraw* draw = image.GetImageDraw();
    kvoImagePoolItem* item = draw->GetPoolItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsPacked());
    EXPECT_EQ(ObjectSize(image), size) << "placed by the header as by the picture";
    EXPECT_FALSE(draw->ShowsMetafile());

    struct Case {
        int w, h;
        CSize copy;
    };
    // 200 x 130 comes from the eighth (300 x 200), 600 x 400 from a quarter.
    for (const Case& c : {Case{200, 130, CSize(256, 256)}, Case{600, 400, CSize(1024, 512)}}) {
        SCOPED_TRACE(c.w);
        CBaseImage* copy = draw->GetDisplayImage(c.w, c.h);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetDimensions(), c.copy);
        const CDib* dib = copy->GetDib();
        const CSize at = c.copy;
        // Each quadrant keeps its colour, within the JPEG's own error.
        const struct {
            int x, y;
            COLORREF colour;
        } quadrants[] = {{at.cx / 4, at.cy / 4, RGB(0xE0, 0x10, 0x10)},
                         {at.cx * 3 / 4, at.cy / 4, RGB(0x10, 0x20, 0xE0)},
                         {at.cx / 4, at.cy * 3 / 4, RGB(0x10, 0xC0, 0x20)},
                         {at.cx * 3 / 4, at.cy * 3 / 4, RGB(0xF0, 0xD0, 0x00)}};
        // The samples are taken at the centres of the quadrants, far from the borders where JPEG
        // compression mixes neighbouring colours. A swapped channel or an upside-down copy would
        // miss by much more than 12.
        for (const auto& q : quadrants) {
            const COLORREF got = dib->GetColor(q.x, q.y);
            EXPECT_NEAR(GetRValue(got), GetRValue(q.colour), 12);
            EXPECT_NEAR(GetGValue(got), GetGValue(q.colour), 12);
            EXPECT_NEAR(GetBValue(got), GetBValue(q.colour), 12);
        }
        EXPECT_TRUE(item->IsPacked());
    }

    std::vector<BYTE> saved, plain;
    // Packing for a save needs the whole picture, so it unpacks the item and this cannot be
    // reversed. Every check that the item is still packed must come before this line.
    ASSERT_TRUE(item->Pack(saved));
    EXPECT_FALSE(item->IsPacked());
    ASSERT_TRUE(kvoImagePoolItem::PackPicture(&read, plain));
    EXPECT_TRUE(saved == plain) << "the saved picture differs from the file read whole";
    EXPECT_TRUE(draw->GetImage()->IsKindOf(CJpegImage::GetThisClass()));
    EXPECT_EQ(ObjectSize(image), size);
}

// A JPEG file is taken exactly when reading it whole would take it.
TEST(kvoImageDraw, ADamagedJpegFileIsRefusedAsAWholeReadRefusesIt)
{
    const std::string good = WriteQt("whole.jpg", "JPEG", 640, 480, 0);
    QFile file(QString::fromStdString(good));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray badMarker = bytes;
    // A marker of a length past the file in the middle of the scan.
    badMarker.insert(bytes.size() / 2, QByteArray("\xFF\xC4\x7F\xFF", 4));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"header only", bytes.left(600)},
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"a bad marker", badMarker},
        {"no JPEG", QByteArray(2000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteBytes(std::string("damaged-") + c.name + ".jpg",
                                            Bytes(c.bytes.begin(), c.bytes.end()));
        CJpegImage whole;
        // The table gives no expected results, since how much damage is tolerated is up to the
        // decoder. The plain read of the same file decides, and the painter has to agree with it
        // in both directions.
        const bool readable = whole.Read(path.c_str());
        kvoViewport viewport;
        kvoImagePool pool;
        kvoImageDraw draw(path.c_str(), &pool);
        EXPECT_EQ(draw.GetPoolItem() != nullptr, readable);
        // Taking the file from its header is not enough: a file that was accepted must also yield
        // pixels when the picture is asked for later, even if the data is damaged.
        if (readable) {
            ASSERT_NE(draw.GetImage(), nullptr);
            EXPECT_TRUE(draw.GetImage()->GetDib()->GetPacked() != nullptr);
        }
    }
}

TEST(kvoImage, ThePrototypeGivesItsLineButLeavesThePicture)
{
    kvoViewport viewport;
    kvoObjectFactory factory;
    factory.SetOwnerViewport(&viewport);
    factory.CreateDefaultPrototypes(0);
    kvoGraphicObject* prototype = factory.FindPrototype(0x103);
    ASSERT_TRUE(prototype);
    EXPECT_EQ(prototype->GetLineDraw()->GetName(), "なし"_sj);

    kvoImagePool pool;
    kvoImage image(&pool, WriteBmp("proto.bmp", 40, 20, 0, 0).c_str(), &viewport);
    // A new picture object already has the style PS_NULL, so without this change the line would
    // look right even if ApplyPrototype did nothing.
    image.GetLineDraw()->SetStyle(PS_SOLID);
    ASSERT_TRUE(factory.ApplyPrototype(&image));
    ASSERT_TRUE(image.GetImageDraw());
    EXPECT_TRUE(image.GetImageDraw()->GetImage()) << "the picture stays";
    EXPECT_EQ(image.GetLineDraw()->GetName(), "なし"_sj);
}
