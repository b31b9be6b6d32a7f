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

TEST(BandCuts, WithPixelsWeighedBandsUnderObjectsAcrossTheSideShareItsPixels)
{
    // Under a strip scrolled into view nearly every object crosses every
    // band; counted alone, the cut may leave one thread a sliver and
    // another the rest of the strip.
    struct Case {
        const char* what;
        std::vector<int> first, last;
        int strips, count;
        int64_t perChild, perStrip;
        std::vector<int> ends;
        int64_t worst, total;
    };
    const Case cases[] = {
        {"all across the side", {0, 0, 0}, {7, 7, 7}, 8, 4, 100, 10, {2, 4, 6, 8}, 360, 540},
        // Counted alone: {1, 8}, one strip against seven.
        {"one more in the first strip", {0, 0, 0, 0}, {7, 7, 7, 0}, 8, 2, 8, 1, {3, 8}, 42, 57},
        {"a child over two strips", {2}, {3}, 8, 2, 10, 1, {3, 8}, 11, 12},
    };
    for (const Case& c : cases) {
        const kvoBandCuts cuts = kvoBalancedCuts(c.first, c.last, c.strips, c.count, c.perChild, c.perStrip);
        EXPECT_EQ(cuts.ends, c.ends) << c.what;
        EXPECT_EQ(cuts.worst, c.worst) << c.what;
        EXPECT_EQ(cuts.total, c.total) << c.what;
    }
    const kvoBandCuts counted = kvoBalancedCuts({0, 0, 0, 0}, {7, 7, 7, 0}, 8, 2);
    EXPECT_EQ(counted.ends, (std::vector<int>{1, 8}));
}
