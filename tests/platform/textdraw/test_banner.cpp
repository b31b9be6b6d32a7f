// The banner style record and qelDrawBanner: shapes, shadow, colours, flags.
#include "TextDrawSupport.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/textdraw/BannerParam.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the banner record, then the pixels qelDrawBanner leaves for it. The record tests need no
// DC: they cover defaults, angle conversion, the setters and what copies share. The drawing tests
// fill a record through Style, change the fields under test, and hand it to DrawBanner, which
// lends it a fresh white canvas and returns the picture. Outline, fill, text and shadow have
// clearly different colours, so counting the pixels near one colour tells whether that part was
// drawn. The last test works on the canvas directly, because it has to look at the DC after the
// call.
constexpr QRgb kPen = qRgb(0, 0, 255);
constexpr QRgb kFill = qRgb(0, 160, 0);
constexpr QRgb kText = qRgb(255, 255, 0);
constexpr QRgb kShadow = qRgb(255, 0, 255);

// A horizontal banner with colours that the probes tell apart.
void Style(kvoBannerParam& b, CDC* dc, RECT rect)
{
    // Shape, rotation and shadow keep their defaults here, so a test sets those it depends on
    // afterwards. Most callers pass a null dc, which DrawBanner replaces before drawing.
    b.dc = dc;
    b.horizontal = 1;
    b.rect = rect;
    b.textColor = RGB(255, 255, 0);
    LOGPEN lp;
    lp.lopnStyle = PS_SOLID;
    lp.lopnWidth = POINT{6, 0};
    lp.lopnColor = RGB(0, 0, 255);
    b.SetPen(&lp);
    b.SetBrushColor(RGB(0, 160, 0));
}

TEST(BannerParam, Defaults)
{
    kvoBannerParam b;
    EXPECT_EQ(b.shape, 12);
    EXPECT_EQ(b.horizontal, 0);
    EXPECT_EQ(b.shadow, 1);
    EXPECT_EQ(b.style, 1);
    EXPECT_EQ(b.rotation, 0);
    // COLORREF keeps red in the lowest byte, so 0x00FFFF is yellow, and the 0x0000FF expected
    // below for pen and brush is red.
    EXPECT_EQ(b.textColor, COLORREF(0x00FFFF));
    EXPECT_EQ(b.shadowColor, COLORREF(0));
    EXPECT_EQ(b.ownText, "タイトル"_sj);
    EXPECT_EQ(b.ownFace, "ＭＳ Ｐゴシック"_sj);
    // This compares addresses, not characters: text has to point into the record's own string.
    EXPECT_EQ(b.text, b.ownText.GetString());
    EXPECT_EQ(b.face, b.ownFace.GetString());
    ASSERT_NE(b.pen, nullptr);
    ASSERT_NE(b.brush, nullptr);
    LOGPEN lp;
    b.pen->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnStyle, UINT(PS_SOLID));
    EXPECT_EQ(lp.lopnWidth.x, 1);
    EXPECT_EQ(lp.lopnColor, COLORREF(0x0000FF));
    LOGBRUSH lb;
    b.brush->GetLogBrush(&lb);
    EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(lb.lbColor, COLORREF(0x0000FF));
    EXPECT_FALSE(b.IsPenNull());
    EXPECT_FALSE(b.IsBrushNull());
}

TEST(BannerParam, AngleRule)
{
    kvoBannerParam b;
    // The degrees lose their fraction first, then wrap into one turn, then become tenths: -30
    // gives 330 and so 3300, 400 gives 40 and so 400. The order shows in -0.5, which is cut to 0;
    // wrapping first would give 359.5 and so 3590. Likewise 359.9 gives 3590, where rounding would
    // give 0.
    const std::pair<double, int> cases[] = {{0, 0}, {-30, 3300}, {400, 400}, {359.9, 3590}, {-0.5, 0}, {90, 900}};
    for (auto [degrees, rotation] : cases) {
        b.SetAngle(degrees);
        EXPECT_EQ(b.rotation, rotation) << degrees;
    }
}

