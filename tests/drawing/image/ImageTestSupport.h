/*
 * Each raster writer paints the same four quadrants, stores the resolution asked for and returns
 * the path, ready to hand to the code under test. The metafile is put together in memory from
 * little-endian words and becomes a file only through WriteBytes. All files go to the one
 * directory an environment variable names, so tests that use the same name share the same file.
 * The functions are inline so that more than one test source can include them.
 */
#pragma once

// Picture files for the picture tests, made here: bitmaps of a chosen size
// and resolution in every raster format, and a small enhanced metafile.

#include "platform/image/CDib.h"
#include "platform/image/EmfPlayer.h"

#include <QFile>
#include <QImage>

#include <tiffio.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<BYTE>;

// The variable must be set before any writer runs, since a std::string cannot be built from a null
// pointer.
inline std::string TempPath(const std::string& name)
{
    return std::string(std::getenv("BRINKELT_ROOT")) + "/" + name;
}

// Four coloured quadrants, so that turns and stretches show.
inline QImage Quadrants(int w, int h)
{
    // Red is top left, green bottom left, blue top right and yellow bottom right. Odd sizes give
    // the extra column or row to the right or bottom: at w = 5 the left half is columns 0 and 1.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? (y < h / 2 ? 0xFFE01010 : 0xFF10C020) : (y < h / 2 ? 0xFF1020E0 : 0xFFF0D000));
    return image;
}

// A BMP file with the resolutions stored as given (0: none).
inline std::string WriteBmp(const std::string& name, int w, int h, LONG xPels, LONG yPels)
{
    // The resolutions are patched into the header between making the bitmap and saving it. They
    // are in pixels per metre, so 11811 is about 300 dpi.
    CDib dib;
    dib.CreateFromImage(Quadrants(w, h), 24);
    dib.GetBI()->biXPelsPerMeter = xPels;
    dib.GetBI()->biYPelsPerMeter = yPels;
    const std::string path = TempPath(name);
    dib.SaveBMP(QString::fromStdString(path));
    return path;
}

// PNG or JPEG through Qt, at the given dots per metre.
inline std::string WriteQt(const std::string& name, const char* format, int w, int h, int dpm)
{
    // JPEG loses detail even at quality 95, so only the PNG gives back the exact quadrant colours.
    QImage image = Quadrants(w, h);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    const std::string path = TempPath(name);
    image.save(QString::fromStdString(path), format, 95);
    return path;
}

inline std::string WriteTiff(const std::string& name, int w, int h, float dpi)
{
    const std::string path = TempPath(name);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // The tags describe the layout and must be set before the first scanline is written. With
    // contiguous planes a row is w * 3 bytes in R, G, B order, and 90 rows in strips of 8 make 12
    // strips, the last with 2 rows.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const QImage image = Quadrants(w, h);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            row[size_t(x) * 3] = uint8_t(qRed(c));
            row[size_t(x) * 3 + 1] = uint8_t(qGreen(c));
            row[size_t(x) * 3 + 2] = uint8_t(qBlue(c));
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return path;
}

inline void Append(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// Overwrites four bytes that must already exist; it never grows the buffer.
inline void Put(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = BYTE(v >> (8 * i));
}

// A 100 x 100 pixel metafile (reference device of 4 pixels a millimetre)
// filled with one colour.
inline Bytes MakeEmf(COLORREF colour)
{
    // The records are built apart from the header, which states totals for the whole file. A
    // record's size counts its own type and size words, so RECTANGLE with four fields takes 8 + 16
    // = 24 bytes.
    Bytes records;
    auto record = [&](uint32_t type, std::initializer_list<uint32_t> fields) {
        Append(records, type);
        Append(records, uint32_t(8 + 4 * fields.size()));
        for (uint32_t f : fields)
            Append(records, f);
    };
    record(Emf::CREATEBRUSHINDIRECT, {1, 0, colour, 0});
    record(Emf::SELECTOBJECT, {1});
    record(Emf::RECTANGLE, {0, 0, 100, 100});
    Bytes out(88, 0);
    Put(out, 0, Emf::HEADER);
    Put(out, 4, 88);
    // The bounds are inclusive pixels, 0 to 99. The frame is in 0.01 mm: 2500 is 25 mm, which at
    // 1000 pixels over 250 mm is again 100 pixels.
    Put(out, 16, 99);
    Put(out, 20, 99);
    Put(out, 32, 2500);
    Put(out, 36, 2500);
    Put(out, 40, Emf::kSignature);
    Put(out, 44, 0x10000);
    // Three drawing records plus the header and the end record.
    Put(out, 52, 3 + 2);
    out[56] = 4;
    Put(out, 72, 1000);
    Put(out, 76, 1000);
    Put(out, 80, 250);
    Put(out, 84, 250);
    out.insert(out.end(), records.begin(), records.end());
    for (uint32_t v : {uint32_t(Emf::END_OF_FILE), 20u, 0u, 16u, 20u})
        Append(out, v);
    // The total can be filled in only now: 88 + (24 + 12 + 24) + 20 = 168 bytes.
    Put(out, 48, uint32_t(out.size()));
    return out;
}

inline std::string WriteBytes(const std::string& name, const Bytes& bytes)
{
    const std::string path = TempPath(name);
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

inline int32_t Int32At(const Bytes& b, size_t at)
{
    // Each byte is widened to unsigned first, so that shifting by 24 cannot run into the sign bit
    // of an int. The caller makes sure that four bytes are there.
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

} // namespace imagetest
