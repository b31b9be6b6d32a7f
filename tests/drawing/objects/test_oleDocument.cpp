// A document holding OLE items opens, shows its objects' frames and saves
// the item list and the items' storages unchanged.

#include "ObjectTestSupport.h"

#include "RunTool.h"
#include "platform/io/CompoundFile.h"

#include <QCryptographicHash>

using namespace objtest;

namespace {

// Returns the whole stream as bytes. A stream that cannot be opened marks the test as failed and
// gives an empty result, the same value as a stream of length zero.
Bytes ReadStreamOf(CStorage& storage, const char* name)
{
    std::unique_ptr<CFile> s = storage.OpenStream(name);
    EXPECT_TRUE(s) << name;
    if (!s)
        return {};
    Bytes bytes(size_t(s->GetLength()));
    if (!bytes.empty())
        s->Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

void WriteStreamOf(CStorage& storage, const char* name, const Bytes& bytes)
{
    storage.CreateStream(name)->Write(bytes.data(), UINT(bytes.size()));
}

// Byte i is i * 31 + seed cut to eight bits: Pattern(45, 3) starts 3, 34, 65, and at i = 9 the sum
// 282 wraps to 26. As 31 is odd, the bytes repeat only after 256, so a copy shifted by a few bytes
// compares unequal.
Bytes Pattern(size_t n, int seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = BYTE(i * 31 + seed);
    return b;
}

// The archived items as the class library wrote them: opaque here.
const Bytes kArchivedItems = Pattern(45, 3);
const Bytes kCompObj = Pattern(70, 5);
// 5000 bytes lies above the compound format's usual 4096-byte limit for small streams, 70 and 300
// lie below it, so both ways of storing a stream occur.
const Bytes kItemData = Pattern(5000, 9);
const Bytes kSummary = Pattern(300, 1);

// A document of ours whose "Contents" ends in two items, with the items'
// storages and a property stream beside it.
std::string WriteDocumentWithItems(const char* name, uint32_t count, const Bytes& archived)
{
    FactoryScope scope;
    const std::string plain = TempPath(std::string("plain_") + name);
    {
        kvoDocument doc;
        doc.Initialize();
        const RECT rc{200, 200, 1000, 700};
        // Index 1 counts from zero: with two items it means the second, with one item it points
        // past the list.
        doc.GetCanvas()->GetPage(0)->AddChild(new kvoOleObject(&rc, 1, &scope.viewport, &doc));
        EXPECT_TRUE(doc.OnSaveDocument(plain.c_str()));
    }
    Bytes contents = ReadContents(plain);
    // A document without items ends in a 32-bit count of zero. Checking this first makes sure that
    // the next step cuts off that count and nothing else.
    EXPECT_EQ(Bytes(contents.end() - 4, contents.end()), Bytes(4, 0)) << "no items of its own";
    contents.resize(contents.size() - 4);
    // The new count goes in low byte first: 2 becomes 2, 0, 0, 0. It is not compared with the size
    // of archived, which lets the damage test write a count that does not match.
    for (int i = 0; i < 4; ++i)
        contents.push_back(BYTE(count >> (8 * i)));
    contents.insert(contents.end(), archived.begin(), archived.end());

    const std::string path = TempPath(name);
    std::unique_ptr<CRootStorage> root;
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE, root), S_OK);
    WriteStreamOf(*root, "Contents", contents);
    WriteStreamOf(*root, "\x05SummaryInformation", kSummary);
    CStorage* first = root->CreateStorage("Embedding 1");
    // The literal is split because a hex escape takes in the hex digits after it: in one piece the
    // name would start with the byte 0x1C. The S after \x05 is no hex digit, so that name needs no
    // split.
    WriteStreamOf(*first, "\x01" "CompObj", kCompObj);
    WriteStreamOf(*first, "CONTENTS", kItemData);
    CStorage* second = root->CreateStorage("Embedding 2");
    WriteStreamOf(*second, "\x01" "CompObj", kCompObj);
    CStorage* nested = second->CreateStorage("Sub");
    WriteStreamOf(*nested, "Data", Pattern(10, 2));
    EXPECT_EQ(root->Commit(), S_OK);
    return path;
}

QString Sha1(const Bytes& b)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())),
                                 QCryptographicHash::Sha1)
            .toHex());
}

} // namespace

