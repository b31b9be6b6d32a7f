/*
 * Saves documents holding objects of many classes, checks the bytes of the Contents stream field
 * by field, and loads them again whole, in older versions, cut short or altered. The stream runs
 * in a fixed order: head, thumbnail, canvas, image pool, OLE items, with the thumbnail and the
 * pool present only from certain versions on. The version in the file header decides the form
 * written, so tests set it before saving. The last tests cover state outside a document, the undo
 * history and the object factory, which a read made aside must leave alone.
 */
#include "DocumentTestHelpers.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoOleObject.h"
#include "platform/image/CDib.h"

#include "platform/io/CMemFile.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#include <cstring>
#include <future>
#include <thread>

using namespace docfiles;

namespace {

// Where the canvas record starts: after the thumbnail when there is one.
size_t CanvasOffset(const Bytes& b, size_t headEnd, int version)
{
    if (version < KVO_VERSION_THUMBNAIL)
        return headEnd;
    // The thumbnail is stored as a 4-byte size followed by that many bytes.
    return headEnd + 4 + size_t(Int32At(b, headEnd));
}

// The head of the stream as written: "vrel", version, pages, the two blocks,
// the one pair; returns where the head ends.
size_t CheckHead(const Bytes& b, int version, int pages)
{
    // Strings carry their length in a leading byte, so the signature takes five bytes and the
    // version starts at 5.
    const BYTE sig[] = {4, 'v', 'r', 'e', 'l'};
    EXPECT_EQ(0, std::memcmp(b.data(), sig, 5));
    EXPECT_EQ(Int32At(b, 5), version);
    EXPECT_EQ(Int32At(b, 9), pages);
    // 5 signature bytes and two 4-byte numbers end at 13; the two blocks of 40 and 65 bytes
    // follow, all zero.
    for (size_t i = 13; i < 13 + 40 + 65; ++i)
        EXPECT_EQ(b[i], 0) << i;
    size_t at = 13 + 105;
    EXPECT_EQ(Int32At(b, at), 1) << "one pair";
    at += 4;
    const std::string key = "用紙幅"_sj.GetString();
    // The length byte counts the bytes of the encoded key, not its characters.
    EXPECT_EQ(b[at], key.size());
    EXPECT_EQ(std::string(b.begin() + long(at) + 1, b.begin() + long(at + 1 + key.size())), key);
    at += 1 + key.size();
    EXPECT_EQ(b[at], 4);
    EXPECT_EQ(std::string(b.begin() + long(at) + 1, b.begin() + long(at) + 5), "4200");
    // One length byte and the four digits of the value close the head.
    return at + 5;
}

Bytes SaveEveryClass(const char* name, int version = KVO_VERSION_CURRENT)
{
    kvoDocument doc;
    BuildEveryClass(doc);
    // Set after the objects are built and before the save, as the save writes in the form of this
    // version.
    doc.GetFileHeader()->SetVersion(version);
    const std::string path = TempPath(name);
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str())) << doc.GetErrorMessage().GetString();
    EXPECT_FALSE(doc.IsModified());
    // Saving must not raise an old version to the current one behind the caller's back.
    EXPECT_EQ(doc.GetFileHeader()->GetVersion(), version);
    // Returns the Contents stream, not the whole file around it.
    return ReadContents(path);
}

int CountTree(kvoGroup* group)
{
    int n = 0;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        ++n;
        // The group bit in the kind tells whether the child has children of its own, and it is
        // what makes the cast valid. Pages count too, but the group passed in does not.
        if (group->GetChild(i)->GetKind() & KVO_KIND_GROUP_BIT)
            n += CountTree(static_cast<kvoGroup*>(group->GetChild(i)));
    }
    return n;
}

} // namespace

