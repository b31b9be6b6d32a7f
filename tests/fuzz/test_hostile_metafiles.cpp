// Metafile pictures written to hurt: text records with damaged glyph data and
// fonts, and line and path records reaching ±2^30 under mirroring transforms
// and map modes. Drawn as the view, the printer and a save's thumbnail draw
// them, each must draw the page and touch no pixel outside the picture's clip.

#include "EmfWriter.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDib.h"
#include "platform/image/CMetafileImage.h"
#include "fuzz/targets/FuzzTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>

#include <climits>
#include <initializer_list>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFar = 1 << 30;
// The text options and transform modes as metafiles store them.
constexpr uint32_t kGlyphIndex = 0x10, kPdy = 0x2000;
constexpr int kLeftMultiply = 2;

std::string TempPath(const std::string& name)
{
    return std::string(std::getenv("BRINKELT_ROOT")) + "/" + name;
}

std::string WriteFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = TempPath(name);
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

// A text record with every field as given: options, character count and the
// offsets of the string and of the advances, counted from the record's start.
Bytes TextRecord(int32_t x, int32_t y, uint32_t options, uint32_t chars, uint32_t offString, uint32_t offDx,
                 const std::u16string& text, const std::vector<int32_t>& dx)
{
    Bytes p(16, 0);
    EmfWriter::Append(p, 1);
    EmfWriter::Append(p, 0), EmfWriter::Append(p, 0);
    EmfWriter::Append(p, uint32_t(x)), EmfWriter::Append(p, uint32_t(y));
    EmfWriter::Append(p, chars);
    EmfWriter::Append(p, offString);
    EmfWriter::Append(p, options);
    for (int32_t v : {-kFar, -kFar, kFar, kFar})
        EmfWriter::Append(p, uint32_t(v));
    EmfWriter::Append(p, offDx);
    for (char16_t c : text)
        EmfWriter::Append16(p, int16_t(c));
    p.resize((p.size() + 3) & ~size_t(3), 0);
    for (int32_t d : dx)
        EmfWriter::Append(p, uint32_t(d));
    return p;
}

// A wide font record with every field as given and the face as raw UTF-16.
EmfWriter& RawFont(EmfWriter& w, int ih, int32_t height, int32_t width, int32_t escapement, int32_t weight,
                   const std::u16string& face)
{
    Bytes p;
    EmfWriter::Append(p, uint32_t(ih));
    for (int32_t v : {height, width, escapement, escapement, weight})
        EmfWriter::Append(p, uint32_t(v));
    for (int i = 0; i < 8; ++i)
        p.push_back(i == 3 ? 128 : 0xFF);
    for (int i = 0; i < 32; ++i)
        EmfWriter::Append16(p, int16_t(i < int(face.size()) ? face[size_t(i)] : 0));
    return w.Raw(Emf::EXTCREATEFONTINDIRECTW, p);
}

struct Fixture {
    std::string name;
    Bytes bytes;
};

// String at 76 (right after the fixed fields), advances after the string.
constexpr uint32_t kAt = 76;

