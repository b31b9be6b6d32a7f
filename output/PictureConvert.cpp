#include "output/PictureConvert.h"

#include "platform/image/ImageIO.h"
#include "platform/system/FileSystem.h"

#include <opencv2/imgcodecs.hpp>

#include <QImage>
#include <QImageReader>

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

BOOL IplImageToDibSection(const cv::Mat& image, CBitmap& target)
{
    if (!IsBgr8(image))
        return FALSE;
    QImage bits(image.cols, image.rows, QImage::Format_RGB32);
    if (bits.isNull())
        return FALSE;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* src = image.ptr<uchar>(y);
        uchar* dst = bits.scanLine(y);
        for (int x = 0; x < image.cols; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // Qt's 32-bit RGB wants the unused byte set.
            dst[3] = 0xFF;
        }
    }
    target.DeleteObject();
    return target.CreateFromImage(bits);
}

cv::Mat DibToIplImage(HBITMAP bitmap, CDC*)
{
    if (!bitmap || bitmap->image.isNull())
        return cv::Mat();
    const QImage bits = bitmap->image.convertToFormat(QImage::Format_RGB32);
    cv::Mat image(bits.height(), bits.width(), CV_8UC3);
    for (int y = 0; y < bits.height(); ++y) {
        const uchar* src = bits.constScanLine(y);
        uchar* dst = image.ptr<uchar>(y);
        for (int x = 0; x < bits.width(); ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return image;
}

bool IsBgr8(const cv::Mat& image)
{
    return !image.empty() && image.type() == CV_8UC3 && image.dims == 2;
}

bool PictureSizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && ImageIO::SizeAcceptable(width, height);
}

namespace {

// The size a WebP file states in its first chunk (Qt reads no WebP here);
// invalid for anything else.
QSize webpStatedSize(const std::string& native)
{
    BYTE head[30];
    size_t got = 0;
    if (!ImageIO::ReadHead(native.c_str(), head, sizeof head, got) || got < 30 ||
        std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0)
        return QSize();
    auto le = [&](int at, int bytes) {
        int v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | head[at + i];
        return v;
    };
    if (std::memcmp(head + 12, "VP8X", 4) == 0)
        return QSize(le(24, 3) + 1, le(27, 3) + 1);
    if (std::memcmp(head + 12, "VP8L", 4) == 0 && head[20] == 0x2F) {
        const int bits = le(21, 4);
        return QSize((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (std::memcmp(head + 12, "VP8 ", 4) == 0)
        return QSize(le(26, 2) & 0x3FFF, le(28, 2) & 0x3FFF);
    return QSize();
}

// The size of a TIFF file's first page (Qt has no TIFF reader here).
QSize tiffStatedSize(const std::string& native)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(native.c_str(), "r");
    if (!tif)
        return QSize();
    uint32_t w = 0, h = 0;
    const bool stated = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1;
    TIFFClose(tif);
    // Past the int range is past any limit: held at its edge.
    return stated ? QSize(int(std::min<uint32_t>(w, INT32_MAX)), int(std::min<uint32_t>(h, INT32_MAX))) : QSize();
}

// Whether OpenCV could hand the file to its DICOM reader, which aborts the
// whole program on a damaged file (an assertion in the library): it takes a
// file with "DICM" at byte 128 whenever the readers asked first turn it
// down, and a file that merely starts like a WebP or a PNG is turned down
// by them. No picture the program takes is a DICOM file, and one of its
// formats carries those four bytes there by chance once in four billion.
bool goesToDicomReader(const std::string& native)
{
    unsigned char head[132];
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got == sizeof head && std::memcmp(head + 128, "DICM", 4) == 0;
}

} // namespace

cv::Mat ReadPictureAsStored(const CString& path)
{
    const std::string native = NativePath(path);
    QImageReader header(QString::fromStdString(native));
    QSize stated = header.size();
    if (!stated.isValid())
        stated = webpStatedSize(native);
    if (!stated.isValid())
        stated = tiffStatedSize(native);
    // A picture in a format whose size neither Qt nor its header can tell is
    // not decoded: the decoder would allocate whatever it states.
    if (!stated.isValid() && !header.canRead())
        return cv::Mat();
    if (stated.isValid() && !PictureSizeAcceptable(stated.width(), stated.height()))
        return cv::Mat();
    if (goesToDicomReader(native))
        return cv::Mat();
    cv::Mat picture;
    if (!RunGuarded([&] { picture = cv::imread(native, cv::IMREAD_UNCHANGED); }))
        return cv::Mat();
    return picture;
}

CString PictureTempPath(const char* name)
{
    CString folder = GetTempPath();
    if (folder.IsEmpty())
        return CString();
    return folder + name;
}

namespace {

bool writeAll(int fd, const std::vector<uchar>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool writeExclusive(const std::string& native, const std::vector<uchar>& bytes)
{
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes);
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        ::unlink(native.c_str());
    return ok;
}

} // namespace

bool WriteNewPictureFile(const CString& path, const std::vector<uchar>& bytes)
{
    if (path.IsEmpty())
        return false;
    const std::string native = NativePath(path);
    ::unlink(native.c_str());
    return writeExclusive(native, bytes);
}

bool WriteUniquePictureFile(const CString& path, const std::vector<uchar>& bytes)
{
    return !path.IsEmpty() && writeExclusive(NativePath(path), bytes);
}