TEST(BannerParam, PenAndBrushSetters)
{
    kvoBannerParam b;
    b.SetPenStyle(PS_DASH);
    b.SetPenColor(RGB(1, 2, 3));
    LOGPEN lp;
    b.pen->GetLogPen(&lp);
    // The colour was set after the style, so this also checks that one setter keeps what the other
    // stored.
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(b.GetPenColor(), RGB(1, 2, 3));
    b.SetPenStyle(PS_NULL);
    EXPECT_TRUE(b.IsPenNull());
    b.SetBrushColor(RGB(4, 5, 6));
    EXPECT_EQ(b.GetBrushColor(), RGB(4, 5, 6));
    b.SetBrushStyle(BS_NULL);
    EXPECT_TRUE(b.IsBrushNull());
    // A null style does not wipe the stored colour.
    EXPECT_EQ(b.GetBrushColor(), RGB(4, 5, 6));
}

TEST(BannerParam, CopiesOwnTheirPenBrushAndStrings)
{
    kvoBannerParam a;
    a.shape = 3;
    a.rotation = 450;
    a.textColor = RGB(9, 9, 9);
    a.shadowColor = RGB(8, 8, 8);
    a.ownText = "見出し"_sj;
    // text is a separate pointer, so after a new string is assigned to ownText it must be pointed
    // there again.
    a.SyncPointers();
    a.SetPenColor(RGB(10, 20, 30));

    kvoBannerParam b(a);
    EXPECT_EQ(b.shape, 3);
    EXPECT_EQ(b.rotation, 450);
    EXPECT_EQ(b.textColor, RGB(9, 9, 9));
    EXPECT_EQ(b.shadowColor, RGB(8, 8, 8));
    EXPECT_STREQ(b.text, "見出し"_sj.GetString());
    // Equal characters are not enough: the copy's text must point into its own string, not into
    // that of the record it came from.
    EXPECT_EQ(b.text, b.ownText.GetString());
    // The copy has a pen object of its own with the same settings, so recolouring b's pen below
    // leaves a's pen as it was.
    EXPECT_NE(b.pen, a.pen);
    EXPECT_EQ(b.GetPenColor(), RGB(10, 20, 30));
    b.SetPenColor(RGB(0, 0, 0));
    EXPECT_EQ(a.GetPenColor(), RGB(10, 20, 30));

    // CopyFrom leaves the colours alone.
    kvoBannerParam c;
    EXPECT_TRUE(c.CopyFrom(&a));
    EXPECT_EQ(c.textColor, COLORREF(0x00FFFF));
    EXPECT_EQ(c.shape, 3);
    EXPECT_FALSE(c.CopyFrom(nullptr));

    // Assigning a record to itself keeps its pen (it used to be deleted first).
    kvoBannerParam& same = a;
    a = same;
    EXPECT_EQ(a.GetPenColor(), RGB(10, 20, 30));
    EXPECT_STREQ(a.text, "見出し"_sj.GetString());

    EXPECT_TRUE(a.Clear());
    EXPECT_EQ(a.pen, nullptr);
    EXPECT_EQ(a.text, nullptr);
    EXPECT_TRUE(a.ownText.IsEmpty());
}

QImage DrawBanner(kvoBannerParam& b, COLORREF shadow, int flags, int w = 400, int h = 240)
{
    // The canvas lives only for this call, so b.dc is valid only until the return, and a record
    // drawn again gets a new one. Image() flushes pending drawing first, and copy() gives pixels
    // that outlive the canvas.
    Canvas c(w, h);
    b.dc = &c.dc;
    qelDrawBanner(&b, shadow, flags);
    return c.Image().copy();
}

