/*
 * Turns the drawing of a print job into files that appear only when the job ends well. The EPS job
 * draws each page into a PDF in memory, converts it to EPS in an uncommitted save file, and puts
 * all pages in place in EndDoc. The fax job draws each page into an image, appends it to one TIFF
 * under a temporary name, and renames that in EndDoc. Both need the order StartDoc, then StartPage
 * and EndPage for each page, then EndDoc; AbortDoc or the destructor drops whatever is unfinished.
 */
#include "platform/print/PrintJobDC.h"

#include "platform/print/EpsFromPdf.h"
#include "platform/gdi/RegionOutline.h"
#include "platform/system/FileSystem.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QVariant>

#include <tiffio.h>

#include <atomic>
#include <cmath>
#include <unistd.h>

namespace {

// The printable and the physical size are the same, so there is no unprintable margin. The
// rounding matches PaperPixels, so both give the same pixel size for a paper.
DeviceCaps PaperCaps(double widthMm, double heightMm, int dpiX, int dpiY)
{
    DeviceCaps c;
    c.technology = DT_RASPRINTER;
    c.logPixelsX = dpiX;
    c.logPixelsY = dpiY;
    c.bitsPixel = 24;
    c.horzRes = c.physicalWidth = int(std::lround(widthMm * dpiX / 25.4));
    c.vertRes = c.physicalHeight = int(std::lround(heightMm * dpiY / 25.4));
    c.horzSize = int(std::lround(widthMm));
    c.vertSize = int(std::lround(heightMm));
    return c;
}

// The EPS device's list comes first because only it knows the landscape and oversize codes. A fax
// paper outside it, such as A5, gets its size from StandardPaperMm; where both know a code, their
// sizes agree.
void PaperMm(WORD paper, int orientation, double& w, double& h)
{
    if (const DevicePaper* p = FindDevicePaper(paper)) {
        w = p->widthMm;
        h = p->heightMm;
    } else {
        StandardPaperMm(paper, w, h);
    }
    if (orientation == kLandscape)
        std::swap(w, h);
}

// Qt's PDF writer and poppler's converter know only colour, so a
// monochrome job's page goes through Ghostscript to grey first. Ghostscript
// reads a PDF from a file several times faster than from its input, and its
// page stays uncompressed: poppler reads it next, and packing it only costs.
bool ToGreyPdf(QByteArray& pdf)
{
    CString folder = GetTempPath();
    if (folder.IsEmpty())
        return false;
    // The program's own temporary folder, which no other user can read.
    QTemporaryFile colour(QString::fromStdString(NativePath(folder)) + "page-XXXXXX.pdf");
    // Ghostscript opens the file by name from its own process, so the bytes must have left our
    // buffer first. The file is removed when this object goes, which is after Ghostscript has
    // ended.
    if (!colour.open() || colour.write(pdf) != pdf.size() || !colour.flush())
        return false;
    QProcess gs;
    gs.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sColorConversionStrategy=Gray",
                    "-dProcessColorModel=/DeviceGray", "-dCompressPages=false", "-sOutputFile=-", colour.fileName()});
    if (!gs.waitForStarted())
        return false;
    gs.closeWriteChannel();
    QByteArray grey;
    // Output is collected while Ghostscript runs, and its messages are read only to be dropped.
    // The 1000 ms is the longest single wait, not a limit on the conversion. The read after the
    // loop picks up what came in just before the process ended.
    while (gs.state() != QProcess::NotRunning) {
        gs.waitForReadyRead(1000);
        grey += gs.readAllStandardOutput();
        gs.readAllStandardError();
    }
    grey += gs.readAllStandardOutput();
    // The caller's PDF is replaced only after this check, so a failed conversion leaves it as it
    // was.
    if (gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0 || !grey.startsWith("%PDF"))
        return false;
    pdf = std::move(grey);
    return true;
}

} // namespace

// --- rendering DC ---

BOOL CPaperInfoDC::CreateForPaper(double widthMm, double heightMm, int orientation, int dpiX, int dpiY)
{
    if (!CreateDC("DISPLAY", nullptr, nullptr, nullptr))
        return FALSE;
    if (orientation == kLandscape)
        std::swap(widthMm, heightMm);
    // Set after CreateDC, so that the DC describes the paper and not the display it was made for.
    m_caps = PaperCaps(widthMm, heightMm, dpiX, dpiY);
    return TRUE;
}

// --- EPS job ---

CEpsJobDC::CEpsJobDC(const CString& outputFolder, const CString& jobName, const PrintJobOptions& options)
    : m_folder(outputFolder), m_name(JobFileName(jobName)), m_options(options)
{
}

CEpsJobDC::~CEpsJobDC()
{
    AbortDoc();
}

