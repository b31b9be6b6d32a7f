#pragma once

// The ten line-end previews of the line lists, one per list index, and the
// mapping between list indexes and the ids of the line-end list.

#include "drawing/view/kvoLineComboBox.h"

constexpr int QEL_LINE_END_ITEMS = 10;

// Draws the line from the first point to the second with the shape of index
// at the first point; NULL outside 0 to 9.
LineEndDrawFunc GetLineEndPainter(int index);
// -1 for an id outside 0 to 9.
int LineEndIndexOfId(int id);
// 0 for an index outside 0 to 9 (no selection).
int LineEndIdOfIndex(int index);
// Gives list the ten painters in index order.
void FillLineEndList(kvoLineEndComboBox* list);