std::vector<Fixture> TextFixtures()
{
    const std::u16string text = u"間取り図ABC";
    const uint32_t n = uint32_t(text.size());
    const uint32_t dxAt = kAt + ((n * 2 + 3) & ~3u);
    const std::vector<int32_t> wild{INT_MIN, INT_MAX, -1, 0, INT_MAX, INT_MIN, 7, 1 << 30, -(1 << 30), 3, 3, 3, 3, 3};
    const std::u16string brokenFace{0xD800, 0xFFFF, 0xDC00, 0xFEFF, 0x0001, 0xDBFF};
    std::vector<Fixture> out;
    auto text1 = [&](const char* name, auto&& font, Bytes record, bool wide = true) {
        EmfWriter w;
        font(w);
        w.Select(1);
        w.Raw(wide ? Emf::EXTTEXTOUTW : Emf::EXTTEXTOUTA, record);
        out.push_back({name, w.Finish()});
    };
    auto plainFont = [](EmfWriter& w) { w.Font(1, -40, u"ＭＳ ゴシック"); };
    text1("emf-text-glyph-indexes-absurd-count.emf", plainFont,
          TextRecord(10, 10, kGlyphIndex, 0x7FFFFFFF, kAt, dxAt, text, wild));
    text1("emf-text-count-past-the-record.emf", plainFont, TextRecord(10, 10, 0, 0x40000000u, kAt, 0, text, {}));
    text1("emf-text-offsets-past-the-record.emf", plainFont,
          TextRecord(10, 10, ETO_CLIPPED | ETO_OPAQUE, n, 0xFFFFFFF0u, 0xFFFFFFF8u, text, {}));
    text1("emf-text-offsets-into-the-fixed-fields.emf", plainFont, TextRecord(10, 10, 0, n, 8, 12, text, wild));
    text1("emf-text-advances-at-int-limits.emf", plainFont, TextRecord(10, 10, 0, n, kAt, dxAt, text, wild));
    text1("emf-text-pdy-advances-short.emf", plainFont, TextRecord(10, 10, kPdy, n, kAt, dxAt, text, wild));
    text1("emf-text-pdy-advances-at-int-limits.emf", plainFont,
          TextRecord(10, 10, kPdy, n / 2, kAt, dxAt, text, wild));
    text1("emf-text-lone-surrogates.emf", plainFont,
          TextRecord(10, 10, 0, 6, kAt, 0, std::u16string{0xD800, 0xD800, 0xDC00, 0xDFFF, 0xFFFE, 0xD83D}, {}));
    text1("emf-text-narrow-lead-bytes-only.emf", plainFont,
          TextRecord(10, 10, 0, 5, kAt, 0, std::u16string{0x8181, 0x81FF, 0x00E0}, {}), false);
    text1("emf-text-at-the-far-corner.emf", plainFont, TextRecord(kFar, -kFar, 0, n, kAt, dxAt, text, wild));
    struct FontCase {
        const char* name;
        int32_t height, width, escapement, weight;
        std::u16string face;
    };
    const FontCase fonts[] = {
        {"emf-font-broken-face.emf", -40, 0, 0, 400, brokenFace},
        {"emf-font-height-int-min.emf", INT_MIN, 0, 0, 400, u"Arial"},
        {"emf-font-width-int-max.emf", 12, INT_MAX, 0, 400, u"Arial"},
        {"emf-font-height-zero-width-int-min.emf", 0, INT_MIN, 0, 400, u""},
        {"emf-font-escapement-int-min.emf", -40, 10, INT_MIN, INT_MIN, brokenFace},
        {"emf-font-escapement-int-max.emf", -40, -10, INT_MAX, INT_MAX, u"@ＭＳ 明朝"},
    };
    for (const FontCase& f : fonts) {
        text1(f.name, [&](EmfWriter& w) { RawFont(w, 1, f.height, f.width, f.escapement, f.weight, f.face); },
              TextRecord(10, 10, kPdy, n, kAt, dxAt, text, wild));
    }
    return out;
}

