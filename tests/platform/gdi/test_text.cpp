// Fonts and text: the Japanese faces land on the IPA fonts, text is placed
// by its alignment and measured in logical units.
#include "GdiTestSupport.h"

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/FontSubstitution.h"
#include "platform/gdi/VerticalGlyphs.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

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

// A font of `height` pixels, `width` wide (0: the face's own), turned by
// `escapement` tenths of a degree.
CFont* MakeTurnedFont(CFont& f, int height, int width, int escapement, int weight, const CString& face)
{
    LOGFONTA lf;
    lf.lfHeight = -height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfEscapement = lf.lfOrientation = escapement;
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

// A glyph run of the first glyphs of text in raw, turned by degrees about
// the picture's middle.
QImage DrawnGlyphs(const QRawFont& raw, const QString& text, double degrees)
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!raw.isValid())
        return image;
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    QList<QPointF> places;
    for (int i = 0; i < glyphs.size(); ++i)
        places << QPointF(5 + i * raw.pixelSize() * 0.8, 10 + raw.ascent());
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    QPainter p(&image);
    p.translate(120, 120);
    p.rotate(degrees);
    p.translate(-120, -120);
    p.drawGlyphRun(QPointF(0, 0), run);
    return image;
}

// A family without Japanese, which draws its Japanese with a fallback face;
// empty where none is installed.
QString LatinOnlyFamily()
{
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin))
        if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese) &&
            QFontDatabase::isSmoothlyScalable(family))
            return family;
    return QString();
}

struct FaceCase {
    QStringList families;
    QFont::Weight weight;
    bool italic;
    int stretch; // 0: none asked

    // The font as the program makes it, at no size yet.
    QFont Font() const
    {
        QFont font;
        font.setFamilies(families);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setWeight(weight);
        font.setItalic(italic);
        if (stretch)
            font.setStretch(stretch);
        return font;
    }
    std::string Name(int size) const
    {
        return families.front().toStdString() + " weight " + std::to_string(weight) + (italic ? " italic" : "") +
               " stretch " + std::to_string(stretch) + " at " + std::to_string(size) + " px";
    }
};

const QStringList& Mincho()
{
    static const QStringList families = FaceFamilies(QString::fromUtf8("ＭＳ 明朝"));
    return families;
}

const QStringList& Gothic()
{
    static const QStringList families = FaceFamilies(QString::fromUtf8("ＭＳ Ｐゴシック"));
    return families;
}

// Faces made otherwise than through Qt's font database measure and draw as
// the faces Qt sets up for font on this thread.
void ExpectFacesAsQtSetsThemUp(const FontFaces& made, const QFont& font, const std::string& what)
{
    const QString text = QString::fromUtf8("駅A、ー");
    const QRawFont own = QRawFont::fromFont(font);
    const QRawFont japanese = JapaneseRawFont(font);
    const QFontMetricsF metrics(font);
    ASSERT_TRUE(made.own.isValid()) << what;
    EXPECT_EQ(made.own.familyName(), QFontInfo(font).family()) << what;
    EXPECT_EQ(made.japanese.familyName(), japanese.familyName()) << what;
    EXPECT_EQ(made.own.ascent(), metrics.ascent()) << what;
    EXPECT_EQ(made.own.descent(), metrics.descent()) << what;
    EXPECT_EQ(made.own.averageCharWidth(), metrics.averageCharWidth()) << what;
    EXPECT_EQ(made.japanese.glyphIndexesForString(text), japanese.glyphIndexesForString(text)) << what;
    for (double degrees : {0.0, 33.0}) {
        EXPECT_EQ(CountDifferent(DrawnGlyphs(made.own, text, degrees), DrawnGlyphs(own, text, degrees), 0), 0)
            << what << ", turned " << degrees;
        EXPECT_EQ(CountDifferent(DrawnGlyphs(made.japanese, text, degrees), DrawnGlyphs(japanese, text, degrees), 0), 0)
            << what << ", turned " << degrees;
    }
}

