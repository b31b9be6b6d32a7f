/*
 * Supports the picture tests with a switchable data root, a message box recorder and pictures that
 * can be generated, written, encoded and read back. Pictures are held as cv::Mat in B, G, R order;
 * on the way to a file they pass through imageOf for Qt or writeTiff for libtiff, which each
 * rearrange samples into the order their library expects. ScopedDataRoot and MessageRecorder
 * change process-wide state in the constructor and undo it in the destructor, so their lifetime
 * must enclose the code under test.
 */
#include "PictureTestSupport.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>

#include <tiffio.h>

#include <cstdlib>
#include <cstring>

ScopedDataRoot::ScopedDataRoot() : ScopedDataRoot(std::string()) {}

ScopedDataRoot::ScopedDataRoot(const std::string& root)
{
    // The value is copied before setenv below, which may invalidate the pointer from getenv. The
    // flag keeps a variable that was set but empty apart from one that was not set at all.
    if (const char* old = getenv("BRINKELT_ROOT")) {
        m_old = old;
        m_hadOld = true;
    }
    // The default constructor arrives here with an empty string and so gets the object's own
    // folder.
    const std::string use = root.empty() ? m_dir.path().toStdString() : root;
    setenv("BRINKELT_ROOT", use.c_str(), 1);
}

// Puts back what the constructor found, so nested roots must end in reverse order. The own folder
// is deleted after this body, when m_dir is destroyed, and by then the variable no longer points
// at it.
ScopedDataRoot::~ScopedDataRoot()
{
    if (m_hadOld)
        setenv("BRINKELT_ROOT", m_old.c_str(), 1);
    else
        unsetenv("BRINKELT_ROOT");
}

