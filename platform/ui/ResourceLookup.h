#pragma once

// Bitmap and string resources by id. The program has no resource section:
// the bars, palettes and dialogs register their own drawings and texts here
// at start-up, tests register small fixtures, and every control loads them
// through the same lookup.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QImage>

class CBitmap;

// Replaces what the id held; a null image removes the id.
void RegisterBitmapResource(UINT id, const QImage& image);
// A copy of the bitmap, FALSE (bitmap untouched) for an unknown id.
BOOL LoadBitmapResource(UINT id, CBitmap* bitmap);
BOOL HasBitmapResource(UINT id);

// text holds CP932 bytes; an empty text is a resource like any other.
void RegisterStringResource(UINT id, const CString& text);
void UnregisterStringResource(UINT id);
// FALSE (text untouched) for an unknown id.
BOOL LoadStringResource(UINT id, CString* text);