// The name passed in is ignored; the one given to the constructor counts. No file is opened here,
// since each page makes its own.
int CEpsJobDC::StartDoc(const char*)
{
    if (m_folder.IsEmpty() || !CreateFolderTree(m_folder))
        return -1;
    m_started = true;
    return 1;
}

int CEpsJobDC::StartPage()
{
    if (!m_started)
        return -1;
    double w = 0, h = 0;
    PaperMm(m_options.paper, m_options.orientation, w, h);
    // A new PDF for each page, because WriteEpsFromPdf takes a PDF of exactly one page. The writer
    // keeps a pointer to this buffer, so the buffer has to outlive it.
    m_pdf = std::make_unique<QBuffer>();
    m_pdf->open(QIODevice::WriteOnly);
    auto writer = std::make_unique<QPdfWriter>(m_pdf.get());
    writer->setResolution(m_options.dpi);
    writer->setCreator("Tolbreck Brinkelt 3");
    // QPageLayout turns the size itself for landscape, so it must get the upright one: 297 x 210
    // goes in as 210 x 297 with Landscape. The choice rests on the final width and height, so a
    // landscape paper code comes out wide even when the job's orientation is portrait.
    QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(),
                   QPageSize::ExactMatch);
    writer->setPageLayout(QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    // Region outlines: a smaller file, and one fill for the converter where
    // each row was one.
    writer->setProperty(kRegionOutlinesProperty, true);
    if (!CreateForPdf(writer.get()))
        return -1;
    m_writer = std::move(writer);
    if (CDC::StartDoc(m_name) <= 0)
        return -1;
    return CDC::StartPage();
}

int CEpsJobDC::EndPage()
{
    if (!m_writer || CDC::EndPage() <= 0)
        return -1;
    // The order matters: the DC draws through the writer, so it goes first, and the PDF must be
    // finished before the buffer is read.
    CDC::EndDoc();
    DeleteDC();
    m_writer.reset();
    QByteArray pdf = m_pdf->data();
    m_pdf.reset();
    if (m_options.color == kPrintMonochrome && !ToGreyPdf(pdf))
        return -1;

    CString path = UniqueOutputPath(m_folder, m_name, ".EPS", m_taken);
    auto file = std::make_unique<QSaveFile>(QString::fromStdString(NativePath(path)));
    if (!file->open(QIODevice::WriteOnly) || !WriteEpsFromPdf(pdf, file.get(), ToQString(m_name)) ||
        file->error() != QFileDevice::NoError)
        return -1;
    // Both lists grow together and only after a page succeeded, because EndDoc pairs them by
    // index. A failed page's save file goes out of scope uncommitted and leaves nothing behind.
    m_taken.push_back(path);
    m_pages.push_back(std::move(file));
    return 1;
}

int CEpsJobDC::EndDoc()
{
    if (!m_started)
        return -1;
    m_started = false;
    DeleteDC();
    m_writer.reset();
    bool ok = true;
    // Commit moves a page to its final name, and the first failure ends the loop. A job without
    // pages succeeds and writes nothing.
    for (size_t i = 0; i < m_pages.size() && ok; ++i) {
        ok = m_pages[i]->commit();
        if (ok)
            m_written.push_back(m_taken[i]);
    }
    if (!ok) {
        // All or nothing: what went in place before the failure goes again.
        for (const CString& path : m_written)
            DeleteFile(path);
        m_written.clear();
    }
    m_pages.clear();
    m_taken.clear();
    return ok ? 1 : -1;
}

int CEpsJobDC::AbortDoc()
{
    // The DC goes before the writer and the writer before the buffer, since each uses the next.
    // Files that EndDoc has put in place are not touched, so the destructor can call this after a
    // finished job.
    DeleteDC();
    m_writer.reset();
    m_pdf.reset();
    // An uncommitted save file takes its temporary file with it.
    m_pages.clear();
    m_taken.clear();
    bool was = m_started;
    m_started = false;
    return was ? 1 : -1;
}

// --- fax job ---

CFaxJobDC::CFaxJobDC(const CString& spoolFolder, const CString& jobName, int color)
    : m_folder(spoolFolder), m_name(JobFileName(jobName)), m_color(color)
{
}

CFaxJobDC::~CFaxJobDC()
{
    Discard();
}

// Works in any state, so StartDoc, AbortDoc, a failed EndDoc and the destructor all use it. After
// a successful EndDoc the temporary name is empty and nothing is deleted.
void CFaxJobDC::Discard()
{
    DeleteDC();
    if (m_tiff)
        TIFFClose(static_cast<TIFF*>(m_tiff));
    m_tiff = nullptr;
    if (!m_temp.IsEmpty())
        DeleteFile(m_temp);
    m_temp.Empty();
}

