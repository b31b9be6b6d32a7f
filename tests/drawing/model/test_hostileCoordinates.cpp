// Coordinates and angles of a damaged or hostile document sit anywhere in the
// int range (or past it, for angles). Reading, moving, measuring and drawing
// them saturates at the limits instead of overflowing; the sanitizer build
// aborted on each of these before. Gradients over such boxes are drawn in
// test_boundedDrawing.cpp.

#include "DocumentTestHelpers.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "platform/image/CDib.h"
#include "platform/io/CMemFile.h"
#include "platform/textdraw/BannerParam.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Appends v low byte first, whatever the host's byte order: 0x311 becomes 11 03 00 00. A negative
// coordinate arrives here as its two's complement bits, so INT_MIN is stored as 00 00 00 80.
void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// A rectangle's record after its kind word: flags, four corners, a plain
// line, no fill, the angle.
Bytes RectRecord(const POINT (&corners)[4], double angle)
{
    Bytes b;
    Le32(b, 0x311);
    Le32(b, 4);
    for (const POINT& p : corners) {
        Le32(b, uint32_t(p.x));
        Le32(b, uint32_t(p.y));
    }
    for (uint32_t v : {0u, 1u, 1u, 0u, 0u})
        Le32(b, v);
    Le32(b, 0);
    uint64_t bits;
    // The angle's bits are copied, not its value converted, so even 1e300 goes into the record
    // exactly and can be compared byte for byte after writing.
    std::memcpy(&bits, &angle, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(BYTE(bits >> (8 * i)));
    return b;
}

// True when the edges of the point list's box are in order. Equal edges pass too, because
// saturation may squash a box flat against a limit, while a coordinate that wrapped round could
// land on the wrong side of its opposite.
bool Normalised(kvoGraphicObject& o)
{
    RECT r;
    o.GetGeometry()->GetBoundRect(&r);
    return r.left <= r.right && r.top <= r.bottom;
}

struct HostileRect {
    const char* what;
    POINT corners[4];
};

// Every corner fits an int, but differences between corners may not: in the last row the width is
// 2,200,000,000, past INT_MAX at 2,147,483,647. The two small boxes are only 5 units wide and sit
// in opposite corners of the range, where any step outwards overflows. The second row lists its
// right edge first, so corner order is not a given either.
const HostileRect kHostileRects[] = {
    {"whole int range", {{INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MIN}}},
    {"far right, far up", {{INT_MAX, INT_MIN}, {INT_MAX, INT_MIN + 5}, {INT_MAX - 5, INT_MIN + 5}, {INT_MAX - 5, INT_MIN}}},
    {"far left, far down", {{INT_MIN, INT_MAX}, {INT_MIN, INT_MAX - 5}, {INT_MIN + 5, INT_MAX - 5}, {INT_MIN + 5, INT_MAX}}},
    {"two thousand million across", {{-1100000000, -1100000000}, {-1100000000, 1100000000}, {1100000000, 1100000000}, {1100000000, -1100000000}}},
};

// Quarter turns and 45 degrees, a negative turn, and finite angles far too large for any integer
// type. Infinity and NaN are tried on banner angles further down.
const double kAngles[] = {0.0, 45.0, 90.0, 180.0, 270.0, -90.0, 1e300, -1e300};

} // namespace

TEST(HostileCoordinates, RectanglesReadAndWriteBackUnchanged)
{
    for (const HostileRect& h : kHostileRects) {
        for (double angle : kAngles) {
            SCOPED_TRACE(testing::Message() << h.what << ", angle " << angle);
            const Bytes record = RectRecord(h.corners, angle);
            CMemFile in;
            in.Write(record.data(), UINT(record.size()));
            in.SeekToBegin();
            kvoRect r;
            auto* centre = new kvoHandle;
            const POINT origin{0, 0};
            // The centre handle is in place before Read, so the reading runs on a rectangle that
            // already has one.
            centre->Create(&origin, nullptr, &r, KVO_CENTER_HANDLE);
            r.SetCenterHandle(centre);
            ASSERT_TRUE(r.Read(&in, nullptr));
            EXPECT_EQ(r.GetFrameHandleCount(), 8);
            EXPECT_EQ(r.GetOutline()->GetCount(), 8);
            // The record itself is kept as stored.
            CMemFile out;
            ASSERT_TRUE(r.Write(&out, nullptr));
            // Write puts the kind word first and RectRecord leaves it out, so the first four bytes
            // are skipped before comparing.
            const Bytes written(out.GetData() + 4, out.GetData() + out.GetLength());
            EXPECT_EQ(written, record);
        }
    }
}