// Each line and path record reaching ±2^30 from inside the picture.
std::vector<Fixture> FarOutFixtures()
{
    std::vector<Fixture> out;
    const POINT far[] = {{-kFar, kFar}, {kFar, -kFar + 1}, {kFar - 7, kFar}, {-kFar, -kFar + 3}};
    // Extreme points through every kind of mapping the player meets: a plain
    // one, a mirrored world transform, and a mirrored map mode.
    auto mapped = [](EmfWriter& w, int kind) {
        if (kind == 1)
            w.Transform(Emf::SETWORLDTRANSFORM, -1, 0, 0, 1, 99, 0);
        if (kind == 2) {
            w.Rec(Emf::SETMAPMODE, {MM_ANISOTROPIC});
            w.Rec(Emf::SETWINDOWEXTEX, {100, 100});
            w.Rec(Emf::SETVIEWPORTEXTEX, {-100, -100});
            w.Rec(Emf::SETVIEWPORTORGEX, {99, 99});
        }
    };
    const char* kinds[] = {"straight", "world-mirrored", "map-mirrored"};
    // The pens: cosmetic, wide with miter joins, dashed over an opaque background.
    auto pens = [](EmfWriter& w) {
        w.Rec(Emf::SETBKMODE, {OPAQUE});
        w.Pen(1, PS_SOLID, 0, RGB(200, 0, 0)).Pen(2, PS_SOLID, 9, RGB(0, 0, 200)).Pen(3, PS_DASH, 0, RGB(0, 150, 0));
        w.Brush(4, RGB(250, 200, 0)).Select(4);
    };
    struct Shape {
        const char* name;
        void (*draw)(EmfWriter&, const POINT*);
    };
    const Shape shapes[] = {
        {"lineto",
         [](EmfWriter& w, const POINT* p) {
             w.Rec(Emf::MOVETOEX, {50, 50}).Rec(Emf::LINETO, {p[0].x, p[0].y}).Rec(Emf::LINETO, {p[1].x, p[1].y});
         }},
        {"polyline16-scaled",
         [](EmfWriter& w, const POINT*) {
             // 16-bit points reach ±2^30 through a world transform of 2^15.
             w.Transform(Emf::MODIFYWORLDTRANSFORM, 32768, 0, 0, -32768, 0, 0, kLeftMultiply);
             w.Poly16(Emf::POLYLINE16, {{-32768, 32767}, {0, 0}, {32767, -32768}, {1, 32767}});
             w.Poly16(Emf::POLYLINETO16, {{-32768, -32768}, {32767, 32767}});
         }},
        {"polybezierto",
         [](EmfWriter& w, const POINT* p) {
             w.Rec(Emf::MOVETOEX, {50, 50});
             w.Raw(Emf::POLYBEZIERTO, [&] {
                 Bytes b(16, 0);
                 EmfWriter::Append(b, 3);
                 for (int i = 0; i < 3; ++i)
                     EmfWriter::Append(b, uint32_t(p[i].x)), EmfWriter::Append(b, uint32_t(p[i].y));
                 return b;
             }());
         }},
        {"arcto",
         [](EmfWriter& w, const POINT*) {
             w.Rec(Emf::MOVETOEX, {50, 50});
             w.Rec(Emf::ARCTO, {-kFar, -kFar, kFar, kFar, kFar, 3, -kFar, 5});
             w.Rec(Emf::ARC, {-kFar, 40, kFar, 60, 0, 0, 99, 99});
         }},
        {"polygon",
         [](EmfWriter& w, const POINT* p) {
             w.Poly32(Emf::POLYGON, {p[0], p[1], p[2], p[3]});
             w.Rec(Emf::PIE, {-kFar, -kFar, kFar, kFar, 0, kFar, kFar, 0});
         }},
        {"path",
         [](EmfWriter& w, const POINT* p) {
             for (uint32_t end : {uint32_t(Emf::STROKEPATH), uint32_t(Emf::FILLPATH), uint32_t(Emf::STROKEANDFILLPATH)}) {
                 w.Rec(Emf::BEGINPATH, {}).Rec(Emf::MOVETOEX, {50, 50});
                 w.Rec(Emf::LINETO, {p[0].x, p[0].y});
                 w.Raw(Emf::POLYBEZIERTO, [&] {
                     Bytes b(16, 0);
                     EmfWriter::Append(b, 3);
                     for (int i = 1; i < 4; ++i)
                         EmfWriter::Append(b, uint32_t(p[i].x)), EmfWriter::Append(b, uint32_t(p[i].y));
                     return b;
                 }());
                 w.Rec(Emf::ARCTO, {-kFar, -kFar, kFar, kFar, kFar, 3, -kFar, 5});
                 w.Rec(Emf::CLOSEFIGURE, {}).Rec(Emf::ENDPATH, {}).Rec(end, {0, 0, 0, 0});
             }
         }},
    };
    for (int kind = 0; kind < 3; ++kind) {
        for (const Shape& s : shapes) {
            EmfWriter w;
            pens(w);
            mapped(w, kind);
            for (int pen = 1; pen <= 3; ++pen) {
                w.Rec(Emf::SAVEDC, {}).Select(pen);
                s.draw(w, far);
                w.Rec(Emf::RESTOREDC, {-1});
            }
            out.push_back({std::string("emf-far-") + s.name + "-" + kinds[kind] + ".emf", w.Finish()});
        }
    }
    return out;
}

