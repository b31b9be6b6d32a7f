// Drawing-exchange files as pictures. The drawings are written by ezdxf,
// which also says where their outlines run and in which colours; each is
// turned into a metafile, drawn, and held against that. Damaged and hostile
// files end as "not a picture" within bounded time and memory.
#include "platform/gdi/CDC.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/DxfDrawing.h"
#include "platform/image/DxfPicture.h"
#include "platform/image/EmfPlayer.h"

#include "RunTool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>
#include <set>
#include <string>

namespace {

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// An unreadable file comes back as an empty vector instead of a failure here, so a caller has to
// check for emptiness itself.
std::vector<uint8_t> ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// The texts of a metafile's wide-character text records.
std::set<std::u16string> TextsOf(const std::vector<uint8_t>& emf)
{
    // The walk goes from record to record: each begins with a 32-bit type and a 32-bit size, and
    // the size covers those eight bytes too.
    std::set<std::u16string> out;
    size_t at = 0;
    while (at + 8 <= emf.size()) {
        uint32_t type, size;
        std::memcpy(&type, &emf[at], 4);
        std::memcpy(&size, &emf[at + 4], 4);
        // A size below 8 would leave the walk standing in place or inside the same record head,
        // and one past the end would read outside the vector. Either ends the walk, and the texts
        // found so far are returned.
        if (size < 8 || at + size > emf.size())
            break;
        // In this record the number of characters stands at byte 44 and the offset of the string
        // at byte 48. That offset counts from the start of the record, hence at + offset below.
        // Each character is two bytes, low byte first.
        if (type == Emf::EXTTEXTOUTW) {
            uint32_t chars, offset;
            std::memcpy(&chars, &emf[at + 44], 4);
            std::memcpy(&offset, &emf[at + 48], 4);
            std::u16string s;
            for (uint32_t i = 0; i < chars; ++i)
                s.push_back(char16_t(emf[at + offset + i * 2] | emf[at + offset + i * 2 + 1] << 8));
            out.insert(s);
        }
        at += size;
    }
    return out;
}

// Renders the metafile onto white in its own proportions, with the longer side exactly "larger"
// pixels. A refused metafile is reported with EXPECT because the fatal ASSERT forms can only be
// used in functions that return void.
QImage Draw(const std::vector<uint8_t>& emf, int larger)
{
    CMetafileImage picture;
    EXPECT_TRUE(picture.CreateFromBytes(emf.data(), emf.size()));
    const CSize size = picture.GetDimensions();
    // The shorter side is scaled down with the longer one and kept at one pixel or more, so that a
    // flat drawing still gives a valid image. A picture of 300 by 100 drawn with larger = 600
    // becomes 600 by 200.
    QSize px = size.cx >= size.cy ? QSize(larger, std::max(1, int(larger * double(size.cy) / size.cx)))
                                  : QSize(std::max(1, int(larger * double(size.cx) / size.cy)), larger);
    QImage target(px, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    picture.Draw(&dc, CPoint(0, 0), CSize(px.width(), px.height()));
    dc.Flush();
    return target;
}

// The drawings are generated once for the whole suite by a Python script, into a temporary
// directory shared through the static members. Beside them the script leaves expect.json, whose
// entries are looked up by the same names as the .dxf files.
class DxfDrawings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        bool ok = false;
        const QString log = RunTool(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(BRINKELT_TEST_DATA_DIR "/dxf_drawings.py"), s_dir->path()}, &ok);
        ASSERT_TRUE(ok) << log.toStdString();
        QFile f(s_dir->filePath(QStringLiteral("expect.json")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        s_expect = new QJsonObject(QJsonDocument::fromJson(f.readAll()).object());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the generated drawings from the disk, so nothing
        // may read them after this point.
        delete s_expect;
        delete s_dir;
        s_expect = nullptr;
        s_dir = nullptr;
    }
    static std::vector<uint8_t> File(const char* name)
    {
        return ReadFile(s_dir->filePath(QString::fromLatin1(name) + QStringLiteral(".dxf")));
    }
    // A name that expect.json does not hold yields an empty object, not an error. The tests
    // therefore check that there was something to compare.
    static QJsonObject Expect(const char* name) { return s_expect->value(QLatin1String(name)).toObject(); }

    static QTemporaryDir* s_dir;
    static QJsonObject* s_expect;
};

QTemporaryDir* DxfDrawings::s_dir = nullptr;
QJsonObject* DxfDrawings::s_expect = nullptr;

// Compares points, not whole images: the script lists places that must carry ink of a given colour
// and places that must stay blank, both in drawing units, and the test maps them to pixels of the
// rendered metafile.
TEST_F(DxfDrawings, EachKindOfEntityIsDrawnWhereAndInTheColourEzdxfPutsIt)
{
    const char* names[] = {"line",   "lwpolyline", "polyline", "circle_arc", "ellipse", "spline",   "fills",
                           "blocks", "dimension",  "layers",   "metres",     "inches",  "millimetres", "binary"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> dxf = File(name);
        ASSERT_FALSE(dxf.empty());
        EXPECT_TRUE(Dxf::LooksLikeDxf(dxf.data(), dxf.size()));
        const std::vector<uint8_t> emf = Dxf::ToMetafile(dxf.data(), dxf.size());
        ASSERT_FALSE(emf.empty());
        const QJsonObject want = Expect(name);
        const QJsonArray ext = want[QStringLiteral("extents")].toArray();
        const double x0 = ext[0].toDouble(), y0 = ext[1].toDouble(), x1 = ext[2].toDouble(), y1 = ext[3].toDouble();
        // The margin is 0.2 percent of the longer side and is added on all four sides. Extents of
        // 100 by 50 give a margin of 0.2, so the picture covers 100.4 by 50.4 units.
        const double margin = std::max(x1 - x0, y1 - y0) * 0.002;
        const QImage img = Draw(emf, 600);
        // The picture is the drawing's extents, with its small margin.
        // (ezdxf measures a dimension's text a little differently.)
        EXPECT_NEAR(double(img.width()) / img.height(), (x1 - x0 + 2 * margin) / (y1 - y0 + 2 * margin),
                    std::strcmp(name, "dimension") == 0 ? 0.06 : 0.02);
        // Drawing units run upwards and image rows downwards, so y is measured from the upper edge
        // y1 + margin. With extents from (0, 0) to (100, 50) and an image of 600 by 301, the
        // corner (0, 50) maps to pixel (1, 1).
        auto pixel = [&](double x, double y) {
            return QPoint(int((x - x0 + margin) / (x1 - x0 + 2 * margin) * img.width()),
                          int((y1 + margin - y) / (y1 - y0 + 2 * margin) * img.height()));
        };
        int missed = 0, total = 0;
        std::string firstMiss;
        for (const QJsonValue& v : want[QStringLiteral("ink")].toArray()) {
            const QJsonArray p = v.toArray();
            const QPoint at = pixel(p[0].toDouble(), p[1].toDouble());
            const QColor c(p[2].toInt(), p[3].toInt(), p[4].toInt());
            bool found = false;
            // The ink may lie up to three pixels from the computed place, which allows for
            // rounding and for thin lines.
            for (int dy = -3; dy <= 3 && !found; ++dy)
                for (int dx = -3; dx <= 3 && !found; ++dx) {
                    const QPoint q = at + QPoint(dx, dy);
                    // Points on the edge of the extents lie only a pixel or so from the image
                    // border, so part of their window falls outside the image.
                    if (!img.rect().contains(q))
                        continue;
                    const QColor got = img.pixelColor(q);
                    // The colour tolerance of 100 is wide enough for white paper to pass as a
                    // light colour: an expected 200, 200, 200 differs from white by only 55 per
                    // channel. Demanding a pixel darker than near-white first keeps the background
                    // from counting as a hit.
                    const bool inked = got.red() + got.green() + got.blue() < 3 * 245;
                    found = inked && std::abs(got.red() - c.red()) <= 100 && std::abs(got.green() - c.green()) <= 100 &&
                            std::abs(got.blue() - c.blue()) <= 100;
                }
            ++total;
            if (!found && missed++ == 0)
                firstMiss = std::to_string(p[0].toDouble()) + ", " + std::to_string(p[1].toDouble());
        }
        // Without this a missing or empty point list would let the test pass with nothing
        // compared.
        EXPECT_GT(total, 0);
        // One point in forty may be missed, and one in any case: 200 points allow five misses, 20
        // points allow one. Only the first miss is named in the message.
        EXPECT_LE(missed, std::max(1, total / 40)) << missed << " of " << total << " points not drawn, first at " << firstMiss;
        // Blank places are held to a stricter rule: each of the nine pixels around the point has
        // to be near-white. The window is not clipped to the image, so the script's blank points
        // must lie inside it.
        for (const QJsonValue& v : want[QStringLiteral("blank")].toArray()) {
            const QJsonArray p = v.toArray();
            const QPoint at = pixel(p[0].toDouble(), p[1].toDouble());
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QColor got = img.pixelColor(at + QPoint(dx, dy));
                    EXPECT_GE(got.red() + got.green() + got.blue(), 3 * 245)
                        << "drawn at " << p[0].toDouble() << ", " << p[1].toDouble();
                }
        }
        // A drawing with units is as large as it says.
        if (want.contains(QStringLiteral("mm"))) {
            // The frame in the header counts hundredths of a millimetre, hence the division by
            // 100. The margin appears on both sides, which makes 0.004 of the longer side: a
            // drawing 100 mm wide, if that is its longer side, needs a frame of 100.4 mm, or 10040
            // units.
            EmfHeader header;
            ASSERT_TRUE(Emf::Parse(emf.data(), emf.size(), header));
            const QJsonArray mm = want[QStringLiteral("mm")].toArray();
            const double side = std::max(mm[0].toDouble(), mm[1].toDouble()) * 0.004;
            EXPECT_NEAR((header.frame.right - header.frame.left) / 100.0, mm[0].toDouble() + side, 0.05);
            EXPECT_NEAR((header.frame.bottom - header.frame.top) / 100.0, mm[1].toDouble() + side, 0.05);
        }
    }
}

