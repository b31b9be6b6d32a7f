// Text stretched or turned far from square at a size Qt's glyph cache
// takes: FreeType cannot render such glyphs, and Qt's glyph loader then
// read a null bitmap. Such text is filled as outlines; all other text comes
// from the glyph cache as before.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace {

// A DC whose text line a test draws through a painter transform of its
// own, as a metafile's world transform draws it.
class TransformedTextDC : public CDC {
public:
    explicit TransformedTextDC(QImage* image) { CreateForImage(image); }

    // The font the DC makes of lf on a page of pixels.
    static QFont FontOf(const LOGFONTA& lf) { return MakeQFont(lf, 1, 1, 96); }

    void DrawLine(const QFont& font, const QTransform& t, const QString& s)
    {
        QPainter* p = Setup(false, false, false);
        p->save();
        p->setTransform(t, true);
        DrawTextLine(p, font, QPoint(0, 0), 0, 0, s, nullptr, 0);
        p->restore();
        Flush();
    }
};

enum class Route { GlyphCache, Outlines };

// The same text as Qt draws it with its glyph cache (drawText), or filled
// as its outline as the DC fills it, on the painter the DC sets up.
QImage Reference(const QSize& size, const QFont& font, const QTransform& t, const QString& s, Route route)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, route == Route::Outlines);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setTransform(t);
    p.setFont(font);
    p.setPen(Qt::black);
    if (route == Route::GlyphCache) {
        p.drawText(QPointF(0, 0), s);
    } else {
        QPainterPath outline;
        outline.addText(QPointF(0, 0), font, s);
        p.fillPath(outline, Qt::black);
    }
    return image;
}

int Ink(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// A font of px pixels whose characters are `stretch` times their own width
// (0: the face's own width).
QFont StretchedFont(int px, double stretch)
{
    LOGFONTA lf;
    lf.lfHeight = -px;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strncpy(lf.lfFaceName, "IPAPGothic", LF_FACESIZE - 1);
    QFont font = TransformedTextDC::FontOf(lf);
    if (stretch > 0)
        font.setStretch(int(stretch * 100));
    return font;
}

} // namespace