TEST(kvoDocument, EveryClassSavedWithTheLaidOutHeadThumbnailCanvasPoolAndItems)
{
    const Bytes b = SaveEveryClass("every.kzb");
    ASSERT_GT(b.size(), 200u);
    const size_t headEnd = CheckHead(b, 91530, 2);
    const int32_t size = Int32At(b, headEnd);
    CDib thumbnail;
    // Decoding needs exactly the stored size; a wrong size would also put the canvas offset
    // checked below in the wrong place.
    ASSERT_TRUE(thumbnail.CreateFromPacked(b.data() + headEnd + 4, size_t(size)));
    EXPECT_EQ(thumbnail.GetWidth(), 377);
    EXPECT_EQ(thumbnail.GetHeight(), 377);
    const size_t canvas = CanvasOffset(b, headEnd, 91530);
    EXPECT_EQ(Int32At(b, canvas), int32_t(KVO_KIND_CANVAS));
    // The empty pool (version, count 0), then no OLE items.
    const size_t end = b.size();
    // Read from the back because the canvas record varies in length: the last 12 bytes are the
    // pool's version, the pool's count and the number of OLE items.
    EXPECT_EQ(Int32At(b, end - 12), 91530);
    EXPECT_EQ(Int32At(b, end - 8), 0);
    EXPECT_EQ(Int32At(b, end - 4), 0);
}

TEST(kvoDocument, OleReadersSeeTheStreamContents)
{
    const Bytes ours = SaveEveryClass("readers.kzb");
    const QString path = QString::fromStdString(TempPath("readers.kzb"));
    const QString copy = QString::fromStdString(TempPath("readers.contents"));

    QProcess python;
    // Has an independent reader list the streams of the file and copy Contents out to the second
    // path, so the container is not judged only by the code that wrote it.
    python.start("/usr/bin/python3",
                 {"-c", "import olefile,sys\n"
                        "o=olefile.OleFileIO(sys.argv[1])\n"
                        "print(o.listdir())\n"
                        "open(sys.argv[2],'wb').write(o.openstream('Contents').read())\n",
                  path, copy});
    // The exit code and the output are complete only after the process has ended.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "[['Contents']]");
    EXPECT_EQ(FileBytes(copy.toStdString()), ours);

    QProcess gsf;
    gsf.start("gsf", {"list", path});
    ASSERT_TRUE(gsf.waitForFinished(60000)) << "gsf (libgsf-bin) must be installed";
    ASSERT_EQ(gsf.exitCode(), 0);
    const QString listing = QString::fromUtf8(gsf.readAllStandardOutput());
    // The listing must show Contents as a file of the same length as the bytes read back here.
    EXPECT_TRUE(listing.contains(QRegularExpression("f\\s+" + QString::number(ours.size()) + "\\s+Contents")))
        << listing.toStdString();
}

TEST(kvoDocument, LoadingAndSavingAgainGivesTheSameContents)
{
    const Bytes first = SaveEveryClass("again.kzb");
    kvoDocument doc;
    ASSERT_TRUE(doc.OnOpenDocument(TempPath("again.kzb").c_str())) << doc.GetErrorMessage().GetString();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetCanvas()->GetPageCount(), 2);
    // The two pages and the 14 objects below them; the same sum is used wherever this document is
    // loaded.
    EXPECT_EQ(CountTree(doc.GetCanvas()), 2 + 9 + 5);
    EXPECT_STREQ(doc.GetFileHeader()->GetValue("用紙幅"_sj.GetString()), "4200");
    ASSERT_TRUE(doc.GetThumbnail());
    ASSERT_TRUE(doc.OnSaveDocument(TempPath("again2.kzb").c_str()));
    // Equal bytes show that loading lost nothing, the thumbnail and the key pair included.
    EXPECT_EQ(ReadContents(TempPath("again2.kzb")), first);
}

