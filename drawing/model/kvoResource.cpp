/*
 * Fills the static cursor handles of kvoResource, which stay null until LoadCursors has run. Qt's
 * built-in shapes are assigned one by one, while the compiled-in XPM pictures go through a table
 * that ties each handle to its picture and hot spot. CursorArrow doubles as the "already loaded"
 * mark, so a second call does nothing. QPixmap needs the GUI application object, so LoadCursors
 * must be called after that has been constructed.
 */
#include "drawing/model/kvoResource.h"

#include "resources/cursors/CursorIds.h"

#include <QCursor>
#include <QPixmap>

#include "resources/cursors/cursor-arc.xpm"
#include "resources/cursors/cursor-copy.xpm"
#include "resources/cursors/cursor-drop.xpm"
#include "resources/cursors/cursor-ellipse.xpm"
#include "resources/cursors/cursor-insertvertex.xpm"
#include "resources/cursors/cursor-move.xpm"
#include "resources/cursors/cursor-polyline.xpm"
#include "resources/cursors/cursor-rect.xpm"
#include "resources/cursors/cursor-rotate.xpm"
#include "resources/cursors/cursor-roundrect.xpm"
#include "resources/cursors/cursor-vertex.xpm"
#include "resources/cursors/cursor-vertexadd.xpm"
#include "resources/cursors/cursor-zoomin.xpm"
#include "resources/cursors/cursor-zoomout.xpm"

// Null is a constant initialiser, so no QCursor is created during static initialisation, before
// the application object exists.
HCURSOR kvoResource::CursorArrow = nullptr;
HCURSOR kvoResource::CursorSizeNS = nullptr;
HCURSOR kvoResource::CursorSizeNESW = nullptr;
HCURSOR kvoResource::CursorSizeNWSE = nullptr;
HCURSOR kvoResource::CursorSizeWE = nullptr;
HCURSOR kvoResource::CursorMove = nullptr;
HCURSOR kvoResource::CursorCross = nullptr;
HCURSOR kvoResource::CursorRotate = nullptr;
HCURSOR kvoResource::CursorRect = nullptr;
HCURSOR kvoResource::CursorPolyline = nullptr;
HCURSOR kvoResource::CursorEllipse = nullptr;
HCURSOR kvoResource::CursorRoundRect = nullptr;
HCURSOR kvoResource::CursorArc = nullptr;
HCURSOR kvoResource::CursorVertex = nullptr;
HCURSOR kvoResource::CursorInsertVertex = nullptr;
HCURSOR kvoResource::CursorZoomOut = nullptr;
HCURSOR kvoResource::CursorZoomIn = nullptr;
HCURSOR kvoResource::CursorCopy = nullptr;
HCURSOR kvoResource::CursorIBeam = nullptr;
HCURSOR kvoResource::CursorVertexAdd = nullptr;
HCURSOR kvoResource::CursorDrop = nullptr;
HCURSOR kvoResource::CursorNoDrop = nullptr;
HCURSOR kvoResource::CursorWait = nullptr;

namespace {

struct PictureCursor {
    // Address of the static handle to fill, so that one loop can assign members with different
    // names.
    HCURSOR* entry;
    unsigned resourceId;
    const char* const* picture;
    // Hot spot in pixels from the picture's top-left corner; QCursor would take a negative value
    // as a request for the centre.
    int hotX;
    int hotY;
};

// Cursors are shared for the whole run and never destroyed, like the
// system's own.
HCURSOR SystemCursor(Qt::CursorShape shape)
{
    return new QCursor(shape);
}

HCURSOR PictureCursorOf(const PictureCursor& c)
{
    return new QCursor(QPixmap(c.picture), c.hotX, c.hotY);
}

} // namespace

void kvoResource::LoadCursors()
{
    // Without this test a repeated call would replace handles that others may already hold and
    // lose the only pointers to the earlier cursors.
    if (CursorArrow)
        return;

    CursorArrow = SystemCursor(Qt::ArrowCursor);
    CursorSizeNS = SystemCursor(Qt::SizeVerCursor);
    CursorSizeNESW = SystemCursor(Qt::SizeBDiagCursor);
    CursorSizeNWSE = SystemCursor(Qt::SizeFDiagCursor);
    CursorSizeWE = SystemCursor(Qt::SizeHorCursor);
    CursorCross = SystemCursor(Qt::CrossCursor);
    CursorIBeam = SystemCursor(Qt::IBeamCursor);
    CursorNoDrop = SystemCursor(Qt::ForbiddenCursor);
    CursorWait = SystemCursor(Qt::WaitCursor);

    // A new picture cursor needs a row here besides its static member, or its handle stays null.
    // The last two numbers are the hot spot: with 5, 4 the zoom cursors point at the pixel 5 to
    // the right of and 4 below the top-left one.
    const PictureCursor pictures[] = {
        {&CursorMove, IDC_KVO_MOVE, cursor_move_xpm, 15, 15},
        {&CursorRotate, IDC_KVO_ROTATE, cursor_rotate_xpm, 16, 15},
        {&CursorRect, IDC_KVO_RECT, cursor_rect_xpm, 7, 7},
        {&CursorPolyline, IDC_KVO_POLYLINE, cursor_polyline_xpm, 7, 7},
        {&CursorEllipse, IDC_KVO_ELLIPSE, cursor_ellipse_xpm, 7, 7},
        {&CursorRoundRect, IDC_KVO_ROUNDRECT, cursor_roundrect_xpm, 7, 7},
        {&CursorArc, IDC_KVO_ARC, cursor_arc_xpm, 7, 7},
        {&CursorVertex, IDC_KVO_VERTEX, cursor_vertex_xpm, 16, 16},
        {&CursorInsertVertex, IDC_KVO_INSERTVERTEX, cursor_insertvertex_xpm, 0, 0},
        {&CursorZoomOut, IDC_KVO_ZOOMOUT, cursor_zoomout_xpm, 5, 4},
        {&CursorZoomIn, IDC_KVO_ZOOMIN, cursor_zoomin_xpm, 5, 4},
        {&CursorCopy, IDC_KVO_COPY, cursor_copy_xpm, 10, 8},
        {&CursorVertexAdd, IDC_KVO_VERTEXADD, cursor_vertexadd_xpm, 16, 16},
        {&CursorDrop, IDC_KVO_DROP, cursor_drop_xpm, 0, 0},
    };
    for (const PictureCursor& c : pictures)
        *c.entry = PictureCursorOf(c);
}
