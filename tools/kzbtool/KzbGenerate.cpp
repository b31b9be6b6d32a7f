/*
 * Fills a document with objects drawn from a seeded engine. GeneratedKinds asks the factory which
 * kinds it can make, and Generator::Run cycles through them, with Make building each object, its
 * shape, fill and children, and the pages receiving them in turn. All random values come from one
 * engine passed around by reference, so the order of the draws is part of the result: a draw
 * added, removed or moved changes everything generated after it.
 */
#include "KzbGenerate.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/model/CJRX.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/image/CDibImage.h"
#include "platform/text/CString.h"
#include "platform/textdraw/TextDrawParams.h"

#include <algorithm>
#include <random>

namespace kzb {

namespace {

// Candidates in a fixed order; the ones the factory cannot make are left out.
// Floor plans are not among them: a plan is made from its file (kzbtool plan),
// and whether the factory makes one depends on the services a process has
// installed, which would make the same seed give other documents.
constexpr DWORD kCandidates[] = {0x3, 0x10803, 0x11003, 0x12003, 0x14003, 0x18003, 0x5,
                                 0x403, 0x100003, 0x43, 0x103, 0xA3, 0x40043, 0x80005, 0x200003};

// Raw draws only: the distributions of the standard library differ between
// implementations, the engine does not.
struct Random {
    // The C++ standard fixes the number sequence of this engine for a given seed.
    std::mt19937 engine;
    explicit Random(uint32_t seed) : engine(seed) {}
    // Both ends are included and hi must not be below lo. Next(3, 6) takes the draw modulo 4,
    // giving 0 to 3, and so returns 3 to 6.
    int Next(int lo, int hi) { return lo + int(engine() % uint32_t(hi - lo + 1)); }
    COLORREF Colour() { return COLORREF(engine() & 0xFFFFFF); }
};

// In tenths of a millimetre, 420 x 297 mm. Run uses it for the pages it adds after the first.
const RECT kPage{0, 0, 4200, 2970};

// The number goes round in sixes, and 0 gives null, meaning no fill, so callers must expect that.
// The caller takes over the new object.
kvoFillDraw* MakeFill(int which, Random& r)
{
    switch (which % 6) {
    case 1:
        return new kvoBrushDraw(r.Colour());
    case 2: {
        auto* g = new kvoGradientDraw;
        g->SetColor1(r.Colour());
        g->SetColor2(r.Colour());
        g->SetGradientType(r.Next(0, 8));
        return g;
    }
    case 3:
        return new kvoPatternDraw(nullptr, r.Next(0, 20), r.Colour(), r.Colour());
    case 4: {
        // The parameters carry plain pointers to these strings, so they are static and stay valid
        // after the block is left.
        static const CString face = "ＭＳ ゴシック"_sj;
        static const CString text = "見本"_sj;
        TextDrawParams params{};
        params.face = face.GetString();
        params.charWidth = 100;
        params.charHeight = 100;
        params.style = 1;
        params.underline = 5;
        params.charSpacing = 1;
        params.alignment = 1;
        params.lineSpacing = 1;
        params.lineBreak = 1;
        params.text = text.GetString();
        return new kvoTextDraw(&params);
    }
    case 5:
        return new kvo2DBannerDraw;
    default:
        return nullptr;
    }
}

// A symbol design of one filled polygon of three to six points in a
// 100 x 100 box.
CJRXEx* MakeSymbol(Random& r)
{
    auto* s = new CJRXEx;
    const int n = r.Next(3, 6);
    std::vector<POINT> pts(static_cast<size_t>(n));
    std::vector<int> idx(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        pts[size_t(i)] = POINT{r.Next(0, 100), r.Next(0, 100)};
        // The indices run 0 to n - 1, so the polygon passes through each point once, in the order
        // drawn.
        idx[size_t(i)] = i;
    }
    s->SetPoints(pts.data(), n);
    s->SetHeaderWord(5, 1000);
    s->SetHeaderWord(6, 1000);
    s->SetHeaderWord(7, 100);
    s->SetHeaderWord(8, 100);
    auto* p = new CJRXPolygon;
    p->SetIndices(idx.data(), n);
    p->brush = LOGBRUSH{BS_SOLID, r.Colour(), 0};
    p->drawFlags = 8;
    p->fillMode = 2;
    s->AddPolygon(p);
    return s;
}

// Takes three draws whatever the width and height, so another picture size leaves the random
// sequence for the rest of the document as it was. Returns null if the bitmap cannot be created.
CBaseImage* MakePicture(Random& r, int w, int h)
{
    const COLORREF a = r.Colour();
    const COLORREF b = r.Colour();
    const int bands = r.Next(2, 9);
    return MakeBandedPicture(w, h, a, b, bands);
}

// A body of one of the three kinds, and the tail pointing to one of four
// sides, its base points dragged onto the body as the select tool does.
void ShapeBalloon(kvoBalloon* balloon, const RECT& rc, Random& r, kvoViewport* owner)
{
    kvoGraphicObject* body = nullptr;
    switch (r.Next(0, 2)) {
    case 0: body = new kvoRect(&rc, owner, 0x311); break;
    case 1: body = new kvoRoundRect(&rc, owner, 0x311); break;
    default: body = new kvoEllipse(&rc, owner, 0x311); break;
    }
    // The body goes in first, because its centre and the handles fetched below are what the tail
    // is worked out from.
    balloon->SetBody(body, owner, 0x311);
    POINT c;
    body->GetCenter(&c);
    // One of 0, 90, 180 or 270 degrees, off by up to 30, so it runs from -30 to 300. Adding 360
    // before the modulo folds the negatives: -30 becomes 330.
    const int side = r.Next(0, 3) * 90 + r.Next(-30, 30);
    const POINT tip = kvoLibrary::GetPolarPoint(c.x, c.y, (side + 360) % 360, r.Next(300, 700));
    kvoHandle* handles[3] = {balloon->GetTipHandle(), balloon->GetBaseHandle1(), balloon->GetBaseHandle2()};
    // The base points aim 10 degrees to either side of the tip, adding 370 and 350 to stay
    // positive. The distance of 2000 is far outside any body made here: the largest, 600 x 500,
    // reaches about 390 from its centre to a corner.
    const POINT targets[3] = {tip, kvoLibrary::GetPolarPoint(c.x, c.y, (side + 370) % 360, 2000),
                              kvoLibrary::GetPolarPoint(c.x, c.y, (side + 350) % 360, 2000)};
    for (int i = 0; i < 3; ++i) {
        if (!handles[i])
            continue;
        // Read just before its own drag, when the drags of the earlier handles have ended.
        POINT from;
        handles[i]->GetCenter(&from);
        balloon->BeginTrack(9, handles[i]);
        balloon->Track(&from, &targets[i], 0, handles[i], nullptr);
        balloon->EndTrack(0, nullptr);
    }
}

RECT RandomRect(Random& r)
{
    // The limits keep the rectangle on a 4200 x 2970 page: the right edge is at most 3600 + 600 =
    // 4200 and the bottom 2400 + 500 = 2900. It is at least 50 on each side, so never empty. The
    // members in the braces below are evaluated left to right, which fixes the order of the draws.
    const int l = r.Next(0, 3600), t = r.Next(0, 2400);
    return RECT{l, t, l + r.Next(50, 600), t + r.Next(50, 500)};
}

// Serves one Generate call. The counters carry on from object to object, nested ones included, so
// which fill or picture an object gets depends on all those made before it.
class Generator {
public:
    Generator(const GenerateOptions& o, kvoDocument& doc)
        : m_random(o.seed), m_kinds(GeneratedKinds()), m_options(o), m_pool(doc.GetImagePool())
    {
    }

