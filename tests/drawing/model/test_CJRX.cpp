/*
 * Checks how a symbol of polygons over a shared point list is written, read, laid out, drawn and
 * saved. Most tests start from BuildSample, turn the symbol into bytes with BlockOf and look at
 * single words through WordAt and Word. A block is the three letters "jrx", 18 header words, the
 * polygon records, the points and, for CJRXEx, a 64-byte extension that carries the mirror
 * setting. The damage and fuzz tests alter a good block and feed it back through ReadBytes.
 */
#include "ModelTestDoubles.h"

#include "drawing/model/CJRX.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Goes through uint32_t so that negative values shift as plain bits; the low byte comes first
// whatever the host's byte order.
void Le32(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(uint32_t(v) >> (8 * i)));
}

// Inverse of Le32; at + 3 must lie inside b.
int32_t Word(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// Overwrites in place and never grows b, so the four bytes must already be there.
void SetWord(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = BYTE(uint32_t(v) >> (8 * i));
}

// Header word n (1-based) sits at 3 + 4 (n - 1).
size_t WordAt(int n)
{
    // Word 1 is at 3 and word 18 at 71, so the header ends at 75, where the polygon records begin.
    return 3 + 4 * size_t(n - 1);
}

// The caller takes over the new polygon; the tests here hand it straight to AddPolygon.
CJRXPolygon* MakePolygon(std::initializer_list<int> indices, COLORREF fill, int drawFlags, int penWidth = 1)
{
    auto* p = new CJRXPolygon;
    const std::vector<int> v(indices);
    p->SetIndices(v.data(), int(v.size()));
    p->brush = LOGBRUSH{BS_SOLID, fill, 0};
    p->pen = LOGPEN{PS_SOLID, POINT{penWidth, penWidth}, 0};
    p->fillMode = 2;
    p->drawFlags = drawFlags;
    return p;
}

// A 100 x 100 design: a red square over the whole box and a blue triangle.
template <class Symbol> void BuildSample(Symbol& s)
{
    // Points 0 to 3 are the corners and point 4 is the tip of the triangle. The tip is centred in
    // x but not in y, so only a vertical mirror moves it.
    const POINT pts[5] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, 20}};
    s.SetPoints(pts, 5);
    // Word 5 is what GetSize gives back as cx. It differs from the box of 100 in words 7 and 8, so
    // mixing up the two shows.
    for (int w : {5, 6})
        s.SetHeaderWord(w, 300);
    for (int w : {7, 8})
        s.SetHeaderWord(w, 100);
    s.SetHeaderWord(11, 100);
    s.SetHeaderWord(12, 100);
    // An arbitrary value, there to be found again after a round trip.
    s.SetHeaderWord(3, 77);
    s.AddPolygon(MakePolygon({0, 1, 2, 3}, RGB(255, 0, 0), 8));
    // Added last, so it is painted over the red square.
    s.AddPolygon(MakePolygon({4, 1, 2}, RGB(0, 0, 255), 12, 3));
}

// Writes the block behind prefix filler bytes and returns it without them. This shows whether an
// offset in the header counts from the block or from the start of the file.
Bytes BlockOf(CJRX& s, size_t prefix = 0)
{
    CMemFile f;
    const Bytes pad(prefix, 0xAB);
    if (prefix)
        f.Write(pad.data(), UINT(prefix));
    EXPECT_TRUE(s.Write(&f));
    return Bytes(f.GetData() + prefix, f.GetData() + f.GetLength());
}

BOOL ReadBytes(CJRX& s, const Bytes& b)
{
    CMemFile f;
    f.Write(b.data(), UINT(b.size()));
    // Writing leaves the position at the end, so without this the reader would find nothing.
    f.SeekToBegin();
    return s.Read(&f);
}

} // namespace

