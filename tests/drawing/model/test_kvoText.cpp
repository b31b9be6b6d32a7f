// The text object and its painter: the setters' invariants, the frame inset
// and automatic size, placeholders resolved for drawing, clipping, flips and
// hits.
#include "TextTestDoubles.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/DeviceCaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The string is static because Style puts its raw character pointer into the block, and that
// pointer has to stay valid for as long as any test runs.
const CString& Gothic()
{
    static const CString face = "ＭＳ ゴシック"_sj;
    return face;
}

// Size 40, the fixed-pitch face: a full-width character is 40 wide, a
// half-width one 20, a line 40 high.
TextDrawParams Style(const char* text, const char* face = nullptr, int direction = 0)
{
    // The block only borrows both strings. The caller has to keep the text and face alive until a
    // painter has taken its own copies, and a null face selects Gothic.
    TextDrawParams p;
    p.face = face ? face : Gothic().GetString();
    p.charWidth = p.charHeight = 40;
    p.direction = direction;
    p.text = text;
    return p;
}

std::unique_ptr<kvoText> MakeText(RECT frame, const char* text, const char* face = nullptr, int direction = 0)
{
    // The block dies when this function returns and callers often pass temporary strings, so this
    // works only because the painter copies text and face during construction.
    const TextDrawParams p = Style(text, face, direction);
    return std::make_unique<kvoText>(&frame, nullptr, &p, 0x311);
}

RECT Bounds(kvoGraphicObject& o)
{
    RECT r;
    o.GetBoundRect(&r);
    return r;
}

// The object drawn alone on a white page.
QImage Drawn(kvoText& t, int w = 400, int h = 200)
{
    // OnDraw paints fill, text and frame line onto a fresh canvas, so two images of equal size can
    // be compared pixel by pixel without traces of an earlier paint.
    PixelCanvas c(w, h);
    t.OnDraw(&c.dc);
    return c.Image();
}

} // namespace

// --- set-up --------------------------------------------------------------------------

TEST(kvoText, NewObjectIsAFreelyResizedRectangleOnWhite)
{
    auto t = MakeText(RECT{10, 10, 200, 100}, "ABC");
    EXPECT_EQ(t->GetKind(), 0x403u);
    EXPECT_TRUE(t->IsFreeResize());
    // The cast proves which kind of fill the object carries. It yields null for another type, so
    // the assertion has to come before the colour is read.
    auto* fill = dynamic_cast<kvoBrushDraw*>(t->GetFillDraw());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetColor(), 0xFFFFFFu);
    ASSERT_NE(t->GetTextDraw(), nullptr);
    EXPECT_EQ(t->GetTextDraw()->GetKind(), 0x110000u);
    EXPECT_EQ(t->GetText(), "ABC");
    EXPECT_EQ(t->GetTextDraw()->GetColor(), 0u) << "black unless something sets it";
}

// The painter keeps a face twice: the name as given, and the one the block shows for drawing,
// which may be the fallback. The block holds pointers into the painter's strings, so each change
// of a string has to renew its pointer as well.
TEST(kvoTextDraw, SettersKeepTheBlockPointingAtItsOwnStrings)
{
    std::string text = "ABC", face = "System";
    TextDrawParams p = Style(text.c_str(), face.c_str(), 45);
    kvoTextDraw d(&p);
    // Changing the caller's strings after construction shows whether the painter made copies or
    // kept the caller's pointers.
    text = "XYZ";
    face = "Other";
    EXPECT_EQ(d.GetText(), "ABC");
    EXPECT_STREQ(d.GetParams()->text, "ABC");
    EXPECT_EQ(d.GetFaceName(), "System") << "the stored face stays";
    EXPECT_EQ(CString(d.GetParams()->face), Gothic()) << "drawn in the fallback face";
    EXPECT_EQ(d.GetParams()->direction, 0) << "45 is not a writing direction";

    // "FixedSys" is replaced by Gothic just as "System" is, but only in this exact spelling. The
    // lower-case form on the next step goes through unchanged.
    d.SetFaceName("FixedSys");
    EXPECT_EQ(CString(d.GetParams()->face), Gothic());
    d.SetFaceName("fixedsys");
    EXPECT_STREQ(d.GetParams()->face, "fixedsys") << "the fallback is case-sensitive";

    // Of the angles tried here only 90 is kept. 45 and 270 both end as 0, so a rejected value
    // resets the direction instead of leaving the previous one.
    d.SetDirection(90);
    EXPECT_EQ(d.GetParams()->direction, 90);
    d.SetDirection(270);
    EXPECT_EQ(d.GetParams()->direction, 0);

    // A block handed back to its own painter.
    d.SetColor(0x123456);
    // The block's text and face point into the very strings that SetParams is about to assign.
    // Releasing the old contents before copying the new ones would read freed memory.
    EXPECT_TRUE(d.SetParams(d.GetParams()));
    EXPECT_EQ(d.GetText(), "ABC");
    EXPECT_EQ(d.GetColor(), 0x123456u) << "the colour is not part of the block";

    // A memberwise copy would leave the new block pointing at the first painter's text. Changing
    // the original afterwards exposes such a shared pointer.
    kvoTextDraw copy(d);
    d.SetText("changed");
    EXPECT_STREQ(copy.GetParams()->text, "ABC") << "the copy points at its own text";
    EXPECT_EQ(copy.GetColor(), 0x123456u);

    // A null block gives an all-zero one, not the defaults of TextDrawParams, whose style is 1.
    // Its text pointer stays null, so a reader must check it before use.
    kvoTextDraw empty(nullptr);
    EXPECT_EQ(empty.GetParams()->charWidth, 0);
    EXPECT_EQ(empty.GetParams()->style, 0);
    EXPECT_EQ(empty.GetParams()->text, nullptr);
}

