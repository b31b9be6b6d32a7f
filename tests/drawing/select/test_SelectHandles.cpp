/*
 * Drives the select tool through presses, drags and releases on handles: frame corners and edges,
 * polygon vertices, the centre handle and floor-plan corners. A gesture edits a copy of the
 * object; the release commits that copy as one undo step, while Esc or a release on the spot drops
 * it and leaves the original on the page. The tests therefore check the live objects, the page's
 * child count, the undo state and the saved bytes. The fixtures extend SelectFixture: one swaps in
 * a tool with another id, and two register palette services that supply floor-plan data and must
 * be in place before a plan is pressed.
 */
#include "SelectTestSupport.h"

#include "FloorPlanFixture.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoPaletteServices.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/qelQVTObject.h"
#include "drawing/view/qelToolTip.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A picture as the resize sees one: kind bit 0x100, and a drag that keeps
// no aspect ratio.
class FreePicture : public kvoRect {
public:
    FreePicture(const RECT* r, kvoViewport* vp) : kvoRect(r, vp, 0x311) { m_dwKind |= KVO_KIND_PICTURE_BIT; }
    // The drag edits a clone, so the kind is carried over here and the clone still counts as a
    // picture.
    FreePicture(const FreePicture& o) : kvoRect(o) { m_dwKind = o.m_dwKind; }
    kvoGraphicObject* Clone() override { return new FreePicture(*this); }
    // The base class runs first because the ratio is cleared afterwards; in the other order, a
    // ratio set by the base would win and the drag would keep its proportions.
    void BeginTrack(int mode, kvoGraphicObject* h) override
    {
        kvoRect::BeginTrack(mode, h);
        m_dDragRatio = 0.0;
    }
};

} // namespace

TEST_F(SelectFixture, CornerResizesItsObjectEdgeResizesTheSelection)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    kvoRect* b = AddRect(1000, 100, 1400, 400);
    Click(300, 250);
    Click(1200, 250, MK_SHIFT);
    const auto before = Saved();

    // Corner 4 of a: only a changes.
    Press(500, 400);
    // For a rectangle the drag mode is the index of the pressed frame handle: 4 is the bottom
    // right corner, 5 the middle of the right edge.
    EXPECT_EQ(view->GetDragMode(), 4);
    Drag(600, 450);
    // The rectangle keeps its proportions at a corner: 500 x 375.
    EXPECT_EQ(tool->GetCaption(), "サイズ変更 幅: 5.0㎝ 高さ: 3.7㎝"_sj);
    Release(600, 450);
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(Bounds(Live()[0]).right, 600);
    // The width grows from 400 to 500, so the height becomes 300 * 500 / 400 = 375 and the bottom
    // 100 + 375 = 475, not the pointer's 450. The caption cuts 37.5 mm down to 3.7 cm.
    EXPECT_EQ(Bounds(Live()[0]).bottom, 475);
    // The same pointer as before: a corner drag does not replace the other selected object with a
    // copy.
    EXPECT_EQ(Live()[1], b);
    // Steps count from 0, so 0 means that one step exists. The two selecting clicks recorded none.
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
    GetCareTaker().Redo();

    // Edge handle 5 (right middle): every selected object by the same index.
    kvoGraphicObject* a2 = Live()[0];
    Click(1200, 250, MK_SHIFT); // b back in the selection after the redo
    // Shift+click toggles. If b was still selected, the click above took it out and this one puts
    // it back.
    if (!Selected(b))
        Click(1200, 250, MK_SHIFT);
    ASSERT_TRUE(Selected(a2) && Selected(b));
    // The resized object spans 100 to 475 vertically, so its right middle handle lies at y 287.
    Press(600, 287);
    EXPECT_EQ(view->GetDragMode(), 5);
    Drag(700, 275);
    Release(700, 275);
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(Bounds(Live()[0]).right, 700);
    // The edge moves by the same distance in both objects, 1400 + 100 = 1500. Scaling b by a's
    // factor of 600 / 500 would have given 1480.
    EXPECT_EQ(Bounds(Live()[1]).right, 1500);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 1);
    (void)a;
}

