#pragma once

// Object files (*.dmv): one drawing object with a 60 x 60 preview and two
// texts, as the palettes and the favourites keep them.
//
//   int32 version        91530, or 91100 for pictures and groups
//   "image"              five bytes, no terminator (a reader also takes a
//                        file without them: then no preview follows)
//   int32 n, n bytes     the preview in CDib's packed form
//   object record        kind word first, in the layout of the version
//   int32 L1, L1 bytes   title with its NUL
//   int32 L2, L2 bytes   second text with its NUL

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <cstddef>

class CDC;
class CDib;
class kvoDocument;
class kvoGraphicObject;
class kvoViewport;

constexpr int KVO_OBJECT_FILE_VERSION = 91530;
// Pictures and groups are stored in the older record layout.
constexpr int KVO_OBJECT_FILE_VERSION_OLD = 91100;

// The version an object of that kind word is stored with.
int ObjectFileVersion(DWORD kind);

// Writes the file through a temporary file renamed over the old one, so a
// failed write leaves the old file whole. The preview is taken and deleted
// in every case; without one a 60 x 60 preview is drawn from the object.
// FALSE for an empty path, no object, a file that cannot be written, an
// object that cannot write its record, or a NULL text (the object is then
// in the file all the same). The locked flag is never stored.
BOOL WriteObjectFile(const char* path, kvoGraphicObject* object, kvoDocument* doc, const char* title,
                     const char* text2, CDib* preview);

// Reads one file. On success *object is a new object (pictures go to doc's
// image pool), *picture the stored preview or NULL, and the texts are set
// (empty when the file ends before them). Damage of any kind gives FALSE and
// hands out nothing. texts and picture may be NULL when not wanted.
BOOL ReadObjectFile(const char* path, kvoGraphicObject** object, kvoDocument* doc, CString* text1, CString* text2,
                    CDib** picture);
// The same over bytes in memory.
BOOL ReadObjectData(const BYTE* data, size_t size, kvoGraphicObject** object, kvoDocument* doc, CString* text1,
                    CString* text2, CDib** picture);

// A cx x cy picture of the object fitted and centred on white, drawn at 95 %
// of the fitting zoom. reference gives the pixel density (the view's client
// DC); without one the screen's is used. NULL for no object or a bad size.
// The object ends where it was.
CDib* CreateThumbNail(CDC* reference, kvoGraphicObject* object, int cx, int cy);
// A palette tile's picture: the object at 80 % of the fitting zoom, a 5 %
// margin kept, on the background colour. The object stays moved to the
// origin, as palettes keep their objects.
CDib* RenderTilePicture(CDC* reference, kvoGraphicObject* object, int cx, int cy, COLORREF background);

// Points the object and, through nested groups, every child at owner.
void SetOwnerRecursive(kvoGraphicObject* object, kvoViewport* owner);
