// Windows metafiles read into enhanced ones. Real files (written by a
// drawing program) are drawn by us and by libwmf's wmf2gd and compared pixel
// by pixel; files written here record by record pin the mapping, character
// sets, palettes, regions and bitmaps; damaged files are refused.
#include "platform/gdi/CDC.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/EmfPlayer.h"
#include "platform/image/ImageIO.h"
#include "platform/image/WmfPicture.h"
#include "platform/io/CMemFile.h"

#include "PixelCompare.h"
#include "RunTool.h"
#include "WmfWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <memory>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

QString DataFile(const char* name)
{
    return QString(BRINKELT_TEST_DATA_DIR) + "/wmf/" + name;
}

Bytes ReadBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

QImage Draw(CMetafileImage& image, QSize size)
{
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    image.Draw(&dc, CPoint(0, 0), CSize(size.width(), size.height()));
    dc.Flush();
    return target;
}

QImage DrawBytes(const Bytes& wmf, QSize size)
{
    CMetafileImage image;
    EXPECT_TRUE(image.CreateFromFileBytes(wmf.data(), wmf.size()));
    return Draw(image, size);
}

COLORREF At(const QImage& img, int x, int y)
{
    return FromQRgb(img.pixel(x, y));
}

bool Near(COLORREF a, COLORREF b, int tolerance = 10)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Hex(COLORREF c)
{
    char s[16];
    std::snprintf(s, sizeof s, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return s;
}

#define EXPECT_PIXEL(img, x, y, want)                                                                                  \
    EXPECT_TRUE(Near(At(img, x, y), want)) << "(" << x << ", " << y << ") is " << Hex(At(img, x, y)) << ", not "        \
                                           << Hex(want)

constexpr COLORREF kRed = RGB(220, 20, 20), kBlue = RGB(20, 40, 210), kGreen = RGB(30, 170, 40);

// --- real files against libwmf ---

struct RealCase {
    const char* file;
    bool standard; // the placeable header taken off: the same records, sized by their window
};

class RealFiles : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealFiles, DrawAsWmf2gdDraws)
{
    const RealCase c = GetParam();
    QTemporaryDir dir;
    Bytes bytes = ReadBytes(DataFile(c.file));
    ASSERT_GT(bytes.size(), 22u);
    const QString wmf = dir.filePath("in.wmf");
    {
        QFile f(wmf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // The reference is always the placeable file: libwmf guesses a standard
    // file's size from its own scan of it.
    bool ok = false;
    const QString png = dir.filePath("ref.png");
    RunTool("wmf2gd", {"--maxwidth=400", "--maxheight=400", "--maxpect", "-t", "png", "-o", png, wmf}, &ok);
    ASSERT_TRUE(ok) << "wmf2gd (libwmf-bin) must be installed";
    QImage reference(png);
    ASSERT_FALSE(reference.isNull());
    reference = reference.convertToFormat(QImage::Format_RGB32);

    if (c.standard)
        bytes.erase(bytes.begin(), bytes.begin() + 22);
    CMetafileImage image;
    ASSERT_TRUE(image.CreateFromFileBytes(bytes.data(), bytes.size()));
    const CSize size = image.GetDimensions();
    ASSERT_GT(size.cx, 0);
    // The picture keeps the proportions of its box.
    EXPECT_NEAR(double(size.cx) / size.cy, double(reference.width()) / reference.height(), 0.02);
    const QImage ours = Draw(image, reference.size());
    EXPECT_GT(pixelcompare::InkCount(reference), reference.width() * reference.height() / 20);
    pixelcompare::ExpectAlike(reference, ours, QString("wmf-%1%2").arg(c.file).arg(c.standard ? "-std" : ""));
}

INSTANTIATE_TEST_SUITE_P(Wmf, RealFiles,
                         ::testing::Values(RealCase{"clip.wmf", false}, RealCase{"clip.wmf", true},
                                           RealCase{"text.wmf", false}, RealCase{"photo.wmf", false}),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             n = n.substr(0, n.find('.'));
                             return n + (info.param.standard ? "Standard" : "Placeable");
                         });

} // namespace