TEST(DrawBanner, ShapeOutlineFillTextAndShadowInTheirColours)
{
    kvoBannerParam b;
    Style(b, nullptr, RECT{40, 40, 340, 160});
    b.shape = textdraw::kBannerRectangle;
    // The shadow colour comes from the argument; the record's shadowColor is still black here.
    QImage img = DrawBanner(b, RGB(255, 0, 255), 0);
    EXPECT_GT(CountNear(img, kPen, 30), 300);
    EXPECT_GT(CountNear(img, kFill, 30), 5000);
    EXPECT_GT(CountNear(img, kText, 30), 300);
    EXPECT_GT(CountNear(img, kShadow, 30), 300);
    // The shadow falls below and to the right of the shape.
    QRect shadow;
    // Only exact matches count, so blended edge pixels cannot widen the box. Uniting with the
    // initial null rectangle simply yields the first pixel found.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == (kShadow | 0xFF000000))
                shadow |= QRect(x, y, 1, 1);
    EXPECT_GT(shadow.right(), 340);
    EXPECT_GT(shadow.bottom(), 160);
    EXPECT_GE(shadow.left(), 40);

    // With the record's switch off, no shadow appears even though a colour is still passed.
    b.shadow = 0;
    EXPECT_EQ(CountNear(DrawBanner(b, RGB(255, 0, 255), 0), kShadow, 30), 0);
}

TEST(DrawBanner, FlagsLeaveOutOutlineAndFill)
{
    kvoBannerParam b;
    Style(b, nullptr, RECT{40, 40, 340, 160});
    b.shape = textdraw::kBannerEllipse;
    b.shadow = 0;
    struct Case {
        int flags;
        bool outline;
        bool fill;
    };
    for (Case c : {Case{0, true, true}, Case{textdraw::kBannerNoOutline, false, true},
                   Case{textdraw::kBannerNoFill, true, false},
                   Case{textdraw::kBannerNoOutline | textdraw::kBannerNoFill, false, false}}) {
        QImage img = DrawBanner(b, 0, c.flags);
        // The count is turned into a yes or no at 100 pixels and compared with the expectation, so
        // one line checks both presence and absence.
        EXPECT_EQ(CountNear(img, kPen, 30) > 100, c.outline) << c.flags;
        EXPECT_EQ(CountNear(img, kFill, 30) > 100, c.fill) << c.flags;
        EXPECT_GT(CountNear(img, kText, 30), 100) << c.flags << ": the text is always drawn";
    }
    // The record's own null styles count as well.
    b.SetPenStyle(PS_NULL);
    b.SetBrushStyle(BS_NULL);
    QImage img = DrawBanner(b, 0, 0);
    EXPECT_EQ(CountNear(img, kPen, 30), 0);
    EXPECT_EQ(CountNear(img, kFill, 30), 0);
}

TEST(DrawBanner, EveryShapeFillsItsRectangle)
{
    QImage rectangle;
    int rectangleFill = 0;
    // The rectangle must come first in the numbering: rectangleFill is 0 until it has been drawn,
    // and a shape drawn earlier would fail the comparison with it.
    for (int shape = 0; shape < textdraw::kBannerShapeCount; ++shape) {
        kvoBannerParam b;
        Style(b, nullptr, RECT{50, 50, 350, 170});
        b.shape = shape;
        b.shadow = 0;
        QImage img = DrawBanner(b, 0, 0);
        QRect ink = InkBox(img);
        // The margin of 5 leaves room for half of the 6 pixel pen, 3 pixels outside the rectangle,
        // and for soft edges.
        EXPECT_GE(ink.left(), 45) << shape;
        EXPECT_LE(ink.right(), 355) << shape;
        EXPECT_GE(ink.top(), 45) << shape;
        EXPECT_LE(ink.bottom(), 175) << shape;
        EXPECT_GT(ink.width(), 280) << shape;
        EXPECT_GT(ink.height(), 100) << shape;
        EXPECT_GT(CountNear(img, kText, 30), 100) << shape;
        int fill = CountNear(img, kFill, 30);
        if (shape == textdraw::kBannerRectangle) {
            rectangle = img;
            rectangleFill = fill;
        } else {
            EXPECT_LT(fill, rectangleFill) << shape << " differs from the rectangle";
        }
    }
    // A number outside the list draws the rectangle.
    kvoBannerParam b;
    Style(b, nullptr, RECT{50, 50, 350, 170});
    b.shape = 99;
    b.shadow = 0;
    // The whole picture is compared, so rectangle, colours and canvas size must match those used
    // in the loop.
    EXPECT_EQ(DrawBanner(b, 0, 0), rectangle);
}

