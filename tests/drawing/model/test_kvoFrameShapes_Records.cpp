/*
 * Checks the records, hit tests, regions and drawing of the ellipse, round rectangle, chord, pie
 * and arc shapes. The record tests write a shape to a memory file and compare it with bytes
 * assembled by hand, or read it into a blank object and write it again. ReadBack plays the
 * container's part: it drops the leading kind word, which Write emits but Read does not expect,
 * and calls Recalc so that the shape is rebuilt. The view tests share one viewport owned by a fake
 * view, because outline hits depend on the view's scale.
 */
#include "ModelTestDoubles.h"

#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoPie.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
constexpr DWORD kNew = 0x311;
const RECT kFrame{0, 0, 200, 100};

Bytes WriteToBytes(kvoGraphicObject& o)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, nullptr));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// The container reads the kind word, creates the object, reads it and
// recalculates it.
BOOL ReadBack(kvoGraphicObject& o, const Bytes& record, size_t cut = 0)
{
    // A record must hold at least 4 + cut bytes, or the unsigned subtraction below wraps round.
    // Recalc also runs after a failed read, so the result is kept first.
    CMemFile in;
    in.Write(record.data() + 4, UINT(record.size() - 4 - cut));
    in.SeekToBegin();
    const BOOL ok = o.Read(&in, nullptr);
    o.Recalc();
    return ok;
}

void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

void LeDouble(Bytes& b, double v)
{
    // memcpy takes the bit pattern without an aliasing cast, and the shifts fix the byte order
    // whatever the host uses. 45.0 has the bits 0x4046800000000000, so its last three bytes are 80
    // 46 40.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(BYTE(bits >> (8 * i)));
}

// The object record of a frame shape on kFrame with the default line.
Bytes ObjectRecord(uint32_t kind, uint32_t flags, double angle)
{
    // Kind, flags, point count, four points, line, fill and angle take 4 + 4 + 4 + 32 + 20 + 4 + 8
    // = 76 bytes. The fields a shape adds start after those.
    Bytes b;
    Le32(b, kind);
    Le32(b, flags);
    Le32(b, 4);
    for (int v : {0, 0, 0, 100, 200, 100, 200, 0})
        Le32(b, uint32_t(v));
    // The line record is five words: the style comes first, the width second and the colour
    // fourth.
    for (uint32_t v : {0u, 1u, 1u, 0u, 0u})
        Le32(b, v);
    // A fill word of 0 means no fill, so the angle follows at once.
    Le32(b, 0);
    LeDouble(b, angle);
    return b;
}

kvoDrawLineEnd LineEnd(int id)
{
    return kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(id));
}

// --- records -------------------------------------------------------------------------

TEST(kvoFrameShapeRecord, FieldsAfterTheObjectRecord)
{
    // The kind words in this test share 0x10003 and differ in one further bit, such as 0x1000 for
    // the ellipse. The ellipse adds no fields, so its record ends with the angle.
    kvoEllipse ellipse(&kFrame, nullptr, kNew);
    EXPECT_EQ(WriteToBytes(ellipse), ObjectRecord(0x11003, kNew, 0.0));

    kvoRoundRect round(&kFrame, nullptr, kNew);
    Bytes expected = ObjectRecord(0x10803, kNew, 0.0);
    // Corner width and height, both 50 as long as SetCornerRadius has not been called.
    Le32(expected, 50);
    Le32(expected, 50);
    EXPECT_EQ(WriteToBytes(round), expected);

    kvoChord chord(&kFrame, nullptr, kNew, 30, 200);
    // The turn shows only in the angle. The expected points are still the corners of kFrame, so
    // the record holds the unturned frame.
    chord.Rotate(45);
    expected = ObjectRecord(0x12003, kNew, 45.0);
    Le32(expected, 30);
    Le32(expected, 200);
    EXPECT_EQ(WriteToBytes(chord), expected);

    // A start angle beyond the end angle is stored as given, not swapped.
    kvoPie pie(&kFrame, nullptr, kNew, 350, 10);
    expected = ObjectRecord(0x14003, kNew, 0.0);
    Le32(expected, 350);
    Le32(expected, 10);
    EXPECT_EQ(WriteToBytes(pie), expected);

    // The arc: angles, then the start line end and the end line end.
    kvoArc arc(&kFrame, nullptr, kNew | KVO_OPEN, 0, 90);
    arc.GetStartLineEnd()->Assign(LineEnd(3));
    arc.GetEndLineEnd()->Assign(LineEnd(8));
    expected = ObjectRecord(0x18003, kNew | KVO_OPEN, 0.0);
    for (uint32_t v : {0u, 90u, 3u, 8u})
        Le32(expected, v);
    EXPECT_EQ(WriteToBytes(arc), expected);
}

