/*
 * Checks WriteJpegFile in two ways: byte for byte against a plain libjpeg run over pixels read
 * through GetColor, and by decoding its files with the djpeg tool and comparing colours within a
 * tolerance. The first catches a wrong row or channel at odd sizes, the second does not depend on
 * the reference encoder. The other tests pin how 16-bit channels are widened, and what error text
 * and files a refused call leaves. The decoding tests need djpeg on the path.
 */
#include "output/JpegWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

using Rgb = std::array<int, 3>;

// Four 16x16 blocks of flat colour, one per JPEG unit, so that the error stays
// small away from the edges where chroma subsampling blends neighbours.
const Rgb kBlocks[2][2] = {{{200, 30, 40}, {20, 180, 60}}, {{30, 40, 210}, {250, 250, 250}}};

constexpr int kSide = 32;

// Takes coordinates from 0 to kSide - 1, as kBlocks has two blocks each way: x = 20, y = 5 falls
// in kBlocks[0][1], the green one.
Rgb blockColour(int x, int y) { return kBlocks[y / 16][x / 16]; }

// True for the two pixels on either side of a block border, so positions 2 to 13 of each block are
// compared.
bool nearBlockEdge(int v) { return v % 16 < 2 || v % 16 > 13; }

// A DIB of kSide x kSide pixels in `bits`; y counts from the top as seen.
CDib makeDib(int bits)
{
    CDib dib;
    RGBQUAD palette[4];
    int n = 0;
    // Entries are filled row by row, so the block in row r and column c has index 2r + c, the
    // index the 8-bit case writes below. RGBQUAD takes blue first.
    for (auto& row : kBlocks)
        for (const Rgb& c : row)
            palette[n++] = RGBQUAD{BYTE(c[2]), BYTE(c[1]), BYTE(c[0]), 0};
    // A function that returns a value cannot use ASSERT_TRUE, so a failed Create is only recorded
    // here.
    EXPECT_TRUE(dib.Create(kSide, kSide, bits, bits == 8 ? palette : nullptr, bits == 8 ? 4 : 0));
    for (int y = 0; y < kSide; ++y) {
        // Rows are stored bottom-up: y = 0, the top as seen, goes to stored row 31.
        BYTE* row = dib.GetBits() + size_t(kSide - 1 - y) * size_t(dib.GetStride());
        for (int x = 0; x < kSide; ++x) {
            Rgb c = blockColour(x, y);
            switch (bits) {
            case 8: row[x] = BYTE((y / 16) * 2 + x / 16); break;
            case 16: {
                // Packs five bits a channel with red highest, and the low byte is stored first.
                // The red block (200, 30, 40) becomes 25, 3 and 5, which is 0x6465.
                unsigned v = unsigned(c[0] >> 3) << 10 | unsigned(c[1] >> 3) << 5 | unsigned(c[2] >> 3);
                row[2 * x] = BYTE(v);
                row[2 * x + 1] = BYTE(v >> 8);
                break;
            }
            case 24:
            case 32: {
                const int n = bits / 8;
                row[n * x] = BYTE(c[2]);
                row[n * x + 1] = BYTE(c[1]);
                row[n * x + 2] = BYTE(c[0]);
                if (n == 4)
                    row[n * x + 3] = 0x5A;  // ignored
                break;
            }
            }
        }
    }
    return dib;
}