TEST(OleDocument, ItemsAndTheirStoragesSurviveOpenAndSave)
{
    const std::string source = WriteDocumentWithItems("with_items.kzb", 2, kArchivedItems);
    FactoryScope scope;
    const std::string saved = TempPath("with_items_saved.kzb");
    Bytes firstSave;
    {
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(source.c_str())) << doc.GetErrorMessage().GetString();
        EXPECT_EQ(doc.GetOleItemCount(), 2);
        auto* ole = dynamic_cast<kvoOleObject*>(doc.GetCanvas()->GetPage(0)->GetChild(0));
        ASSERT_TRUE(ole);
        EXPECT_EQ(ole->GetItemIndex(), 1);
        EXPECT_EQ(ole->GetDocument(), &doc);
        EXPECT_EQ(ole->GetOleItem(), doc.GetOleItem(1));
        ASSERT_TRUE(doc.OnSaveDocument(saved.c_str()));
        firstSave = ReadContents(saved);
        // Saving twice leaves the list as it was.
        ASSERT_TRUE(doc.OnSaveDocument(saved.c_str()));
        EXPECT_EQ(ReadContents(saved), firstSave);
        EXPECT_EQ(doc.GetOleItemCount(), 2);
    }
    // The expected end of the stream is the count in four bytes and the 45 archived bytes, 49 in
    // all. The size check keeps the iterator below from going before the start.
    Bytes tail(kArchivedItems);
    tail.insert(tail.begin(), {2, 0, 0, 0});
    ASSERT_GT(firstSave.size(), tail.size());
    EXPECT_EQ(Bytes(firstSave.end() - long(tail.size()), firstSave.end()), tail);

    // Independent readers see the storages byte for byte.
    const QString qpath = QString::fromStdString(saved);
    bool ok = false;
    const QString listing = RunTool("gsf", {"list", qpath}, &ok);
    ASSERT_TRUE(ok) << listing.toStdString();
    for (const char* entry : {"Embedding 1/CONTENTS", "Embedding 2/Sub/Data", "Contents"})
        EXPECT_TRUE(listing.contains(entry)) << entry << "\n" << listing.toStdString();
    // Started directly because the output is binary and RunTool hands its result back as text.
    QProcess cat;
    cat.start("gsf", {"cat", qpath, "Embedding 1/CONTENTS"});
    ASSERT_TRUE(cat.waitForFinished(30000));
    const QByteArray data = cat.readAllStandardOutput();
    EXPECT_EQ(Bytes(data.begin(), data.end()), kItemData);
    const char* script =
        "import olefile, sys, hashlib\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted(ole.listdir(streams=True, storages=False)):\n"
        "    if e[0] != 'Contents':\n"
        "        print(repr('/'.join(e)), hashlib.sha1(ole.openstream(e).read()).hexdigest())\n";
    const QString py = RunTool("/usr/bin/python3", {"-c", script, qpath}, &ok);
    ASSERT_TRUE(ok) << py.toStdString();
    // Sorting by path parts puts \x05 before E and \x01 before C, and repr prints control
    // characters as escapes, hence the doubled backslashes. %2 serves twice because both items
    // hold the same CompObj bytes.
    const QString want = QString("'\\x05SummaryInformation' %1\n'Embedding 1/\\x01CompObj' %2\n"
                                 "'Embedding 1/CONTENTS' %3\n'Embedding 2/\\x01CompObj' %2\n'Embedding 2/Sub/Data' %4\n")
                             .arg(Sha1(kSummary), Sha1(kCompObj), Sha1(kItemData), Sha1(Pattern(10, 2)));
    EXPECT_EQ(py.toStdString(), want.toStdString());

    // Read again and saved again: the same stream.
    kvoDocument again;
    ASSERT_TRUE(again.OnOpenDocument(saved.c_str()));
    const std::string twice = TempPath("with_items_twice.kzb");
    ASSERT_TRUE(again.OnSaveDocument(twice.c_str()));
    EXPECT_EQ(ReadContents(twice), firstSave);
}

TEST(OleDocument, ACountTheBytesCannotHoldIsDamage)
{
    struct Case {
        uint32_t count;
        size_t bytes;
        bool opens;
    };
    // 5 items in 3 bytes and 0x7FFFFFFF items in 40 cannot fit even at one byte an item. 1 item in
    // 2 bytes can, and its arbitrary content does not stop the document from opening.
    for (const Case c : {Case{5, 3, false}, Case{0x7FFFFFFF, 40, false}, Case{1, 2, true}}) {
        SCOPED_TRACE(c.count);
        const std::string path = WriteDocumentWithItems("damaged_items.kzb", c.count, Pattern(c.bytes, 4));
        FactoryScope scope;
        kvoDocument doc;
        EXPECT_EQ(doc.OnOpenDocument(path.c_str()), c.opens);
        // A refused document reports no items, yet it still has a canvas with one page.
        EXPECT_EQ(doc.GetOleItemCount(), c.opens ? int(c.count) : 0);
        ASSERT_TRUE(doc.GetCanvas());
        EXPECT_EQ(doc.GetCanvas()->GetPageCount(), 1);
    }
}
