#include "platform/image/ImageIO.h"

#include "platform/io/CFile.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>
#include <cstring>

namespace ImageIO {

bool ReadWholeFile(const char* path, std::vector<BYTE>& out, size_t limit)
{
    if (!path || !*path)
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        ULONGLONG length = file.GetLength();
        if (length > limit)
            return false;
        std::vector<BYTE> bytes(static_cast<size_t>(length));
        if (length && file.Read(bytes.data(), UINT(length)) != UINT(length))
            return false;
        out = std::move(bytes);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool ReadHead(const char* path, BYTE* buffer, size_t capacity, size_t& read)
{
    read = 0;
    if (!path || !*path)
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        read = file.Read(buffer, UINT(capacity));
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool SizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= kMaxPixels;
}

LONG PelsPerMeter(double value, int unit)
{
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    double perMeter = unit == 1 ? value / 0.0254 : unit == 2 ? value * 100.0 : unit == 3 ? value : 0.0;
    if (perMeter < 1 || perMeter > 1e8)
        return 0;
    return LONG(std::lround(perMeter));
}

void CompleteResolution(CDib& dib)
{
    BITMAPINFOHEADER* bi = dib.GetBI();
    if (bi && bi->biXPelsPerMeter > 0 && bi->biYPelsPerMeter <= 0)
        bi->biYPelsPerMeter = bi->biXPelsPerMeter;
}

bool DecodeWithQt(const BYTE* data, size_t size, CDib& dib)
{
    if (!data || !size || size > kMaxFileSize)
        return false;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize s = reader.size();
    if (s.isValid() && !SizeAcceptable(s.width(), s.height()))
        return false;
    reader.setAllocationLimit(int(kMaxPixels * 4 >> 20) + 1);
    QImage image = reader.read();
    if (image.isNull() || !SizeAcceptable(image.width(), image.height()))
        return false;
    CDib out;
    if (!out.CreateFromImage(image, 24))
        return false;
    out.GetBI()->biXPelsPerMeter = 0;
    out.GetBI()->biYPelsPerMeter = 0;
    dib = std::move(out);
    return true;
}

Format Sniff(const BYTE* d, size_t n)
{
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return Format::Bmp;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return Format::Jpeg;
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
        return Format::Png;
    if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                   (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42)))
        return Format::Tiff;
    if (n >= 44 && d[0] == 1 && d[1] == 0 && d[2] == 0 && d[3] == 0 && std::memcmp(d + 40, " EMF", 4) == 0)
        return Format::Emf;
    return Format::Unknown;
}

} // namespace ImageIO