TEST_F(SelectFixture, StretchingAPictureAsksFirst)
{
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // Both answers run in one fixture, so the history and the page are reset for each pass;
        // otherwise a step or picture from one pass could satisfy the checks of the next.
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        const RECT r{100, 100, 500, 400};
        auto* pic = new FreePicture(&r, view->GetViewport());
        Page()->AddChild(pic);
        Click(300, 100); // on its top edge
        ASSERT_TRUE(Selected(pic));
        const auto before = Saved();
        boxes.clear();
        // The answer has to be set before the gesture, because the question comes up while the
        // gesture is being handled.
        boxAnswer = answer;
        Press(500, 250);
        Drag(650, 250);
        Release(650, 250);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "画像ファイルの縦横比が変更されます。よろしいですか？"_sj);
        // The low four bits of a message box type hold the button set. The default button is a
        // separate bit, and with Yes and No the second button is No, so a bare Enter leaves the
        // picture as it was.
        EXPECT_EQ(boxes[0].type & 0xF, MB_YESNO);
        EXPECT_EQ(boxes[0].type & MB_DEFBUTTON2, MB_DEFBUTTON2);
        if (answer == IDNO) {
            EXPECT_EQ(Saved(), before);
            // Refusing has to take the stretched copy off the page, not merely hide it: one child
            // is left and the history stays empty.
            EXPECT_EQ(Page()->GetChildCount(), 1);
            EXPECT_FALSE(GetCareTaker().CanUndo());
            EXPECT_FALSE(doc->IsModified());
        } else {
            EXPECT_EQ(Bounds(Live()[0]).right, 650);
            EXPECT_TRUE(GetCareTaker().CanUndo());
        }
        // Either answer must end the gesture, or the next pointer move would carry on the old
        // resize.
        EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);
    }
}

TEST_F(SelectFixture, EscDuringAResizeRestoresThePage)
{
    kvoRect* a = AddRect(100, 100, 500, 400);
    Click(300, 250);
    Press(500, 400);
    Drag(800, 800);
    tool->OnKeyUp(VK_ESCAPE, 1, 0);
    // The copy made for the drag is gone, and the original still has its old right edge because
    // the drag never wrote to it.
    EXPECT_EQ(Page()->GetChildCount(), 1);
    EXPECT_EQ(Bounds(a).right, 500);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(GetCareTaker().CanUndo());
}

// --- vertices ----------------------------------------------------------------------------------

// The vertex and rotate tools derive from the select tool and inherit these
// gestures; the view shows an object's handles for its current tool's id.
class ToolWithId : public kvoSelectTool {
public:
    ToolWithId(kvoView* v, int id) : kvoSelectTool(v) { m_nToolId = id; }
};

class VertexFixture : public SelectFixture {
protected:
    // The fixture's tool pointer and the view's current tool change together, so that direct calls
    // such as BeginRotate and OnKeyUp reach the same tool as the gestures sent through the view.
    void UseToolId(int id)
    {
        tool = new ToolWithId(view.get(), id);
        view->SetCurrentTool(tool);
    }
    void SetUp() override
    {
        // The base SetUp comes first because UseToolId needs the view it creates.
        SelectFixture::SetUp();
        UseToolId(KVO_TOOL_VERTEX);
    }
    // Adds a polygon that is ready for a vertex drag without a selecting click: tool mode and
    // selected flag are set by hand. An open polyline differs just by the KVO_OPEN flag.
    kvoPolygon* AddPolygon(std::vector<POINT> pts, bool open)
    {
        auto* p = new kvoPolygon(view->GetViewport());
        p->SetPoints(pts.data(), int(pts.size()), view->GetViewport(), 0x311 | (open ? KVO_OPEN : 0));
        Page()->AddChild(p);
        p->SetToolMode(KVO_TOOL_VERTEX);
        p->SetFlags(p->GetFlags() | KVO_SELECTED);
        return p;
    }
    // Puts a centre handle at the object's current centre. An object that has one keeps it, so a
    // centre that was moved is not reset.
    void GiveCentreHandle(kvoGraphicObject* o)
    {
        if (o->GetCenterHandle())
            return;
        POINT c;
        o->GetCenter(&c);
        auto* h = new kvoHandle;
        h->Create(&c, view->GetViewport(), o, KVO_CENTER_HANDLE);
        o->SetCenterHandle(h);
    }
    static POINT Pt(kvoGraphicObject* o, int i)
    {
        POINT p;
        o->GetPoint(&p, i);
        return p;
    }
};