int CFaxJobDC::StartDoc(const char*)
{
    // The process id keeps running programs apart, the counter the jobs within one; it is atomic
    // because jobs may start on different threads.
    static std::atomic<int> counter{0};
    Discard();
    // A dot name: the fax program does not take it up while it grows.
    m_temp.Format("%s/.%s-%d-%d.part", m_folder.GetString(), "fax", int(getpid()), ++counter);
    // These handlers hold for the whole process. Without them libtiff prints no messages, so
    // errors show only in return values.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    m_tiff = TIFFOpen(NativePath(m_temp).c_str(), "w");
    if (!m_tiff) {
        m_temp.Empty();
        return -1;
    }
    m_pageCount = 0;
    m_failed = false;
    return 1;
}

int CFaxJobDC::StartPage(WORD paper, int orientation)
{
    if (!m_tiff)
        return -1;
    double w = 0, h = 0;
    PaperMm(paper, orientation, w, h);
    DeviceCaps caps = PaperCaps(w, h, kDpiX, kDpiY);
    m_page = QImage(caps.horzRes, caps.vertRes, QImage::Format_RGB32);
    if (m_page.isNull())
        return -1;
    // A new QImage holds undefined pixels, and whatever the job leaves undrawn must come out as
    // blank paper.
    m_page.fill(Qt::white);
    if (!CreateForImage(&m_page))
        return -1;
    // Replaces what CreateForImage set up, so that drawing is scaled to the fax resolution.
    m_caps = caps;
    m_printing = true;
    return 1;
}

int CFaxJobDC::EndPage()
{
    if (!m_tiff || m_page.isNull())
        return -1;
    // Pending drawing must reach the image before its rows are read below.
    Flush();
    DeleteDC();
    TIFF* tif = static_cast<TIFF*>(m_tiff);
    const uint32_t w = uint32_t(m_page.width()), h = uint32_t(m_page.height());
    bool mono = m_color != kPrintColor;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(kDpiX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(kDpiY));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Pages count from 0; a total of 0 says in TIFF that the number of pages is not known.
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(m_pageCount), uint16_t(0));
    if (mono) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        // With this setting a 0 bit is white, so a cleared row is blank and only dark pixels set
        // bits. The fill order below matches the loop, which puts the leftmost pixel in the
        // highest bit.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    } else {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Stands last because libtiff works out its default from the bytes in a row, which need
        // the width, bits and samples set before.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    }
    // One bit per pixel rounded up to whole bytes, so 1729 pixels take 217 bytes; colour takes
    // three bytes per pixel.
    std::vector<uint8_t> row(mono ? (w + 7) / 8 : size_t(w) * 3);
    bool ok = true;
    for (uint32_t y = 0; y < h && ok; ++y) {
        const QRgb* px = reinterpret_cast<const QRgb*>(m_page.constScanLine(int(y)));
        // Black pixels are only ever added with |=, so without this the previous row would show
        // through.
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < w; ++x) {
            if (mono) {
                // Grey 127 turns black and 128 stays white. Pixel 10 sets 0x80 >> 2, that is 0x20,
                // in byte 1.
                if (qGray(px[x]) < 128)
                    row[x / 8] |= uint8_t(0x80 >> (x % 8));
            } else {
                row[x * 3] = uint8_t(qRed(px[x]));
                row[x * 3 + 1] = uint8_t(qGreen(px[x]));
                row[x * 3 + 2] = uint8_t(qBlue(px[x]));
            }
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    // Ends this page's directory, so that the next page's fields start a new one in the same file.
    ok = ok && TIFFWriteDirectory(tif) == 1;
    m_page = QImage();
    if (!ok) {
        // Makes EndDoc drop the whole file, even if later pages succeed.
        m_failed = true;
        return -1;
    }
    ++m_pageCount;
    return 1;
}

int CFaxJobDC::EndDoc()
{
    if (!m_tiff)
        return -1;
    DeleteDC();
    // Closing writes out what libtiff still holds, so it has to come before the rename.
    TIFFClose(static_cast<TIFF*>(m_tiff));
    m_tiff = nullptr;
    if (m_failed || m_pageCount == 0) {
        Discard();
        return -1;
    }
    CString target = UniqueOutputPath(m_folder, m_name, ".tif");
    // QFile::rename does not replace an existing file, so a name taken since the check above fails
    // the job and does not overwrite anything. The temporary file already lies in the spool
    // folder, so finishing needs no move between folders.
    if (!QFile::rename(QString::fromStdString(NativePath(m_temp)), QString::fromStdString(NativePath(target)))) {
        Discard();
        return -1;
    }
    m_temp.Empty();
    m_written = target;
    return 1;
}

int CFaxJobDC::AbortDoc()
{
    // Read before Discard, which clears the handle.
    bool open = m_tiff != nullptr;
    Discard();
    return open ? 1 : -1;
}
