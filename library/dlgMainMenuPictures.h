#pragma once

// The start screen's pictures, drawn from our SVG drawings into bitmap
// resources at their sizes, with the looks of each button.

#include "platform/base/Types.h"

// FALSE when a drawing could not be rendered; what was rendered stays.
BOOL RegisterStartScreenPictures();

class QImage;
// A registered bitmap as an image; null for an unknown id.
QImage StartScreenImage(UINT id);
