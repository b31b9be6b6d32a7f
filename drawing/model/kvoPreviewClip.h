#pragma once

// Clip regions of the print preview: rectangles of the previewed printer
// (logical units or printer pixels) as regions of the screen picture.

#include "platform/base/Types.h"

class CPreviewDC;
class CRgn;

// The rectangle (logical through the printer's mapping when logical is TRUE,
// else printer pixels) on the preview's screen picture.
BOOL MakePreviewClipRgn(CPreviewDC* dc, CRgn* out, const RECT* rect, BOOL logical);
// The printable area of the previewed printer.
BOOL MakePreviewPrintableRgn(CPreviewDC* dc, CRgn* out);