// The text is reachable through the object, the painter and the painter's block, and one SetText
// call has to bring all three up to date.
TEST(kvoText, SetTextReachesObjectPainterAndBlock)
{
    auto t = MakeText(RECT{0, 0, 100, 100}, "one");
    t->SetText("two");
    EXPECT_EQ(t->GetText(), "two");
    EXPECT_EQ(t->GetTextDraw()->GetText(), "two");
    EXPECT_STREQ(t->GetTextDraw()->GetParams()->text, "two");

    // Clone returns a base pointer that the caller owns. The clone needs a painter of its own, or
    // the later change to "three" would show in both objects.
    auto clone = std::unique_ptr<kvoText>(static_cast<kvoText*>(t->Clone()));
    ASSERT_NE(clone->GetTextDraw(), t->GetTextDraw());
    t->SetText("three");
    EXPECT_EQ(clone->GetText(), "two");
    EXPECT_STREQ(clone->GetTextDraw()->GetParams()->text, "two");
    EXPECT_EQ(clone->GetKind(), 0x403u);
    EXPECT_TRUE(clone->IsFreeResize());
}

// --- inset and automatic size -------------------------------------------------------

TEST(kvoText, InsetAndAutoSizeMarginFollowTheFrameLine)
{
    // For a visible line the inset is the line width but at least 10, and the margin is twice the
    // inset plus 10: width 11 gives 11 and 32, width 5 gives 10 and 30. With PS_NULL the width is
    // ignored, the inset is 10 and nothing is added to the text size.
    struct Case {
        int width;
        UINT style;
        int inset, margin;
    };
    const Case cases[] = {{20, PS_SOLID, 20, 50}, {20, PS_NULL, 10, 0}, {5, PS_SOLID, 10, 30}, {11, PS_DOT, 11, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " style " << c.style);
        EXPECT_EQ(kvoTextDraw::GetInset(c.width, c.style), c.inset);
        // "ABCあいう" lays out 3 x 20 + 3 x 40 = 180 wide, one line of 40.
        auto t = MakeText(RECT{100, 100, 1100, 600}, "ABCあいう"_sj);
        // Width and style are set before AutoSize because the margin is taken from the line as it
        // stands at that moment.
        t->GetLineDraw()->SetWidth(c.width);
        t->GetLineDraw()->SetStyle(c.style);
        // The frame starts at 1000 x 500, far more than the text needs, so TRUE is required to let
        // it shrink. The top-left corner stays where it was.
        t->AutoSize(TRUE);
        const RECT r = Bounds(*t);
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.top, 100);
        EXPECT_EQ(r.right, 100 + 180 + c.margin);
        EXPECT_EQ(r.bottom, 100 + 40 + c.margin);
    }
}

