/*
 * Plays scripted drags and dialog answers through the text, title and balloon tools, then checks
 * the page, the undo count and the tool left active. A test fills in `script`, picks a tool with
 * Use and calls DragOut. The answers have to be set before the drag, because the editor or dialog
 * runs within it. Styles travel from one object to the next, so some tests read a prototype or
 * draw a second object to see what was handed on.
 */
#include "TextToolsSupport.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/view/kvo2DBannerTool.h"
#include "drawing/view/kvoBalloonTool.h"
#include "drawing/view/kvoTextTool.h"

namespace {

const RECT kDragged{100, 100, 700, 400};

// Gives null both for a banner with no fill draw and for one whose fill draw is of another type,
// since dynamic_cast yields null in either case.
kvoBannerParam* StyleOf(kvoGraphicObject* banner)
{
    auto* draw = dynamic_cast<kvo2DBannerDraw*>(banner->GetFillDraw());
    return draw ? draw->GetStyle() : nullptr;
}

} // namespace

class TextToolDirections : public TextToolSession, public testing::WithParamInterface<int> {};

TEST_P(TextToolDirections, TheTypedTextBecomesANewTextAsOneUndoStep)
{
    // The tool itself is told no direction. The new text has to take it from the prototype, so
    // this must happen before the drag.
    TextPrototype()->GetTextDraw()->SetDirection(GetParam());
    Use<kvoTextTool>();
    ASSERT_EQ(ToolId(), KVO_TOOL_TEXT);
    script.editText = "物件名";
    // Dragged backwards, from the bottom right corner to the top left, so the tool also has to
    // cope with a start point beyond its end point.
    DragOut(POINT{kDragged.right, kDragged.bottom}, POINT{kDragged.left, kDragged.top});

    auto* text = dynamic_cast<kvoText*>(Only());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetKind(), KVO_KIND_TEXT);
    EXPECT_EQ(Utf8(text->GetText()), "物件名");
    EXPECT_EQ(Utf8(text->GetTextDraw()->GetText()), "物件名");
    EXPECT_EQ(text->GetTextDraw()->GetParams()->direction, GetParam());
    EXPECT_FALSE(Bounds(text) == kDragged) << "the frame fits the text";
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    EXPECT_EQ(shell.GetLastCreatedText(), text);
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(script.editRuns, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Holds(PageBytes(), "物件名"));

    kvoUndoStep(view.get());
    EXPECT_TRUE(Objects().empty());
}

INSTANTIATE_TEST_SUITE_P(Writing, TextToolDirections, testing::Values(0, 90),
                         [](const auto& info) { return info.param ? "Vertical" : "Horizontal"; });

TEST_F(TextToolSession, AnEmptyOrCancelledTextLeavesNothing)
{
    struct Case {
        int answer;
        const char* typed;
    };
    // The cancelled case carries real text on purpose: it shows that the answer alone discards the
    // object. Both cases share one session, so anything left by the first would also show up in
    // the second.
    for (const Case c : {Case{IDOK, ""}, Case{IDCANCEL, "物件名"}}) {
        SCOPED_TRACE(c.answer);
        script.editAnswer = c.answer;
        script.editText = c.typed;
        Use<kvoTextTool>();
        DragOut(POINT{100, 100}, POINT{700, 400});
        EXPECT_TRUE(Objects().empty());
        EXPECT_EQ(UndoSteps(), 0);
        EXPECT_EQ(shell.GetLastCreatedText(), nullptr);
        EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
        EXPECT_FALSE(input->isVisible());
    }
}

TEST_F(TextToolSession, OfAnEmptyAndAFilledTextOnlyTheSecondStays)
{
    // No text is scripted for this first drag, so it has to leave neither an object nor an undo
    // step. Otherwise Only() and the count of 1 below would fail.
    Use<kvoTextTool>();
    DragOut(POINT{100, 100}, POINT{700, 400});
    script.editText = "B";
    Use<kvoTextTool>();
    DragOut(POINT{100, 600}, POINT{700, 900});
    auto* text = dynamic_cast<kvoText*>(Only());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Utf8(text->GetText()), "B");
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(TextToolSession, ATextFrameNeedsTenUnitsEachWay)
{
    script.editText = "A";
    Use<kvoTextTool>();
    // The drag is 60 wide but only 5 high. One side under ten is enough to reject it, and the
    // editor is not even opened.
    DragOut(POINT{200, 200}, POINT{260, 205});
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(script.editRuns, 0);
}

