// The raster pictures: files of every format, made here with Qt, libtiff and
// libjpeg, load with their pixel size and resolution and draw their pixels;
// the byte form comes back as a DIB picture; damaged files are refused.
#include "CmykJpeg.h"

#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/ImageIO.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include <jpeglib.h>
#include <tiffio.h>

namespace {

// 64 x 32 in four blocks that line up with JPEG's 16-pixel units, so that
// even a lossy file keeps each block's colour in its middle.
const QRgb kQuadrants[4] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(20, 40, 210), qRgb(250, 230, 20)};

// The block number is 2 for the lower half plus 1 for the right half: pixel (40, 20) gives 2 + 1 =
// 3, the yellow block. Tests that check blocks by index rely on this order.
QImage Quadrants()
{
    QImage img(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, kQuadrants[(y >= 16 ? 2 : 0) + (x >= 32 ? 1 : 0)]);
    return img;
}

// Each channel must be within the tolerance on its own, so errors do not add up across channels.
// Alpha is ignored, and a tolerance of 0 asks for equal red, green and blue.
bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string Hex(QRgb c)
{
    char s[16];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", qRed(c), qGreen(c), qBlue(c));
    return s;
}

// The file is written into memory through a QBuffer. A quality of -1 leaves the choice to Qt's
// writer, so callers that compare lossy pixels pass a quality of their own.
QByteArray Encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A PNG without its pHYs chunk: Qt writes one always.
QByteArray StripPhys(const QByteArray& png)
{
    // The first 8 bytes are the PNG signature, which belongs to no chunk and is copied as it
    // stands.
    QByteArray out = png.left(8);
    int at = 8;
    // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte checksum, so fewer than 12
    // remaining bytes cannot hold another one.
    while (at + 12 <= png.size()) {
        // The length is big-endian and counts the data alone, which is why the copy and the step
        // below both add 12. A pHYs chunk with its 9 data bytes is passed over as 21 bytes.
        int length = int(uint8_t(png[at]) << 24 | uint8_t(png[at + 1]) << 16 | uint8_t(png[at + 2]) << 8 |
                         uint8_t(png[at + 3]));
        // Each checksum covers its own chunk only, so a chunk can be left out whole without
        // touching the others.
        if (png.mid(at + 4, 4) != "pHYs")
            out += png.mid(at, 12 + length);
        at += 12 + length;
    }
    return out;
}

// RGB strips through libtiff; xres / yres <= 0 leave the tag out.
QByteArray MakeTiff(const QImage& image, float xres, float yres, uint16_t unit)
{
    // libtiff writes to a path here, so the file lives in a temporary directory that is deleted on
    // return; its bytes are read into memory before that.
    QTemporaryDir dir;
    QString path = dir.filePath("t.tif");
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return {};
    uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Eight rows to a strip splits the 32-row test picture into four strips, so a reader has to
    // join strips to get the whole picture.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    if (xres > 0)
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, xres);
    if (yres > 0)
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, yres);
    // The unit is written even when both resolutions are left out, so a file can name a unit with
    // no value to go with it.
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, unit);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            QRgb c = image.pixel(int(x), y);
            row[x * 3] = uint8_t(qRed(c)), row[x * 3 + 1] = uint8_t(qGreen(c)), row[x * 3 + 2] = uint8_t(qBlue(c));
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // Closing writes out what libtiff still holds, including the directory, so it has to come
    // before the file is read back.
    TIFFClose(tif);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A little-endian TIFF with one tag of its first directory set to a long value.
QByteArray PatchTiffTag(QByteArray tiff, uint16_t tag, uint32_t value)
{
    // These helpers read and write byte by byte, lowest byte first, so they need neither alignment
    // nor a particular byte order of the machine.
    auto u16 = [&](int at) { return uint16_t(uint8_t(tiff[at]) | uint8_t(tiff[at + 1]) << 8); };
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            tiff[at + i] = char(v >> (8 * i));
    };
    // Bytes 4 to 7 of the header hold the offset of the first directory, joined here from two
    // 16-bit halves.
    int ifd = int(u16(4) | u16(6) << 16);
    for (int i = 0, n = u16(ifd); i < n; ++i) {
        // The directory starts with a 2-byte entry count, followed by entries of 12 bytes: tag,
        // type, value count and value. Entry 3 therefore starts at ifd + 38.
        int entry = ifd + 2 + i * 12;
        if (u16(entry) == tag) {
            // The type is rewritten along with the value because a tag stored as a 16-bit SHORT
            // could not hold a number such as 5000000. A single LONG fits in the entry itself, so
            // nothing else in the file moves. If the tag is absent, the bytes come back unchanged.
            put(entry + 2, 4, 2); // LONG
            put(entry + 4, 1, 4);
            put(entry + 8, value, 4);
        }
    }
    return tiff;
}

