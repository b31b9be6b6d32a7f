#pragma once

// Scripted sessions on a real offscreen page view at one pixel per logical
// unit, so that the points a test names are the points the tools receive.
// After every left release the session does what the editing view does: a
// tool whose one-shot flag is set gives way to the select tool.

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoToolPicker.h"
#include "drawing/view/ViewTestSupport.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ShapesSession : public testing::Test {
protected:
    void SetUp() override
    {
        UseTestScreen();
        if (kvoObjectFactory::GetInstance()->GetPrototypeCount() == 0)
            kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        view = std::make_unique<kvoView>();
        view->setFrameShape(QFrame::NoFrame);
        doc = std::make_unique<kvoDocument>();
        doc->OnNewDocument();
        const RECT r{0, 0, 2100, 2970};
        doc->GetCanvas()->GetCurrentPage()->SetPaperRect(&r);
        view->resize(800, 600);
        view->SetDocument(doc.get());
        view->show();
        // 0.4 pixel per unit at zoom 100: zoom 250 is one pixel per unit.
        view->SetZoom(250);
        view->ScrollToPosition(CPoint(0, 0));
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        SetScreenMetrics(ScreenMetrics{});
    }

    kvoPaper* Page() { return view->GetCurrentPage(); }
    int ToolId() { return view->GetCurrentToolId(); }
    kvoMouseTool* Tool() { return view->GetCurrentTool(); }
    void Pick(char key) { ASSERT_TRUE(kvoPickToolForKey(view.get(), UINT(key))); }
    int UndoSteps() { return GetCareTaker().GetCurrentStep() + 1; }

    void Send(UINT message, UINT flags, POINT logical)
    {
        POINT p = logical;
        CPoint pixel;
        view->LogicalToDevice(&pixel, &p);
        view->DispatchMouse(message, flags, pixel);
    }
    void Press(POINT p, UINT flags = 0) { Send(WM_LBUTTONDOWN, flags | MK_LBUTTON, p); }
    void Drag(POINT p, UINT flags = 0) { Send(WM_MOUSEMOVE, flags | MK_LBUTTON, p); }
    void Hover(POINT p, UINT flags = 0) { Send(WM_MOUSEMOVE, flags, p); }
    void Release(POINT p, UINT flags = 0)
    {
        Send(WM_LBUTTONUP, flags, p);
        kvoEndOneShotTool(view.get());
    }
    void Click(POINT p, UINT flags = 0)
    {
        Press(p, flags);
        Release(p, flags);
    }
    void DoubleClick(POINT p)
    {
        Click(p);
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
        Release(p);
    }
    // A drag from a to b through the middle.
    void DragOut(POINT a, POINT b, UINT flags = 0)
    {
        Press(a, flags);
        Drag(POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, flags);
        Drag(b, flags);
        Release(b, flags);
    }
    // Escape as the editing view routes it: the tool's cancel on the key
    // going down, the tool's own key-up after.
    void Escape()
    {
        kvoRouteEscape(view.get());
        view->DispatchKeyUp(VK_ESCAPE, 1, 0);
    }

    // The live children of the page.
    std::vector<kvoGraphicObject*> Objects()
    {
        std::vector<kvoGraphicObject*> out;
        for (int i = 0; i < Page()->GetChildCount(); ++i)
            if (kvoGraphicObject* o = Page()->GetChild(i); o && (o->GetFlags() & KVO_LIVE))
                out.push_back(o);
        return out;
    }
    kvoGraphicObject* Only()
    {
        const auto all = Objects();
        return all.size() == 1 ? all[0] : nullptr;
    }
    static RECT Bounds(kvoGraphicObject* o)
    {
        // The corners: ellipses and rounded rectangles draw inside them.
        RECT r;
        o->GetGeometry()->GetBoundRect(&r);
        return r;
    }
    static std::vector<POINT> Points(kvoGraphicObject* o)
    {
        std::vector<POINT> out;
        for (int i = 0; i < o->GetPointCount(); ++i) {
            POINT p;
            o->GetPoint(&p, i);
            out.push_back(p);
        }
        return out;
    }

    std::unique_ptr<kvoView> view;
    std::unique_ptr<kvoDocument> doc;
};

inline bool operator==(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& os, const POINT& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
