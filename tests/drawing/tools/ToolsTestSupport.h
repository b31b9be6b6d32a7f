/*
 * Extends the select tool's fixture with helpers that install a tool, add objects for it and
 * compute points around them. Use() has to run before the Add helpers, because they read the
 * current tool's id to put each new object into that tool's mode.
 */
#pragma once

// The rotate and vertex tools on the select tool's test page (offscreen,
// zoom 100: 0.4 pixel per logical unit), with the objects their handles
// belong to.

#include "drawing/select/SelectTestSupport.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPolygon.h"

#include <cmath>
#include <initializer_list>

class ToolsFixture : public SelectFixture {
protected:
    // Detaches the current tool before the new one is built, then sets the page's mode to match.
    // Objects added later get the mode from their Add helper.
    template <class T> T* Use()
    {
        view->SetCurrentTool(nullptr);
        auto* t = new T(view.get());
        tool = t;
        view->SetCurrentTool(t);
        Page()->SetToolMode(t->GetToolId());
        return t;
    }

    kvoPolygon* AddPolygon(std::initializer_list<POINT> points, bool open, bool filled = true)
    {
        const std::vector<POINT> pts(points);
        auto* p = new kvoPolygon(view->GetViewport());
        p->SetPoints(pts.data(), int(pts.size()), view->GetViewport(), 0x311 | (open ? KVO_OPEN : 0));
        // An open polygon is filled as well unless the caller passes false; the flag and the brush
        // are set together.
        if (filled) {
            p->SetFlags(p->GetFlags() | KVO_DRAW_FILL);
            p->SetFillDraw(new kvoBrushDraw(RGB(0, 120, 200)));
        }
        Page()->AddChild(p);
        p->SetToolMode(tool->GetToolId());
        return p;
    }

    kvoLineText* AddLeader(std::initializer_list<POINT> points)
    {
        // The qualified name matters: this method hides the base one, and a plain call would
        // recurse without end.
        kvoLineText* leader = SelectFixture::AddLeader(points);
        leader->SetToolMode(tool->GetToolId());
        return leader;
    }

    kvoBalloon* AddBalloon(const RECT& body)
    {
        kvoBalloon* balloon = SelectFixture::AddBalloon(body);
        balloon->SetToolMode(tool->GetToolId());
        return balloon;
    }

    void Select(kvoGraphicObject* o) { view->SelectObject(o, FALSE); }

    static POINT Centre(kvoGraphicObject* o)
    {
        POINT c{0, 0};
        o->GetCenter(&c);
        return c;
    }
    static POINT Pt(kvoGraphicObject* o, int i)
    {
        POINT p{0, 0};
        o->GetPoint(&p, i);
        return p;
    }
    // The point `radius` units from c in the clock direction `degrees`
    // (0 at 12 o'clock, clockwise, y downwards).
    static POINT AtClock(const POINT& c, double degrees, double radius)
    {
        // With c at (200, 200) and radius 100, 0 degrees gives (200, 100) and 90 degrees gives
        // (300, 200). Rounding keeps tiny sine and cosine errors from shifting a point by one
        // unit.
        const double r = degrees * M_PI / 180.0;
        return POINT{c.x + int(std::lround(radius * std::sin(r))), c.y - int(std::lround(radius * std::cos(r)))};
    }
    bool IsHandleAt(POINT p)
    {
        // HitTest gets the address of the local copy, so the caller's point cannot change. A miss
        // counts as no handle.
        kvoGraphicObject* o = Page()->HitTest(&p);
        return o && (o->GetKind() & KVO_KIND_HANDLE_BIT);
    }
    // Both checks are needed: a change begun but not yet closed does not have to show up as an
    // undo step.
    bool NothingRecorded() { return !GetCareTaker().CanUndo() && !GetCareTaker().IsModifying(); }
};
