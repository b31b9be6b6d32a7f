#pragma once

// The JPEG writer of the image export: a packed bottom-up DIB in memory,
// compressed with libjpeg from its own rows (24 and 32 bits) or from RGB
// rows converted a few at a time (the palette and 16-bit depths).

#include "platform/image/CDib.h"
#include "platform/text/CString.h"

// TRUE when the file was written. Failures leave an English text in *error
// ("Invalid input data", "Cannot open <path>", "Invalid bitmap bit count",
// or libjpeg's own message) and no file, or the old file untouched, at
// fileName. With no error pointer nothing is written.
BOOL WriteJpegFile(const BITMAPINFOHEADER* dib, int quality, CString fileName, CString* error);