TEST(CJRX, AnExtendedBlockRoundTripsAndLeavesTheReaderAtItsEndInsideOtherData)
{
    CJRXEx s;
    BuildSample(s);
    s.SetMirror(CJRXEx::kMirrorHorizontal);
    // With 13 bytes in front, an offset counted from the file start would be 13 too large in the
    // checks below.
    const Bytes block = BlockOf(s, 13);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(std::string(block.begin(), block.begin() + 3), "jrx");
    EXPECT_EQ(Word(block, WordAt(1)), 1000);
    EXPECT_EQ(Word(block, WordAt(15)), 75);
    EXPECT_EQ(Word(block, WordAt(18)), 64);
    // Offsets count from the block, whatever came before it.
    EXPECT_EQ(size_t(Word(block, WordAt(17))) + 64, block.size());
    // Word 17 is where the extension starts, and its third byte holds the mirror bits: 2 for
    // horizontal, 1 for vertical.
    EXPECT_EQ(block[size_t(Word(block, WordAt(17))) + 2], 2);

    CMemFile stream;
    // The reader must start at the current position, 5, and stop exactly before the three bytes
    // that follow.
    const Bytes before = {1, 2, 3, 4, 5}, after = {9, 8, 7};
    stream.Write(before.data(), 5);
    stream.Write(block.data(), UINT(block.size()));
    stream.Write(after.data(), 3);
    stream.Seek(5, CFile::begin);
    CJRXEx back;
    ASSERT_TRUE(back.Read(&stream));
    EXPECT_EQ(stream.GetPosition(), 5 + block.size());
    EXPECT_EQ(back.GetMirror(), CJRXEx::kMirrorHorizontal);
    EXPECT_EQ(back.GetPolygonCount(), 2);
    EXPECT_EQ(back.GetPointCount(), 5);
    EXPECT_EQ(back.GetHeaderWord(3), 77);
    EXPECT_EQ(back.GetSize().cx, 300);
    EXPECT_EQ(back.GetPolygon(1)->count, 3);
    EXPECT_EQ(back.GetPolygon(1)->indices[0], 4);
    EXPECT_EQ(back.GetPolygon(1)->pen.lopnWidth.x, 3);
    EXPECT_EQ(back.GetPolygon(1)->drawFlags, 12);
    // Writing the copy again and comparing every byte also covers the fields not checked one by
    // one above.
    EXPECT_EQ(BlockOf(back), block);
    std::unique_ptr<CJRXEx> copy(back.Clone());
    EXPECT_EQ(BlockOf(*copy), block);
}

TEST(CJRX, APlainBlockNamesItsSectionsAndItsAbsoluteEnd)
{
    CJRX s;
    BuildSample(s);
    const size_t prefix = 21;
    const Bytes block = BlockOf(s, prefix);
    EXPECT_EQ(Word(block, WordAt(15)), 75);
    // A polygon record is 44 bytes plus 4 for each index, so four and three indices take 60 and 56
    // bytes and the points start at 191.
    EXPECT_EQ(Word(block, WordAt(16)), 75 + (44 + 16) + (44 + 12));
    // Unlike in CJRXEx, word 17 here counts from the start of the file, so the prefix is part of
    // it.
    EXPECT_EQ(size_t(Word(block, WordAt(17))), prefix + block.size());
    EXPECT_EQ(Word(block, WordAt(18)), 0);
    CJRX empty;
    CMemFile f;
    // A symbol without content is refused before a single byte goes out.
    EXPECT_FALSE(empty.Write(&f));
    EXPECT_EQ(f.GetLength(), 0u);
}

