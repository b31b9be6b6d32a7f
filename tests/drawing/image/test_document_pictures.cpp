// Pictures in the document file: every picture the saved document shows is
// written once, packed as gzip in the current layout and as it is in the
// older ones, and comes back drawing the same page.

#include "ImageTestSupport.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CompoundFile.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace imagetest;

namespace {

// A missing storage or stream gives an empty vector, which then fails the caller's checks. Both
// are closed on return, the stream before its storage, so the path can be opened again.
Bytes ReadContents(const std::string& path)
{
    std::unique_ptr<CRootStorage> root;
    EXPECT_EQ(StgOpenStorage(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, root), S_OK);
    std::unique_ptr<CFile> stream = root ? root->OpenStream("Contents") : nullptr;
    if (!stream)
        return {};
    Bytes bytes(size_t(stream->GetLength()));
    stream->Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// In the stream a record is three 4-byte integers, 12 bytes in all, followed by length bytes of
// data.
struct PoolRecord {
    int32_t id, length, kind;
    Bytes data;
};

// The pool section, found as the one (version, count) whose records end
// exactly before the OLE item count at the end of the stream.
std::vector<PoolRecord> FindPool(const Bytes& b, int version, int count)
{
    // The same two numbers may turn up by chance elsewhere in the stream, so every offset is tried
    // and a match counts only if its records can be walked to the right end.
    for (size_t at = 0; at + 8 <= b.size(); ++at) {
        if (Int32At(b, at) != version || Int32At(b, at + 4) != count)
            continue;
        std::vector<PoolRecord> records;
        size_t p = at + 8;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            if (p + 12 > b.size()) {
                ok = false;
                break;
            }
            PoolRecord r{Int32At(b, p), Int32At(b, p + 4), Int32At(b, p + 8), {}};
            // The sign is tested first, because a negative length turned into size_t would become
            // huge and could wrap the sum.
            if (r.length < 0 || p + 12 + size_t(r.length) > b.size()) {
                ok = false;
                break;
            }
            r.data.assign(b.begin() + long(p + 12), b.begin() + long(p + 12 + size_t(r.length)));
            records.push_back(r);
            p += 12 + size_t(r.length);
        }
        // Exactly four bytes, the item count, must be left after the last record.
        if (ok && p + 4 == b.size())
            return records;
    }
    return {};
}

QImage Render(kvoDocument& doc)
{
    // The thumbnail belongs to the caller. Without one the result is a null image.
    std::unique_ptr<CDib> page(doc.MakeThumbnail(doc.GetCanvas()->GetPage(0), 700, 700));
    return page ? page->ToImage() : QImage();
}

// Three pictures: one object, one shown by two objects (a clone), one as
// the fill of an ellipse; a fourth picture whose object was deleted.
void BuildThreePictures(kvoDocument& doc, kvoViewport* viewport)
{
    doc.Initialize();
    kvoImagePool* pool = doc.GetImagePool();
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    auto* first = new kvoImage(pool, WriteBmp("one.bmp", 300, 200, 11811, 11811).c_str(), viewport);
    page->AddChild(first);
    auto* second = new kvoImage(pool, WriteQt("two.png", "PNG", 200, 200, 11811).c_str(), viewport);
    SIZE away{1500, 300};
    second->MoveBy(&away);
    page->AddChild(second);
    // The clone is moved and turned so that it draws differently from its original while both show
    // one picture.
    auto* shown = static_cast<kvoImage*>(second->Clone());
    SIZE below{0, 800};
    shown->MoveBy(&below);
    shown->Rotate(30);
    page->AddChild(shown);
    const RECT oval{2500, 1000, 3800, 2500};
    auto* ellipse = new kvoEllipse(&oval, viewport, 0x311);
    ellipse->SetFillDraw(new kvoImageDraw(WriteTiff("three.tif", 120, 90, 150).c_str(), pool));
    page->AddChild(ellipse);
    auto* gone = new kvoImage(pool, WriteBmp("gone.bmp", 50, 50, 0, 0).c_str(), viewport);
    // Without the live flag the object stays on the page and its picture in the pool, but a save
    // must leave the picture out. That is why the pool holds 4 here and the file 3.
    gone->SetFlags(gone->GetFlags() & ~KVO_LIVE);
    page->AddChild(gone);
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // goes on.
    ASSERT_EQ(pool->GetCount(), 4);
}

// A usable picture in every other way, so it can be put in the pool and shown, and only saving it
// fails.
class FailingPicture : public CDibImage {
public:
    BOOL Write(CFile*) override { return FALSE; }
};

} // namespace

