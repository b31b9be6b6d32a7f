#include "ToolsTestSupport.h"

#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoRotateTool.h"
#include "drawing/view/kvoToolPicker.h"
#include "platform/image/CDibImage.h"

#include <QCursor>

namespace {

// A small bitmap that reports the size of a large one: the rotate tool
// looks at the reported size only.
class SizedPicture : public CDibImage {
public:
    SizedPicture(int w, int h) : m_size(w, h) { m_dib.Create(8, 8, 24); }
    CSize GetDimensions() override { return m_size; }
    CBaseImage* Clone() const override { return new SizedPicture(m_size.cx, m_size.cy); }

private:
    CSize m_size;
};

} // namespace

class RotateToolTest : public ToolsFixture {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        Use<kvoRotateTool>();
    }

    // A selected 400 x 200 rectangle about (300, 200), turned by `angle`.
    kvoRect* AddTurnedRect(int angle)
    {
        kvoRect* r = AddRect(100, 100, 500, 300);
        if (angle)
            r->Rotate(angle);
        r->SetToolMode(KVO_TOOL_ROTATE);
        Select(r);
        return r;
    }

    // The right-middle frame handle, wherever the turn put it.
    static POINT RightHandle(kvoGraphicObject* o)
    {
        POINT c{0, 0};
        o->GetFrameHandle(5)->GetCenter(&c);
        return c;
    }

    // Presses the handle and drags it `turn` degrees clockwise about the
    // centre, far out so the angle is exact.
    void TurnBy(kvoGraphicObject* o, POINT handle, double turn, UINT flags)
    {
        const POINT c = Centre(o);
        const double from = kvoLibrary::GetLineAngle(c, handle);
        Press(handle.x, handle.y, flags);
        Drag(AtClock(c, from + turn / 2, 1000).x, AtClock(c, from + turn / 2, 1000).y, flags);
        const POINT to = AtClock(c, from + turn, 1000);
        Drag(to.x, to.y, flags);
    }
};

TEST_F(RotateToolTest, TurnsInStepsRoundedDownFromTheObjectsAngle)
{
    struct Case {
        int start;
        double turn;
        UINT flags;
        int angle;
        const char* caption;
    } cases[] = {
        {0, 44, 0, 30, "回転: 330度"},
        {0, 44, MK_SHIFT, 40, "回転: 320度"},
        {7, 44, 0, 45, "回転: 315度"},
        {0, 90, 0, 90, "回転: 270度"},
        {0, -20, 0, 330, "回転: 30度"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.turn << " flags " << c.flags);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        Use<kvoRotateTool>();
        kvoRect* r = AddTurnedRect(c.start);
        TurnBy(r, RightHandle(r), c.turn, c.flags);
        EXPECT_EQ(tool->GetCaption(), CStringFromUtf8(c.caption));
        EXPECT_TRUE(tool->IsBarControlsOff());
        Release(tool->GetCurrentPoint().x, tool->GetCurrentPoint().y, c.flags);
        ASSERT_EQ(Live().size(), 1u);
        EXPECT_NE(Live()[0], r);
        EXPECT_EQ(int(Live()[0]->GetRotationAngle()), c.angle);
        EXPECT_TRUE(Live()[0]->GetFlags() & KVO_VISIBLE);
        EXPECT_EQ(tool->GetCaption(), "回転"_sj);
        EXPECT_FALSE(tool->IsBarControlsOff());
        EXPECT_TRUE(tool->IsOneShot());
        EXPECT_EQ(view->GetDragMode(), KVO_DRAG_ROTATE);
    }
}

TEST_F(RotateToolTest, ShiftPressedDuringTheDragTakesEffectAtOnce)
{
    kvoRect* r = AddTurnedRect(0);
    TurnBy(r, RightHandle(r), 44, 0);
    ASSERT_EQ(tool->GetCaption(), "回転: 330度"_sj);
    // The key re-runs the move where the pointer is.
    CPoint pixel;
    POINT at = tool->GetCurrentPoint();
    view->LogicalToDevice(&pixel, &at);
    QCursor::setPos(view->viewport()->mapToGlobal(QPoint(pixel.x, pixel.y)));
    tool->OnKeyDown(VK_SHIFT, 1, 0);
    EXPECT_EQ(tool->GetCaption(), "回転: 320度"_sj);
    tool->OnKeyUp(VK_SHIFT, 1, 0);
    EXPECT_EQ(tool->GetCaption(), "回転: 330度"_sj);
    Release(at.x, at.y);
    EXPECT_EQ(int(Live()[0]->GetRotationAngle()), 30);
}

