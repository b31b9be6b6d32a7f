#pragma once

// One PDF document opened for turning its pages into pictures: its password
// and permissions checked, its pages previewed and written as PNG files.
// Rendered by poppler; paths and passwords are CP932 as everywhere else.

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <memory>

class QPainter;

namespace Poppler {
class Document;
}

// Results of CPdfDocumentFile::Open.
constexpr int PDF_OPEN_OK = 0;
constexpr int PDF_OPEN_PASSWORD = 1;   // a password is needed, or the one given is wrong
constexpr int PDF_OPEN_NO_COPY = 2;    // copying the contents is not permitted
constexpr int PDF_OPEN_NO_PRINT = 3;   // printing is not permitted
constexpr int PDF_OPEN_FAILED = 4;     // not a PDF, damaged, unreadable
constexpr int PDF_OPEN_BAD_TEXT = 5;   // path or password not in the code page
// Results of CPdfDocumentFile::MakePngPage besides 0.
constexpr int PDF_PNG_BAD_PATH = 5;
constexpr int PDF_PNG_NOT_WRITTEN = 6;
constexpr int PDF_PNG_TOO_LARGE = 7;   // more pixels than a picture may have

// The error code of a document that wants its password.
constexpr UINT PDF_ERROR_PASSWORD = 0xE082;
constexpr UINT PDF_ERROR_OPEN = 0xE001;

class CPdfDocumentFile {
public:
    CPdfDocumentFile();
    ~CPdfDocumentFile();
    CPdfDocumentFile(const CPdfDocumentFile&) = delete;
    CPdfDocumentFile& operator=(const CPdfDocumentFile&) = delete;

    // password may be NULL. A document left open is closed first; on any
    // result but 0 nothing stays open.
    int Open(const char* path, const char* password);
    // The error of the last failed Open (PDF_ERROR_…), 0 after a good one.
    UINT GetErrorCode() const { return m_nError; }
    BOOL IsOpen() const { return m_doc != nullptr; }
    // Pages of the open document, 0 when none is open.
    int GetPageCount() const;
    // The page's size in twips (1/1440 inch), rotation taken into account;
    // (0, 0) for a page that is not there. Pages count from 1.
    CSize GetPageSize(int page) const;
    void Close();

    // Fills the rectangle white and draws the page fitted into it, less the
    // margin on every side, keeping the page's own proportions. Rendering
    // failures leave the white.
    void DrawPagePreview(int page, QPainter& painter, int left, int top, int right, int bottom) const;
    // Writes the page as a PNG picture at dpi. 0 on success; a page of more
    // pixels at dpi than a picture may have is not rendered.
    int MakePngPage(int page, const char* outputPath, int dpi) const;
    // The same into a file the caller has already made: written through the
    // open descriptor, so the file stays the one that was created.
    int MakePngPageToFile(int page, int fd, int dpi) const;

    // Pixels kept free around the preview.
    int m_nMargin = 0;

private:
    std::unique_ptr<Poppler::Document> m_doc;
    UINT m_nError = 0;
};

// Where a page of pageWidth × pageHeight pixels is drawn inside a space of
// spaceWidth × spaceHeight: the zoom and the top-left corner relative to
// the space, centred along the slack side.
struct PdfPreviewFit {
    double zoom = 1.0;
    int x = 0;
    int y = 0;
};
PdfPreviewFit FitPdfPreview(int pageWidth, int pageHeight, int spaceWidth, int spaceHeight);