// Faces are set up once and derived at each pixel size and width: at every
// size they must measure and draw as faces Qt sets up at that size, across
// the sizes where Qt's set-up changes (its synthetic bold stops at 64
// pixels), and a stretched font as Qt stretches it (a family with widths of
// its own, which Qt may pick instead, is set up as Qt sets it up).
TEST(Fonts, FacesDerivedAtASizeMeasureAndDrawAsFacesSetUpThere)
{
    std::vector<FaceCase> cases = {
        {Mincho(), QFont::Normal, false, 0},  {Mincho(), QFont::Bold, false, 0},
        {Gothic(), QFont::Normal, true, 0},   {Gothic(), QFont::Bold, false, 62},
        {Mincho(), QFont::Normal, false, 135}, {FaceFamilies("Arial"), QFont::Bold, true, 0},
        {Mincho(), QFont::Bold, true, 40},    {Gothic(), QFont::Normal, false, 310},
    };
    if (const QString latin = LatinOnlyFamily(); !latin.isEmpty())
        cases.push_back({FaceFamilies(latin), QFont::Bold, false, 80});
    for (const QString& family : QFontDatabase::families())
        for (const QString& style : QFontDatabase::styles(family))
            if (style.contains(QLatin1String("Condensed")) && QFontDatabase::isSmoothlyScalable(family)
                && std::none_of(cases.begin(), cases.end(), [&](const FaceCase& c) { return c.families.front() == family; }))
                cases.push_back({FaceFamilies(family), QFont::Normal, false, 70});
    for (const FaceCase& c : cases) {
        QFont font = c.Font();
        // The set-up at one size on each side of the synthetic-bold limit.
        for (int first : {17, 90}) {
            font.setPixelSize(first);
            (void)FacesOf(font);
        }
        for (int size : {1, 5, 17, 40, 63, 64, 65, 150}) {
            font.setPixelSize(size);
            ExpectFacesAsQtSetsThemUp(FacesOf(font), font, c.Name(size));
        }
    }
}

// A face one thread set up through Qt's font database is made on the other
// threads from what the database decided: it must measure and draw as the
// face Qt sets up on that thread, synthetic bold and slant, a fallback face
// for the Japanese and a stretched width included.
TEST(Fonts, FacesSetUpOnOneThreadAreMadeOnAnotherAsQtSetsThemUp)
{
    std::vector<FaceCase> cases = {
        {Mincho(), QFont::Normal, false, 0},
        {Gothic(), QFont::Bold, false, 0},
        {Mincho(), QFont::Normal, true, 0},
        {Gothic(), QFont::Normal, false, 70},
    };
    if (const QString latin = LatinOnlyFamily(); !latin.isEmpty())
        cases.push_back({FaceFamilies(latin), QFont::Bold, false, 0});
    for (const FaceCase& c : cases) {
        std::thread([&c] {
            QFont font = c.Font();
            font.setPixelSize(20);
            (void)FacesOf(font);
        }).join();
        std::thread([&c] {
            QFont font = c.Font();
            for (int size : {9, 20, 47}) {
                font.setPixelSize(size);
                ExpectFacesAsQtSetsThemUp(FacesOf(font), font, c.Name(size));
            }
        }).join();
    }
}

