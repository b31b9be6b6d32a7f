#pragma once

// Our player of enhanced metafiles: it checks a metafile's header and the
// length of every record, and plays the records onto a CDC, mapped from the
// metafile's frame onto a destination rectangle. Records it does not know
// are skipped; a record too short for its fields is skipped as well.

#include "platform/base/Geometry.h"

#include <cstddef>
#include <cstdint>

class CDC;

struct EmfHeader {
    RECT bounds{};         // reference-device pixels, inclusive
    RECT frame{};          // 0.01 mm, inclusive
    uint32_t bytes = 0;    // length of the whole metafile
    uint32_t records = 0;
    uint16_t handles = 0;  // entries of the object table, entry 0 reserved
    SIZE device{};         // reference device in pixels
    SIZE millimeters{};    // and in millimetres
};

namespace Emf {

// Record types the player and its checks know.
enum : uint32_t {
    HEADER = 1,
    POLYBEZIER = 2,
    POLYGON = 3,
    POLYLINE = 4,
    POLYBEZIERTO = 5,
    POLYLINETO = 6,
    POLYPOLYLINE = 7,
    POLYPOLYGON = 8,
    SETWINDOWEXTEX = 9,
    SETWINDOWORGEX = 10,
    SETVIEWPORTEXTEX = 11,
    SETVIEWPORTORGEX = 12,
    END_OF_FILE = 14,
    SETPIXELV = 15,
    SETMAPMODE = 17,
    SETBKMODE = 18,
    SETPOLYFILLMODE = 19,
    SETROP2 = 20,
    SETSTRETCHBLTMODE = 21,
    SETTEXTALIGN = 22,
    SETTEXTCOLOR = 24,
    SETBKCOLOR = 25,
    OFFSETCLIPRGN = 26,
    MOVETOEX = 27,
    EXCLUDECLIPRECT = 29,
    INTERSECTCLIPRECT = 30,
    SCALEVIEWPORTEXTEX = 31,
    SCALEWINDOWEXTEX = 32,
    SAVEDC = 33,
    RESTOREDC = 34,
    SETWORLDTRANSFORM = 35,
    MODIFYWORLDTRANSFORM = 36,
    SELECTOBJECT = 37,
    CREATEPEN = 38,
    CREATEBRUSHINDIRECT = 39,
    DELETEOBJECT = 40,
    ELLIPSE = 42,
    RECTANGLE = 43,
    ROUNDRECT = 44,
    ARC = 45,
    CHORD = 46,
    PIE = 47,
    LINETO = 54,
    ARCTO = 55,
    SETARCDIRECTION = 57,
    BEGINPATH = 59,
    ENDPATH = 60,
    CLOSEFIGURE = 61,
    FILLPATH = 62,
    STROKEANDFILLPATH = 63,
    STROKEPATH = 64,
    SELECTCLIPPATH = 67,
    ABORTPATH = 68,
    GDICOMMENT = 70,
    EXTSELECTCLIPRGN = 75,
    BITBLT = 76,
    STRETCHBLT = 77,
    STRETCHDIBITS = 81,
    EXTCREATEFONTINDIRECTW = 82,
    EXTTEXTOUTA = 83,
    EXTTEXTOUTW = 84,
    POLYBEZIER16 = 85,
    POLYGON16 = 86,
    POLYLINE16 = 87,
    POLYBEZIERTO16 = 88,
    POLYLINETO16 = 89,
    POLYPOLYLINE16 = 90,
    POLYPOLYGON16 = 91,
    CREATEMONOBRUSH = 93,
    CREATEDIBPATTERNBRUSHPT = 94,
    EXTCREATEPEN = 95,
};

constexpr uint32_t kSignature = 0x464D4520; // " EMF"
constexpr size_t kHeaderSize = 88;

// TRUE when data starts with a sound metafile: header, signature, a total
// length within size, and records that each fit inside it up to the end
// record. header gets the metafile's figures.
bool Parse(const uint8_t* data, size_t size, EmfHeader& header);

// The metafile's size in pixels of its reference device.
SIZE PixelSize(const EmfHeader& header);

// Plays a metafile that Parse accepted into the logical rectangle dest of
// dc. The DC's state is as it was afterwards.
bool Play(const uint8_t* data, const EmfHeader& header, CDC* dc, const RECT& dest);

} // namespace Emf