TEST(kvoDocument, OlderVersionsLoadThroughTheirGatesAndSaveInTheCurrentForm)
{
    struct Case {
        int version;
        bool thumbnail;
        bool pool;
    };
    // The pool appears from 91200 on and the thumbnail from 91400 on; 91100 has neither, so its
    // canvas record follows the head directly.
    for (const Case c : {Case{91100, false, false}, Case{91200, false, true}, Case{91300, false, true},
                         Case{91400, true, true}}) {
        SCOPED_TRACE(c.version);
        const std::string name = "v" + std::to_string(c.version) + ".kzb";
        const Bytes b = SaveEveryClass(name.c_str(), c.version);
        const size_t headEnd = CheckHead(b, c.version, 2);
        const size_t canvas = CanvasOffset(b, headEnd, c.version);
        EXPECT_EQ(Int32At(b, canvas), int32_t(KVO_KIND_CANVAS)) << "canvas right after the head or thumbnail";
        if (c.pool) {
            EXPECT_EQ(Int32At(b, b.size() - 12), c.version);
            EXPECT_EQ(Int32At(b, b.size() - 8), 0);
        }

        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(TempPath(name.c_str()).c_str())) << doc.GetErrorMessage().GetString();
        EXPECT_EQ(CountTree(doc.GetCanvas()), 2 + 9 + 5);
        EXPECT_EQ(doc.GetThumbnail() != nullptr, c.thumbnail);
        // Loading an old file raises the header to the current version, which is why the save
        // below writes the current head.
        EXPECT_EQ(doc.GetFileHeader()->GetVersion(), KVO_VERSION_CURRENT);
        ASSERT_TRUE(doc.OnSaveDocument(TempPath("resaved.kzb").c_str()));
        const Bytes again = ReadContents(TempPath("resaved.kzb"));
        CheckHead(again, KVO_VERSION_CURRENT, 2);
    }
}

TEST(kvoDocument, AStreamWithoutTheSignatureIsDamagedNotAnEmptyDocument)
{
    Bytes b = SaveEveryClass("unsigned.kzb");
    // Byte 0 is the length of the signature, so this changes its first letter and leaves the rest
    // intact.
    b[1] = 'x';
    const std::string path = TempPath("unsigned2.kzb");
    WriteContents(path, b);
    kvoDocument doc;
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(doc.GetErrorMessage().IsEmpty());
    // Left as a fresh document of one empty page.
    EXPECT_EQ(doc.GetCanvas()->GetPageCount(), 1);
    EXPECT_EQ(CountTree(doc.GetCanvas()), 1);
}

TEST(kvoDocument, AChildOfAnUnknownKindFailsTheRead)
{
    kvoDocument doc;
    doc.Initialize();
    const RECT rc{1, 2, 300, 400};
    auto* rect = new kvoRect(&rc, nullptr, 0x311);
    doc.GetCanvas()->GetPage(0)->AddChild(rect);
    doc.GetFileHeader()->SetVersion(91100);
    ASSERT_TRUE(doc.OnSaveDocument(TempPath("unknown.kzb").c_str()));
    const Bytes good = ReadContents(TempPath("unknown.kzb"));

    CMemFile record;
    // Written with the header the save used, so the record has the same bytes as inside the file
    // and can be found there.
    ASSERT_TRUE(rect->Write(&record, doc.GetFileHeader()));
    const Bytes rectBytes(record.GetData(), record.GetData() + record.GetLength());
    auto at = std::search(good.begin(), good.end(), rectBytes.begin(), rectBytes.end());
    ASSERT_NE(at, good.end());
    // A handle and the simple rectangle's bit alone: no class of their own.
    for (uint32_t kind : {0x10u, 0x20u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(kind);
        Bytes bad = good;
        // The position was found in the good bytes; as an offset it applies to the copy as well.
        const size_t offset = size_t(at - good.begin());
        // The kind is the first field of a record, stored low byte first: 0x7FFFFFFF becomes FF FF
        // FF 7F.
        for (int i = 0; i < 4; ++i)
            bad[offset + size_t(i)] = BYTE(kind >> (8 * i));
        WriteContents(TempPath("unknown2.kzb"), bad);
        kvoDocument reader;
        EXPECT_FALSE(reader.OnOpenDocument(TempPath("unknown2.kzb").c_str()));
        EXPECT_FALSE(reader.GetErrorMessage().IsEmpty());
        // Objects read before the bad one must not remain: the document is back to one empty page.
        EXPECT_EQ(CountTree(reader.GetCanvas()), 1);
    }
}

TEST(kvoDocument, AFlatFileIsReadAsContentsAndNeverWritten)
{
    const Bytes contents = SaveEveryClass("flat-source.kzb");
    const std::string flat = TempPath("flat.kzb");
    // Writes the stream's bytes as the whole file, with no container around them.
    WriteFile(flat, contents);
    {
        // The scope destroys the document before the file is compared, so closing it is covered as
        // well as loading.
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(flat.c_str())) << doc.GetErrorMessage().GetString();
        EXPECT_EQ(CountTree(doc.GetCanvas()), 2 + 9 + 5);
    }
    EXPECT_EQ(FileBytes(flat), contents);

    const Bytes junk = {1, 2, 3, 4, 5, 6, 7};
    WriteFile(flat, junk);
    kvoDocument doc;
    EXPECT_FALSE(doc.OnOpenDocument(flat.c_str()));
    // A load that fails must leave the file untouched too.
    EXPECT_EQ(FileBytes(flat), junk);
}