TEST(HostileCoordinates, MovesSaturateAtTheLimits)
{
    struct Move {
        SIZE by;
        LONG left, top, right, bottom;
    };
    // From {-10, -10, 10, 10}.
    const Move moves[] = {
        {{INT_MAX, INT_MAX}, INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
        {{INT_MIN, INT_MIN}, INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10},
        {{INT_MAX, INT_MIN}, INT_MAX - 10, INT_MIN, INT_MAX, INT_MIN + 10},
        {{100, -100}, 90, -110, 110, -90},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.by.cx << "," << m.by.cy);
        const RECT rc{-10, -10, 10, 10};
        kvoRect r(&rc, nullptr, 0x311);
        auto* centre = new kvoHandle;
        const POINT origin{0, 0};
        centre->Create(&origin, nullptr, &r, KVO_CENTER_HANDLE);
        r.SetCenterHandle(centre);
        // Each coordinate saturates by itself, so a box can shrink: moved by INT_MAX, the left
        // edge goes from -10 to INT_MAX - 10, while the right edge would pass the limit and stops
        // at INT_MAX. The box was 20 wide and is now 10.
        r.MoveBy(&m.by);
        RECT b;
        r.GetGeometry()->GetBoundRect(&b);
        EXPECT_EQ(b.left, m.left);
        EXPECT_EQ(b.top, m.top);
        EXPECT_EQ(b.right, m.right);
        EXPECT_EQ(b.bottom, m.bottom);
        // The ordinary move stays far from the limits, so what follows does not hold for it.
        if (m.by.cx == 100)
            continue;
        // A second move runs into the limit: the box lies flat on it.
        r.MoveBy(&m.by);
        r.GetGeometry()->GetBoundRect(&b);
        EXPECT_EQ(b.left, b.right);
        EXPECT_EQ(b.top, b.bottom);
        // The centre handle started at 0,0 and moves along with the points. The first move already
        // takes it to a limit, or to within reach of it, and the second must leave it there
        // instead of wrapping to the other sign.
        EXPECT_EQ(centre->GetPosition().x, m.by.cx > 0 ? INT_MAX : INT_MIN);
        EXPECT_EQ(centre->GetPosition().y, m.by.cy > 0 ? INT_MAX : INT_MIN);
    }

    // Every anchor, from a stored rectangle at one limit to the other.
    const POINT targets[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    for (const HostileRect& h : kHostileRects) {
        for (const POINT& t : targets) {
            for (int anchor = 1; anchor <= 5; ++anchor) {
                SCOPED_TRACE(testing::Message() << h.what << ", anchor " << anchor << " to " << t.x << "," << t.y);
                const Bytes record = RectRecord(h.corners, 90.0);
                CMemFile in;
                in.Write(record.data(), UINT(record.size()));
                in.SeekToBegin();
                // A new rectangle is read for each anchor and target, because MoveTo changes it
                // and a squashed box would make the next case easier.
                kvoRect r;
                ASSERT_TRUE(r.Read(&in, nullptr));
                r.MoveTo(&t, anchor);
                // Just the order of the edges is checked, not the place: where the distance to the
                // target does not fit an int, the box need not land on it exactly.
                EXPECT_TRUE(Normalised(r));
            }
        }
    }
}

TEST(HostileCoordinates, HandlesSaturate)
{
    kvoRect owner;
    kvoHandle h;
    // One unit short of each limit, so a step of 10 would overshoot by 9 on both axes and has to
    // stop at the limit.
    const POINT at{INT_MAX - 1, INT_MIN + 1};
    h.Create(&at, nullptr, &owner, KVO_CENTER_HANDLE);
    const SIZE by{10, -10};
    h.MoveBy(&by);
    EXPECT_EQ(h.GetPosition().x, INT_MAX);
    EXPECT_EQ(h.GetPosition().y, INT_MIN);
}

TEST(HostileCoordinates, PaperAndPageSizesSaturate)
{
    struct Size {
        RECT rect;
        LONG cx, cy;
    };
    // The axes saturate separately: in the third row the width of 2,200,000,000 becomes INT_MAX
    // while the height stays 10. The last row has its edges swapped and still expects a positive
    // size.
    const Size sizes[] = {
        {{0, 0, 2100, 2970}, 2100, 2970},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
        {{-1100000000, 0, 1100000000, 10}, INT_MAX, 10},
        {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, INT_MAX, INT_MAX},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.rect.left << "," << s.rect.top << "," << s.rect.right << ","
                                        << s.rect.bottom);
        kvoPaper paper(&s.rect, nullptr);
        const CSize paperSize = paper.GetPaperSize();
        EXPECT_EQ(paperSize.cx, s.cx);
        EXPECT_EQ(paperSize.cy, s.cy);

        kvoCanvas canvas(nullptr);
        // The canvas is expected to have a current page from the start. The assertion stops the
        // test before the next line would use a null page.
        ASSERT_NE(canvas.GetCurrentPage(), nullptr);
        canvas.GetCurrentPage()->SetPaperRect(&s.rect);
        const CSize pageSize = canvas.GetPageSize();
        EXPECT_EQ(pageSize.cx, s.cx);
        EXPECT_EQ(pageSize.cy, s.cy);
    }
}

