// What the open dialog reads of a document without opening it: the stored
// picture, the information lines, the fallbacks, and damage left out.
#include "OpenDialogFixture.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "library/qelDocumentPreview.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

using namespace openfixture;

namespace {

// Goes through the whole read, so an old document comes back drawn. When a caller wants no text,
// the reader still gets a real string to write to.
std::unique_ptr<CDibImage> Read(const QString& path, CString* info = nullptr)
{
    CString ignored;
    return qelDocumentPreview::ReadFileThumbnail(Local(path), info ? info : &ignored);
}

// The mask drops the alpha byte. qRgb sets alpha to 255, so expected colours must be masked the
// same way or no comparison would hold.
QRgb PixelAt(CDibImage& picture, int x, int y)
{
    return picture.GetDib()->ToImage().pixel(x, y) & 0xFFFFFF;
}

QByteArray Hash(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Feeds headers built by hand straight to BuildInfoText, so no file or folder is needed.
TEST(DocumentPreview, InformationTextsFromTheHeader)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> values;
        const char* text; // UTF-8, "\r\n" between lines
    };
    // Paper sizes count tenths of a millimetre and are cut, not rounded: 1455 gives 145mm. A
    // missing height counts as 0, while an empty width leaves the paper line blank but keeps its
    // line break. The longest case adds its values in another order than the text shows them, so
    // the order of lines belongs to BuildInfoText, not to the header; the template description is
    // left out there.
    const Case cases[] = {
        {{{"用紙幅", "2100"}, {"用紙高さ", "2970"}}, "用紙サイズ：A4(縦)"},
        {{{"用紙幅", "5150"}, {"用紙高さ", "3640"}}, "用紙サイズ：B3(横)"},
        {{{"用紙幅", "1000"}, {"用紙高さ", "1455"}}, "用紙サイズ：ユーザー定義用紙(100mm×145mm)"},
        {{{"用紙幅", "2100"}}, "用紙サイズ：ユーザー定義用紙(210mm×0mm)"},
        {{{"用紙幅", ""}, {"物件名", "緑町の家"}}, "\r\n物件名：緑町の家"},
        {{{"用紙幅", "2100"},
          {"用紙高さ", "2970"},
          {"備考", "駅近"},
          {"施主名", "山田"},
          {"物件名", "緑町の家"},
          {"営業担当者名", "佐藤"},
          {"プランナー担当者名", "鈴木"},
          {"ひながた説明", "使われない"}},
         "用紙サイズ：A4(縦)\r\n物件名：緑町の家\r\n施主名：山田\r\n営業担当者名：佐藤\r\n"
         "プランナー担当者名：鈴木\r\n備考：駅近"},
        {{}, ""},
    };
    // Each case gets a new header, because values left from the case before would show up in its
    // text.
    for (const Case& c : cases) {
        kvoFileHeader header;
        for (const auto& [key, value] : c.values)
            header.AddValue(CStringFromUtf8(key), CStringFromUtf8(value));
        CString text;
        qelDocumentPreview::BuildInfoText(header, &text);
        EXPECT_EQ(text, CStringFromUtf8(c.text)) << c.text;
    }
}

TEST(DocumentPreview, WhichFilesGiveAPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    // The ending counts whatever its case, as X.KZB shows, and it must be the last one, as
    // X.kzb.bak shows. It is not enough by itself: damaged.kzb has the right ending and still
    // gives nothing.
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"B.kzb", true},        {"X.KZB", true},       {"c.wqz", true},      {"old.kzb", true},
        {"plain.kzb", true},    {"damaged.kzb", false}, {"X.kzb.bak", false}, {"notes.txt", false},
        {"missing.kzb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(Read(dir.filePath(c.name))), c.listed) << c.name;
}

TEST(DocumentPreview, StoredPictureAndInformationOfACurrentDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    CString info;
    std::unique_ptr<CDibImage> picture = Read(dir.filePath("a.kzb"), &info);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetDimensions(), CSize(377, 377));
    // Samples the point (188, 94), the middle of the width and a quarter of the way down. The old
    // document is sampled at the same point but in another colour, which tells the two pictures
    // apart.
    EXPECT_EQ(PixelAt(*picture, 377 / 2, 377 / 4), qRgb(20, 120, 220) & 0xFFFFFF);
    EXPECT_EQ(info, CStringFromUtf8("用紙サイズ：A4(縦)\r\n物件名：緑町の家"));
    // The same through the compound file alone.
    CString again;
    // The text goes to a string of its own, so the comparison below fails if this call leaves it
    // unfilled.
    std::unique_ptr<CDibImage> viaContents =
        qelDocumentPreview::ReadContentsThumbnail(Local(dir.filePath("a.kzb")), &again);
    ASSERT_TRUE(viaContents);
    EXPECT_EQ(again, info);
    EXPECT_TRUE(viaContents->GetDib()->ToImage() == picture->GetDib()->ToImage());
}