TEST_F(DxfDrawings, TextsKeepTheirCharactersWhateverTheFileEncodes)
{
    for (const char* name : {"texts", "cp932"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> dxf = File(name);
        const std::vector<uint8_t> emf = Dxf::ToMetafile(dxf.data(), dxf.size());
        ASSERT_FALSE(emf.empty());
        // Each expected string must equal the whole text of one record. Additional texts in the
        // metafile are not counted as errors.
        const std::set<std::u16string> texts = TextsOf(emf);
        for (const QJsonValue& v : Expect(name)[QStringLiteral("texts")].toArray())
            EXPECT_TRUE(texts.count(v.toString().toStdU16String()))
                << "no text " << v.toString().toStdString();
        // And they are drawn: the picture is not blank.
        const QImage img = Draw(emf, 400);
        // Finding the strings in the records does not show that they reach the surface, so dark
        // pixels are counted as well; each comparison adds 0 or 1.
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                inked += qGray(img.pixel(x, y)) < 200;
        EXPECT_GT(inked, 100);
    }
}

TEST_F(DxfDrawings, TheColourIndexTableIsEzdxfs)
{
    const QJsonArray aci = s_expect->value(QStringLiteral("aci")).toArray();
    // The list begins with colour 1, so index i is found at i - 1. The size is asserted first
    // because the loop reads all 255 entries.
    ASSERT_EQ(aci.size(), 255);
    for (int i = 1; i <= 255; ++i) {
        if (i == 7)
            continue; // white on a screen, black on paper
        const QJsonArray c = aci[i - 1].toArray();
        const COLORREF ours = Dxf::AciColor(i);
        EXPECT_EQ(RGB(c[0].toInt(), c[1].toInt(), c[2].toInt()), ours) << "colour " << i;
    }
    EXPECT_EQ(Dxf::AciColor(7), RGB(0, 0, 0));
}

// A small ASCII drawing from group codes and values.
std::string Groups(std::initializer_list<std::pair<int, std::string>> groups)
{
    // Each pair becomes two lines, the code and then its value: {0, "EOF"} gives "0\nEOF\n".
    std::string out;
    for (const auto& [code, value] : groups)
        out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// The body must already consist of complete code and value lines. The end-of-file group is not
// added here; callers append it after the last section.
std::string Section(const char* name, const std::string& body)
{
    return Groups({{0, "SECTION"}, {2, name}}) + body + Groups({{0, "ENDSEC"}});
}

// std::to_string writes fixed notation with six decimals, so 10 becomes 10.000000 and 1e300 is
// written out with all its digits before the point.
std::string Line(double x0, double y0, double x1, double y1)
{
    return Groups({{0, "LINE"}, {8, "0"}, {10, std::to_string(x0)}, {20, std::to_string(y0)}, {11, std::to_string(x1)},
                   {21, std::to_string(y1)}});
}

// Places the block at (1, 1) as a grid of cols by rows copies, one unit apart. With the defaults
// it is a single copy.
std::string Insert(const std::string& block, int cols = 1, int rows = 1)
{
    return Groups({{0, "INSERT"}, {8, "0"}, {2, block}, {10, "1"}, {20, "1"}, {70, std::to_string(cols)},
                   {71, std::to_string(rows)}, {44, "1"}, {45, "1"}});
}

std::string BlockOf(const std::string& name, const std::string& body)
{
    return Groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}}) + body +
           Groups({{0, "ENDBLK"}});
}

