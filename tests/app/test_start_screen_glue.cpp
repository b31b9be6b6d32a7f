// What the application makes of the start screen's ending: the start state
// for each result code.
#include "app/qelStartScreenGlue.h"

#include <gtest/gtest.h>

TEST(StartScreenGlue, ResultCodesGiveTheirStartStates)
{
    struct Case {
        BOOL ok;
        int result;
        int current; // what the open page may have set
        int state;
    };
    const Case cases[] = {
        {TRUE, 1, 1, 3},   {TRUE, 2, 1, 3},   {TRUE, 3, 1, 3},  {TRUE, 4, 3, 3}, {TRUE, 4, 1, 1},
        {TRUE, 5, 1, 2},   {TRUE, 999, 1, 2}, {TRUE, 0, 1, 2},  {TRUE, 42, 3, 2},
        {FALSE, 1, 1, 2},  {FALSE, 0, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartStateAfterScreen(c.ok, c.result, c.current), c.state)
            << "ok " << c.ok << " result " << c.result;
}