// Growing only keeps an edge that already has room, while an exact fit may also shrink it.
// Horizontal text counts no wider than the present frame: at width 50 the right edge becomes 50 +
// 30 = 80, though the text is 120 wide. Vertical text is given its full length of 120 even in a
// frame 50 high.
TEST(kvoText, AutoSizeGrowsOnlyUnlessExactAndIsStable)
{
    struct Case {
        const char* name;
        RECT frame;
        BOOL exact;
        int direction;
        RECT want;
    };
    // Margin 30 with the default line. Vertical "あいう" is one column of 40
    // wide and 120 long.
    const Case cases[] = {
        {"big frame, grow only", {0, 0, 1000, 800}, FALSE, 0, {0, 0, 1000, 800}},
        {"small frame, grow only", {0, 0, 50, 20}, FALSE, 0, {0, 0, 50 + 30, 40 + 30}},
        {"big frame, exact", {0, 0, 1000, 800}, TRUE, 0, {0, 0, 120 + 30, 40 + 30}},
        {"narrow frame, exact keeps the width", {0, 0, 50, 800}, TRUE, 0, {0, 0, 50 + 30, 40 + 30}},
        {"vertical, exact", {200, 100, 1000, 800}, TRUE, 90, {200, 100, 200 + 40 + 30, 100 + 120 + 30}},
        {"vertical, grow only", {200, 100, 220, 150}, FALSE, 90, {200, 100, 200 + 40 + 30, 100 + 120 + 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = MakeText(c.frame, "あいう"_sj, nullptr, c.direction);
        t->AutoSize(c.exact);
        RECT r = Bounds(*t);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
        // Only the exact fit of the big frame meets this condition. Its fitted width of 150 still
        // holds the 120 of text, so the second fit yields 150 again. The narrow frame is left out
        // because its counted width depends on the frame it starts from.
        if (c.exact && c.direction == 0 && c.frame.right > 200) {
            // A second fit of a fitted frame changes nothing.
            t->AutoSize(TRUE);
            r = Bounds(*t);
            EXPECT_EQ(r.right, c.want.right);
            EXPECT_EQ(r.bottom, c.want.bottom);
        }
        EXPECT_EQ(t->GetFrameHandleCount(), 8) << "the handles follow the new frame";
    }
}

// The result starts at the corner of the block's rectangle, not the object's frame, and takes its
// size from the text: 10 + 180 = 190 and 20 + 40 = 60. Measuring must not leave the shrunken
// rectangle or the DC behind in the block.
TEST(kvoText, GetDrawRectLeavesTheBlockAsItWas)
{
    auto t = MakeText(RECT{0, 0, 500, 500}, "ABCあいう"_sj);
    TextDrawParams* block = t->GetTextDraw()->GetParams();
    block->rect = RECT{10, 20, 600, 400};
    // The canvas is far smaller than the measured text, which shows that its size does not limit
    // the result.
    PixelCanvas c(10, 10);
    RECT d;
    t->GetDrawRect(&d, block, &c.dc);
    EXPECT_EQ(d.left, 10);
    EXPECT_EQ(d.top, 20);
    EXPECT_EQ(d.right, 190);
    EXPECT_EQ(d.bottom, 60);
    EXPECT_EQ(block->rect.right, 600);
    EXPECT_EQ(block->dc, nullptr);
}

// --- drawing ------------------------------------------------------------------------

TEST(kvoTextPaint, CompanyTokenIsDrawnAsItsValueAndStaysAToken)
{
    // The data is never handed to the text objects, yet their drawing depends on it, so it has to
    // be alive during every Drawn call in the test.
    TestPropertyData data;
    data.userInfo["%%会社名%%"_sj.str()] = "ブリンケルト不動産"_sj.str();
    auto token = MakeText(RECT{10, 10, 390, 190}, "%%会社名%%"_sj);
    auto plain = MakeText(RECT{10, 10, 390, 190}, "ブリンケルト不動産"_sj);
    const QImage a = Drawn(*token), b = Drawn(*plain);
    EXPECT_TRUE(a == b) << "the token draws as the company name";
    EXPECT_EQ(token->GetTextDraw()->GetText(), "%%会社名%%"_sj);

    // Line breaks around the token do not hide it.
    auto broken = MakeText(RECT{10, 10, 390, 190}, "%%会社名%%\r\n"_sj);
    EXPECT_TRUE(Drawn(*broken) == b);

    // The same object was already painted with the company name. Drawing differently now shows
    // that the record is looked up at each paint and not remembered from the first.
    data.userInfo.clear();
    EXPECT_FALSE(Drawn(*token) == b) << "without the record the token itself is drawn";
}

TEST(kvoTextPaint, LinkTokenIsDrawnWithTheLinkedValueAndRemembersIt)
{
    // Painting a link token has a side effect: the linked value replaces the one in brackets in
    // the stored text. 1800 becomes 2500, while only 2500 is drawn.
    TestPropertyData data;
    data.links["PRICE"] = "2500";
    auto token = MakeText(RECT{10, 10, 390, 190}, "%%PRICE[1800]%%");
    auto plain = MakeText(RECT{10, 10, 390, 190}, "2500");
    // This draw has to come before the two checks on the stored text, since it is the paint that
    // rewrites the token. The block is checked too because replacing the string can move its
    // characters.
    EXPECT_TRUE(Drawn(*token) == Drawn(*plain));
    EXPECT_EQ(token->GetTextDraw()->GetText(), "%%PRICE[2500]%%");
    EXPECT_STREQ(token->GetTextDraw()->GetParams()->text, "%%PRICE[2500]%%");

    // An undefined key draws its default and keeps the token as written.
    auto unknown = MakeText(RECT{10, 10, 390, 190}, "%%AREA[55]%%");
    auto fallback = MakeText(RECT{10, 10, 390, 190}, "55");
    EXPECT_TRUE(Drawn(*unknown) == Drawn(*fallback));
    EXPECT_EQ(unknown->GetTextDraw()->GetText(), "%%AREA[55]%%");
}

TEST(kvoTextPaint, TabsAreExpandedToSixteenColumnsForDrawingOnly)
{
    TestPropertyData data;
    // "ab" fills two columns and the next stop is at column 16, so the tab stands for 14 spaces.
    auto tabbed = MakeText(RECT{10, 10, 790, 190}, "ab\tc");
    auto spaced = MakeText(RECT{10, 10, 790, 190}, ("ab" + std::string(14, ' ') + "c").c_str());
    const QImage spacedImage = Drawn(*spaced, 800);
    EXPECT_TRUE(Drawn(*tabbed, 800) == spacedImage);
    // A single space has to look different. Otherwise the equality above would also hold if the
    // position of the "c" did not matter.
    auto close = MakeText(RECT{10, 10, 790, 190}, "ab c");
    EXPECT_FALSE(Drawn(*close, 800) == spacedImage);
    // The assertion stops the test before front() is called on an empty vector, which would be
    // undefined.
    ASSERT_FALSE(data.tabWidths.empty());
    EXPECT_EQ(data.tabWidths.front(), 16);
    EXPECT_EQ(tabbed->GetTextDraw()->GetText(), "ab\tc");
}

TEST(kvoTextPaint, SystemFaceDrawsInTheFallbackFace)
{
    TestPropertyData data;
    // Both images must match although the objects store different face names: "System" is swapped
    // for Gothic in the block only, and the stored name survives the paint.
    auto system = MakeText(RECT{10, 10, 390, 190}, "駅徒歩5分"_sj, "System");
    auto gothic = MakeText(RECT{10, 10, 390, 190}, "駅徒歩5分"_sj);
    EXPECT_TRUE(Drawn(*system) == Drawn(*gothic));
    EXPECT_EQ(system->GetTextDraw()->GetFaceName(), "System");
}

TEST(kvoTextPaint, ColourRotationAndClipAndTheDCLeftAsFound)
{
    TestPropertyData data;
    // Fifteen full-width characters of 40 need 600 units and the frame is 140 wide, so the line
    // would run far past the right edge if nothing clipped it.
    auto t = MakeText(RECT{10, 10, 150, 90}, "あいうえおかきくけこさしすせそ"_sj);
    t->GetTextDraw()->SetColor(RGB(255, 0, 0));
    PixelCanvas c(400, 200);
    // Blue differs from the painter's red, so this one value shows both that the painter uses its
    // own colour and that it restores the previous one.
    c.dc.SetTextColor(RGB(0, 0, 255));
    t->OnDraw(&c.dc);
    EXPECT_EQ(c.dc.GetTextColor(), RGB(0, 0, 255)) << "text colour put back";
    // Painting stores the rotation in the block in tenths of a degree, with 0 written as 3600. The
    // later turn by -45 gives 3600 - 450 = 3150.
    EXPECT_EQ(t->GetTextDraw()->GetParams()->rotation, 3600) << "0 degrees";
    EXPECT_EQ(t->GetTextDraw()->GetParams()->dc, nullptr);
    const QImage& im = c.Image();
    // Only clearly red pixels count: the white ground fails on green and a black frame line fails
    // on red. The area scanned starts 10 pixels inside the frame, away from the line.
    int red = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 140; ++x)
            if (qRed(im.pixel(x, y)) > 150 && qGreen(im.pixel(x, y)) < 100)
                ++red;
    EXPECT_GT(red, 50) << "drawn in the painter's colour";
    // The frame ends at 150, and the two pixels after it are left for the frame line itself.
    EXPECT_EQ(c.Ink(152, 0, 400, 200), 0) << "a long line is cut at the frame";

    t->Rotate(-45);
    PixelCanvas c2(400, 200);
    t->OnDraw(&c2.dc);
    EXPECT_EQ(t->GetTextDraw()->GetParams()->rotation, 3150);
}

TEST(kvoTextPaint, WithoutSizeOrPainterOnlyFillAndFrameAreDrawn)
{
    TestPropertyData data;
    // An empty text gives the picture of fill and frame alone, the standard that the zero-height
    // object is compared with.
    auto frameOnly = MakeText(RECT{10, 10, 390, 190}, "");
    const QImage reference = Drawn(*frameOnly);

    auto zero = MakeText(RECT{10, 10, 390, 190}, "ABC");
    zero->GetTextDraw()->GetParams()->charHeight = 0;
    EXPECT_TRUE(Drawn(*zero) == reference);

    // Without this check the comparison above would also pass if both images were blank. The
    // interior has to stay empty so that the ink can only come from the frame.
    PixelCanvas c(400, 200);
    frameOnly->OnDraw(&c.dc);
    EXPECT_GT(c.Ink(0, 0, 400, 200), 0) << "the frame line is drawn";
    EXPECT_EQ(c.Ink(20, 20, 380, 180), 0);
}

// The painter keeps its layout between paints: every change that moves a
// glyph must show at the next paint, drawn as a fresh copy of the object
// draws it.
TEST(kvoTextPaint, ChangesAfterAPaintShowAtTheNext)
{
    TestPropertyData data;
    // The lambda that uses this face captures nothing, which is allowed only because the string
    // has static storage.
    static const CString mincho = "ＭＳ 明朝"_sj;
    // Several changes write straight into the block that GetParams returns, so no setter runs to
    // announce them. The painter has to notice them by itself at the next paint, or it would reuse
    // a stale layout.
    const std::pair<const char*, std::function<void(kvoText&)>> changes[] = {
        {"text", [](kvoText& t) { t.SetText("駅前ビル3F"_sj); }},
        {"face", [](kvoText& t) { t.GetTextDraw()->SetFaceName(mincho); }},
        {"size", [](kvoText& t) { t.GetTextDraw()->GetParams()->charHeight = 30; }},
        {"style", [](kvoText& t) { t.GetTextDraw()->GetParams()->style = textdraw::kStyleBold; }},
        {"spacing", [](kvoText& t) { t.GetTextDraw()->GetParams()->charSpacing = textdraw::kSpacingWide; }},
        {"alignment", [](kvoText& t) { t.GetTextDraw()->GetParams()->alignment = textdraw::kAlignRight; }},
        {"line break", [](kvoText& t) { t.GetTextDraw()->GetParams()->lineBreak = 1; }},
        {"direction", [](kvoText& t) { t.GetTextDraw()->SetDirection(textdraw::kDirectionVertical); }},
        {"moved", [](kvoText& t) {
             const POINT centre{190, 110};
             t.MoveTo(&centre, 1);
         }},
        {"turned", [](kvoText& t) { t.Rotate(30); }},
        // The stored text stays; only what it is drawn as changes.
        {"company name", [&data](kvoText&) { data.userInfo["%%会社名%%"_sj.str()] = "新社名"_sj.str(); }},
    };
    for (const auto& [name, change] : changes) {
        // The record is set again in each round because the last change alters it. It has to be in
        // place before the first paint, which is the one that leaves a layout to go stale.
        data.userInfo["%%会社名%%"_sj.str()] = "ブリンケルト不動産"_sj.str();
        auto t = MakeText(RECT{10, 10, 300, 150}, "%%会社名%%"_sj);
        const QImage before = Drawn(*t);
        change(*t);
        const QImage after = Drawn(*t);
        // The clone is made after the change and therefore carries it. The first check catches a
        // change without visible effect, the second a layout updated only in part.
        auto fresh = std::unique_ptr<kvoText>(static_cast<kvoText*>(t->Clone()));
        EXPECT_FALSE(after == before) << name << ": the change must show";
        EXPECT_TRUE(after == Drawn(*fresh)) << name;
    }
}

// --- flips and hits -----------------------------------------------------------------

TEST(kvoText, FlipsTurnTheFrameAndNeverTheCorners)
{
    struct Case {
        double start;
        int mode;
        double want;
    };
    // Mode 1 gives 360 less the angle and mode 2 gives 180 less the angle. The result is not
    // brought back into one turn: -90 becomes 360 + 90 = 450.
    const Case cases[] = {{30, 1, 330}, {30, 2, 150}, {-90, 1, 450}, {0, 45, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " mode " << c.mode);
        auto t = MakeText(RECT{100, 100, 300, 200}, "A");
        t->Rotate(int(c.start));
        EXPECT_TRUE(t->Flip(c.mode));
        EXPECT_DOUBLE_EQ(t->GetRotationAngle(), c.want);
        // The bounding rectangle is that of the unturned frame, so it stays at 100 to 300 whatever
        // the angle is.
        const RECT r = Bounds(*t);
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.right, 300);
    }
}