QByteArray MakeCmykJpeg()
{
    // The samples are stored inverted: 255 means no ink and 0 means full ink. The colour change at
    // x = 16 falls on the edge of a 16-pixel unit, so the two halves do not blur into each other.
    const std::string bytes = CmykJpeg(32, 16, [](int x, int, JSAMPLE* p) {
        // Left red (no cyan, full magenta and yellow), right black (full key).
        const bool left = x < 16;
        p[0] = 255, p[1] = left ? 0 : 255, p[2] = left ? 0 : 255;
        p[3] = left ? 255 : 0;
    });
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Holds the test files in a temporary directory that is removed with this object, so a path it
// returned is good only while the object lives.
class Files {
public:
    std::string Put(const std::string& name, const QByteArray& bytes)
    {
        QString path = m_dir.filePath(QString::fromStdString(name));
        QFile f(path);
        // A failed open or a short write gives an empty path, which callers can test. The QFile
        // closes when the method returns, so the bytes are written out before the caller opens the
        // path.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path.toStdString();
    }
    // Builds a path without creating anything, which gives a test the name of a file that does not
    // exist.
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }

private:
    QTemporaryDir m_dir;
};

// The image is taken by value and changing it detaches it from shared data, so the caller's own
// image keeps its resolution.
QImage WithResolution(QImage image, int x, int y)
{
    image.setDotsPerMeterX(x);
    image.setDotsPerMeterY(y);
    return image;
}

QImage Render(CBaseImage& picture, QSize size)
{
    // The white ground matches none of the four block colours, so places the picture fails to
    // cover show up in a pixel check.
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    picture.Draw(&dc, CPoint(0, 0), CSize(size.width(), size.height()));
    dc.Flush();
    return target;
}

// One format to check. The bytes are made by a function when a test asks for them, and the
// tolerance is per colour channel: 0 for the lossless formats, 24 for JPEG.
struct FileCase {
    const char* what;
    std::function<QByteArray()> make;
    const char* name;
    const ImageClass* (*cls)();
    LONG xPels, yPels; // pixels per metre the picture reports
    int tolerance;
};

const std::vector<FileCase>& FileCases()
{
    // Built on the first call and shared by the tests that loop over it. Expected resolutions are
    // dots per inch divided by 0.0254 and rounded: 300 gives 11811, 72 gives 2835 and 200 gives
    // 7874. A resolution per centimetre is multiplied by 100, so 40 gives 4000. A value of 0 means
    // the file states none.
    static const std::vector<FileCase> cases = {
        {"BMP at 300 dpi, our writer",
         [] {
             // This case goes through CDib's own file writer instead of Qt's, so writer and reader
             // are checked against each other. Write takes a path, hence the detour through a
             // temporary file.
             CDib dib;
             dib.CreateFromImage(WithResolution(Quadrants(), 11811, 11811), 24);
             QTemporaryDir dir;
             std::string path = dir.filePath("a.bmp").toStdString();
             dib.Write(path.c_str());
             QFile f(QString::fromStdString(path));
             f.open(QIODevice::ReadOnly);
             return f.readAll();
         },
         "a.bmp", CDibImage::GetThisClass, 11811, 11811, 0},
        {"BMP at 72 dpi, Qt's writer", [] { return Encode(WithResolution(Quadrants(), 2835, 2835), "BMP"); }, "b.BMP",
         CDibImage::GetThisClass, 2835, 2835, 0},
        {"JPEG at 300 dpi", [] { return Encode(WithResolution(Quadrants(), 11811, 11811), "JPG", 95); }, "c.jpg",
         CJpegImage::GetThisClass, 11811, 11811, 24},
        {"grey JPEG", [] { return Encode(Quadrants().convertToFormat(QImage::Format_Grayscale8), "JPG", 95); },
         "grey.jpeg", CJpegImage::GetThisClass, 3780, 3780, 24},
        {"PNG at 100 dpi per metre", [] { return Encode(WithResolution(Quadrants(), 3937, 3937), "PNG"); }, "d.png",
         CPngImage::GetThisClass, 3937, 3937, 0},
        {"PNG stating no resolution", [] { return StripPhys(Encode(Quadrants(), "PNG")); }, "e.png",
         CPngImage::GetThisClass, 0, 0, 0},
        {"TIFF at 200 x 100 dpi", [] { return MakeTiff(Quadrants(), 200, 100, RESUNIT_INCH); }, "f.tif",
         CTiffImage::GetThisClass, 7874, 3937, 0},
        {"TIFF in centimetres", [] { return MakeTiff(Quadrants(), 40, 40, RESUNIT_CENTIMETER); }, "g.tiff",
         CTiffImage::GetThisClass, 4000, 4000, 0},
        {"TIFF without resolution", [] { return MakeTiff(Quadrants(), 0, 0, RESUNIT_INCH); }, "h.tif",
         CTiffImage::GetThisClass, 0, 0, 0},
        // A horizontal resolution alone: the vertical one is taken to match,
        // so that a size computed from both never divides by zero.
        {"TIFF with a horizontal resolution only", [] { return MakeTiff(Quadrants(), 300, 0, RESUNIT_INCH); },
         "i.tif", CTiffImage::GetThisClass, 11811, 11811, 0},
    };
    return cases;
}

