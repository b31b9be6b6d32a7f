/*
 * Builds a folder tree of drawing objects, pictures, sample documents and their order and index
 * files, almost all of it drawn by code. Small helpers make shapes, texts and groups on the heap;
 * a Write function per folder tree arranges them and passes them to one Writer, which saves them
 * below a common root and deletes the objects. Generate sets a shared viewport on the object
 * factory first, then runs the Write functions and copies the extra folder over the result. A
 * failed write is printed and remembered while the run goes on, and Generate returns the outcome
 * at the end.
 */
#include "StarterSet.h"

#include "EmfWriter.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/image/CDib.h"
#include "platform/system/FileSystem.h"
#include "platform/text/CString.h"
#include "platform/textdraw/BannerParam.h"
#include "platform/textdraw/TextDrawParams.h"
#include "propertydata/CompanyInfoSeed.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstring>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace starterset {

namespace {

// Means "no fill" or "no outline". RGB() leaves the top byte zero, so white is 0x00FFFFFF and no
// real colour can equal this value.
constexpr COLORREF kNone = 0xFFFFFFFF;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// One viewport serves the factory, the texts, the banners, the balloons and the polygon points. As
// a function-local static it is built on first use and lives until the program ends, so pointers
// to it outlast the objects made here.
kvoViewport& Viewport()
{
    static kvoViewport viewport;
    return viewport;
}

kvoObjectFactory* Factory()
{
    return kvoObjectFactory::GetInstance();
}

// The new brush is handed to the object and not deleted here. The pen is the one the object
// already has, changed in place; with kNone as the line colour its style becomes PS_NULL and width
// is ignored.
void Style(kvoGraphicObject* o, COLORREF fill, COLORREF line, int width)
{
    o->SetFillDraw(fill == kNone ? nullptr : new kvoBrushDraw(fill));
    kvoLineDraw* pen = o->GetLineDraw();
    if (line == kNone) {
        pen->SetStyle(PS_NULL);
    } else {
        pen->SetStyle(PS_SOLID);
        pen->SetColor(line);
        pen->SetWidth(width);
    }
}

// By default a shape is filled and has no outline, and width counts only once a line colour is
// given. A null from the factory is passed on: Group skips it and Writer::Object reports it.
kvoGraphicObject* Shape(DWORD kind, RECT rc, COLORREF fill, COLORREF line = kNone, int width = 5)
{
    kvoGraphicObject* o = Factory()->CreateObject(kind, &rc);
    if (o)
        Style(o, fill, line, width);
    return o;
}

constexpr DWORD kRect = KVO_KIND_RECT;
constexpr DWORD kRoundRect = 0x10803;
constexpr DWORD kEllipse = 0x11003;

// The points must not be empty, since the first one is read before the loop. The object is created
// with the bounding box of the points and receives the points themselves afterwards, with its own
// flags handed back unchanged.
kvoGraphicObject* Polygon(const std::vector<POINT>& points, COLORREF fill, COLORREF line = kNone, int width = 5)
{
    // The box starts at the first point and not at zero, so that it fits tightly even when the
    // shape does not touch the origin. The narrow right arrow gets 0, 40, 600, 360, not a top of
    // 0.
    RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    kvoGraphicObject* o = Factory()->CreateObject(KVO_KIND_POLYGON, &box);
    if (!o)
        return nullptr;
    o->SetPoints(points.data(), int(points.size()), &Viewport(), o->GetFlags());
    Style(o, fill, line, width);
    return o;
}

// A regular polygon (or a star, with inner > 0) of n corners around c.
std::vector<POINT> Corners(POINT c, int radius, int n, int inner = 0, double turn = -90)
{
    std::vector<POINT> points;
    // A star needs two points per corner, a tip and a notch, so the circle is cut into twice as
    // many steps.
    const int steps = inner > 0 ? n * 2 : n;
    for (int i = 0; i < steps; ++i) {
        // With y growing downwards, a turn of -90 puts the first corner straight above the centre,
        // and the rest follow clockwise. Four corners of radius 300 around (300, 300) give (300,
        // 0), (600, 300), (300, 600) and (0, 300): a diamond.
        const double a = (turn + 360.0 * i / steps) * M_PI / 180;
        // Even steps are tips on the outer radius, odd ones notches on the inner. For the star of
        // 5 with inner 120 the steps are 36 degrees apart: the tip (300, 0) is followed by the
        // notch (371, 203).
        const int r = inner > 0 && i % 2 ? inner : radius;
        points.push_back(POINT{c.x + int(std::lround(r * std::cos(a))), c.y + int(std::lround(r * std::sin(a)))});
    }
    return points;
}

// The settings that differ between the texts made here; Text fills in the rest. The size serves as
// both character width and height, and the box of a text is not derived from it, so a caller who
// changes the size must fit the rectangle too.
struct TextStyle {
    int size = 60; // 0.1 mm
    COLORREF colour = kBlack;
    bool vertical = false;
    int align = 2;
    bool bold = false;
    const char* face = "ＭＳ ゴシック";
};

// Builds a text that has neither fill nor outline, so that whatever lies under it, such as a badge
// or a footer band, shows between the characters.
kvoText* Text(RECT rc, const char* utf8, const TextStyle& s = TextStyle())
{
    // Both strings are held in named locals, so that the buffers GetString() gives for p last
    // until the constructor has run.
    const CString face = CStringFromUtf8(s.face);
    const CString text = CStringFromUtf8(utf8);
    TextDrawParams p;
    p.face = face.GetString();
    p.charWidth = s.size;
    p.charHeight = s.size;
    p.style = s.bold ? 3 : 1;
    p.underline = 5;
    p.charSpacing = 1;
    p.alignment = s.align;
    p.lineSpacing = 1;
    p.direction = s.vertical ? 90 : 0;
    p.lineBreak = 1;
    p.text = text.GetString();
    auto* t = new kvoText(&rc, &Viewport(), &p, 0x311);
    t->SetText(text);
    t->GetTextDraw()->SetColor(s.colour);
    t->SetFillDraw(nullptr);
    t->GetLineDraw()->SetStyle(PS_NULL);
    return t;
}

// Unlike Text, this sets no size, colour, fill or outline: the banner keeps what its constructor
// gives it, and the rectangle is the one measure a caller controls. The text is put in before
// SyncPointers is called.
kvoGraphicObject* Banner(RECT rc, const char* utf8)
{
    kvoBannerParam style;
    style.horizontal = 1;
    style.ownText = CStringFromUtf8(utf8);
    style.SyncPointers();
    return new kvo2DBanner(&rc, &Viewport(), &style, 0x311);
}

// The caller takes the new gradient and passes it to SetFillDraw, replacing the fill that Shape
// had set. The first colour and the second are not interchangeable: the flyer gives its main
// colour first in the header and white first in the body frame.
kvoFillDraw* Gradient(COLORREF a, COLORREF b, int type)
{
    auto* g = new kvoGradientDraw;
    g->SetColor1(a);
    g->SetColor2(b);
    g->SetGradientType(type);
    return g;
}

// Makes one object out of several, and groups can be nested, since a Badge is itself a group. List
// what lies underneath first, as Badge does with its shape before its word. Null children are left
// out.
kvoGraphicObject* Group(std::initializer_list<kvoGraphicObject*> children)
{
    const RECT none{0, 0, 0, 0};
    auto* g = static_cast<kvoGroup*>(Factory()->CreateObject(KVO_KIND_GROUP, &none));
    for (kvoGraphicObject* c : children)
        if (c)
            g->AddChild(c);
    // The group was created with an empty rectangle, so it is recalculated once the last child is
    // in.
    g->Recalc();
    return g;
}

// A shape with a word centred on it.
kvoGraphicObject* Badge(DWORD kind, RECT rc, COLORREF fill, const char* word, COLORREF ink = kWhite,
                        COLORREF line = kNone)
{
    const int h = rc.bottom - rc.top, w = rc.right - rc.left;
    // At least 1, so that an empty word does not divide by zero below.
    const int chars = std::max<int>(1, int(QString::fromUtf8(word).size()));
    // The smaller of 45% of the height and an equal share of 80% of the width. "P" on 500 x 500
    // gets 225 from the height; "コンビニ" on 500 x 250 gets 100, because 400 shared by four
    // characters is less than the 112 the height allows.
    const int size = std::min(h * 45 / 100, w * 80 / 100 / chars);
    TextStyle s;
    s.size = std::max(20, size);
    s.colour = ink;
    s.bold = true;
    // A band 1.3 characters high, set at mid-height of the shape. For size 100 in a shape 250 high
    // it runs from 60 to 190 below the top.
    const RECT line1{rc.left, rc.top + (h - s.size * 13 / 10) / 2, rc.right, rc.top + (h + s.size * 13 / 10) / 2};
    return Group({Shape(kind, rc, fill, line, 8), Text(line1, word, s)});
}

// Directions are 0 right, 1 down, 2 left and 3 up, and any other number also points right. The
// arrow starts at the origin, so a caller who wants it elsewhere moves it afterwards, as Flyer
// does.
kvoGraphicObject* Arrow(int direction, COLORREF fill, bool wide = false)
{
    // Pointing right in a 600 x 400 box, then turned by quarter turns.
    std::vector<POINT> p = wide ? std::vector<POINT>{{0, 120}, {300, 120}, {300, 0}, {600, 200}, {300, 400}, {300, 280}, {0, 280}}
                                : std::vector<POINT>{{0, 160}, {380, 160}, {380, 40}, {600, 200}, {380, 360}, {380, 240}, {0, 240}};
    for (POINT& q : p) {
        const POINT r = q;
        // Follow the tip (600, 200): down takes it to (200, 600), left to (0, 200), up to (200,
        // 0). Left is really a mirror image, which equals a half turn because both outlines are
        // symmetric about y = 200; an uneven arrow would need 400 - r.y there as well.
        switch (direction) {
        case 1: q = POINT{400 - r.y, r.x}; break;  // down
        case 2: q = POINT{600 - r.x, r.y}; break;  // left
        case 3: q = POINT{r.y, 600 - r.x}; break;  // up
        default: break;
        }
    }
    return Polygon(p, fill, kNone);
}

kvoGraphicObject* Balloon(RECT body, POINT tip, const char* word, bool round)
{
    auto* b = new kvoBalloon(&Viewport());
    kvoGraphicObject* shape = round ? Shape(kEllipse, body, kWhite, kBlack, 6) : Shape(kRoundRect, body, kWhite, kBlack, 6);
    // The body goes in first, then the word is put into the text object that the balloon itself
    // hands out. If it hands out none, the balloon is kept without its word.
    b->SetBody(shape, &Viewport(), 0x311);
    if (kvoText* t = b->GetText())
        t->SetText(CStringFromUtf8(word));
    (void)tip;
    b->Recalc();
    return b;
}

// A face (head only) or a figure (head and body) for the portrait palette.
kvoGraphicObject* Figure(bool woman, bool body, bool colour, int width, int variant)
{
    // Without colour, the skin is white and everything else a grey or black. The variant changes
    // the hair in both modes, but the clothes only for the man in colour.
    const COLORREF skin = colour ? RGB(252, 224, 196) : kWhite;
    const COLORREF hair = colour ? (variant ? RGB(110, 70, 40) : RGB(40, 30, 25)) : (variant ? RGB(90, 90, 90) : kBlack);
    const COLORREF cloth = colour ? (woman ? RGB(220, 90, 120) : (variant ? RGB(60, 120, 70) : RGB(40, 80, 160)))
                                  : RGB(180, 180, 180);
    const COLORREF ink = kBlack;
    // The parts are collected from back to front. Reordering them changes the drawing, because
    // later shapes cover earlier ones.
    std::vector<kvoGraphicObject*> parts;
    if (body) {
        parts.push_back(Polygon({{120, 700}, {480, 700}, {560, 1100}, {40, 1100}}, cloth, ink, width));
        // The neck runs from 620 to 720, so that it overlaps both the head, which ends at 640, and
        // the body, which starts at 700, and leaves no gap. The head is added later and hides the
        // neck's upper edge.
        parts.push_back(Shape(kRect, RECT{250, 620, 350, 720}, skin, ink, width));
    }
    // The woman's hair is one large ellipse added before the face, so the face covers its middle.
    // It ends at 700, below the chin at 640, or in the second variant at 560, above it. The man's
    // hair is added after the face and lies on the forehead.
    if (woman)
        parts.push_back(Shape(kEllipse, RECT{90, 80, 510, variant ? 560 : 700}, hair, ink, width));
    parts.push_back(Shape(kEllipse, RECT{130, 150, 470, 640}, skin, ink, width));
    if (!woman)
        parts.push_back(Polygon(variant ? std::vector<POINT>{{130, 330}, {160, 150}, {300, 110}, {440, 150}, {470, 330}, {400, 220}, {200, 220}}
                                        : std::vector<POINT>{{125, 300}, {180, 140}, {420, 140}, {475, 300}, {300, 200}},
                                hair, ink, width));
    // The eyes have no outline and the mouth has a fixed one of 2, so that the heavy line width of
    // 14 does not swell these small shapes.
    parts.push_back(Shape(kEllipse, RECT{200, 340, 250, 400}, ink, kNone));
    parts.push_back(Shape(kEllipse, RECT{350, 340, 400, 400}, ink, kNone));
    parts.push_back(Polygon({{240, 500}, {360, 500}, {300, 545}}, colour ? RGB(210, 80, 70) : RGB(120, 120, 120), ink, 2));
    const RECT none{0, 0, 0, 0};
    // The same steps as in Group, repeated because the number of parts varies and an
    // initializer_list cannot be filled at run time.
    auto* g = static_cast<kvoGroup*>(Factory()->CreateObject(KVO_KIND_GROUP, &none));
    for (kvoGraphicObject* p : parts)
        if (p)
            g->AddChild(p);
    g->Recalc();
    return g;
}

// The result is taken by length and holds no terminating zero, so pieces can be joined and written
// to a file as they are.
QByteArray Cp932(const QString& text)
{
    const CString s = CStringFromUtf8(text.toStdString());
    return QByteArray(s.GetString(), s.GetLength());
}

// The single way out to disk for everything generated here. It holds the root folder, a flag that
// remembers failure, and one initialized document that is passed along with every object file.
// Names given to it are relative to the root.
class Writer {
public:
    Writer(const QString& folder) : m_root(folder) { m_doc.Initialize(); }