TEST_F(VertexFixture, VertexDragIsOneModifyStep)
{
    kvoPolygon* p = AddPolygon({{100, 100}, {600, 100}, {600, 500}, {100, 500}}, false);
    const auto before = Saved();
    Press(600, 500);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_VERTEX);
    Drag(650, 540);
    Drag(700, 560);
    Release(700, 560);
    ASSERT_EQ(Live().size(), 1u);
    kvoGraphicObject* edited = Live()[0];
    // The committed object is the edited copy, not the polygon that was pressed.
    EXPECT_NE(edited, p);
    EXPECT_EQ(Pt(edited, 2).x, 700);
    EXPECT_EQ(Pt(edited, 2).y, 560);
    // Two moves and a release make a single step, and the group opened for it must be closed by
    // now.
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    EXPECT_FALSE(GetCareTaker().IsGrouping());
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(VertexFixture, ClosingAnOpenPolylineDropsTheDuplicateVertex)
{
    AddPolygon({{100, 100}, {600, 100}, {600, 500}, {100, 500}, {150, 300}}, true);
    Press(150, 300);
    Drag(130, 200);
    Drag(100, 100);
    Release(100, 100);
    ASSERT_EQ(Live().size(), 1u);
    kvoGraphicObject* closed = Live()[0];
    EXPECT_FALSE(closed->GetFlags() & KVO_OPEN);
    // The last of the five points was dropped on the first, (100,100). Keeping both would leave an
    // edge of zero length, so one goes and four remain.
    EXPECT_EQ(closed->GetPointCount(), 4);
}

TEST_F(VertexFixture, ShiftAlignsTheVertexWithItsNearestNeighbourAxis)
{
    AddPolygon({{100, 100}, {200, 300}, {300, 120}, {200, 700}}, false);
    Press(200, 300);
    Drag(150, 250);
    Drag(110, 200, MK_SHIFT);
    Release(110, 200, MK_SHIFT);
    const POINT moved = Pt(Live()[0], 1);
    // The neighbours of vertex 1 are (100,100) and (300,120). From (110,200) the distance to x 100
    // is 10, to y 120 it is 80, to y 100 it is 100 and to x 300 it is 190. The smallest wins, so x
    // becomes 100 and y stays 200.
    EXPECT_EQ(moved.x, 100);
    EXPECT_EQ(moved.y, 200);
    EXPECT_EQ(kvoSelectTool::AlignToAxis(110, 200, 100, 100).x, 100);
    // Here the horizontal line is nearer, 5 against 190, so y is the coordinate that snaps.
    EXPECT_EQ(kvoSelectTool::AlignToAxis(110, 105, 300, 100).y, 100);
}

TEST_F(VertexFixture, CancelledOrIdleVertexDragsLeaveNoCopyAndNoOpenStep)
{
    kvoPolygon* p = AddPolygon({{100, 100}, {600, 100}, {600, 500}, {100, 500}}, false);
    const auto before = Saved();
    // Esc in the middle.
    Press(600, 500);
    Drag(700, 600);
    tool->OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Page()->GetChildCount(), 1);
    EXPECT_EQ(Page()->GetChild(0), p);
    EXPECT_FALSE(GetCareTaker().IsGrouping());
    // The button is still down when Esc is pressed, so its release arrives later and must not
    // commit anything.
    Release(700, 600);
    // A press and release on the spot.
    Click(600, 500);
    EXPECT_EQ(Page()->GetChildCount(), 1);
    EXPECT_FALSE(GetCareTaker().IsGrouping());
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Saved(), before);
}

// --- rotation by the centre handle ---------------------------------------------------------------

