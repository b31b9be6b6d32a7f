#pragma once

// One page of a document drawn as the printer draws it, into an image.

#include <QImage>

class kvoDocument;

namespace kzb {

struct RenderOptions {
    int page = 1; // from 1
    int dpi = 96;
};

// The image of the page, or a null image with why in *error. An image that
// would be larger than a poster is drawn at a lower resolution.
QImage RenderPage(kvoDocument& doc, const RenderOptions& options, QString* error);

} // namespace kzb
