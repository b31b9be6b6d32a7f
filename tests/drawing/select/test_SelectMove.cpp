/*
 * Checks selecting and moving with the select tool: clicks, modifier clicks, the rubber band,
 * stepping through a stack with Alt, move, copy, grid snapping, locked objects and cursors. A drag
 * shows a working copy beside the original; the release either replaces the original with it or,
 * with Ctrl, keeps both, and Esc removes the copy. The tests follow this through the child count,
 * which includes objects that are no longer live, and through Live(), which leaves those out.
 * Doubles for the shell and output services stand in for the dialogs and have to be unregistered
 * before they go out of scope.
 */
#include "SelectTestSupport.h"

#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoShellServices.h"

TEST_F(SelectFixture, ClickSelectsAloneAndLeavesNoCopyNorStep)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    kvoRect* b = AddRect(1000, 1000, 1400, 1300);
    // b starts out selected so that the click on a has something to deselect.
    b->SetFlags(b->GetFlags() | KVO_SELECTED);
    const auto before = Saved();

    Click(300, 250);
    EXPECT_TRUE(Selected(a));
    EXPECT_FALSE(Selected(b));
    EXPECT_EQ(Page()->GetChildCount(), 2);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(tool->GetWorkingList().GetCount(), 0);
    // The lengths alone are compared here; the selection has passed from b to a between the two
    // saves.
    EXPECT_EQ(Saved().size(), before.size());

    // Clicking the empty page deselects everything.
    Click(1800, 2500);
    EXPECT_FALSE(Selected(a));
}

TEST_F(SelectFixture, ShiftOrCtrlClickAddsThenRemovesAtTheRelease)
{
    for (UINT modifier : {MK_SHIFT, MK_CONTROL}) {
        SCOPED_TRACE(modifier);
        view->DeselectAll();
        kvoRect* a = AddRect(100, 100, 500, 400);
        kvoRect* b = AddRect(1000, 1000, 1400, 1300);
        Click(300, 250);
        Click(1200, 1100, modifier);
        EXPECT_TRUE(Selected(a));
        EXPECT_TRUE(Selected(b));
        Press(1200, 1100, modifier);
        // The press cannot take b out yet, because the same press may turn out to be the start of
        // a drag of the selection.
        EXPECT_TRUE(Selected(b)); // still, until the release
        Release(1200, 1100, modifier);
        EXPECT_FALSE(Selected(b));
        EXPECT_TRUE(Selected(a));
        // The second modifier uses the same positions, so the page is emptied to keep its clicks
        // from hitting old objects.
        Page()->RemoveChild(a, 1);
        Page()->RemoveChild(b, 1);
    }
}

TEST_F(SelectFixture, MoveIsOneStepAndUndoGivesTheSavedBytesBack)
{
    AddRect(50, 50, 150, 150);
    kvoRect* a = AddRect(100, 100, 500, 400);
    AddRect(1500, 1500, 1600, 1600);
    Click(300, 250);
    const auto before = Saved();

    Press(300, 250);
    Drag(400, 300);
    Drag(457, 350);
    Release(457, 350);

    // The page holds four objects now, but the moved source is no longer live and does not count.
    ASSERT_EQ(Live().size(), 3u);
    kvoGraphicObject* moved = Live()[1];
    EXPECT_NE(moved, a);
    // The source stays on the page without its live flag, which lets undo bring it back.
    EXPECT_FALSE(a->GetFlags() & KVO_LIVE);
    // The copy takes the source's place in the stacking order.
    EXPECT_EQ(Page()->IndexOfChild(moved), Page()->IndexOfChild(a) + 1);
    const RECT r = Bounds(moved);
    // The pointer went from (300,250) to (457,350), so the left edge is 100 + 157 and the top 100
    // + 100.
    EXPECT_EQ(r.left, 257);
    EXPECT_EQ(r.top, 200);
    EXPECT_TRUE(Selected(moved));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    EXPECT_NE(Saved(), before);

    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(GetCareTaker().CanUndo());
    GetCareTaker().Redo();
    EXPECT_EQ(Bounds(Live()[1]).left, 257);
}

TEST_F(SelectFixture, DragInsideTheDeadZoneIsAClick)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    kvoRect* b = AddRect(1000, 1000, 1400, 1300);
    Click(300, 250);
    Click(1200, 1100, MK_SHIFT);
    // 5 logical units are 2 pixels at zoom 100.
    Press(300, 250);
    Drag(305, 255);
    Release(305, 255);
    // No copy may be left behind, although the pointer did move between press and release.
    EXPECT_EQ(Page()->GetChildCount(), 2);
    EXPECT_EQ(Bounds(a).left, 100);
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_TRUE(Selected(a) && Selected(b)); // a plain press keeps a multiple selection
}