// Where the switch lies: text goes through the glyph cache while its em,
// stretched and transformed, stays within 512 pixels wide; wider (FreeType
// fails from some 800 pixels on), and still small enough for the cache, it
// is filled as outlines. However tall, an em of narrow rows renders. Qt
// caches glyphs up to 64 pixels, that size included. Text Qt fills itself
// (an em of 64 pixels or more after the transform) is drawn as before. The
// failing cases are those that crashed: 51-64 px stretched forty times,
// and 48 px through (30, 1/30).
TEST(StretchedText, GlyphsTheCacheCannotTakeAreFilledAsOutlines)
{
    const QString text = QString::fromUtf8("abc ｱｲ間");
    struct Case {
        const char* what;
        int px;
        double stretch;
        QTransform transform;
        Route route;
    } const cases[] = {
        {"ordinary", 16, 0, {}, Route::GlyphCache},
        {"60 px, 8 times as wide: em 480", 60, 8, {}, Route::GlyphCache},
        {"12 px, 40 times: em 480", 12, 40, {}, Route::GlyphCache},
        {"16 px, 40 times: em 640", 16, 40, {}, Route::Outlines},
        {"51 px, 40 times", 51, 40, {}, Route::Outlines},
        {"60 px, 40 times", 60, 40, {}, Route::Outlines},
        {"63 px, 40 times", 63, 40, {}, Route::Outlines},
        {"48 px through (10, 1/10): em 480", 48, 0, QTransform::fromScale(10, 0.1), Route::GlyphCache},
        {"48 px through (30, 1/30)", 48, 0, QTransform::fromScale(30, 1.0 / 30), Route::Outlines},
        {"48 px through (1/30, 30): tall rows are narrow", 48, 0, QTransform::fromScale(1.0 / 30, 30),
         Route::GlyphCache},
        {"48 px through (30, 1/30) turned 30 degrees", 48, 0,
         QTransform::fromScale(30, 1.0 / 30) * QTransform().rotate(30), Route::Outlines},
        {"48 px through (-30, -1/30), mirrored", 48, 0, QTransform::fromScale(-30, -1.0 / 30), Route::Outlines},
        {"40 px, 20 times, halved: em 400", 40, 20, QTransform::fromScale(0.5, 0.5), Route::GlyphCache},
        {"64 px, 40 times: the largest size Qt caches", 64, 40, {}, Route::Outlines},
        {"70 px, 40 times: Qt fills it itself", 70, 40, {}, Route::GlyphCache},
    };
    const QSize size(400, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QFont font = StretchedFont(c.px, c.stretch);
        // The text's baseline well inside the picture, its start a little
        // left of it so that the mirrored cases land inside too.
        const QTransform t = c.transform * QTransform::fromTranslate(200, 120);
        QImage drawn(size, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        TransformedTextDC dc(&drawn);
        dc.DrawLine(font, t, text);
        EXPECT_GT(Ink(drawn), 0);
        EXPECT_EQ(CountDifferent(drawn, Reference(size, font, t, text, c.route), 0), 0);
    }
}

// Either side of the switch the text looks the same: where the glyph cache
// still renders a stretched em of 640 pixels, its outline differs from it
// only along the edges, by antialiasing.
TEST(StretchedText, OutlinesLookAsTheGlyphCacheDrawsThem)
{
    const QString text = QString::fromUtf8("abcｱ間");
    const QSize size(800, 60);
    const QFont font = StretchedFont(16, 40);
    const QTransform t = QTransform::fromTranslate(-300, 40);
    const QImage cached = Reference(size, font, t, text, Route::GlyphCache);
    const QImage filled = Reference(size, font, t, text, Route::Outlines);
    ASSERT_GT(Ink(cached), 500);
    EXPECT_LT(CountDifferent(cached, filled, 96), Ink(cached) / 10);
}

// Every text call of the DC, in fonts a mapping makes 51-64 pixels high and
// up to forty times as wide: the text is drawn, and the sanitizers see no
// read of a glyph bitmap that is not there.
TEST(StretchedText, EveryTextCallDrawsStretchedText)
{
    struct Case {
        const char* what;
        int height, width;
        SIZE window, viewport;
    } const cases[] = {
        {"height 80 at 60 px, width 3,604,480", -80, 3604480, {80, 80}, {60, 60}},
        {"height 80 at 60 px, width 1,600", -80, 1600, {80, 80}, {60, 60}},
        {"height 80 at 51 px, width 800", -80, 800, {80, 80}, {51, 51}},
        {"height 12 doubled, width 3,604,480", -12, 3604480, {50, 50}, {100, 100}},
        {"height 80 at 64 px, width 3,604,480", -80, 3604480, {80, 80}, {64, 64}},
    };
    const CString text = "abc \xB1\xB2";
    const int offsets[] = {0, 1, 2, 3, 4, 5}, lengths[] = {1, 1, 1, 1, 1, 1};
    for (const Case& c : cases) {
        LOGFONTA lf;
        lf.lfHeight = c.height;
        lf.lfWidth = c.width;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        CFont font;
        font.CreateFontIndirect(&lf);
        for (int call = 0; call < 3; ++call) {
            SCOPED_TRACE(std::string(c.what) + (call == 0 ? ", TextOut" : call == 1 ? ", GlyphRunOut" : ", DrawText"));
            ImageDC t(300, 120);
            t.dc.SetMapMode(MM_ANISOTROPIC);
            t.dc.SetViewportOrg(0, 90);
            t.dc.SetWindowExt(c.window.cx, c.window.cy);
            t.dc.SetViewportExt(c.viewport.cx, c.viewport.cy);
            t.dc.SelectObject(&font);
            t.dc.SetBkMode(TRANSPARENT);
            t.dc.SetTextAlign(TA_BASELINE);
            if (call == 0) {
                t.dc.TextOut(0, 0, text.GetString());
            } else if (call == 1) {
                const POINT at[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
                t.dc.GlyphRunOut(at, text.GetString(), offsets, lengths, 6);
            } else {
                RECT box{0, -100000, 100000, 100000};
                t.dc.DrawText(text.GetString(), -1, &box, DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
            }
            t.dc.Flush();
            EXPECT_GT(Ink(t.image), 0);
            t.dc.SelectStockObject(SYSTEM_FONT);
        }
    }
}