TEST(DocumentPreview, OldDocumentIsDrawnWithItsTemplateDescription)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    CString info;
    std::unique_ptr<CDibImage> picture = Read(dir.filePath("old.kzb"), &info);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetDimensions(), CSize(377, 377));
    EXPECT_EQ(info, CStringFromUtf8("古いひながた"));
    // Its rectangle in red, on white, at 90 % of the fitted page.
    EXPECT_EQ(PixelAt(*picture, 377 / 2, 377 / 4), qRgb(200, 30, 30) & 0xFFFFFF);
    EXPECT_EQ(PixelAt(*picture, 5, 5), 0xFFFFFFu);
}

// Drawing an old document's page (the open dialog, the start screen) leaves
// the document being edited its undo history and its factory.
TEST(DocumentPreview, DrawingAnOldDocumentLeavesTheEditedOneAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    // The edited document is set up before the reads, so it is the one the factory must still name
    // afterwards. A document made for the drawing must not stay registered in its place.
    kvoDocument edited;
    edited.Initialize();
    const RECT rc{100, 100, 300, 200};
    auto* rect = new kvoRect(&rc, nullptr, 0x311);
    edited.GetCanvas()->GetCurrentPage()->AddChild(rect);
    // This recorded step is what CanUndo finds at the end. A drawing that cleared the shared
    // history would turn that answer to false.
    GetCareTaker().RecordAdded(rect);
    CString info;
    EXPECT_TRUE(Read(dir.filePath("old.kzb"), &info));
    // HasOldPage is a second way to the old page. Both calls run before the checks, so the checks
    // cover the two together.
    EXPECT_TRUE(qelDocumentPreview::HasOldPage(Local(dir.filePath("old.kzb")), &info));
    EXPECT_EQ(kvoObjectFactory::GetInstance()->GetDocument(), &edited);
    EXPECT_TRUE(GetCareTaker().CanUndo());
}

// The split read the dialog and the start screen use on their threads: the
// stored part, then the drawing where it asks for one, gives what the whole
// read gives, picture and text, for every kind of file.
TEST(DocumentPreview, StoredReadThenDrawingGivesTheWholeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    for (const char* name : {"B.kzb", "c.wqz", "old.kzb", "plain.kzb", "damaged.kzb", "notes.txt", "missing.kzb"}) {
        SCOPED_TRACE(name);
        const CString path = Local(dir.filePath(name));
        CString wholeInfo, splitInfo;
        std::unique_ptr<CDibImage> whole = qelDocumentPreview::ReadFileThumbnail(path, &wholeInfo);
        BOOL needsDrawing = FALSE;
        std::unique_ptr<CDibImage> split = qelDocumentPreview::ReadStoredThumbnail(path, &splitInfo, &needsDrawing);
        // Of these files just old.kzb may ask for a drawing; damaged, foreign and missing files
        // must end at the stored read.
        EXPECT_EQ(bool(needsDrawing), std::strcmp(name, "old.kzb") == 0);
        if (needsDrawing) {
            EXPECT_FALSE(split);
            EXPECT_TRUE(splitInfo.IsEmpty()) << "nothing is told before the drawing";
            // The drawing fills the same two variables as the stored read, so the comparisons
            // below serve both routes.
            split = qelDocumentPreview::DrawOldThumbnail(path, &splitInfo);
        }
        // Two null results count as equal, as for notes.txt. This has to be an ASSERT: the block
        // below tests whole alone and then dereferences split as well.
        ASSERT_EQ(bool(split), bool(whole));
        EXPECT_EQ(splitInfo, wholeInfo);
        if (whole) {
            EXPECT_EQ(split->GetDib()->GetBI()->biBitCount, whole->GetDib()->GetBI()->biBitCount);
            EXPECT_TRUE(split->GetDib()->ToImage() == whole->GetDib()->ToImage());
        }
    }
}