// A clip set after a saved state and drawn with, dropped by restoring the
// state, then the same drawing with the same pen: a line to (80, 80), a
// polygon, and 16-bit lines to the far corners after a bezier. The clip is a
// region record or an intersected rectangle.
std::vector<Fixture> ClipRestoredFixtures()
{
    std::vector<Fixture> out;
    const struct {
        const char* name;
        void (*clip)(EmfWriter&);
    } clips[] = {
        {"region",
         [](EmfWriter& w) {
             Bytes p;
             // cbRgnData, RGN_COPY, then the region's header and two rectangles.
             for (uint32_t v : {32u + 32u, uint32_t(RGN_COPY), 32u, 1u, 2u, 32u, 10u, 10u, 60u, 70u})
                 EmfWriter::Append(p, v);
             for (uint32_t v : {10u, 10u, 60u, 30u, 20u, 30u, 60u, 70u})
                 EmfWriter::Append(p, v);
             w.Raw(Emf::EXTSELECTCLIPRGN, p);
         }},
        {"rect", [](EmfWriter& w) { w.Rec(Emf::INTERSECTCLIPRECT, {20, 20, 50, 50}); }},
    };
    const struct {
        const char* name;
        void (*draw)(EmfWriter&);
    } draws[] = {
        {"lineto", [](EmfWriter& w) { w.Rec(Emf::MOVETOEX, {5, 5}).Rec(Emf::LINETO, {80, 80}); }},
        {"polygon", [](EmfWriter& w) { w.Poly32(Emf::POLYGON, {{5, 5}, {90, 20}, {40, 95}}); }},
        {"polylineto16-after-bezier",
         [](EmfWriter& w) {
             w.Rec(Emf::MOVETOEX, {50, 50});
             w.Poly16(Emf::POLYBEZIERTO16, {{60, 10}, {90, 90}, {30, 70}});
             w.Poly16(Emf::POLYLINETO16, {{32767, -32767}, {-32767, 32767}, {32767, 32767}});
         }},
    };
    for (const auto& c : clips) {
        for (const auto& d : draws) {
            EmfWriter w;
            w.Pen(1, PS_SOLID, 3, RGB(200, 0, 0)).Select(1).Brush(2, RGB(0, 120, 250)).Select(2);
            w.Rec(Emf::SAVEDC, {});
            c.clip(w);
            d.draw(w);
            w.Rec(Emf::RESTOREDC, {-1});
            d.draw(w);
            out.push_back({std::string("emf-clip-") + c.name + "-restored-" + d.name + ".emf", w.Finish()});
        }
    }
    return out;
}

// A font the mapping makes extreme: quadrupled by scaled extents, its width
// 3,604,480 units, drawn as six bytes of narrow text over an opaque box.
std::vector<Fixture> ExtremeFontFixtures()
{
    EmfWriter w;
    w.Rec(Emf::SETMAPMODE, {MM_ANISOTROPIC});
    w.Rec(Emf::SETWINDOWEXTEX, {100, 100}).Rec(Emf::SETVIEWPORTEXTEX, {100, 100});
    w.Rec(Emf::SCALEVIEWPORTEXTEX, {2, 1, 2, 1}).Rec(Emf::SCALEWINDOWEXTEX, {1, 2, 1, 2});
    Bytes font;
    for (int32_t v : {1, -12, 3604480, 0, 0, 400})
        EmfWriter::Append(font, uint32_t(v));
    for (int i = 0; i < 8; ++i)
        font.push_back(i == 3 ? 128 : 0);
    font.resize(font.size() + 64, 0);
    w.Raw(Emf::EXTCREATEFONTINDIRECTW, font).Select(1);
    // Shift-JIS 間取 then "1F", two bytes to a UTF-16 unit.
    w.Raw(Emf::EXTTEXTOUTA, TextRecord(10, 40, ETO_OPAQUE, 6, kAt, 0, std::u16string{0xD48A, 0xE68E, 0x4631}, {}));
    return {{"emf-font-scaled-extreme-width.emf", w.Finish()}};
}

// The picture drawn into the middle of a white image, clipped to the box it
// was given, as a view draws it; the image is larger than the box so that a
// stray write lands on pixels that must stay white.
struct Placement {
    const char* what;
    bool mirrored;
    bool mapMode;
    bool clipped = true;
};

constexpr int kImage = 96;
const RECT kBox{24, 24, 72, 72};