TEST_F(VertexFixture, CentreHandleRotationCommitsOneStep)
{
    kvoPolygon* p = AddPolygon({{100, 100}, {500, 100}, {500, 300}, {100, 300}}, false);
    UseToolId(KVO_TOOL_ROTATE);
    GiveCentreHandle(p);
    // Taken after the centre handle is added, so that both saves include it and undo can be
    // compared byte for byte.
    const auto before = Saved();
    // The creation tools start it; the select tool's dispatch carries it on.
    // Pressed right of the centre (3 o'clock) and turned to 6 o'clock.
    tool->BeginRotate(MK_LBUTTON, 305, 200);
    ASSERT_EQ(view->GetDragMode(), KVO_DRAG_ROTATE);
    Drag(400, 250);
    Drag(300, 400);
    Release(300, 400);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_NE(Live()[0], p);
    EXPECT_TRUE(Live()[0]->GetFlags() & KVO_VISIBLE);
    // A quarter turn: 400 x 200 becomes 200 x 400.
    const RECT r = Bounds(Live()[0]);
    // The turned corners are rounded to whole units, hence the tolerance of 2.
    EXPECT_NEAR(r.right - r.left, 200, 2);
    EXPECT_NEAR(r.bottom - r.top, 400, 2);
    EXPECT_FALSE(GetCareTaker().IsGrouping());
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(VertexFixture, RotationReleasedOnTheSpotOrCancelledLeavesNoHiddenCopy)
{
    kvoPolygon* p = AddPolygon({{100, 100}, {500, 100}, {500, 300}, {100, 300}}, false);
    UseToolId(KVO_TOOL_ROTATE);
    GiveCentreHandle(p);
    const auto before = Saved();
    tool->BeginRotate(MK_LBUTTON, 300, 200);
    Release(300, 200);
    EXPECT_EQ(Page()->GetChildCount(), 1);
    EXPECT_FALSE(GetCareTaker().IsGrouping());

    tool->BeginRotate(MK_LBUTTON, 300, 200);
    Drag(300, 100);
    tool->OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Page()->GetChildCount(), 1);
    EXPECT_EQ(Page()->GetChild(0), p);
    // Being on the page is not enough: the original must also be visible and live, or the object
    // would seem to have vanished.
    EXPECT_TRUE(p->HasFlags(KVO_VISIBLE | KVO_LIVE));
    EXPECT_FALSE(GetCareTaker().IsGrouping());
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Saved(), before);
}

// --- floor plans -------------------------------------------------------------------------------------

namespace {

// A floor-plan object as the palettes will make it: a group of kind
// 0x400043 whose current floor is its first child.
class PlanDouble : public kvoGroup {
public:
    PlanDouble(const RECT* r, kvoViewport* vp) : kvoGroup(r, vp, 0x311) { m_dwKind = 0x400043; }
    // The clone must keep the plan kind, since the resize works on a clone and goes on treating it
    // as a plan.
    PlanDouble(const PlanDouble& o) : kvoGroup(o) { m_dwKind = o.m_dwKind; }
    kvoGraphicObject* Clone() override { return new PlanDouble(*this); }
};

class PlanPalettes : public kvoPaletteServices {
public:
    kvoGraphicObject* CreateFloorPlanObject(kvoViewport*, kvoImagePool*, DWORD) override { return nullptr; }
    void UpdateFloorPlanScale(kvoGraphicObject*) override { ++scaleUpdates; }
    BOOL IsSymbolToolBar(CWnd*) override { return FALSE; }
    int GetPaletteToolId(CWnd*) override { return 0; }
    BOOL GetPreviewWindow(CWnd*, BOOL*, RECT*) override { return FALSE; }
    int GetCategorySelection(CWnd*) override { return 0; }
    void SetPendingFloorPlanCategory(const CString& text) override { pending = text; }
    // Reports the real size whatever the drawn size is. The scale is this size divided by the
    // drawn width: 105000 over 1000 units is 1:105.
    BOOL GetFloorPlanSize(kvoGraphicObject*, int* w, int* h) override
    {
        *w = planW;
        *h = planH;
        return TRUE;
    }
    // Needs a group with at least one child; PlanFixture::SetUp adds the floor as child 0.
    kvoGraphicObject* GetFloorPlanCurrentFloor(kvoGraphicObject* plan) override
    {
        return static_cast<kvoGroup*>(plan)->GetChild(0);
    }
    int planW = 105000, planH = 105000, scaleUpdates = 0;
    CString pending;
};

} // namespace