// Reads a file as CreateFromPath does and as its own class does.
std::unique_ptr<CBaseImage> ReadAs(const ImageClass* cls, const std::string& path)
{
    std::unique_ptr<CBaseImage> image;
    // Descriptors are compared by address. A class that is none of the three named here is read as
    // a CDibImage, and a failed read gives null instead of an empty picture.
    if (cls == CJpegImage::GetThisClass())
        image = std::make_unique<CJpegImage>();
    else if (cls == CPngImage::GetThisClass())
        image = std::make_unique<CPngImage>();
    else if (cls == CTiffImage::GetThisClass())
        image = std::make_unique<CTiffImage>();
    else
        image = std::make_unique<CDibImage>();
    if (!image->Read(path.c_str()))
        return nullptr;
    return image;
}

TEST(RasterImages, FilesLoadWithTheirSizeResolutionAndPixels)
{
    Files files;
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.what);
        std::string path = files.Put(c.name, c.make());
        ASSERT_FALSE(path.empty());
        // The test takes ownership of the pointer CreateFromPath returns. The same file is then
        // read again through its expected class, so choosing the class and decoding are checked
        // apart.
        std::unique_ptr<CBaseImage> byContent(CBaseImage::CreateFromPath(path.c_str()));
        ASSERT_TRUE(byContent);
        EXPECT_STREQ(byContent->GetRuntimeClass()->name, c.cls()->name);
        std::unique_ptr<CBaseImage> image = ReadAs(c.cls(), path);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->IsKindOf(CBaseImage::GetThisClass()));
        EXPECT_FALSE(image->IsKindOf(CMetafileImage::GetThisClass()));
        EXPECT_TRUE(image->HasBits());
        EXPECT_EQ(image->GetDimensions(), CSize(64, 32));
        BITMAPINFOHEADER* bi = image->GetBI();
        ASSERT_NE(bi, nullptr);
        EXPECT_EQ(bi->biXPelsPerMeter, c.xPels);
        EXPECT_EQ(bi->biYPelsPerMeter, c.yPels);

        // Stretched to twice its size, each block lands where it belongs.
        QImage drawn = Render(*image, QSize(128, 64));
        QImage source = Quadrants();
        // The grey file has lost its colours, so the expected blocks go through the same grey
        // conversion and back to RGB32 before they are compared.
        if (std::string(c.name) == "grey.jpeg")
            source = source.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        // These are block middles in the doubled drawing; halving one gives the matching source
        // pixel. For example (96, 16) becomes (48, 8), in the middle of the top right block and
        // well away from edges where scaling mixes colours.
        const QPoint centres[4] = {{32, 16}, {96, 16}, {32, 48}, {96, 48}};
        for (int q = 0; q < 4; ++q) {
            QRgb want = source.pixel(centres[q] / 2);
            QRgb got = drawn.pixel(centres[q]);
            EXPECT_TRUE(Near(got, want, c.tolerance)) << "block " << q << ": " << Hex(got) << " for " << Hex(want);
        }
    }
}