TEST_F(RotateToolTest, ATurnIsOneStepThatUndoRestores)
{
    AddTurnedRect(0);
    const auto before = Saved();
    TurnBy(Page()->GetChild(0), RightHandle(Page()->GetChild(0)), 90, 0);
    Release(tool->GetCurrentPoint().x, tool->GetCurrentPoint().y);
    EXPECT_EQ(GetCareTaker().GetCurrentStep(), 0);
    EXPECT_FALSE(GetCareTaker().IsGrouping());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(int(Live()[0]->GetRotationAngle()), 90);
    GetCareTaker().Undo();
    EXPECT_EQ(Saved(), before);
}

TEST_F(RotateToolTest, PressLetGoOrEscLeavesPageHistoryAndModifiedFlag)
{
    kvoRect* r = AddTurnedRect(0);
    const auto before = Saved();
    const POINT h = RightHandle(r);

    Press(h.x, h.y);
    Release(h.x, h.y);
    EXPECT_TRUE(NothingRecorded());
    EXPECT_EQ(Page()->GetChildCount(), 1);

    Select(r);
    TurnBy(r, h, 60, 0);
    tool->OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_ROTATE);
    EXPECT_FALSE(tool->IsBarControlsOff());
    Release(tool->GetCurrentPoint().x, tool->GetCurrentPoint().y);

    EXPECT_TRUE(NothingRecorded());
    ASSERT_EQ(Page()->GetChildCount(), 1);
    EXPECT_EQ(Page()->GetChild(0), r);
    EXPECT_TRUE(r->HasFlags(KVO_VISIBLE | KVO_LIVE));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Saved(), before);
}

TEST_F(RotateToolTest, BalloonAndLeaderHandlesNeverTurn)
{
    kvoBalloon* balloon = AddBalloon(RECT{100, 100, 500, 300});
    kvoLineText* leader = AddLeader({{800, 800}, {1000, 900}, {1200, 800}});
    // The rotate mode greys their handles out; with the handles of another
    // mode live under the pointer the tool still refuses them.
    for (int mode : {KVO_TOOL_ROTATE, KVO_TOOL_SELECT}) {
        for (kvoGraphicObject* o : {static_cast<kvoGraphicObject*>(balloon), static_cast<kvoGraphicObject*>(leader)}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << o->GetKind());
            GetCareTaker().Initialize(nullptr, nullptr, nullptr);
            o->SetToolMode(mode);
            Select(o);
            kvoHandle* handle = o == balloon ? o->GetFrameHandle(0) : o->GetVertexHandle(0);
            ASSERT_TRUE(handle);
            POINT h;
            handle->GetCenter(&h);
            if (mode == KVO_TOOL_SELECT) {
                ASSERT_TRUE(IsHandleAt(h));
                EXPECT_EQ(tool->GetCursor(&h), kvoResource::CursorArrow);
                const auto before = Saved();
                TurnBy(o, h, 90, 0);
                Release(tool->GetCurrentPoint().x, tool->GetCurrentPoint().y);
                EXPECT_TRUE(NothingRecorded());
                EXPECT_EQ(Saved(), before);
            } else {
                TurnBy(o, h, 90, 0);
                Release(tool->GetCurrentPoint().x, tool->GetCurrentPoint().y);
                for (kvoGraphicObject* live : Live())
                    EXPECT_EQ(int(live->GetRotationAngle()), 0);
                if (GetCareTaker().CanUndo())
                    GetCareTaker().Undo(); // it was moved instead
            }
        }
    }
}