    // Pictures need a viewport to be placed; without the factory's, one of
    // the generator's own that lives as long as the program.
    static kvoViewport* Viewport()
    {
        static kvoViewport fallback;
        kvoViewport* owner = kvoObjectFactory::GetInstance()->GetOwnerViewport();
        return owner ? owner : &fallback;
    }

    // The counter moves only once there is a picture to copy, because of the short circuit. The
    // first picture therefore leaves it at 0, the second and third see 0 and 1, and the fourth
    // sees 2 and is the first copy. Neither outcome adds to m_made; the callers do that.
    kvoGraphicObject* MakePictureObject(const RECT& rc)
    {
        // Every third one shows the picture of the one before.
        if (m_lastPicture && m_pictures++ % 3 == 2) {
            auto* copy = static_cast<kvoImage*>(m_lastPicture->Clone());
            // Shifts the clone so that its first outline point lands on the corner of rc. From
            // (500, 400) to (800, 100) the shift is (300, -300). The size stays that of the
            // original, not that of rc.
            const SIZE d{rc.left - copy->GetOutline()->GetAt(0).x, rc.top - copy->GetOutline()->GetAt(0).y};
            copy->MoveBy(&d);
            return copy;
        }
        auto* image = new kvoImage(m_pool, nullptr, Viewport());
        // On failure the caller gets null and m_lastPicture keeps pointing to the earlier picture.
        if (!image->SetImage(m_pool, MakePicture(m_random, m_options.pictureWidth, m_options.pictureHeight), FALSE)) {
            delete image;
            return nullptr;
        }
        image->SetRect(&rc, Viewport(), 0x311);
        m_lastPicture = image;
        return image;
    }

