// Object files: what is written reads back the same, damage of any kind is
// refused whole, and the preview is the object fitted and centred.

#include "ImageTestSupport.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/image/CDib.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <functional>
#include <map>
#include <memory>

using namespace imagetest;

namespace {

// Returns the whole file, or no bytes if it cannot be opened, so a missing file and an empty one
// look the same to the caller.
Bytes Load(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return Bytes(data.begin(), data.end());
}

void Save(const std::string& path, const Bytes& bytes)
{
    // Truncating matters where a path is used again: a shorter file must not keep the tail of the
    // longer one before it.
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

void PutInt(Bytes& b, int32_t v)
{
    // Low byte first whatever the host's order: 3 becomes 03 00 00 00. The cast to unsigned gives
    // negative values a well-defined shift.
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(uint32_t(v) >> (8 * i)));
}

// Makes a rectangle with an outline and no fill painter. The caller owns it, and either holds it
// in a unique_ptr or adds it to a group.
kvoRect* Rect(LONG l, LONG t, LONG r, LONG b)
{
    const RECT rc{l, t, r, b};
    auto* rect = new kvoRect(&rc, nullptr, 0x301);
    rect->SetFillDraw(nullptr);
    return rect;
}

// Everything one read hands out, with the object and the preview owned here so that each test
// frees them without further code.
struct Read {
    BOOL ok = FALSE;
    std::unique_ptr<kvoGraphicObject> object;
    std::unique_ptr<CDib> picture;
    CString title, text2;
};

Read ReadBack(const std::string& path, kvoDocument* doc = nullptr)
{
    Read r;
    // Both pointers start as null and are wrapped whatever the result, so a failed read that still
    // hands something out shows up in the struct.
    kvoGraphicObject* object = nullptr;
    CDib* picture = nullptr;
    r.ok = ReadObjectFile(path.c_str(), &object, doc, &r.title, &r.text2, &picture);
    r.object.reset(object);
    r.picture.reset(picture);
    return r;
}

// Offset of the object record: after the version, the tag and the preview.
size_t RecordOffset(const Bytes& b)
{
    // The preview's length is at offset 9, after the 4-byte version and the 5-byte tag, and the
    // preview starts at 13. A preview of 100 bytes would put the record at 113. Only valid for
    // files that have the tag.
    return 4 + 5 + 4 + size_t(Int32At(b, 9));
}

class ObjectFile : public ::testing::Test {
protected:
    void SetUp() override { doc.Initialize(); }
    // Declared before the document and so destroyed after it; picture objects made in the tests
    // are given its address.
    kvoViewport viewport;
    kvoDocument doc;
};

TEST_F(ObjectFile, WhatIsWrittenReadsBackAndWritesTheSameBytes)
{
    const std::string picturePath = WriteBmp("objfile.bmp", 40, 30, 11811, 11811);
    // The version is the one expected in the file: it depends on the object, 91530 for the plain
    // rectangle and 91100 for the picture and the group.
    struct Case {
        const char* name;
        std::function<kvoGraphicObject*()> make;
        int version;
    };
    const Case cases[] = {
        {"rectangle", [] { return Rect(100, 200, 600, 500); }, 91530},
        {"picture",
         [&] { return static_cast<kvoGraphicObject*>(new kvoImage(doc.GetImagePool(), picturePath.c_str(), &viewport)); },
         91100},
        {"group",
         [] {
             auto* group = new kvoGroup;
             group->AddChild(Rect(0, 0, 100, 100));
             group->AddChild(Rect(300, 50, 400, 250));
             group->Recalc();
             return static_cast<kvoGraphicObject*>(group);
         },
         91100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<kvoGraphicObject> object(c.make());
        const std::string first = TempPath(std::string(c.name) + "-1.dmv");
        const std::string second = TempPath(std::string(c.name) + "-2.dmv");
        const CString title = CStringFromUtf8("玄関ポーチ");
        // A null preview leaves the writer to make one, which is the 60 x 60 picture checked after
        // the read.
        ASSERT_TRUE(WriteObjectFile(first.c_str(), object.get(), &doc, title, " ", nullptr));
        const Bytes bytes = Load(first);
        EXPECT_EQ(Int32At(bytes, 0), c.version);
        // The tag is five plain characters with no terminator, so the preview's length follows at
        // offset 9.
        EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 9), Bytes({'i', 'm', 'a', 'g', 'e'}));

        Read back = ReadBack(first, &doc);
        ASSERT_TRUE(back.ok);
        ASSERT_TRUE(back.picture);
        EXPECT_EQ(back.picture->GetWidth(), 60);
        EXPECT_EQ(back.picture->GetHeight(), 60);
        EXPECT_EQ(back.object->GetKind(), object->GetKind());
        EXPECT_EQ(back.title, title);
        EXPECT_EQ(back.text2, CString(" "));
        // Written again with the preview it came with, it is the same file.
        ASSERT_TRUE(WriteObjectFile(second.c_str(), back.object.get(), &doc, back.title, back.text2,
                                    back.picture.release()));
        // Comparing whole files covers the version, preview, record and texts at once. The preview
        // was passed on with release(), so back.picture is null from here on.
        EXPECT_EQ(Load(second), bytes);
    }
}