struct Decoded {
    int width = 0, height = 0;
    QByteArray rgb;
    Rgb at(int x, int y) const
    {
        // Neither coordinate is checked against the size, so a test must assert the decoded size
        // before it reads pixels.
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
};

// Decodes with libjpeg-turbo's djpeg into a binary PPM.
Decoded decode(const QString& path)
{
    QProcess p;
    p.start("djpeg", {"-pnm", path});
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "djpeg is not installed";
        return {};
    }
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QByteArray ppm = p.readAllStandardOutput();
    Decoded d;
    // Only the first 64 bytes are split, as the pixel data can hold newline bytes too. The lines
    // expected are "P6", then the width and height.
    QList<QByteArray> head = ppm.left(64).split('\n');
    if (head.size() < 3 || head[0] != "P6") {
        ADD_FAILURE() << "not a colour PPM";
        return d;
    }
    QList<QByteArray> dims = head[1].split(' ');
    d.width = dims[0].toInt();
    d.height = dims[1].toInt();
    // Takes the pixels from the end, 3072 bytes for 32 x 32, so the length of the header need not
    // be worked out.
    d.rgb = ppm.right(qsizetype(d.width) * d.height * 3);
    return d;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// libjpeg on top-down RGB rows taken pixel by pixel through GetColor: what
// the writer must produce byte for byte, however it feeds its rows.
QByteArray plainJpeg(const CDib& dib, int quality, const QString& path)
{
    const int w = dib.GetWidth(), h = dib.GetHeight();
    std::vector<BYTE> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = dib.GetColor(x, y);
            BYTE* p = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
        }
    FILE* out = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!out)
        return {};
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be set before jpeg_create_compress and must outlive cinfo. The
    // standard one ends the process on a fatal error, so such an error does not come back as an
    // empty result.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + size_t(cinfo.next_scanline) * size_t(w) * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing writes out what libjpeg still buffers, so it must come before fclose, and the file
    // is read back only after both.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    return fileBytes(path);
}

} // namespace

TEST(WriteJpegFile, BytesEqualLibjpegOnTheSamePixels)
{
    QTemporaryDir dir;
    // Odd sizes: padded rows, and a last band of rows shorter than the rest.
    constexpr int w = 37, h = 53;
    RGBQUAD palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = RGBQUAD{BYTE(i * 16), BYTE(255 - i * 13), BYTE((i * 71) & 255), 0};
    for (int bits : {1, 4, 8, 24, 32}) {
        // One bit gives 2 colours, four and eight bits give 16. Above eight bits the value only
        // keeps the modulo below from dividing by zero.
        const int colours = bits <= 8 ? std::min(16, 1 << bits) : 16;
        CDib dib;
        ASSERT_TRUE(dib.Create(w, h, bits, bits <= 8 ? palette : nullptr, bits <= 8 ? colours : 0));
        unsigned seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A fixed seed and unsigned wrap-around give the same pixels on every run. The
                // index is taken from the upper bits, as the low bits of such a generator repeat
                // quickly.
                seed = seed * 1103515245u + 12345u;
                const RGBQUAD q = palette[(seed >> 16) % unsigned(colours)];
                // Up to eight bits the colours come from the palette itself, so SetColor has an
                // exact entry to find.
                const COLORREF c = bits <= 8 ? RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)
                                             : RGB((seed >> 8) & 255, (x * 7) & 255, (y * 5 + (seed >> 20)) & 255);
                ASSERT_TRUE(dib.SetColor(x, y, c));
            }
        for (int quality : {75, 100}) {
            const QString ours = dir.filePath("ours.jpg");
            CString error;
            ASSERT_TRUE(WriteJpegFile(dib.GetBI(), quality, FromQString(ours), &error)) << error.GetString();
            const QByteArray want = plainJpeg(dib, quality, dir.filePath("plain.jpg"));
            // fileBytes gives an empty array when it cannot read, so without this check two
            // unreadable files would count as equal.
            ASSERT_FALSE(want.isEmpty());
            EXPECT_TRUE(fileBytes(ours) == want) << bits << " bits at quality " << quality;
        }
    }
}

TEST(WriteJpegFile, DecodesToTheDibsPixels)
{
    QTemporaryDir dir;
    for (int bits : {8, 16, 24, 32}) {
        CDib dib = makeDib(bits);
        const QString path = dir.filePath(QString("page%1.jpg").arg(bits));
        // A successful write must clear the text left from before.
        CString error("stale");
        ASSERT_TRUE(WriteJpegFile(dib.GetBI(), 100, FromQString(path), &error)) << bits << ": " << error.GetString();
        EXPECT_TRUE(error.IsEmpty());
        Decoded d = decode(path);
        ASSERT_EQ(d.width, kSide) << bits;
        ASSERT_EQ(d.height, kSide) << bits;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (nearBlockEdge(x) || nearBlockEdge(y))
                    continue;
                Rgb want = blockColour(x, y), got = d.at(x, y);
                // 16 bits keep five bits a channel; JPEG adds a little more.
                const int tolerance = bits == 16 ? 14 : 8;
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(got[size_t(c)], want[size_t(c)], tolerance)
                        << bits << " bits, pixel " << x << "," << y << " channel " << c;
            }
    }
}

