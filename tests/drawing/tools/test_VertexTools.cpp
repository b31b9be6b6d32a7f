#include "ToolsTestSupport.h"

#include "drawing/view/kvoInsertVertexTool.h"
#include "drawing/view/kvoVertexTool.h"

class VertexToolTest : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        vertexTool = Use<kvoVertexTool>();
    }
    kvoVertexTool* vertexTool = nullptr;
};

TEST_F(VertexToolTest, PressOnAnEdgeInsertsAVertexAndDragsIt)
{
    struct Case {
        POINT release;
        POINT expected;
    } cases[] = {
        {{350, 40}, {350, 40}},   // dragged
        {{350, 100}, {350, 100}}, // let go where it was pressed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release.y);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        kvoPolygon* p = AddPolygon({{100, 100}, {600, 100}, {600, 500}}, true, false);
        Select(p); // a press on its edge selects it
        const auto before = Saved();
        Press(350, 102);
        EXPECT_TRUE(vertexTool->IsDragging());
        Drag(350, 70);
        Drag(c.release.x, c.release.y);
        Release(c.release.x, c.release.y);
        EXPECT_FALSE(vertexTool->IsDragging());
        EXPECT_EQ(view->GetDragMode(), KVO_DRAG_VERTEX);
        ASSERT_EQ(Live().size(), 1u);
        kvoGraphicObject* edited = Live()[0];
        EXPECT_NE(edited, p);
        ASSERT_EQ(edited->GetPointCount(), 4);
        EXPECT_EQ(Pt(edited, 1).x, c.expected.x);
        EXPECT_EQ(Pt(edited, 1).y, c.expected.y);
        EXPECT_EQ(Pt(edited, 2).x, 600);
        // Two steps: the insertion, then the drag.
        EXPECT_EQ(GetCareTaker().GetCurrentStep(), 1);
        EXPECT_FALSE(GetCareTaker().IsGrouping());
        EXPECT_TRUE(doc->IsModified());
        GetCareTaker().Undo();
        ASSERT_EQ(Live().size(), 1u);
        EXPECT_EQ(Live()[0]->GetPointCount(), 4);
        GetCareTaker().Undo();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(VertexToolTest, FirstVertexDroppedOnTheLastClosesAnUnfilledPolygon)
{
    kvoPolygon* p = AddPolygon({{100, 100}, {600, 100}, {600, 500}, {100, 500}, {150, 300}}, true);
    Select(p);
    Press(100, 100);
    Drag(120, 200);
    Drag(150, 300);
    Release(150, 300);
    ASSERT_EQ(Live().size(), 1u);
    kvoGraphicObject* closed = Live()[0];
    EXPECT_FALSE(closed->GetFlags() & KVO_OPEN);
    EXPECT_EQ(closed->GetPointCount(), 4);
    EXPECT_EQ(closed->GetFillDraw(), nullptr);
    EXPECT_EQ(Pt(closed, 0).x, 150);
    EXPECT_EQ(Pt(closed, 0).y, 300);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
}

TEST_F(VertexToolTest, LeaderLineGainsAVertexAndAGroupHandle)
{
    kvoLineText* leader = AddLeader({{200, 800}, {800, 800}, {1000, 1000}});
    const int handles = leader->GetVertexHandleCount();
    Press(500, 801);
    Drag(500, 700);
    Drag(500, 650);
    Release(500, 650);
    ASSERT_EQ(Live().size(), 1u);
    auto* edited = static_cast<kvoLineText*>(Live()[0]);
    EXPECT_NE(edited, leader);
    ASSERT_EQ(edited->GetLine()->GetPointCount(), 4);
    EXPECT_EQ(Pt(edited->GetLine(), 1).x, 500);
    EXPECT_EQ(Pt(edited->GetLine(), 1).y, 650);
    EXPECT_EQ(edited->GetVertexHandleCount(), handles + 1);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 1);
}

TEST_F(VertexToolTest, AKeyReleasedDuringADragRestoresTheSource)
{
    kvoPolygon* p = AddPolygon({{100, 100}, {600, 100}, {600, 500}, {100, 500}}, false);
    Select(p);
    const auto before = Saved();
    Press(600, 500);
    ASSERT_TRUE(vertexTool->IsDragging());
    Drag(650, 540);
    Drag(700, 600);
    tool->OnKeyUp('A', 1, 0);
    EXPECT_FALSE(vertexTool->IsDragging());
    // The release after the cancel changes nothing either.
    Release(700, 600);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0], p);
    EXPECT_TRUE(NothingRecorded());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Saved(), before);
}