TEST(kvoText, HitInsideWithOrWithoutFill)
{
    auto t = MakeText(RECT{100, 100, 300, 200}, "A");
    EXPECT_TRUE(t->HitTestInside(200, 150));
    // Only the fill bit is cleared and the others stay. The point is the centre of the frame, far
    // from any edge, so a hit cannot come from the frame line.
    t->SetFlags(t->GetFlags() & ~KVO_DRAW_FILL);
    EXPECT_TRUE(t->HitTestInside(200, 150)) << "a text box is hit inside unfilled";
    EXPECT_FALSE(t->HitTestInside(400, 150));
    // Visibility overrides geometry: the point that was hit a moment ago no longer counts.
    t->SetFlags(t->GetFlags() & ~KVO_VISIBLE);
    EXPECT_FALSE(t->HitTestInside(200, 150));
}

TEST(kvoTextDraw, FillFactoryMakesTheTextPainter)
{
    // The caller owns the painter that is returned. A null result fails as well, since
    // dynamic_cast of a null pointer gives null.
    std::unique_ptr<kvoFillDraw> text(kvoLibrary::CreateFillDraw(0x110000));
    EXPECT_NE(dynamic_cast<kvoTextDraw*>(text.get()), nullptr);
}

TEST(kvoTextPaint, PrintPreviewKeepsItsOwnClip)
{
    TestPropertyData data;
    DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.horzSize = 200;
    caps.vertSize = 287;
    // The sizes are in millimetres and 6000 / 254 is 600 dots per 25.4 mm, so 200 mm become 4724
    // dots.
    caps.horzRes = MulDiv(200, 6000, 254);
    caps.vertRes = MulDiv(287, 6000, 254);
    caps.physicalWidth = caps.horzRes;
    caps.physicalHeight = caps.vertRes;

    // A quarter-size preview of a 600-dpi page: 100 units are 59 screen pixels.
    QImage screen(300, 300, QImage::Format_RGB32);
    screen.fill(Qt::white);
    CPreviewDC preview(caps, &screen, CSize(1, 1), CSize(4, 4), CPoint(0, 0));
    preview.SetMapMode(MM_ANISOTROPIC);
    // 254 units cover 600 printer dots, so 100 units are 236 dots, and a quarter of that is 59 on
    // the screen.
    preview.SetWindowExt(254, 254);
    preview.SetViewportExt(600, 600);
    preview.StartDoc("text");
    CRgn own;
    // The clip ends at screen pixel 60, while the frame reaches from about 12 to 283. The text
    // therefore crosses the edge, and losing this clip would leave ink to the right of it.
    own.CreateRectRgn(0, 0, 60, 300);
    preview.SelectClipRgn(&own);

    auto t = MakeText(RECT{20, 20, 480, 200}, "あいうえおかきくけこ"_sj);
    // With neither line nor fill, and with the painter called directly instead of OnDraw, the dark
    // pixels counted below can only be glyphs.
    t->GetLineDraw()->SetStyle(PS_NULL);
    t->SetFlags(t->GetFlags() & ~KVO_DRAW_FILL);
    ASSERT_TRUE(preview.IsPrinting());
    t->GetTextDraw()->Paint(&preview, t.get());
    preview.Flush();

    CRgn after;
    // GetClipRgn returns 1 only if a clip region is selected, so a clip that was dropped fails
    // here, before the regions are compared.
    ASSERT_EQ(preview.GetClipRgn(&after), 1);
    EXPECT_TRUE(after.EqualRgn(&own)) << "the preview's clip is put back";
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (qRed(screen.pixel(x, y)) < 128)
                ++(x < 60 ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0) << "drawn only inside the preview's own clip";
}
