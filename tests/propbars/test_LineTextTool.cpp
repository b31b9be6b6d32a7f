/*
 * Drives the leader tool with simulated mouse and key input and checks what is left on the page,
 * in the undo history and as the current tool. A leader is clicked point by point, then finished
 * by a double click or a right press, after which its text is asked for. The session's script
 * object supplies the typed text or the cancel answer and counts the editor runs, so it must be
 * set before the leader is finished.
 */
#include "TextToolsSupport.h"

#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoLineTextTool.h"
#include "drawing/view/kvoTextTool.h"

class LineTextSession : public TextToolSession {
protected:
    kvoLineText* Leader() { return dynamic_cast<kvoLineText*>(Only()); }
    // Clicks every point; the last one with a double click.
    void DrawLeader(std::initializer_list<POINT> points)
    {
        Use<kvoLineTextTool>();
        // The list must hold at least one point, since the last one is taken out for the double
        // click.
        const POINT* last = points.end() - 1;
        for (const POINT* p = points.begin(); p != last; ++p)
            Click(*p);
        Hover(*last);
        DoubleClick(*last);
    }
};

TEST_F(LineTextSession, ALeaderAsksForItsTextAsOneStepAndHandsItsStyleOn)
{
    auto* proto = static_cast<kvoLineText*>(kvoObjectFactory::GetInstance()->FindPrototype(kvoLineText::KIND));
    // Set on the leader prototype so that it can be followed: the new leader is drawn with this
    // height, and the plain text drawn later must show 55 as well.
    proto->GetText()->GetTextDraw()->GetParams()->charHeight = 55;
    script.editText = "駅徒歩5分";
    DrawLeader({POINT{100, 100}, POINT{400, 300}});

    kvoLineText* leader = Leader();
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(Points(leader->GetLine()), (std::vector<POINT>{{100, 100}, {400, 300}}));
    ASSERT_NE(leader->GetText(), nullptr);
    EXPECT_EQ(Utf8(leader->GetText()->GetText()), "駅徒歩5分");
    EXPECT_TRUE(leader->GetText()->GetFlags() & KVO_VISIBLE);
    EXPECT_TRUE(leader->HasFlags(KVO_VISIBLE | KVO_LIVE | KVO_SELECTED));
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    EXPECT_TRUE(Holds(PageBytes(), "駅徒歩5分"));
    RECT box;
    leader->GetText()->GetBoundRect(&box);
    // The text has four full-width characters and a digit, so at a height of 55 it needs more than
    // 4 * 55 = 220.
    EXPECT_GT(box.right - box.left, 55 * 4) << "the box fits the typed text";

    script.editText = "次";
    Use<kvoTextTool>();
    DragOut(POINT{100, 1000}, POINT{700, 1400});
    auto* text = dynamic_cast<kvoText*>(Objects().back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->charHeight, 55);
    // The style travels to the text prototype, but the typed words must not, or the next text
    // would start with them.
    EXPECT_TRUE(TextPrototype()->GetTextDraw()->GetText().IsEmpty());
}

TEST_F(LineTextSession, ALeaderShorterThanTenMillimetresBothWaysGoes)
{
    struct Case {
        POINT end;
        bool stays;
    };
    // From (100, 100) the first end is 99 away on both axes and goes, although its diagonal is
    // about 140: the limit of 100 units, 10 mm, is per axis. Reaching it on one axis is enough to
    // stay.
    for (const Case c : {Case{{199, 199}, false}, Case{{200, 100}, true}, Case{{100, 200}, true}}) {
        SCOPED_TRACE(c.end.x * 1000 + c.end.y);
        Page()->RemoveAllChildren();
        // Page, undo history and run counter start afresh, so the counts below belong to this case
        // alone.
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        script.editRuns = 0;
        DrawLeader({POINT{100, 100}, c.end});
        EXPECT_EQ(Objects().size(), c.stays ? 1u : 0u);
        EXPECT_EQ(UndoSteps(), c.stays ? 1 : 0);
        // A leader that is too short never opens the text editor, and the tool stays active for
        // another try.
        EXPECT_EQ(script.editRuns, c.stays ? 1 : 0);
        EXPECT_EQ(ToolId(), c.stays ? KVO_TOOL_SELECT : KVO_TOOL_LINE_TEXT);
    }
}

TEST_F(LineTextSession, ACancelledTextKeepsTheLeaderWithAnEmptyText)
{
    script.editAnswer = IDCANCEL;
    DrawLeader({POINT{100, 100}, POINT{400, 100}, POINT{400, 500}});
    kvoLineText* leader = Leader();
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetLine()->GetPointCount(), 3);
    EXPECT_TRUE(leader->GetText()->GetText().IsEmpty());
    EXPECT_TRUE(leader->GetFlags() & KVO_SELECTED);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(LineTextSession, ARightPressFinishesButTheToolEndsAtTheNextRelease)
{
    script.editText = "A";
    Use<kvoLineTextTool>();
    Click(POINT{100, 100});
    Click(POINT{400, 300});
    Send(WM_RBUTTONDOWN, MK_RBUTTON, POINT{400, 300});
    ASSERT_NE(Leader(), nullptr);
    // The leader is already complete at the press; the switch to the select tool waits for the
    // button to come up.
    EXPECT_EQ(ToolId(), KVO_TOOL_LINE_TEXT);
    Release(POINT{400, 300});
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}

TEST_F(LineTextSession, BackspaceAndEscapeTakeTheLeaderBackAndKeepTheTool)
{
    Use<kvoLineTextTool>();
    Click(POINT{100, 100});
    Click(POINT{400, 300});
    Hover(POINT{600, 300});
    auto* tool = dynamic_cast<kvoLineTextTool*>(Tool());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->GetLineText(), nullptr);
    // The hovered position is not counted as a point until it is clicked.
    EXPECT_EQ(tool->GetLineText()->GetLine()->GetPointCount(), 2);

    ASSERT_TRUE(kvoRouteBackspace(view.get()));
    ASSERT_NE(tool->GetLineText(), nullptr);
    EXPECT_EQ(tool->GetLineText()->GetLine()->GetPointCount(), 1);
    EXPECT_EQ(tool->GetLineText()->GetVertexHandleCount(), 1);
    // Taking back the only point left removes the leader itself, not just the point.
    ASSERT_TRUE(kvoRouteBackspace(view.get()));
    EXPECT_EQ(tool->GetLineText(), nullptr);
    EXPECT_TRUE(Objects().empty());

    // The tool is still the same object, so the pointer above stays usable for a second leader.
    Click(POINT{100, 100});
    Click(POINT{400, 300});
    Hover(POINT{600, 300});
    Escape();
    EXPECT_EQ(tool->GetLineText(), nullptr);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(ToolId(), KVO_TOOL_LINE_TEXT);
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(LineTextSession, ALeaderInProgressGoesWithTheTool)
{
    Use<kvoLineTextTool>();
    Click(POINT{100, 100});
    Click(POINT{400, 300});
    // Changing tools in mid-drawing drops the unfinished leader without leaving an undo step
    // behind.
    Pick('S');
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(UndoSteps(), 0);
}