namespace {

// --- files written here ---

// The text records of an enhanced metafile, as UTF-16, in order.
std::vector<std::u16string> Texts(const std::vector<uint8_t>& emf, std::vector<std::u16string>* faces = nullptr)
{
    std::vector<std::u16string> texts;
    size_t at = 0;
    auto u32 = [&](size_t o) {
        uint32_t v;
        std::memcpy(&v, emf.data() + o, 4);
        return v;
    };
    while (at + 8 <= emf.size()) {
        const uint32_t type = u32(at), size = u32(at + 4);
        if (type == Emf::EXTTEXTOUTW) {
            const uint32_t n = u32(at + 44), off = u32(at + 48);
            std::u16string s;
            for (uint32_t i = 0; i < n; ++i)
                s.push_back(char16_t(emf[at + off + i * 2] | emf[at + off + i * 2 + 1] << 8));
            texts.push_back(s);
        }
        if (type == Emf::EXTCREATEFONTINDIRECTW && faces) {
            std::u16string s;
            for (size_t i = 0; i < 32 && emf[at + 40 + i * 2] | emf[at + 41 + i * 2]; ++i)
                s.push_back(char16_t(emf[at + 40 + i * 2] | emf[at + 41 + i * 2] << 8));
            faces->push_back(s);
        }
        if (size < 8)
            break;
        at += size;
    }
    return texts;
}

// One red square drawn through each way of mapping the format offers lands
// in the same place of the picture.
TEST(WmfFile, EveryMappingPlacesTheSquareAlike)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    {
        // The box of the placeable header alone, 1000 units an inch.
        WmfWriter w;
        w.Brush(0, kRed).Select(0).Rect(250, 250, 500, 500);
        cases.push_back({"placeable box", w.Finish(1000, 1000, 1000)});
    }
    {
        // The window turned upside down: y grows upwards from the bottom.
        WmfWriter w;
        w.Rec(0x0103, {8}).Window(0, 1000, 1000, -1000).Brush(0, kRed).Select(0).Rect(250, 750, 500, 500);
        cases.push_back({"window upside down", w.Finish(1000, 1000, 1000)});
    }
    {
        // A standard file: its window names the picture.
        WmfWriter w;
        w.Rec(0x0103, {8}).Window(-2000, -2000, 1440, 1440).Brush(0, kRed).Select(0).Rect(-1640, -1640, -1280, -1280);
        cases.push_back({"standard window", w.Finish()});
    }
    {
        // A saved state with another origin, restored before the frame.
        WmfWriter w;
        w.Rec(0x0103, {8}).Window(0, 0, 1000, 1000).Rec(0x001E, {}).Rec(0x020F, {-250, -250});
        w.Brush(0, kRed).Select(0).Rect(0, 0, 250, 250).Rec(0x0127, {-1});
        w.Brush(0, kBlue).Select(1).Rect(0, 0, 100, 100);
        cases.push_back({"saved origin", w.Finish(1000, 1000, 1000)});
    }
    {
        // Fixed units: tenths of a millimetre, y upwards, and nothing else
        // to size the picture than what is drawn.
        WmfWriter w;
        w.Rec(0x0103, {2}).Brush(0, kBlue).Select(0).Rect(0, 0, 1000, -1000);
        w.Brush(0, kRed).Select(1).Rect(250, -250, 500, -500);
        cases.push_back({"lometric", w.Finish()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = DrawBytes(c.file, QSize(100, 100));
        EXPECT_PIXEL(img, 37, 37, kRed);
        EXPECT_PIXEL(img, 26, 26, kRed);
        EXPECT_PIXEL(img, 48, 48, kRed);
        EXPECT_FALSE(Near(At(img, 55, 37), kRed));
        EXPECT_FALSE(Near(At(img, 37, 55), kRed));
        EXPECT_FALSE(Near(At(img, 20, 37), kRed));
    }
}

// A placeable file's box and units give the picture's size in pixels at 96
// dpi; a standard file's window counts in twips.
TEST(WmfFile, SizeFollowsTheBoxAndItsUnits)
{
    WmfWriter w;
    w.Brush(0, kRed).Select(0).Rect(0, 0, 100, 100);
    CMetafileImage placeable, standard;
    Bytes a = w.Finish(1200, 2400, 1200);
    ASSERT_TRUE(placeable.CreateFromFileBytes(a.data(), a.size()));
    EXPECT_EQ(placeable.GetDimensions(), CSize(192, 96));
    WmfWriter s;
    s.Rec(0x0103, {8}).Window(0, 0, 2880, 1440).Brush(0, kRed).Select(0).Rect(0, 0, 100, 100);
    Bytes b = s.Finish();
    ASSERT_TRUE(standard.CreateFromFileBytes(b.data(), b.size()));
    EXPECT_EQ(standard.GetDimensions(), CSize(192, 96));
}

TEST(WmfFile, TextIsReadInItsFontsCharacterSet)
{
    WmfWriter w;
    w.Rec(0x0103, {8}).Window(0, 0, 1000, 1000);
    // Shift-JIS, Cyrillic and Western fonts, and text before any font (the
    // system's, Shift-JIS here).
    w.TextOut(10, 10, "\x94\x84\x95\xa8\x8c\x8f");                            // 売物件
    w.Font(-200, 128, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e").Select(0); // ＭＳ ゴシック
    w.TextOut(10, 300, "\x8d\x4c\x82\xa2\x95\x94\x89\xae");                   // 広い部屋
    w.Font(-200, 204, "Arial").Select(1);
    w.TextOut(10, 600, "\xc4\xee\xec");                                       // Дом
    w.Font(-200, 0, "Arial").Select(2);
    // With advances: one a byte, summed for each character.
    Bytes p;
    for (int v : {800, 10, 3, 0})
        WmfWriter::Put16(p, uint16_t(v));
    p.insert(p.end(), {'C', 'a', 'f'});
    p.push_back(0);
    for (int v : {100, 120, 140})
        WmfWriter::Put16(p, uint16_t(v));
    w.Raw(0x0A32, p);
    const Bytes file = w.Finish(1000, 1000, 1000);
    const Bytes emf = Wmf::ToMetafile(file.data(), file.size());
    ASSERT_FALSE(emf.empty());
    std::vector<std::u16string> faces;
    const auto texts = Texts(emf, &faces);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], u"売物件");
    EXPECT_EQ(texts[1], u"広い部屋");
    EXPECT_EQ(texts[2], u"Дом");
    EXPECT_EQ(texts[3], u"Caf");
    ASSERT_GE(faces.size(), 1u);
    EXPECT_EQ(faces[0], u"ＭＳ ゴシック");

    CMetafileImage image;
    ASSERT_TRUE(image.CreateFromBytes(emf.data(), emf.size()));
    const QImage img = Draw(image, QSize(400, 400));
    // Each line shows ink where it starts.
    for (int y : {10, 125, 245}) {
        const QImage band = img.copy(0, y, 400, 70);
        EXPECT_GT(pixelcompare::InkCount(band), 50) << y;
    }
}

// Palette colours, a region as clip and as fill, a pattern brush of a
// bitmap, and a bitmap drawn by its palette indexes.
TEST(WmfFile, PalettesRegionsAndBitmaps)
{
    WmfWriter w;
    w.Rec(0x0103, {8}).Window(0, 0, 100, 100);
    // Palette of three: red, green, blue (red, green, blue, flags a byte).
    Bytes pal;
    for (int v : {0x300, 3})
        WmfWriter::Put16(pal, uint16_t(v));
    for (COLORREF c : {kRed, kGreen, kBlue}) {
        pal.insert(pal.end(), {GetRValue(c), GetGValue(c), GetBValue(c), 0});
    }
    w.Raw(0x00F7, pal).Rec(0x0234, {0}); // palette in slot 0, selected
    // A brush of palette index 2 (blue) over the top left quarter.
    w.Brush(0, 0x01000002).Select(1).Rec(0x0106, {1}).Rect(0, 0, 50, 50);
    // A region of two rectangles (one scan each) as the clip: a green brush
    // over everything shows only inside them.
    Bytes rgn;
    for (int v : {0, 6, 0, 0, 0, 1, 0, 50, 50, 100, 100})
        WmfWriter::Put16(rgn, uint16_t(v));
    for (int v : {4, 50, 100, 50, 60, 90, 100, 4})
        WmfWriter::Put16(rgn, uint16_t(v));
    w.Raw(0x06FF, rgn);            // slot 2
    w.Rec(0x012C, {2});            // clip to it
    w.Brush(0, kGreen).Select(3).Rect(0, 0, 100, 100);
    w.Rec(0x012C, {99});           // no region: the clip is gone
    // The region filled red through FILLREGION with a brush of its own.
    w.Brush(0, kRed);              // slot 4
    w.Rec(0x0228, {2, 4});
    // A 2 x 1 bitmap by palette index (DIB_PAL_COLORS): blue, then green.
    Bytes dib;
    WmfWriter::Put32(dib, 40);
    WmfWriter::Put32(dib, 2);
    WmfWriter::Put32(dib, 1);
    WmfWriter::Put16(dib, 1);
    WmfWriter::Put16(dib, 8);
    for (int i = 0; i < 6; ++i)
        WmfWriter::Put32(dib, i == 4 ? 3 : 0); // compression .. clrUsed = 3
    for (int i : {0, 1, 2})
        WmfWriter::Put16(dib, uint16_t(i));
    dib.insert(dib.end(), {2, 1, 0, 0});
    Bytes sd;
    WmfWriter::Put32(sd, 0xCC0020);
    for (int v : {1, 1, 2, 0, 0, 50, 50, 0, 50})
        WmfWriter::Put16(sd, uint16_t(v)); // usage, srcH, srcW, ySrc, xSrc, destH, destW, y, x
    sd.insert(sd.end(), dib.begin(), dib.end());
    w.Raw(0x0F43, sd);
    const Bytes file = w.Finish(100, 100, 100);
    const QImage img = DrawBytes(file, QSize(100, 100));
    EXPECT_PIXEL(img, 60, 25, kBlue);   // the bitmap's first pixel
    EXPECT_PIXEL(img, 95, 25, kGreen);  // and its second
    EXPECT_PIXEL(img, 25, 25, kBlue);   // the palette's brush
    EXPECT_PIXEL(img, 55, 75, kRed);    // the region filled over the clipped green
    EXPECT_PIXEL(img, 95, 75, kRed);
    EXPECT_PIXEL(img, 75, 75, RGB(255, 255, 255)); // between the region's parts
    EXPECT_PIXEL(img, 25, 75, RGB(255, 255, 255)); // green was clipped away here
}

// --- damaged files ---

TEST(WmfFile, DamagedFilesAreRefusedQuickly)
{
    const Bytes good = ReadBytes(DataFile("clip.wmf"));
    ASSERT_FALSE(Wmf::ToMetafile(good.data(), good.size()).empty());
    struct Case {
        const char* name;
        std::function<Bytes()> make;
    };
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    const std::vector<Case> cases = {
        {"cut in a record", [&] { return Bytes(good.begin(), good.begin() + long(good.size() / 2) + 1); }},
        {"header only", [&] { return Bytes(good.begin(), good.begin() + 40); }},
        {"record longer than the file", [&] { return patched(40, {0xFF, 0xFF, 0xFF, 0x7F}); }},
        {"record of no length", [&] { return patched(40, {0, 0, 0, 0}); }},
        {"polygon counting past its record",
         [&] {
             WmfWriter w;
             w.Raw(0x0324, {0xFF, 0xFF, 1, 0, 2, 0});
             return w.Finish(1000, 100, 100);
         }},
        {"polypolygon counting past its record",
         [&] {
             WmfWriter w;
             w.Raw(0x0538, {2, 0, 0xFF, 0x7F, 0xFF, 0x7F, 1, 0, 1, 0});
             return w.Finish(1000, 100, 100);
         }},
        {"region of scans past its record",
         [&] {
             WmfWriter w;
             Bytes rgn(22, 0);
             rgn[10] = 0xFF, rgn[11] = 0xFF;
             w.Raw(0x06FF, rgn);
             return w.Finish(1000, 100, 100);
         }},
        {"text longer than its record",
         [&] {
             WmfWriter w;
             w.Raw(0x0521, {0xFF, 0x7F, 'a', 'b'});
             return w.Finish(1000, 100, 100);
         }},
        {"nothing drawn", [&] { return WmfWriter().Finish(1000, 100, 100); }},
    };
    for (const Case& c : cases) {
        const Bytes b = c.make();
        const auto start = std::chrono::steady_clock::now();
        CMetafileImage image;
        EXPECT_FALSE(image.CreateFromFileBytes(b.data(), b.size())) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    }
}

// Random damage to real files never crashes the reader or the player, and
// a huge table of objects or a flood of saved states stays bounded.
TEST(WmfFile, RandomDamageAndFloodsStayBounded)
{
    std::mt19937 random(122);
    for (const char* name : {"clip.wmf", "text.wmf"}) {
        const Bytes good = ReadBytes(DataFile(name));
        for (int i = 0; i < 300; ++i) {
            Bytes b = good;
            for (int k = 0; k < 1 + i % 8; ++k)
                b[22 + random() % (b.size() - 22)] = uint8_t(random());
            CMetafileImage image;
            if (image.CreateFromFileBytes(b.data(), b.size()))
                Draw(image, QSize(40, 30));
        }
    }
    WmfWriter w;
    for (int i = 0; i < 20000; ++i)
        w.Pen(0, 1, kRed);
    for (int i = 0; i < 5000; ++i)
        w.Rec(0x001E, {});
    w.Select(19999).Rect(0, 0, 10, 10);
    const Bytes flood = w.Finish(100, 100, 100, 0xFFFF);
    const auto start = std::chrono::steady_clock::now();
    const Bytes emf = Wmf::ToMetafile(flood.data(), flood.size());
    EXPECT_FALSE(emf.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WmfFile, FoundByContentWhateverItsName)
{
    QTemporaryDir dir;
    const Bytes clip = ReadBytes(DataFile("clip.wmf"));
    for (const char* name : {"clip.WMF", "clip.bmp", "clip"}) {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(clip.data()), qint64(clip.size()));
        f.close();
        std::unique_ptr<CBaseImage> image(CBaseImage::CreateFromPath(path.toLocal8Bit().constData()));
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(image->IsKindOf(CMetafileImage::GetThisClass())) << name;
        // Kept as the enhanced metafile it was read into.
        auto* metafile = static_cast<CMetafileImage*>(image.get());
        EXPECT_EQ(ImageIO::Sniff(metafile->GetBytes().data(), metafile->GetBytes().size()), ImageIO::Format::Emf);
    }
}

} // namespace