TEST(RasterImages, GreyJpegKeepsEightBitsAndCmykJpegTurnsToColour)
{
    Files files;
    CJpegImage grey;
    ASSERT_TRUE(grey.Read(files.Put("grey.jpg", Encode(Quadrants().convertToFormat(QImage::Format_Grayscale8), "JPG"))
                              .c_str()));
    EXPECT_EQ(grey.GetBI()->biBitCount, 8);

    CJpegImage cmyk;
    ASSERT_TRUE(cmyk.Read(files.Put("cmyk.jpg", MakeCmykJpeg()).c_str()));
    EXPECT_EQ(cmyk.GetBI()->biBitCount, 24);
    // Both sample points lie well away from the colour change at x = 16, and the tolerance of 6
    // leaves room for JPEG's rounding.
    QRgb left = cmyk.GetDib()->ToImage().pixel(4, 8);
    QRgb right = cmyk.GetDib()->ToImage().pixel(28, 8);
    EXPECT_TRUE(Near(left, qRgb(255, 0, 0), 6)) << Hex(left);
    EXPECT_TRUE(Near(right, qRgb(0, 0, 0), 6)) << Hex(right);
}

TEST(RasterImages, ContentDecidesOverTheFileName)
{
    Files files;
    // A PNG named .jpg, a JPEG named .bmp: both load.
    std::string png = files.Put("really-png.jpg", Encode(Quadrants(), "PNG"));
    std::unique_ptr<CBaseImage> byContent(CBaseImage::CreateFromPath(png.c_str()));
    ASSERT_TRUE(byContent);
    EXPECT_TRUE(byContent->IsKindOf(CPngImage::GetThisClass()));
    // CDibImage accepts a file of another raster format and keeps its pixels, while CJpegImage
    // below refuses anything that is not a JPEG.
    CDibImage dib;
    EXPECT_TRUE(dib.Read(files.Put("really-jpeg.bmp", Encode(Quadrants(), "JPG")).c_str()));
    EXPECT_EQ(dib.GetDimensions(), CSize(64, 32));
    CJpegImage jpeg;
    EXPECT_FALSE(jpeg.Read(png.c_str()));
    EXPECT_FALSE(jpeg.HasBits()) << "a JPEG picture that read nothing holds no pixels";
    // A missing file and a file in no known format both give null rather than an empty picture.
    EXPECT_EQ(CBaseImage::CreateFromPath(files.Path("missing.png").c_str()), nullptr);
    EXPECT_EQ(CBaseImage::CreateFromPath(files.Put("text.txt", "just some text").c_str()), nullptr);
}

