#pragma once

// The device contexts of our virtual printers: a rendering DC that only
// reports a paper's capabilities at a resolution, the EPS device's job DC
// and the fax device's job DC. A job writes its files through temporary
// files that are renamed into place when the job ends, so a failed or
// aborted job leaves nothing behind.

#include "platform/gdi/CDC.h"
#include "platform/print/PrintDevices.h"

#include <QImage>

#include <memory>
#include <vector>

class QBuffer;
class QSaveFile;

// Reports the paper at the job's resolution (no unprintable margin); the
// caller renders into bitmaps compatible with it.
class CPaperInfoDC : public CDC {
public:
    BOOL CreateForPaper(double widthMm, double heightMm, int orientation, int dpiX, int dpiY);
};

// An EPS job: each page is drawn into a PDF page and turned into an EPS
// file named after the job when the page ends; the files are put in place
// when the job ends.
class CEpsJobDC : public CDC {
public:
    CEpsJobDC(const CString& outputFolder, const CString& jobName, const PrintJobOptions& options);
    ~CEpsJobDC() override;

    const PrintJobOptions& Options() const { return m_options; }
    int StartDoc(const char* docName);
    int StartPage();
    // -1 when the page cannot be turned into EPS or its file not written.
    int EndPage();
    // -1 when a file could not be put in place; then none is.
    int EndDoc();
    int AbortDoc();
    // The files the job put in place.
    const std::vector<CString>& Written() const { return m_written; }

private:
    CString m_folder, m_name;
    PrintJobOptions m_options;
    std::unique_ptr<QBuffer> m_pdf;
    std::unique_ptr<QPagedPaintDevice> m_writer;
    std::vector<std::unique_ptr<QSaveFile>> m_pages;
    std::vector<CString> m_taken, m_written;
    bool m_started = false;
};

// A fax job: one multi-page TIFF in the device's spool folder, each page at
// 204 x 196 dpi with its own paper and orientation; bilevel CCITT Group 4
// for a monochrome job, RGB for a colour one.
class CFaxJobDC : public CDC {
public:
    static constexpr int kDpiX = 204, kDpiY = 196;

    CFaxJobDC(const CString& spoolFolder, const CString& jobName, int color);
    ~CFaxJobDC() override;

    int StartDoc(const char* docName);
    int StartPage(WORD paper, int orientation);
    // -1 when the page could not be written.
    int EndPage();
    int EndDoc();
    int AbortDoc();
    const CString& Written() const { return m_written; }

private:
    void Discard();

    CString m_folder, m_name, m_temp, m_written;
    int m_color;
    void* m_tiff = nullptr;
    QImage m_page;
    int m_pageCount = 0;
    bool m_failed = false;
};
