// Layout measures: the draw rectangle, line breaking with the Japanese
// rules, spacing, hit testing and fitting. No pixels here.
#include "TextDrawSupport.h"

#include "platform/text/Cp932.h"
#include "platform/textdraw/TextLayout.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

RECT DrawRect(TextDrawParams p)
{
    qelGetDrawRect(&p);
    return p.rect;
}

TEST(DrawRect, KnownTextIsStableAndGrowsWithTheText)
{
    Canvas c(10, 10);
    CString text = "ABCあいう"_sj;
    TextDrawParams p = Params(&c.dc, text, RECT{10, 20, 600, 400});
    // The fixed-pitch face: half-width letters are half an em.
    RECT r = DrawRect(p);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 190);
    EXPECT_EQ(r.bottom, 60);
    RECT again = DrawRect(p);
    EXPECT_EQ(again.right, r.right);
    EXPECT_EQ(again.bottom, r.bottom);

    CString longer = "ABCあいうえ"_sj;
    p.text = longer.GetString();
    EXPECT_EQ(DrawRect(p).right, 230);
    CString twoLines = "ABCあいう\r\nえ"_sj;
    p.text = twoLines.GetString();
    RECT two = DrawRect(p);
    EXPECT_EQ(two.right, 190);
    EXPECT_GT(two.bottom, 100);
}

TEST(DrawRect, DoesNotDependOnTheDeviceMapping)
{
    CString text = "駅から徒歩5分、2LDK"_sj;
    RECT seen[3];
    int zooms[3] = {0, 100, 400};
    for (int i = 0; i < 3; ++i) {
        Canvas c(10, 10, zooms[i]);
        TextDrawParams p = Params(&c.dc, text, RECT{0, 0, 300, 300}, 37);
        p.lineBreak = 1;
        seen[i] = DrawRect(p);
    }
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(seen[i].right, seen[0].right);
        EXPECT_EQ(seen[i].bottom, seen[0].bottom);
    }
}

TEST(DrawRect, VerticalTextComesBackWithItsExtentsExchanged)
{
    Canvas c(10, 10);
    CString text = "あいう"_sj;
    TextDrawParams p = Params(&c.dc, text, RECT{100, 0, 500, 400});
    p.direction = textdraw::kDirectionVertical;
    RECT r = DrawRect(p);
    EXPECT_EQ(r.right - r.left, 120); // the column's length
    EXPECT_EQ(r.bottom - r.top, 40);  // one column wide
    CString two = "あいう\r\nえ"_sj;
    p.text = two.GetString();
    r = DrawRect(p);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_GT(r.bottom - r.top, 80);
}

TEST(DrawRect, ZeroSizeOrNoTextOccupiesNothing)
{
    Canvas c(10, 10);
    CString text = "あいう"_sj;
    for (auto [w, h] : {std::pair{0, 40}, std::pair{40, 0}, std::pair{0, 0}}) {
        TextDrawParams p = Params(&c.dc, text, RECT{10, 20, 300, 300});
        p.charWidth = w;
        p.charHeight = h;
        RECT r = DrawRect(p);
        EXPECT_EQ(r.right, r.left);
        EXPECT_EQ(r.bottom, r.top);
    }
    // An empty text is one empty line: an editor's frame keeps a line's height.
    CString empty;
    RECT r = DrawRect(Params(&c.dc, empty, RECT{10, 20, 300, 300}));
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 40);
    EXPECT_EQ(qelGetDrawRect(nullptr), 0);
}

TEST(DrawRect, SpacingCodesWidenAndNarrow)
{
    Canvas c(10, 10);
    CString text = "あいうえお"_sj;
    CString lines = "あい\r\nうえ\r\nお"_sj;
    auto width = [&](int spacing) {
        TextDrawParams p = Params(&c.dc, text, RECT{0, 0, 1000, 1000});
        p.charSpacing = spacing;
        RECT r = DrawRect(p);
        return r.right - r.left;
    };
    auto height = [&](int spacing) {
        TextDrawParams p = Params(&c.dc, lines, RECT{0, 0, 1000, 1000});
        p.lineSpacing = spacing;
        RECT r = DrawRect(p);
        return r.bottom - r.top;
    };
    EXPECT_GT(width(textdraw::kSpacingWide), width(textdraw::kSpacingNormal));
    EXPECT_LT(width(textdraw::kSpacingNarrow), width(textdraw::kSpacingNormal));
    EXPECT_GT(height(textdraw::kSpacingWide), height(textdraw::kSpacingNormal));
    EXPECT_LT(height(textdraw::kSpacingNarrow), height(textdraw::kSpacingNormal));
}

