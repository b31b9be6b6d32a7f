// The picture loader and colour corrector: every accepted file arrives as
// 8-bit BGR (transparent PNGs on white, other formats through our image
// layer), resizing for print and web, the brightness curves and the tints,
// and the hand-over BMP.
#include "PictureTestSupport.h"

#include "output/CPictureCorrector.h"
#include "output/CPictureEditEngine.h"
#include "output/PictureConvert.h"
#include "platform/image/EmfPlayer.h"

#include "WmfWriter.h"
#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kBadFile = "画像ファイルが不正です";

// Takes x before y, while cv::Mat::at wants the row first. The matrix must be 8-bit with three
// channels, and the result is in BGR order.
cv::Vec3b Pixel(const cv::Mat& m, int x, int y)
{
    return m.at<cv::Vec3b>(y, x);
}

// The tolerance holds for each channel separately, so one channel too far off fails the pair
// however close the others are.
bool Near(cv::Vec3b a, cv::Vec3b b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}

// Writes the lowest byte first, as BMP and EMF need: 40 becomes 28 00 00 00 in hex.
void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char(v >> (8 * i)));
}

// An 8-bit run-length BMP of a 256-colour palette, a few runs and the end
// of the picture: a kilobyte for any number of pixels.
std::string Rle8Bmp(int32_t width, int32_t height)
{
    std::string palette;
    // An entry is stored as blue, green, red and a zero byte. For i = 1 that is 1, 254, 7, 0.
    for (uint32_t i = 0; i < 256; ++i)
        Put32(palette, i | (255 - i) << 8 | (i * 7 & 255) << 16);
    // The explicit length keeps the zero bytes; a plain C string would end at the first of them.
    const std::string runs("\xFF\x0A\xFF\x5A\x00\x00\x00\x01", 8);
    // 14 bytes of file header, 40 of info header and 256 * 4 of palette put the pixel data at
    // 1078, which makes the whole file 1086 bytes.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    std::string b = "BM";
    for (uint32_t v : {offset + uint32_t(runs.size()), 0u, offset, 40u, uint32_t(width), uint32_t(height)})
        Put32(b, v);
    // Planes and bit depth are 16-bit fields, so they can't go through Put32 and are written as
    // one literal between the two loops.
    b += std::string("\x01\x00\x08\x00", 4); // one plane, 8 bits
    for (uint32_t v : {1u /* RLE8 */, uint32_t(runs.size()), 2835u, 2835u, 256u, 0u})
        Put32(b, v);
    return b + palette + runs;
}

// A 100 x 100 pixel metafile: a blue-filled rectangle from (20, 20) to (80, 80).
// frameWidth and frameHeight in hundredths of a millimetre, 4 pixels a millimetre.
std::string BlueSquareEmf(uint32_t frameWidth = 2500, uint32_t frameHeight = 2500)
{
    std::string records;
    // The size field counts the whole record, its own type and size included: RECTANGLE with four
    // fields is 8 + 16 = 24 bytes.
    auto rec = [&](uint32_t type, std::initializer_list<uint32_t> fields) {
        Put32(records, type);
        Put32(records, uint32_t(8 + 4 * fields.size()));
        for (uint32_t f : fields)
            Put32(records, f);
    };
    // The brush is stored under handle 1 and has to be selected before the rectangle, which is
    // filled with whatever brush is current. Metafile colours keep red in the lowest byte, so
    // 0xFF0000 is blue.
    rec(Emf::CREATEBRUSHINDIRECT, {1, 0 /* BS_SOLID */, 0xFF0000 /* RGB(0, 0, 255) */, 0});
    rec(Emf::SELECTOBJECT, {1});
    rec(Emf::RECTANGLE, {20, 20, 80, 80});
    rec(Emf::END_OF_FILE, {0, 16, 20});
    std::string head;
    // The records are built first because the header states the size of the file: 88 + 24 + 12 +
    // 24 + 20 = 168. The 5 counts the header as a record as well. 1000 device pixels over 250 mm
    // give the 4 pixels a millimetre, so a frame of 2500 is 25 mm or 100 pixels.
    for (uint32_t v : {uint32_t(Emf::HEADER), 88u, 0u, 0u, 99u, 99u, 0u, 0u, frameWidth, frameHeight, Emf::kSignature, 0x10000u,
                       uint32_t(88 + records.size()), 5u, 2u /* handles */, 0u, 0u, 0u, 1000u, 1000u, 250u, 250u})
        Put32(head, v);
    return head + records;
}