QImage DrawPlaced(CMetafileImage& picture, const Placement& how)
{
    QImage image(kImage, kImage, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&image);
    if (how.clipped)
        dc.IntersectClipRect(&kBox);
    if (how.mapMode) {
        // A zoomed, mirrored view: logical units of a tenth of a pixel.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(480, 480);
        dc.SetViewportExt(-48, 48);
        dc.SetViewportOrg(72, 24);
        picture.Draw(&dc, CPoint(0, 0), CSize(480, 480));
    } else if (how.mirrored) {
        picture.Draw(&dc, CPoint(kBox.right, kBox.top), CSize(-48, 48));
    } else {
        picture.Draw(&dc, CPoint(kBox.left, kBox.top), CSize(48, 48));
    }
    dc.Flush();
    return image;
}

int PixelsTouchedOutside(const QImage& image)
{
    int touched = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(x >= kBox.left && x < kBox.right && y >= kBox.top && y < kBox.bottom) &&
                image.pixel(x, y) != qRgb(255, 255, 255))
                ++touched;
    return touched;
}

// Unclipped, the picture's own clips are all there is: drawing after its
// last one is dropped must not touch pixels outside the image.
const Placement kPlacements[] = {{"straight", false, false},
                                 {"mirrored", true, false},
                                 {"mirrored map mode", false, true},
                                 {"unclipped", false, false, false},
                                 {"unclipped mirrored map mode", false, true, false}};

// The document of one picture, saved (which draws its thumbnail) and read again.
std::string SavedDocumentOf(const Fixture& f)
{
    const std::string emf = WriteFile(f.name, f.bytes);
    const std::string path = TempPath(f.name + ".kzb");
    kvoViewport viewport;
    kvoDocument doc;
    doc.Initialize();
    auto* image = new kvoImage(doc.GetImagePool(), emf.c_str(), &viewport);
    EXPECT_TRUE(image->GetImageDraw() && image->GetImageDraw()->GetImage()) << f.name;
    doc.GetCanvas()->GetPage(0)->AddChild(image);
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str())) << f.name << ": " << doc.GetErrorMessage().GetString();
    return path;
}

// The document's page as kzbtool prints it at each resolution, with no report.
void ExpectRendered(const std::string& path, std::initializer_list<const char*> dpis)
{
    for (const char* dpi : dpis) {
        SCOPED_TRACE(std::string("kzbtool render --dpi ") + dpi);
        QProcess tool;
        const QString png = QString::fromStdString(path + "-" + dpi + ".png");
        tool.start(KZBTOOL_PATH, {"render", QString::fromStdString(path), "-o", png, "--dpi", dpi});
        ASSERT_TRUE(tool.waitForFinished(120000));
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        // Only the header: a page a metre square at 300 dpi is past what
        // Qt decodes by default.
        EXPECT_TRUE(QImageReader(png).size().isValid());
    }
}

void ExpectDrawnEverywhere(const std::vector<Fixture>& fixtures, const char* toolDpi = "40")
{
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        CMetafileImage picture;
        ASSERT_TRUE(picture.CreateFromBytes(f.bytes.data(), f.bytes.size()));
        for (const Placement& how : kPlacements) {
            const QImage drawn = DrawPlaced(picture, how);
            if (how.clipped)
                EXPECT_EQ(PixelsTouchedOutside(drawn), 0) << how.what;
        }

        // The save's thumbnail, the document read again and its page drawn
        // as the thumbnail of the file dialog and as kzbtool prints it.
        const std::string path = SavedDocumentOf(f);
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << doc.GetErrorMessage().GetString();
        std::unique_ptr<CDib> thumbnail(doc.MakeThumbnail(doc.GetCanvas()->GetPage(0), 200, 200));
        EXPECT_TRUE(thumbnail && !thumbnail->ToImage().isNull());
        ExpectRendered(path, {toolDpi});
    }
}

} // namespace

TEST(HostileMetafiles, TextWithDamagedGlyphDataOrFontsDrawsThePageEverywhere)
{
    ExpectDrawnEverywhere(TextFixtures());
}

TEST(HostileMetafiles, LinesAndPathsAtTwoToTheThirtyTouchNothingOutsideThePicture)
{
    ExpectDrawnEverywhere(FarOutFixtures());
}