TEST(WriteJpegFile, SixteenBitChannelsExpandAsTheExportExpects)
{
    QTemporaryDir dir;
    struct Case { unsigned pixel; Rgb want; };
    // The second and fourth cases fix the rule: a plain shift by three would turn 1 into 8 and 30
    // into 240, both outside the tolerance of 2 around 16 and 248.
    const Case cases[] = {
        {0x7FFF, {255, 255, 255}},
        {0x0421, {16, 16, 16}},
        {0x0000, {0, 0, 0}},
        {0x7BDE, {248, 248, 248}},  // 30 in each channel
    };
    for (const Case& c : cases) {
        CDib dib;
        ASSERT_TRUE(dib.Create(8, 8, 16));
        // All pixels are the same, so the row order does not matter and y is not flipped.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                BYTE* p = dib.GetBits() + size_t(y) * size_t(dib.GetStride()) + 2 * size_t(x);
                p[0] = BYTE(c.pixel);
                p[1] = BYTE(c.pixel >> 8);
            }
        const QString path = dir.filePath("flat.jpg");
        CString error;
        ASSERT_TRUE(WriteJpegFile(dib.GetBI(), 100, FromQString(path), &error)) << error.GetString();
        Decoded d = decode(path);
        ASSERT_EQ(d.width, 8);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(d.at(3, 3)[size_t(ch)], c.want[size_t(ch)], 2) << std::hex << c.pixel;
    }
}

TEST(WriteJpegFile, RefusalsNameTheFaultAndLeaveNoFile)
{
    QTemporaryDir dir;
    // The block closes the file before the writer is asked to replace it.
    const QString existing = dir.filePath("keep.jpg");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    CDib good = makeDib(24);
    CDib twoBit;
    ASSERT_TRUE(twoBit.Create(8, 8, 24));
    // The header is changed only after Create has made a valid 24-bit bitmap, so the writer meets
    // a bad field over real memory. The zero height below works the same way.
    twoBit.GetBI()->biBitCount = 2;
    CDib flat;
    ASSERT_TRUE(flat.Create(8, 8, 24));
    flat.GetBI()->biHeight = 0;

    const QString missingFolder = dir.filePath("no/such/folder/x.jpg");
    struct Case {
        const char* what;
        const BITMAPINFOHEADER* dib;
        int quality;
        QString path;
        std::string error;
    };
    // The last two cases aim at the existing file, to show that a refusal leaves its contents
    // alone. The error must match in full, including the path for the missing folder.
    const Case cases[] = {
        {"quality 101", good.GetBI(), 101, dir.filePath("q.jpg"), "Invalid input data"},
        {"no bitmap", nullptr, 90, dir.filePath("n.jpg"), "Invalid input data"},
        {"no file name", good.GetBI(), 90, QString(), "Invalid input data"},
        {"missing folder", good.GetBI(), 90, missingFolder, "Cannot open " + missingFolder.toStdString()},
        {"2-bit bitmap", twoBit.GetBI(), 90, existing, "Invalid bitmap bit count"},
        {"no rows", flat.GetBI(), 90, existing, "Invalid input data"},
    };
    for (const Case& c : cases) {
        CString error;
        EXPECT_FALSE(WriteJpegFile(c.dib, c.quality, FromQString(c.path), &error)) << c.what;
        EXPECT_EQ(std::string(error.GetString()), c.error) << c.what;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("q.jpg")));
    EXPECT_EQ(fileBytes(existing), QByteArray("old picture")) << "a failed write keeps the old file";
    // Hidden files are counted too, so a leftover with a dot name would be found; the one file
    // expected is keep.jpg.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";

    // The error pointer is required: even good input is refused without it.
    EXPECT_FALSE(WriteJpegFile(good.GetBI(), 90, FromQString(dir.filePath("x.jpg")), nullptr));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.jpg"))) << "without an error text nothing is written";
}