// The bytes are laid down by hand rather than by Write, so an error shared by writer and reader
// cannot cancel itself out.
TEST(CJRX, ABlockAssembledFieldByFieldReadsBack)
{
    Bytes b = {'j', 'r', 'x'};
    // One polygon and three points, in words 13 and 14; the record takes 44 + 12 bytes, so the
    // points start at 131. Word 17 stays 0 until the length is known.
    for (int32_t w : {1000, 0, 0, 0, 250, 120, 40, 20, 0, 0, 40, 20, 1, 3, 75, 75 + 44 + 12, 0, 64})
        Le32(b, w);
    // Brush in three words, fill mode, pen in four, two more words, the index count 3 and then the
    // indices 2, 0, 1.
    for (int32_t v : {0, 0x00FF00, 0, 1, 0, 2, 2, 0x0000FF, 0, 12, 3, 2, 0, 1})
        Le32(b, v);
    for (int32_t v : {0, 0, 40, 0, 20, 20})
        Le32(b, v);
    // Must come before the extension is appended, since the size at this moment, 155, is where the
    // extension starts.
    SetWord(b, WordAt(17), int32_t(b.size()));
    Bytes ext(64, 0);
    ext[2] = 1;
    b.insert(b.end(), ext.begin(), ext.end());
    CJRXEx s;
    ASSERT_TRUE(ReadBytes(s, b));
    EXPECT_EQ(s.GetSize().cx, 250);
    EXPECT_EQ(s.GetMirror(), CJRXEx::kMirrorVertical);
    ASSERT_EQ(s.GetPolygonCount(), 1);
    const CJRXPolygon* p = s.GetPolygon(0);
    EXPECT_EQ(p->brush.lbColor, 0x00FF00u);
    EXPECT_EQ(p->fillMode, 1);
    EXPECT_EQ(p->pen.lopnWidth.y, 2);
    EXPECT_EQ(p->pen.lopnColor, 0x0000FFu);
    EXPECT_EQ((std::vector<int>(p->indices, p->indices + p->count)), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(s.GetSourcePoints()[2].y, 20);
}

TEST(CJRX, LayoutScalesMirrorsAndTurns)
{
    CJRXEx s;
    BuildSample(s);
    const RECT wide{10, 20, 210, 120};
    ASSERT_TRUE(s.Layout(&wide, 0));
    // W = 100 drawn 200 wide doubles every x distance, and so the pens.
    EXPECT_DOUBLE_EQ(s.GetScaleX(), 2.0);
    // Point 4 has x = 50, which doubles to 100 and moves by the left edge of 10; y keeps its scale
    // of 1.
    EXPECT_EQ(s.GetPoint(4).x, 10 + 100);
    EXPECT_EQ(s.GetPoint(2).x, 10 + 200);
    EXPECT_EQ(s.GetPoint(2).y, 20 + 100);

    const RECT box{0, 0, 100, 100};
    struct Case {
        int mirror;
        POINT p4;
    };
    // A mirror maps x to 100 - x or y to 100 - y: 50 stays 50, while 20 becomes 80. The value 3
    // sets both bits.
    for (const Case c : {Case{0, {50, 20}}, Case{CJRXEx::kMirrorHorizontal, {50, 20}},
                         Case{CJRXEx::kMirrorVertical, {50, 80}}, Case{3, {50, 80}}}) {
        SCOPED_TRACE(c.mirror);
        s.SetMirror(c.mirror);
        ASSERT_TRUE(s.Layout(&box, 0));
        EXPECT_EQ(s.GetPoint(4).x, c.p4.x);
        EXPECT_EQ(s.GetPoint(4).y, c.p4.y);
        // Mirrored within its own box.
        EXPECT_EQ(std::min(s.GetPoint(0).x, s.GetPoint(2).x), 0);
        EXPECT_EQ(std::max(s.GetPoint(0).x, s.GetPoint(2).x), 100);
    }
    // Mirroring horizontally twice gives the plain layout.
    s.SetMirror(CJRXEx::kMirrorHorizontal ^ CJRXEx::kMirrorHorizontal);
    s.Layout(&box, 0);
    EXPECT_EQ(s.GetPoint(0).x, 0);
    EXPECT_EQ(s.GetPoint(3).x, 100);
    // A quarter turn clockwise about the box's centre.
    s.Layout(&box, 90);
    // Point 3 starts at (100, 0), which is (50, -50) from the centre. With y pointing down, a
    // clockwise quarter turn makes that (50, 50), hence (100, 100), give or take rounding.
    EXPECT_NEAR(s.GetPoint(3).x, 100, 1);
    EXPECT_NEAR(s.GetPoint(3).y, 100, 1);
}

TEST(CJRX, AMirroredDrawingWithMarginsStaysWhereItWas)
{
    // The drawing keeps 20 units free on each side of its 100 x 100 box:
    // mirrored, it covers the same span, in either direction.
    CJRXEx s;
    BuildSample(s);
    // Margins of 20 in x and 30 in y are equal on opposite sides, so the span must not move. Point
    // 4 lies off both axes and shows that the mirror really took place.
    const POINT inner[5] = {{20, 30}, {20, 70}, {80, 70}, {80, 30}, {40, 35}};
    s.SetPoints(inner, 5);
    const RECT box{0, 0, 100, 100};
    for (int mirror : {CJRXEx::kMirrorHorizontal, CJRXEx::kMirrorVertical, 3}) {
        SCOPED_TRACE(mirror);
        s.SetMirror(mirror);
        ASSERT_TRUE(s.Layout(&box, 0));
        // Starting values beyond the box on the wrong side, so the first corner replaces all four.
        LONG left = 1000, right = -1000, top = 1000, bottom = -1000;
        for (int i = 0; i < 4; ++i) {
            left = std::min(left, s.GetPoint(i).x);
            right = std::max(right, s.GetPoint(i).x);
            top = std::min(top, s.GetPoint(i).y);
            bottom = std::max(bottom, s.GetPoint(i).y);
        }
        EXPECT_EQ(left, 20);
        EXPECT_EQ(right, 80);
        EXPECT_EQ(top, 30);
        EXPECT_EQ(bottom, 70);
        // 100 - 40 gives 60 and 100 - 35 gives 65; an axis that is not mirrored keeps its value.
        EXPECT_EQ(s.GetPoint(4).x, mirror & CJRXEx::kMirrorHorizontal ? 60 : 40);
        EXPECT_EQ(s.GetPoint(4).y, mirror & CJRXEx::kMirrorVertical ? 65 : 35);
    }
}

TEST(CJRX, DrawFillsTheRectangleWithThePolygons)
{
    CJRXEx s;
    BuildSample(s);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    // 600 by 400 pixels scale the design by 6 and 4, which puts the triangle's tip at (400, 180)
    // and its base along y = 500. So (400, 400) is inside it, and (200, 200) shows only the
    // square.
    const RECT r{100, 100, 700, 500};
    EXPECT_TRUE(s.Draw(&dc, &r, 0));
    // Pixels are read from the image directly, so pending drawing has to reach it first.
    dc.Flush();
    auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(at(200, 200), QColor(255, 0, 0));
    EXPECT_EQ(at(400, 400), QColor(0, 0, 255));
    EXPECT_EQ(at(50, 50), QColor(255, 255, 255));
    EXPECT_EQ(at(750, 550), QColor(255, 255, 255));
    // The DC's own mapping is back.
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    CJRX empty;
    EXPECT_FALSE(empty.Draw(&dc, &r, 0));
}

TEST(CJRX, DamagedBlocksAreRefusedAndLeaveTheSymbolEmpty)
{
    CJRXEx sample;
    BuildSample(sample);
    const Bytes good = BlockOf(sample);
    // The first index of the first polygon, right after the header and that record's 44 fixed
    // bytes.
    const size_t firstIndex = 75 + 44;
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Several values sit just past a limit: index 5 with points 0 to 4, or an extension of 65
    // bytes instead of 64. The huge counts also test the arithmetic: 0x10000000 points of 8 bytes
    // come to 2^31, more than a signed 32-bit integer holds.
    const Case cases[] = {
        {"polygons past the end", WordAt(13), 1000},
        {"a negative polygon count", WordAt(13), -1},
        {"points past the end", WordAt(14), 0x10000000},
        {"polygon section past the end", WordAt(15), 100000},
        {"a negative polygon offset", WordAt(15), -8},
        {"point section past the end", WordAt(16), int32_t(good.size())},
        {"an index beyond the points", firstIndex, 5},
        {"a negative index", firstIndex, -1},
        {"an index count past the end", 75 + 40, 0x7FFFFFFF},
        {"a width of 0", WordAt(7), 0},
        {"a height of 0", WordAt(8), 0},
        {"an extension too long", WordAt(18), 65},
        {"an extension past the end", WordAt(17), int32_t(good.size()) - 10},
    };
    std::vector<std::pair<std::string, Bytes>> damaged;
    for (const Case& c : cases) {
        // Each case damages a fresh copy in one word, so a refusal can be put down to that word.
        Bytes b = good;
        SetWord(b, c.at, c.value);
        damaged.emplace_back(c.what, b);
    }
    Bytes noMagic = good;
    noMagic[0] = 'J';
    damaged.emplace_back("no magic", noMagic);
    // The cuts fall inside the magic, the header and the first polygon record, then at half
    // length, and last one byte short of the full extension.
    for (size_t keep : {size_t(2), size_t(40), size_t(80), good.size() / 2, good.size() - 1})
        damaged.emplace_back("cut to " + std::to_string(keep), Bytes(good.begin(), good.begin() + long(keep)));
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        CJRXEx s;
        // Filled beforehand, so the zero counts below prove that a failed read also drops what the
        // symbol held.
        BuildSample(s);
        EXPECT_FALSE(ReadBytes(s, bytes));
        EXPECT_EQ(s.GetPolygonCount(), 0);
        EXPECT_EQ(s.GetPointCount(), 0);
    }
}