// A clip dropped by restoring the state saved before it leaves the painter
// clipped to its surface, not to what the dropped clip left behind.
TEST(HostileMetafiles, DrawingAfterAClipIsRestoredAwayDrawsThePageEverywhere)
{
    ExpectDrawnEverywhere(ClipRestoredFixtures(), "96");
}

// A font scaled beyond any sane size by the mapping: the text is drawn with a
// bounded font or not at all, at the screen's 96 dpi too.
TEST(HostileMetafiles, TextInAFontTheMappingMakesExtremeDrawsThePageEverywhere)
{
    ExpectDrawnEverywhere(ExtremeFontFixtures(), "96");
}

// The drawing context cuts what reaches it itself, whoever calls it: every
// line and path entry point at ±2^30 on a mirrored map mode.
TEST(HostileMetafiles, DrawingContextBoundsEveryLineAndPathEntryPoint)
{
    const POINT far[] = {{-kFar, kFar}, {kFar, -kFar + 1}, {kFar - 7, kFar}, {-kFar, -kFar + 3}};
    const struct {
        const char* what;
        void (*draw)(CDC&, const POINT*);
    } calls[] = {
        {"LineTo", [](CDC& dc, const POINT* p) { dc.MoveTo(10, 10), dc.LineTo(p[0].x, p[0].y), dc.LineTo(p[1].x, p[1].y); }},
        {"Polyline", [](CDC& dc, const POINT* p) { dc.Polyline(p, 4); }},
        {"PolylineTo", [](CDC& dc, const POINT* p) { dc.MoveTo(10, 10), dc.PolylineTo(p, 4); }},
        {"PolyBezierTo", [](CDC& dc, const POINT* p) { dc.MoveTo(10, 10), dc.PolyBezierTo(p, 3); }},
        {"ArcTo", [](CDC& dc, const POINT*) { dc.MoveTo(10, 10), dc.ArcTo(-kFar, -kFar, kFar, kFar, kFar, 3, -kFar, 5); }},
        {"Polygon", [](CDC& dc, const POINT* p) { dc.Polygon(p, 4); }},
        {"Pie", [](CDC& dc, const POINT*) { dc.Pie(-kFar, -kFar, kFar, kFar, 0, kFar, kFar, 0); }},
        {"Ellipse", [](CDC& dc, const POINT*) { dc.Ellipse(-kFar, 20, kFar, kFar); }},
        {"Rectangle", [](CDC& dc, const POINT*) { dc.Rectangle(-kFar, -kFar, kFar, kFar); }},
        {"RoundRect", [](CDC& dc, const POINT*) { dc.RoundRect(-kFar, -kFar, kFar, 50, kFar, 1 << 20); }},
        {"StrokePath",
         [](CDC& dc, const POINT* p) {
             dc.BeginPath(), dc.MoveTo(10, 10), dc.PolyBezierTo(p, 3), dc.LineTo(p[3].x, p[3].y);
             dc.EndPath(), dc.StrokePath();
         }},
        {"StrokeAndFillPath",
         [](CDC& dc, const POINT* p) {
             dc.BeginPath(), dc.Polyline(p, 4), dc.ArcTo(-kFar, -kFar, kFar, kFar, kFar, 3, -kFar, 5);
             dc.CloseFigure(), dc.EndPath(), dc.StrokeAndFillPath();
         }},
    };
    const int widths[] = {0, 1, 9};
    for (const auto& call : calls) {
        for (int width : widths) {
            for (int style : {PS_SOLID, PS_DOT}) {
                QImage image(kImage, kImage, QImage::Format_RGB32);
                image.fill(Qt::white);
                {
                    CDC dc;
                    dc.CreateForImage(&image);
                    dc.IntersectClipRect(&kBox);
                    dc.SetMapMode(MM_ANISOTROPIC);
                    dc.SetWindowExt(1000, 1000);
                    dc.SetViewportExt(-1000, 1000);
                    dc.SetViewportOrg(kImage, 0);
                    dc.SetBkMode(OPAQUE);
                    CPen pen(style, width, RGB(0, 0, 0));
                    CBrush brush(RGB(0, 128, 255));
                    dc.SelectObject(&pen);
                    dc.SelectObject(&brush);
                    call.draw(dc, far);
                    dc.Flush();
                }
                EXPECT_EQ(PixelsTouchedOutside(image), 0) << call.what << " width " << width << " style " << style;
            }
        }
    }
}