TEST_F(SelectFixture, CtrlAtTheReleaseCopies)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    Click(300, 250);
    Press(300, 250);
    // Ctrl was up at the press and goes down during the drag; what counts is its state at the
    // release.
    Drag(600, 250, MK_CONTROL);
    EXPECT_EQ(tool->GetView()->viewport()->cursor().shape(), kvoResource::CursorCopy->shape());
    Release(600, 250, MK_CONTROL);

    ASSERT_EQ(Live().size(), 2u);
    // Unlike a move, a copy leaves the source live, and just the selection passes to the new
    // object.
    EXPECT_EQ(Live()[0], a);
    EXPECT_EQ(Bounds(a).left, 100);
    EXPECT_FALSE(Selected(a));
    EXPECT_EQ(Bounds(Live()[1]).left, 400);
    EXPECT_TRUE(Selected(Live()[1]));
    GetCareTaker().Undo();
    EXPECT_EQ(Live().size(), 1u);
}

TEST_F(SelectFixture, EscDuringAMoveRestoresThePageAndLeavesTheDocumentUnmodified)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    Click(300, 250);
    const auto before = Saved();
    Press(300, 250);
    Drag(700, 650);
    // During the drag the page holds the original and its working copy.
    EXPECT_EQ(Page()->GetChildCount(), 2);
    tool->OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Page()->GetChildCount(), 1);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);
    EXPECT_EQ(Bounds(a).left, 100);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_EQ(Saved(), before);
    Release(700, 650); // the release after Esc does nothing more
    EXPECT_EQ(Page()->GetChildCount(), 1);
}

TEST_F(SelectFixture, ReadoutTruncatesToWholeMillimetresAndShiftConstrains)
{
    AddRect(100, 100, 500, 400);
    Click(300, 250);
    Press(300, 250);
    Drag(457, 259);
    // The move is 157 by 9 units, 15.7 mm by 0.9 mm. Cutting to whole millimetres gives 15 and 0,
    // shown as 1.5 and 0.0 cm.
    EXPECT_EQ(tool->GetCaption(), "移動 移動距離 X:1.5㎝ Y:0.0㎝"_sj);
    // An exact diagonal with Shift moves vertically.
    Drag(400, 350, MK_SHIFT);
    EXPECT_EQ(tool->GetCaption(), "移動 移動距離 X:0.0㎝ Y:1.0㎝"_sj);
    Release(400, 350, MK_SHIFT);
    const RECT r = Bounds(Live()[0]);
    // The x part of the move is dropped altogether, so the left edge is back at 100 and not at the
    // 257 of the earlier drag.
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(tool->GetCaption(), tool->GetRestingCaption());
}

TEST_F(SelectFixture, SnappingAppliesAtTheReleaseThroughTheBestCorner)
{
    doc->GetCanvas()->SetGridPitch(50); // a 10 mm grid
    view->SetViewFlags(view->GetViewFlags() | KVO_VIEW_SNAP_TO_GRID);
    AddRect(100, 100, 530, 420);
    Click(300, 250);
    Press(300, 250);
    Drag(333, 262);
    EXPECT_EQ(Bounds(tool->GetWorkingList().GetAt(0)).left, 133); // not while dragging
    Release(333, 262);
    // Corners (133,112) (133,432) (563,432) (563,112) snap by (17,-12)
    // (17,18) (-13,18) (-13,-12); the last is no larger in both axes.
    const RECT r = Bounds(Live()[0]);
    // The corner (563,112) moves by (-13,-12) to (550,100). The object shifts as a whole and keeps
    // its size, so its left edge ends at 133 - 13 = 120, off the grid.
    EXPECT_EQ(r.right, 550);
    EXPECT_EQ(r.top, 100);
}

TEST_F(SelectFixture, RubberBandReplacesTheSelection)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    kvoRect* b = AddRect(1000, 1000, 1400, 1300);
    kvoRect* c = AddRect(2000, 100, 2050, 150);
    // c lies outside the band and starts out selected, which shows that the band replaces the
    // selection and does not add to it.
    c->SetFlags(c->GetFlags() | KVO_SELECTED);
    Press(50, 50);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_RUBBER_BAND);
    Drag(600, 600);
    Drag(1100, 1100);
    Release(1100, 1100);
    EXPECT_TRUE(Selected(a));
    EXPECT_TRUE(Selected(b)); // an edge crosses the band
    EXPECT_FALSE(Selected(c));
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);

    // A band touching nothing leaves nothing selected.
    Press(1700, 2000);
    Drag(1900, 2200);
    Release(1900, 2200);
    EXPECT_FALSE(Selected(a) || Selected(b) || Selected(c));
    // Changing the selection is not an edit and leaves nothing to undo.
    EXPECT_FALSE(GetCareTaker().CanUndo());
}

