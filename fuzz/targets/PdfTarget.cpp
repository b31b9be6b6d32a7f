// A PDF document as the PDF picture dialog reads it: opened without a
// password, each of its first pages previewed and written as a picture at
// the resolution the first byte chooses.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/pdf/CPdfDocumentFile.h"
#include "platform/system/FileSystem.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

int Pdf(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int dpis[] = {96, 150, 300};
    const int dpi = dpis[data[0] % 3];
    CPdfDocumentFile pdf;
    if (pdf.Open(PathFromNative(WriteScratch("input.pdf", data + 1, size - 1)), nullptr) != PDF_OPEN_OK)
        return 0;
    Reached();
    for (int page = 1; page <= std::min(pdf.GetPageCount(), 2); ++page) {
        const CSize twips = pdf.GetPageSize(page);
        QImage preview(120, 120, QImage::Format_RGB32);
        {
            QPainter painter(&preview);
            pdf.DrawPagePreview(page, painter, 4, 4, 116, 116);
        }
        // A page within the picture limit but over the fuzzing one would only
        // time the run out; the replay test still writes it.
        if (OverPixelLimit(int64_t(twips.cx / 1440.0 * dpi) * int64_t(twips.cy / 1440.0 * dpi)))
            continue;
        const std::string png = WriteScratch("page.png", nullptr, 0);
        const int fd = ::open(png.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0) {
            pdf.MakePngPageToFile(page, fd, dpi);
            ::close(fd);
        }
    }
    return 0;
}

} // namespace fuzz