class PlanFixture : public SelectFixture {
protected:
    void SetUp() override
    {
        SelectFixture::SetUp();
        SetPaletteServices(&palettes);
        const RECT r{0, 0, 1000, 1000};
        plan = new PlanDouble(&r, view->GetViewport());
        auto* floor = new kvoRect(&r, view->GetViewport(), 0x311);
        floor->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 200)));
        plan->AddChild(floor);
        // The floor was added after the group was built, so the group's box is recomputed before
        // the plan is used.
        plan->RecalcBounds();
        Page()->AddChild(plan);
        plan->SetFlags(plan->GetFlags() | KVO_SELECTED);
    }
    void TearDown() override
    {
        // The base TearDown runs while the palettes are still registered; the pointer is then
        // cleared before the member it points to is destroyed.
        SelectFixture::TearDown();
        SetPaletteServices(nullptr);
    }
    PlanPalettes palettes;
    PlanDouble* plan = nullptr;
};

TEST_F(PlanFixture, ScaleIsRoundedToFivesAndSnapsToTheListedNeighbours)
{
    Press(1000, 1000);
    ASSERT_EQ(view->GetDragMode(), 104);
    ASSERT_NE(tool->GetCurrentHandle(), nullptr);
    EXPECT_DOUBLE_EQ(tool->GetScaleFactorX(), 1.0);
    // The handle being dragged belongs to the working copy, so its parent is that copy and not the
    // fixture's plan.
    kvoGraphicObject* copy = tool->GetCurrentHandle()->GetParent();

    // Rounding goes to the nearest multiple of 5: 102 becomes 100, while 103 becomes 105.
    for (auto [w, n] : {std::pair{102000, 100}, {103000, 105}, {105000, 105}}) {
        palettes.planW = w;
        EXPECT_EQ(tool->GetPlanScale(copy), n) << w;
    }
    // 1:105 lies between 100 and 110; the earlier wins: 1:90, 1:100, 1:110
    // give 1166, 1050 and 954 units; the fine list 1:95 (1105) instead of 1:90.
    palettes.planW = palettes.planH = 105000;
    struct Case {
        UINT flags;
        int pointer, expected;
    };
    // The candidate nearest to the pointer is taken: 1040 is 10 away from 1050, and 900 is 54 away
    // from 954. Sizes are cut to whole units, as in 105000 / 90 = 1166.67, which gives 1166.
    for (const Case& c : {Case{0, 1040, 1050}, Case{0, 1200, 1166}, Case{0, 900, 954}, Case{MK_SHIFT, 1200, 1105},
                          Case{MK_SHIFT, 1060, 1050}}) {
        const POINT s = tool->SnapToPlanScale(c.flags, c.pointer, c.pointer, copy);
        EXPECT_EQ(s.x, c.expected) << c.pointer;
        EXPECT_EQ(s.y, c.expected) << c.pointer;
    }

    Drag(1180, 1180);
    ASSERT_NE(tool->GetSizeTip(), nullptr);
    EXPECT_TRUE(tool->GetSizeTip()->isVisible());
    EXPECT_GT(palettes.scaleUpdates, 0);
    Release(1180, 1180);
    EXPECT_EQ(tool->GetSizeTip(), nullptr);
    ASSERT_EQ(Live().size(), 1u);
    // The pointer stopped at 1180, but the plan takes the size of 1:90.
    EXPECT_EQ(Bounds(Live()[0]).right, 1166);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
}

TEST_F(PlanFixture, TipShowsTheRoundedScale)
{
    palettes.planW = palettes.planH = 102000;
    Press(1000, 1000);
    const POINT corner{1000, 1000};
    tool->ShowScaleTip(0, &corner);
    ASSERT_NE(tool->GetSizeTip(), nullptr);
    EXPECT_EQ(tool->GetSizeTip()->GetText(), "縮尺 1：100"_sj);
    EXPECT_EQ(tool->GetSizeTip()->GetId(), 500u);
    // Esc has to remove the tip along with the working copy.
    tool->OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(tool->GetSizeTip(), nullptr);
    EXPECT_EQ(Page()->GetChildCount(), 1);
}

TEST_F(PlanFixture, MovingOnePlanHandsItsCategoryToThePalette)
{
    // A non-empty start value is needed: without it the text would be empty even if the press
    // never called the palette.
    palettes.pending = "x";
    Press(500, 500);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_MOVE);
    EXPECT_TRUE(palettes.pending.IsEmpty()); // the double keeps no category text
    tool->OnKeyUp(VK_ESCAPE, 1, 0);
}

// --- pressing the centre handle with the select tool ---------------------------------------------