TEST(HostileCoordinates, BannerAnglesPastEveryRange)
{
    struct Angle {
        double degrees;
        int rotation;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Rotation counts tenths of a degree in the range 0 to 3599: 30 gives 300, and -30 wraps to
    // 3600 - 300 = 3300. A rotation of -1 marks rows where the exact result is not fixed. 9.3e18
    // lies just past the largest signed 64-bit integer, about 9.22e18, so a plain cast to one
    // would not do.
    const Angle angles[] = {
        {30.0, 300},
        {-30.0, 3300},
        {1e300, -1},
        {-1e300, -1},
        {9.3e18, -1},
        {-9.3e18, -1},
        {inf, 0},
        {-inf, 0},
        {std::nan(""), 0},
    };
    for (const Angle& a : angles) {
        SCOPED_TRACE(a.degrees);
        kvoBannerParam b;
        b.SetAngle(a.degrees);
        if (a.rotation >= 0) {
            EXPECT_EQ(b.rotation, a.rotation);
        } else {
            EXPECT_GE(b.rotation, 0);
            EXPECT_LT(b.rotation, 3600);
            // Even a huge angle must come out as a whole number of degrees, hence a multiple of
            // ten tenths.
            EXPECT_EQ(b.rotation % 10, 0);
        }
    }
}

TEST(HostileCoordinates, ADocumentAtTheLimitsOpensDrawsAndSaves)
{
    // A page over the whole int range, a turned rectangle in its far corner
    // and a diagonal gradient two thousand million units across.
    kvoDocument doc;
    doc.Initialize();
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    const RECT whole{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    page->SetPaperRect(&whole);
    const RECT corner{INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN + 5};
    auto* turned = new kvoRect(&corner, nullptr, 0x311);
    turned->Rotate(90);
    page->AddChild(turned);
    const RECT wide{-1100000000, -1100000000, 1100000000, 1100000000};
    auto* shaded = new kvoRect(&wide, nullptr, 0x311);
    auto* gradient = new kvoGradientDraw;
    gradient->SetColor1(RGB(255, 0, 0));
    gradient->SetColor2(RGB(0, 0, 255));
    gradient->SetGradientType(8);
    shaded->SetFillDraw(gradient);
    page->AddChild(shaded);

    const std::string path = docfiles::TempPath("hostile-coordinates.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    // Reading into a second document makes the checks below rest on what the file holds, not on
    // objects still in memory.
    kvoDocument again;
    ASSERT_TRUE(again.OnOpenDocument(path.c_str())) << again.GetErrorMessage().GetString();
    kvoPaper* back = again.GetCanvas()->GetPage(0);
    ASSERT_EQ(back->GetChildCount(), 2);
    EXPECT_EQ(back->GetPaperSize().cx, INT_MAX);
    // Drawing the page at 48 by 48 has to scale down a page whose true width, 4,294,967,295, does
    // not fit an int. The caller owns the picture.
    std::unique_ptr<CDib> picture(again.MakeThumbnail(back, 48, 48));
    EXPECT_TRUE(picture);
    const POINT far{INT_MIN, INT_MAX};
    // Child 0 is the turned rectangle, as it was added first. It goes from the far right top to
    // the far left bottom, a distance that does not fit an int on either axis, and the result must
    // still save.
    back->GetChild(0)->MoveTo(&far, 1);
    ASSERT_TRUE(again.OnSaveDocument(path.c_str()));
}