    bool ok() const { return m_ok; }

    // Makes the parent folder as a side effect, so callers need no separate step: asking for
    // "図形/星/星5.dmv" creates "図形/星". If the folder cannot be made, this shows when the write that
    // follows fails.
    CString Path(const QString& relative)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        return PathFromNative(path.toStdString());
    }

    // Reports and lets the run continue, so one run lists all the files that failed. Nothing sets
    // the flag back to true.
    void Fail(const QString& relative)
    {
        std::fprintf(stderr, "starterset: %s: cannot write\n", m_root.filePath(relative).toUtf8().constData());
        m_ok = false;
    }

    // Zero bytes inside the data survive the conversion to std::string, which the .qvt file of the
    // floor plan needs.
    void Bytes(const QString& relative, const QByteArray& bytes)
    {
        if (!WriteFileAtomically(Path(relative), bytes.toStdString()))
            Fail(relative);
    }

    // One object file, the object deleted after.
    void Object(const QString& folder, const QString& name, kvoGraphicObject* o, const QString& text2 = QString())
    {
        const QString relative = folder + "/" + name + ".dmv";
        // A shape the factory could not make counts as a file that could not be written, so
        // callers may pass the result of Shape or Polygon unchecked.
        if (!o) {
            Fail(relative);
            return;
        }
        const CString title = CStringFromUtf8(name.toStdString());
        // An empty second text is replaced by one space. The callers here leave it out, so their
        // object files carry that space.
        const CString second = CStringFromUtf8((text2.isEmpty() ? QStringLiteral(" ") : text2).toStdString());
        if (!WriteObjectFile(Path(relative), o, &m_doc, title, second, nullptr))
            Fail(relative);
        // The object belongs to this method from the call on and is deleted whether or not the
        // write succeeded. Callers must finish with it beforehand.
        delete o;
    }