// Each thread draws with faces of its own and takes the glyphs that faces
// made alike on other threads drew: at every size, weight, width, turn and
// sub-pixel position they must be the glyphs Qt draws there.
TEST(Fonts, GlyphsDrawnOnOneThreadAreDrawnOnAnotherAsQtDrawsThem)
{
    const std::vector<FaceCase> cases = {
        {Mincho(), QFont::Normal, false, 0},
        {Mincho(), QFont::Bold, false, 0},
        {Gothic(), QFont::Normal, true, 0},
        {Gothic(), QFont::Normal, false, 70},
    };
    // Letters repeated at places a fraction of a pixel apart.
    const QString text = QString::fromUtf8("AAAA駅A、ー");
    auto draw = [&](bool compare) {
        for (const FaceCase& c : cases) {
            QFont font = c.Font();
            for (int size : {9, 20, 47, 90}) {
                font.setPixelSize(size);
                const FontFaces faces = FacesOf(font);
                for (double degrees : {0.0, 33.0}) {
                    const QImage drawn = DrawnGlyphs(faces.japanese, text, degrees);
                    if (compare)
                        EXPECT_EQ(CountDifferent(drawn, DrawnGlyphs(JapaneseRawFont(font), text, degrees), 0), 0)
                            << c.Name(size) << ", turned " << degrees;
                }
            }
        }
    };
    std::thread([&] { draw(false); }).join();
    std::thread([&] { draw(true); }).join();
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
        CFont font;
        MakeTurnedFont(font, c.height, c.width, c.escapement, c.weight, "ＭＳ 明朝"_sj);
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

TEST(Text, AGlyphRunCutByTheClipLeavesThePixelsOfTheWholeRun)
{
    // A band of a large repaint draws the glyphs reaching its clip alone.
    // Whatever the clip, the pixels inside it must be those of the whole
    // run: glyphs whose origin lies outside yet whose ink reaches in (wide,
    // turned, large, in a scaled mapping) must still be drawn.
    const CString text = "駅前徒歩5分Aー、新築"_sj;
    const int offsets[] = {0, 2, 4, 6, 8, 9, 11, 12, 13, 15, 17};
    const int lengths[] = {2, 2, 2, 2, 1, 2, 1, 1, 2, 2, 2};
    constexpr int kGlyphs = 10;
    struct Case {
        const char* what;
        int height, width, escapement, scale;
    } const cases[] = {
        {"upright", 22, 0, 0, 1},
        {"stretched five times", 22, 60, 0, 1},
        {"turned a quarter", 22, 0, -900, 1},
        {"turned back and stretched", 22, 40, 2700, 1},
        {"too big for the glyph cache", 90, 0, 0, 1},
        {"big and turned", 90, 0, -900, 1},
        {"at half a pixel a unit", 44, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const int w = 640, h = 240;
        POINT points[kGlyphs];
        for (int i = 0; i < kGlyphs; ++i)
            points[i] = POINT{(30 + 60 * i) * c.scale, (120 + (i % 3) * 17) * c.scale};
        CFont font;
        MakeTurnedFont(font, c.height, c.width, c.escapement, FW_NORMAL, "ＭＳ ゴシック"_sj);
        auto prepare = [&](ImageDC& t) {
            if (c.scale != 1) {
                t.dc.SetMapMode(MM_ANISOTROPIC);
                t.dc.SetWindowExt(c.scale, c.scale);
                t.dc.SetViewportExt(1, 1);
            }
            t.dc.SelectObject(&font);
            t.dc.SetBkMode(TRANSPARENT);
            t.dc.SetTextColor(RGB(120, 0, 0));
            t.dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        };
        ImageDC whole(w, h);
        prepare(whole);
        whole.dc.GlyphRunOut(points, text.GetString(), offsets, lengths, kGlyphs);
        whole.dc.Flush();
        ASSERT_NE(InkBox(whole), QRect()) << c.what;
        // Narrow columns and rows, cut through the glyphs and between them.
        const QRect clips[] = {QRect(0, 0, 12, h),  QRect(75, 0, 10, h),  QRect(200, 0, 33, h),
                               QRect(600, 0, 40, h), QRect(0, 100, w, 6), QRect(0, 130, w, 9),
                               QRect(0, 0, w, 90),   QRect(300, 140, 50, 50)};
        for (const QRect& clip : clips) {
            ImageDC cut(w, h);
            prepare(cut);
            CRgn region;
            region.CreateRectRgn(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
            cut.dc.SelectClipRgn(&region);
            cut.dc.GlyphRunOut(points, text.GetString(), offsets, lengths, kGlyphs);
            cut.dc.Flush();
            EXPECT_EQ(CountDifferent(whole.image.copy(clip), cut.image.copy(clip), 0), 0)
                << c.what << ", clip " << clip.x() << "," << clip.y() << " " << clip.width() << "x" << clip.height();
            cut.dc.SelectStockObject(SYSTEM_FONT);
        }
        whole.dc.SelectStockObject(SYSTEM_FONT);
    }
}

// Fonts a damaged file or a mapping blows up past any page: text in them is
// drawn in a bounded font or left out, by every text call, without touching
// memory it should not (the sanitizers watch).
TEST(Text, FontsBeyondAnySaneSizeAreBoundedOrLeftOut)
{
    enum Ink { Drawn, LeftOut, Either };
    struct Case {
        const char* what;
        int height, width;
        SIZE window, viewport;
        Ink ink;
    } const cases[] = {
        {"huge width", -20, INT_MAX, {1, 1}, {1, 1}, Drawn},
        {"huge height", INT_MIN, 0, {1, 1}, {1, 1}, LeftOut},
        {"huge cell height", INT_MAX, 10, {1, 1}, {1, 1}, LeftOut},
        {"huge width and height", INT_MIN, INT_MIN, {1, 1}, {1, 1}, LeftOut},
        {"tiny height, huge width", -1, 3604480, {1, 1}, {1, 1}, Either},
        {"mapping quadruples a huge width", -12, 3604480, {50, 50}, {200, 200}, Drawn},
        {"mapping blows the height up", -12, 0, {1, 1}, {1, 100000}, LeftOut},
        {"mapping blows the width up", -12, 12, {1, 1}, {100000, 1}, Drawn},
        {"mapping squeezes the height away", -12, 12, {1, 100000}, {1, 1}, Either},
        {"just past the bound", -16385, 0, {1, 1}, {1, 1}, LeftOut},
    };
    const CString text = "間取1F"_sj;
    const int offsets[] = {0, 2, 4, 5}, lengths[] = {2, 2, 1, 1};
    for (const Case& c : cases) {
        LOGFONTA lf;
        lf.lfHeight = c.height;
        lf.lfWidth = c.width;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        CFont font;
        font.CreateFontIndirect(&lf);
        const struct {
            const char* call;
            void (*draw)(CDC&, const CString&, const int*, const int*);
        } calls[] = {
            {"TextOut", [](CDC& dc, const CString& s, const int*, const int*) { dc.TextOut(0, 0, s.GetString()); }},
            {"GlyphRunOut",
             [](CDC& dc, const CString& s, const int* o, const int* l) {
                 const POINT at[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
                 dc.GlyphRunOut(at, s.GetString(), o, l, 4);
             }},
            {"DrawText",
             [](CDC& dc, const CString& s, const int*, const int*) {
                 RECT box{0, -1000000, 1000000, 1000000};
                 dc.DrawText(s.GetString(), -1, &box, DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
             }},
        };
        for (const auto& call : calls) {
            // The text starts at the left edge, its baseline at 60 pixels.
            ImageDC t(200, 80);
            t.dc.SetMapMode(MM_ANISOTROPIC);
            t.dc.SetViewportOrg(0, 60);
            t.dc.SetWindowExt(c.window.cx, c.window.cy);
            t.dc.SetViewportExt(c.viewport.cx, c.viewport.cy);
            t.dc.SelectObject(&font);
            t.dc.SetBkMode(TRANSPARENT);
            t.dc.SetTextAlign(TA_BASELINE);
            call.draw(t.dc, text, offsets, lengths);
            const QRect ink = InkBox(t);
            if (c.ink == Drawn) {
                EXPECT_FALSE(ink.isEmpty()) << c.what << ", " << call.call;
            } else if (c.ink == LeftOut) {
                EXPECT_TRUE(ink.isEmpty()) << c.what << ", " << call.call;
            }
            t.dc.SelectStockObject(SYSTEM_FONT);
        }
    }
}

// Text of every ordinary kind leaves the pixels it left before fonts were
// bounded (data/ordinary-text.png).
TEST(Text, OrdinaryTextDrawsThePixelsItDrewBefore)
{
    ImageDC t(480, 360);
    struct Font {
        int height, width, escapement, weight;
        CString face;
    } const fonts[] = {
        {-9, 0, 0, FW_NORMAL, "ＭＳ ゴシック"_sj},  {-16, 0, 0, FW_BOLD, "ＭＳ Ｐゴシック"_sj},
        {-22, 30, 0, FW_NORMAL, "ＭＳ 明朝"_sj},    {24, 0, 0, FW_NORMAL, "ＭＳ Ｐ明朝"_sj},
        {-40, 6, 0, FW_NORMAL, "ＭＳ ゴシック"_sj}, {-30, 0, -900, FW_NORMAL, "ＭＳ 明朝"_sj},
        {-90, 0, 0, FW_NORMAL, "ＭＳ ゴシック"_sj}, {0, 0, 0, FW_NORMAL, ""},
    };
    const CString text = "駅前A、5ー"_sj;
    const int offsets[] = {0, 2, 4, 5, 7, 8}, lengths[] = {2, 2, 1, 2, 1, 2};
    t.dc.SetBkColor(RGB(0, 200, 255));
    t.dc.SetTextColor(RGB(120, 0, 0));
    int y = 10;
    for (const Font& f : fonts) {
        CFont font;
        LOGFONTA lf;
        lf.lfHeight = f.height;
        lf.lfWidth = f.width;
        lf.lfEscapement = lf.lfOrientation = f.escapement;
        lf.lfWeight = f.weight;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strncpy(lf.lfFaceName, f.face.GetString(), LF_FACESIZE - 1);
        font.CreateFontIndirect(&lf);
        t.dc.SelectObject(&font);
        t.dc.SetBkMode(OPAQUE);
        t.dc.TextOut(5, y, text.GetString());
        t.dc.SetBkMode(TRANSPARENT);
        t.dc.SetTextAlign(TA_BASELINE);
        POINT at[6];
        for (int i = 0; i < 6; ++i)
            at[i] = POINT{240 + i * 35, y + 20};
        t.dc.GlyphRunOut(at, text.GetString(), offsets, lengths, 6);
        t.dc.SetTextAlign(TA_TOP | TA_LEFT);
        t.dc.SelectStockObject(SYSTEM_FONT);
        y += 40;
    }
    t.dc.Flush();
    const QString reference = BRINKELT_TEST_DATA_DIR "/ordinary-text.png";
    if (qEnvironmentVariableIsSet("BRINKELT_WRITE_REFERENCE"))
        t.image.save(reference);
    const QImage before(reference);
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(CountDifferent(before.convertToFormat(t.image.format()), t.image, 0), 0);
}