TEST_F(ObjectFile, ALockedObjectIsStoredUnlockedAndStaysLocked)
{
    std::unique_ptr<kvoRect> rect(Rect(0, 0, 300, 300));
    // Only the lock bit is added, so the flags in the file can be checked against the object's own
    // with that one bit taken out.
    rect->SetFlags(rect->GetFlags() | KVO_LOCKED);
    const std::string path = TempPath("locked.dmv");
    ASSERT_TRUE(WriteObjectFile(path.c_str(), rect.get(), &doc, "a", "a", nullptr));
    // The writer may clear the bit for the file, but the caller's object must come back with it
    // set.
    EXPECT_TRUE(rect->GetFlags() & KVO_LOCKED);
    const Bytes bytes = Load(path);
    const size_t record = RecordOffset(bytes);
    EXPECT_EQ(Int32At(bytes, record), int32_t(KVO_KIND_RECT));
    // The flags are the second word of the record, straight after the kind.
    EXPECT_EQ(uint32_t(Int32At(bytes, record + 4)), rect->GetFlags() & ~KVO_LOCKED);
    Read back = ReadBack(path);
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.object->GetFlags() & KVO_LOCKED);
}

TEST_F(ObjectFile, FilesWithoutTextsOrPreviewStillRead)
{
    std::unique_ptr<kvoRect> rect(Rect(0, 0, 300, 300));
    // Without texts the writer says so, but the object is in the file.
    const std::string bare = TempPath("bare.dmv");
    // FALSE does not mean that no file was made: the version, preview and object are there and can
    // be read.
    EXPECT_FALSE(WriteObjectFile(bare.c_str(), rect.get(), &doc, nullptr, nullptr, nullptr));
    Read back = ReadBack(bare);
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.title.IsEmpty());
    EXPECT_TRUE(back.text2.IsEmpty());
    EXPECT_TRUE(back.picture);

    // No tag: the kind word follows the version directly.
    const Bytes full = Load(bare);
    // Builds the untagged form from the bare file: the version is kept, and the tag, preview
    // length and preview are cut out. The bare file ends with its record, so texts can be appended
    // directly.
    Bytes untagged(full.begin(), full.begin() + 4);
    untagged.insert(untagged.end(), full.begin() + long(RecordOffset(full)), full.end());
    // A text's length counts its terminating zero, so "ab" is stored as 3.
    PutInt(untagged, 3);
    untagged.insert(untagged.end(), {'a', 'b', 0});
    // A length of zero has no bytes after it, not even a terminator, and reads as an empty text.
    PutInt(untagged, 0);
    const std::string path = TempPath("untagged.dmv");
    Save(path, untagged);
    back = ReadBack(path);
    ASSERT_TRUE(back.ok);
    EXPECT_FALSE(back.picture);
    EXPECT_EQ(back.title, CString("ab"));
    EXPECT_TRUE(back.text2.IsEmpty());
}