// What a far-out shape shows is what its near twin on the same lines shows.
TEST(HostileMetafiles, FarOutShapesDrawWhatTheirVisiblePartDraws)
{
    constexpr int kSize = 120;
    const struct {
        const char* what;
        void (*draw)(CDC&, int reach);
    } shapes[] = {
        {"bezier on a level line",
         [](CDC& dc, int r) {
             const POINT p[] = {{-r / 3, 60}, {r / 3, 60}, {r, 60}};
             dc.MoveTo(-r, 60), dc.PolyBezierTo(p, 3);
         }},
        {"triangle over everything",
         [](CDC& dc, int r) {
             const POINT p[] = {{-r, -r}, {r, -r}, {60, r}};
             dc.Polygon(p, 3);
         }},
        {"stroked path of two slants",
         [](CDC& dc, int r) {
             dc.BeginPath(), dc.MoveTo(-r, -r), dc.LineTo(r, r), dc.MoveTo(-r, r), dc.LineTo(r, -r);
             dc.EndPath(), dc.StrokePath();
         }},
        {"filled band",
         [](CDC& dc, int r) {
             dc.BeginPath(), dc.MoveTo(-r, 40), dc.LineTo(r, 40), dc.LineTo(r, 80), dc.LineTo(-r, 80);
             dc.CloseFigure(), dc.EndPath(), dc.FillPath();
         }},
    };
    for (const auto& s : shapes) {
        for (bool mirrored : {false, true}) {
            QImage drawn[2];
            for (int k = 0; k < 2; ++k) {
                drawn[k] = QImage(kSize, kSize, QImage::Format_RGB32);
                drawn[k].fill(Qt::white);
                CDC dc;
                dc.CreateForImage(&drawn[k]);
                dc.SetMapMode(MM_ANISOTROPIC);
                dc.SetWindowExt(kSize, kSize);
                dc.SetViewportExt(mirrored ? -kSize : kSize, kSize);
                dc.SetViewportOrg(mirrored ? kSize - 1 : 0, 0);
                CPen pen(PS_SOLID, 3, RGB(200, 30, 90));
                CBrush brush(RGB(0, 128, 255));
                dc.SelectObject(&pen);
                dc.SelectObject(&brush);
                s.draw(dc, k ? kFar : 1200);
                dc.SelectStockObject(BLACK_PEN);
                dc.SelectStockObject(WHITE_BRUSH);
                dc.Flush();
            }
            int different = 0, touched = 0;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    different += drawn[0].pixel(x, y) != drawn[1].pixel(x, y);
                    touched += drawn[0].pixel(x, y) != qRgb(255, 255, 255);
                }
            }
            EXPECT_GT(touched, kSize) << s.what;
            EXPECT_LE(different, kSize / 4) << s.what << (mirrored ? " mirrored" : "");
        }
    }
}