TEST(DocumentPreview, PlainFileIsReadInPlaceAndLeftUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    const QString plain = dir.filePath("plain.kzb");
    const QByteArray before = Hash(plain);
    const QDateTime modified = QFileInfo(plain).lastModified();
    // Hidden entries are listed too, so a temporary file with a hidden name would also be noticed.
    // entryList sorts by name, which makes the two lists comparable.
    const QStringList files = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    CString info;
    ASSERT_TRUE(Read(plain, &info));
    ASSERT_TRUE(qelDocumentPreview::ReadContentsThumbnail(Local(plain), &info));
    EXPECT_EQ(Hash(plain), before);
    // A new QFileInfo is built here because an existing one may answer from its cache.
    EXPECT_EQ(QFileInfo(plain).lastModified(), modified);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files)
        << "no storage or temporary file left beside it";
    // S_FALSE means the file exists but is not a compound file, so the reads above did work on
    // plain bytes and did not convert them.
    EXPECT_EQ(StgIsStorageFile(Local(plain)), S_FALSE);
}

TEST(DocumentPreview, DamagedLengthsAreBoundedAndSkipped)
{
    QTemporaryDir dir;
    // The lambda writes the document before ContentsOf reads it. It uses EXPECT because an ASSERT
    // cannot stand in a function that returns a value.
    const QByteArray good = ContentsOf([&] {
        const QString p = dir.filePath("good.kzb");
        EXPECT_TRUE(WriteDocument(p));
        return p;
    }());
    ASSERT_GT(good.size(), 200);
    // Offset of the thumbnail size: signature, version, pages, the blocks,
    // the pair count and the pairs of a new document.
    kvoFileHeader header;
    {
        // The memory file wants a writable buffer. Calling data() on the copy detaches it, so good
        // stays intact for the cases below.
        QByteArray copy = good;
        CMemFile memory(reinterpret_cast<BYTE*>(copy.data()), UINT(copy.size()));
        CArchive ar(&memory, CArchive::load);
        header.Serialize(ar);
        // A loading archive reads ahead of what it has handed out. Flush moves the file back to
        // the first unread byte; without it the position could lie past the size field and the
        // cases would damage the wrong bytes.
        ar.Flush();
        const int at = int(memory.GetPosition());
        // Overwrites the four size bytes, lowest first: 8 becomes 08 00 00 00 and -5 becomes FB FF
        // FF FF. The total length stays the same.
        auto withSize = [&](int32_t size) {
            QByteArray bytes = good;
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char(uint32_t(size) >> (8 * i));
            return bytes;
        };
        // The cuts are placed around the size field: at + 1000 keeps its 4 bytes and 996 after
        // them, at - 3 ends just before it. With 1022 bytes of filler the signature starts two
        // bytes short of 1024.
        const struct {
            const char* what;
            QByteArray bytes;
        } cases[] = {
            {"picture size past the end", withSize(0x7FFFFFF0)},
            {"negative picture size", withSize(-5)},
            {"picture size too small for a picture", withSize(8)},
            {"cut inside the picture", good.left(at + 1000)},
            {"cut inside the pairs", good.left(at - 3)},
            {"pair count past the end", DamagedHeader()},
            {"signature at the very end", QByteArray("xxxvrel")},
            {"signature split over two blocks", QByteArray(1022, 'x') + good},
        };
        for (const auto& c : cases) {
            const QString path = dir.filePath("case.kzb");
            ASSERT_TRUE(WriteBytes(path, c.bytes));
            // The expectation hangs on the wording: the one case with "split" in its name must
            // give a picture, the others none. Renaming a case can change what is expected of it.
            const bool split = std::string(c.what).find("split") != std::string::npos;
            EXPECT_EQ(bool(Read(path)), split) << c.what;
        }
    }
}

TEST(DocumentPreview, WrittenDocumentsAreCompoundFilesWithContents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    for (const char* name : {"a.kzb", "old.kzb"}) {
        // Needs the gsf tool on the path. If it cannot start, waitForFinished returns false and
        // the test fails instead of being skipped.
        QProcess gsf;
        gsf.start("gsf", {"list", dir.filePath(name)});
        ASSERT_TRUE(gsf.waitForFinished(20000)) << name;
        EXPECT_TRUE(gsf.readAllStandardOutput().contains("Contents")) << name;
    }
}

