#pragma once

// Symbols as the picture palette makes them, for the tests that draw them at
// other sizes: shapes with a bold word on them, a thick ring, and a jrx
// symbol with a pen of its own. Each is built at its stored size, its
// top-left corner at (100, 100), its boxes and characters times f (1: the
// palette's size). And a page of them at four sizes, which the model's
// tests and the view's outputs compare with its picture.

#include "drawing/model/CJRX.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/text/Cp932.h"
#include "platform/textdraw/TextDrawParams.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace symbolfixtures {

constexpr COLORREF kNone = 0xFFFFFFFF;
constexpr DWORD kRoundRect = kvoRoundRect::KIND;
constexpr DWORD kEllipse = 0x11003;

inline kvoGraphicObject* Shape(DWORD kind, RECT rc, COLORREF fill, COLORREF line = kNone, int width = 5)
{
    kvoGraphicObject* o = kvoObjectFactory::GetInstance()->CreateObject(kind, &rc);
    o->SetFillDraw(fill == kNone ? nullptr : new kvoBrushDraw(fill));
    if (line == kNone) {
        o->GetLineDraw()->SetStyle(PS_NULL);
    } else {
        o->GetLineDraw()->SetStyle(PS_SOLID);
        o->GetLineDraw()->SetColor(line);
        o->GetLineDraw()->SetWidth(width);
    }
    return o;
}

inline kvoGraphicObject* Group(std::initializer_list<kvoGraphicObject*> children)
{
    const RECT none{0, 0, 0, 0};
    auto* g = static_cast<kvoGroup*>(kvoObjectFactory::GetInstance()->CreateObject(KVO_KIND_GROUP, &none));
    for (kvoGraphicObject* c : children)
        g->AddChild(c);
    g->Recalc();
    return g;
}

// A shape with a bold word centred on it, as the picture palette's marks are
// made: the word's box a little taller than its characters.
inline kvoGraphicObject* Badge(DWORD kind, RECT rc, COLORREF fill, const char* word, COLORREF ink, COLORREF line,
                               int size, int lineWidth)
{
    static const CString face = CStringFromUtf8("ＭＳ ゴシック");
    const CString text = CStringFromUtf8(word);
    TextDrawParams p;
    p.face = face.GetString();
    p.charWidth = p.charHeight = size;
    p.style = 3;
    p.underline = 5;
    p.charSpacing = 1;
    p.alignment = 2;
    p.lineSpacing = 1;
    p.lineBreak = 1;
    p.text = text.GetString();
    const int h = rc.bottom - rc.top;
    RECT line1{rc.left, rc.top + (h - size * 13 / 10) / 2, rc.right, rc.top + (h + size * 13 / 10) / 2};
    auto* t = new kvoText(&line1, nullptr, &p, 0x311);
    t->SetText(text);
    t->GetTextDraw()->SetColor(ink);
    t->SetFillDraw(nullptr);
    t->GetLineDraw()->SetStyle(PS_NULL);
    return Group({Shape(kind, rc, fill, line, lineWidth), t});
}

// A jrx symbol: a house, its roof drawn with a pen of its own.
inline kvoGraphicObject* House(RECT rc)
{
    auto* s = new CJRXEx;
    const POINT pts[] = {{100, 450}, {100, 900}, {900, 900}, {900, 450}, {50, 480}, {500, 80}, {950, 480},
                         {420, 900}, {420, 650}, {580, 650}, {580, 900}};
    s->SetPoints(pts, 11);
    s->SetHeaderWord(5, 500);
    s->SetHeaderWord(6, 500);
    s->SetHeaderWord(7, 1000);
    s->SetHeaderWord(8, 1000);
    s->SetHeaderWord(11, 1000);
    s->SetHeaderWord(12, 1000);
    const auto polygon = [&](std::initializer_list<int> corners, COLORREF fill, int pen, int flags) {
        auto* p = new CJRXPolygon;
        const std::vector<int> v(corners);
        p->SetIndices(v.data(), int(v.size()));
        p->brush = LOGBRUSH{BS_SOLID, fill, 0};
        p->pen = LOGPEN{PS_SOLID, POINT{pen, pen}, RGB(90, 40, 20)};
        p->fillMode = 2;
        p->drawFlags = flags;
        s->AddPolygon(p);
    };
    polygon({0, 1, 2, 3}, RGB(240, 200, 120), 0, 8);
    polygon({4, 5, 6}, RGB(200, 60, 40), 40, 12);
    polygon({7, 8, 9, 10}, RGB(90, 40, 20), 0, 8);
    auto* o = new kvoSymbol(&rc, nullptr, 0x311);
    o->GetLineDraw()->SetStyle(PS_NULL);
    auto* fill = new kvoSymbolDraw;
    fill->SetSymbol(s);
    o->SetFillDraw(fill);
    return o;
}

// A box w x h times f at (100, 100), and a measure times f.
inline RECT At(int w, int h, double f)
{
    return RECT{100, 100, 100 + int(w * f), 100 + int(h * f)};
}
inline int Times(int v, double f)
{
    return int(v * f + 0.5);
}