// A PNG whose header states width x height, with no pixels worth reading.
std::string PngClaiming(uint32_t width, uint32_t height)
{
    // PNG stores its numbers highest byte first, the reverse of Put32.
    auto be = [](std::string& b, uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back(char(v >> (8 * i)));
    };
    // The length covers the data alone, while the checksum runs over type and data together. A
    // reader that verifies checksums therefore accepts the chunk, and a refusal comes from the
    // stated size.
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be(out, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string ihdr;
    be(ihdr, width);
    be(ihdr, height);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk(png, "IEND", "");
    return png;
}

class PictureCorrectorTest : public testing::Test {
protected:
    std::string Write(const std::string& name, const cv::Mat& picture)
    {
        const std::string path = root.path(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns the path.
        EXPECT_TRUE(WritePicture(path, picture)) << name;
        return path;
    }
    std::string WriteBytes(const std::string& name, const std::string& bytes)
    {
        const std::string path = root.path(name);
        EXPECT_TRUE(WriteFile(path, bytes)) << name;
        return path;
    }
    ScopedDataRoot root;
    MessageRecorder messages;
};

TEST_F(PictureCorrectorTest, TransparentPngsComeOutOnWhite)
{
    cv::Mat bgra(1, 4, CV_8UC4);
    // The expected values follow from colour * alpha + 255 * (1 - alpha), with alpha as a fraction
    // of 255. At 128 a zero channel becomes 127 and a full one stays 255; black at 64 becomes 191.
    // The colour under alpha 0 must not show through.
    bgra.at<cv::Vec4b>(0, 0) = cv::Vec4b(0, 0, 255, 128);   // half-transparent red
    bgra.at<cv::Vec4b>(0, 1) = cv::Vec4b(10, 200, 30, 0);   // fully transparent
    bgra.at<cv::Vec4b>(0, 2) = cv::Vec4b(10, 200, 30, 255); // opaque
    bgra.at<cv::Vec4b>(0, 3) = cv::Vec4b(0, 0, 0, 64);      // a quarter black
    // The ending in capitals has to lead to the same treatment of transparency.
    for (const char* name : {"alpha.png", "alpha.PNG"}) {
        CPictureCorrector c;
        ASSERT_EQ(c.LoadPicture(Write(name, bgra).c_str()), 1) << name;
        const cv::Mat& m = c.GetOriginalImage();
        ASSERT_TRUE(IsBgr8(m));
        EXPECT_EQ(Pixel(m, 0, 0), cv::Vec3b(127, 127, 255)) << name;
        EXPECT_EQ(Pixel(m, 1, 0), cv::Vec3b(255, 255, 255)) << name;
        EXPECT_EQ(Pixel(m, 2, 0), cv::Vec3b(10, 200, 30)) << name;
        EXPECT_EQ(Pixel(m, 3, 0), cv::Vec3b(191, 191, 191)) << name;
        // NORM_INF is the largest difference in any channel, so 0 means the two pictures are
        // identical.
        EXPECT_EQ(cv::norm(c.GetPreviewImage(), m, cv::NORM_INF), 0) << name;
    }
    // Opaque everywhere: the colours as they are.
    cv::Mat opaque(3, 5, CV_8UC4);
    cv::randu(opaque, 0, 256);
    // randu fills the alpha channel too, so it is set to 255 afterwards; then dropping the channel
    // is the whole expected conversion.
    opaque.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    CPictureCorrector c;
    ASSERT_EQ(c.LoadPicture(Write("opaque.png", opaque).c_str()), 1);
    cv::Mat bgr;
    cv::cvtColor(opaque, bgr, cv::COLOR_BGRA2BGR);
    EXPECT_EQ(cv::norm(c.GetOriginalImage(), bgr, cv::NORM_INF), 0);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PictureCorrectorTest, OtherDepthsChannelsAndMetafilesArriveAsEightBitBgr)
{
    // 16-bit values come down by a factor of about 256: 0x1000 to 16, 0x8000 to 128, 0xFF00 to
    // 255. Dividing by 257 instead would give 254 for the last, which the tolerance of 1 below
    // still admits, as it does JPEG rounding.
    cv::Mat deep(4, 6, CV_16UC3, cv::Scalar(0x1000, 0x8000, 0xFF00));
    struct Case {
        std::string file;
        cv::Vec3b expected;
    };
    const Case cases[] = {
        {Write("grey.tif", cv::Mat(4, 6, CV_8UC1, cv::Scalar(100))), {100, 100, 100}},
        {Write("deep.tif", deep), {16, 128, 255}},
        {Write("deep.png", deep), {16, 128, 255}},
        {Write("grey.jpg", cv::Mat(4, 6, CV_8UC1, cv::Scalar(60))), {60, 60, 60}},
        {Write("plain.bmp", cv::Mat(4, 6, CV_8UC3, cv::Scalar(1, 2, 3))), {1, 2, 3}},
    };
    for (const Case& k : cases) {
        CPictureCorrector c;
        ASSERT_EQ(c.LoadPicture(k.file.c_str()), 1) << k.file;
        ASSERT_TRUE(IsBgr8(c.GetOriginalImage())) << k.file;
        EXPECT_EQ(c.GetPictureSize(), CSize(6, 4)) << k.file;
        EXPECT_TRUE(Near(Pixel(c.GetOriginalImage(), 3, 2), k.expected, 1)) << k.file;
    }
    CPictureCorrector c;
    ASSERT_EQ(c.LoadPicture(WriteBytes("square.emf", BlueSquareEmf()).c_str()), 1);
    ASSERT_TRUE(IsBgr8(c.GetOriginalImage()));
    EXPECT_EQ(c.GetPictureSize(), CSize(100, 100));
    EXPECT_EQ(Pixel(c.GetOriginalImage(), 50, 50), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(Pixel(c.GetOriginalImage(), 5, 5), cv::Vec3b(255, 255, 255));
    EXPECT_TRUE(messages.texts.empty());

    // A Windows metafile, whatever its ending: 1 x 0.75 inch, a red square
    // on the left, a blue ellipse on the right.
    const std::vector<uint8_t> wmf = ClipArtWmf();
    // One inch by 0.75 inch at 96 dpi is 96 x 72. The same bytes under a DXF name must give the
    // same picture, so the content decides and not the ending.
    for (const char* name : {"art.wmf", "art.DXF"}) {
        CPictureCorrector m;
        ASSERT_EQ(m.LoadPicture(WriteBytes(name, std::string(wmf.begin(), wmf.end())).c_str()), 1) << name;
        EXPECT_EQ(m.GetPictureSize(), CSize(96, 72)) << name;
        EXPECT_TRUE(Near(Pixel(m.GetOriginalImage(), 25, 35), cv::Vec3b(20, 20, 220), 2)) << name;
        EXPECT_TRUE(Near(Pixel(m.GetOriginalImage(), 70, 40), cv::Vec3b(210, 40, 20), 2)) << name;
    }
    // A drawing-exchange file named for a bitmap: read by its content.
    CPictureCorrector dxf;
    ASSERT_EQ(dxf.LoadPicture(WriteBytes("site.bmp", "999\nwritten by hand, a comment longer than the first sixty-four "
                                                     "bytes of the file\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n"
                                                     " 10\n0.0\n 20\n0.0\n 11\n100.0\n 21\n75.0\n  0\nENDSEC\n  0\nEOF\n")
                                  .c_str()),
              1);
    // The line runs from (0, 0) to (100, 75), so the drawing is 4:3; the tolerance covers rounding
    // to whole pixels.
    EXPECT_NEAR(double(dxf.GetPictureSize().cx) / dxf.GetPictureSize().cy, 4.0 / 3.0, 0.05);
    // A damaged one gives the corrector's message.
    CPictureCorrector cut;
    EXPECT_EQ(cut.LoadPicture(WriteBytes("cut.wmf", std::string(wmf.begin(), wmf.begin() + 60)).c_str()), 0);
    // The list was empty before the metafiles, so this one message belongs to the cut file and the
    // loads in between were silent.
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(PictureCorrectorTest, ADrawingWithAHugeFrameIsDrawnAtMostPrintSizedInItsProportions)
{
    // 64,000 x 2,000 pixels: within the picture limit, but 500 MB to draw.
    CPictureCorrector c;
    // 1,600,000 hundredths of a millimetre are 16,000 mm, or 64,000 pixels at 4 a millimetre;
    // 50,000 give 2,000. The proportion to keep is 32.
    ASSERT_EQ(c.LoadPicture(WriteBytes("wide.emf", BlueSquareEmf(1600000, 50000)).c_str()), 1);
    const CSize size = c.GetPictureSize();
    EXPECT_LE(int64_t(size.cx) * size.cy, CPictureCorrector::kMaxDrawnPixels);
    // The lower bound makes sure the drawing is not shrunk much further than the limit demands.
    EXPECT_GT(int64_t(size.cx) * size.cy, CPictureCorrector::kMaxDrawnPixels * 9 / 10);
    EXPECT_NEAR(double(size.cx) / size.cy, 32.0, 0.1);
    // The square, 20 to 80 of the frame's pixels, shrinks with the rest.
    const double scale = size.cx / 64000.0;
    EXPECT_EQ(Pixel(c.GetOriginalImage(), int(50 * scale), int(50 * scale)), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(Pixel(c.GetOriginalImage(), int(90 * scale), int(50 * scale)), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(Pixel(c.GetOriginalImage(), 2, 2), cv::Vec3b(255, 255, 255));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PictureCorrectorTest, ExifTurnsAreLeftAloneAsThePictureObjectsDo)
{
    const std::string file = WriteBytes("turned.jpg", JpegTurnedByExif(SolidPicture(8, 4, cv::Scalar(0, 0, 200))));
    QImageReader turning(QString::fromStdString(file));
    turning.setAutoTransform(true);
    // Qt applying the turn shows that the file really carries one; without that, the 8 x 4
    // expected below would prove nothing.
    ASSERT_EQ(turning.read().size(), QSize(4, 8)) << "the fixture carries no turn";
    CPictureCorrector c;
    ASSERT_EQ(c.LoadPicture(file.c_str()), 1);
    EXPECT_EQ(c.GetPictureSize(), CSize(8, 4));
    CPictureEditEngine engine;
    // The engine reports success with 0, the corrector with 1.
    ASSERT_EQ(engine.LoadPictureFile(file.c_str()), 0);
    EXPECT_EQ(engine.GetPictureSize(), CSize(8, 4));
    engine.DeleteTempFiles();
}

// A colour JPEG is decoded straight into the corrector's picture; it must be
// the picture the general reader gives, whatever the file's layout.
TEST_F(PictureCorrectorTest, AColourJpegArrivesAsTheGeneralReaderGivesIt)
{
    // Odd sizes, so that the last blocks are partly outside the picture.
    cv::Mat picture(61, 97, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 255 / 96), uchar(y * 4), uchar((x ^ y) * 7));
    auto encodeOf = [](const cv::Mat& picture, int quality, bool progressive, bool optimized) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        writer.setProgressiveScanWrite(progressive);
        writer.setOptimizedWrite(optimized);
        QImage image(picture.cols, picture.rows, QImage::Format_RGB32);
        for (int y = 0; y < picture.rows; ++y)
            for (int x = 0; x < picture.cols; ++x) {
                const cv::Vec3b p = picture.at<cv::Vec3b>(y, x);
                // The matrix holds blue first and qRgb takes red first, so the channels are
                // swapped on the way.
                image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            }
        EXPECT_TRUE(writer.write(image));
        return bytes.toStdString();
    };
    auto encode = [&](int quality, bool progressive, bool optimized) {
        return encodeOf(picture, quality, progressive, optimized);
    };
    std::string cut = encode(90, false, false);
    // The first two thirds keep the headers and the start of the image data, so the file opens but
    // its picture ends early.
    cut.resize(cut.size() * 2 / 3);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain.jpg", encode(95, false, false)},
        {"low.jpeg", encode(40, false, true)},
        {"progressive.jpg", encode(85, true, false)},
        // The decoder fills what is missing, the general reader as well.
        {"cut-short.jpg", cut},
        {"no-suffix", encode(75, false, false)},
        // Several megabytes, held in memory of their own.
        {"large.jpg", encodeOf(NumberedPicture(1700, 1100), 90, false, false)},
    };
    for (const auto& k : cases) {
        const std::string file = WriteBytes(k.name, k.bytes);
        // JPEG loses detail, so the encoded matrix can't serve as the reference. The general
        // reader's result can, and it has to match exactly.
        const cv::Mat general = ReadPictureAsStored(CString(file.c_str()));
        ASSERT_TRUE(IsBgr8(general)) << k.name;
        CPictureCorrector c;
        ASSERT_EQ(c.LoadPicture(file.c_str()), 1) << k.name;
        ASSERT_EQ(c.GetPictureSize(), CSize(general.cols, general.rows)) << k.name;
        EXPECT_EQ(cv::norm(c.GetOriginalImage(), general, cv::NORM_INF), 0) << k.name;
    }
}

TEST_F(PictureCorrectorTest, BadFilesAreReportedAndLeaveThePictureAsItWas)
{
    CPictureCorrector c;
    // This picture stays loaded through the whole loop, so each failing file is tried against the
    // same 8 x 6 original.
    ASSERT_EQ(c.LoadPicture(Write("good.png", SolidPicture(8, 6, cv::Scalar(5, 6, 7))).c_str()), 1);
    const std::string emf = BlueSquareEmf();
    std::string truncated = PngClaiming(8, 6);
    // 20 bytes are the signature, the length and type of the first chunk and the width; the file
    // breaks off before the height.
    truncated.resize(20);
    for (const std::string& file : {WriteBytes("broken.png", truncated),
                                    // A PNG name goes no further than OpenCV, whatever the content.
                                    WriteBytes("drawing.PNG", emf),
                                    WriteBytes("noise.jpg", "\xFF\xD8\xFF\xE0 garbage"),
                                    WriteBytes("empty.bmp", ""),
                                    // Far more pixels than a picture may have: refused before reading.
                                    WriteBytes("huge.png", PngClaiming(20000, 20000)),
                                    WriteBytes("huge.bin", PngClaiming(20000, 20000)),
                                    // 1 KB that decodes to 121 megapixels: more than the
                                    // corrector keeps.
                                    WriteBytes("rle8-121-megapixels.bmp", Rle8Bmp(11000, 11000)),
                                    root.path("missing.tif")}) {
        // Cleared before each load, so the comparison below demands exactly one message per bad
        // file, with none added by a reader further down.
        messages.texts.clear();
        EXPECT_EQ(c.LoadPicture(file.c_str()), 0) << file;
        EXPECT_EQ(messages.texts, std::vector<std::string>{kBadFile}) << file;
        EXPECT_EQ(c.GetPictureSize(), CSize(8, 6)) << file;
        EXPECT_EQ(Pixel(c.GetOriginalImage(), 0, 0), cv::Vec3b(5, 6, 7)) << file;
    }
}

TEST_F(PictureCorrectorTest, ResizeForUseBringsTheLongSideToPrintOrWebSize)
{
    struct Case {
        int w, h, choice;
        CSize expected;
    };
    // The long side becomes 1400 for choice 1 and 384 for choice 2, enlarging where needed; 0
    // changes nothing. The other side follows: 2000 * 1400 / 3000 = 933.3 gives 933, and 2000 *
    // 384 / 2500 = 307.2 gives 307. For 2000 x 1 it would be 0.19, which is held at 1 so that the
    // picture doesn't vanish.
    for (const Case& k : {Case{3000, 2000, 1, {1400, 933}}, Case{2000, 2500, 2, {307, 384}},
                          Case{3000, 2000, 0, {3000, 2000}}, Case{100, 50, 1, {1400, 700}},
                          Case{40, 40, 2, {384, 384}}, Case{2000, 1, 2, {384, 1}}}) {
        CPictureCorrector c;
        ASSERT_EQ(c.LoadPicture(Write("big.png", SolidPicture(k.w, k.h, cv::Scalar(9, 8, 7))).c_str()), 1);
        EXPECT_EQ(c.ResizeForUse(k.choice), 1);
        EXPECT_EQ(c.GetPictureSize(), k.expected) << k.w << "x" << k.h << " choice " << k.choice;
        // The preview and the source bitmap are separate from the original and must follow its new
        // size.
        EXPECT_EQ(c.GetPreviewImage().size(), c.GetOriginalImage().size());
        EXPECT_EQ(c.GetSourceBitmap().GetSize(), k.expected);
    }
    CPictureCorrector empty;
    EXPECT_EQ(empty.ResizeForUse(1), 0);
}

TEST_F(PictureCorrectorTest, BrightnessCurvesAndTints)
{
    // Column i holds grey i, so reading column x of the corrected picture gives the curve's value
    // at x.
    cv::Mat ramp(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        ramp.at<cv::Vec3b>(0, i) = cv::Vec3b(uchar(i), uchar(i), uchar(i));
    CPictureCorrector c;
    ASSERT_EQ(c.LoadPicture(Write("ramp.bmp", ramp).c_str()), 1);
    // Fetches the preview anew on each call, so it shows the latest correction and, further down,
    // the newly loaded colours.
    auto out = [&](int x) { return Pixel(c.GetPreviewImage(), x, 0); };

    c.SetBrightness(2);
    ASSERT_EQ(c.ApplyCorrection(), 1);
    EXPECT_EQ(out(0), cv::Vec3b(13, 13, 13));
    EXPECT_EQ(out(255), cv::Vec3b(255, 255, 255));
    c.SetBrightness(-2);
    c.ApplyCorrection();
    // The darker curve sends 0 to 13 to black, and 14 is the first value to leave it.
    for (int i = 0; i <= 13; ++i)
        EXPECT_EQ(out(i), cv::Vec3b(0, 0, 0)) << i;
    EXPECT_EQ(out(14), cv::Vec3b(1, 1, 1));
    // Level 0 and levels out of range leave the picture alone.
    for (int level : {0, 3, -7}) {
        c.SetBrightness(level);
        c.ApplyCorrection();
        EXPECT_EQ(cv::norm(c.GetPreviewImage(), ramp, cv::NORM_INF), 0) << level;
    }
    // Every curve rises and keeps black and white within reach.
    for (int level = -2; level <= 2; ++level) {
        const unsigned char* t = CPictureCorrector::BrightnessTable(level);
        EXPECT_EQ(t[255], 255) << level;
        for (int i = 1; i < 256; ++i)
            ASSERT_LE(t[i - 1], t[i]) << level << " at " << i;
    }

    cv::Mat colours(1, 3, CV_8UC3);
    colours.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 0);
    colours.at<cv::Vec3b>(0, 1) = cv::Vec3b(255, 255, 255);
    colours.at<cv::Vec3b>(0, 2) = cv::Vec3b(200, 100, 0);
    ASSERT_EQ(c.LoadPicture(Write("colours.png", colours).c_str()), 1);
    struct Case {
        int brightness, tint;
        cv::Vec3b black, white;
    };
    // A blue or red tint holds its own channel at 255 and lets the other two follow the grey, so
    // black turns into the full colour and white stays white. In the last case brightness 2 first
    // lifts black to 13, which gives 255, 13, 13.
    for (const Case& k : {Case{0, CPictureCorrector::kBlueTint, {255, 0, 0}, {255, 255, 255}},
                          Case{0, CPictureCorrector::kRedTint, {0, 0, 255}, {255, 255, 255}},
                          Case{0, CPictureCorrector::kGreyTint, {0, 0, 0}, {255, 255, 255}},
                          // Brightness first, then the tint on its grey.
                          Case{2, CPictureCorrector::kBlueTint, {255, 13, 13}, {255, 255, 255}}}) {
        // The corrector keeps both settings between runs and across LoadPicture, so each case sets
        // the two of them.
        c.SetBrightness(k.brightness);
        c.SetTint(k.tint);
        // Twice: each run starts again from the source.
        c.ApplyCorrection();
        // Run on its own result, the correction would lift the 13 of the last case once more.
        ASSERT_EQ(c.ApplyCorrection(), 1);
        EXPECT_EQ(out(0), k.black) << k.brightness << "/" << k.tint;
        EXPECT_EQ(out(1), k.white) << k.brightness << "/" << k.tint;
        // The exact grey for 200, 100, 0 is left open; it has to be neutral and lie strictly
        // between black and white.
        const cv::Vec3b grey = out(2);
        if (k.tint == CPictureCorrector::kGreyTint)
            EXPECT_TRUE(grey[0] == grey[1] && grey[1] == grey[2] && grey[0] > 0 && grey[0] < 255);
    }
    EXPECT_EQ(c.GetPreviewBitmap().GetSize(), CSize(3, 1));
    // After all the corrections the original still has its colours, since they are applied to the
    // preview.
    EXPECT_EQ(Pixel(c.GetOriginalImage(), 2, 0), cv::Vec3b(200, 100, 0));
}

TEST_F(PictureCorrectorTest, TheHandOverBitmapIsAnEightBitRgbBmpRemovedWithItsCorrector)
{
    // Whatever already stands under the hand-over name is replaced, never
    // written through: here a link to a file of the user's.
    const std::string victim = root.path("victim.txt");
    ASSERT_TRUE(WriteFile(victim, "keep me"));
    const std::string target = NativePath(GetTempPath()) + CPictureCorrector::kTempBitmapName;
    // symlink fails if the name is already taken, so this also requires that no earlier hand-over
    // file is left.
    ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
    CString path;
    {
        // The inner scope destroys the corrector before the last check, because its destructor is
        // what removes the file.
        CPictureCorrector c;
        ASSERT_EQ(c.LoadPicture(Write("photo.png", NumberedPicture(33, 17)).c_str()), 1);
        c.SetTint(CPictureCorrector::kBlueTint);
        c.ApplyCorrection();
        EXPECT_EQ(c.SaveTempBitmap(path), path);
        ASSERT_FALSE(path.IsEmpty());
        EXPECT_EQ(NativePath(path), NativePath(GetTempPath()) + CPictureCorrector::kTempBitmapName);
        EXPECT_EQ(Identify(NativePath(path)), "33 17 sRGB 8");
        struct stat st {};
        // lstat looks at the entry itself. stat would follow the link and find a regular file, the
        // victim, even if the link were still there.
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(ReadAll(victim), "keep me");
        const cv::Mat back = ReadBgr(NativePath(path));
        // Compared with the preview, so it is the tinted picture that is handed over and not the
        // original.
        EXPECT_EQ(cv::norm(back, c.GetPreviewImage(), cv::NORM_INF), 0);
        // A corrector that wrote nothing leaves the file to its owner.
        { CPictureCorrector other; }
        EXPECT_TRUE(FileExists(path));
    }
    EXPECT_FALSE(FileExists(path));

    CPictureCorrector empty;
    // Filled beforehand, so that an empty string afterwards shows that the call cleared it.
    CString none("stale");
    EXPECT_TRUE(empty.SaveTempBitmap(none).IsEmpty());
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(PictureCorrectorTest, APictureOnTheClipboardBecomesTheSource)
{
    QImage pasted(5, 4, QImage::Format_ARGB32);
    // qRgba takes red first, so this is opaque blue and arrives as 255, 0, 0 in BGR. The one
    // transparent pixel must come out white, as in a PNG file.
    pasted.fill(qRgba(0, 0, 255, 255));
    pasted.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QGuiApplication::clipboard()->setImage(pasted);
    CPictureCorrector c;
    ASSERT_EQ(c.LoadFromClipboard(nullptr), 1);
    EXPECT_EQ(c.GetPictureSize(), CSize(5, 4));
    EXPECT_EQ(Pixel(c.GetOriginalImage(), 4, 3), cv::Vec3b(255, 0, 0));
    EXPECT_EQ(Pixel(c.GetOriginalImage(), 0, 0), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(c.GetSourceBitmap().GetSize(), CSize(5, 4));

    QGuiApplication::clipboard()->clear();
    CPictureCorrector none;
    // An empty clipboard is reported with 0, like a file that can't be read.
    EXPECT_EQ(none.LoadFromClipboard(nullptr), 0);
}

} // namespace
