// Bands for several drawing threads are cut where each holds about as many
// objects, an object counting in every band it crosses.
#include "drawing/model/kvoBandCuts.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BandCuts, TheFullestBandHoldsTheFewestObjectsTheCutsAllow)
{
    struct Case {
        const char* what;
        std::vector<int> first, last;
        int strips, count;
        std::vector<int> ends;
        int worst;
    };
    const Case cases[] = {
        {"one object a strip, evenly", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, 8, 4, {2, 4, 6, 8}, 2},
        // Equal halves would put twelve in one band and one in the other.
        {"gathered near the end",
         {0, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6},
         {0, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6},
         8,
         2,
         {6, 8},
         7},
        // Every band would draw all of them: one band.
        {"all across the side", {0, 0, 0}, {7, 7, 7}, 8, 4, {8}, 3},
        {"more threads than strips", {0, 1}, {0, 1}, 2, 8, {1, 2}, 1},
        {"nothing to draw", {}, {}, 4, 3, {4}, 0},
    };
    for (const Case& c : cases) {
        const kvoBandCuts cuts = kvoBalancedCuts(c.first, c.last, c.strips, c.count);
        EXPECT_EQ(cuts.ends, c.ends) << c.what;
        EXPECT_EQ(cuts.worst, c.worst) << c.what;
        EXPECT_EQ(cuts.total, int64_t(c.first.size())) << c.what;
    }
}