struct Symbol {
    const char* name;
    std::function<kvoGraphicObject*(double f)> make;
};

inline const Symbol kSymbols[] = {
    {"parking",
     [](double f) {
         return Badge(kRoundRect, At(500, 500, f), RGB(40, 90, 170), "P", RGB(255, 255, 255), kNone, Times(225, f), 8);
     }},
    {"station",
     [](double f) { return Badge(KVO_KIND_RECT, At(800, 400, f), RGB(255, 255, 255), "駅", 0, 0, Times(180, f), 8); }},
    {"contract stamp",
     [](double f) {
         return Badge(kRoundRect, At(800, 400, f), kNone, "成約", RGB(210, 50, 50), RGB(210, 50, 50), Times(180, f), 12);
     }},
    {"ring", [](double f) { return Shape(kEllipse, At(500, 500, f), kNone, RGB(60, 150, 80), Times(60, f)); }},
    {"house symbol", [](double f) { return House(At(500, 500, f)); }},
};

// Shows the texts of a symbol, in black, and hides the rest, or the other
// way round; false when it has no text.
inline bool ShowTexts(kvoGraphicObject& o, bool texts)
{
    bool any = false;
    auto* group = dynamic_cast<kvoGroup*>(&o);
    for (int i = 0; group && i < group->GetChildCount(); ++i) {
        kvoGraphicObject* part = group->GetChild(i);
        auto* text = dynamic_cast<kvoText*>(part);
        part->SetFlags((text != nullptr) == texts ? part->GetFlags() | KVO_VISIBLE : part->GetFlags() & ~KVO_VISIBLE);
        if (text)
            text->GetTextDraw()->SetColor(0);
        any = any || text;
    }
    return any;
}

// The room kept around each symbol of the sample page (0.1 mm).
constexpr int kMargin = 30;

inline double PixelsPerUnit(int dpi)
{
    return dpi / 254.0;
}

// The part of a picture of the page at dpi that shows r grown by margin.
inline QRect PixelsOf(const RECT& r, int dpi, int margin)
{
    const double s = PixelsPerUnit(dpi);
    return QRect(QPoint(int((r.left - margin) * s), int((r.top - margin) * s)),
                 QPoint(int((r.right + margin) * s), int((r.bottom + margin) * s)));
}

// A symbol of the page: made at 0.4 of the palette's size, scaled by k and
// moved into its place.
struct Copy {
    const Symbol* symbol;
    double k;
    SIZE moved;
    RECT box;
};

// An A4 page: every symbol's shapes at a quarter, half, once and three
// times its size in rows, and the vertical sample of 1 cm characters at the
// right.
struct SamplePage {
    std::vector<std::unique_ptr<kvoGraphicObject>> objects;
    std::vector<Copy> copies;
    RECT sample{1750, 200, 1870, 1900};
    CString face = CStringFromUtf8("ＭＳ ゴシック"), text = CStringFromUtf8("「桜ヶ丘ショッピングー（駅前）」");

    // words: the words on the symbols shown too.
    explicit SamplePage(bool words = false)
    {
        int x = 100, y = 100, row = 0;
        for (const double k : {0.25, 0.5, 1.0, 3.0})
            for (const Symbol& s : kSymbols) {
                std::unique_ptr<kvoGraphicObject> o(s.make(0.4));
                o->Scale(k, k);
                o->Recalc();
                // Bold words are stroked a shade apart by each rasteriser;
                // the sample stands for the texts.
                if (!words)
                    ShowTexts(*o, false);
                RECT b;
                o->GetBoundRect(&b);
                if (x + (b.right - b.left) > 1650) {
                    x = 100;
                    y += row + 2 * kMargin;
                    row = 0;
                }
                SIZE moved{x - b.left, y - b.top};
                o->MoveBy(&moved);
                RECT box;
                o->GetBoundRect(&box);
                copies.push_back({&s, k, moved, box});
                x += b.right - b.left + 2 * kMargin;
                row = std::max(row, int(b.bottom - b.top));
                objects.push_back(std::move(o));
            }
        EXPECT_LT(y + row, 2900);
        TextDrawParams p;
        p.face = face.GetString();
        p.text = text.GetString();
        p.charWidth = p.charHeight = 100;
        p.direction = 90;
        p.rect = sample;
        auto t = std::make_unique<kvoText>(&sample, nullptr, &p, 0x311);
        t->SetText(text);
        t->GetLineDraw()->SetStyle(PS_NULL);
        objects.push_back(std::move(t));
    }

    // Everything drawn on dc in page units, its device at dpi.
    void Draw(CDC& dc, int dpi) const
    {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(2540, 2540);
        dc.SetViewportExt(dpi * 10, dpi * 10);
        for (const auto& o : objects)
            o->OnDraw(&dc);
    }

    // The A4 page drawn on a white picture at dpi.
    QImage Picture(int dpi) const
    {
        QImage picture(int(2100 * PixelsPerUnit(dpi)), int(2970 * PixelsPerUnit(dpi)), QImage::Format_RGB32);
        picture.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&picture);
        Draw(dc, dpi);
        dc.Flush();
        return picture;
    }
};

} // namespace symbolfixtures