namespace {

QByteArray Regression(const char* path)
{
    QFile f(QString(BRINKELT_FUZZ_REGRESSIONS_DIR "/") + path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return f.readAll();
}

} // namespace

// Text in a font stretched forty times at 51-64 pixels, the size Qt's glyph
// cache takes, crashed every build: FreeType could not render the glyphs
// and Qt's loader read a null bitmap. The metafiles that did it, drawn
// through the picture object at 64 pixels, in every placement, through
// libostrel and on the page of a document; and the document that holds one.
TEST(HostileMetafiles, StretchedFontTextDrawsEverywhere)
{
    for (const char* name : {"metafile-stretched-font.emf", "metafile-wide-font-text.emf"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = Regression((std::string("metafile/") + name).c_str());
        CMetafileImage picture;
        ASSERT_TRUE(picture.CreateFromBytes(reinterpret_cast<const BYTE*>(bytes.constData()), size_t(bytes.size())));
        QImage at64(64, 64, QImage::Format_RGB32);
        at64.fill(Qt::white);
        CDC screen;
        screen.CreateForImage(&at64);
        picture.Draw(&screen, CPoint(0, 0), CSize(64, 64));
        screen.Flush();
        for (const Placement& how : kPlacements)
            DrawPlaced(picture, how);

        // libostrel on the screen and on a printer, directly and through
        // its cache, as its fuzz target drives it.
        for (uint8_t mode : {0, 1, 32, 33, 65}) {
            QByteArray input(1, char(mode));
            input += bytes;
            fuzz::OstrelDrawing(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        }

        const std::string path = SavedDocumentOf({name, Bytes(bytes.begin(), bytes.end())});
        ExpectRendered(path, {"72", "96", "300"});
    }
    const QByteArray document = Regression("page/metafile-wide-font-text.kzb");
    const std::string path = WriteFile("metafile-wide-font-text.kzb", Bytes(document.begin(), document.end()));
    kvoDocument doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << doc.GetErrorMessage().GetString();
    std::unique_ptr<CDib> thumbnail(doc.MakeThumbnail(doc.GetCanvas()->GetPage(0), 200, 200));
    EXPECT_TRUE(thumbnail && !thumbnail->ToImage().isNull());
    ExpectRendered(path, {"72", "96", "300"});
}

namespace {

// The metafile with the source fields of its STRETCHDIBITS record set.
Bytes WithSource(Bytes emf, int32_t xSrc, int32_t ySrc, int32_t cxSrc, int32_t cySrc)
{
    for (size_t at = 0; at + 8 <= emf.size();) {
        const uint32_t type = uint32_t(emf[at]) | uint32_t(emf[at + 1]) << 8 | uint32_t(emf[at + 2]) << 16 |
                              uint32_t(emf[at + 3]) << 24;
        const uint32_t size = uint32_t(emf[at + 4]) | uint32_t(emf[at + 5]) << 8 | uint32_t(emf[at + 6]) << 16 |
                              uint32_t(emf[at + 7]) << 24;
        if (type == Emf::STRETCHDIBITS) {
            const int32_t fields[] = {xSrc, ySrc, cxSrc, cySrc};
            for (int i = 0; i < 4; ++i)
                EmfWriter::Put32(emf, at + 32 + size_t(i) * 4, uint32_t(fields[i]));
            break;
        }
        if (size < 8)
            break;
        at += size;
    }
    return emf;
}

} // namespace

// Source rectangles of a bitmap record reaching 2^30 and the integer limits
// either way: worked out in 64 bits and clipped to the bitmap, they draw
// the part of the bitmap they cover and nothing outside the picture.
TEST(HostileMetafiles, BitmapSourcesAtTheIntegerLimitsDrawTheirPartOfTheBitmap)
{
    constexpr int32_t k30 = 1 << 30;
    const COLORREF red = RGB(220, 0, 0);
    EmfWriter w;
    w.StretchDib(10, 10, 80, 80, 4, 4, std::vector<COLORREF>(16, red));
    const Bytes base = w.Finish();
    const struct {
        const char* what;
        int32_t xSrc, ySrc, cxSrc, cySrc;
        bool drawn;
    } cases[] = {
        {"the whole bitmap", 0, 0, 4, 4, true},
        {"columns from 2^30 on", k30, 0, k30 + 2, 4, false},
        {"rows counted from -2^30 down", 0, -k30, 4, -k30, false},
        {"from -2^30 past the bitmap", -k30, 0, INT_MAX, 4, true},
        {"the largest extents", INT_MAX, INT_MAX, INT_MAX, INT_MAX, false},
        {"the smallest", INT_MIN, INT_MIN, INT_MIN, INT_MIN, false},
        {"from the smallest, the largest extents", INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes emf = WithSource(base, c.xSrc, c.ySrc, c.cxSrc, c.cySrc);
        CMetafileImage picture;
        ASSERT_TRUE(picture.CreateFromBytes(emf.data(), emf.size()));
        for (const Placement& how : kPlacements) {
            const QImage drawn = DrawPlaced(picture, how);
            if (how.clipped)
                EXPECT_EQ(PixelsTouchedOutside(drawn), 0) << how.what;
            if (!how.mapMode && !how.mirrored && how.clipped)
                EXPECT_EQ(drawn.pixel(kImage / 2, kImage / 2) == qRgb(220, 0, 0), c.drawn);
        }
    }
}