TEST(kvoDocument, DamagedOrMissingFilesFailWithAMessage)
{
    const Bytes good = SaveEveryClass("cut.kzb");
    // 3 bytes end inside the signature and 60 inside the zero blocks; half ends further in, and
    // one byte short cuts the final count of OLE items.
    for (size_t keep : {size_t(3), size_t(60), good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(keep);
        WriteContents(TempPath("cut2.kzb"), Bytes(good.begin(), good.begin() + long(keep)));
        kvoDocument doc;
        EXPECT_FALSE(doc.OnOpenDocument(TempPath("cut2.kzb").c_str()));
        EXPECT_FALSE(doc.GetErrorMessage().IsEmpty());
    }
    kvoDocument doc;
    EXPECT_FALSE(doc.OnOpenDocument(TempPath("no-such.kzb").c_str()));
}

TEST(kvoDocument, AFailedSaveKeepsTheOldFile)
{
    const Bytes good = SaveEveryClass("keep.kzb");
    // Takes the whole file, not just Contents, so any rewriting of the container would show.
    const Bytes before = FileBytes(TempPath("keep.kzb"));
    kvoDocument doc;
    BuildEveryClass(doc);
    // A child that cannot be written stops the save.
    auto* rect = static_cast<kvoRect*>(doc.GetCanvas()->GetPage(0)->GetChild(0));
    rect->SetFillDraw(new kvoFillDraw);
    EXPECT_FALSE(doc.OnSaveDocument(TempPath("keep.kzb").c_str()));
    // The edits are still unsaved, so the document must go on saying so.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(FileBytes(TempPath("keep.kzb")), before);
}

TEST(kvoDocument, InsertPageAddsPagesOfKindsZeroToTwoOnly)
{
    kvoDocument doc;
    doc.Initialize();
    // Kind 3 is out of range and adds nothing.
    doc.InsertPage(3);
    EXPECT_EQ(doc.GetCanvas()->GetPageCount(), 1);
    // Without prototypes the page keeps its own defaults.
    doc.InsertPage(0);
    EXPECT_EQ(doc.GetCanvas()->GetPageCount(), 2);
    // The new page becomes the current one.
    EXPECT_EQ(doc.GetCanvas()->GetCurrentPageIndex(), 1);
    EXPECT_EQ(GetDocumentFileHeader(&doc), doc.GetFileHeader());
}

// The history's steps point into the document's objects: a new document
// starts without any, so Undo never reaches objects that are gone.
TEST(kvoDocument, ANewDocumentStartsWithAnEmptyHistory)
{
    kvoDocument doc;
    doc.Initialize();
    const RECT rc{100, 100, 300, 200};
    auto* rect = new kvoRect(&rc, nullptr, 0x311);
    doc.GetCanvas()->GetCurrentPage()->AddChild(rect);
    // The history is reached without naming a document, so it would keep this pointer after the
    // rectangle's document is emptied.
    GetCareTaker().RecordAdded(rect);
    ASSERT_TRUE(GetCareTaker().CanUndo());
    doc.OnNewDocument();
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_FALSE(GetCareTaker().CanRedo());
}

// A document read only to be looked at (a preview, a template's page, on the
// start screen's thread) leaves the edited document as it was: its undo
// history, and the factory's document that its floor plans and OLE items
// are made for, whether the read succeeds or fails.
TEST(kvoDocument, ADocumentReadAsideLeavesTheEditedOneItsHistoryAndItsFactory)
{
    const Bytes good = SaveEveryClass("aside.kzb");
    // Half the stream makes the read fail after it has begun, when any shared state would already
    // have been switched.
    WriteContents(TempPath("aside-cut.kzb"), Bytes(good.begin(), good.begin() + long(good.size() / 2)));
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();

    kvoDocument edited;
    edited.Initialize();
    const RECT rc{100, 100, 300, 200};
    auto* rect = new kvoRect(&rc, nullptr, 0x311);
    edited.GetCanvas()->GetCurrentPage()->AddChild(rect);
    GetCareTaker().RecordAdded(rect);
    // Initialize makes this document the factory's; the checks below compare against it.
    ASSERT_EQ(factory->GetDocument(), &edited);

    // Reports through pointers because a thread's function cannot return a value to its starter.
    const auto readAside = [](const std::string& path, bool* opened, int* objects) {
        // Destroyed when the lambda returns, so the checks after it also cover what the destructor
        // does to the shared state.
        kvoDocument aside;
        *opened = aside.OpenAside(path.c_str()) != FALSE;
        *objects = CountTree(aside.GetCanvas());
    };
    struct Case {
        const char* file;
        bool onAThread;
        bool opens;
        int objects;
    };
    // A failed read counts 1, the single page of a fresh document.
    for (const Case& c : {Case{"aside.kzb", false, true, 2 + 9 + 5}, Case{"aside.kzb", true, true, 2 + 9 + 5},
                          Case{"aside-cut.kzb", false, false, 1}, Case{"no-such.kzb", true, false, 1}}) {
        SCOPED_TRACE(std::string(c.file) + (c.onAThread ? " on a thread" : ""));
        bool opened = false;
        int objects = 0;
        // Joined at once, so nothing overlaps here; this only shows that the outcome is the same
        // from another thread. The results may be read after the join.
        if (c.onAThread)
            std::thread(readAside, TempPath(c.file), &opened, &objects).join();
        else
            readAside(TempPath(c.file), &opened, &objects);
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(objects, c.objects);
        EXPECT_EQ(factory->GetDocument(), &edited);
        EXPECT_TRUE(GetCareTaker().CanUndo());
    }

    // While one thread reads aside, what it makes is that document's and what
    // the others make stays the edited one's.
    kvoDocument aside;
    // The first promise tells that the reader is inside its scope, the second lets it leave.
    // Without both, the object below might be made before the scope opens or after it closes, and
    // the test would prove nothing.
    std::promise<void> reading, done;
    std::thread reader([&] {
        const kvoObjectFactory::ReadingScope scope(&aside);
        // An OLE object remembers the document it was made for, which shows whose factory setting
        // was used.
        std::unique_ptr<kvoGraphicObject> made(factory->CreateObject(KVO_KIND_OLE_BIT, &rc));
        EXPECT_EQ(dynamic_cast<kvoOleObject*>(made.get())->GetDocument(), &aside);
        reading.set_value();
        // Keeps the scope open while the main thread makes its own object.
        done.get_future().wait();
    });
    reading.get_future().wait();
    std::unique_ptr<kvoGraphicObject> here(factory->CreateObject(KVO_KIND_OLE_BIT, &rc));
    // The scope on the other thread is still open, yet this thread's object belongs to the edited
    // document.
    EXPECT_EQ(dynamic_cast<kvoOleObject*>(here.get())->GetDocument(), &edited);
    // Has to come before the join: the reader waits for it, and joining first would hang.
    done.set_value();
    reader.join();
}
