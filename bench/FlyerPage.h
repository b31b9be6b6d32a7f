#pragma once

// A flyer page as agents make them, for the drawing benchmarks and the
// reference pictures: of n objects, 14 % rectangles, 12 % rounded
// rectangles, 14 % ellipses, 14 % polygons of 5-20 points, 10 % polylines
// and 36 % Japanese texts of 8-40 pt (one in five vertical, Gothic and
// Mincho); 30 % of the fills gradients, 30 % of the lines dashed. The same
// seed always gives the same page.

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "platform/text/CString.h"
#include "platform/textdraw/TextDrawParams.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace flyer {

struct Random {
    std::mt19937 engine;
    explicit Random(uint32_t seed) : engine(seed) {}
    int Next(int lo, int hi) { return lo + int(engine() % uint32_t(hi - lo + 1)); }
    COLORREF Colour() { return COLORREF(engine() & 0xFFFFFF); }
};

inline kvoFillDraw* MakeFill(Random& r)
{
    if (r.Next(0, 9) < 3) {
        auto* g = new kvoGradientDraw;
        g->SetColor1(r.Colour());
        g->SetColor2(r.Colour());
        g->SetGradientType(r.Next(0, 8));
        return g;
    }
    return new kvoBrushDraw(r.Colour());
}

inline void StyleLine(kvoGraphicObject* o, Random& r)
{
    kvoLineDraw* line = o->GetLineDraw();
    line->SetColor(r.Colour());
    line->SetWidth(r.Next(1, 12));
    line->SetStyle(r.Next(0, 9) < 3 ? PS_DASH : PS_SOLID);
}

// Fills the first page of a freshly initialised document; returns the
// number of objects made.
inline int Make(kvoDocument& doc, int count, uint32_t seed = 1)
{
    static const CString gothic = "ＭＳ ゴシック"_sj, mincho = "ＭＳ 明朝"_sj;
    static const CString texts[] = {"駅から徒歩5分、2LDK"_sj,  "価格 2,480万円（税込）"_sj, "南向き・陽当たり良好"_sj,
                                    "Tel 03-1234-5678"_sj,      "「新築」一戸建て"_sj,        "オープンハウス開催中"_sj,
                                    "土地面積 120.5㎡ 建物 98㎡"_sj, "築浅マンション"_sj};
    if (!doc.GetCanvas())
        doc.Initialize();
    kvoCanvas* canvas = doc.GetCanvas();
    kvoPaper* page = canvas->GetPage(0);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoViewport* owner = factory->GetOwnerViewport();
    const CSize size = canvas->GetPageSize();
    Random r(seed);
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const int pick = r.Next(0, 99);
        const int w = r.Next(60, 700), h = r.Next(40, 500);
        const int l = r.Next(0, std::max(1, int(size.cx) - w)), t = r.Next(0, std::max(1, int(size.cy) - h));
        const RECT rc{l, t, l + w, t + h};
        kvoGraphicObject* o = nullptr;
        if (pick < 64) {
            if (pick < 54) {
                const DWORD kind = pick < 14 ? KVO_KIND_RECT : pick < 26 ? 0x803 : pick < 40 ? 0x1003 : KVO_KIND_POLYGON;
                o = factory->CreateObject(kind, &rc);
            } else {
                o = factory->CreateObject(KVO_KIND_POLYGON, &rc);
            }
            if (!o)
                continue;
            if (pick >= 40) {
                const bool open = pick >= 54;
                std::vector<POINT> pts(size_t(r.Next(5, 20)));
                for (POINT& p : pts)
                    p = POINT{l + r.Next(0, w), t + r.Next(0, h)};
                o->SetPoints(pts.data(), int(pts.size()), owner, open ? 0x151 : 0x311);
            }
            StyleLine(o, r);
            if (!(o->GetFlags() & KVO_OPEN))
                o->SetFillDraw(MakeFill(r));
        } else {
            TextDrawParams p;
            p.face = (r.Next(0, 1) ? gothic : mincho).GetString();
            // 8-40 pt in 0.1 mm.
            p.charWidth = p.charHeight = r.Next(28, 141);
            p.direction = r.Next(0, 4) == 0 ? textdraw::kDirectionVertical : textdraw::kDirectionHorizontal;
            p.lineBreak = 1;
            p.text = texts[size_t(r.Next(0, 7))].GetString();
            o = new kvoText(&rc, owner, &p, 0x311);
        }
        page->AddChild(o);
        ++made;
    }
    return made;
}

// The A4 flyer mix the page goals are set on: an A4 portrait page (2100 x
// 2970) holding, per 2,000 objects, 708 texts of varied Japanese phrases
// (one in three vertical), 312 gradient fills, rectangles, rounded
// rectangles, ellipses and polygons with dashed, dotted and wide lines,
// polylines, and 60 pictures (some sharing one picture, as a logo repeats).
// Other counts scale the mix. Made by FlyerPage.cpp (library flyer_page);
// fills the first page of doc, initialising it if needed, and returns the
// number of objects made. The same count and seed always give the same page.
constexpr int kA4FlyerObjects = 2000;
constexpr int kA4FlyerLargeObjects = 10000;
int MakeA4Flyer(kvoDocument& doc, int count = kA4FlyerObjects, uint32_t seed = 1);

// The drivers' mix, the second page the goals are judged on: the A4
// flyer's shares of kinds and gradients, every text of one to three phrases
// underlined (each kind of underline) or bold or both, and two lines in
// three dashed, each dash style alike.
int MakeDriversMix(kvoDocument& doc, int count = kA4FlyerObjects, uint32_t seed = 1);

} // namespace flyer