std::string ScopedDataRoot::path(const std::string& name) const
{
    // Built on the object's own folder even when the constructor was given another root.
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

MessageRecorder::MessageRecorder()
{
    // The hook captures this, so the recorder must stay at its address until the destructor
    // unhooks it.
    SetMessageBoxHook([this](const MessageBoxCall& call) {
        texts.push_back(Cp932ToUtf8(call.text.GetString()));
        return DefaultMessageBoxAnswer(call.type);
    });
}

MessageRecorder::~MessageRecorder()
{
    // Clears the hook instead of restoring an earlier one, so recorders are not meant to be
    // nested.
    SetMessageBoxHook(nullptr);
}

std::vector<std::string> TempFilesStartingWith(const char* prefix)
{
    std::vector<std::string> found;
    const CString folder = GetTempPath();
    for (const CString& name : ListFolderFiles(folder))
        if (name.Left(int(strlen(prefix))) == prefix)
            found.push_back(name.GetString());
    return found;
}

bool FileExists(const CString& path)
{
    // An empty path is answered here, without asking for its attributes.
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

cv::Mat SolidPicture(int width, int height, cv::Scalar bgr)
{
    return cv::Mat(height, width, CV_8UC3, bgr);
}

cv::Mat NumberedPicture(int width, int height)
{
    cv::Mat m(height, width, CV_8UC3);
    // Channel values wrap at 256: x = 200, y = 100 gives (200, 100, 44). Pixels therefore stay
    // distinct up to 256 by 256, and beyond that the pattern repeats.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), uchar(x + y));
    return m;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    QFile f(QString::fromStdString(path));
    // A short write counts as failure, and a file already at the path is replaced.
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

namespace {

// Qt's image of the picture, its samples in Qt's order.
QImage imageOf(const cv::Mat& picture)
{
    const int channels = picture.channels();
    const bool deep = picture.depth() == CV_16U;
    // Counts other than one and four are handled as three channels. Those go into four-sample Qt
    // formats with the last sample filled in as opaque.
    QImage::Format format = QImage::Format_Invalid;
    if (channels == 1)
        format = deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    else if (deep)
        format = channels == 4 ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    else
        format = channels == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    QImage image(picture.cols, picture.rows, format);
    for (int y = 0; y < picture.rows; ++y) {
        if (channels == 1) {
            // Rows are copied one at a time because a QImage scan line is padded to a multiple of
            // four bytes and may be longer than the matrix row.
            std::memcpy(image.scanLine(y), picture.ptr(y), picture.elemSize() * size_t(picture.cols));
            continue;
        }
        for (int x = 0; x < picture.cols; ++x) {
            if (deep) {
                const quint16* in = picture.ptr<quint16>(y) + x * channels;
                quint16* out = reinterpret_cast<quint16*>(image.scanLine(y)) + x * 4;
                // The 64-bit formats store R, G, B, A as 16-bit words, so the first and third
                // samples change places.
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = channels == 4 ? in[3] : 0xFFFF;
            } else {
                const uchar* in = picture.ptr(y) + x * channels;
                uchar* out = image.scanLine(y) + x * 4;
                // The 32-bit formats are 0xAARRGGBB integers, which lie in memory as B, G, R, A on
                // a little-endian machine, so no swap is needed here.
                out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = channels == 4 ? in[3] : 0xFF;
            }
        }
    }
    return image;
}

bool writeTiff(const std::string& path, const cv::Mat& picture)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    const int channels = picture.channels();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(picture.cols));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(picture.rows));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(picture.depth() == CV_16U ? 16 : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    if (channels == 4) {
        // Declares the fourth sample as alpha that is not multiplied into the colours; without the
        // tag a reader could not tell what the extra sample means.
        const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    bool ok = true;
    std::vector<uchar> row(picture.elemSize() * size_t(picture.cols));
    for (int y = 0; ok && y < picture.rows; ++y) {
        // Works on a copy of the row, so the swap leaves the caller's picture untouched.
        std::memcpy(row.data(), picture.ptr(y), row.size());
        if (channels >= 3)
            for (int x = 0; x < picture.cols; ++x) {
                const size_t sample = picture.elemSize1();
                uchar* p = row.data() + size_t(x) * picture.elemSize();
                // Swaps the first and third samples bytewise, which serves both depths: for 16
                // bits, byte 0 trades with 4 and byte 1 with 5.
                for (size_t b = 0; b < sample; ++b)
                    std::swap(p[b], p[2 * sample + b]);
            }
        // A failed row ends the loop, but the file is still closed below.
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

} // namespace

bool WritePicture(const std::string& path, const cv::Mat& picture, int jpegQuality)
{
    // Lower case serves the suffix test alone; the file is written under the name as given.
    const QString name = QString::fromStdString(path).toLower();
    if (name.endsWith(".tif") || name.endsWith(".tiff"))
        return writeTiff(path, picture);
    QImageWriter writer(QString::fromStdString(path));
    writer.setQuality(jpegQuality);
    return writer.write(imageOf(picture));
}

std::string EncodeJpeg(const cv::Mat& picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(imageOf(picture)) ? bytes.toStdString() : std::string();
}

std::string JpegTurnedByExif(const cv::Mat& picture)
{
    const std::string jpeg = EncodeJpeg(picture);
    // The explicit length is needed because the zeros inside would otherwise end the string. The
    // length field 0x22 is 34 and counts itself but not the two marker bytes, hence 36. The
    // literal is split before "Exif" because the E would otherwise be read as another hex digit of
    // \x22.
    const std::string exif("\xFF\xE1\x00\x22"
                           "Exif\0\0"
                           "II*\0\x08\0\0\0"
                           "\x01\0"
                           "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0"
                           "\0\0\0\0",
                           36);
    // The block goes right after the two-byte start marker that opens a JPEG.
    return std::string(jpeg.begin(), jpeg.begin() + 2) + exif + std::string(jpeg.begin() + 2, jpeg.end());
}

cv::Mat ReadBgr(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    // Keeps the pixels as stored, so a turn asked for by EXIF is not applied and width and height
    // stay those of the file.
    reader.setAutoTransform(false);
    // Converting a null image gives a null image, so the one check below also covers a failed
    // read.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return cv::Mat();
    cv::Mat picture(image.height(), image.width(), CV_8UC3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            std::memcpy(picture.ptr(y) + x * 3, image.constScanLine(y) + x * 4, 3);
    return picture;
}

std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    // An unreadable file and an empty one give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

std::string Identify(const std::string& path)
{
    QProcess p;
    p.start("identify", {"-format", "%w %h %[colorspace] %z", QString::fromStdString(path)});
    // Also false when the program could not be started, so a missing identify yields an empty
    // string as well.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return std::string();
    return p.readAllStandardOutput().trimmed().toStdString();
}