TEST_F(VertexFixture, CentreHandlePressedAndLetGoChangesNothingAndADragMovesTheCentre)
{
    kvoRect* p = AddRect(100, 100, 500, 300);
    p->SetFlags(p->GetFlags() | KVO_SELECTED);
    GiveCentreHandle(p);
    const auto before = Saved();
    const POINT kCentre{300, 200};
    // The rest depends on this: at the centre the page must find the handle and not the rectangle
    // under it, or the press would start an ordinary move.
    ASSERT_EQ(Page()->HitTest(&kCentre), p->GetCenterHandle());

    // Let go on the spot: no step, no modified mark, the object as it was.
    Press(300, 200);
    Release(300, 200);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_NONE);
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_FALSE(GetCareTaker().IsGrouping());
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0], p);
    EXPECT_EQ(Saved(), before);

    // Dragged: the turning centre follows the pointer, in one step.
    Press(300, 200);
    Drag(360, 240);
    Release(360, 240);
    ASSERT_EQ(Live().size(), 1u);
    kvoHandle* centre = Live()[0]->GetCenterHandle();
    ASSERT_TRUE(centre);
    POINT c;
    centre->GetCenter(&c);
    EXPECT_EQ(c.x, 360);
    EXPECT_EQ(c.y, 240);
    EXPECT_TRUE(doc->IsModified());
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
}

// --- a real floor plan ------------------------------------------------------------------------------

class RealPlanFixture : public SelectFixture {
protected:
    // Writes a plan file under the folder named by BRINKELT_ROOT, which must be set, and loads it
    // at 1:100. The 12000 by 9000 plan is then 1200 by 900 units on the page, which is where the
    // test presses its corner.
    void SetUp() override
    {
        SelectFixture::SetUp();
        SetPaletteServices(&services);
        const std::string path = std::string(std::getenv("BRINKELT_ROOT")) + "/rooms.qvt";
        floorplan::WriteBytes(path, floorplan::QvtBytes(12000, 9000));
        plan = qelQVTObject::CreateFromFile(path.c_str(), view->GetViewport(), pictures.GetImagePool(), 100);
        // A fatal failure in SetUp skips the test body, so the tests can use plan without checking
        // it.
        ASSERT_TRUE(plan);
        Page()->AddChild(plan);
        plan->SetFlags(plan->GetFlags() | KVO_SELECTED);
    }
    void TearDown() override
    {
        SelectFixture::TearDown();
        SetPaletteServices(nullptr);
    }
    qelFloorPlanServices services;
    kvoDocument pictures;
    qelQVTObject* plan = nullptr;
};

TEST_F(RealPlanFixture, ACornerDragShowsTheScaleAndKeepsThePlansProportions)
{
    Press(1200, 900);
    ASSERT_EQ(view->GetDragMode(), 104);
    Drag(1500, 1000, MK_SHIFT);
    Drag(1700, 1000, MK_SHIFT);
    ASSERT_NE(tool->GetSizeTip(), nullptr);
    EXPECT_TRUE(tool->GetSizeTip()->isVisible());
    const CString tip = tool->GetSizeTip()->GetText();
    // Just the fixed beginning is compared; the number after it is checked below through the
    // object's scale.
    EXPECT_EQ(CString(tip.Left(int(strlen("縮尺 1："_sj.GetString())))), "縮尺 1："_sj) << tip.GetString();
    Release(1700, 1000, MK_SHIFT);
    ASSERT_EQ(Live().size(), 1u);
    qelQVTObject* resized = AsFloorPlan(Live()[0]);
    ASSERT_TRUE(resized);
    const RECT r = Bounds(resized);
    EXPECT_GT(r.right - r.left, 1200);
    // The pointer's own box has a ratio of 1000 / 1700, about 0.59, so 0.75 shows that the plan's
    // 900 / 1200 was kept although Shift was down.
    EXPECT_NEAR(double(r.bottom - r.top) / double(r.right - r.left), 0.75, 0.01) << "Shift frees no plan";
    // The scale is stored as a fraction, and its inverse can fall just short of a whole number, so
    // it is rounded and not truncated.
    const int n = int(std::lround(1.0 / resized->GetScale()));
    EXPECT_EQ(n % 10, 0);
    // A larger drawing means a smaller denominator than the initial 100.
    EXPECT_LT(n, 100);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0) << "one step";
}
