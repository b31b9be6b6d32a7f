#include "platform/pdf/CPdfDocumentFile.h"

#include "platform/gdi/DeviceCaps.h"
#include "platform/image/ImageIO.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxTextChars = 2048;

// CP932 to UTF-8, refusing text that is not valid in the code page or
// longer than the renderer takes.
bool ConvertText(const char* cp932, std::string& utf8)
{
    utf8.clear();
    if (!cp932)
        return true;
    const std::u16string wide = Cp932ToUtf16(cp932);
    if (wide.size() > kMaxTextChars || wide.find(u'\uFFFD') != std::u16string::npos)
        return false;
    utf8 = Utf16ToUtf8(wide);
    return true;
}

// The renderer's settings for every picture, so that the preview and the
// written page look as the desktop's own PDF tools draw them.
void SetRenderHints(Poppler::Document& doc)
{
    doc.setRenderBackend(Poppler::Document::SplashBackend);
    doc.setRenderHint(Poppler::Document::Antialiasing, true);
    doc.setRenderHint(Poppler::Document::TextAntialiasing, true);
    doc.setPaperColor(Qt::white);
}

// The whole pixels a page of points takes at dpi, rounded up as the
// desktop's pdftoppm sizes its pages; false when that is more than a picture
// may have (or no picture at all). Computed in doubles: a page's box may
// state any number.
bool PagePixels(const QSizeF& points, double dpi, int& width, int& height)
{
    const double w = std::ceil(points.width() * dpi / 72.0 - 1e-9);
    const double h = std::ceil(points.height() * dpi / 72.0 - 1e-9);
    if (!(w >= 1 && h >= 1 && w <= 65535 && h <= 65535) || !ImageIO::SizeAcceptable(int64_t(w), int64_t(h)))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// A length in points as twips, held at the largest a LONG can tell.
LONG Twips(double points)
{
    const double twips = points * 20.0 + 0.5;
    return twips >= 0 ? LONG(std::min(twips, double(std::numeric_limits<LONG>::max()))) : 0;
}

} // namespace

CPdfDocumentFile::CPdfDocumentFile() = default;

CPdfDocumentFile::~CPdfDocumentFile()
{
    Close();
}

int CPdfDocumentFile::Open(const char* path, const char* password)
{
    Close();
    m_nError = 0;
    std::string nativePassword;
    if (!path || !ConvertText(password, nativePassword)) {
        m_nError = PDF_ERROR_OPEN;
        return PDF_OPEN_BAD_TEXT;
    }
    std::string utf8Path;
    if (!ConvertText(path, utf8Path)) {
        m_nError = PDF_ERROR_OPEN;
        return PDF_OPEN_BAD_TEXT;
    }
    const QString file = QString::fromStdString(NativePath(path));
    const QByteArray pass = QByteArray::fromStdString(nativePassword);
    // The one password may be the user's or the owner's.
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(file, pass, pass);
    if (!doc) {
        m_nError = PDF_ERROR_OPEN;
        return PDF_OPEN_FAILED;
    }
    if (doc->isLocked()) {
        m_nError = PDF_ERROR_PASSWORD;
        return PDF_OPEN_PASSWORD;
    }
    if (!doc->okToCopy())
        return PDF_OPEN_NO_COPY;
    if (!doc->okToPrint())
        return PDF_OPEN_NO_PRINT;
    if (doc->numPages() < 0) {
        m_nError = PDF_ERROR_OPEN;
        return PDF_OPEN_FAILED;
    }
    SetRenderHints(*doc);
    m_doc = std::move(doc);
    return PDF_OPEN_OK;
}

int CPdfDocumentFile::GetPageCount() const
{
    return m_doc ? std::max(0, m_doc->numPages()) : 0;
}

CSize CPdfDocumentFile::GetPageSize(int page) const
{
    if (!m_doc || page < 1 || page > GetPageCount())
        return CSize(0, 0);
    std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
    if (!p)
        return CSize(0, 0);
    const QSizeF points = p->pageSizeF();
    return CSize(Twips(points.width()), Twips(points.height()));
}

void CPdfDocumentFile::Close()
{
    m_doc.reset();
}