TEST(CJRX, ShortFuzzRunOfTheReader)
{
    CJRXEx sample;
    BuildSample(sample);
    const Bytes good = BlockOf(sample);
    // A fixed seed makes every run repeat the same damage, so a failure can be reproduced.
    std::mt19937 random(20261214);
    int accepted = 0;
    for (int run = 0; run < 3000; ++run) {
        Bytes b = good;
        const int changes = 1 + int(random() % 4);
        for (int k = 0; k < changes; ++k) {
            // The block never becomes empty, because a cut keeps at least one byte; the remainder
            // is therefore always defined.
            const size_t at = random() % b.size();
            switch (random() % 3) {
            case 0: b[at] = BYTE(random()); break;
            case 1: b.resize(at + 1); break;
            default:
                if (at + 4 <= b.size())
                    SetWord(b, at, int32_t(random()));
                break;
            }
        }
        CJRXEx s;
        // Damage may hit a harmless field, so being accepted is fine. What counts is that an
        // accepted symbol survives a layout and has no index at or beyond its point count.
        if (ReadBytes(s, b)) {
            ++accepted;
            const RECT r{0, 0, 300, 200};
            s.Layout(&r, int(random() % 360));
            for (int i = 0; i < s.GetPolygonCount(); ++i)
                for (int j = 0; j < s.GetPolygon(i)->count; ++j)
                    ASSERT_LT(s.GetPolygon(i)->indices[j], s.GetPointCount());
        }
    }
    // Without a single accepted block the checks inside the loop would never have run.
    EXPECT_GT(accepted, 0);
}

TEST(CJRX, SavingOverALongerFileLeavesNoOldTail)
{
    const std::string path = std::string(std::getenv("BRINKELT_ROOT")) + "/sample.jrx";
    {
        // The inner scope closes the file, so all 5000 bytes are on disk before SaveFile writes
        // the much shorter block.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    CJRXEx s;
    BuildSample(s);
    ASSERT_TRUE(s.SaveFile(path.c_str()));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    const Bytes block = BlockOf(s);
    // Compares the whole file, so leftover x bytes after the block would show.
    EXPECT_EQ(Bytes(saved.begin(), saved.end()), block);
    CJRXEx back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    EXPECT_EQ(BlockOf(back), block);
    EXPECT_FALSE(back.LoadFile((path + ".missing").c_str()));
}
