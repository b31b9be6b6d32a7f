// Fonts and text: the Japanese faces land on the IPA fonts, text is placed
// by its alignment and measured in logical units.
#include "GdiTestSupport.h"

#include "platform/gdi/FontSubstitution.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <cstring>

namespace {

CFont* MakeFont(CFont& f, int height, const CString& face)
{
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    f.CreateFontIndirect(&lf);
    return &f;
}

// Bounding box of the pixels that are not white.
QRect InkBox(ImageDC& t)
{
    t.dc.Flush();
    QRect box;
    for (int y = 0; y < t.image.height(); ++y)
        for (int x = 0; x < t.image.width(); ++x)
            if ((t.image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(Fonts, JapaneseFacesUseTheInstalledIpaFonts)
{
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ ゴシック", "IPAGothic"},
        {"@ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"メイリオ", "IPAPGothic"},
        {"MS UI Gothic", "IPAPGothic"},
        {"System", "IPAGothic"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubstituteFaceName(QString::fromUtf8(c.face)), QString::fromLatin1(c.family)) << c.face;
        QFont f;
        f.setFamilies(FaceFamilies(QString::fromUtf8(c.face)));
        EXPECT_EQ(QFontInfo(f).family(), QString::fromLatin1(c.family)) << c.face << ": font not installed?";
    }
    EXPECT_EQ(SubstituteFaceName("Arial"), "Arial");
}

TEST(Text, TopAndBaselineAlignmentPlaceTheText)
{
    ImageDC t(200, 80);
    CFont font;
    t.dc.SelectObject(MakeFont(font, -20, "ＭＳ ゴシック"_sj));
    t.dc.SetBkMode(TRANSPARENT);
    t.dc.TextOut(10, 10, "HHHH");
    QRect top = InkBox(t);
    ASSERT_FALSE(top.isEmpty());
    EXPECT_GE(top.left(), 10);
    EXPECT_GE(top.top(), 10);
    EXPECT_LT(top.bottom(), 10 + 22);

    ImageDC b(200, 80);
    b.dc.SelectObject(&font);
    b.dc.SetBkMode(TRANSPARENT);
    b.dc.SetTextAlign(TA_BASELINE | TA_CENTER);
    b.dc.TextOut(100, 50, "HHHH");
    QRect base = InkBox(b);
    EXPECT_LE(base.bottom(), 50); // capitals sit on the baseline
    EXPECT_GE(base.bottom(), 48);
    EXPECT_NEAR(base.center().x(), 100, 2);
    b.dc.SelectStockObject(SYSTEM_FONT);
    t.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(Text, OpaqueBackgroundFillsTheCell)
{
    ImageDC t(120, 40);
    CFont font;
    t.dc.SelectObject(MakeFont(font, -16, "ＭＳ Ｐゴシック"_sj));
    t.dc.SetBkColor(RGB(0, 0, 255));
    t.dc.SetTextColor(RGB(255, 0, 0));
    CSize ext = t.dc.GetTextExtent("ab");
    t.dc.TextOut(5, 5, "ab");
    EXPECT_EQ(t.At(5, 5), 0x0000FFu);
    EXPECT_EQ(t.At(5 + ext.cx - 1, 5 + ext.cy - 1), 0x0000FFu);
    EXPECT_EQ(t.At(5 + ext.cx + 1, 5), 0xFFFFFFu);
    t.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(Text, ExtentsAreLogicalAndAnEmptyLineHasItsHeight)
{
    ImageDC t(10, 10);
    CFont font;
    t.dc.SelectObject(MakeFont(font, -40, "ＭＳ ゴシック"_sj));
    CSize one = t.dc.GetTextExtent("ABCD");
    CSize empty = t.dc.GetTextExtent("", 0);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, one.cy);
    EXPECT_GE(one.cy, 40);
    // Fixed-pitch: four half-width letters are two em wide; a double-byte
    // character is one em.
    EXPECT_EQ(one.cx, 80);
    EXPECT_EQ(t.dc.GetTextExtent("日本"_sj).cx, 80);

    // Half a pixel per unit: the same font in logical units is twice as large.
    t.dc.SetMapMode(MM_ANISOTROPIC);
    t.dc.SetWindowExt(2, 2);
    t.dc.SetViewportExt(1, 1);
    CFont same;
    t.dc.SelectObject(MakeFont(same, -80, "ＭＳ ゴシック"_sj));
    CSize scaled = t.dc.GetTextExtent("ABCD");
    EXPECT_EQ(scaled.cx, 160);
    EXPECT_NEAR(scaled.cy, 2 * one.cy, 2);

    TEXTMETRIC tm;
    ASSERT_TRUE(t.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, scaled.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    t.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(Text, DrawTextMeasuresLinesAndAligns)
{
    ImageDC t(200, 100);
    CFont font;
    t.dc.SelectObject(MakeFont(font, -16, "ＭＳ ゴシック"_sj));
    int lineH = t.dc.GetTextExtent("A").cy;
    CRect r(0, 0, 10, 10);
    int h = t.dc.DrawText("AB\r\nABCD\r\n", &r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(h, 3 * lineH); // the empty last line counts
    EXPECT_EQ(r, CRect(0, 0, 32, 3 * lineH));

    t.dc.SetBkMode(TRANSPARENT);
    CRect box(0, 0, 200, 100);
    t.dc.DrawText("WW", &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    QRect ink = InkBox(t);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 200 - 16 - 2);
    EXPECT_GE(ink.top(), 100 - lineH);
    t.dc.SelectStockObject(SYSTEM_FONT);
}

} // namespace

TEST(Text, AGlyphRunDrawsWhatOneTextOutPerCharacterDoes)
{
    // Upright and turned, plain, stretched and bold, opaque and centred
    // (those take the one-by-one way), small and too big for the glyph
    // cache; the run must leave the same pixels.
    const CString text = "駅A、5ー"_sj;
    const int offsets[] = {0, 2, 3, 5, 6}, lengths[] = {2, 1, 2, 1, 2};
    const POINT at[] = {{20, 60}, {47, 61}, {60, 58}, {95, 60}, {110, 75}};
    struct Case {
        int escapement, width;
        int bkMode;
        UINT align;
        int height = 22, weight = FW_NORMAL;
    } const cases[] = {
        {0, 0, TRANSPARENT, TA_BASELINE | TA_LEFT},
        {-900, 0, TRANSPARENT, TA_BASELINE | TA_LEFT},
        {450, 14, TRANSPARENT, TA_BASELINE | TA_LEFT},
        {0, 0, OPAQUE, TA_BASELINE | TA_LEFT},
        {0, 0, TRANSPARENT, TA_TOP | TA_CENTER},
        {0, 0, TRANSPARENT, TA_BASELINE | TA_LEFT, 90},
        {-900, 0, TRANSPARENT, TA_BASELINE | TA_LEFT, 90},
        {2700, 60, TRANSPARENT, TA_BASELINE | TA_LEFT, 90},
        {-900, 0, TRANSPARENT, TA_BASELINE | TA_LEFT, 22, FW_BOLD},
        {0, 0, TRANSPARENT, TA_BASELINE | TA_LEFT, 90, FW_BOLD},
    };
    for (const Case& c : cases) {
        // The places grow with the letters.
        const int k = (c.height + 21) / 22;
        POINT points[5];
        for (int i = 0; i < 5; ++i)
            points[i] = POINT{at[i].x * k, at[i].y * k};
        LOGFONTA lf;
        lf.lfHeight = -c.height;
        lf.lfWidth = c.width;
        lf.lfWeight = c.weight;
        lf.lfEscapement = lf.lfOrientation = c.escapement;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strncpy(lf.lfFaceName, "ＭＳ 明朝"_sj.GetString(), LF_FACESIZE - 1);
        CFont font;
        font.CreateFontIndirect(&lf);
        ImageDC one(160 * k, 120 * k), run(160 * k, 120 * k);
        for (ImageDC* t : {&one, &run}) {
            t->dc.SelectObject(&font);
            t->dc.SetBkMode(c.bkMode);
            t->dc.SetBkColor(RGB(0, 200, 255));
            t->dc.SetTextColor(RGB(120, 0, 0));
            t->dc.SetTextAlign(c.align);
        }
        for (int i = 0; i < 5; ++i)
            one.dc.ExtTextOut(points[i].x, points[i].y, 0, nullptr, text.GetString() + offsets[i], lengths[i]);
        run.dc.GlyphRunOut(points, text.GetString(), offsets, lengths, 5);
        one.dc.Flush();
        run.dc.Flush();
        EXPECT_EQ(CountDifferent(one.image, run.image, 0), 0)
            << c.escapement << " " << c.width << " " << c.bkMode << " " << c.height << " " << c.weight;
        EXPECT_NE(InkBox(run), QRect());
        one.dc.SelectStockObject(SYSTEM_FONT);
        run.dc.SelectStockObject(SYSTEM_FONT);
    }
}