TEST(RasterImages, BmpFilesOfOtherLayouts)
{
    // 2 x 2, 8 bits, run-length encoded, stating only a horizontal resolution.
    const BYTE rle[] = {
        'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 8, 0, 0, 0, // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, // 8 bits, BI_RLE8
        0x13, 0x0B, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,                   // 2835 per metre in x only
        0, 0, 255, 0, 255, 0, 0, 0,                                              // red, blue
        2, 0, 0, 0,                                                              // bottom row: red red
        2, 1, 0, 1,                                                              // top row: blue blue, end
    };
    Files files;
    CDibImage image;
    // The rows are stored bottom first, and each pair is a count and a colour index: 2, 0 is two
    // red pixels, and 0, 0 ends the row. The 0, 1 pair ends the bitmap.
    ASSERT_TRUE(image.Read(files.Put("rle.bmp", QByteArray(reinterpret_cast<const char*>(rle), sizeof rle)).c_str()));
    EXPECT_EQ(image.GetDimensions(), CSize(2, 2));
    EXPECT_EQ(image.GetBI()->biXPelsPerMeter, 2835);
    EXPECT_EQ(image.GetBI()->biYPelsPerMeter, 2835) << "the missing vertical resolution is taken to match";
    // GetColor counts from the top left, so row 0 is the blue row that comes last in the file.
    // Colour table entries are stored blue, green, red.
    EXPECT_EQ(image.GetDib()->GetColor(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(image.GetDib()->GetColor(1, 1), RGB(255, 0, 0));

    // Rows placed further on than the colour table ends, as some writers do.
    CDib dib;
    dib.CreateFromImage(Quadrants(), 8);
    QByteArray gap;
    const BYTE* packed = dib.GetPacked();
    // A packed DIB is the 40-byte header, then 4 bytes per colour, then the rows, so this is where
    // the rows begin. With 256 colours it would be 40 + 1024 = 1064, and the file offset below 14
    // + 1064 + 16 = 1094.
    size_t front = 40 + size_t(dib.GetColorCount()) * 4;
    uint32_t off = uint32_t(14 + front + 16);
    gap.append("BM");
    // These are the file size, the reserved field and the offset of the rows. The size is left at
    // 0, so the read has to succeed without relying on it.
    for (uint32_t v : {uint32_t(0), uint32_t(0), off})
        gap.append(reinterpret_cast<const char*>(&v), 4);
    gap.append(reinterpret_cast<const char*>(packed), qsizetype(front));
    // A reader that ignored the offset would take this filler for the first 16 bytes of pixels,
    // and the comparison with the original would fail.
    gap.append(16, '\x77');
    gap.append(reinterpret_cast<const char*>(packed + front), qsizetype(size_t(dib.GetSize()) - front));
    CDibImage spaced;
    ASSERT_TRUE(spaced.Read(files.Put("gap.bmp", gap).c_str()));
    EXPECT_EQ(spaced.GetDib()->ToImage(), dib.ToImage());
}

TEST(RasterImages, ByteFormComesBackAsADibPicture)
{
    Files files;
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CBaseImage> image = ReadAs(c.cls(), files.Put(c.name, c.make()));
        ASSERT_TRUE(image);
        CMemFile file;
        ASSERT_TRUE(image->Write(&file));
        EXPECT_EQ(long(file.GetLength()), image->GetSize());
        // Something after the picture must stay unread.
        file.Write("tail", 4);
        file.SeekToBegin();
        CDibImage back;
        // The size passed in is the only thing that tells the reader where the picture ends, so
        // the position afterwards must be exactly there, in front of the tail.
        ASSERT_TRUE(back.Read(&file, int(image->GetSize())));
        EXPECT_EQ(file.GetPosition(), ULONGLONG(image->GetSize()));
        ASSERT_EQ(back.GetSize(), image->GetSize());
        // Comparing the packed bytes covers the header and colour table as well as the pixels, so
        // a lost resolution or changed depth would show too.
        EXPECT_EQ(std::memcmp(back.GetDib()->GetPacked(), image->GetDib()->GetPacked(), size_t(back.GetSize())), 0);

        std::unique_ptr<CBaseImage> copy(image->Clone());
        EXPECT_EQ(copy->GetRuntimeClass(), image->GetRuntimeClass());
        // The change is made in the clone and looked for in the original; shared pixels would make
        // it appear there.
        copy->GetDib()->SetColor(0, 0, RGB(1, 2, 3));
        EXPECT_NE(image->GetDib()->GetColor(0, 0), RGB(1, 2, 3)) << "a clone has pixels of its own";
    }
    // A size beyond what the file holds, or too small for a header, fails.
    CDibImage image;
    CMemFile file;
    file.Write("0123456789", 10);
    file.SeekToBegin();
    // Ten bytes are all there, but they cannot hold a 40-byte header.
    EXPECT_FALSE(image.Read(&file, 10));
    EXPECT_FALSE(image.Read(&file, 1000));
}

TEST(RasterImages, DamagedFilesAreRefused)
{
    QByteArray jpeg = Encode(Quadrants(), "JPG", 90);
    QByteArray png = Encode(Quadrants(), "PNG");
    QByteArray tiff = MakeTiff(Quadrants(), 72, 72, RESUNIT_INCH);
    CDib dib;
    dib.CreateFromImage(Quadrants(), 24);
    QByteArray bmp = "BM";
    // File size, reserved field and row offset. The offset is 54 because a 24-bit DIB has no
    // colour table after its 40-byte header.
    uint32_t header[3] = {uint32_t(14 + dib.GetSize()), 0, 14 + 40};
    bmp.append(reinterpret_cast<const char*>(header), 12);
    bmp.append(reinterpret_cast<const char*>(dib.GetPacked()), qsizetype(dib.GetSize()));

    // Works on a copy, so every case below starts from the same undamaged bytes and differs only
    // in the ones named.
    auto patched = [](QByteArray b, int at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes)
            b[at++] = char(v);
        return b;
    };
    // FF C0 starts the baseline frame header. After the marker come a 2-byte length and 1 byte of
    // precision, so the height is at sof + 5 and the width at sof + 7.
    int sof = int(jpeg.indexOf("\xFF\xC0"));
    ASSERT_GT(sof, 0);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool (*decode)(const BYTE*, size_t, CDib&);
    };
    auto bmpDecode = [](const BYTE* d, size_t n, CDib& out) { return out.CreateFromBmp(d, n) != FALSE; };
    // The patched offsets follow the file layouts. A BMP keeps its row offset at 10, its width at
    // 18 and its height at 22, lowest byte first, so 60 EA is 60000. A PNG keeps its width at 16
    // and height at 20, highest byte first, so 0 1 0 0 is 65536. A TIFF keeps the offset of its
    // first directory at 4.
    const Case cases[] = {
        {"BMP cut in its header", bmp.left(30), bmpDecode},
        {"BMP cut in its rows", bmp.left(bmp.size() - 7), bmpDecode},
        {"BMP claiming 60000 x 60000", patched(bmp, 18, {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0}), bmpDecode},
        {"BMP with a bits offset past the end", patched(bmp, 10, {0xFF, 0xFF, 0, 0}), bmpDecode},
        {"JPEG cut in its header", jpeg.left(20), ImageIO::DecodeJpeg},
        {"JPEG claiming 65535 x 65535", patched(jpeg, sof + 5, {0xFF, 0xFF, 0xFF, 0xFF}), ImageIO::DecodeJpeg},
        {"JPEG of zero width", patched(jpeg, sof + 7, {0, 0}), ImageIO::DecodeJpeg},
        {"PNG cut in its header", png.left(20), ImageIO::DecodePng},
        {"PNG claiming 65536 x 65536", patched(png, 16, {0, 1, 0, 0, 0, 1, 0, 0}), ImageIO::DecodePng},
        {"TIFF cut in its header", tiff.left(6), ImageIO::DecodeTiff},
        {"TIFF claiming 64 x 5000000", PatchTiffTag(tiff, TIFFTAG_IMAGELENGTH, 5000000), ImageIO::DecodeTiff},
        {"TIFF with its first directory gone", patched(tiff, 4, {0xF0, 0xFF, 0xFF, 0x0F}), ImageIO::DecodeTiff},
        {"not a picture", QByteArray("GIF89a but nothing else"), ImageIO::DecodeWithQt},
    };
    for (const Case& c : cases) {
        CDib out;
        // The target starts as a 3 x 3 picture, so a decoder that resizes or empties it before
        // noticing the damage is caught by the size check.
        out.Create(3, 3, 24);
        EXPECT_FALSE(c.decode(reinterpret_cast<const BYTE*>(c.bytes.constData()), size_t(c.bytes.size()), out))
            << c.what;
        EXPECT_EQ(out.GetDimensions(), CSize(3, 3)) << c.what << ": a failed read changes nothing";
    }
    // Through the picture classes: FALSE, and the picture read before stays.
    Files files;
    CJpegImage picture;
    ASSERT_TRUE(picture.Read(files.Put("good.jpg", jpeg).c_str()));
    EXPECT_FALSE(picture.Read(files.Put("bad.jpg", jpeg.left(20)).c_str()));
    EXPECT_EQ(picture.GetDimensions(), CSize(64, 32));
    CTiffImage tiffPicture;
    EXPECT_FALSE(tiffPicture.Read(files.Put("bad.tif", tiff.left(6)).c_str()));
    EXPECT_FALSE(tiffPicture.HasBits());
}