    // The order file: names in CP932, each line ended by CR LF.
    void Order(const QString& folder, const QStringList& names)
    {
        // The lines keep the order of the list, and the file is info.txt in the folder whose
        // entries it names.
        QByteArray bytes;
        for (const QString& n : names)
            bytes += Cp932(n) + "\r\n";
        Bytes(folder + "/info.txt", bytes);
    }

    void Picture(const QString& relative, const QImage& image, int bitCount = 24)
    {
        CDib dib;
        // The write is tried only if the conversion worked, and either failure is reported the
        // same way.
        if (!dib.CreateFromImage(image, bitCount) || !dib.Write(Path(relative)))
            Fail(relative);
    }

    void Document(const QString& relative, kvoDocument& doc)
    {
        Path(relative);
        if (!doc.OnSaveDocument(Path(relative)))
            Fail(relative);
    }

    kvoDocument& Doc() { return m_doc; }

private:
    QDir m_root;
    kvoDocument m_doc;
    bool m_ok = true;
};

// --- the picture palette ---------------------------------------------------

struct Part {
    const char* name;
    // A function and not a finished object, so building the table allocates no shapes; each is
    // made when it is about to be written.
    std::function<kvoGraphicObject*()> make;
};

// The table of the picture palette: categories, and in each its parts. Vectors of pairs keep the
// order written here, which a map would not, and that order ends up in info.txt.
std::vector<std::pair<const char*, std::vector<Part>>> PictureParts()
{
    const COLORREF blue = RGB(40, 90, 170), red = RGB(210, 50, 50), green = RGB(60, 150, 80),
                   orange = RGB(240, 140, 30), pink = RGB(240, 130, 170), grey = RGB(120, 120, 120),
                   yellow = RGB(250, 210, 40), navy = RGB(30, 40, 90), brown = RGB(130, 85, 50);
    const RECT sq{0, 0, 500, 500}, wide{0, 0, 800, 400};
    // Both levels capture by value. The inner function runs after this one and PictureParts have
    // returned, so a reference to n, inner or c would dangle. The entries below copy the colours
    // and rectangles for the same reason.
    auto star = [](int n, int inner, COLORREF c) {
        return [=] { return Polygon(Corners(POINT{300, 300}, 300, n, inner), c, kNone); };
    };
    auto poly = [](int n, COLORREF c) { return [=] { return Polygon(Corners(POINT{300, 300}, 300, n), c, kNone); }; };
    // The shapes all sit in the top left corner at (0, 0): 0 is an angle 80 thick, 1 a triangle
    // with sides of 500, and any other number an angle 40 thick with a filled square of 200 in the
    // corner.
    auto corner = [](int which, COLORREF c) {
        return [=] {
            std::vector<POINT> p;
            switch (which) {
            case 0: p = {{0, 0}, {600, 0}, {600, 80}, {80, 80}, {80, 600}, {0, 600}}; break;
            case 1: p = {{0, 0}, {500, 0}, {0, 500}}; break;
            default: p = {{0, 0}, {600, 0}, {600, 40}, {200, 40}, {200, 200}, {40, 200}, {40, 600}, {0, 600}}; break;
            }
            return Polygon(p, c, kNone);
        };
    };
    // Overlapping shapes in one colour and without outlines, so that the group reads as a single
    // silhouette.
    auto person = [](COLORREF c, bool pet) {
        return [=]() -> kvoGraphicObject* {
            if (pet)
                return Group({Shape(kEllipse, RECT{100, 250, 600, 550}, c), Shape(kEllipse, RECT{450, 100, 700, 350}, c),
                              Polygon({{480, 130}, {520, 20}, {560, 130}}, c), Polygon({{620, 130}, {660, 20}, {690, 150}}, c),
                              Shape(kRect, RECT{150, 500, 220, 700}, c), Shape(kRect, RECT{480, 500, 550, 700}, c)});
            return Group({Shape(kEllipse, RECT{150, 0, 350, 200}, c), Polygon({{100, 230}, {400, 230}, {450, 700}, {50, 700}}, c)});
        };
    };
    // Category and part names become folder and file names. A part name must be unique within its
    // category, or the later object would overwrite the earlier one, and it must not hold a slash.
    return {
        {"設備マーク",
         {{"駐車場", [=] { return Badge(kRoundRect, sq, blue, "P"); }},
          {"トイレ", [=] { return Badge(kRoundRect, sq, blue, "WC"); }},
          {"エレベーター", [=] { return Badge(kRoundRect, sq, blue, "EV"); }}}},
        {"看板",
         {{"売地看板", [=] { return Group({Shape(kRect, RECT{280, 400, 320, 900}, brown), Badge(kRect, RECT{0, 0, 600, 420}, red, "売地")}); }},
          {"新築看板", [=] { return Group({Shape(kRect, RECT{280, 400, 320, 900}, brown), Badge(kRect, RECT{0, 0, 600, 420}, green, "新築")}); }},
          {"分譲中看板", [=] { return Badge(kRoundRect, wide, orange, "分譲中"); }}}},
        {"アイコン",
         {{"家", [=] { return Group({Polygon({{0, 300}, {300, 0}, {600, 300}}, red), Shape(kRect, RECT{80, 300, 520, 650}, orange)}); }},
          {"ビル", [=] { return Group({Shape(kRect, RECT{0, 0, 300, 700}, grey), Shape(kRect, RECT{300, 250, 550, 700}, RGB(160, 160, 160))}); }},
          {"お店", [=] { return Badge(kRect, wide, green, "SHOP"); }}}},
        {"交通",
         {{"駅", [=] { return Badge(kRect, wide, kWhite, "駅", kBlack, kBlack); }},
          {"バス停", [=] { return Group({Shape(kRect, RECT{270, 400, 330, 900}, grey), Badge(kEllipse, RECT{0, 0, 600, 450}, blue, "バス")}); }},
          {"電車", [=] { return Group({Shape(kRoundRect, RECT{0, 0, 800, 400}, green), Shape(kRect, RECT{80, 80, 300, 220}, kWhite), Shape(kRect, RECT{420, 80, 640, 220}, kWhite)}); }}}},
        {"季節",
         {{"春", [=] { return Badge(kEllipse, sq, pink, "春"); }},
          {"夏", [=] { return Badge(kEllipse, sq, RGB(30, 150, 220), "夏"); }},
          {"秋", [=] { return Badge(kEllipse, sq, orange, "秋"); }}}},
        {"文具",
         {{"鉛筆", [=] { return Polygon({{0, 100}, {500, 100}, {650, 175}, {500, 250}, {0, 250}}, yellow, kBlack, 4); }},
          {"定規", [=] { return Shape(kRect, RECT{0, 0, 900, 150}, RGB(200, 230, 250), kBlack, 4); }},
          {"ノート", [=] { return Badge(kRect, RECT{0, 0, 450, 600}, RGB(250, 250, 235), "NOTE", navy, kBlack); }}}},
        {"手・マウス・検索",
         {{"虫めがね", [=] { return Group({Shape(kEllipse, RECT{0, 0, 400, 400}, RGB(220, 240, 255), kBlack, 30), Polygon({{330, 370}, {370, 330}, {620, 580}, {580, 620}}, kBlack)}); }},
          {"マウス", [=] { return Group({Shape(kRoundRect, RECT{100, 200, 450, 750}, kWhite, kBlack, 8), Shape(kRect, RECT{265, 200, 285, 420}, kBlack)}); }},
          {"指さし", [=] { return Polygon({{0, 200}, {350, 200}, {350, 120}, {650, 120}, {650, 220}, {450, 220}, {450, 450}, {0, 450}}, RGB(252, 224, 196), kBlack, 6); }}}},
        {"スタンプ",
         {{"済", [=] { return Badge(kEllipse, sq, kNone, "済", red, red); }},
          {"祝", [=] { return Badge(kEllipse, sq, kNone, "祝", red, red); }},
          {"成約", [=] { return Badge(kRoundRect, wide, kNone, "成約", red, red); }}}},
        {"吹き出し1",
         {{"丸吹き出し", [=] { return Balloon(RECT{0, 0, 800, 500}, POINT{100, 700}, "おすすめ", true); }},
          {"角吹き出し", [=] { return Balloon(RECT{0, 0, 800, 500}, POINT{700, 700}, "お買い得", false); }},
          {"雲形", [=] { return Polygon(Corners(POINT{400, 300}, 380, 12, 300), kWhite, kBlack, 6); }}}},
        {"吹き出し2",
         {{"叫び", [=] { return Polygon(Corners(POINT{400, 400}, 400, 14, 280), yellow, kBlack, 6); }},
          {"会話", [=] { return Balloon(RECT{0, 0, 900, 450}, POINT{450, 700}, "ご相談ください", false); }},
          {"考え中", [=] { return Balloon(RECT{0, 0, 700, 500}, POINT{600, 700}, "？", true); }}}},
        {"人物・ペット",
         {{"男性", person(blue, false)},
          {"女性", person(pink, false)},
          {"犬", person(brown, true)}}},
        {"方位",
         {{"方位1", [=] { return Group({Polygon({{150, 0}, {300, 600}, {150, 480}, {0, 600}}, kBlack), Text(RECT{0, 600, 300, 760}, "N")}); }},
          {"方位2", [=] { return Group({Shape(kEllipse, RECT{0, 0, 600, 600}, kNone, kBlack, 6), Polygon({{300, 40}, {380, 300}, {300, 560}, {220, 300}}, red)}); }},
          {"方位3", [=] { return Polygon(Corners(POINT{300, 300}, 300, 4, 70), navy); }}}},
        {"円",
         {{"円", [=] { return Shape(kEllipse, sq, red); }},
          {"楕円", [=] { return Shape(kEllipse, wide, blue); }},
          {"輪", [=] { return Shape(kEllipse, sq, kNone, green, 60); }}}},
        {"四角",
         {{"正方形", [=] { return Shape(kRect, sq, blue); }},
          {"角丸", [=] { return Shape(kRoundRect, wide, orange); }},
          {"枠", [=] { return Shape(kRect, wide, kNone, navy, 40); }}}},
        {"多角",
         {{"三角形", poly(3, green)}, {"五角形", poly(5, orange)}, {"六角形", poly(6, blue)}}},
        {"星",
         {{"星5", star(5, 120, yellow)}, {"星6", star(6, 170, orange)}, {"星8", star(8, 200, red)}}},
        {"矢印1",
         {{"右矢印", [=] { return Arrow(0, red); }}, {"下矢印", [=] { return Arrow(1, red); }},
          {"左矢印", [=] { return Arrow(2, red); }}}},
        {"矢印2",
         {{"太右矢印", [=] { return Arrow(0, blue, true); }}, {"太上矢印", [=] { return Arrow(3, blue, true); }},
          {"太左矢印", [=] { return Arrow(2, blue, true); }}}},
        {"装飾",
         {{"リボン", [=] { return Polygon({{0, 0}, {900, 0}, {800, 150}, {900, 300}, {0, 300}, {100, 150}}, red); }},
          {"飾り線", [=] { return Shape(kRect, RECT{0, 0, 1200, 40}, orange); }},
          {"ひし形", [=] { return Polygon(Corners(POINT{300, 300}, 300, 4), pink); }}}},
        {"タイトル",
         {{"新築", [=] { return Banner(RECT{0, 0, 1200, 400}, "新築"); }},
          {"売地", [=] { return Banner(RECT{0, 0, 1200, 400}, "売地"); }},
          {"見学会", [=] { return Banner(RECT{0, 0, 1600, 400}, "現地見学会"); }}}},
        {"コーナー",
         {{"角線", corner(0, navy)}, {"三角コーナー", corner(1, orange)}, {"二重角", corner(2, green)}}},
    };
}

