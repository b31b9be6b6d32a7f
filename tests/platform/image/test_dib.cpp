// The packed device-independent bitmap: layouts of every depth, its byte
// form, drawing through a DC and BMP files an independent reader accepts.
#include "platform/gdi/CDC.h"
#include "platform/image/CDib.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A file in memory with the Read/Write calls of the program's files.
struct MemoryFile {
    std::vector<BYTE> bytes;
    // Only Read moves this position. Write always appends at the end, so a test can write and then
    // read from the first byte with no seek.
    size_t pos = 0;
    void Write(const void* p, UINT n)
    {
        const BYTE* b = static_cast<const BYTE*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    UINT Read(void* p, UINT n)
    {
        // The count is cut to what is left, so a request past the end returns fewer bytes and pos
        // never passes the end. Callers see a short read by comparing the result with n.
        UINT k = UINT(std::min<size_t>(n, bytes.size() - pos));
        std::memcpy(p, bytes.data() + pos, k);
        pos += k;
        return k;
    }
};

// Four colours in a 5 x 3 picture, so rows need padding at every depth.
QImage Sample(bool blackAndWhite)
{
    QImage img(5, 3, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    // The colour depends on x + y, so neighbours differ. In the colour sample the top row starts
    // red, green, blue and the bottom row starts blue, white, red, so an upside-down picture is
    // noticed. In the black and white sample rows 0 and 2 are alike.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, blackAndWhite ? ((x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                                             : colours[(x + y) % 4]);
    return img;
}

TEST(Dib, EveryDepthKeepsThePixelsAndTheLayout)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        // One bit per pixel can hold two colours at most, so that depth gets the black and white
        // sample; otherwise the exact comparison with src below could not hold.
        QImage src = Sample(bits == 1);
        CDib dib;
        ASSERT_TRUE(dib.CreateFromImage(src, bits)) << bits;
        const BITMAPINFOHEADER* bi = dib.GetBI();
        ASSERT_NE(bi, nullptr);
        EXPECT_EQ(bi->biSize, 40u);
        EXPECT_EQ(bi->biWidth, 5);
        EXPECT_EQ(bi->biHeight, 3) << "rows are stored bottom-up";
        EXPECT_EQ(bi->biBitCount, bits);
        // Rows are rounded up to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and
        // are stored in 16, at 8 bits 5 bytes are stored in 8.
        EXPECT_EQ(dib.GetStride(), DibStride(5, bits));
        EXPECT_EQ(dib.GetStride() % 4, 0);
        // A colour table entry takes four bytes, and above 8 bits no table is counted. At 24 bits
        // the size is therefore 40 + 0 + 16 * 3 = 88.
        int table = bits <= 8 ? dib.GetColorCount() * 4 : 0;
        EXPECT_EQ(dib.GetSize(), long(40 + table + dib.GetStride() * 3)) << bits;
        EXPECT_EQ(dib.ToImage(), src) << bits;
        // Bits past the last pixel are stored clear, so saved bytes never
        // depend on what the converter left there.
        const int usedBits = 5 * bits;
        for (int y = 0; y < 3; ++y) {
            const BYTE* row = dib.GetBits() + y * dib.GetStride();
            // Covers a last byte that is only partly used. At 1 bit, 5 bits are used and the mask
            // 0xFF >> 5 = 0x07 picks the three spare low bits; at 4 bits, 20 bits are used and
            // 0x0F picks the low half of byte 2.
            if (usedBits % 8)
                EXPECT_EQ(row[usedBits / 8] & (0xFF >> (usedBits % 8)), 0) << bits;
            // Then the bytes no pixel touches: 1 to 3 at 1 bit, byte 15 alone at 24 bits, and none
            // at 32 bits, where 20 bytes fill the row exactly.
            for (int i = (usedBits + 7) / 8; i < dib.GetStride(); ++i)
                EXPECT_EQ(row[i], 0) << bits << " byte " << i;
        }
    }
    // The first stored row is the bottom one: (0, 2) of the sample is blue,
    // (0, 0) red; bytes run blue, green, red.
    CDib dib;
    dib.CreateFromImage(Sample(false), 24);
    const BYTE* bottom = dib.GetBits();
    EXPECT_EQ(bottom[0], 255);
    EXPECT_EQ(bottom[2], 0);
    // With three rows stored bottom-up, the top row of the picture is the last one, two strides
    // after the start of the bits.
    const BYTE* top = dib.GetBits() + 2 * dib.GetStride();
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[2], 255);
}

