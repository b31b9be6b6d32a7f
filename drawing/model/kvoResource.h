#pragma once

// The mouse cursors of the drawing library's views and tools. System cursors
// are Qt's own shapes; the others are pictures of this program. They are
// loaded once and shared for the rest of the run.

class QCursor;

// NULL: no cursor (the view then shows the arrow).
using HCURSOR = const QCursor*;

class kvoResource {
public:
    kvoResource() = default;
    virtual ~kvoResource() = default;

    // Loads all 23 cursors unless the arrow is already there.
    static void LoadCursors();

    static HCURSOR CursorArrow;
    static HCURSOR CursorSizeNS;
    static HCURSOR CursorSizeNESW;
    static HCURSOR CursorSizeNWSE;
    static HCURSOR CursorSizeWE;
    static HCURSOR CursorMove;
    static HCURSOR CursorCross;
    static HCURSOR CursorRotate;
    static HCURSOR CursorRect;
    static HCURSOR CursorPolyline;
    static HCURSOR CursorEllipse;
    static HCURSOR CursorRoundRect;
    static HCURSOR CursorArc;
    static HCURSOR CursorVertex;
    static HCURSOR CursorInsertVertex;
    static HCURSOR CursorZoomOut;
    static HCURSOR CursorZoomIn;
    static HCURSOR CursorCopy;
    static HCURSOR CursorIBeam;
    static HCURSOR CursorVertexAdd;
    static HCURSOR CursorDrop;
    static HCURSOR CursorNoDrop;
    static HCURSOR CursorWait;
};