    // Every seventh fill is a picture, while MakeFill goes round in sixes on the same counter. The
    // picture thus displaces another painter each round: number 6 replaces "no fill", number 13
    // the brush, and the whole pattern repeats after 42.
    kvoFillDraw* MakeGeneratedFill()
    {
        // Now and then a picture instead of the painters in turn.
        if (m_fill % 7 == 6) {
            ++m_fill;
            auto* draw = new kvoImageDraw;
            draw->SetImage(MakePicture(m_random, m_options.pictureWidth, m_options.pictureHeight), m_pool);
            return draw;
        }
        return MakeFill(m_fill++, m_random);
    }

    // lo to hi points within 600 x 500 of the rectangle's corner.
    void SetRandomPoints(kvoGraphicObject* o, const RECT& rc, int lo, int hi)
    {
        // Room for six points, so hi must not exceed 6; the callers pass 4 and 6.
        POINT pts[6];
        const int n = m_random.Next(lo, hi);
        for (int i = 0; i < n; ++i)
            pts[i] = POINT{rc.left + m_random.Next(0, 600), rc.top + m_random.Next(0, 500)};
        o->SetPoints(pts, n, kvoObjectFactory::GetInstance()->GetOwnerViewport(), o->GetFlags());
    }

    // Returns a new object that belongs to no parent yet, or null if it could not be made. Only
    // objects really made are added to m_made. The rectangle is drawn before the kind is looked
    // at, so every call uses up those four draws, even one that ends in null.
    kvoGraphicObject* Make(DWORD kind, int depth)
    {
        kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
        const RECT rc = RandomRect(m_random);
        if (kind & KVO_KIND_PICTURE_BIT) {
            kvoGraphicObject* picture = MakePictureObject(rc);
            if (picture)
                ++m_made;
            return picture;
        }
        kvoGraphicObject* o = factory->CreateObject(kind, &rc);
        if (!o)
            return nullptr;
        ++m_made;
        // The kinds are tested by bit, and the first match decides how the points are set. Other
        // kinds keep the rectangle the factory gave them.
        if (kind & KVO_KIND_BALLOON_BIT) {
            ShapeBalloon(static_cast<kvoBalloon*>(o), rc, m_random, factory->GetOwnerViewport());
        } else if (kind & KVO_KIND_LINE_TEXT_BIT) {
            SetRandomPoints(o, rc, 2, 4);
            // Its line and its text are objects of the tree too.
            m_made += 2;
        } else if (kind & KVO_KIND_POLYGON_BIT) {
            SetRandomPoints(o, rc, 3, 6);
        }
        // An exact comparison, so a kind that only has the group bit among others gets no random
        // children.
        if (kind == KVO_KIND_GROUP) {
            auto* group = static_cast<kvoGroup*>(o);
            // A top-level group gets two or three children plus the inner group below. At depth 1
            // a drawn group is turned into a rectangle, and this is what ends the recursion.
            const int children = m_random.Next(2, 3);
            for (int i = 0; i < children; ++i) {
                DWORD childKind = m_kinds[size_t(m_random.Next(0, int(m_kinds.size()) - 1))];
                // Groups nest at most two deep below the top level.
                if (childKind == KVO_KIND_GROUP && depth >= 1)
                    childKind = KVO_KIND_RECT;
                if (kvoGraphicObject* child = Make(childKind, depth + 1))
                    group->AddChild(child);
            }
            // One group inside another at the top level at least.
            if (depth == 0)
                if (kvoGraphicObject* inner = Make(KVO_KIND_GROUP, depth + 1))
                    group->AddChild(inner);
        } else if (kind & KVO_KIND_SYMBOL_BIT) {
            // Symbols take a design of their own, so they do not advance the fill counter.
            auto* fill = new kvoSymbolDraw;
            fill->SetSymbol(MakeSymbol(m_random));
            o->SetFillDraw(fill);
        } else if (!(kind & (KVO_KIND_TEXT_BIT | KVO_KIND_BANNER_BIT))) {
            o->SetFillDraw(MakeGeneratedFill());
        }
        return o;
    }

