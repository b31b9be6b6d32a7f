#pragma once

// What the open dialog shows of a document without opening it: the picture
// of its first page and a few lines of its properties. The header is first
// looked for in the file's raw bytes; the compound file's "Contents" stream
// is the fallback, and a document too old to carry a picture is opened and
// its first page drawn.
//
// A file that is damaged in any way gives no picture: it is simply not
// listed, and nothing on disk is ever written.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <memory>

class CDibImage;
class kvoFileHeader;
class kvoGraphicObject;

class qelDocumentPreview {
public:
    // Pictures stored in documents and drawn for old ones, in pixels.
    static constexpr int kThumbnailSize = 377;

    // The name ends in ".kzb" or ".wqz", case ignored.
    static BOOL IsDocumentName(const char* path);
    // The name ends in ".kzb", case ignored.
    static BOOL IsOwnDocumentName(const char* path);

    // The picture of path and its information text appended to info; NULL
    // when the file is not a readable document.
    static std::unique_ptr<CDibImage> ReadFileThumbnail(const char* path, CString* info);
    // The same through the compound file's "Contents" stream only.
    static std::unique_ptr<CDibImage> ReadContentsThumbnail(const char* path, CString* info);
    // ReadFileThumbnail short of drawing: the stored picture, or NULL with
    // *needsDrawing set when the file is a document too old to carry one,
    // whose picture DrawOldThumbnail then gives. Touches nothing shared, so
    // that it may run on several threads at once; the drawing goes through
    // the drawing library's global state and must run on one at a time.
    static std::unique_ptr<CDibImage> ReadStoredThumbnail(const char* path, CString* info, BOOL* needsDrawing);
    // Whether ReadStoredThumbnail gives a picture, and the same info and
    // *needsDrawing, from the picture's size and header alone: its pixels
    // are left unread.
    static BOOL CheckStoredThumbnail(const char* path, CString* info, BOOL* needsDrawing);
    // The first page of an old document drawn, its template description as
    // info; NULL when it cannot be opened or has no page.
    static std::unique_ptr<CDibImage> DrawOldThumbnail(const char* path, CString* info);
    // Whether DrawOldThumbnail has a page to draw, opening the document
    // without drawing it; its template description as info when it has.
    static BOOL HasOldPage(const char* path, CString* info);
    // Paper size, then one line per filled property.
    static void BuildInfoText(const kvoFileHeader& header, CString* out);
    // The paper name of the standard table, else the user-defined form.
    static CString PaperText(int width, int height);

    // The page fitted into cx x cy at 90 % and centred on background; its
    // own fill drawn when drawPageFill. The page's flags come back as they
    // were. NULL without a page or for an empty size.
    static CDibImage* DrawPageThumbnail(kvoGraphicObject* page, int cx, int cy, COLORREF background,
                                        BOOL drawPageFill);

private:
    // The stored picture into *out, or only told when out is NULL.
    static BOOL ReadStored(const char* path, CString* info, BOOL* needsDrawing, std::unique_ptr<CDibImage>* out);
    static BOOL ReadContents(const char* path, CString* info, BOOL* needsDrawing, std::unique_ptr<CDibImage>* out);
};