void WritePictureParts(Writer& w)
{
    for (const auto& [category, parts] : PictureParts()) {
        const QString folder = QStringLiteral("図形/") + QString::fromUtf8(category);
        QStringList names;
        for (const Part& p : parts) {
            // The object is made, saved and deleted within this call, so one part at a time is in
            // memory.
            w.Object(folder, QString::fromUtf8(p.name), p.make());
            names << QString::fromUtf8(p.name);
        }
        w.Order(folder, names);
    }
}

// --- maps, favourites, portraits ---------------------------------------------

void WriteMapKit(Writer& w)
{
    const QString folder = QStringLiteral("地図/デフォルト");
    const COLORREF road = RGB(170, 170, 170);
    // Here the objects are built with the list, before the first is saved. Each pointer goes to
    // Writer::Object in the loop and is dead after that, so the list must not be used again. The
    // pieces fit together: the road and the railway are 120 thick, and so are the arms of the
    // crossing, from 300 to 420.
    const std::vector<std::pair<const char*, kvoGraphicObject*>> parts = {
        {"道路", Shape(kRect, RECT{0, 0, 1500, 120}, road)},
        {"交差点", Polygon({{300, 0}, {420, 0}, {420, 300}, {720, 300}, {720, 420}, {420, 420}, {420, 720}, {300, 720}, {300, 420}, {0, 420}, {0, 300}, {300, 300}}, road)},
        {"線路", Group({Shape(kRect, RECT{0, 0, 1500, 120}, kBlack), Shape(kRect, RECT{100, 35, 400, 85}, kWhite),
                        Shape(kRect, RECT{600, 35, 900, 85}, kWhite), Shape(kRect, RECT{1100, 35, 1400, 85}, kWhite)})},
        {"駅", Badge(kRect, RECT{0, 0, 500, 250}, kWhite, "駅", kBlack, kBlack)},
        {"現地", Group({Polygon(Corners(POINT{200, 200}, 200, 5, 80), RGB(220, 40, 40)), Text(RECT{-100, 420, 500, 620}, "現地", TextStyle{120})})},
        {"学校", Badge(kEllipse, RECT{0, 0, 300, 300}, kWhite, "文", kBlack, kBlack)},
        {"公園", Badge(kEllipse, RECT{0, 0, 600, 400}, RGB(120, 190, 110), "公園")},
        {"コンビニ", Badge(kRect, RECT{0, 0, 500, 250}, RGB(40, 140, 200), "コンビニ")},
    };
    QStringList names;
    for (const auto& [name, object] : parts) {
        w.Object(folder, QString::fromUtf8(name), object);
        names << QString::fromUtf8(name);
    }
    w.Order(folder, names);
}

void WriteFavourites(Writer& w)
{
    const QString folder = QStringLiteral("お気に入り/よく使う");
    w.Object(folder, QStringLiteral("成約済"), Badge(kRoundRect, RECT{0, 0, 800, 400}, kNone, "成約済", RGB(210, 50, 50), RGB(210, 50, 50)));
    w.Object(folder, QStringLiteral("新着"), Polygon(Corners(POINT{300, 300}, 300, 10, 200), RGB(250, 210, 40)));
    w.Object(folder, QStringLiteral("矢印"), Arrow(0, RGB(40, 90, 170)));
    // These names are typed separately from the ones above. A new favourite needs both its Object
    // call and its entry here, spelled alike.
    w.Order(folder, {QStringLiteral("成約済"), QStringLiteral("新着"), QStringLiteral("矢印")});
    // The category order file of the favourites root.
    w.Order(QStringLiteral("お気に入り"), {QStringLiteral("よく使う")});
}

void WritePortraits(Writer& w)
{
    struct Category {
        const char* name;
        bool woman, body, colour;
        // The line width passed to Figure: 2 for the thin categories, 6 for the normal ones and 14
        // for the thick.
        int width;
    };
    const Category categories[] = {
        {"男性顔カラー普通", false, false, true, 6},  {"男性顔カラー細", false, false, true, 2},
        {"男性顔カラー太", false, false, true, 14},   {"男性顔白黒普通", false, false, false, 6},
        {"男性顔白黒細", false, false, false, 2},     {"男性顔白黒太", false, false, false, 14},
        {"男性体カラー普通", false, true, true, 6},   {"男性体カラー細", false, true, true, 2},
        {"男性体カラー太", false, true, true, 14},    {"男性体白黒普通", false, true, false, 6},
        {"男性体白黒細", false, true, false, 2},      {"男性体白黒太", false, true, false, 14},
        {"女性顔カラー", true, false, true, 6},       {"女性顔白黒", true, false, false, 6},
        {"女性体カラー", true, true, true, 6},        {"女性体白黒", true, true, false, 6},
    };
    for (const Category& c : categories) {
        const QString folder = QStringLiteral("似顔絵/") + QString::fromUtf8(c.name);
        QStringList names;
        // Two figures per category, numbered from 1 in the file names: variant 0 of "女性顔カラー"
        // becomes "女性顔カラー1.gmv" and "女性顔カラー1.dmv".
        for (int v = 0; v < 2; ++v) {
            const QString name = QString::fromUtf8(c.name) + QString::number(v + 1);
            // The portrait file beside its object file: the figure as a picture.
            kvoGraphicObject* figure = Figure(c.woman, c.body, c.colour, c.width, v);
            const QString gmv = folder + "/" + name + ".gmv";
            // The picture is made from the figure, so this has to come before the Object call
            // below, which deletes it. The picture itself is owned here; deleting it is harmless
            // when none was made.
            CDib* picture = CreateThumbNail(nullptr, figure, 120, 120);
            if (!picture || !picture->Write(w.Path(gmv)))
                w.Fail(gmv);
            delete picture;
            w.Object(folder, name, figure);
            names << name;
        }
        w.Order(folder, names);
    }
}