// The lines as texts, for the break tests.
std::vector<std::string> Lines(const CString& text, int widthInEms, bool vertical = false)
{
    TextDrawParams p = Params(nullptr, text, RECT{0, 0, vertical ? 400 : widthInEms * 40, vertical ? widthInEms * 40 : 400});
    p.lineBreak = 1;
    p.direction = vertical ? textdraw::kDirectionVertical : 0;
    textdraw::Layout L = textdraw::LayoutText(p);
    std::vector<std::string> out;
    for (const textdraw::LaidLine& line : L.lines) {
        std::string s;
        for (int i = line.first; i < line.first + line.count; ++i) {
            const textdraw::LaidGlyph& g = L.glyphs[size_t(i)];
            s += std::string(text.GetString() + g.byteOffset, size_t(g.byteLength));
        }
        // A space at a break stays with the line before, undrawn.
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        out.push_back(s);
    }
    return out;
}

TEST(LineBreak, BreaksAtTheWidthWithTheJapaneseRules)
{
    struct Case {
        const char* text;
        int width;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"あいうえおかきく", 4, {"あいうえ", "おかきく"}},
        {"あいうえ、お", 4, {"あいう", "え、お"}},   // no comma at a line start
        {"あいうえ。", 4, {"あいう", "え。"}},
        {"あいうえー", 4, {"あいう", "えー"}},       // nor the long-vowel mark
        {"あいうえっ", 4, {"あいう", "えっ"}},       // nor a small kana
        {"あいうえ」", 4, {"あいう", "え」"}},       // nor a closing bracket
        {"あいう「え」", 4, {"あいう", "「え」"}},   // no opening bracket at a line end
        {"あいう（え）", 4, {"あいう", "（え）"}},
        {"abc defghij", 4, {"abc", "defghij"}},      // Latin words stay whole, the space goes
        {"abcdefghijk", 4, {"abcdefgh", "ijk"}},     // unless one is longer than the line
        {"あい\r\nうえおかき", 4, {"あい", "うえおか", "き"}},
    };
    for (const Case& c : cases) {
        CString text(Utf8ToCp932(c.text));
        std::vector<std::string> want;
        for (const char* l : c.lines)
            want.push_back(Utf8ToCp932(l));
        EXPECT_EQ(Lines(text, c.width), want) << c.text;
        EXPECT_EQ(Lines(text, c.width, true), want) << c.text << " (vertical)";
    }
}

TEST(LineBreak, OffKeepsOneLinePerParagraph)
{
    CString text = "あいうえおかきくけこ"_sj;
    TextDrawParams p = Params(nullptr, text, RECT{0, 0, 200, 400});
    EXPECT_EQ(textdraw::LayoutText(p).lines.size(), 1u);
    RECT r = p.rect;
    qelGetDrawRect(&p);
    EXPECT_EQ(p.rect.right - p.rect.left, 400);
    p.rect = r;
    p.lineBreak = 1;
    qelGetDrawRect(&p);
    EXPECT_LE(p.rect.right - p.rect.left, 200);
    EXPECT_EQ(p.rect.bottom - p.rect.top, 40 * 2 + 12);
}

TEST(CharPos, FindsTheCharacterUnderAPoint)
{
    CString text = "あいう\r\nえお"_sj;
    TextDrawParams p = Params(nullptr, text, RECT{0, 0, 400, 400});
    EXPECT_EQ(qelGetCharPos(&p, 5, 5), 0);
    EXPECT_EQ(qelGetCharPos(&p, 45, 5), 2);
    EXPECT_EQ(qelGetCharPos(&p, 5, 60), 8); // after the CR LF
    EXPECT_EQ(qelGetCharPos(&p, 45, 60), 10);
    EXPECT_EQ(qelGetCharPos(&p, 300, 5), -1);
    // Vertical: the first column is the rightmost one.
    p.direction = textdraw::kDirectionVertical;
    EXPECT_EQ(qelGetCharPos(&p, 395, 5), 0);
    EXPECT_EQ(qelGetCharPos(&p, 395, 45), 2);
    EXPECT_EQ(qelGetCharPos(&p, 340, 5), 8);
    // Turned a quarter about the centre (200, 200), the first character of a
    // horizontal line moves to the top right.
    p.direction = 0;
    p.rotation = 900;
    EXPECT_EQ(qelGetCharPos(&p, 395, 5), 0);
    EXPECT_EQ(qelGetCharPos(&p, 5, 5), -1);
}