TEST(RasterImages, RandomDamageNeverCrashesADecoder)
{
    const std::pair<QByteArray, bool (*)(const BYTE*, size_t, CDib&)> sources[] = {
        {Encode(Quadrants(), "JPG", 90), ImageIO::DecodeJpeg},
        {Encode(Quadrants(), "PNG"), ImageIO::DecodePng},
        {MakeTiff(Quadrants(), 72, 72, RESUNIT_INCH), ImageIO::DecodeTiff},
        {Encode(Quadrants(), "BMP"), [](const BYTE* d, size_t n, CDib& out) { return out.CreateFromBmp(d, n) != FALSE; }},
    };
    // The fixed seed gives the same sequence of random numbers in each run, so a failure can be
    // repeated.
    std::mt19937 random(12);
    for (const auto& [bytes, decode] : sources) {
        for (int round = 0; round < 150; ++round) {
            // Each round damages a new copy, so changes do not pile up. One to eight bytes are
            // overwritten, and every fifth round also cuts the file, possibly down to nothing.
            QByteArray b = bytes;
            int changes = 1 + int(random() % 8);
            for (int i = 0; i < changes; ++i)
                b[int(random() % uint32_t(b.size()))] = char(random());
            if (round % 5 == 0)
                b.truncate(int(random() % uint32_t(b.size())));
            CDib out;
            // Either answer is accepted, since a changed byte may still leave a readable picture.
            // A decoder that reports success must have produced one, though.
            if (decode(reinterpret_cast<const BYTE*>(b.constData()), size_t(b.size()), out)) {
                EXPECT_FALSE(out.IsEmpty());
            }
        }
    }
}