TEST(DrawBanner, VerticalBannersFillTheTurnedRectangle)
{
    // The object is 120 wide and 300 high; the painter passes it turned.
    kvoBannerParam b;
    // The rectangle is 300 by 120 around (200, 210). Turned about that centre it spans 200 - 60 to
    // 200 + 60 across and 210 - 150 to 210 + 150 down, which gives the 140, 260, 60 and 360
    // expected below.
    Style(b, nullptr, RECT{50, 150, 350, 270});
    b.horizontal = 0;
    b.shadow = 0;
    b.shape = textdraw::kBannerRectangle;
    QImage img = DrawBanner(b, 0, 0, 400, 420);
    QRect ink = InkBox(img);
    EXPECT_NEAR(ink.left(), 140, 4);
    EXPECT_NEAR(ink.right(), 260, 4);
    EXPECT_NEAR(ink.top(), 60, 4);
    EXPECT_NEAR(ink.bottom(), 360, 4);
    // The title runs down the middle of it.
    QRect text;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (std::abs(qRed(img.pixel(x, y)) - 255) < 30 && std::abs(qGreen(img.pixel(x, y)) - 255) < 30
                && qBlue(img.pixel(x, y)) < 60)
                text |= QRect(x, y, 1, 1);
    EXPECT_GT(text.height(), 2 * text.width());
    EXPECT_NEAR(text.center().x(), 200, 6);
}

TEST(DrawBanner, RotationTurnsTheShape)
{
    kvoBannerParam b;
    Style(b, nullptr, RECT{50, 160, 350, 240});
    b.shadow = 0;
    b.shape = textdraw::kBannerRectangle;
    QRect flat = InkBox(DrawBanner(b, 0, 0, 400, 400));
    // 900 tenths are a quarter turn. The 300 by 80 rectangle is centred on (200, 200), so width
    // and height swap while the centre stays.
    b.rotation = 900;
    QRect turned = InkBox(DrawBanner(b, 0, 0, 400, 400));
    EXPECT_GT(flat.width(), 3 * flat.height());
    EXPECT_GT(turned.height(), 3 * turned.width());
    EXPECT_NEAR(turned.center().x(), 200, 4);
    EXPECT_NEAR(turned.center().y(), 200, 4);
}

TEST(DrawBanner, LeavesTheDcAsItWasAndRefusesBadInput)
{
    Canvas c(300, 200, 100);
    // Origin, text colour and pen get unusual values, so that a reset to defaults would not pass
    // for a restore.
    c.dc.SetWindowOrg(-3, -4);
    c.dc.SetTextColor(RGB(1, 2, 3));
    CPen pen(PS_SOLID, 1, RGB(7, 7, 7));
    c.dc.SelectObject(&pen);
    kvoBannerParam b;
    b.dc = &c.dc;
    b.rect = RECT{0, 0, 600, 300};
    EXPECT_EQ(qelDrawBanner(&b, 0, 0), 1);
    EXPECT_EQ(c.dc.GetWindowExt(), CSize(25400, 25400));
    EXPECT_EQ(c.dc.GetWindowOrg(), CPoint(-3, -4));
    EXPECT_EQ(c.dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(c.dc.GetCurrentPen(), &pen);

    EXPECT_EQ(qelDrawBanner(nullptr, 0, 0), 0);
    // A rectangle without width is refused. Below, it is made valid again before the dc is
    // cleared, so that each refusal has a single cause.
    b.rect = RECT{10, 10, 10, 50};
    EXPECT_EQ(qelDrawBanner(&b, 0, 0), 0);
    b.dc = nullptr;
    b.rect = RECT{0, 0, 600, 300};
    EXPECT_EQ(qelDrawBanner(&b, 0, 0), 0);
    // No text, or an empty one: the shape alone.
    Canvas d(300, 200);
    b.dc = &d.dc;
    // Only the pointer is cleared; ownText still holds the default title. The rectangle is larger
    // than this canvas, so the ink count covers just the part that falls on it.
    b.text = nullptr;
    EXPECT_EQ(qelDrawBanner(&b, 0, 0), 1);
    EXPECT_GT(CountInk(d.Image()), 1000);
}

} // namespace