TEST(FitSize, LargestSizeThatFits)
{
    CString text = "あいうえお"_sj;
    TextDrawParams p = Params(nullptr, text, RECT{0, 0, 500, 300}, 10);
    int size = qelGetFitSize(&p);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(p.charHeight, 100);
    EXPECT_EQ(p.charWidth, 100);
    p.charWidth = 20;
    p.charHeight = 10; // twice as wide as high: the height halves
    EXPECT_EQ(qelGetFitSize(&p), 50);
    EXPECT_EQ(p.charWidth, 100);
    p.charWidth = 0;
    EXPECT_EQ(qelGetFitSize(&p), 0);
}

// Every character text can hold: the single bytes and each double-byte code
// CP932 maps.
std::vector<char16_t> Cp932Characters()
{
    std::vector<char16_t> out;
    for (int b = 0x20; b < 0x7F; ++b)
        out.push_back(char16_t(b));
    for (int b = 0xA1; b <= 0xDF; ++b)
        out.push_back(char16_t(0xFF61 + b - 0xA1));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const char code[3] = {char(lead), char(trail), 0};
            const std::u16string u = Cp932ToUtf16(code);
            if (u.size() == 1 && u[0] != 0xFFFD)
                out.push_back(u[0]);
        }
    }
    return out;
}

// Characters are measured as Qt's shaping measures them at 256 pixels,
// unhinted, in whichever face of the families draws them, and faces as Qt's
// metrics give them: every character of the faces pages use, in both
// weights and slants, measured on several threads at once as bands are
// drawn.
TEST(Measures, EveryCharacterAsQtShapesItOnEveryThread)
{
    const std::vector<char16_t> chars = Cp932Characters();
    ASSERT_GT(chars.size(), 7000u);
    for (const char* face : {"ＭＳ 明朝", "ＭＳ Ｐゴシック", "Arial"}) {
        for (int style : {textdraw::kStyleNormal, textdraw::kStyleBold, textdraw::kStyleItalic}) {
            const CString name = CStringFromUtf8(face);
            const textdraw::FontSpec measured = textdraw::FontSpecOf(name.GetString(), style);
            // Four threads share out the characters, so that each measures
            // some first and takes the rest from the others.
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&, t] {
                    for (size_t i = size_t(t); i < chars.size(); i += 4)
                        (void)textdraw::AdvanceOf(measured, chars[i]);
                });
            for (std::thread& t : threads)
                t.join();

            QFont font;
            font.setFamilies(measured.families);
            font.setPixelSize(256);
            font.setKerning(false);
            font.setHintingPreference(QFont::PreferNoHinting);
            font.setWeight(measured.bold ? QFont::Bold : QFont::Normal);
            font.setItalic(measured.italic);
            const QFontMetricsF fm(font);
            const textdraw::FaceMeasure measure = textdraw::MeasureFace(measured);
            EXPECT_EQ(measure.emAscent, std::clamp(fm.ascent() / 256, 0.75, 0.92)) << face << " style " << style;
            EXPECT_EQ(measure.avgWidth, fm.averageCharWidth() / 256) << face << " style " << style;
            int differ = 0;
            for (char16_t c : chars) {
                const QString s{QChar(c)};
                const QRectF ink = fm.tightBoundingRect(s);
                const QRectF want(ink.x() / 256, ink.y() / 256, ink.width() / 256, ink.height() / 256);
                const QRectF got = textdraw::InkOf(measured, c);
                const bool same = textdraw::AdvanceOf(measured, c) == fm.horizontalAdvance(s) / 256
                                  && got.x() == want.x() && got.y() == want.y()
                                  && got.width() == want.width() && got.height() == want.height();
                if (!same && ++differ <= 5)
                    ADD_FAILURE() << face << " style " << style << ": U+" << std::hex << int(c) << std::dec
                                  << " advance " << textdraw::AdvanceOf(measured, c) << " against "
                                  << fm.horizontalAdvance(s) / 256 << " ink " << got.x() << "," << got.y() << "," << got.width() << "," << got.height() << " against " << want.x() << "," << want.y() << "," << want.width() << "," << want.height();
            }
            EXPECT_EQ(differ, 0) << face << " style " << style;
        }
    }
}

} // namespace