TEST_F(TextToolSession, ATitleIsVerticalWhenNotWiderThanHigh)
{
    struct Case {
        RECT drag;
        int horizontal;
    };
    // Width is compared with height: 600 by 200 is horizontal, 200 by 600 vertical, and the 300 by
    // 300 square counts as vertical. The last drag, 11 by 5, would be too low for a text frame.
    const Case cases[] = {
        {RECT{100, 100, 700, 300}, 1},
        {RECT{100, 100, 300, 700}, 0},
        {RECT{100, 100, 400, 400}, 0},
        {RECT{200, 200, 211, 205}, 1}, // tiny titles are made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal);
        // Clears the page so that Only() finds just this round's title. The undo steps of earlier
        // rounds remain, which is why the count is compared with `before` and not with 1.
        Page()->RemoveAllChildren();
        script.bannerChange = [](kvoBannerParam* style) { style->shape = 3; };
        Use<kvo2DBannerTool>();
        ASSERT_EQ(ToolId(), KVO_TOOL_BANNER);
        const int before = UndoSteps();
        DragOut(POINT{c.drag.left, c.drag.top}, POINT{c.drag.right, c.drag.bottom});
        // This is the value the dialog was shown, so the direction must be settled from the drag
        // before the dialog opens.
        EXPECT_EQ(script.bannerSeenHorizontal, c.horizontal);
        kvoGraphicObject* banner = Only();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->GetKind(), KVO_KIND_BANNER);
        EXPECT_EQ(Bounds(banner), c.drag);
        ASSERT_NE(StyleOf(banner), nullptr);
        EXPECT_EQ(StyleOf(banner)->horizontal, c.horizontal);
        EXPECT_EQ(StyleOf(banner)->shape, 3);
        EXPECT_FALSE(banner->GetFlags() & KVO_LOCKED);
        EXPECT_EQ(UndoSteps(), before + 1);
        EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    }
    // The next title starts with what was chosen.
    EXPECT_EQ(StyleOf(kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_BANNER))->shape, 3);
}

TEST_F(TextToolSession, ATitleWithThePositionLockIsLocked)
{
    script.bannerLock = TRUE;
    Use<kvo2DBannerTool>();
    DragOut(POINT{100, 100}, POINT{700, 300});
    ASSERT_NE(Only(), nullptr);
    EXPECT_TRUE(Only()->GetFlags() & KVO_LOCKED);
}

TEST_F(TextToolSession, ACancelledTitleSelectsWhatLiesUnderTheRelease)
{
    kvoGraphicObject* rect = Add(KVO_KIND_RECT, RECT{600, 250, 900, 500});
    script.bannerAnswer = IDCANCEL;
    Use<kvo2DBannerTool>();
    // The release point (700, 300) lies inside the rectangle, which spans 600 to 900 across and
    // 250 to 500 down, while the start point (100, 100) lies outside. Selecting by the start would
    // therefore miss it.
    DragOut(POINT{100, 100}, POINT{700, 300});
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_TRUE(rect->GetFlags() & KVO_SELECTED);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}

struct BalloonCase {
    int body;
    int toolId;
};

class BalloonBodies : public TextToolSession, public testing::WithParamInterface<BalloonCase> {};

TEST_P(BalloonBodies, ABalloonTakesTheDialogsTextStyleAndHandsItOn)
{
    const BalloonCase c = GetParam();
    script.textChange = [](TextDrawParams* p) {
        p->charHeight = 77;
        p->style = 3;
    };
    script.textColour = RGB(200, 10, 20);
    Use<kvoBalloonTool>(c.body);
    ASSERT_EQ(ToolId(), c.toolId);
    DragOut(POINT{100, 100}, POINT{700, 400});

    auto* balloon = dynamic_cast<kvoBalloon*>(Only());
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(script.textSeenBalloon);
    ASSERT_NE(balloon->GetBody(), nullptr);
    // The number given to the tool comes back unchanged as the kind of the balloon's body.
    EXPECT_EQ(balloon->GetBody()->GetKind(), DWORD(c.body));
    ASSERT_NE(balloon->GetText(), nullptr);
    EXPECT_EQ(balloon->GetText()->GetTextDraw()->GetParams()->charHeight, 77);
    EXPECT_EQ(balloon->GetText()->GetTextDraw()->GetColor(), RGB(200, 10, 20));
    EXPECT_EQ(balloon->GetText()->GetFillDraw(), nullptr);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
    EXPECT_TRUE(balloon->GetFlags() & KVO_SELECTED);

    // The next text starts in the balloon's style.
    script.editText = "次";
    Use<kvoTextTool>();
    DragOut(POINT{100, 1000}, POINT{700, 1400});
    // The balloon is still on the page, so the new text is taken from the end of the list instead
    // of through Only().
    auto* text = dynamic_cast<kvoText*>(Objects().back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->charHeight, 77);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->style, 3);
}

// The tool ids double as test names, so they must differ from case to case; gtest does not accept
// duplicate names within a suite.
INSTANTIATE_TEST_SUITE_P(Kinds, BalloonBodies,
                         testing::Values(BalloonCase{3, KVO_TOOL_BALLOON_RECT},
                                         BalloonCase{0x10803, KVO_TOOL_BALLOON_ROUND_RECT},
                                         BalloonCase{0x11003, KVO_TOOL_BALLOON_ELLIPSE}),
                         [](const auto& info) { return std::to_string(info.param.toolId); });

TEST_F(TextToolSession, ACancelledBalloonLeavesNothing)
{
    script.textAnswer = IDCANCEL;
    Use<kvoBalloonTool>(0x11003);
    DragOut(POINT{100, 100}, POINT{700, 400});
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(ToolId(), KVO_TOOL_SELECT);
}