    int Run(kvoDocument& doc, const GenerateOptions& options)
    {
        kvoCanvas* canvas = doc.GetCanvas();
        // At least one page, since the page number is used as a divisor below.
        const int pages = options.pages < 1 ? 1 : options.pages;
        // Starts at 1 because the document already has its first page.
        for (int p = 1; p < pages; ++p) {
            auto* page = new kvoPaper(&kPage, kvoObjectFactory::GetInstance()->GetOwnerViewport());
            canvas->InsertPage(canvas->GetChildCount() - 1, page);
            // Only the first page is current.
            page->SetFlags(page->GetFlags() & ~KVO_VISIBLE);
        }
        for (int i = 0; i < options.objects; ++i) {
            // Kind and page both follow from the object number. With 15 kinds and 3 pages, object
            // 16 is of kind number 1 and goes on page index 1. An object that could not be made
            // leaves its turn empty and shifts no others.
            DWORD kind = m_kinds[size_t(i) % m_kinds.size()];
            kvoGraphicObject* o = Make(kind, 0);
            if (o)
                canvas->GetPage(i % pages)->AddChild(o);
        }
        for (int i = 0; i < options.pictures; ++i) {
            // With no earlier picture to copy, MakePictureObject has to make a new one each time.
            m_lastPicture = nullptr;
            if (kvoGraphicObject* o = MakePictureObject(RandomRect(m_random))) {
                ++m_made;
                canvas->GetPage(i % pages)->AddChild(o);
            }
        }
        doc.SetModifiedFlag();
        return m_made;
    }

private:
    Random m_random;
    std::vector<DWORD> m_kinds;
    GenerateOptions m_options;
    kvoImagePool* m_pool;
    // Not owned: the picture belongs to the group or page it was added to. It is only cloned from.
    kvoImage* m_lastPicture = nullptr;
    int m_pictures = 0;
    int m_fill = 0;
    int m_made = 0;
};

} // namespace

// The caller owns the image, or gets null if the bitmap cannot be created.
CBaseImage* MakeBandedPicture(int w, int h, COLORREF a, COLORREF b, int bands)
{
    auto* image = new CDibImage;
    CDib* dib = image->GetDib();
    if (!dib->Create(w, h, 24)) {
        delete image;
        return nullptr;
    }
    BYTE* bits = dib->GetBits();
    const int stride = dib->GetStride();
    for (int y = 0; y < h; ++y) {
        BYTE* row = bits + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            // The shade runs from 0 at the left to 255 at the right, and odd bands add 64. The
            // mask wraps the sum, so the right edge of an odd band has 319 & 255 = 63. With a
            // height of 48 and 4 bands, row 12 starts band 1. The max calls avoid dividing by zero
            // for a picture one pixel wide.
            const int t = (x * 255 / std::max(1, w - 1) + ((y * bands / std::max(1, h)) & 1) * 64) & 255;
            // A 24-bit DIB stores blue, green, red. A t of 0 gives colour a exactly and 255 gives
            // b.
            row[x * 3] = BYTE((GetBValue(a) * (255 - t) + GetBValue(b) * t) / 255);
            row[x * 3 + 1] = BYTE((GetGValue(a) * (255 - t) + GetGValue(b) * t) / 255);
            row[x * 3 + 2] = BYTE((GetRValue(a) * (255 - t) + GetRValue(b) * t) / 255);
        }
    }
    // 11811 pixels per metre is 300 dpi: 11811 x 0.0254 is just under 300.
    dib->GetBI()->biXPelsPerMeter = 11811;
    dib->GetBI()->biYPelsPerMeter = 11811;
    return image;
}

// Tries each candidate by making an object and deleting it again. The list keeps the order of the
// candidates, but its length depends on what the factory can make at the time of the call.
std::vector<DWORD> GeneratedKinds()
{
    std::vector<DWORD> kinds;
    for (DWORD kind : kCandidates) {
        kvoGraphicObject* o = kvoObjectFactory::GetInstance()->CreateObjectOfKind(kind);
        if (o)
            kinds.push_back(kind);
        delete o;
    }
    return kinds;
}

int Generate(kvoDocument& doc, const GenerateOptions& options)
{
    // This has to come before the generator is built, because its constructor takes the image pool
    // from the document.
    if (!doc.GetCanvas())
        doc.Initialize();
    Generator g(options, doc);
    return g.Run(doc, options);
}

} // namespace kzb