// --- the company objects -----------------------------------------------------

void WriteCompany(Writer& w)
{
    // Three drawn objects come first and then a text for each field of the company data, and the
    // order file lists them in that sequence.
    const QString folder = QStringLiteral("自社情報/デフォルト");
    QStringList names;
    const COLORREF road = RGB(170, 170, 170);
    w.Object(folder, QStringLiteral("簡易地図"),
             Group({Shape(kRect, RECT{0, 0, 1200, 900}, kWhite, kBlack, 4), Shape(kRect, RECT{0, 380, 1200, 480}, road),
                    Shape(kRect, RECT{700, 0, 800, 900}, road), Shape(kRect, RECT{80, 120, 480, 300}, kWhite, kBlack, 4),
                    Text(RECT{80, 150, 480, 280}, "駅"), Polygon(Corners(POINT{950, 650}, 120, 5, 50), RGB(220, 40, 40))}));
    w.Object(folder, QStringLiteral("ロゴ"),
             Group({Shape(kRoundRect, RECT{0, 0, 600, 600}, RGB(30, 70, 140)),
                    Polygon({{120, 330}, {300, 130}, {480, 330}}, RGB(240, 140, 40)),
                    Shape(kRect, RECT{180, 330, 420, 480}, RGB(240, 140, 40))}));
    // The same figure as the first one of "男性顔カラー普通" in the portrait palette.
    w.Object(folder, QStringLiteral("似顔絵"), Figure(false, false, true, 6, 0));
    names << QStringLiteral("簡易地図") << QStringLiteral("ロゴ") << QStringLiteral("似顔絵");
    // The first string names the file and its line in info.txt, the second is the placeholder. The
    // placeholder makes up the whole text, with no label beside it, because otherwise it would not
    // be filled.
    const char* const fields[][2] = {
        {"会社名", "%%会社名%%"},     {"本支店名", "%%支店名%%"},       {"URL", "%%URL%%"},
        {"E-mail", "%%Email%%"},      {"電話番号", "%%TEL%%"},          {"FAX番号", "%%FAX%%"},
        {"郵便番号", "%%郵便番号%%"}, {"所在地", "%%所在地%%"},         {"路線名", "%%最寄路線%%"},
        {"駅名", "%%最寄駅%%"},       {"営業時間", "%%営業時間%%"},     {"定休日", "%%定休日%%"},
        {"免許許可番号", "%%免許番号%%"}, {"加盟団体", "%%加盟団体%%"}, {"担当者（姓）", "%%担当者姓%%"},
        {"担当者（姓名）", "%%担当者姓名%%"}, {"携帯番号", "%%携帯番号%%"},
    };
    // 6 mm characters, as a flyer's running text, one line high: the palette
    // draws each with its value, and the page takes it at this size.
    for (const auto& f : fields) {
        TextStyle s;
        s.size = 60;
        s.align = 1;
        // The height is one line of 1.3 characters plus 1 mm of inset above and below: 60 * 13 /
        // 10 + 20 = 98, or 9.8 mm.
        w.Object(folder, QString::fromUtf8(f[0]), Text(RECT{0, 0, 1400, s.size * 13 / 10 + 20}, f[1], s));
        names << QString::fromUtf8(f[0]);
    }
    w.Order(folder, names);
    const CString page = CompanyInfoTemplateText();
    w.Bytes(QStringLiteral("自社情報/User.html"), QByteArray(page.GetString(), page.GetLength()));
}

// --- pictures: products, perspective, textures, patterns ----------------------

// The same noise on every machine: a hash of the position, no library random.
int Noise(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned 32-bit arithmetic wraps round by definition, so the products may overflow and still
    // agree everywhere. The result lies between 0 and 255. Changing a constant changes the pixels
    // of every texture.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xFF);
}

QImage Texture(int which)
{
    // The brick and tile joints repeat every 32 pixels, which divides 64, so they line up when
    // copies are laid side by side.
    QImage image(64, 64, QImage::Format_RGB32);
    const QColor base[] = {QColor(176, 120, 70), QColor(225, 222, 215), QColor(196, 64, 50),  QColor(120, 170, 90),
                           QColor(215, 195, 150), QColor(70, 130, 200), QColor(240, 236, 220), QColor(160, 160, 165),
                           QColor(200, 150, 90),  QColor(90, 90, 100),  QColor(230, 200, 210), QColor(150, 200, 230)};
    // The remainder keeps the index inside the twelve colours. The colour, the case below and the
    // name in WritePictures all go by the same number, so the three have to be kept in step.
    const QColor c = base[which % 12];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int shade = 0;
            switch (which) {
            case 0: shade = int(24 * std::sin((x + 4 * std::sin(y / 6.0)) / 3.0)); break; // grain
            // A horizontal joint every 16 rows and a vertical one every 32 columns, shifted by
            // half a brick from course to course: at x = 0 and 32 in the first course, at 16 and
            // 48 in the second.
            case 2: shade = (y % 16 == 0 || (x + (y / 16) * 16) % 32 == 0) ? -70 : 0; break; // bricks
            case 5: shade = int(30 * std::sin((x + y) / 5.0) * std::cos(y / 7.0)); break; // water
            case 7: shade = (x % 32 == 0 || y % 32 == 0) ? -50 : 0; break; // tiles
            default: break;
            }
            // Noise goes over every texture, also those without a case above. Centred on zero it
            // gives -16 to 15, or -42 to 42 for number 4. At (0, 0) the noise of texture 0 is 0,
            // so the shade is -16 and the base colour 176, 120, 70 becomes 160, 104, 54.
            shade += (Noise(uint32_t(x), uint32_t(y), uint32_t(which)) - 128) / (which == 4 ? 3 : 8);
            // qRgb keeps just the low byte of each value, so a negative one would come out bright.
            // In a brick joint blue is 50 - 70 = -20 before noise, which would turn into 236
            // instead of 0.
            auto clamp = [](int v) { return std::max(0, std::min(255, v)); };
            image.setPixel(x, y, qRgb(clamp(c.red() + shade), clamp(c.green() + shade), clamp(c.blue() + shade)));
        }
    return image;
}

