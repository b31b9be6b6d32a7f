#include "ShapesTestSupport.h"

TEST_F(ShapesSession, KeysPickEachToolAndUndoTakesBackWhatItMade)
{
    const std::pair<char, int> keys[] = {
        {'S', KVO_TOOL_SELECT}, {'R', KVO_TOOL_RECT},     {'O', KVO_TOOL_ROUND_RECT}, {'E', KVO_TOOL_ELLIPSE},
        {'L', KVO_TOOL_LINE},   {'P', KVO_TOOL_POLYLINE}, {'G', KVO_TOOL_POLYGON},    {'C', KVO_TOOL_CHORD},
        {'I', KVO_TOOL_STEP},   {'A', KVO_TOOL_ARC},
    };
    for (const auto& [key, id] : keys) {
        Pick(key);
        EXPECT_EQ(ToolId(), id) << key;
    }
    EXPECT_FALSE(kvoPickToolForKey(view.get(), 'Q'));
    EXPECT_EQ(ToolId(), KVO_TOOL_ARC);

    Pick('R');
    DragOut(POINT{100, 100}, POINT{300, 300});
    Pick('L');
    DragOut(POINT{100, 500}, POINT{300, 500});
    ASSERT_EQ(Objects().size(), 2u);
    kvoUndoStep(view.get());
    EXPECT_EQ(Objects().size(), 1u);
    kvoUndoStep(view.get());
    EXPECT_TRUE(Objects().empty());
}