TEST(RasterImages, ClipboardAndBitmapsCarryThePixels)
{
    CDibImage image;
    ASSERT_TRUE(image.GetDib()->CreateFromImage(Quadrants(), 24));
    ASSERT_TRUE(image.SetClipboard());
    EXPECT_TRUE(CDibImage::IsClipboardFormatAvailable());
    EXPECT_FALSE(CMetafileImage::IsClipboardFormatAvailable());
    CDibImage pasted;
    ASSERT_TRUE(pasted.CreateFromClipboard());
    EXPECT_EQ(pasted.GetDib()->ToImage(), Quadrants());
    EXPECT_EQ(pasted.GetBI()->biXPelsPerMeter, 0) << "a pasted bitmap states no physical size";

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(Quadrants()));
    CDibImage fromBitmap;
    ASSERT_TRUE(fromBitmap.CreateFromBitmap(bitmap));
    EXPECT_EQ(fromBitmap.GetDib()->ToImage(), Quadrants());

    // A packed DIB is copied; a damaged one is refused.
    CDibImage fromHandle;
    ASSERT_TRUE(fromHandle.CreateFromHandle(image.GetDib()->GetPacked(), size_t(image.GetSize())));
    EXPECT_EQ(fromHandle.GetDib()->ToImage(), Quadrants());
    // One byte less than the packed size is enough to be refused, so the length is checked against
    // what the header calls for.
    EXPECT_FALSE(fromHandle.CreateFromHandle(image.GetDib()->GetPacked(), size_t(image.GetSize()) - 1));
    EXPECT_FALSE(CMetafileImage().CreateFromBitmap(bitmap));
}

TEST(RasterImages, PictureZoomedFarPastTheSurfaceDrawsWhatShows)
{
    // The surface sees the middle of the picture's bottom right block.
    // Scaled whole first, the picture would take hundreds of gigabytes.
    CDibImage image;
    image.GetDib()->CreateFromImage(Quadrants(), 24);
    struct Case {
        CPoint at;
        CSize size;
    };
    // The viewport doubles every length: 200000 units become 400000 pixels, and 400000 / 64 is
    // 6250. The start at -299950 pixels puts the surface's left edge at 299950 / 400000, about
    // three quarters across, which is the middle of the right-hand blocks. The second case reaches
    // the same spot at 60000000 pixels.
    const Case cases[] = {
        {CPoint(-149975, -149975), CSize(200000, 200000)},          // 6250 pixels per picture pixel
        {CPoint(-22499975, -22499975), CSize(30000000, 30000000)},  // past what Qt draws exactly
    };
    for (const Case& c : cases) {
        QImage target(100, 100, QImage::Format_RGB32);
        target.fill(Qt::white);
        CDC dc;
        dc.CreateForImage(&target);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        dc.SetViewportExt(2, 2);
        ASSERT_TRUE(image.Draw(&dc, c.at, c.size));
        // Drawing must leave the caller's mapping mode in place, even if it works in another one
        // meanwhile.
        EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
        dc.Flush();
        // Two opposite corners and the centre are checked, so a picture that is shifted or covers
        // only part of the surface lets the white ground through.
        for (QPoint p : {QPoint(0, 0), QPoint(50, 50), QPoint(99, 99)})
            EXPECT_TRUE(Near(target.pixel(p), kQuadrants[3], 2)) << c.size.cx << ": " << Hex(target.pixel(p));
    }
}