QImage Pattern(int which)
{
    // An 8 x 8 tile. The lines repeat every 2, 4 or 8 pixels, all of which divide 8, so they
    // continue across the edges of neighbouring tiles.
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool ink = false;
            switch (which) {
            case 0: ink = y % 4 == 0; break;
            case 1: ink = x % 4 == 0; break;
            case 2: ink = (x + y) % 4 == 0; break;
            // Adding 8 keeps the left side positive, from 1 to 15, without changing which pixels
            // are multiples of 4.
            case 3: ink = (x - y + 8) % 4 == 0; break;
            case 4: ink = x % 4 == 0 || y % 4 == 0; break;
            case 5: ink = (x + y) % 4 == 0 || (x - y + 8) % 4 == 0; break;
            case 6: ink = (x + y) % 2 == 0; break;
            case 7: ink = x % 4 == 0 && y % 4 == 0; break;
            case 8: ink = (x % 4 == 0 && y % 4 == 0) || (x % 4 == 2 && y % 4 == 2); break;
            case 9: ink = (x / 4 + y / 4) % 2 == 0; break;
            case 10: ink = y % 2 == 0; break;
            case 11: ink = x % 2 == 0; break;
            // Two courses of four rows. Each has its line on top, with the upright joint at x = 0
            // in the upper course and at x = 4 in the lower.
            case 12: ink = y < 4 ? x == 0 || y == 0 : x == 4 || y == 4; break; // bricks
            case 13: ink = (y == 0) || (x == y); break;
            // The points at distance 3 from (4, 4), counted along the axes. They reach from 1 to
            // 7, so row 0 and column 0 stay white and separate the diamonds of adjoining tiles.
            case 14: ink = std::abs(x - 4) + std::abs(y - 4) == 3; break; // diamonds
            // Bars two pixels thick along the left and the top edge. The comparison is an
            // exclusive or, so the 2 x 2 corner where they cross stays white.
            default: ink = (x % 8 < 2) != (y % 8 < 2); break;
            }
            image.setPixel(x, y, ink ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return image;
}

QImage Product(int which)
{
    QImage image(160, 120, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    switch (which) {
    case 0: // kitchen
        p.setBrush(QColor(230, 230, 235));
        p.drawRect(10, 50, 140, 60);
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(30, 40, 30, 12);
        p.drawEllipse(70, 40, 30, 12);
        p.setBrush(QColor(200, 170, 120));
        p.drawRect(15, 70, 60, 35);
        p.drawRect(85, 70, 60, 35);
        break;
    case 1: // bath
        p.setBrush(QColor(200, 230, 250));
        p.drawRoundedRect(15, 50, 130, 55, 20, 20);
        p.setBrush(QColor(120, 190, 240));
        p.drawRect(25, 55, 110, 20);
        break;
    case 2: // wash basin
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(40, 60, 80, 50);
        p.setBrush(QColor(200, 230, 250));
        p.drawEllipse(55, 45, 50, 25);
        p.setBrush(QColor(210, 230, 240));
        p.drawRect(50, 5, 60, 35);
        break;
    case 3: // toilet
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(55, 10, 50, 40);
        p.drawEllipse(45, 50, 70, 45);
        p.drawRect(65, 90, 30, 25);
        break;
    default: // air conditioner
        p.setBrush(QColor(245, 245, 245));
        p.drawRoundedRect(10, 35, 140, 50, 10, 10);
        p.setPen(QPen(QColor(120, 120, 120), 2));
        p.drawLine(20, 75, 140, 75);
        break;
    }
    return image;
}

// Needs no fill beforehand: the sky covers rows 0 to 169 and the grass the remaining 70. The order
// is from back to front, so the roof hides the upper edges of the walls, and the windows and the
// door lie on the walls.
QImage Perspective()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(120, 180, 240));
    sky.setColorAt(1, QColor(220, 240, 255));
    p.fillRect(0, 0, 320, 170, sky);
    p.fillRect(0, 170, 320, 70, QColor(120, 170, 90));
    p.setPen(QPen(QColor(70, 60, 50), 2));
    p.setBrush(QColor(245, 235, 215));
    // The two walls share the edge at x = 170, from 130 down to 210, which makes the corner of the
    // house. The roof's lowest point is at 132, just below the top of that edge, so no gap opens
    // between them.
    p.drawPolygon(QPolygonF({QPointF(60, 110), QPointF(170, 130), QPointF(170, 210), QPointF(60, 190)}));
    p.setBrush(QColor(225, 210, 185));
    p.drawPolygon(QPolygonF({QPointF(170, 130), QPointF(270, 105), QPointF(270, 185), QPointF(170, 210)}));
    p.setBrush(QColor(150, 60, 50));
    p.drawPolygon(QPolygonF({QPointF(45, 112), QPointF(120, 50), QPointF(225, 70), QPointF(285, 107),
                             QPointF(170, 132)}));
    p.setBrush(QColor(140, 200, 230));
    p.drawRect(QRectF(80, 140, 30, 25));
    p.drawRect(QRectF(195, 145, 25, 22));
    p.setBrush(QColor(120, 80, 50));
    p.drawRect(QRectF(125, 160, 25, 45));
    return image;
}

void WritePictures(Writer& w)
{
    // The first string names the picture and the text file beside it, the second is what the text
    // file contains. The row number also selects the drawing in Product, so reordering the rows
    // means reordering its cases.
    const char* const products[][2] = {
        {"システムキッチン", "システムキッチン\r\n3口コンロ・食器洗い乾燥機付き"},
        {"ユニットバス", "ユニットバス\r\n1坪タイプ・追いだき機能付き"},
        {"洗面化粧台", "洗面化粧台\r\nシャワー水栓・三面鏡"},
        {"温水洗浄便座", "温水洗浄便座\r\n節水タイプ"},
        {"エアコン", "エアコン\r\n全居室にルームエアコン設置"},
    };
    int i = 0;
    for (const auto& p : products) {
        const QString name = QStringLiteral("商品画像/") + QString::fromUtf8(p[0]);
        w.Picture(name + ".bmp", Product(i++));
        w.Bytes(name + ".txt", Cp932(QString::fromUtf8(p[1])));
    }
    w.Picture(QStringLiteral("パース図/外観パース.bmp"), Perspective());

    const char* const textures[] = {"木目", "漆喰", "レンガ", "芝生", "砂", "水面",
                                    "和紙", "石畳", "コルク", "スレート", "桜色", "空色"};
    QByteArray index;
    for (int t = 0; t < 12; ++t) {
        // Numbered from 1 and padded to two digits: T01.bmp for t = 0, T12.bmp for t = 11.
        const QString file = QStringLiteral("T%1.bmp").arg(t + 1, 2, 10, QLatin1Char('0'));
        w.Picture(QStringLiteral("テクスチャ/") + file, Texture(t));
        // One line per texture, the name and the file separated by a slash, such as "木目/T01.bmp".
        index += Cp932(QString::fromUtf8(textures[t]) + "/" + file) + "\r\n";
    }
    // Documents store a texture by its line: new ones only ever go at the end.
    w.Bytes(QStringLiteral("テクスチャ/TINDEX.DAT"), index);

    const char* const patterns[] = {"横線", "縦線", "右斜線", "左斜線", "格子", "斜め格子", "市松小", "点",
                                    "千鳥点", "市松大", "細横線", "細縦線", "レンガ", "鱗", "菱形", "ブロック"};
    // The same array is used for both indexes. Without this the texture lines would stand at the
    // head of the pattern index.
    index.clear();
    // The name, the case in Pattern and the file number share one index. The last one, 15, is
    // drawn by the default case.
    for (int n = 0; n < 16; ++n) {
        const QString file = QStringLiteral("P%1.bmp").arg(n + 1, 2, 10, QLatin1Char('0'));
        w.Picture(QStringLiteral("パターン/") + file, Pattern(n));
        index += Cp932(QString::fromUtf8(patterns[n]) + "/" + file) + "\r\n";
    }
    w.Bytes(QStringLiteral("パターン/PINDEX.DAT"), index);
}

// --- the templates -------------------------------------------------------------

struct Template {
    const char* file;
    // The page size. The width may exceed the height, as for the 4200 x 2970 sheet.
    int width, height; // 0.1 mm
    // Selects the layout in Flyer: columns written from the right if true, rows from the top if
    // false.
    bool vertical;
    // The main colour is used for the footer, the catch copy and the frame, and starts the header
    // gradient. The second is the other end of both gradients.
    COLORREF main, second;
    const char* title;
    const char* catchCopy;
    const char* body;
    // With an empty string the price is left out, and in the vertical layout the photos take over
    // its space.
    const char* price;
    // The number of grey photo boxes. Zero is allowed: the vertical layout then shows an arrow,
    // the other moves its text up.
    int photos;
    const char* filter; // 13 fields: six categories, B5 A4 B4 A3･A2, three selling points
};