TEST_F(SelectFixture, AltClicksStepUpThroughTheStackAndWrap)
{
    kvoRect* bottom = AddRect(100, 100, 900, 900);
    kvoRect* middle = AddRect(200, 200, 800, 800);
    kvoRect* top = AddRect(300, 300, 700, 700);
    // The walk starts from the selected object. The three rectangles all cover (500,500), so the
    // clicks go from middle to top, wrap round to bottom and come back to middle.
    middle->SetFlags(middle->GetFlags() | KVO_SELECTED);
    SetKeyStateQuery(&AltDown);
    Click(500, 500);
    EXPECT_TRUE(Selected(top));
    EXPECT_FALSE(Selected(middle) || Selected(bottom));
    Click(500, 500);
    EXPECT_TRUE(Selected(bottom));
    EXPECT_FALSE(Selected(middle) || Selected(top));
    Click(500, 500);
    EXPECT_TRUE(Selected(middle));
    EXPECT_EQ(Page()->GetChildCount(), 3);
}

namespace {

// Passes logging, page thumbnails and tooltips on to the services it wraps, records the guidance
// calls, and answers the rest with fixed values. The wrapped object is not owned and must outlive
// this one.
class GuidanceShell : public kvoShellServices {
public:
    explicit GuidanceShell(kvoShellServices* inner) : m_inner(inner) {}
    void WriteLog(const char* t) override { m_inner->WriteLog(t); }
    CDib* CreatePageThumbnail(CView* v, kvoGraphicObject* p, int cx, int cy) override
    {
        return m_inner->CreatePageThumbnail(v, p, cx, cy);
    }
    kvoViewInterface* GetActiveKvoView() override { return nullptr; }
    void RefreshWaitDialog() override {}
    BOOL LoadIndexFile(const char*, kvoImageList*, const char*) override { return FALSE; }
    kvoImageList* GetTextureList() override { return nullptr; }
    kvoImageList* GetPatternList() override { return nullptr; }
    CString GetProgramFolder() override { return CString(); }
    CString GetExtractFolder() override { return CString(); }
    void ClearExtractFolder() override {}
    void RefreshFontsForPrinter() override {}
    BOOL GetAddBlankFlag() override { return FALSE; }
    void SetAddBlankFlag(BOOL) override {}
    int GetAddBlankLen() override { return 5; }
    void SetAddBlankLen(int) override {}
    BOOL GetFitToPaper() override { return FALSE; }
    void SetFitToPaper(BOOL) override {}
    int GetOldImageMode() override { return 0; }
    int GetPrintMode() override { return 0; }
    void LoadGuidanceFlag() override { ++loads; }
    void SaveGuidanceFlag() override { ++saves; }
    BOOL GetGuidanceFlag() override { return guidance; }
    void SetGuidanceFlag(BOOL on) override { guidance = on; }
    int GetTwoColorFlag() override { return 0; }
    void InsertObjectAt(UINT, int, int, kvoGraphicObject*) override {}
    void ReloadFavoriteCategories() override {}
    void PostViewCommand(UINT) override {}
    void SetKeepToolOnce(BOOL) override {}
    kvoText* GetLastCreatedText() override { return nullptr; }
    void SetLastCreatedText(kvoText*) override {}
    void SetInPlaceEditorFlag(BOOL) override {}
    kvoDocument* GetDocument() override { return nullptr; }
    void UpdateStatusBar() override {}
    void UpdateGuidanceMenu() override { ++menuUpdates; }
    CWnd* GetCurrentPaletteBar() override { return nullptr; }
    int RunBannerDialog(CWnd*, kvoBannerParam*, BOOL*) override { return IDCANCEL; }
    kvoToolTipWindow* NewToolTip() override { return m_inner->NewToolTip(); }