TEST(DocumentPreview, PageThumbnailKeepsThePageFlags)
{
    kvoDocument doc;
    doc.Initialize();
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    // Both bits are cleared first, so a drawing that switches them on for itself and does not put
    // the old value back is caught below.
    const DWORD flags = page->GetFlags() & ~(KVO_VISIBLE | KVO_DRAW_FILL);
    page->SetFlags(flags);
    std::unique_ptr<CDibImage> picture(
        qelDocumentPreview::DrawPageThumbnail(page, 300, 200, RGB(1, 2, 3), TRUE));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetDimensions(), CSize(300, 200));
    // RGB and qRgb order their bytes differently: 0x030201 against 0x010203. Three unequal
    // channels make a swap of red and blue visible.
    EXPECT_EQ(PixelAt(*picture, 0, 0), qRgb(1, 2, 3) & 0xFFFFFF) << "background outside the page";
    EXPECT_EQ(page->GetFlags(), flags);
    // A zero width and a null page must both give no picture.
    EXPECT_FALSE(qelDocumentPreview::DrawPageThumbnail(page, 0, 10, 0, FALSE));
    EXPECT_FALSE(qelDocumentPreview::DrawPageThumbnail(nullptr, 10, 10, 0, FALSE));
}

// A short fuzzing run inside the suite, under the sanitizers of the test
// build: the stored fuzz inputs of the reader, mutated the way libFuzzer
// mutates (bit flips, extreme words, cuts and repeats), must neither crash
// nor give a picture out of bytes that are not one.
TEST(DocumentPreview, ShortMutationRunOverTheStoredInputs)
{
    QTemporaryDir dir;
    std::vector<QByteArray> seeds;
    for (const QString& name : QDir(BRINKELT_PREVIEW_CORPUS_DIR).entryList(QDir::Files)) {
        QFile f(QString(BRINKELT_PREVIEW_CORPUS_DIR "/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        seeds.push_back(f.readAll());
    }
    // Also guards the draw of a seed below: next(0) returns 0, which would index an empty vector.
    ASSERT_FALSE(seeds.empty());
    // A fixed start makes the mutants the same on each run over the same inputs, so a reported run
    // number can be repeated.
    uint32_t state = 12345;
    // Steps a linear congruential generator that wraps at 32 bits and returns 0 to bound - 1. The
    // shift by 8 drops the low bits, which repeat after short periods.
    auto next = [&state](uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return bound ? (state >> 8) % bound : 0;
    };
    const QString path = dir.filePath("mutant.kzb");
    int pictures = 0;
    for (int run = 0; run < 1000; ++run) {
        QByteArray bytes = seeds[next(uint32_t(seeds.size()))];
        // Makes one to four edits. A cut at offset 0 empties the bytes, and the loop must then
        // stop because no offset is left to pick.
        for (int edits = 1 + int(next(4)); edits > 0 && !bytes.isEmpty(); --edits) {
            const int at = int(next(uint32_t(bytes.size())));
            switch (next(5)) {
            case 0: bytes[at] = char(bytes[at] ^ char(1 << next(8))); break;
            case 1: {
                const int32_t words[] = {-1, 0, 0x7FFFFFFF, int32_t(0x80000000), 40, 0x10000};
                const int32_t w = words[next(6)];
                // Written lowest byte first, at any alignment, and clipped at the end so that a
                // word never lengthens the file.
                for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
                    bytes[at + i] = char(uint32_t(w) >> (8 * i));
                break;
            }
            case 2: bytes.truncate(at); break;
            // Repeats up to 63 bytes in front of themselves; mid clips at the end, so fewer may be
            // copied, or none.
            case 3: bytes.insert(at, bytes.mid(at, int(next(64)))); break;
            default: bytes[at] = char(next(256)); break;
            }
        }
        ASSERT_TRUE(WriteBytes(path, bytes));
        // The open dialog's look at the header alone tells what the read gives.
        CString stored, checked;
        BOOL storedDraws = FALSE, checkedDraws = FALSE;
        // The full stored read sets the measure: the check must agree with it on whether there is
        // a picture, on the text and on the wish for a drawing.
        const bool read = bool(qelDocumentPreview::ReadStoredThumbnail(Local(path), &stored, &storedDraws));
        EXPECT_EQ(bool(qelDocumentPreview::CheckStoredThumbnail(Local(path), &checked, &checkedDraws)), read) << run;
        EXPECT_EQ(checkedDraws, storedDraws) << run;
        EXPECT_EQ(checked, stored) << run;
        CString info;
        if (std::unique_ptr<CDibImage> picture = qelDocumentPreview::ReadFileThumbnail(Local(path), &info)) {
            ++pictures;
            EXPECT_GT(picture->GetDimensions().cx, 0);
            EXPECT_GT(picture->GetDimensions().cy, 0);
        }
    }
    // If every mutant were refused, the size checks above would not run once and the test would
    // pass without having tried them.
    EXPECT_GT(pictures, 0) << "the run also reached the picture reading";
}