TEST(Dib, BitfieldsSixteenBitsAreRead)
{
    // 5-6-5 masks after the header, as 16-bit screens keep them.
    std::vector<BYTE> packed(40 + 12 + 4, 0);
    BITMAPINFOHEADER bi;
    bi.biWidth = 2;
    bi.biHeight = 1;
    bi.biBitCount = 16;
    bi.biCompression = BI_BITFIELDS;
    std::memcpy(packed.data(), &bi, 40);
    // The masks come in the order red, green, blue and take 12 bytes directly after the 40-byte
    // header, so the pixels begin at byte 52. Two 16-bit pixels fill a four-byte row with no
    // padding.
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(packed.data() + 40, masks, 12);
    // Low byte first: the pixel value 0xF800 is stored as 00 F8.
    packed[52] = 0x00, packed[53] = 0xF8; // pure red
    packed[54] = 0xE0, packed[55] = 0x07; // pure green
    CDib dib;
    ASSERT_TRUE(dib.CreateFromPacked(packed.data(), packed.size()));
    QImage img = dib.ToImage();
    // A full five-bit red of 31 has to widen to 255; shifting it up alone would give 248. The mask
    // drops the alpha byte, which plays no part here.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(Dib, ReadTakesBackWhatWriteWrote)
{
    CDib dib;
    ASSERT_TRUE(dib.CreateFromImage(Sample(false), 8));
    MemoryFile file;
    ASSERT_TRUE(dib.Write(&file));
    // The stream form is the packed bitmap alone, with no file header before it, so its length
    // equals GetSize.
    EXPECT_EQ(long(file.bytes.size()), dib.GetSize());
    CDib back;
    // The reader is told the byte count, since the bitmap may be one piece of a longer file.
    ASSERT_TRUE(back.Read(&file, int(file.bytes.size())));
    EXPECT_EQ(back.GetSize(), dib.GetSize());
    EXPECT_EQ(std::memcmp(back.GetPacked(), dib.GetPacked(), size_t(dib.GetSize())), 0);
}

TEST(Dib, DamagedBytesAreRefusedAndChangeNothing)
{
    CDib good;
    good.CreateFromImage(Sample(false), 24);
    std::vector<BYTE> bytes(good.GetPacked(), good.GetPacked() + good.GetSize());
    // Builds a damaged copy by changing header fields alone. The length stays 88 bytes, so the
    // header and the data disagree while the shared good bytes remain intact for the next case.
    auto header = [&](auto change) {
        std::vector<BYTE> b = bytes;
        BITMAPINFOHEADER bi;
        std::memcpy(&bi, b.data(), 40);
        change(bi);
        std::memcpy(b.data(), &bi, 40);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // Each entry breaks one rule. A height of 4000 would need 40 + 16 * 4000 = 64040 bytes where
    // 88 exist; the huge width times 24 bits does not fit in 32 bits, so a size worked out that
    // narrowly could wrap to a small number.
    const Case cases[] = {
        {"one byte short", std::vector<BYTE>(bytes.begin(), bytes.end() - 1)},
        {"header only", std::vector<BYTE>(bytes.begin(), bytes.begin() + 40)},
        {"huge width", header([](BITMAPINFOHEADER& bi) { bi.biWidth = 0x7FFFFFFF; })},
        {"height that needs more rows", header([](BITMAPINFOHEADER& bi) { bi.biHeight = 4000; })},
        {"zero width", header([](BITMAPINFOHEADER& bi) { bi.biWidth = 0; })},
        {"seven bits", header([](BITMAPINFOHEADER& bi) { bi.biBitCount = 7; })},
        {"run-length compressed", header([](BITMAPINFOHEADER& bi) { bi.biCompression = 1; })},
        {"header size past the end", header([](BITMAPINFOHEADER& bi) { bi.biSize = 100000; })},
        {"too many colours", header([](BITMAPINFOHEADER& bi) { bi.biBitCount = 8, bi.biClrUsed = 257; })},
    };
    for (const Case& c : cases) {
        // A fresh 1-bit bitmap for each case gives the refusal something to preserve; its size is
        // compared before and after.
        CDib dib;
        dib.CreateFromImage(Sample(true), 1);
        long before = dib.GetSize();
        EXPECT_FALSE(dib.CreateFromPacked(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(dib.GetSize(), before) << c.what;
        MemoryFile file;
        file.bytes = c.bytes;
        // The same bytes go through the file route. The size passed is the true one, so the
        // refusal has to come from the contents and not from a short read.
        EXPECT_FALSE(dib.Read(&file, int(c.bytes.size()))) << c.what;
    }
    // A size larger than what the file holds reads short.
    MemoryFile file;
    file.bytes = bytes;
    CDib dib;
    // Asks for 98 bytes where the file holds 88. The bytes themselves are good, so only the
    // missing ten can cause the failure.
    EXPECT_FALSE(dib.Read(&file, int(bytes.size()) + 10));
    EXPECT_FALSE(dib.Read(&file, -1));
}

TEST(Dib, DrawsStretchedIntoALogicalRectangle)
{
    CDib dib;
    // Four different pixels, so a picture flipped or mirrored while drawing puts a wrong colour at
    // the points checked.
    QImage two(2, 2, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 255, 0));
    two.setPixel(0, 1, qRgb(0, 0, 255));
    two.setPixel(1, 1, qRgb(0, 0, 0));
    dib.CreateFromImage(two, 24);
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    // The mode is set before the extents because GDI ignores extents in the fixed mapping modes.
    dc.SetMapMode(MM_ANISOTROPIC);
    // Two logical units make one device pixel, so the rectangle 20..60 covers device pixels 10..29
    // and each source pixel becomes a 10 x 10 block.
    dc.SetWindowExt(2, 2);
    dc.SetViewportExt(1, 1);
    CRect dest(20, 20, 60, 60), src(0, 0, 2, 2);
    ASSERT_TRUE(dib.Draw(&dc, dest, src));
    // The checks read the image directly and not through the DC, so the drawing is flushed first.
    dc.Flush();
    EXPECT_EQ(target.pixel(12, 12) & 0xFFFFFF, 0xFF0000u); // top row of the picture on top
    EXPECT_EQ(target.pixel(27, 12) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(target.pixel(12, 27) & 0xFFFFFF, 0x0000FFu);
    // The right and bottom edges are exclusive: 60 / 2 = 30 is the first pixel outside. Together
    // with (9, 9) this shows that nothing spills past either corner.
    EXPECT_EQ(target.pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(target.pixel(9, 9) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Dib, BitmapsConvertBothWays)
{
    CDib dib;
    dib.CreateFromImage(Sample(false), 4);
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<CBitmap> bitmap(dib.CreateBitmap());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetSize(), CSize(5, 3));
    CDib back;
    ASSERT_TRUE(back.CreateFromBitmap(*bitmap));
    // The colour bitmap comes back at 24 bits although it was made from a 4-bit one; the depth
    // changes but the pixels do not.
    EXPECT_EQ(back.GetBitCount(), 24);
    EXPECT_EQ(back.ToImage(), Sample(false));

    CBitmap mono;
    // The bits run from the high end, so 0xA0 gives the four pixels 1 0 1 0. The second byte fills
    // the row to the 16-bit boundary that CreateBitmap expects.
    const BYTE rows[] = {0xA0, 0x00}; // 1 0 1 0 0 0 ...
    mono.CreateBitmap(4, 1, 1, 1, rows);
    CDib monoDib;
    ASSERT_TRUE(monoDib.CreateFromBitmap(mono));
    EXPECT_EQ(monoDib.GetBitCount(), 1);
    // A set bit reads as white and a clear one as black.
    EXPECT_EQ(monoDib.ToImage().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(monoDib.ToImage().pixel(1, 0) & 0xFFFFFF, 0x000000u);
    CDib empty;
    EXPECT_EQ(empty.CreateBitmap(), nullptr);
}

TEST(Dib, BmpFilesOpenInAnIndependentReader)
{
    QString identify = QStandardPaths::findExecutable("identify");
    // Without the tool the test fails; it is not skipped.
    ASSERT_FALSE(identify.isEmpty()) << "identify (ImageMagick) is needed for this check";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int bits : {1, 4, 8, 24, 32}) {
        QImage src = Sample(bits == 1);
        CDib dib;
        ASSERT_TRUE(dib.CreateFromImage(src, bits));
        QString path = dir.filePath(QString("sample%1.bmp").arg(bits));
        ASSERT_TRUE(dib.SaveBMP(path));
        QProcess p;
        // The output is five fields parted by spaces: width, height and the colours at (0,0),
        // (1,0) and (4,2). The split and the indexes below depend on this order.
        p.start(identify, {"-format", "%w %h %[hex:p{0,0}] %[hex:p{1,0}] %[hex:p{4,2}]", path});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QStringList got = QString::fromLatin1(p.readAllStandardOutput()).split(' ');
        ASSERT_EQ(got.size(), 5) << bits;
        EXPECT_EQ(got[0], "5");
        EXPECT_EQ(got[1], "3");
        for (int i = 0; i < 3; ++i) {
            // These points must match the ones in the format string, in the same order, because
            // got[2 + i] is compared with at[i].
            const QPoint at[] = {{0, 0}, {1, 0}, {4, 2}};
            QRgb want = src.pixel(at[i]);
            QString hex = QString("%1%2%3")
                              .arg(qRed(want), 2, 16, QLatin1Char('0'))
                              .arg(qGreen(want), 2, 16, QLatin1Char('0'))
                              .arg(qBlue(want), 2, 16, QLatin1Char('0'))
                              .toUpper();
            // Only the first six digits are compared, so digits the reader adds after them, such
            // as alpha, do no harm.
            EXPECT_TRUE(got[2 + i].startsWith(hex)) << bits << " bits, pixel " << i << ": " << got[2 + i].toStdString();
        }
    }
}

} // namespace

TEST(Dib, PixelsReadAndWrittenOneByOne)
{
    // Every depth: what SetColor stores, GetColor gives back (the nearest
    // palette entry at 8 bits or fewer).
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        CDib dib;
        ASSERT_TRUE(dib.CreateFromImage(Sample(bits == 1), bits));
        // Both colours occur in the sample for that depth, so the nearest palette entry is the
        // exact colour and equality can be asked for.
        COLORREF want = bits == 1 ? RGB(255, 255, 255) : RGB(0, 0, 255);
        ASSERT_TRUE(dib.SetColor(4, 2, want)) << bits;
        EXPECT_EQ(dib.GetColor(4, 2), want) << bits;
        EXPECT_EQ(dib.ToImage().pixel(4, 2) & 0xFFFFFF, ToQRgb(want) & 0xFFFFFF) << bits;
        // A pixel in another row still has its sample colour, so the write stayed in its place.
        EXPECT_EQ(dib.GetColor(0, 0), FromQRgb(Sample(bits == 1).pixel(0, 0))) << bits;
        // Valid columns are 0 to 4 and rows 0 to 2; one step outside gives CLR_INVALID when
        // reading and FALSE when writing.
        EXPECT_EQ(dib.GetColor(5, 0), CLR_INVALID);
        EXPECT_EQ(dib.GetColor(0, -1), CLR_INVALID);
        EXPECT_FALSE(dib.SetColor(0, 3, want));
    }
    CDib empty;
    EXPECT_EQ(empty.GetColor(0, 0), CLR_INVALID);
}

TEST(Dib, AConversionKeptForDrawingSeesEveryChange)
{
    // ToImage hands out a kept conversion until the bitmap changes through
    // any of its non-const members; each change below must show.
    const QImage sample = Sample(false);
    const QRgb blue = qRgb(0, 0, 255), olive = qRgb(128, 128, 0);
    // One way of altering a bitmap: change applies it, and shows tells from the next conversion
    // whether it took effect.
    struct Case {
        const char* what;
        std::function<void(CDib&)> change;
        std::function<bool(const QImage&)> shows;
    } const cases[] = {
        {"SetColor", [](CDib& d) { d.SetColor(1, 1, RGB(128, 128, 0)); },
         [&](const QImage& i) { return i.pixel(1, 1) == olive; }},
        {"written through GetBits",
         [](CDib& d) {
             // The top row is stored last, here (3 - 1) * 16 = 32 bytes into the bits.
             BYTE* top = d.GetBits() + size_t(d.GetHeight() - 1) * size_t(d.GetStride());
             top[0] = 0, top[1] = 128, top[2] = 128; // the top left pixel, BGR
         },
         [&](const QImage& i) { return i.pixel(0, 0) == olive; }},
        {"rows turned through GetBI", [](CDib& d) { d.GetBI()->biHeight = -d.GetBI()->biHeight; },
         [&](const QImage& i) { return i.pixel(0, 0) == sample.pixel(0, 2); }},
        {"made anew", [](CDib& d) { d.Create(7, 2, 24); },
         [](const QImage& i) { return i.size() == QSize(7, 2) && i.pixel(0, 0) == qRgb(0, 0, 0); }},
        {"made from a picture",
         [&](CDib& d) {
             QImage other = sample;
             other.setPixel(2, 0, blue);
             d.CreateFromImage(other, 24);
         },
         [&](const QImage& i) { return i.pixel(2, 0) == blue; }},
        {"assigned", [&](CDib& d) {
             CDib other;
             other.Create(3, 3, 24);
             // The source is destroyed when the lambda returns, so the later ToImage works only if
             // the assigned bitmap keeps its own hold on the data.
             d = other;
         },
         [](const QImage& i) { return i.size() == QSize(3, 3); }},
        {"moved into", [&](CDib& d) {
             CDib other;
             other.Create(4, 4, 24);
             d = std::move(other);
         },
         [](const QImage& i) { return i.size() == QSize(4, 4); }},
    };
    for (const Case& c : cases) {
        CDib dib;
        ASSERT_TRUE(dib.CreateFromImage(sample, 24));
        // This call also creates the kept conversion. Without it the change would come before any
        // conversion, and a stale one could never show up.
        ASSERT_EQ(dib.ToImage(), sample) << c.what;
        // Equal cache keys mean that both calls handed out the same image data, so nothing was
        // converted a second time.
        ASSERT_EQ(dib.ToImage().cacheKey(), dib.ToImage().cacheKey()) << c.what << ": kept";
        c.change(dib);
        EXPECT_TRUE(c.shows(dib.ToImage())) << c.what;
    }

    // A palette entry changed in place recolours every pixel using it.
    CDib grey;
    ASSERT_TRUE(grey.Create(2, 2, 8));
    // Converts once before the table is touched, so the next check would catch an old image being
    // handed out again.
    EXPECT_EQ(grey.ToImage().pixel(0, 0), qRgb(0, 0, 0));
    // RGBQUAD runs blue, green, red, reserved, so this entry is red. The pixels of the new bitmap
    // all use entry 0.
    grey.GetColorTable()[0] = RGBQUAD{0, 0, 255, 0};
    EXPECT_EQ(grey.ToImage().pixel(0, 0), qRgb(255, 0, 0));

    // A copy shares the conversion until one of the two changes.
    CDib first;
    ASSERT_TRUE(first.CreateFromImage(sample, 24));
    const QImage before = first.ToImage();
    CDib second = first;
    EXPECT_EQ(second.ToImage().cacheKey(), before.cacheKey());
    // Changing the copy must leave the first bitmap alone, both its stored pixels and its kept
    // conversion; the two checks below look at each side.
    second.SetColor(0, 0, RGB(0, 0, 255));
    EXPECT_EQ(second.ToImage().pixel(0, 0), blue);
    EXPECT_EQ(first.ToImage(), sample);
}

TEST(Dib, ProgramFilesAndBmpFiles)
{
    CDib dib;
    ASSERT_TRUE(dib.CreateFromImage(Sample(false), 24));
    // The resolution is not part of the picture, so comparing images would not reveal its loss. It
    // is checked by itself after the BMP file is read back.
    dib.GetBI()->biXPelsPerMeter = 3937;
    dib.GetBI()->biYPelsPerMeter = 3937;
    CMemFile file;
    // The cast names the CFile overload, as Write also takes a path.
    ASSERT_TRUE(dib.Write(static_cast<CFile*>(&file)));
    EXPECT_EQ(long(file.GetLength()), dib.GetSize());
    // Writing leaves the position at the end, so without this the read would find no bytes.
    file.SeekToBegin();
    CDib back;
    ASSERT_TRUE(back.Read(static_cast<CFile*>(&file), int(dib.GetSize())));
    EXPECT_EQ(std::memcmp(back.GetPacked(), dib.GetPacked(), size_t(dib.GetSize())), 0);

    QTemporaryDir dir;
    std::string path = dir.filePath("sample.bmp").toStdString();
    ASSERT_TRUE(dib.Write(path.c_str()));
    CDib fromFile;
    ASSERT_TRUE(fromFile.Read(path.c_str()));
    EXPECT_EQ(fromFile.ToImage(), Sample(false));
    EXPECT_EQ(fromFile.GetBI()->biXPelsPerMeter, 3937);
    // A folder that does not exist: no file, and FALSE.
    EXPECT_FALSE(dib.Write(dir.filePath("no/such/folder.bmp").toStdString().c_str()));
    EXPECT_FALSE(CDib().Write(path.c_str())) << "an empty bitmap writes nothing";
    // The path still holds the file saved earlier. Reading it again shows that the refused write
    // did not empty or replace it.
    EXPECT_TRUE(fromFile.Read(path.c_str()));
    EXPECT_FALSE(fromFile.Read(dir.filePath("missing.bmp").toStdString().c_str()));
    EXPECT_EQ(fromFile.ToImage(), Sample(false)) << "a failed read keeps the bitmap";
}

TEST(Dib, TallPicturesConvertWholeAcrossRowBands)
{
    // Taller than one band of rows, with and without transparency: every
    // row lands in its place and see-through parts show white.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        QImage src(37, 601, QImage::Format_ARGB32);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                src.setPixel(x, y, qRgba(x * 7 % 256, y % 256, (x + y) % 256, format == QImage::Format_ARGB32 ? y % 2 * 255 : 255));
        // The conversion comes before the expected image is drawn. Indexed8 loses colours, so the
        // result has to be compared with the reduced picture and not with the original values.
        src = format == QImage::Format_Indexed8 ? src.convertToFormat(format, Qt::ThresholdDither) : src.convertToFormat(format);
        QImage expected(src.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        // The reference is painted by Qt over white, apart from the bitmap code under test. The
        // temporary painter ends with this statement, so the image is complete before it is
        // compared.
        QPainter(&expected).drawImage(0, 0, src);
        for (int bits : {24, 32}) {
            CDib dib;
            ASSERT_TRUE(dib.CreateFromImage(src, bits));
            // QImage equality also needs equal formats, so the result is brought to RGB32 like the
            // reference.
            EXPECT_EQ(dib.ToImage().convertToFormat(QImage::Format_RGB32), expected) << format << " " << bits;
        }
    }
}