    // Guidance is on at the start, so that the first press on a locked object brings up the
    // message.
    BOOL guidance = TRUE;
    int loads = 0, saves = 0, menuUpdates = 0;

private:
    kvoShellServices* m_inner;
};

class LockedDialog : public kvoOutputServices {
public:
    BOOL RunItemLockedMessage() override
    {
        ++shown;
        // The return value is the state of the box's "do not show again" choice; TRUE makes the
        // tool turn the guidance off and save it.
        return dontShowAgain;
    }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues*) override { return IDCANCEL; }
    int RunEditTextDialog(CWnd*, CString*) override { return IDCANCEL; }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}
    int shown = 0;
    BOOL dontShowAgain = TRUE;
};

} // namespace

TEST_F(SelectFixture, LockedObjectsAreSelectedWithGuidanceButNeverMovedOrResized)
{
    // The wrapper takes the services registered at this moment, so it has to be built before it is
    // registered itself.
    GuidanceShell shell(GetShellServices());
    LockedDialog dialog;
    SetShellServices(&shell);
    SetOutputServices(&dialog);

    kvoRect* locked = AddRect(100, 100, 500, 400, KVO_LOCKED);
    Press(300, 250);
    EXPECT_TRUE(Selected(locked));
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_FALSE(shell.guidance); // the box asked not to show it again
    EXPECT_EQ(shell.saves, 1);
    EXPECT_EQ(shell.menuUpdates, 1);
    Drag(700, 700);
    Release(700, 700);
    // A locked object gets no working copy, even though the drag goes far beyond the dead zone.
    EXPECT_EQ(Page()->GetChildCount(), 1);
    EXPECT_EQ(Bounds(locked).left, 100);

    // With the guidance off, no dialog; a handle press does nothing.
    Click(300, 250);
    EXPECT_EQ(dialog.shown, 1);
    Press(500, 400);
    // Corner (500,400) belongs to a selected object, yet the lock keeps the press from starting a
    // resize.
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);
    Release(520, 420);
    EXPECT_EQ(Bounds(locked).right, 500);
    EXPECT_FALSE(GetCareTaker().CanUndo());

    // Both doubles are locals registered by address, so they must be unregistered before the test
    // returns. The checks above are EXPECTs for that reason too: an ASSERT would return early and
    // skip these lines.
    SetShellServices(nullptr);
    SetOutputServices(nullptr);
}

TEST_F(SelectFixture, CursorsFollowWhatIsUnderThePointer)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    const POINT inside{300, 250}, nothing{1500, 2500};
    // Nothing is selected yet, so the pointer over the object still gives the arrow; after the
    // click the same point gives the move cursor.
    EXPECT_EQ(tool->GetCursor(&inside), kvoResource::CursorArrow);
    Click(300, 250);
    EXPECT_EQ(tool->GetCursor(&inside), kvoResource::CursorMove);
    EXPECT_EQ(tool->GetCursor(&nothing), kvoResource::CursorArrow);
    const POINT corner{100, 100};
    EXPECT_EQ(tool->GetCursor(&corner), kvoResource::CursorSizeNWSE);
    // Over frame handle 0 of a rectangle turned by 90 degrees.
    a->Rotate(90);
    // A quarter turn carries the top left handle to another corner, so the resize direction
    // changes to the other diagonal.
    EXPECT_EQ(tool->GetHandleCursor(a->GetFrameHandle(0)), kvoResource::CursorSizeNESW);
    kvoHandle centre;
    const POINT c{300, 250};
    // The handle is given a as its parent but is not attached to it, which is enough for asking
    // its cursor.
    centre.Create(&c, view->GetViewport(), a, KVO_CENTER_HANDLE);
    EXPECT_EQ(tool->GetHandleCursor(&centre), kvoResource::CursorRotate);
}

TEST_F(SelectFixture, TheCopyCursorStaysForTheWholeCtrlDrag)
{
    AddRect(100, 100, 500, 400);
    Click(300, 250);
    Press(300, 250);
    for (int x : {400, 450, 500, 560}) {
        Drag(x, 250, MK_CONTROL);
        EXPECT_EQ(tool->GetView()->viewport()->cursor().shape(), kvoResource::CursorCopy->shape()) << x;
        const POINT p{x, 250};
        // The cursor shown and the tool's own answer are checked separately: if they differed, the
        // pointer would flicker between two shapes during the drag.
        EXPECT_EQ(tool->GetCursor(&p), kvoResource::CursorCopy) << "the view asks the tool at every move";
    }
    Release(560, 250, MK_CONTROL);
    const POINT after{560, 250};
    // The copy cursor belongs to the drag and must not remain once the button is up.
    EXPECT_NE(tool->GetCursor(&after), kvoResource::CursorCopy);
}