TEST_F(ObjectFile, DamageFailsTheReadAndHandsOutNothing)
{
    std::unique_ptr<kvoRect> rect(Rect(0, 0, 300, 300));
    const std::string good = TempPath("good.dmv");
    ASSERT_TRUE(WriteObjectFile(good.c_str(), rect.get(), &doc, "t", "u", nullptr));
    const Bytes bytes = Load(good);
    const size_t record = RecordOffset(bytes);
    // Each text takes 4 bytes of length and 2 of content, the letter and its zero. The title's
    // length is therefore 12 bytes from the end, and the second text's 6.
    const size_t texts = bytes.size() - (4 + 2) - (4 + 2);

    // Overwrites one 32-bit field in a copy of the good file, so each case built with it has a
    // single fault and the rest stays valid.
    auto with = [&](size_t at, int32_t v) {
        Bytes b = bytes;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = BYTE(uint32_t(v) >> (8 * i));
        return b;
    };
    // The cases go through the file from front to back: version, preview length, record, title,
    // second text. The last drops one byte, so the second text claims 2 bytes and has 1.
    const std::map<std::string, Bytes> damaged = {
        {"empty", {}},
        {"only part of the version", Bytes(bytes.begin(), bytes.begin() + 3)},
        {"unknown kind", with(record, 0x40000000)},
        {"preview longer than the file", with(9, 0x7FFFFFF0)},
        {"negative preview length", with(9, -5)},
        {"cut inside the record", Bytes(bytes.begin(), bytes.begin() + long(record + 20))},
        {"title longer than the file", with(texts, 1000)},
        {"negative title length", with(texts, -1)},
        {"cut inside a length", Bytes(bytes.begin(), bytes.begin() + long(texts + 2))},
        {"cut inside the second text", Bytes(bytes.begin(), bytes.end() - 1)},
    };
    for (const auto& [name, b] : damaged) {
        SCOPED_TRACE(name);
        const std::string path = TempPath("damaged.dmv");
        Save(path, b);
        Read back = ReadBack(path);
        EXPECT_FALSE(back.ok);
        // Damage in the texts comes after the preview and the object, so the reader has to give up
        // what it has already built instead of handing it out.
        EXPECT_FALSE(back.object);
        EXPECT_FALSE(back.picture);
    }
    EXPECT_FALSE(ReadBack(TempPath("missing.dmv")).ok);
}

TEST_F(ObjectFile, AFailedWriteLeavesTheOldFileWhole)
{
    // Writes a complete record and only then reports failure, so the error arrives when bytes have
    // already gone out. The old file survives this only if they did not go over it.
    class Failing : public kvoRect {
    public:
        Failing() : kvoRect() {}
        BOOL Write(CFile* file, kvoFileHeader* header) override
        {
            kvoRect::Write(file, header);
            return FALSE;
        }
    };
    std::unique_ptr<kvoRect> rect(Rect(0, 0, 300, 300));
    const std::string path = TempPath("kept.dmv");
    ASSERT_TRUE(WriteObjectFile(path.c_str(), rect.get(), &doc, "t", "t", nullptr));
    const Bytes before = Load(path);
    Failing failing;
    EXPECT_FALSE(WriteObjectFile(path.c_str(), &failing, &doc, "t", "t", nullptr));
    EXPECT_EQ(Load(path), before);
    // A folder that does not exist and an empty path must also end in FALSE.
    EXPECT_FALSE(WriteObjectFile(TempPath("no-such-folder/x.dmv").c_str(), rect.get(), &doc, "t", "t", nullptr));
    EXPECT_FALSE(WriteObjectFile("", rect.get(), &doc, "t", "t", nullptr));
}