const Template kTemplates[] = {
    {"001新築戸建て.kzb", 2100, 2970, false, RGB(30, 110, 60), RGB(160, 210, 120), "新築戸建て",
     "駅徒歩7分、緑あふれる住宅街", "南向きの明るいリビング\n全居室収納付き\n小学校まで徒歩5分", "4,280万円", 3,
     "1,0,0,0,0,0,0,1,0,0,1,0,0"},
    {"002売地.kzb", 2570, 3640, true, RGB(150, 80, 30), RGB(240, 200, 140), "売地",
     "建築条件なし　整形地", "土地面積　一二〇・五㎡\n用途地域　第一種低層住居専用地域\n建ぺい率五〇％　容積率一〇〇％", "1,980万円", 2,
     "1,0,0,0,0,0,0,0,1,0,0,0,1"},
    {"003中古マンション.kzb", 1820, 2570, false, RGB(30, 70, 150), RGB(150, 190, 240), "中古マンション",
     "リフォーム済み　即入居可", "3LDK　専有面積72.5㎡\nシステムキッチン・浴室乾燥機\n宅配ボックス・オートロック", "2,680万円", 2,
     "1,0,0,0,0,0,1,0,0,0,0,1,0"},
    {"004売却査定.kzb", 2100, 2970, true, RGB(180, 40, 60), RGB(250, 190, 190), "無料売却査定",
     "あなたの不動産、お売りになりませんか", "査定は無料です\n秘密厳守でご相談を承ります\nお電話一本でお伺いします", "査定無料", 1,
     "0,1,0,0,0,0,0,1,0,0,0,0,0"},
    {"005オープンハウス.kzb", 4200, 2970, false, RGB(220, 110, 20), RGB(255, 220, 120), "オープンハウス",
     "今週末限定　現地見学会開催", "土日 10:00～17:00\n予約不要・お気軽にお越しください\n駐車場あり", "3,590万円", 4,
     "0,0,1,0,0,0,0,0,0,1,1,0,0"},
    {"006店頭掲示.kzb", 2100, 2970, false, RGB(60, 60, 120), RGB(190, 190, 230), "おすすめ物件",
     "本日のピックアップ", "2LDK　駅徒歩3分\nペット相談可\n角部屋・陽当たり良好", "賃料 9.8万円", 1,
     "0,0,0,1,0,0,0,1,0,0,0,0,0"},
    {"007物件管理表.kzb", 1820, 2570, false, RGB(80, 80, 80), RGB(210, 210, 210), "物件管理表",
     "管理物件一覧", "物件名\n所在地\n管理開始日\n担当者", "", 0,
     "0,0,0,0,1,0,1,0,0,0,0,0,0"},
    {"008現地案内板.kzb", 2970, 4200, true, RGB(200, 30, 30), RGB(255, 160, 120), "現地案内",
     "この先　分譲地", "現地まで約五十ｍ\n見学随時受付中", "", 0,
     "0,0,0,0,0,1,0,0,0,1,0,0,0"},
};

// The footer with the agent's data: one text per placeholder, since a
// placeholder is filled only when it is a text's whole content. The labels
// are texts of their own. The agent's name and address take the left part,
// telephone, fax and licence the right.
void CompanyBlock(kvoPaper* page, RECT band, int margin, COLORREF colour)
{
    const int W = band.right - band.left;
    // A third of the margin is kept free above and below the rows.
    const int inner = band.bottom - band.top - 2 * (margin / 3);
    TextStyle s;
    // Four rows, each a line of text and the frame's inset of 1 mm a side.
    s.size = std::min(std::min(W, band.bottom) / 46, (inner / 4 - 20) * 10 / 13);
    s.colour = kWhite;
    s.align = 1;
    const int row = s.size * 13 / 10 + 20, top = band.top + margin / 3;
    const int split = band.left + W * 60 / 100;
    // Places a text by row: line is the first row, counted from 0, and lines is how many rows it
    // covers.
    auto add = [&](int x, int right, int line, int lines, const char* text, const TextStyle& style) {
        page->AddChild(Text(RECT{x, top + line * row, right, top + (line + lines) * row}, text, style));
    };
    // Added before the texts, which are white and need this band beneath them.
    page->AddChild(Shape(kRect, band, colour));
    TextStyle name = s;
    name.bold = true;
    const int left = band.left + margin, right = band.right - margin;
    add(left, split, 0, 1, "%%会社名%%", name);
    add(left, split, 1, 1, "%%支店名%%", s);
    add(left, split, 2, 1, "%%郵便番号%%", s);
    add(left, split, 3, 1, "%%所在地%%", s);
    // The values start two characters and the frame's inset after the labels, so that both numbers
    // line up.
    const int value = split + s.size * 2 + 20;
    add(split, value, 0, 1, "TEL", s);
    add(value, right, 0, 1, "%%TEL%%", s);
    add(split, value, 1, 1, "FAX", s);
    add(value, right, 1, 1, "%%FAX%%", s);
    // Takes the last two rows, so the right part ends level with the address on the left.
    add(split, right, 2, 2, "%%免許番号%%", s);
}

void Flyer(kvoPaper* page, const Template& t)
{
    const RECT paper{0, 0, t.width, t.height};
    page->SetPaperRect(&paper);
    // Margin and character sizes follow the shorter side, so a sheet and the same sheet turned
    // sideways get equal ones. At 2100 x 2970 the margin is 105.
    const int W = t.width, H = t.height, m = std::min(W, H) / 20;
    auto add = [&](kvoGraphicObject* o) {
        if (o)
            page->AddChild(o);
    };
    // The header band and its title.
    const int head = H * 16 / 100;
    kvoGraphicObject* band = Shape(kRect, RECT{0, 0, W, head}, kNone);
    // The shape was made without a fill, as Style knows plain colours only, and gets its gradient
    // here.
    band->SetFillDraw(Gradient(t.main, t.second, 1));
    add(band);
    add(Banner(RECT{m, head / 8, W - m, head * 7 / 8}, t.title));

    TextStyle catchStyle;
    // On the 2100 wide page this is 116, or 11.6 mm, and the body text below is half of that, 58.
    catchStyle.size = std::min(W, H) / 18;
    catchStyle.colour = t.main;
    catchStyle.bold = true;
    catchStyle.face = "ＭＳ 明朝";
    TextStyle bodyStyle;
    bodyStyle.size = std::min(W, H) / 36;
    bodyStyle.align = 1;
    TextStyle priceStyle;
    priceStyle.size = std::min(W, H) / 18;
    priceStyle.colour = RGB(200, 20, 20);
    priceStyle.bold = true;

    // The footer takes the bottom 14% of the page. The contents above end a margin higher.
    const int footTop = H * 86 / 100;
    const int top = head + m;
    if (t.vertical) {
        // Writing from the right: the catch copy and the text in columns.
        catchStyle.vertical = true;
        catchStyle.align = 1;
        bodyStyle.vertical = true;
        // At 2570 x 3640 the catch copy fills the column from 2244 to 2442 and the body the one
        // from 1860 to 2215. Photos and price share what is left, from 128 to 1789.
        add(Text(RECT{W - m - catchStyle.size * 14 / 10, top, W - m, footTop - m}, t.catchCopy, catchStyle));
        const int bodyRight = W - m - catchStyle.size * 16 / 10;
        add(Text(RECT{bodyRight - bodyStyle.size * 5, top, bodyRight, footTop - m}, t.body, bodyStyle));
        const int left = m, right = bodyRight - bodyStyle.size * 6;
        // Keeps the division below valid when there are no photos; the loop still runs t.photos
        // times and draws none.
        const int photos = std::max(1, t.photos);
        // The height for one photo and the gap under it, after two margins and the price are taken
        // off. For 2570 x 3640 with two photos: (2420 - 256 - 284) / 2 = 940. The boxes then run
        // from 710 to 1586 and from 1650 to 2526, and the price starts at 2718.
        const int ph = (footTop - top - 2 * m - (t.price[0] ? priceStyle.size * 2 : 0)) / photos;
        for (int i = 0; i < t.photos; ++i) {
            const RECT r{left, top + i * ph, right, top + (i + 1) * ph - m / 2};
            kvoGraphicObject* photo = Badge(kRect, r, RGB(235, 235, 235), "写真", RGB(150, 150, 150), RGB(190, 190, 190));
            add(photo);
        }
        if (t.price[0])
            add(Text(RECT{left, footTop - m - priceStyle.size * 2, right, footTop - m}, t.price, priceStyle));
        if (!t.photos) {
            kvoGraphicObject* arrow = Arrow(2, t.main);
            // The arrow is made at the origin in a 600 x 400 box, so half of that is subtracted to
            // bring its middle to the middle of the free area. On the 2970 x 4200 page the shift
            // is (807, 2016).
            SIZE to{left + (right - left) / 2 - 300, top + (footTop - top) / 2 - 200};
            arrow->MoveBy(&to);
            add(arrow);
        }
    } else {
        add(Text(RECT{m, top, W - m, top + catchStyle.size * 16 / 10}, t.catchCopy, catchStyle));
        const int photosTop = top + catchStyle.size * 2;
        // The photos take 45% of the height between the catch copy and the footer: from 812 to
        // 1595 on the 2100 x 2970 page.
        const int photosBottom = photosTop + (footTop - photosTop) * 45 / 100;
        const int n = t.photos;
        for (int i = 0; i < n; ++i) {
            // Divided inside the loop, so n = 0 does not get here. Three photos on a 2100 wide
            // page have a pitch of 630, and the first runs from 105 to 700, leaving a gap of 35.
            const int pw = (W - 2 * m) / n;
            const RECT r{m + i * pw, photosTop, m + (i + 1) * pw - m / 3, photosBottom};
            add(Badge(kRect, r, RGB(235, 235, 235), "写真", RGB(150, 150, 150), RGB(190, 190, 190)));
        }
        const int bodyTop = n ? photosBottom + m : photosTop;
        kvoGraphicObject* box = Shape(kRoundRect, RECT{m, bodyTop, W - m, footTop - m}, kNone, t.main, 8);
        // Replaces the missing fill with a gradient that starts in white, and leaves the outline
        // as Shape made it.
        box->SetFillDraw(Gradient(RGB(255, 255, 255), t.second, 0));
        add(box);
        add(Text(RECT{2 * m, bodyTop + m / 2, W * 60 / 100, footTop - 2 * m}, t.body, bodyStyle));
        if (t.price[0]) {
            // The radius is limited by the frame's height as well as the page width. On the 2100 x
            // 2970 page the centre is (1638, 2074) and the radius 375, not 420, so the seal just
            // fills the frame between 1700 and 2449. The price is centred on the same height and
            // added after it.
            add(Polygon(Corners(POINT{W * 78 / 100, (bodyTop + footTop - m) / 2}, std::min(W / 5, (footTop - bodyTop) / 2 - m / 2), 16,
                                std::min(W / 6, (footTop - bodyTop) / 2 - m)),
                        RGB(255, 240, 120)));
            add(Text(RECT{W * 58 / 100, (bodyTop + footTop - m) / 2 - priceStyle.size, W - m,
                          (bodyTop + footTop - m) / 2 + priceStyle.size},
                     t.price, priceStyle));
        }
    }
    CompanyBlock(page, RECT{0, footTop, W, H}, m, t.main);
}