TEST(DocumentPictures, ThreePicturesWrittenOnceEachPackedAndDrawnAgain)
{
    // Declared before the document, so it outlives the objects that were given its address.
    kvoViewport viewport;
    kvoDocument doc;
    BuildThreePictures(doc, &viewport);
    const QImage before = Render(doc);
    const std::string path = TempPath("three.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str())) << doc.GetErrorMessage().GetString();

    // A new document is saved in layout 91530 unless its header is given another version.
    const std::vector<PoolRecord> records = FindPool(ReadContents(path), 91530, 3);
    ASSERT_EQ(records.size(), 3u) << "each picture a live object shows, once";
    std::vector<int> ids;
    for (const PoolRecord& r : records) {
        SCOPED_TRACE(r.id);
        ids.push_back(r.id);
        EXPECT_EQ(r.kind, 1);
        const std::string item = WriteBytes("item" + std::to_string(r.id) + ".gz", r.data);
        QProcess gzip;
        gzip.start("gzip", {"-t", QString::fromStdString(item)});
        // This is also false when gzip could not be started. The exit code means something only
        // after a normal exit, hence the check between the two.
        ASSERT_TRUE(gzip.waitForFinished(60000)) << "gzip must be installed";
        EXPECT_EQ(gzip.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(gzip.exitCode(), 0) << gzip.readAllStandardError().toStdString();
    }
    // The clone adds no id of its own, and the deleted object's picture does not appear.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

    kvoDocument reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str())) << reopened.GetErrorMessage().GetString();
    kvoImagePool* pool = reopened.GetImagePool();
    // The count is asserted before the items are looked up, since the lookups below are
    // dereferenced at once.
    ASSERT_EQ(pool->GetCount(), 3);
    EXPECT_EQ(pool->FindItem(2)->GetRefCount(), 2) << "the picture shown twice";
    EXPECT_EQ(pool->FindItem(3)->GetRefCount(), 1) << "the picture used as a fill";
    const QImage after = Render(reopened);
    // Two null images compare equal, so a page that failed to draw must be ruled out before the
    // comparison.
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(after, before);
}

TEST(DocumentPictures, OlderLayoutsKeepThePicturesToo)
{
    kvoViewport viewport;
    for (int version : {91100, 91200, 91300}) {
        SCOPED_TRACE(version);
        kvoDocument doc;
        BuildThreePictures(doc, &viewport);
        const QImage before = Render(doc);
        // The version in the header chooses the layout the save writes, so it is set after the
        // first drawing and before saving.
        doc.GetFileHeader()->SetVersion(version);
        const std::string path = TempPath("old" + std::to_string(version) + ".kzb");
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str())) << doc.GetErrorMessage().GetString();
        // 91100 has no pool section to look for. 91200 stores the pictures unpacked and 91300
        // packs them; a gzip stream starts with the byte 0x1F.
        if (version >= 91200) {
            const std::vector<PoolRecord> records = FindPool(ReadContents(path), version, 3);
            ASSERT_EQ(records.size(), 3u);
            if (version < 91300) {
                // The picture stream itself, of the size the picture states.
                CBaseImage* picture = doc.GetImagePool()->GetImage(records[0].id);
                EXPECT_EQ(records[0].length, int32_t(picture->GetSize()));
                EXPECT_NE(records[0].data[0], 0x1F);
            } else {
                EXPECT_EQ(records[0].data[0], 0x1F);
            }
        }

        // At 91100 the pool is rebuilt from four painters: the first picture, the second, its
        // clone and the ellipse's fill. From 91200 on the clone shares its original's item, which
        // makes 3.
        kvoDocument reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(path.c_str())) << reopened.GetErrorMessage().GetString();
        // Before the pool every painter stored its own copy.
        EXPECT_EQ(reopened.GetImagePool()->GetCount(), version < 91200 ? 4 : 3);
        EXPECT_EQ(Render(reopened), before);
    }
}

TEST(DocumentPictures, APictureThatCannotBeWrittenFailsTheSaveAndKeepsTheOldFile)
{
    kvoViewport viewport;
    kvoDocument doc;
    BuildThreePictures(doc, &viewport);
    const std::string path = TempPath("kept.kzb");
    // This good save provides the file that the failing one must leave alone.
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes good = ReadContents(path);

    auto* failing = new FailingPicture;
    failing->GetDib()->CreateFromImage(Quadrants(8, 8), 24);
    auto* image = new kvoImage(doc.GetImagePool(), nullptr, &viewport);
    ASSERT_TRUE(image->SetImage(doc.GetImagePool(), failing, TRUE));
    // The picture has to be shown by a live object, or the save would pass it over and succeed.
    doc.GetCanvas()->GetPage(0)->AddChild(image);
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc.GetErrorMessage().IsEmpty());
    // The latest state is in no file yet, so the document must still count as modified.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadContents(path), good);
}

TEST(DocumentPictures, ADamagedPoolIsADamagedDocument)
{
    kvoViewport viewport;
    kvoDocument doc;
    BuildThreePictures(doc, &viewport);
    const std::string path = TempPath("damaged.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    Bytes b = ReadContents(path);
    const std::vector<PoolRecord> records = FindPool(b, 91530, 3);
    ASSERT_EQ(records.size(), 3u);
    // The second record's id becomes 0.
    const size_t second = b.size() - 4 - (12 + records[2].data.size()) - (12 + records[1].data.size());
    // Proves that the offset hits the id before anything is overwritten.
    ASSERT_EQ(Int32At(b, second), records[1].id);
    b[second] = b[second + 1] = b[second + 2] = b[second + 3] = 0;
    {
        // The block closes the storage, opened for exclusive use, before the document opens the
        // same path. The stream is a temporary, gone before Commit.
        std::unique_ptr<CRootStorage> root;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root), S_OK);
        root->CreateStream("Contents")->Write(b.data(), UINT(b.size()));
        ASSERT_EQ(root->Commit(), S_OK);
    }
    kvoDocument reopened;
    EXPECT_FALSE(reopened.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(reopened.GetErrorMessage().IsEmpty());
    // The first record was intact, so a count of 0 shows that a failed load keeps none of the
    // pictures read before the damage.
    EXPECT_EQ(reopened.GetImagePool()->GetCount(), 0);
}
