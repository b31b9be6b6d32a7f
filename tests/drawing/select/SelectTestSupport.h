/*
 * Gives select tool tests a page, a tool and gesture helpers that call the tool's mouse handlers
 * directly. A test adds objects through the Add functions, acts with Press, Drag and Release, then
 * checks flags, bounds, Live or the bytes from Saved. Key states and message box answers come from
 * replaceable hooks, so neither the real keyboard nor a user plays a part. SetUp installs the
 * hooks and TearDown removes them before the base fixture is taken down.
 */
#pragma once

// A select tool on a real page view (offscreen, zoom 100: 0.4 pixel per
// logical unit), objects with solid fills so that their insides hit, the
// undo history fresh, message boxes answered by the test, and the bytes the
// document would save.

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/ViewTestSupport.h"
#include "drawing/view/kvoSelectTool.h"
#include "platform/io/CArchive.h"
#include "platform/io/CMemFile.h"
#include "platform/ui/MessageBox.h"

#include <initializer_list>
#include <string>
#include <vector>

inline BOOL NoKeysDown(UINT)
{
    return FALSE;
}

// For tests that need Alt held: pass it to SetKeyStateQuery in place of NoKeysDown, which the next
// SetUp puts back.
inline BOOL AltDown(UINT vk)
{
    return vk == VK_MENU;
}

class SelectFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        kvoResource::LoadCursors();
        Show(800, 600, 2100, 2970);
        view->SetZoom(100);
        tool = new kvoSelectTool(view.get());
        view->SetCurrentTool(tool);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        SetKeyStateQuery(&NoKeysDown);
        // The hook captures this, so TearDown has to clear it before the fixture is destroyed. It
        // reads boxAnswer at each call, so a test can change the answer between boxes.
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetKeyStateQuery(nullptr);
        view->SetCurrentTool(nullptr);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        ViewFixture::TearDown();
    }

    kvoPaper* Page() { return view->GetCurrentPage(); }

    kvoRect* AddRect(int l, int t, int r, int b, DWORD extra = 0)
    {
        const RECT rc{l, t, r, b};
        auto* o = new kvoRect(&rc, view->GetViewport(), 0x311 | extra);
        o->SetFillDraw(new kvoBrushDraw(RGB(200, 0, 0)));
        Page()->AddChild(o);
        return o;
    }

    kvoLineText* AddLeader(std::initializer_list<POINT> points)
    {
        auto* leader = new kvoLineText;
        const std::vector<POINT> pts(points);
        leader->SetPoints(pts.data(), int(pts.size()), view->GetViewport(), 0x311);
        Page()->AddChild(leader);
        return leader;
    }

    kvoBalloon* AddBalloon(const RECT& body)
    {
        // Only the balloon becomes a child of the page; its body rectangle is handed to the
        // balloon, so Live() lists one object and not two.
        auto* balloon = new kvoBalloon(view->GetViewport());
        balloon->SetBody(new kvoRect(&body, view->GetViewport(), 0x311), view->GetViewport(), 0x311);
        balloon->SetFillDraw(new kvoBrushDraw(RGB(255, 255, 200)));
        Page()->AddChild(balloon);
        return balloon;
    }

    // Live children of the page, bottom first.
    std::vector<kvoGraphicObject*> Live()
    {
        // Children without the live flag still count in GetChildCount, so an index here can differ
        // from the page's: with the middle one of three dead, the last is at 1 here but at 2 on
        // the page.
        std::vector<kvoGraphicObject*> out;
        for (int i = 0; i < Page()->GetChildCount(); ++i)
            if (Page()->GetChild(i)->GetFlags() & KVO_LIVE)
                out.push_back(Page()->GetChild(i));
        return out;
    }

    static RECT Bounds(kvoGraphicObject* o)
    {
        RECT r;
        o->GetBoundRect(&r);
        return r;
    }

    static bool Selected(kvoGraphicObject* o) { return o->GetFlags() & KVO_SELECTED; }

    // The document's stream as it would be saved now.
    std::vector<BYTE> Saved()
    {
        CMemFile mem;
        {
            // The inner block ends the archive's life before the length is read, so that bytes
            // still in its buffer reach the memory file.
            CArchive ar(&mem, CArchive::store);
            doc->Serialize(ar);
        }
        const UINT n = UINT(mem.GetLength());
        std::vector<BYTE> bytes(n);
        // Writing left the file position at the end, so it must go back to the start before
        // reading.
        mem.Seek(0, CFile::begin);
        mem.Read(bytes.data(), n);
        return bytes;
    }

    // Gestures in logical units, left button held between press and release.
    void Press(int x, int y, UINT flags = 0) { tool->OnLButtonDown(MK_LBUTTON | flags, x, y); }
    void Drag(int x, int y, UINT flags = 0) { tool->OnMouseMove(MK_LBUTTON | flags, x, y); }
    // Passes no MK_LBUTTON, since the button is already up when the release arrives.
    void Release(int x, int y, UINT flags = 0) { tool->OnLButtonUp(flags, x, y); }
    void Click(int x, int y, UINT flags = 0)
    {
        Press(x, y, flags);
        Release(x, y, flags);
    }

    kvoSelectTool* tool = nullptr;
    std::vector<MessageBoxCall> boxes;
    int boxAnswer = IDYES;
};
