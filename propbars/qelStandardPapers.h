#pragma once

// The standard paper table the select bar names and the start screen offers.

// One row of the standard paper table, 0.1 mm.
struct StandardPaper {
    const char* name; // UTF-8
    int width, height;
};
// The twelve standard papers, A2 portrait to B5 landscape.
const StandardPaper* StandardPapers(int* count);
// The first row of exactly that size; count (12) when none is.
int FindStandardPaper(int width, int height);