TEST_F(VertexToolTest, PagesLockedObjectsAndFillsTakeNoVertex)
{
    AddPolygon({{100, 100}, {600, 100}, {600, 500}, {100, 500}}, false);
    kvoPolygon* locked = AddPolygon({{1000, 100}, {1500, 100}, {1500, 500}}, false);
    locked->SetFlags(locked->GetFlags() | KVO_LOCKED);
    const auto before = Saved();
    for (POINT p : {POINT{1800, 1800}, POINT{1250, 100}, POINT{350, 300}}) {
        Press(p.x, p.y);
        Release(p.x, p.y);
    }
    EXPECT_TRUE(NothingRecorded());
    EXPECT_EQ(Saved(), before);
    const POINT inside{350, 300}, empty{1800, 1800};
    EXPECT_EQ(tool->GetCursor(&inside), kvoResource::CursorVertexAdd);
    EXPECT_EQ(tool->GetCursor(&empty), nullptr);
    Select(Page()->GetChild(0));
    const POINT corner{600, 500};
    EXPECT_EQ(tool->GetCursor(&corner), kvoResource::CursorVertex);
}

// --- the insert-vertex tool -----------------------------------------------------------------------

class InsertVertexToolTest : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        view->SetCurrentTool(nullptr);
        insertTool = new kvoInsertVertexTool(view.get());
        view->SetCurrentTool(insertTool);
        tool = nullptr;
    }
    void ClickInsert(POINT p)
    {
        insertTool->OnLButtonDown(MK_LBUTTON, p.x, p.y);
        insertTool->OnLButtonUp(0, p.x, p.y);
    }
    kvoPolygon* AddShape(std::initializer_list<POINT> points, bool open)
    {
        const std::vector<POINT> pts(points);
        auto* p = new kvoPolygon(view->GetViewport());
        p->SetPoints(pts.data(), int(pts.size()), view->GetViewport(), 0x311 | (open ? KVO_OPEN : 0));
        p->SetFlags(p->GetFlags() | KVO_DRAW_FILL);
        p->SetFillDraw(new kvoBrushDraw(RGB(0, 120, 200)));
        Page()->AddChild(p);
        p->SetToolMode(KVO_TOOL_INSERT_VERTEX);
        return p;
    }
    kvoInsertVertexTool* insertTool = nullptr;
};

TEST_F(InsertVertexToolTest, AClickBesideAnEdgeInsertsWithinTwoUnitsOfDetour)
{
    struct Case {
        int offset;
        bool inserts;
    } cases[] = {{1, true}, {0, true}, {50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        view->SelectObject(AddShape({{100, 100}, {1100, 100}, {1100, 800}, {100, 800}}, false), FALSE);
        const auto before = Saved();
        const POINT at{600, 100 + c.offset};
        EXPECT_EQ(insertTool->GetCursor(&at), c.inserts ? kvoResource::CursorInsertVertex : nullptr);
        ClickInsert(at);
        ASSERT_EQ(Live().size(), 1u);
        if (!c.inserts) {
            EXPECT_EQ(Live()[0]->GetPointCount(), 4);
            EXPECT_TRUE(NothingRecorded());
            continue;
        }
        ASSERT_EQ(Live()[0]->GetPointCount(), 5);
        EXPECT_EQ(Pt(Live()[0], 1).x, at.x);
        EXPECT_EQ(Pt(Live()[0], 1).y, at.y);
        // Each insertion is one step of its own.
        EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
        EXPECT_TRUE(doc->IsModified());
        GetCareTaker().Undo();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(InsertVertexToolTest, TheClosingEdgeShowsTheCursorButOnlyAPolygonTakesTheVertex)
{
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        AddShape({{500, 100}, {500, 500}, {100, 500}, {100, 100}}, open);
        // Beside the end of the last edge: the outline is hit there, and
        // only the closing edge holds the point.
        const POINT closing{115, 101};
        EXPECT_EQ(insertTool->GetCursor(&closing), kvoResource::CursorInsertVertex);
        ClickInsert(closing);
        ASSERT_EQ(Live().size(), 1u);
        if (open) {
            EXPECT_EQ(Live()[0]->GetPointCount(), 4);
            EXPECT_TRUE(NothingRecorded());
        } else {
            ASSERT_EQ(Live()[0]->GetPointCount(), 5);
            EXPECT_EQ(Pt(Live()[0], 4).x, 115);
            EXPECT_EQ(Pt(Live()[0], 4).y, 101);
            EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
        }
    }
}
