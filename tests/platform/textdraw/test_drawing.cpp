// Pixel probes of qelDrawText: where the ink lands for each setting.
#include "TextDrawSupport.h"

#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Draws texts with qelDrawText on small white canvases and judges the result by where the ink
// lies, how much there is and in which colour. A test builds a Canvas, gets a parameter block from
// Params, changes the fields under test and passes both to Draw, which returns the bounding box of
// the ink. The block must already name that canvas's DC, since Draw does not connect the two; it
// is taken by value, so the caller's block stays as it was. Ink accumulates on a canvas, so
// pictures to be compared are drawn on separate ones. Expected positions follow from the cell
// size, with tolerances because glyphs do not fill their cells.
QRect Draw(Canvas& c, TextDrawParams p)
{
    qelDrawText(&p, 0);
    return InkBox(c.Image());
}

TEST(DrawText, InkInTheTextColourInsideTheRectangle)
{
    Canvas c(300, 100);
    CString text = "あいう"_sj;
    c.dc.SetTextColor(RGB(255, 0, 0));
    QRect ink = Draw(c, Params(&c.dc, text, RECT{10, 10, 290, 90}));
    EXPECT_GT(CountNear(c.Image(), qRgb(255, 0, 0)), 100);
    // Soft edges mix red with white and so keep a high red value; a pixel near black would mean
    // the DC's text colour was ignored.
    EXPECT_EQ(CountNear(c.Image(), qRgb(0, 0, 0)), 0);
    EXPECT_GE(ink.left(), 10);
    // Three cells of the default size 40 make 120 by 40 pixels from the corner (10, 10).
    EXPECT_LE(ink.right(), 10 + 120);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + 40);
}

TEST(DrawText, NothingWithoutSizeTextOrDc)
{
    CString text = "あいう"_sj;
    // Either dimension alone being zero is enough for a refusal, which shows as a return of 0 and
    // an untouched canvas.
    for (auto [w, h] : {std::pair{0, 40}, std::pair{40, 0}}) {
        Canvas c(200, 100);
        TextDrawParams p = Params(&c.dc, text, RECT{0, 0, 200, 100});
        p.charWidth = w;
        p.charHeight = h;
        EXPECT_EQ(qelDrawText(&p, 0), 0);
        EXPECT_EQ(CountInk(c.Image()), 0);
    }
    Canvas c(200, 100);
    TextDrawParams p = Params(&c.dc, text, RECT{0, 0, 200, 100});
    p.text = nullptr;
    EXPECT_EQ(qelDrawText(&p, 0), 0);
    // Building the block anew brings the text back, so the missing DC is the only reason left to
    // refuse.
    p = Params(nullptr, text, RECT{0, 0, 200, 100});
    EXPECT_EQ(qelDrawText(&p, 0), 0);
    EXPECT_EQ(qelDrawText(nullptr, 0), 0);
}

