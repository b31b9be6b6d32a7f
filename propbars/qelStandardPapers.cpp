/*
 * Holds the constant table of paper sizes and finds a row by its exact width and height.
 */
#include "propbars/qelStandardPapers.h"

namespace {

const StandardPaper kPapers[] = {
    {"A2(縦)", 4200, 5940}, {"A2(横)", 5940, 4200}, {"A3(縦)", 2970, 4200}, {"A3(横)", 4200, 2970},
    {"A4(縦)", 2100, 2970}, {"A4(横)", 2970, 2100}, {"B3(縦)", 3640, 5150}, {"B3(横)", 5150, 3640},
    {"B4(縦)", 2570, 3640}, {"B4(横)", 3640, 2570}, {"B5(縦)", 1820, 2570}, {"B5(横)", 2570, 1820},
};
constexpr int kPaperCount = int(sizeof kPapers / sizeof kPapers[0]);

} // namespace

const StandardPaper* StandardPapers(int* count)
{
    if (count)
        *count = kPaperCount;
    return kPapers;
}

int FindStandardPaper(int width, int height)
{
    // Orientation counts: 2970 x 4200 is row 2, 4200 x 2970 is row 3. Compare the result with the
    // count before indexing the table.
    for (int i = 0; i < kPaperCount; ++i)
        if (kPapers[i].width == width && kPapers[i].height == height)
            return i;
    return kPaperCount;
}