void WriteTemplates(Writer& w)
{
    QByteArray filter;
    for (const Template& t : kTemplates) {
        // A fresh document per template, so nothing drawn for one flyer is carried into the next.
        kvoDocument doc;
        doc.Initialize();
        Flyer(doc.GetCanvas()->GetPage(0), t);
        w.Document(QStringLiteral("サンプル/") + QString::fromUtf8(t.file), doc);
        // One line per template: the file name, then its 13 fields, which already contain their
        // own commas.
        filter += Cp932(QString::fromUtf8(t.file)) + "," + t.filter + "\r\n";
    }
    w.Bytes(QStringLiteral("絞込み/search.hdb"), filter);
}

// The files of a folder of ours that join the set as they stand.
void CopyExtra(Writer& w, const QString& extra)
{
    const QDir from(QFileInfo(extra).absoluteFilePath());
    QStringList files;
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << from.relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted to handle the files in the same order
    // on every machine.
    files.sort();
    for (const QString& relative : files) {
        // Scripts kept in the folder do not belong to the set.
        if (relative.endsWith(QStringLiteral(".py")))
            continue;
        QFile f(from.filePath(relative));
        if (!f.open(QIODevice::ReadOnly)) {
            w.Fail(relative);
            continue;
        }
        // The subfolder is part of the relative name, so the tree is reproduced below the root.
        // Since this runs after the generators, a file with the same path replaces the generated
        // one.
        w.Bytes(relative, f.readAll());
    }
}

// The sample plan of the floor-plan palette: one storey of labelled rooms as
// the floor-plan program saves it ("qvt", four bytes, the real width and
// height in millimetres, the metafile), its empty work file and its
// information file.
void WriteFloorPlan(Writer& w)
{
    EmfWriter plan;
    // Pens, brushes and fonts are numbered by the caller, and Select refers to that number: 1 the
    // pen, 2 the brush, 3 the font further down.
    plan.Pen(1, PS_SOLID, 2, RGB(0, 0, 0)).Select(1).Brush(2, RGB(255, 255, 255)).Select(2);
    // The rooms cover the square from 4 to 96 without gaps. Neighbours share their edges, so
    // moving a wall means changing the rooms on both sides.
    const struct {
        RECT room;
        const char16_t* label;
    } rooms[] = {{{4, 4, 60, 56}, u"LDK"},     {{60, 4, 96, 40}, u"洋室"}, {{60, 40, 96, 72}, u"和室"},
                 {{4, 56, 30, 96}, u"浴室"},   {{30, 56, 60, 76}, u"洗面"}, {{30, 76, 60, 96}, u"玄関"},
                 {{60, 72, 96, 96}, u"洋室"}};
    for (const auto& r : rooms)
        plan.Rect(r.room.left, r.room.top, r.room.right, r.room.bottom);
    plan.Font(3, -7, u"ＭＳ ゴシック").Select(3);
    for (const auto& r : rooms) {
        const std::u16string label = r.label;
        // Centres the label by reckoning 6 units per character, so half the width is 3 each. "LDK"
        // in the first room starts at 32 - 9 = 23, and its top is at 30 - 4 = 26.
        plan.TextW(int(r.room.left + r.room.right) / 2 - int(label.size()) * 3, int(r.room.top + r.room.bottom) / 2 - 4,
                   label);
    }
    const Bytes metafile = plan.Finish();
    // The length is given because the constructor would otherwise stop at the first zero and keep
    // three bytes.
    QByteArray qvt("qvt\0\0\0\0\0", 8);
    // Width and height follow as raw doubles in the machine's byte order, 10 m each. The metafile
    // therefore starts at byte 24.
    for (const double mm : {10000.0, 10000.0}) {
        char bytes[8];
        std::memcpy(bytes, &mm, sizeof bytes);
        qvt.append(bytes, sizeof bytes);
    }
    qvt.append(reinterpret_cast<const char*>(metafile.data()), qsizetype(metafile.size()));
    const QString folder = QString::fromUtf8("間取り図/_DEFAULT_/");
    w.Bytes(folder + "1F.qvt", qvt);
    w.Bytes(folder + "_DEFAULT_.rpz", QByteArray());
    w.Bytes(folder + "vorlan.ini",
            Cp932(QString::fromUtf8("[Data]\r\nPreparedBy=ブリンケルト不動産\r\nHousingAddress=桜ヶ丘1-2-3\r\n")));
}

} // namespace

bool Generate(const QString& folder, const QString& extra)
{
    // Done before any object is created, since the shapes below come from this factory.
    kvoObjectFactory::GetInstance()->SetOwnerViewport(&Viewport());
    // The one failure that ends the run at once, as nothing could be written without the folder.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "starterset: %s: cannot make the folder\n", folder.toUtf8().constData());
        return false;
    }
    Writer w(folder);
    WriteTemplates(w);
    WritePictureParts(w);
    WriteMapKit(w);
    WriteFavourites(w);
    WritePortraits(w);
    WriteCompany(w);
    WritePictures(w);
    WriteFloorPlan(w);
    // "テンプレート" is the user's own and stays empty; it is made by the program.
    // The catalogue layout's qs.dmv belongs to the user data folder: the
    // program writes it there when it seeds this set.
    if (!extra.isEmpty())
        CopyExtra(w, extra);
    // Written after the extra files, so a file of this name among them does not replace it.
    w.Bytes(QString::fromUtf8(".starter-version"), QByteArray(kVersion) + "\n");
    // False if even one file failed; those that were written stay in place.
    return w.ok();
}

} // namespace starterset