TEST(kvoFrameShapeRecord, EveryClassWritesReadsAndWritesAgainTheSame)
{
    FakeFillFactory fills;
    // Both functions return a new object that the loop takes into a unique_ptr. blank must create
    // the same class as make, because ReadBack skips the kind word and Read cannot tell the
    // classes apart by it.
    struct Case {
        const char* name;
        std::function<kvoGraphicObjectEx*()> make;  // set up and changed
        std::function<kvoGraphicObjectEx*()> blank; // what the factory creates
    };
    // The negative left edge sends a signed coordinate through the record: -40 is stored as
    // 0xFFFFFFD8.
    const RECT rc{-40, 30, 260, 190};
    const Case cases[] = {
        {"base", [&] { auto* o = new kvoGraphicObjectEx; o->SetRect(&rc, nullptr, kNew); return o; },
         [] { return new kvoGraphicObjectEx; }},
        {"ellipse", [&] { return new kvoEllipse(&rc, nullptr, kNew); }, [] { return new kvoEllipse; }},
        {"round", [&] { auto* o = new kvoRoundRect(&rc, nullptr, kNew); o->SetCornerRadius(33); return o; },
         [] { return new kvoRoundRect; }},
        {"chord", [&] { return new kvoChord(&rc, nullptr, kNew, 300, 60); }, [] { return new kvoChord; }},
        {"pie", [&] { return new kvoPie(&rc, nullptr, kNew, 10, 40); }, [] { return new kvoPie; }},
        {"arc",
         [&] {
             auto* o = new kvoArc(&rc, nullptr, kNew | KVO_OPEN, 45, 270);
             o->GetStartLineEnd()->Assign(LineEnd(9));
             o->GetEndLineEnd()->Assign(LineEnd(5));
             return o;
         },
         [] { return new kvoArc; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<kvoGraphicObjectEx> o(c.make());
        // Fill, line and angle all get values away from their defaults, so that a field lost in
        // writing or reading changes the bytes compared below.
        o->SetFillDraw(new FakeFill(7, 9));
        o->GetLineDraw()->SetAttributes(12, 0x123456, PS_DASH, FALSE, 0, nullptr);
        o->Rotate(30);
        const Bytes first = WriteToBytes(*o);

        std::unique_ptr<kvoGraphicObjectEx> back(c.blank());
        ASSERT_TRUE(ReadBack(*back, first));
        EXPECT_EQ(WriteToBytes(*back), first);
        EXPECT_EQ(back->GetKind(), o->GetKind());
        // The shape is regenerated, never stored.
        EXPECT_TRUE(back->GetShape() == o->GetShape());

        // A clone writes the same record.
        std::unique_ptr<kvoGraphicObject> copy(o->Clone());
        EXPECT_EQ(WriteToBytes(*copy), first);

        // Cut inside the last field.
        std::unique_ptr<kvoGraphicObjectEx> damaged(c.blank());
        // Two bytes short falls in the angle for the base and the ellipse, and in the last 4-byte
        // field for the others, such as the arc's end line end id.
        EXPECT_FALSE(ReadBack(*damaged, first, 2));
    }
}

// Recalc runs between the read and these checks, so a recalculation that put defaults back over
// the values read would show up here.
TEST(kvoFrameShapeRecord, ReadingAgainKeepsTheSizesAndLineEndsRead)
{
    kvoRoundRect round(&kFrame, nullptr, kNew);
    round.SetCornerRadius(8);
    kvoRoundRect backRound;
    ASSERT_TRUE(ReadBack(backRound, WriteToBytes(round)));
    EXPECT_EQ(backRound.GetCornerWidth(), 8);
    EXPECT_EQ(backRound.GetCornerHeight(), 8);

    kvoArc arc(&kFrame, nullptr, kNew | KVO_OPEN, 0, 90);
    arc.GetStartLineEnd()->Assign(LineEnd(3));
    arc.GetEndLineEnd()->Assign(LineEnd(8));
    kvoArc backArc;
    ASSERT_TRUE(ReadBack(backArc, WriteToBytes(arc)));
    EXPECT_EQ(backArc.GetStartLineEnd()->nId, 3);
    EXPECT_EQ(backArc.GetEndLineEnd()->nId, 8);
    EXPECT_EQ(backArc.GetStartAngle(), 0);
    EXPECT_EQ(backArc.GetEndAngle(), 90);
    EXPECT_EQ(backArc.GetFlags(), kNew | KVO_OPEN);
}

// --- hits, regions and drawing -------------------------------------------------------

class FrameShapeView : public ::testing::Test {
protected:
    // The viewport keeps a bare pointer to the view, so view is declared before vp and outlives
    // it. At 1 pixel per unit a 16-pixel hit zone reaches 8 units to each side of the outline.
    FrameShapeView() { vp.m_pOwnerView = &view; }
    FakeView view{1, 1};
    kvoViewport vp;
};

TEST_F(FrameShapeView, HitOnTheShapeEvenWithoutALine)
{
    const RECT rc{0, 0, 400, 200};
    kvoEllipse e(&rc, &vp, kNew);
    e.GetLineDraw()->SetStyle(PS_NULL);
    // (207, 3) is about 3 units below the top of the curve, and (398, 100) is 2 units short of its
    // right end.
    EXPECT_TRUE(e.HitTestOutline(207, 3));
    EXPECT_TRUE(e.HitTestOutline(398, 100));
    EXPECT_FALSE(e.HitTestOutline(200, 100));
    EXPECT_FALSE(e.HitTestOutline(2, 2)) << "a frame corner is off the ellipse";

    // Inside only with a fill that is drawn, and inside the curve.
    EXPECT_FALSE(e.HitTestInside(200, 100));
    e.SetFillDraw(new FakeFill);
    EXPECT_TRUE(e.HitTestInside(200, 100));
    // (20, 20) is inside the frame but outside the curve: with half axes 200 and 100, 0.9² + 0.8²
    // = 1.45, which is more than 1.
    EXPECT_FALSE(e.HitTestInside(20, 20));
    e.SetFlags(e.GetFlags() & ~KVO_DRAW_FILL);
    EXPECT_FALSE(e.HitTestInside(200, 100));

    // The chord's closing edge is hit; the open arc has none.
    kvoChord chord(&rc, &vp, kNew, 0, 180);
    kvoArc arc(&rc, &vp, kNew | KVO_OPEN, 0, 180);
    // Angles run clockwise from 12 o'clock, so 0 to 180 is the right half. The chord closes along
    // the vertical x = 200, straight through the centre.
    EXPECT_TRUE(chord.HitTestOutline(200, 100));
    EXPECT_FALSE(arc.HitTestOutline(200, 100));
    EXPECT_TRUE(arc.HitTestOutline(398, 100));
}

TEST(kvoFrameShapeRegion, EllipseRegionIsTheFrameAndItsFillClipIsTheCurve)
{
    QImage image(300, 200, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    kvoEllipse e(&kFrame, nullptr, kNew);
    CRgn frame, device;
    ASSERT_TRUE(e.GetRegion(&dc, &frame));
    EXPECT_TRUE(frame.PtInRegion(3, 3));
    ASSERT_TRUE(e.GetDeviceRegion(&dc, &device));
    EXPECT_FALSE(device.PtInRegion(3, 3));
    EXPECT_TRUE(device.PtInRegion(100, 50));
    EXPECT_TRUE(device.PtInRegion(190, 50));

    kvoRoundRect round(&kFrame, nullptr, kNew);
    CRgn rounded;
    // The default corner size 50 is the full width of the corner ellipse, so the rounding ends 25
    // units along each side: (30, 3) is inside and (2, 2) is cut off.
    ASSERT_TRUE(round.GetDeviceRegion(&dc, &rounded));
    EXPECT_FALSE(rounded.PtInRegion(2, 2));
    EXPECT_TRUE(rounded.PtInRegion(30, 3));
    EXPECT_TRUE(rounded.PtInRegion(100, 50));
}

// Draws with the caller's line rather than the arc's own. Each call starts from a white image of
// the same size, so two results can be compared as a whole.
QImage Drawn(kvoArc& arc, kvoLineDraw* line)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    EXPECT_TRUE(dc.CreateForImage(&image));
    arc.DrawLine(&dc, line);
    return image;
}

TEST(kvoFrameShapeDrawing, ArcLineEndsOnlyInOrdinaryDrawing)
{
    const RECT rc{20, 20, 220, 170};
    kvoArc plain(&rc, nullptr, kNew | KVO_OPEN, 0, 90);
    kvoArc ends(&rc, nullptr, kNew | KVO_OPEN, 0, 90);
    ends.GetStartLineEnd()->Assign(LineEnd(3));
    ends.GetEndLineEnd()->Assign(LineEnd(3));
    kvoLineDraw solid(2, 0, PS_SOLID, FALSE, 0, nullptr);

    const QImage without = Drawn(plain, &solid);
    const QImage with = Drawn(ends, &solid);
    EXPECT_NE(with, without);
    // The arrow heads sit at both ends: (120, 20) and (220, 95).
    auto dark = [](const QImage& im, int x, int y) { return qGray(im.pixel(x, y)) < 128; };
    // (112, 20) lies 8 pixels left of the start point, while the arc leaves that point to the
    // right, so only the arrow head can darken it. One row of tolerance is allowed either way.
    EXPECT_TRUE(dark(with, 112, 20) || dark(with, 112, 21) || dark(with, 112, 19));
    EXPECT_FALSE(dark(without, 112, 26));

    // Ids 0 draw nothing extra, and XOR feedback never shows line ends.
    kvoArc none(&rc, nullptr, kNew | KVO_OPEN, 0, 90);
    none.GetStartLineEnd()->Assign(LineEnd(0));
    EXPECT_EQ(Drawn(none, &solid), without);
    EXPECT_EQ(Drawn(ends, &kvoFeedbackLine), Drawn(plain, &kvoFeedbackLine));
    // The arc is never filled.
    ends.SetFillDraw(new FakeFill);
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    ends.DrawFill(&dc, ends.GetFillDraw());
    // QImage's == also compares size and format, so the blank image must match the drawn one in
    // both.
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(image, blank);
}

} // namespace
