// A metafile drawn under mappings far from square and mirrored, as a page
// of stretched, squeezed or flipped pictures draws it, in every placement
// below: the input is the metafile as it stands.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/gdi/CDC.h"
#include "platform/image/CMetafileImage.h"

#include <QImage>

namespace fuzz {

namespace {

struct Placement {
    SIZE window, viewport; // the DC's mapping: anisotropic when they differ
    POINT origin;          // the viewport's origin in pixels
    POINT at;              // where the picture goes, logical
    SIZE size;             // its logical size; negative mirrors it
};

// Squeezed thirty times one way and stretched the other, mirrored either
// way or both, and a sliver of a picture drawn a whole picture wide.
constexpr Placement kPlacements[] = {
    {{1, 1}, {1, 1}, {0, 0}, {0, 0}, {64, 64}},
    {{1, 30}, {30, 1}, {0, 0}, {0, 0}, {64, 64}},
    {{30, 1}, {1, 30}, {0, 0}, {0, 0}, {64, 64}},
    {{1, 1}, {-1, 1}, {63, 0}, {0, 0}, {64, 64}},
    {{1, 1}, {1, -1}, {0, 63}, {0, 0}, {64, 64}},
    {{10, 10}, {-300, 10}, {63, 0}, {0, 0}, {64, 64}},
    {{1, 1}, {1, 1}, {0, 0}, {64, 0}, {-64, 2}},
    {{1, 1}, {1, 1}, {0, 0}, {0, 64}, {2, -64}},
};

} // namespace

int MetafileMappings(const uint8_t* data, size_t size)
{
    CMetafileImage picture;
    if (!picture.CreateFromBytes(data, size))
        return 0;
    Reached();
    for (const Placement& how : kPlacements) {
        QImage target(64, 64, QImage::Format_RGB32);
        target.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&target);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(how.window.cx, how.window.cy);
        dc.SetViewportExt(how.viewport.cx, how.viewport.cy);
        dc.SetViewportOrg(how.origin.x, how.origin.y);
        picture.Draw(&dc, CPoint(how.at), CSize(how.size));
        dc.Flush();
    }
    return 0;
}

} // namespace fuzz
