/*
 * Each test gets its own window, frame, view and document from SetUp, and TearDown takes them
 * apart so that the view lets go of the document before it is destroyed. Tests put shapes on the
 * view's current page with the Add helpers, drive the view, and then read the page, the serialized
 * bytes or what the host noted. The key query, the screen metrics and the view's static hooks
 * reach beyond one fixture, so TearDown resets them for the next test.
 */
#pragma once

// The editing view inside a folder frame over a blank A4 document, on the
// fixed test screen, with a host that records what the view asks of the
// main frame.

#include "GuiApp.h"
#include "drawing/view/ViewTestSupport.h"

#include "app/qelView.h"
#include "controls/CFolderFrame.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRect.h"
#include "drawing/view/kvoSelectTool.h"
#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"
#include "platform/ui/ControlId.h"

#include <QScrollBar>

class RecordingHost : public qelViewHost {
public:
    void SendCommand(UINT id) override { sent.push_back(id); }
    void OnDeselect() override { ++deselects; }
    int SelectZoomEntry(const CString& text) override
    {
        zoomAsked.push_back(text);
        // The answer is 8 whatever the text is, so what the view asked for shows only in
        // zoomAsked.
        return 8;
    }
    void ShowPropertyBar() override { ++barUpdates; }
    void UpdatePropertyBar() override { ++barUpdates; }
    BOOL TakePaletteDrag() override
    {
        // Taking the flag clears it: a TRUE set by a test is handed out once and the next call
        // gets FALSE.
        const BOOL was = paletteDrag;
        paletteDrag = FALSE;
        return was;
    }
    CCmdUIRoute* GetCommandRoute() override { return route; }

    std::vector<UINT> sent;
    int deselects = 0;
    std::vector<CString> zoomAsked;
    int barUpdates = 0;
    BOOL paletteDrag = FALSE;
    CCmdUIRoute* route = nullptr;
};

// Reports each key as up, so a modifier held on the real keyboard cannot change a test's result.
inline BOOL NoKeyDown(UINT)
{
    return FALSE;
}

// A tool with another tool's id, for tools whose classes live elsewhere.
class StandInTool : public kvoSelectTool {
public:
    // The base constructor runs first and the two members are overwritten after it, so the tool
    // behaves as a select tool and differs only in its id and one-shot flag.
    StandInTool(kvoView* v, int id, BOOL oneShot = FALSE) : kvoSelectTool(v)
    {
        m_nToolId = id;
        m_bOneShot = oneShot;
    }
};

class ViewInFrame : public testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        UseTestScreen();
        UseDefaultPrototypes();
        kvoResource::LoadCursors();
        SetKeyStateQuery(&NoKeyDown);
        top = std::make_unique<QWidget>();
        top->resize(900, 700);
        frame = new CFolderFrame;
        // The factory also fills the view member, which the steps below depend on. The view gets
        // the address of host, so host must outlive it.
        frame->Create(top.get(), [this](QWidget* f) { return view = new qelView(f, &host); }, 0, 1);
        frame->resize(900, 700);
        frame->ShowBars(-1);
        top->show();
        doc = std::make_unique<kvoDocument>();
        doc->OnNewDocument();
        // A4 is 210 by 297 mm, so one logical unit is a tenth of a millimetre.
        const RECT a4{0, 0, 2100, 2970};
        doc->GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
        view->OnInitialUpdate(doc.get());
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        qelView::SetMenuPresenter(nullptr);
        qelView::SetCategoryLoader(nullptr);
        SetKeyStateQuery(nullptr);
        // The document goes before the window, so the view must drop its pointer while both still
        // exist.
        view->SetDocument(nullptr);
        doc.reset();
        top.reset();
        SetScreenMetrics(ScreenMetrics{});
    }

public:
    kvoPaper* Page() { return view->GetCurrentPage(); }
    kvoRect* AddRect(int l, int t, int r, int b, DWORD extra = 0)
    {
        const RECT rc{l, t, r, b};
        auto* o = new kvoRect(&rc, view->GetViewport(), 0x311 | extra);
        o->SetFillDraw(new kvoBrushDraw(RGB(200, 0, 0)));
        Page()->AddChild(o);
        return o;
    }
    kvoPolygon* AddPolygon(std::vector<POINT> pts, bool open, DWORD extra = 0)
    {
        auto* p = new kvoPolygon(view->GetViewport());
        // An open polygon carries KVO_OPEN from the start and gets no fill below.
        p->SetPoints(pts.data(), int(pts.size()), view->GetViewport(), 0x311 | (open ? KVO_OPEN : 0));
        if (!open)
            p->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 200)));
        Page()->AddChild(p);
        // Added to the flags the object has by now, so those set by SetPoints and AddChild are
        // kept.
        p->SetFlags(p->GetFlags() | extra);
        return p;
    }
    // Client pixels of a logical point.
    CPoint Px(int x, int y)
    {
        POINT p{x, y};
        CPoint out;
        view->LogicalToDevice(&out, &p);
        return out;
    }
    std::vector<BYTE> Saved()
    {
        CMemFile mem;
        {
            // The inner block ends the archive before the length is read, because its destructor
            // flushes what is still buffered.
            CArchive ar(&mem, CArchive::store);
            doc->Serialize(ar);
        }
        const UINT n = UINT(mem.GetLength());
        std::vector<BYTE> bytes(n);
        // Storing left the position at the end, so reading has to start over from 0.
        mem.Seek(0, CFile::begin);
        mem.Read(bytes.data(), n);
        return bytes;
    }
    static RECT Bounds(kvoGraphicObject* o)
    {
        RECT r;
        o->GetBoundRect(&r);
        return r;
    }
    // The live children of the page, in page order.
    std::vector<kvoGraphicObject*> Live()
    {
        std::vector<kvoGraphicObject*> out;
        for (int i = 0; i < Page()->GetChildCount(); ++i)
            if (Page()->GetChild(i)->HasFlags(KVO_LIVE | KVO_VISIBLE))
                out.push_back(Page()->GetChild(i));
        return out;
    }

protected:
    RecordingHost host;
    std::unique_ptr<QWidget> top;
    CFolderFrame* frame = nullptr;
    qelView* view = nullptr;
    std::unique_ptr<kvoDocument> doc;
};