TEST_F(RotateToolTest, PicturesLargerThan4096InBothSidesAreRefused)
{
    struct Case {
        int w, h;
        bool turns;
    } cases[] = {{4097, 4097, false}, {4097, 4096, true}, {4096, 4097, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        while (Page()->GetChildCount() > 0)
            Page()->RemoveChild(Page()->GetChild(0), 1);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        doc->SetModifiedFlag(FALSE);
        boxes.clear();
        Use<kvoRotateTool>();
        auto* picture = new kvoImage(doc->GetImagePool(), nullptr, view->GetViewport());
        ASSERT_TRUE(picture->SetImage(doc->GetImagePool(), new SizedPicture(c.w, c.h), FALSE));
        const RECT rc{100, 100, 500, 300};
        picture->SetRect(&rc, view->GetViewport(), 0x311);
        Page()->AddChild(picture);
        picture->SetToolMode(KVO_TOOL_ROTATE);
        Select(picture);
        TurnBy(picture, RightHandle(picture), 90, 0);
        Release(tool->GetCurrentPoint().x, tool->GetCurrentPoint().y);
        if (c.turns) {
            EXPECT_TRUE(boxes.empty());
            ASSERT_EQ(Live().size(), 1u);
            EXPECT_EQ(int(Live()[0]->GetRotationAngle()), 90);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "画像サイズが大きいため回転に失敗しました。"_sj);
            EXPECT_TRUE(NothingRecorded());
            ASSERT_EQ(Live().size(), 1u);
            EXPECT_EQ(Live()[0], picture);
            EXPECT_EQ(int(picture->GetRotationAngle()), 0);
            EXPECT_FALSE(doc->IsModified());
        }
    }
}

TEST_F(RotateToolTest, PressOnAnObjectSelectsItAndShiftTakesItOut)
{
    AddRect(100, 100, 500, 300);
    AddRect(800, 100, 1200, 300);
    // A click copies nothing, so the two stay the page's objects.
    auto a = [&] { return Live()[0]; };
    auto b = [&] { return Live()[1]; };
    Select(b());
    Click(300, 200);
    EXPECT_TRUE(Selected(a()));
    EXPECT_FALSE(Selected(b()));
    EXPECT_TRUE(tool->IsOneShot());
    Click(1000, 200, MK_SHIFT);
    EXPECT_TRUE(Selected(a()) && Selected(b()));
    Click(1000, 200, MK_SHIFT);
    EXPECT_TRUE(Selected(a()));
    EXPECT_FALSE(Selected(b()));
    // A press on a selected object drags it.
    Press(300, 200);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_MOVE);
    const POINT in{300, 200};
    EXPECT_EQ(tool->GetCursor(&in), kvoResource::CursorMove);
    Drag(350, 250);
    Drag(400, 300);
    Release(400, 300);
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(Bounds(Live()[0]).left + Bounds(Live()[1]).left, 200 + 800);
    EXPECT_EQ(view->GetDragMode(), KVO_DRAG_ROTATE);
    const POINT empty{1500, 1500};
    EXPECT_EQ(tool->GetCursor(&empty), kvoResource::CursorArrow);
}

// The picker's wiring: T picks the tool, every release hands over to the
// select tool, a turn included.
TEST_F(RotateToolTest, EveryReleaseReturnsToTheSelectTool)
{
    kvoRect* r = AddRect(100, 100, 500, 300);
    const POINT h{500, 200};
    enum Gesture { kClickObject, kClickPage, kTurn };
    for (Gesture g : {kClickObject, kClickPage, kTurn}) {
        SCOPED_TRACE(int(g));
        ASSERT_TRUE(kvoPickToolForKey(view.get(), 'T'));
        tool = static_cast<kvoSelectTool*>(view->GetCurrentTool());
        ASSERT_EQ(tool->GetToolId(), KVO_TOOL_ROTATE);
        if (g == kClickObject)
            Click(300, 200);
        else if (g == kClickPage)
            Click(1500, 1500);
        else {
            r = static_cast<kvoRect*>(Live()[0]);
            Select(r);
            TurnBy(r, h, 90, 0);
            Release(tool->GetCurrentPoint().x, tool->GetCurrentPoint().y);
        }
        kvoEndOneShotTool(view.get());
        EXPECT_EQ(view->GetCurrentTool()->GetToolId(), KVO_TOOL_SELECT);
    }
    EXPECT_EQ(int(Live()[0]->GetRotationAngle()), 90);
    tool = static_cast<kvoSelectTool*>(view->GetCurrentTool());
}