TEST_F(ObjectFile, AVeryWideObjectsPreviewIsCentredOnWhite)
{
    // 4000 by 100 units, a ratio of 40 to 1. Fitted to 95 % of 60 pixels it is about 57 pixels
    // wide and under 2 high, a thin band that shows any error in centring.
    std::unique_ptr<kvoRect> rect(Rect(5000, 7000, 9000, 7100));
    rect->GetLineDraw()->SetWidth(10);
    POINT centre;
    // Taken before the preview is drawn, to show at the end that drawing has not left the object
    // moved.
    rect->GetCenter(&centre);
    std::unique_ptr<CDib> dib(CreateThumbNail(nullptr, rect.get(), 60, 60));
    ASSERT_TRUE(dib);
    const QImage image = dib->ToImage();
    ASSERT_EQ(image.size(), QSize(60, 60));
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Start values outside the image: the first dark row replaces both, and a bottom still at -1
    // means that no row was dark.
    int top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        if (dark(30, y)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    // 29.5 is the middle of rows 0 to 59. The tolerance leaves room for the line's thickness and
    // for rounding.
    EXPECT_NEAR((top + bottom) / 2.0, 29.5, 2.0);
    EXPECT_EQ(image.pixel(30, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(30, 57), qRgb(255, 255, 255));
    // 95 % of the width: white at both ends, drawn near them.
    EXPECT_EQ(image.pixel(0, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(59, 30), qRgb(255, 255, 255));
    POINT after;
    rect->GetCenter(&after);
    EXPECT_EQ(after.x, centre.x);
    EXPECT_EQ(after.y, centre.y);
    // No object, or a size of zero, gives a null preview.
    EXPECT_FALSE(CreateThumbNail(nullptr, nullptr, 60, 60));
    EXPECT_FALSE(CreateThumbNail(nullptr, rect.get(), 0, 60));
}

// The preview is fitted in the metrics it is drawn with: a screen whose
// physical size and logical dpi disagree (Xvfb, offscreen) keeps both ends.
TEST_F(ObjectFile, APreviewKeepsBothEndsWhateverTheScreensMetrics)
{
    // The metrics are shared by everything that draws, so the values found here are put back after
    // the last case.
    const ScreenMetrics saved = GetScreenMetrics();
    struct Case {
        const char* what;
        int horzRes, vertRes, horzMM, vertMM;
    };
    // Pixels times 25.4 over millimetres gives the physical density: 1920 over 508 mm is 96 dpi,
    // 1920 over 300 mm about 163, and 1024 over 508 mm about 51.
    const Case cases[] = {
        {"physical size agrees with 96 dpi", 1920, 1080, 508, 286},
        {"denser than the logical dpi", 1920, 1080, 300, 169},
        {"sparser than the logical dpi", 1024, 768, 508, 381},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenMetrics m = saved;
        m.horzRes = c.horzRes;
        m.vertRes = c.vertRes;
        m.horzSizeMM = c.horzMM;
        m.vertSizeMM = c.vertMM;
        // The logical dpi is the same in each case, so only the physical size makes them differ.
        m.logPixelsX = m.logPixelsY = 96;
        SetScreenMetrics(m);
        std::unique_ptr<kvoRect> rect(Rect(5000, 7000, 9000, 7100));
        rect->GetLineDraw()->SetWidth(10);
        std::unique_ptr<CDib> dib(CreateThumbNail(nullptr, rect.get(), 60, 60));
        ASSERT_TRUE(dib);
        const QImage image = dib->ToImage();
        int left = 60, right = -1;
        // Row 30 lies next to the vertical centre of 29.5, so it crosses the thin band from end to
        // end.
        for (int x = 0; x < 60; ++x)
            if (qGray(image.pixel(x, 30)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_GE(right, 0) << "nothing drawn";
        // A width of 57 pixels leaves about 1.5 on each side, so the ends should be near columns 1
        // and 58. The lower limit of 50 for the right end catches a preview that is centred but
        // shrunk.
        EXPECT_GE(left, 1);
        EXPECT_LE(right, 58) << "the right edge is cut";
        EXPECT_GE(right, 50) << "drawn too small";
        EXPECT_NEAR((left + right) / 2.0, 29.5, 1.5);
    }
    SetScreenMetrics(saved);
}

TEST_F(ObjectFile, SetOwnerRecursiveReachesNestedGroups)
{
    // Two levels, with a plain rectangle after the nested group: the walk has to go down into the
    // inner group and then carry on with the outer group's remaining children.
    kvoGroup outer;
    auto* inner = new kvoGroup;
    kvoRect* deep = Rect(0, 0, 10, 10);
    inner->AddChild(deep);
    outer.AddChild(inner);
    kvoRect* flat = Rect(20, 0, 30, 10);
    outer.AddChild(flat);
    kvoViewport other;
    SetOwnerRecursive(&outer, &other);
    EXPECT_EQ(outer.GetOwnerViewport(), &other);
    EXPECT_EQ(inner->GetOwnerViewport(), &other);
    EXPECT_EQ(deep->GetOwnerViewport(), &other);
    EXPECT_EQ(flat->GetOwnerViewport(), &other);
}

// A reader written in Python from the layout alone agrees with ours.
TEST_F(ObjectFile, AnIndependentReaderAgreesOnTheFields)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    std::unique_ptr<kvoRect> rect(Rect(120, 340, 560, 780));
    // Style, width and colour are set explicitly, so the expected pen text can be a constant that
    // does not depend on defaults.
    rect->GetLineDraw()->SetStyle(PS_SOLID);
    rect->GetLineDraw()->SetWidth(1);
    rect->GetLineDraw()->SetColor(RGB(0x12, 0x34, 0x56));
    const std::string path = TempPath("python.dmv");
    // In code page 932 the first character is the bytes 83 5C, and the second of these is also the
    // backslash. Code that treats the title as single bytes could damage it.
    const CString title = CStringFromUtf8("ソ棟の間取り");
    ASSERT_TRUE(WriteObjectFile(path.c_str(), rect.get(), &doc, title, " ", nullptr));
    QProcess python;
    // The script and the path are passed as separate arguments with no shell between, so the path
    // needs no quoting.
    python.start("/usr/bin/python3", {OBJFILE_READER_PY, QString::fromStdString(path)});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::map<std::string, std::string> fields;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        // The script prints name=value lines, split at the first equals sign. Lines without one,
        // or with nothing before it, are skipped, as is the empty piece after the last newline.
        const int eq = line.indexOf('=');
        if (eq > 0)
            fields[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    Read back = ReadBack(path);
    ASSERT_TRUE(back.ok);
    RECT bounds;
    back.object->GetBoundRect(&bounds);
    // Texts are compared as hex of their stored bytes, which keeps the console's encoding out of
    // the comparison.
    auto hex = [](const CString& s) { return QByteArray(s.GetString(), int(s.GetLength())).toHex().toStdString(); };
    // A field the script did not print is looked up as an empty string, so it fails its comparison
    // instead of being passed over.
    EXPECT_EQ(fields["version"], "91530");
    EXPECT_EQ(fields["preview"], "60x60x24");
    EXPECT_EQ(fields["kind"], std::to_string(back.object->GetKind()));
    EXPECT_EQ(fields["flags"], std::to_string(back.object->GetFlags()));
    EXPECT_EQ(fields["bounds"], std::to_string(bounds.left) + "," + std::to_string(bounds.top) + "," +
                                    std::to_string(bounds.right) + "," + std::to_string(bounds.bottom));
    // PS_SOLID is 0 and the width is 1. RGB puts red in the lowest byte, so 0x12, 0x34, 0x56 make
    // the number 0x563412.
    EXPECT_EQ(fields["pen"], "0,1,563412");
    EXPECT_EQ(fields["title"], hex(back.title));
    EXPECT_EQ(fields["text2"], hex(back.text2));
    EXPECT_EQ(fields["rest"], "0");
}

} // namespace