// A 2 x 2 checkerboard of 1-pixel squares drawn at half size.
QImage HalfSizeChecker()
{
    QImage checker(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    CDibImage image;
    image.GetDib()->CreateFromImage(checker, 24);
    // At half size each target pixel stands for a 2 x 2 group of two black and two white pixels.
    // Averaging them gives about 128, while picking one gives pure black or white, so one pixel
    // tells the two modes apart.
    return Render(image, QSize(32, 32));
}

TEST(RasterImages, OldModeStretchesPixelByPixel)
{
    // Screen drawing smooths; the old mode picks whole pixels.
    QImage smooth = HalfSizeChecker();
    EXPECT_TRUE(Near(smooth.pixel(10, 10), qRgb(128, 128, 128), 40)) << Hex(smooth.pixel(10, 10));
    // The mode is not tied to a picture or a DC, so it is set back to 0 straight after the
    // drawing, before the check, to keep it from reaching later tests.
    FENNICK_SetDrawImageOLDMode(1);
    QImage old = HalfSizeChecker();
    FENNICK_SetDrawImageOLDMode(0);
    QRgb p = old.pixel(10, 10);
    EXPECT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << Hex(p);
}

TEST(RasterImages, APictureChangedInPlaceIsDrawnChanged)
{
    // Drawn whole and scaled (its scaled copy kept by the picture's kept
    // conversion), drawn in part, and drawn after each of two changes to
    // its pixels: each time what a fresh picture of the same pixels draws.
    QImage pixels(40, 30, QImage::Format_RGB32);
    pixels.fill(qRgb(200, 30, 30));
    CDibImage picture;
    ASSERT_TRUE(picture.GetDib()->CreateFromImage(pixels, 24));
    // Copies the present pixels into a new picture that has never been drawn, so its drawing
    // cannot come from anything kept earlier.
    auto fresh = [&](QSize size) {
        CDibImage copy;
        const CDib& dib = *picture.GetDib();
        copy.GetDib()->CreateFromPacked(dib.GetPacked(), size_t(dib.GetSize()));
        return Render(copy, size);
    };
    // Enlarged, reduced and at its own size. Each round draws before changing the pixels, so a
    // kept copy that is out of date would show in the next comparison.
    for (QSize size : {QSize(80, 60), QSize(20, 15), QSize(40, 30)}) {
        EXPECT_EQ(Render(picture, size), fresh(size)) << size.width();
        picture.GetDib()->SetColor(size.width() % 40, 3, RGB(10, 220, 10));
        EXPECT_EQ(Render(picture, size), fresh(size)) << size.width() << " after a pixel set";
        // These bytes are written through a plain pointer, with no setter called for the pixels,
        // and the next drawing must still show them. Ten stored rows turn mid-grey.
        BYTE* rows = picture.GetDib()->GetBits();
        std::memset(rows, 0x80, size_t(picture.GetDib()->GetStride()) * 10);
        EXPECT_EQ(Render(picture, size), fresh(size)) << size.width() << " after rows written";
    }
}

TEST(RasterImages, PrintModeSendsNoMorePixelsThanThePrintNeeds)
{
    QString pdfimages = QStandardPaths::findExecutable("pdfimages");
    ASSERT_FALSE(pdfimages.isEmpty()) << "pdfimages (poppler-utils) is needed for this check";
    QTemporaryDir dir;
    QImage big(1200, 600, QImage::Format_RGB32);
    big.fill(qRgb(10, 120, 200));
    CDibImage image;
    image.GetDib()->CreateFromImage(big, 24);
    // One inch wide at 100 dpi; the width of the picture the PDF holds.
    auto embeddedWidth = [&](int print, int eps) {
        QString path = dir.filePath(QString("p%1%2.pdf").arg(print).arg(eps));
        {
            // The inner scope destroys the DC and then the writer, so the PDF is finished before
            // pdfimages opens it.
            QPdfWriter writer(path);
            writer.setResolution(100);
            CDC dc;
            dc.CreateForPdf(&writer);
            dc.StartDoc("picture");
            dc.StartPage();
            FENNICK_SetDrawImagePrintMode(print);
            FENNICK_SetDrawImageEPSMode(eps);
            image.Draw(&dc, CPoint(10, 10), CSize(100, 50));
            // Both modes outlive the DC, so they go back to 0 here; otherwise the next call or a
            // later test would draw with them.
            FENNICK_SetDrawImagePrintMode(0);
            FENNICK_SetDrawImageEPSMode(0);
            dc.EndPage();
            dc.EndDoc();
        }
        QProcess p;
        p.start(pdfimages, {"-list", path});
        p.waitForFinished(30000);
        // page num type width height ...: the third row is the first image.
        QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Missing output, as after a failed start, gives -1, which matches none of the expected
        // widths.
        if (lines.size() < 3)
            return -1;
        return lines[2].simplified().split(' ').value(3).toInt();
    };
    EXPECT_EQ(embeddedWidth(0, 0), 1200);
    // The picture is 100 units wide at 100 units per inch, so 100 of its 1200 pixels across are
    // enough for print mode.
    EXPECT_EQ(embeddedWidth(1, 0), 100);
    EXPECT_EQ(embeddedWidth(1, 1), 1200) << "EPS output keeps the picture's own pixels";
}

} // namespace