TEST(DrawText, LeavesTheDcAsItWas)
{
    Canvas c(200, 100, 100);
    // The values set from here on are unlike usual defaults, so that a reset would not pass for a
    // restore.
    c.dc.SetWindowOrg(-7, -9);
    c.dc.SetTextColor(RGB(1, 2, 3));
    c.dc.SetBkMode(OPAQUE);
    CFont font;
    font.CreatePointFont(90, "ＭＳ 明朝"_sj.GetString());
    c.dc.SelectObject(&font);
    CString text = "あいう"_sj;
    TextDrawParams p = Params(&c.dc, text, RECT{0, 0, 500, 200});
    // The wavy underline and the 45 degree turn make the call do more than put out plain glyphs,
    // giving it more DC state to put back.
    p.underline = textdraw::kUnderlineWavy;
    p.rotation = 450;
    qelDrawText(&p, 0);
    EXPECT_EQ(c.dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(c.dc.GetWindowExt(), CSize(25400, 25400));
    EXPECT_EQ(c.dc.GetWindowOrg(), CPoint(-7, -9));
    EXPECT_EQ(c.dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
    // The font is compared by address: the caller's own object must be selected again, not an
    // equal one.
    EXPECT_EQ(c.dc.GetCurrentFont(), &font);
}

TEST(DrawText, AlignmentMovesTheInk)
{
    CString one = "あ"_sj;
    CString two = "あい"_sj;
    auto ink = [&](const CString& text, int align) {
        // A new canvas for each call keeps the ink of one alignment out of the box of the next.
        Canvas c(420, 60);
        TextDrawParams p = Params(&c.dc, text, RECT{10, 10, 410, 50});
        p.alignment = align;
        return Draw(c, p);
    };
    // The line runs from 10 to 410 and a cell is 40 wide, so the single character occupies 10 to
    // 50 at the left, 190 to 230 in the centre and 370 to 410 at the right. The limits below allow
    // for the blank margin inside the cell.
    QRect left = ink(one, textdraw::kAlignLeft);
    QRect centre = ink(one, textdraw::kAlignCentre);
    QRect right = ink(one, textdraw::kAlignRight);
    EXPECT_LT(left.right(), 60);
    EXPECT_NEAR(centre.center().x(), 210, 6);
    EXPECT_GT(right.left(), 360);
    // Justified: the two characters go to both ends of the line.
    QRect justified = ink(two, textdraw::kAlignJustify);
    EXPECT_LT(justified.left(), 20);
    EXPECT_GT(justified.right(), 400);
}

TEST(DrawText, VerticalColumnsRunDownAndRightToLeft)
{
    CString text = "あいうえお"_sj;
    CString twoColumns = "あいうえお\r\nか"_sj;
    Canvas a(300, 300);
    TextDrawParams p = Params(&a.dc, text, RECT{10, 10, 290, 290});
    p.direction = textdraw::kDirectionVertical;
    QRect first = Draw(a, p);
    // Five cells of 40 make a column 200 high and 40 wide. It occupies x 250 to 290, against the
    // right edge of the rectangle.
    EXPECT_GT(first.height(), 3 * first.width());
    EXPECT_GT(first.right(), 250); // starts at the right edge
    EXPECT_LT(first.top(), 20);

    Canvas b(300, 300);
    p = Params(&b.dc, twoColumns, RECT{10, 10, 290, 290});
    p.direction = textdraw::kDirectionVertical;
    QRect both = Draw(b, p);
    // Adding a second line must not move the first, so the right edge has to match exactly.
    EXPECT_EQ(both.right(), first.right());
    EXPECT_LT(both.left(), first.left() - 30); // the second column to the left
}

TEST(DrawText, LatinRunsTurnInVerticalLines)
{
    CString text = "ABCDEFGH"_sj;
    Canvas h(400, 400);
    QRect flat = Draw(h, Params(&h.dc, text, RECT{10, 10, 390, 390}));
    EXPECT_GT(flat.width(), 2 * flat.height());
    Canvas v(400, 400);
    TextDrawParams p = Params(&v.dc, text, RECT{10, 10, 390, 390});
    p.direction = textdraw::kDirectionVertical;
    QRect turned = Draw(v, p);
    EXPECT_GT(turned.height(), 2 * turned.width());
    // The run turns as a whole, so its length down the column is its former width. Letters left
    // upright and stacked would give a length that follows their heights instead.
    EXPECT_NEAR(turned.height(), flat.width(), 6);
}

// The ink of one character drawn alone in a 100 x 100 cell at (0, 0).
QRect CellInk(const char* utf8, bool vertical)
{
    // Cell and rectangle are both 100 pixels, so line start and column start fall on the same cell
    // in either direction. Ink positions can then be read as hundredths of the cell, with 50 as
    // its middle.
    Canvas c(100, 100);
    CString text(Utf8ToCp932(utf8));
    TextDrawParams p = Params(&c.dc, text, RECT{0, 0, 100, 100}, 100);
    p.direction = vertical ? textdraw::kDirectionVertical : 0;
    return Draw(c, p);
}

TEST(DrawText, VerticalFormsOfPunctuationAndKana)
{
    // The comma and the full stop: lower left across, upper right down.
    for (const char* ch : {"、", "。"}) {
        QRect h = CellInk(ch, false), v = CellInk(ch, true);
        EXPECT_LT(h.center().x(), 50) << ch;
        EXPECT_GT(h.center().y(), 50) << ch;
        EXPECT_GT(v.center().x(), 50) << ch;
        EXPECT_LT(v.center().y(), 50) << ch;
    }
    // Small kana move up and to the right.
    QRect h = CellInk("っ", false), v = CellInk("っ", true);
    EXPECT_LT(v.center().y(), h.center().y() - 10);
    EXPECT_GT(v.center().x(), h.center().x());
    // The long-vowel mark and brackets stand turned.
    for (const char* ch : {"ー", "〜", "（", "「"}) {
        QRect across = CellInk(ch, false), down = CellInk(ch, true);
        // Comparing the two answers covers both kinds of sign: the long-vowel mark is wider than
        // high and must become higher than wide, while a round bracket is the reverse. The height
        // check that follows ties the amount to a quarter turn.
        EXPECT_EQ(across.width() > across.height(), down.height() > down.width()) << ch;
        EXPECT_NEAR(down.height(), across.width(), 4) << ch;
    }
    // An opening bracket sits at the end of its cell nearest the text it opens.
    EXPECT_GT(CellInk("「", true).top(), 40);
    // Ideographs stay upright.
    QRect kanjiH = CellInk("国", false), kanjiV = CellInk("国", true);
    // Sizes are compared rather than positions, so a small shift between the two directions is
    // allowed but a turn or a distortion is not.
    EXPECT_NEAR(kanjiV.width(), kanjiH.width(), 2);
    EXPECT_NEAR(kanjiV.height(), kanjiH.height(), 2);
}

TEST(DrawText, UnderlinesAddInkBelowOrBeside)
{
    CString text = "あいう"_sj;
    const int kinds[] = {textdraw::kUnderlineSolid, textdraw::kUnderlineDashed, textdraw::kUnderlineDotted,
                         textdraw::kUnderlineLongDash, textdraw::kUnderlineDashDot, textdraw::kUnderlineWavy,
                         textdraw::kUnderlineDouble};
    for (bool vertical : {false, true}) {
        auto draw = [&](int kind) {
            Canvas c(200, 200);
            TextDrawParams p = Params(&c.dc, text, RECT{20, 20, 180, 180}, 40);
            p.underline = kind;
            p.direction = vertical ? textdraw::kDirectionVertical : 0;
            qelDrawText(&p, 0);
            return c.Image().copy();
        };
        QImage plain = draw(textdraw::kUnderlineNone);
        // Below the em box (20..60), or right of the column (140..180).
        QRect beyond = vertical ? QRect(181, 0, 19, 200) : QRect(0, 61, 200, 139);
        // The plain text leaves this zone empty, so ink found there later belongs to the
        // underline.
        EXPECT_TRUE(InkBox(plain, beyond).isEmpty());
        // Filled in when the solid line is drawn, which therefore has to come first in kinds: the
        // patterned lines are measured against it and would fail against 0.
        int solidInk = 0;
        for (int kind : kinds) {
            QImage img = draw(kind);
            QRect line = InkBox(img, beyond);
            ASSERT_FALSE(line.isEmpty()) << kind << (vertical ? " vertical" : "");
            int length = vertical ? line.height() : line.width();
            EXPECT_NEAR(length, 120, 6) << kind; // the three cells, not just their ink
            // Subtracting the plain picture leaves only what the underline added, wherever it
            // lies.
            int ink = CountInk(img) - CountInk(plain);
            // The patterned kinds are picked by a number range, so dotted and long dash must stay
            // numbered between dashed and dash-dot.
            if (kind == textdraw::kUnderlineSolid)
                solidInk = ink;
            else if (kind >= textdraw::kUnderlineDashed && kind <= textdraw::kUnderlineDashDot)
                EXPECT_LT(ink, solidInk) << "pattern " << kind << " has gaps";
            else if (kind == textdraw::kUnderlineDouble) {
                // Two lines: a scan across meets ink, gap, ink.
                int runs = 0;
                bool inInk = false;
                // The scan starts just beyond the cells and crosses the underline at a point
                // within its 120 pixel length. A run is counted on each step from light to dark,
                // so light, dark, light, dark gives 2, whereas two lines merged into one thick
                // line would give 1.
                for (int i = 0; i < 19; ++i) {
                    QPoint q = vertical ? QPoint(181 + i, 40) : QPoint(60, 61 + i);
                    if (!img.rect().contains(q))
                        break;
                    bool on = qRed(img.pixel(q)) < 200;
                    runs += on && !inInk ? 1 : 0;
                    inInk = on;
                }
                EXPECT_EQ(runs, 2) << (vertical ? "vertical" : "horizontal");
            } else if (kind == textdraw::kUnderlineWavy) {
                EXPECT_GT(vertical ? line.width() : line.height(), 3) << "a wave spans more than a line's thickness";
            }
        }
    }
}

TEST(DrawText, RotationTurnsAboutTheRectangleCentre)
{
    CString text = "あいうえお"_sj;
    auto draw = [&](int rotation) {
        Canvas c(400, 400);
        // Both the rectangle and the centred text have their middle at (200, 200). The text is 200
        // by 40 there, so a quarter turn about that point swaps the sides and keeps the centre.
        TextDrawParams p = Params(&c.dc, text, RECT{0, 180, 400, 220}, 40);
        p.alignment = textdraw::kAlignCentre;
        p.rotation = rotation;
        return Draw(c, p);
    };
    QRect flat = draw(0);
    QRect quarter = draw(900);
    EXPECT_GT(flat.width(), 4 * flat.height());
    EXPECT_GT(quarter.height(), 4 * quarter.width());
    EXPECT_NEAR(quarter.center().x(), 200, 8);
    EXPECT_NEAR(quarter.center().y(), 200, 8);
    // The text painter passes angles with 3600 added.
    EXPECT_EQ(draw(3600), flat);
    QRect slanted = draw(450);
    // At 45 degrees the height is about (200 + 40) x 0.71, or 170 pixels, well over three times
    // the flat line's 40 at most.
    EXPECT_GT(slanted.height(), 3 * flat.height());
}

TEST(DrawText, StylesChangeTheInk)
{
    CString text = "国語ABC"_sj;
    auto draw = [&](int style) {
        Canvas c(400, 100);
        TextDrawParams p = Params(&c.dc, text, RECT{20, 20, 380, 80}, 50);
        p.style = style;
        qelDrawText(&p, 0);
        return c.Image().copy();
    };
    QImage normal = draw(textdraw::kStyleNormal);
    QImage bold = draw(textdraw::kStyleBold);
    QImage italic = draw(textdraw::kStyleItalic);
    QImage both = draw(textdraw::kStyleBoldItalic);
    // Bold must add more than a tenth: 1000 ink pixels in normal style would call for over 1100.
    EXPECT_GT(CountInk(bold), CountInk(normal) * 11 / 10);
    EXPECT_GT(CountInk(both), CountInk(italic) * 11 / 10);
    // Slanting need not change the amount of ink, so only the box is compared.
    EXPECT_NE(InkBox(italic), InkBox(normal));
}

TEST(DrawText, WidthAndHeightScaleTheCharacters)
{
    CString text = "国国国"_sj;
    auto draw = [&](int w, int h) {
        Canvas c(500, 200);
        TextDrawParams p = Params(&c.dc, text, RECT{10, 10, 490, 190});
        p.charWidth = w;
        p.charHeight = h;
        return Draw(c, p);
    };
    QRect square = draw(40, 40);
    QRect wide = draw(80, 40);
    QRect tall = draw(40, 80);
    // Three cells go from 120 to 240 pixels when the character width doubles, while the height
    // must hardly change. The tall case checks the same the other way round.
    EXPECT_NEAR(wide.width(), 2 * square.width(), 8);
    EXPECT_NEAR(wide.height(), square.height(), 3);
    EXPECT_NEAR(tall.height(), 2 * square.height(), 6);
    EXPECT_NEAR(tall.width(), square.width(), 4);
}

TEST(DrawText, KeepsToTheCallersClip)
{
    Canvas c(300, 100);
    CRgn clip;
    clip.CreateRectRgn(0, 0, 60, 100);
    c.dc.SelectClipRgn(&clip);
    CString text = "あいうえお"_sj;
    QRect ink = Draw(c, Params(&c.dc, text, RECT{10, 10, 290, 90}));
    // The region ends before x = 60, so 59 is the last column that may hold ink. Unclipped, the
    // five cells would run on to 210.
    EXPECT_LT(ink.right(), 60);
}

} // namespace

namespace {

// Sizes, rectangles and angles as a damaged record could carry them.
TEST(DrawText, ExtremeValuesNeitherCrashNorOverflow)
{
    CString text = "あいう\r\nABC"_sj;
    // The first rectangle's width does not fit in an int, the second has its edges swapped, and
    // the third is empty.
    const RECT rects[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, {0, 0, 0, 0}};
    for (const RECT& r : rects) {
        for (int size : {1, INT_MAX}) {
            for (int direction : {0, 90}) {
                Canvas c(100, 100);
                TextDrawParams p = Params(&c.dc, text, r, size);
                p.direction = direction;
                // INT_MIN has no positive counterpart in an int, so negating the angle would
                // overflow.
                p.rotation = INT_MIN;
                p.lineBreak = 1;
                p.underline = textdraw::kUnderlineWavy;
                // The result is left unchecked, since with such values it is enough that the call
                // returns.
                qelDrawText(&p, 0);
                TextDrawParams q = p;
                EXPECT_EQ(qelGetDrawRect(&q), 1);
                // The left and right edges must come back in order, even when the rectangle went
                // in with them swapped.
                EXPECT_LE(q.rect.left, q.rect.right);
                // Each query starts again from p, because qelGetDrawRect leaves its result in the
                // block it is given.
                q = p;
                qelGetFitSize(&q);
                q = p;
                qelGetCharPos(&q, 0, 0);
            }
        }
    }
}

} // namespace
