// The image pool: ids and reference counts, and the pool section's records
// in both layouts, read back, with damaged sections refused.

#include "ImageTestSupport.h"
#include "WmfWriter.h"

#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/io/CMemFile.h"
#include "platform/io/Gzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace imagetest;

namespace {

// The caller owns the picture until it is handed to a pool. At 24 bits there is no colour table,
// so the packed form is the header followed directly by the rows.
CDibImage* Picture(int w, int h)
{
    auto* image = new CDibImage;
    image->GetDib()->CreateFromImage(Quadrants(w, h), 24);
    return image;
}

// These are the bytes that a picture's own Write produces. They serve both as the data of
// hand-made records and as the expected result when an item is written.
Bytes PictureStream(int w, int h)
{
    std::unique_ptr<CDibImage> image(Picture(w, h));
    CMemFile f;
    image->Write(&f);
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// In place of a length or count: the data's own.
constexpr int32_t kOwn = INT32_MIN;

// The fields stand in the order in which they are stored. A kind of 0 means a metafile and 1 a
// raster picture; the second word is kept apart from the data so that a test can make it lie.
struct Record {
    int32_t id;
    int32_t second; // length or size
    int32_t kind;
    Bytes data;
};

// A section is the version and the count, then for each record three 32-bit words and its data.
// One record with 50 bytes of data takes 8 + 12 + 50 = 70 bytes. Count and lengths are correct
// unless a test passes its own, which is how the damaged sections are made.
Bytes Section(int version, const std::vector<Record>& records, int32_t count = kOwn)
{
    Bytes b;
    Append(b, uint32_t(version));
    Append(b, uint32_t(count == kOwn ? int32_t(records.size()) : count));
    for (const Record& r : records) {
        Append(b, uint32_t(r.id));
        Append(b, uint32_t(r.second == kOwn ? int32_t(r.data.size()) : r.second));
        Append(b, uint32_t(r.kind));
        b.insert(b.end(), r.data.begin(), r.data.end());
    }
    return b;
}

Bytes Packed(const Bytes& stream)
{
    Bytes out;
    EXPECT_TRUE(Gzip::Compress(stream.data(), stream.size(), out));
    return out;
}

// The bytes are taken by value, giving the memory file a writable buffer that lives until the read
// is over. The version is passed in the header as well as in the section's first word, and callers
// must keep the two equal.
BOOL ReadSection(kvoImagePool& pool, Bytes bytes, int version)
{
    CMemFile f(bytes.data(), UINT(bytes.size()));
    kvoFileHeader header;
    header.SetVersion(version);
    return pool.Read(&f, &header);
}

} // namespace

TEST(kvoImagePool, IdsAreTheSmallestFreeAndCountsDropItems)
{
    kvoImagePool pool;
    EXPECT_EQ(pool.Add(Picture(2, 2)), 1);
    EXPECT_EQ(pool.Add(Picture(2, 2)), 2);
    EXPECT_EQ(pool.Add(Picture(2, 2)), 3);
    EXPECT_EQ(pool.Add(nullptr), 0);
    // Add leaves the count at 0, so the first AddRef returns 1. The item goes only when a Release
    // brings the count down to 0, after which its id is free and is the next one given out.
    EXPECT_EQ(pool.AddRef(2), 1);
    EXPECT_EQ(pool.AddRef(2), 2);
    EXPECT_EQ(pool.Release(2), 1);
    EXPECT_EQ(pool.Release(2), 0);
    EXPECT_EQ(pool.FindItem(2), nullptr);
    EXPECT_EQ(pool.GetCount(), 2);
    EXPECT_EQ(pool.Add(Picture(2, 2)), 2);

    // An unknown id gives -1 from AddRef but 0 from Release. A result of 0 from Release therefore
    // does not prove that an item was removed.
    EXPECT_EQ(pool.AddRef(99), -1);
    EXPECT_EQ(pool.Release(0), 0);
    EXPECT_EQ(pool.Release(99), 0);
    EXPECT_EQ(pool.GetAt(3), nullptr);
    // Items that were added but never referenced are removed too, so this must not run between Add
    // and the first AddRef of a picture that is still wanted.
    pool.RemoveUnused();
    EXPECT_EQ(pool.GetCount(), 0) << "no item had a reference";
}

TEST(kvoImagePool, BothLayoutsReadAndTheFirstRecordOfAnIdWins)
{
    const Bytes small = PictureStream(3, 2), large = PictureStream(7, 5);
    const Bytes emf = MakeEmf(RGB(1, 2, 3));
    for (int version : {91200, 91300, 91530}) {
        SCOPED_TRACE(version);
        // Version 91300 is the first whose data is packed, so it is tested itself along with one
        // below and one above.
        const bool packed = version >= 91300;
        auto data = [&](const Bytes& stream) { return packed ? Packed(stream) : stream; };
        kvoImagePool pool;
        ASSERT_TRUE(ReadSection(pool,
                                Section(version, {{4, kOwn, 1, data(small)},
                                                  {2, kOwn, 0, data(emf)},
                                                  {4, kOwn, 1, data(large)}}),
                                version));
        ASSERT_EQ(pool.GetCount(), 2);
        // Items keep the order of their records and are not sorted by id: 4 comes before 2.
        // Reading gives no references; the count stays 0 until painters claim the picture.
        EXPECT_EQ(pool.GetAt(0)->GetId(), 4);
        EXPECT_EQ(pool.GetAt(0)->GetRefCount(), 0);
        ASSERT_TRUE(pool.GetImage(4));
        EXPECT_TRUE(pool.GetImage(4)->IsKindOf(CDibImage::GetThisClass()));
        EXPECT_EQ(pool.GetImage(4)->GetDimensions(), CSize(3, 2)) << "the later duplicate is dropped";
        ASSERT_TRUE(pool.GetImage(2));
        EXPECT_TRUE(pool.GetImage(2)->IsKindOf(CMetafileImage::GetThisClass()));
    }
}

TEST(kvoImagePool, RecordsThatCannotBeWalkedOverMakeTheSectionDamaged)
{
    const Bytes good = Packed(PictureStream(3, 2));
    struct Case {
        const char* what;
        Bytes section;
    };
    Bytes cut = Section(91530, {{1, kOwn, 1, good}});
    // Five bytes are missing at the end while the length word still states the full size, so the
    // record reaches past the end of the section.
    cut.resize(cut.size() - 5);
    const Case cases[] = {
        {"id 0", Section(91530, {{0, kOwn, 1, good}})},
        {"negative id", Section(91530, {{-3, kOwn, 1, good}})},
        {"negative length", Section(91530, {{1, -8, 1, good}})},
        {"length past the end", Section(91530, {{1, int32_t(good.size()) + 100, 1, good}})},
        {"data cut short", cut},
        {"count past the records", Section(91530, {{1, kOwn, 1, good}}, 100000)},
        {"negative count", Section(91530, {}, -5)},
        {"old layout, size past the end", Section(91200, {{1, 1 << 30, 1, PictureStream(3, 2)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvoImagePool pool;
        // The version is taken from the section's own first word, so the old layout case is read
        // as old without a separate column in the table.
        const int version = Int32At(c.section, 0);
        EXPECT_FALSE(ReadSection(pool, c.section, version));
    }
}

TEST(kvoImagePool, AnOldLayoutPictureThatDoesNotReadIsDroppedAlone)
{
    // Its size is known, so the next record is still found.
    kvoImagePool pool;
    ASSERT_TRUE(ReadSection(pool,
                            Section(91200, {{1, kOwn, 1, Bytes(60, 0xEE)}, {2, kOwn, 1, PictureStream(4, 4)}}),
                            91200));
    ASSERT_EQ(pool.GetCount(), 1);
    EXPECT_EQ(pool.GetAt(0)->GetId(), 2);
}

TEST(kvoImagePool, APackedPictureThatDoesNotUnpackIsKeptUnreadAlone)
{
    Bytes broken = Packed(PictureStream(3, 2));
    // A gzip member ends with four bytes of checksum and four bytes of length, so the sixth byte
    // from the end lies in the checksum and the packed data before it stays intact.
    broken[broken.size() - 6] ^= 0xFF; // the checksum no longer matches
    const Bytes notGzip(40, 0x55);
    kvoImagePool pool;
    ASSERT_TRUE(ReadSection(pool,
                            Section(91530, {{1, kOwn, 1, broken},
                                            {2, kOwn, 0, notGzip},
                                            {3, kOwn, 1, Packed(PictureStream(4, 4))}}),
                            91530));
    // Unlike in the old layout, where an unreadable picture is dropped, all three items stay in
    // the pool. Code that walks it must expect GetImage to return null for an item that exists.
    ASSERT_EQ(pool.GetCount(), 3);
    EXPECT_EQ(pool.GetImage(1), nullptr);
    EXPECT_EQ(pool.GetImage(2), nullptr);
    ASSERT_NE(pool.GetImage(3), nullptr);
    // Their bytes and kinds stay for the next save to write back.
    EXPECT_TRUE(pool.FindItem(1)->IsUnreadable());
    EXPECT_EQ(pool.FindItem(1)->GetUnreadableBytes(), broken);
    EXPECT_EQ(pool.FindItem(1)->GetStoredKind(), 1);
    EXPECT_EQ(pool.FindItem(2)->GetUnreadableBytes(), notGzip);
    EXPECT_EQ(pool.FindItem(2)->GetStoredKind(), 0);
    EXPECT_FALSE(pool.FindItem(3)->IsUnreadable());
}

TEST(kvoImagePool, AnItemUnpacksOnlyAsFarAsItsPictureHeaderReaches)
{
    // A 3 x 2 picture followed by 64 MB of zeros: before, the whole item
    // was unpacked before the picture was even looked at.
    Bytes padded = PictureStream(3, 2);
    padded.resize(padded.size() + (size_t(64) << 20), 0);
    // A header stating more than any stored picture may have.
    Bytes huge = PictureStream(3, 2);
    const uint32_t side = 60000;
    // The stream starts with a BITMAPINFOHEADER, where the width is at offset 4 and the height at
    // offset 8. With 24 bits a pixel, 60000 x 60000 would need 10.8 GB, so the size has to be
    // judged from the header before memory is taken for it.
    std::memcpy(huge.data() + 4, &side, 4);
    std::memcpy(huge.data() + 8, &side, 4);
    // A metafile header claiming a length its item does not unpack to.
    Bytes metafile(88, 0);
    // Offset 0 holds the record type, 1 for an enhanced metafile header, and offset 48 the length
    // of the whole metafile. It says 88 while the item unpacks to 8 MB, and the difference makes
    // the item unreadable.
    metafile[0] = 1;
    const uint32_t claimed = 88;
    std::memcpy(metafile.data() + 48, &claimed, 4);
    metafile.resize(size_t(8) << 20, 0);
    kvoImagePool pool;
    ASSERT_TRUE(ReadSection(pool,
                            Section(91530, {{1, kOwn, 1, Packed(padded)},
                                            {2, kOwn, 1, Packed(huge)},
                                            {3, kOwn, 0, Packed(metafile)},
                                            {4, kOwn, 1, Packed(PictureStream(4, 4))}}),
                            91530));
    // Only the last has a picture; the others stay unread.
    ASSERT_EQ(pool.GetCount(), 4);
    for (int id : {1, 2, 3})
        EXPECT_TRUE(pool.FindItem(id)->IsUnreadable()) << id;
    EXPECT_NE(pool.GetImage(4), nullptr);
}

TEST(kvoImagePool, MissingPicturesAreNamedByFileOrNumber)
{
    kvoImagePool pool;
    const int kept = pool.Add(Picture(2, 2));
    // A picture loaded from a file into another pool: the one read with the
    // document lacks it.
    const std::string file = std::string(std::getenv("BRINKELT_ROOT")) + "/house.bmp";
    ASSERT_TRUE(std::unique_ptr<CDibImage>(Picture(2, 2))->GetDib()->SaveBMP(QString::fromStdString(file)));
    kvoImagePool elsewhere;
    // Two pictures are added first so that the one from the file gets id 3. The pool under test
    // has only id 1, so number 3 is certain to be missing from it.
    elsewhere.Add(Picture(1, 1));
    elsewhere.Add(Picture(1, 1));
    kvoImageDraw fromFile(file.c_str(), &elsewhere);
    ASSERT_EQ(fromFile.GetImageId(), 3);
    // Painters as a document reads them: a number only.
    auto stored = [](int id) {
        auto* fill = new kvoImageDraw;
        CMemFile f;
        const uint32_t word = uint32_t(id);
        f.Write(&word, 4);
        f.SeekToBegin();
        kvoFileHeader header;
        header.SetVersion(KVO_VERSION_CURRENT);
        EXPECT_TRUE(fill->Read(&f, &header));
        return fill;
    };
    kvoGroup page;
    for (kvoFillDraw* fill : {static_cast<kvoFillDraw*>(new kvoImageDraw(fromFile)), static_cast<kvoFillDraw*>(stored(9)),
                              static_cast<kvoFillDraw*>(stored(kept)), static_cast<kvoFillDraw*>(stored(3))}) {
        const RECT r{0, 0, 10, 10};
        auto* rect = new kvoRect(&r, nullptr, 0x301);
        rect->SetFillDraw(fill);
        page.AddChild(rect);
    }
    const std::vector<CString> missing = pool.MissingPictures(&page);
    // Four painters give two names. The one with the kept id is not missing, and the two that
    // refer to number 3 count once, under the file name that one of them knows. The names follow
    // the order on the page.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], CString(file.c_str()));
    EXPECT_EQ(missing[1], CString("#9"));
}

TEST(kvoImagePool, AnItemWritesItsPictureInTheHeadersLayout)
{
    kvoImagePool pool;
    const int id = pool.Add(Picture(6, 4));
    const Bytes stream = PictureStream(6, 4);
    for (int version : {91200, 91530}) {
        SCOPED_TRACE(version);
        kvoFileHeader header;
        header.SetVersion(version);
        CMemFile f;
        ASSERT_TRUE(pool.FindItem(id)->Write(&f, &header));
        const Bytes b(f.GetData(), f.GetData() + f.GetLength());
        ASSERT_GE(b.size(), 12u);
        EXPECT_EQ(Int32At(b, 0), id);
        EXPECT_EQ(Int32At(b, 8), 1);
        // The second word counts the data only, without the 12 bytes of id, length and kind in
        // front of it.
        EXPECT_EQ(size_t(Int32At(b, 4)), b.size() - 12);
        const Bytes data(b.begin() + 12, b.end());
        if (version < 91300) {
            EXPECT_EQ(data, stream);
        } else {
            // These two bytes begin every gzip member. The packed bytes themselves are not
            // compared here; only what they unpack to has to match.
            EXPECT_EQ(data[0], 0x1F);
            EXPECT_EQ(data[1], 0x8B);
            Bytes unpacked;
            ASSERT_TRUE(Gzip::Decompress(data.data(), data.size(), unpacked, 1 << 20));
            EXPECT_EQ(unpacked, stream);
        }
    }
}

// A picture packed again unchanged gets the member packed before; one whose
// pixels changed in place (same size) is packed again. The pool's threaded
// write packs each item through Pack.
TEST(kvoImagePool, APicturePackedAgainIsPackedAfreshOnceItsPixelsChange)
{
    kvoImagePool pool;
    kvoImagePoolItem* item = pool.FindItem(pool.Add(Picture(40, 30)));
    // PackPicture works from the picture alone and knows nothing of earlier packing, so it shows
    // what a correct result is. The item's own Pack may return a member it kept, and the two must
    // agree at each step.
    auto fresh = [&] {
        Bytes packed;
        EXPECT_TRUE(kvoImagePoolItem::PackPicture(item->GetImage(), packed));
        return packed;
    };
    auto own = [&] {
        Bytes packed;
        EXPECT_TRUE(item->Pack(packed));
        return packed;
    };

    const Bytes first = own();
    EXPECT_EQ(first, fresh());
    EXPECT_EQ(own(), first);

    // One byte of one pixel, and then that byte back: each state packs as a
    // fresh pack of it would.
    BYTE* bits = item->GetImage()->GetDib()->GetBits();
    ASSERT_NE(bits, nullptr);
    const BYTE was = bits[7];
    // A row of 40 pixels is 120 bytes with no padding, so byte 7 belongs to the third pixel and
    // counts as picture data. The exclusive or with a nonzero value is sure to change it, while
    // size and address stay the same; the change can be noticed only from the contents.
    bits[7] = BYTE(was ^ 0x5A);
    const Bytes changed = own();
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed, fresh());
    EXPECT_EQ(own(), changed);
    bits[7] = was;
    EXPECT_EQ(own(), first);
}

// A raster record is checked when read but unpacked only when first asked
// for, once, whichever thread asks; until then it counts as a picture, a
// save packs it as it packs any picture, and a release drops it unseen.
TEST(kvoImagePool, ARasterRecordIsUnpackedWhenFirstAskedFor)
{
    const Bytes stream = PictureStream(9, 7);
    // As another writer might pack it: two members.
    const size_t half = stream.size() / 2;
    // Gzip allows members to follow one another, and together they unpack to the whole stream. The
    // bytes differ from a single packing, so the check after Write can tell whether the picture
    // was packed afresh or the stored bytes were copied.
    Bytes twoMembers = Packed(Bytes(stream.begin(), stream.begin() + long(half)));
    const Bytes rest = Packed(Bytes(stream.begin() + long(half), stream.end()));
    twoMembers.insert(twoMembers.end(), rest.begin(), rest.end());
    ASSERT_NE(twoMembers, Packed(stream));
    kvoImagePool pool;
    // Three equal records are needed because each part of the test wants an item that has not been
    // used: one to save, one to ask for from threads and one to drop.
    ASSERT_TRUE(ReadSection(pool, Section(91530, {{1, kOwn, 1, twoMembers}, {2, kOwn, 1, twoMembers},
                                                  {3, kOwn, 1, twoMembers}}), 91530));
    ASSERT_EQ(pool.GetCount(), 3);

    kvoImagePoolItem* saved = pool.FindItem(1);
    EXPECT_TRUE(saved->HasPicture());
    EXPECT_FALSE(saved->IsUnreadable());
    EXPECT_EQ(saved->GetStoredKind(), 1);
    kvoFileHeader header;
    header.SetVersion(91530);
    CMemFile f;
    ASSERT_TRUE(saved->Write(&f, &header));
    const Bytes record(f.GetData(), f.GetData() + f.GetLength());
    ASSERT_GT(record.size(), 12u);
    EXPECT_EQ(Bytes(record.begin() + 12, record.end()), Packed(stream)) << "packed afresh, not the bytes read";

    kvoImagePoolItem* shown = pool.FindItem(2);
    std::vector<CBaseImage*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread takes its own copy of the index and writes only its own slot, and the vector is
    // not resized meanwhile, so the test needs no lock. Any locking has to be in GetImage.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = shown->GetImage(); });
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    for (CBaseImage* image : seen)
        EXPECT_EQ(image, seen[0]) << "one picture for every thread";
    CMemFile out;
    ASSERT_TRUE(seen[0]->Write(&out));
    EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetLength()), stream);

    kvoImagePoolItem* dropped = pool.FindItem(3);
    // The references are counted on the item directly and not through the pool. The item thus
    // loses its picture but stays in the pool, so the pointer can still be asked what is left.
    dropped->AddRef();
    dropped->Release();
    EXPECT_FALSE(dropped->HasPicture());
    EXPECT_EQ(dropped->GetImage(), nullptr);
    EXPECT_FALSE(dropped->Write(&f, &header));
}

namespace {

// A packed DIB of noise: the header, the colour table or masks, the rows.
Bytes NoiseDib(int w, int h, int bits, bool topDown, uint32_t masks[3] = nullptr, int colours = 0)
{
    BITMAPINFOHEADER bi;
    bi.biWidth = w;
    // A negative height marks a DIB whose rows run from top to bottom.
    bi.biHeight = topDown ? -h : h;
    bi.biBitCount = WORD(bits);
    bi.biCompression = masks ? BI_BITFIELDS : BI_RGB;
    bi.biClrUsed = DWORD(colours);
    Bytes b(sizeof bi);
    std::memcpy(b.data(), &bi, sizeof bi);
    // The three colour masks follow the header only with BI_BITFIELDS, and both they and a colour
    // table must come before the rows.
    for (int i = 0; masks && i < 3; ++i)
        Append(b, masks[i]);
    uint32_t seed = uint32_t(w * 31 + h * 7 + bits);
    // A fixed formula with a seed from the size and depth gives the same noise on every run, so a
    // failure can be repeated. The middle bits are used because the low bits of such a generator
    // repeat quickly.
    auto next = [&] { return BYTE((seed = seed * 1103515245u + 12345u) >> 16); };
    // Without a stated count the table has all entries, 256 for 8 bits. With 100 entries the
    // random pixels also hold indices past the end of the table, and both ways of reducing must
    // treat those alike.
    const int table = bits <= 8 ? (colours ? colours : 1 << bits) : 0;
    for (int i = 0; i < table * 4; ++i)
        b.push_back(next());
    for (size_t i = 0; i < size_t(DibStride(w, bits)) * size_t(h); ++i)
        b.push_back(next());
    return b;
}

// The copy as the painter made it before it could read packed pictures:
// each pixel the mean of up to 4 x 4 pixels spread over its area.
Bytes ReducedAsBefore(const CDib& dib, int w, int h)
{
    const int64_t sw = dib.GetWidth(), sh = dib.GetHeight();
    CDib out;
    EXPECT_TRUE(out.Create(w, h, 24));
    // The number of samples per side is the reduction factor held between 1 and 4: 701 to 64
    // pixels gives 10 and is limited to 4. For 40 rows to 64 the division gives 0, which is raised
    // to 1 so that there is a sample at all.
    const int nx = int(std::min<int64_t>(4, std::max<int64_t>(1, sw / w)));
    const int ny = int(std::min<int64_t>(4, std::max<int64_t>(1, sh / h)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned r = 0, g = 0, b = 0;
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    // Each sample is the middle of one of w * nx equal slices. For 701 to 64
                    // pixels the first four columns read are 1, 4, 6 and 9. For 40 rows to 64 the
                    // first three rows read are 0, 0 and 1, so some rows serve twice.
                    const int sx = int(((int64_t(x) * nx + i) * 2 + 1) * sw / (int64_t(w) * nx * 2));
                    const int sy = int(((int64_t(y) * ny + j) * 2 + 1) * sh / (int64_t(h) * ny * 2));
                    const COLORREF c = dib.GetColor(sx, sy);
                    r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
                }
            const unsigned n = unsigned(nx * ny);
            // The means are cut down to whole numbers, not rounded. The results are compared byte
            // by byte, so ReducedCopy has to divide in the same way.
            out.SetColor(x, y, RGB(r / n, g / n, b / n));
        }
    return Bytes(out.GetPacked(), out.GetPacked() + out.GetSize());
}

// A null or empty picture gives no bytes at all. As the expected copy is never empty, a failed
// ReducedCopy shows as a difference and does not crash the test.
Bytes PackedOf(const CBaseImage* image)
{
    const CDib* dib = image ? const_cast<CBaseImage*>(image)->GetDib() : nullptr;
    return dib && !dib->IsEmpty() ? Bytes(dib->GetPacked(), dib->GetPacked() + dib->GetSize()) : Bytes();
}

} // namespace

TEST(kvoImagePool, APackedPictureIsReducedAsItUnpacksToTheCopyItsPixelsGive)
{
    // The 32-bit masks put red in the lowest byte, where a plain 32-bit DIB has blue. Code that
    // ignored the masks would swap the two colours and fail.
    uint32_t rgb565[3] = {0xF800, 0x07E0, 0x001F}, bgr32[3] = {0xFF, 0xFF00, 0xFF0000};
    struct Case {
        const char* what;
        Bytes dib;
        int w, h;
    };
    const Case cases[] = {
        {"24 bits, bottom-up, rows split between pieces", NoiseDib(701, 413, 24, false), 64, 32},
        {"24 bits, top-down", NoiseDib(333, 201, 24, true), 100, 50},
        {"more rows wanted than there are: rows sampled twice", NoiseDib(90, 40, 24, false), 16, 64},
        {"8 bits with a short colour table", NoiseDib(301, 203, 8, false, nullptr, 100), 32, 32},
        {"4 bits", NoiseDib(157, 99, 4, true), 40, 20},
        {"1 bit", NoiseDib(250, 130, 1, false), 60, 30},
        {"16 bits, 5-6-5 masks", NoiseDib(211, 111, 16, false, rgb565), 50, 25},
        {"32 bits, masks", NoiseDib(129, 257, 32, true, bgr32), 32, 64},
        {"32 bits, plain", NoiseDib(129, 65, 32, false), 30, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDib whole;
        ASSERT_TRUE(whole.CreateFromPacked(c.dib.data(), c.dib.size()));
        const Bytes expected = ReducedAsBefore(whole, c.w, c.h);
        kvoImagePool pool;
        ASSERT_TRUE(ReadSection(pool, Section(91530, {{1, kOwn, 1, Packed(c.dib)}}), 91530));
        kvoImagePoolItem* item = pool.FindItem(1);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsPacked());
        CSize size;
        ASSERT_TRUE(item->GetPixelSize(size));
        EXPECT_EQ(size, whole.GetDimensions());
        // The packed record has to be tried first, because asking for the image unpacks the item
        // for good. The checks that it is packed before and after make sure that this copy did not
        // come from the full picture.
        EXPECT_EQ(PackedOf(item->ReducedCopy(c.w, c.h).get()), expected) << "from the packed record";
        EXPECT_TRUE(item->IsPacked());
        ASSERT_NE(item->GetImage(), nullptr);
        EXPECT_EQ(PackedOf(item->ReducedCopy(c.w, c.h).get()), expected) << "from the unpacked picture";
    }
}

// Measure checks what Decompress would unpack, keeping only its head.
TEST(Gzip, MeasureAgreesWithDecompress)
{
    Bytes data(300000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = BYTE((i * 7919) >> 5);
    const Bytes one = Packed(data);
    // The first member unpacks to 100 bytes, more than the 40 asked for as a head, while the total
    // still has to count the second member as well.
    Bytes two = Packed(Bytes(data.begin(), data.begin() + 100));
    const Bytes tail = Packed(Bytes(data.begin() + 100, data.end()));
    two.insert(two.end(), tail.begin(), tail.end());
    Bytes padded = one;
    padded.resize(padded.size() + 64, 0);
    Bytes badCheck = one;
    badCheck[badCheck.size() - 6] ^= 0x01;
    // Nine bytes are more than the eight of the trailer, so the last byte of the compressed data
    // is missing too.
    const Bytes cut(one.begin(), one.end() - 9);
    Bytes tiny = Packed(Bytes{1, 2, 3});
    struct Case {
        const char* what;
        Bytes packed;
        size_t limit;
    };
    const Case cases[] = {
        {"one member", one, 1 << 20},
        {"two members", two, 1 << 20},
        {"trailing zeros", padded, 1 << 20},
        {"exactly the limit", one, data.size()},
        {"one byte over the limit", one, data.size() - 1},
        {"wrong checksum", badCheck, 1 << 20},
        {"cut short", cut, 1 << 20},
        {"not gzip", Bytes(50, 0x42), 1 << 20},
        {"shorter than the head", tiny, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes unpacked, head;
        size_t total = 0;
        const bool decompressed = Gzip::Decompress(c.packed.data(), c.packed.size(), unpacked, c.limit);
        // No results are listed in the table. Decompress is the yardstick, and only where it
        // succeeds are the total and the head compared, since its output means nothing otherwise.
        ASSERT_EQ(Gzip::Measure(c.packed.data(), c.packed.size(), c.limit, head, 40, total), decompressed);
        if (!decompressed)
            continue;
        EXPECT_EQ(total, unpacked.size());
        // The head is shorter than 40 bytes when there is less data: the three-byte case must give
        // just those three.
        EXPECT_EQ(head, Bytes(unpacked.begin(), unpacked.begin() + long(std::min<size_t>(40, unpacked.size()))));
    }
}

TEST(Gzip, ConcatenatedMembersAndLimits)
{
    const Bytes a(1000, 'a'), b(70000, 'b');
    Bytes both = Packed(a);
    const Bytes second = Packed(b);
    both.insert(both.end(), second.begin(), second.end());
    Bytes out;
    ASSERT_TRUE(Gzip::Decompress(both.data(), both.size(), out, 1 << 20));
    EXPECT_EQ(out.size(), a.size() + b.size());
    // The limit applies to the sum over all members. The first one alone, with 1000 bytes, would
    // fit into 5000, but together they make 71000. The call reuses the earlier output, so the next
    // check can show that a failure leaves it untouched.
    EXPECT_FALSE(Gzip::Decompress(both.data(), both.size(), out, 5000)) << "more than the limit unpacks";
    EXPECT_EQ(out.size(), a.size() + b.size()) << "left as it was";
    // Ten bytes hold no more than the fixed gzip header, so no data follows.
    EXPECT_FALSE(Gzip::Decompress(both.data(), 10, out, 1 << 20));
}

// A Windows metafile is kept as the enhanced metafile it was read into: the
// pool writes that in both layouts and reads it back, drawn the same, with
// the file gone.
TEST(kvoImagePool, AWindowsMetafileIsKeptAsTheMetafileItWasReadInto)
{
    const std::string path = WriteBytes("art.wmf", ClipArtWmf());
    std::unique_ptr<CBaseImage> read(CBaseImage::CreateFromPath(path.c_str()));
    ASSERT_TRUE(read && read->IsKindOf(CMetafileImage::GetThisClass()));
    // The file is removed before anything is drawn, so what is drawn and written later can only
    // come from the metafile in memory.
    std::remove(path.c_str());
    const Bytes emf = static_cast<CMetafileImage*>(read.get())->GetBytes();
    auto draw = [](CBaseImage* image) {
        QImage target(96, 72, QImage::Format_RGB32);
        target.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&target);
        image->Draw(&dc, CPoint(0, 0), CSize(96, 72));
        dc.Flush();
        return target;
    };
    const QImage before = draw(read.get());
    for (int version : {91200, 91530}) {
        SCOPED_TRACE(version);
        kvoImagePool pool;
        // The pool is given a clone, because it disposes of its pictures at the end of each pass
        // while the one that was read is needed again for the next version.
        const int id = pool.Add(read->Clone());
        kvoFileHeader header;
        header.SetVersion(version);
        CMemFile f;
        // Write puts out just the record of the item, so the version and a count of 1 are placed
        // before it by hand to form a section that can be read back.
        const uint32_t head[2] = {uint32_t(version), 1};
        f.Write(head, sizeof(head));
        ASSERT_TRUE(pool.FindItem(id)->Write(&f, &header));
        const Bytes section(f.GetData(), f.GetData() + f.GetLength());
        // Eight bytes of section head and the record's id and length come first, which puts the
        // kind at offset 16.
        EXPECT_EQ(Int32At(section, 16), 0) << "kind: metafile";
        kvoImagePool back;
        ASSERT_TRUE(ReadSection(back, section, version));
        ASSERT_EQ(back.GetCount(), 1);
        CBaseImage* again = back.GetImage(id);
        ASSERT_TRUE(again && again->IsKindOf(CMetafileImage::GetThisClass()));
        EXPECT_EQ(static_cast<CMetafileImage*>(again)->GetBytes(), emf);
        EXPECT_EQ(draw(again), before);
    }
}