TEST(DxfHostile, DamagedAndHostileFilesAreNoPictureAndCostLittle)
{
    // The half cut off below relies on this layout. The text has 97 characters, so the first 48
    // end within the line's start point and no end point is left to draw to.
    const std::string good = Section("ENTITIES", Line(0, 0, 10, 10)) + Groups({{0, "EOF"}});
    // The intact drawing must give a picture, or the refusal of its cut copy would prove nothing.
    // The temporary vector lives until the end of the statement, so the pointer stays valid during
    // the call.
    ASSERT_FALSE(Dxf::ToMetafile(Bytes(good).data(), good.size()).empty());

    // Ten blocks, each holding the next ten times: ten billion lines.
    std::string nested;
    // The text stays tiny, with 90 inserts and 10 lines, while the expansion grows tenfold per
    // level: B9 holds 10 lines, B8 stands for 100, and B0 for 10 to the tenth power.
    for (int level = 0; level < 10; ++level) {
        std::string body;
        for (int i = 0; i < 10; ++i)
            body += level < 9 ? Insert("B" + std::to_string(level + 1)) : Line(0, 0, 1, 1);
        nested += BlockOf("B" + std::to_string(level), body);
    }
    // The block's own line has to survive even though the reference to itself cannot be followed,
    // which is why this case expects a picture.
    std::string selfish = BlockOf("SELF", Line(0, 0, 5, 5) + Insert("SELF"));
    static const char sentinel[] = "AutoCAD Binary DXF\r\n\x1a";
    static const char cut[] = "\0\0SECTION\0\x02\0ENTI";
    // The sentinel is copied with its terminating zero, which belongs to the binary signature. The
    // second part leaves its terminator out, so the data ends inside the string after group code
    // 2. Explicit lengths are needed because both parts contain zero bytes.
    const std::string binaryCut = std::string(sentinel, sizeof sentinel) + std::string(cut, sizeof cut - 1);
    // The flag "picture" says whether a metafile must result. Cases with bad numbers or counts
    // expect one, since something drawable remains: the hatch announces two billion vertices but
    // carries three. The array case asks for 32767 times 32767 cells, about 1.07 billion, and is
    // refused as a whole.
    const struct {
        const char* what;
        std::string file;
        bool picture;
    } cases[] = {
        {"empty", "", false},
        {"not a drawing", "hello\nworld\n", false},
        {"cut in the middle of its entities", good.substr(0, good.size() / 2), false},
        {"no entities at all", Section("ENTITIES", "") + Groups({{0, "EOF"}}), false},
        {"blocks that multiply without end",
         Section("BLOCKS", nested) + Section("ENTITIES", Insert("B0")) + Groups({{0, "EOF"}}), false},
        {"an array of a billion cells",
         Section("BLOCKS", BlockOf("A", Line(0, 0, 1, 1))) + Section("ENTITIES", Insert("A", 32767, 32767)) +
             Groups({{0, "EOF"}}),
         false},
        {"a block that holds itself: drawn once",
         Section("BLOCKS", selfish) + Section("ENTITIES", Insert("SELF")) + Groups({{0, "EOF"}}), true},
        {"numbers that are no numbers",
         Section("ENTITIES", Groups({{0, "LINE"}, {10, "nan"}, {20, "1e999"}, {11, "-inf"}, {21, "5"}}) +
                                 Line(0, 0, 1, 1)) +
             Groups({{0, "EOF"}}),
         true},
        {"a group code that is not a number", "0\nSECTION\n2\nENTITIES\nzero\nLINE\n", false},
        {"a binary file cut inside a string", binaryCut, false},
        {"coordinates beyond any size", Section("ENTITIES", Line(-1e300, 0, 1e300, 1)) + Groups({{0, "EOF"}}), false},
        {"flags beyond any integer", Section("ENTITIES", Groups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
                                                                {70, "9.9e12"}, {62, "-1e300"}, {420, "-1"}})) +
                                 Groups({{0, "EOF"}}),
         true},
        {"angles beyond any turn",
         Section("ENTITIES", Groups({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "5"}, {50, "1e300"}, {51, "-1e300"}}) +
                                 Groups({{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {40, "0.5"},
                                         {41, "1e300"}, {42, "3e300"}})) +
             Groups({{0, "EOF"}}),
         true},
        {"a hatch whose counts lie",
         Section("ENTITIES", Groups({{0, "HATCH"}, {70, "1"}, {91, "1000000000"}, {92, "2"}, {72, "0"}, {73, "1"},
                                     {93, "2000000000"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {10, "5"},
                                     {20, "5"}})) +
             Groups({{0, "EOF"}}),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = Bytes(c.file);
        const std::vector<uint8_t> emf = Dxf::ToMetafile(bytes.data(), bytes.size());
        EXPECT_EQ(!emf.empty(), c.picture);
        // Whatever comes out of odd input must still be a well-formed metafile, so each result is
        // parsed again.
        if (!emf.empty()) {
            EmfHeader header;
            EXPECT_TRUE(Emf::Parse(emf.data(), emf.size(), header));
        }
    }
}

// A large drawing is drawn whole (bench_dxf times a million entities).
TEST(DxfHostile, ManyEntitiesAreDrawnWhole)
{
    std::string body;
    for (int i = 0; i < 200000; ++i) {
        // The diagonals fill a grid of 1000 by 200 cells: i = 1234 gives x = 234 and y = 1, a line
        // from (234, 1) to (235, 2). All of them differ, so none can be dropped as a duplicate.
        const int x = i % 1000, y = i / 1000;
        body += "0\nLINE\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n11\n" +
                std::to_string(x + 1) + "\n21\n" + std::to_string(y + 1) + "\n";
    }
    const std::string file = Section("ENTITIES", body) + Groups({{0, "EOF"}});
    const std::vector<uint8_t> emf = Dxf::ToMetafile(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    ASSERT_FALSE(emf.empty());
    EmfHeader header;
    ASSERT_TRUE(Emf::Parse(emf.data(), emf.size(), header));
    // One record per line plus the header record already exceeds 200000; lines lost on the way
    // would bring the count below that.
    EXPECT_GT(header.records, 200000u);
}

} // namespace