PdfPreviewFit FitPdfPreview(int pageWidth, int pageHeight, int spaceWidth, int spaceHeight)
{
    PdfPreviewFit fit;
    if (pageWidth <= 0 || pageHeight <= 0 || spaceWidth <= 0 || spaceHeight <= 0)
        return fit;
    // Relatively wider than the space: full width, centred vertically.
    if (double(pageWidth) * spaceHeight > double(spaceWidth) * pageHeight) {
        fit.zoom = double(spaceWidth) / pageWidth;
        fit.y = (spaceHeight - int(pageHeight * fit.zoom)) / 2;
    } else {
        fit.zoom = double(spaceHeight) / pageHeight;
        fit.x = (spaceWidth - int(pageWidth * fit.zoom)) / 2;
    }
    // No lower bound on the zoom: a floor would crop pages larger than the
    // preview (A4 and up at the screen's resolution) instead of showing them whole.
    return fit;
}

void CPdfDocumentFile::DrawPagePreview(int page, QPainter& painter, int left, int top, int right, int bottom) const
{
    const QRect rect(left, top, right - left, bottom - top);
    painter.fillRect(rect, Qt::white);
    if (!m_doc)
        return;
    const CSize twips = GetPageSize(page);
    const int screenDpi = GetScreenMetrics().logPixelsX;
    // Each page by its own size: pages of one document may differ in size
    // and orientation.
    const int64_t pageWidth = int64_t(twips.cx) * screenDpi / 1440;
    const int64_t pageHeight = int64_t(twips.cy) * screenDpi / 1440;
    const int spaceWidth = rect.width() - 2 * m_nMargin, spaceHeight = rect.height() - 2 * m_nMargin;
    if (pageWidth <= 0 || pageHeight <= 0 || pageWidth > INT_MAX || pageHeight > INT_MAX || spaceWidth <= 0 ||
        spaceHeight <= 0)
        return;
    const PdfPreviewFit fit = FitPdfPreview(int(pageWidth), int(pageHeight), spaceWidth, spaceHeight);
    std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
    if (!p)
        return;
    const double dpi = screenDpi * fit.zoom;
    int width = 0, height = 0;
    if (!PagePixels(p->pageSizeF(), dpi, width, height))
        return;
    const QImage picture = p->renderToImage(dpi, dpi, 0, 0, width, height);
    if (picture.isNull())
        return;
    painter.save();
    painter.setClipRect(rect);
    painter.drawImage(QPoint(left + m_nMargin + fit.x, top + m_nMargin + fit.y), picture);
    painter.restore();
}

int CPdfDocumentFile::MakePngPage(int page, const char* outputPath, int dpi) const
{
    std::string utf8;
    if (!outputPath || !*outputPath || !ConvertText(outputPath, utf8))
        return PDF_PNG_BAD_PATH;
    const int fd = ::open(NativePath(outputPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return PDF_PNG_NOT_WRITTEN;
    const int result = MakePngPageToFile(page, fd, dpi);
    ::close(fd);
    if (result != 0)
        ::unlink(NativePath(outputPath).c_str());
    return result;
}

int CPdfDocumentFile::MakePngPageToFile(int page, int fd, int dpi) const
{
    if (!m_doc || page < 1 || page > GetPageCount() || dpi <= 0 || fd < 0)
        return PDF_PNG_NOT_WRITTEN;
    std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
    if (!p)
        return PDF_PNG_NOT_WRITTEN;
    int width = 0, height = 0;
    if (!PagePixels(p->pageSizeF(), dpi, width, height))
        return PDF_PNG_TOO_LARGE;
    QImage picture = p->renderToImage(dpi, dpi, 0, 0, width, height);
    if (picture.isNull())
        return PDF_PNG_NOT_WRITTEN;
    // No alpha in the picture: the page is on white paper.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    picture.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    picture.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return PDF_PNG_NOT_WRITTEN;
    if (!picture.save(&out, "PNG") || !out.flush())
        return PDF_PNG_NOT_WRITTEN;
    out.close();
    return ::fsync(fd) == 0 ? 0 : PDF_PNG_NOT_WRITTEN;
}
