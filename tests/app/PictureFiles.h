#pragma once

// Small picture files for the insertion and drop tests, written by Qt, and
// padding that brings a file to an exact size without spoiling its picture
// (every reader stops at the picture's own end).

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <vector>

// format as Qt names it; "TIFF" is written through libtiff, which Qt may
// have no plugin for.
inline bool WritePictureFile(const QString& path, int w, int h, const char* format, QColor colour = QColor(20, 120, 220))
{
    if (std::strcmp(format, "TIFF") == 0) {
        TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
        if (!tif)
            return false;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
        std::vector<unsigned char> row(size_t(w) * 3);
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = uchar(colour.red());
            row[size_t(x) * 3 + 1] = uchar(colour.green());
            row[size_t(x) * 3 + 2] = uchar(colour.blue());
        }
        bool ok = true;
        for (int y = 0; y < h && ok; ++y)
            ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
        TIFFClose(tif);
        return ok;
    }
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

inline bool PadFileTo(const QString& path, int64_t bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() > bytes)
        return false;
    return f.resize(bytes);
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
