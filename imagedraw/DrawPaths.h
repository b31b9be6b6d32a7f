#pragma once

// The drawing paths: the screen path of a cached metafile, the three
// printing paths, and direct drawing of any handle.

#include "imagedraw/ostrel.h"
#include "platform/base/Types.h"

#include <QRect>

namespace ostrel {

// rect scaled from the target's resolution to the display's, in integer
// arithmetic that multiplies first and truncates.
RECT ScaleToDisplay(const OSTREL_RECT& rect, int displayX, int displayY, int targetX, int targetY);

BOOL DrawCached(HENHMETAFILE handle, const OSTREL_DC* dc, const OSTREL_RECT* rect, BOOL smoothPrint,
                BOOL directPrint, int* drawn);
BOOL DrawDirect(HENHMETAFILE handle, const OSTREL_DC* dc, const OSTREL_RECT* rect, BOOL smoothPrint,
                BOOL directPrint);
BOOL GetFolder(HENHMETAFILE handle, char* buffer, int length);

} // namespace ostrel
