// The cursor table: 23 cursors, the program's own pictures with their hot
// spots, loaded once.
#include "drawing/model/kvoResource.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <set>

namespace {

// The table keeps the address of each static handle, not its value, so a test reads what
// LoadCursors has stored by the time it runs. A copied handle would be as old as the table.
struct PictureCase {
    const char* name;
    HCURSOR* cursor;
    QPoint hotSpot;
    // The hot spot lies on a drawn pixel (the point of an arrow, the middle
    // of a cross); magnifiers and the vertex square have it in an opening.
    bool hotSpotDrawn;
};

// These 14 pictures and the 9 system shapes below add up to the 23 the first test expects, so a
// new cursor needs a row here or there and a new total.
const PictureCase kPictures[] = {
    {"move", &kvoResource::CursorMove, {15, 15}, true},
    {"rotate", &kvoResource::CursorRotate, {16, 15}, true},
    {"rect", &kvoResource::CursorRect, {7, 7}, true},
    {"polyline", &kvoResource::CursorPolyline, {7, 7}, true},
    {"ellipse", &kvoResource::CursorEllipse, {7, 7}, true},
    {"roundrect", &kvoResource::CursorRoundRect, {7, 7}, true},
    {"arc", &kvoResource::CursorArc, {7, 7}, true},
    {"vertex", &kvoResource::CursorVertex, {16, 16}, false},
    {"insert vertex", &kvoResource::CursorInsertVertex, {0, 0}, true},
    {"zoom out", &kvoResource::CursorZoomOut, {5, 4}, false},
    {"zoom in", &kvoResource::CursorZoomIn, {5, 4}, false},
    {"copy", &kvoResource::CursorCopy, {10, 8}, true},
    {"vertex add", &kvoResource::CursorVertexAdd, {16, 16}, true},
    {"drop", &kvoResource::CursorDrop, {0, 0}, true},
};

struct SystemCase {
    const char* name;
    HCURSOR* cursor;
    Qt::CursorShape shape;
};

// Qt names the diagonals by the slash they resemble: BDiag runs from bottom left to top right,
// which is NESW, and FDiag is NWSE.
const SystemCase kSystem[] = {
    {"arrow", &kvoResource::CursorArrow, Qt::ArrowCursor},
    {"size NS", &kvoResource::CursorSizeNS, Qt::SizeVerCursor},
    {"size NESW", &kvoResource::CursorSizeNESW, Qt::SizeBDiagCursor},
    {"size NWSE", &kvoResource::CursorSizeNWSE, Qt::SizeFDiagCursor},
    {"size WE", &kvoResource::CursorSizeWE, Qt::SizeHorCursor},
    {"cross", &kvoResource::CursorCross, Qt::CrossCursor},
    {"I-beam", &kvoResource::CursorIBeam, Qt::IBeamCursor},
    {"no drop", &kvoResource::CursorNoDrop, Qt::ForbiddenCursor},
    {"wait", &kvoResource::CursorWait, Qt::WaitCursor},
};

TEST(kvoResourceCursors, TwentyThreeCursorsLoadedOnce)
{
    kvoResource::LoadCursors();
    // Handles are compared as pointers, so two names that share one cursor object would leave the
    // set short of 23.
    std::set<HCURSOR> distinct;
    for (const PictureCase& c : kPictures) {
        ASSERT_NE(*c.cursor, nullptr) << c.name;
        distinct.insert(*c.cursor);
    }
    for (const SystemCase& c : kSystem) {
        ASSERT_NE(*c.cursor, nullptr) << c.name;
        distinct.insert(*c.cursor);
    }
    EXPECT_EQ(distinct.size(), 23u);

    // A second call keeps every cursor as it is.
    const HCURSOR arrow = kvoResource::CursorArrow;
    // One system cursor and one picture stand for both kinds; a reload that made new objects would
    // change the handles.
    const HCURSOR move = kvoResource::CursorMove;
    kvoResource::LoadCursors();
    EXPECT_EQ(kvoResource::CursorArrow, arrow);
    EXPECT_EQ(kvoResource::CursorMove, move);
}

TEST(kvoResourceCursors, SystemCursorsHaveTheirShapes)
{
    // Each test loads the cursors itself, so it can run alone or in any order.
    kvoResource::LoadCursors();
    for (const SystemCase& c : kSystem)
        EXPECT_EQ((*c.cursor)->shape(), c.shape) << c.name;
}

TEST(kvoResourceCursors, PicturesAndHotSpots)
{
    kvoResource::LoadCursors();
    for (const PictureCase& c : kPictures) {
        const QCursor& cursor = **c.cursor;
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << c.name;
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.name;
        // ARGB32 gives plain alpha and colour whatever format the pixmap has. The hot spot check
        // needs it: qRgb(0, 0, 0) has full alpha, so a transparent pixel, even a black one, does
        // not pass as drawn.
        const QImage picture = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        // The size must hold before going on, because the loops below read every pixel up to (31,
        // 31).
        ASSERT_EQ(picture.size(), QSize(32, 32)) << c.name;
        EXPECT_TRUE(picture.rect().contains(c.hotSpot)) << c.name;
        if (c.hotSpotDrawn) {
            EXPECT_EQ(picture.pixel(c.hotSpot), qRgb(0, 0, 0)) << c.name;
        }
        // Transparent round the picture, so that only the drawing shows.
        int transparent = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                transparent += qAlpha(picture.pixel(x, y)) == 0;
        // 32 * 32 / 3 is 341, so at least 342 of the 1024 pixels have to be fully transparent.
        EXPECT_GT(transparent, 32 * 32 / 3) << c.name;
    }
}

} // namespace
