// A document with one object of every class and every fill kind is
// written, read and written again without a byte changing, and outside
// readers of compound files list it.

#include "ObjectTestSupport.h"

#include "RunTool.h"
#include "platform/io/CompoundFile.h"

#include <QFile>

#include <set>

using namespace objtest;

namespace {

// Walks the tree downwards from o and adds to both sets without clearing them; an object without a
// fill adds its kind only.
void CollectKinds(kvoGraphicObject* o, std::set<DWORD>* kinds, std::set<DWORD>* fills)
{
    kinds->insert(o->GetKind());
    if (o->GetFillDraw())
        fills->insert(o->GetFillDraw()->GetKind());
    // The group bit is what justifies the static_cast; an object without it is taken as a leaf.
    if (o->GetKind() & KVO_KIND_GROUP_BIT) {
        auto* group = static_cast<kvoGroup*>(o);
        for (int i = 0; i < group->GetChildCount(); ++i)
            CollectKinds(group->GetChild(i), kinds, fills);
    }
}

} // namespace

TEST(EveryClassDocument, WrittenReadAndWrittenAgainByteForByte)
{
    FactoryScope scope;
    const std::string first = TempPath("every_class.kzb");
    const std::string second = TempPath("every_class_again.kzb");
    {
        // This document is gone before the file is opened, so what is found afterwards was read
        // from disk.
        kvoDocument doc;
        kvoObjectFactory::GetInstance()->SetDocument(&doc);
        BuildEveryClassDocument(doc, &scope.viewport);
        ASSERT_TRUE(doc.OnSaveDocument(first.c_str())) << doc.GetErrorMessage().GetString();
    }
    std::set<DWORD> kinds, fills;
    {
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(first.c_str())) << doc.GetErrorMessage().GetString();
        EXPECT_TRUE(doc.GetWarningMessage().IsEmpty()) << doc.GetWarningMessage().GetString();
        CollectKinds(doc.GetCanvas(), &kinds, &fills);
        ASSERT_TRUE(doc.OnSaveDocument(second.c_str()));
    }
    for (DWORD kind : {0x3u, 0x10803u, 0x11003u, 0x12003u, 0x14003u, 0x18003u, 0x5u, 0x403u, 0x100003u, 0x103u,
                       0x200003u, 0xA3u, 0x40043u, 0x80005u, 0x43u, 0x4Bu, 0x243u})
        EXPECT_TRUE(kinds.count(kind)) << std::hex << kind;
    // The fill kinds are joined by OR and tested bit by bit, so a fill still counts when its kind
    // carries further bits.
    DWORD allFills = 0;
    for (DWORD f : fills)
        allFills |= f;
    for (DWORD bit : {KVO_FILL_BRUSH, KVO_FILL_GRADIENT, KVO_FILL_PATTERN, KVO_FILL_TEXTURE, KVO_FILL_IMAGE,
                      KVO_FILL_SYMBOL, KVO_FILL_TEXT, KVO_FILL_BANNER})
        EXPECT_TRUE(allFills & bit) << std::hex << bit;

    // The stream is compared before the whole file, which tells a change in the records from one
    // in the container around them.
    const Bytes contents = ReadContents(first);
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(ReadContents(second), contents);
    EXPECT_EQ(FileBytes(second), FileBytes(first)) << "the whole compound file";

    bool ok = false;
    const QString listing = RunTool("gsf", {"list", QString::fromStdString(second)}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(listing.contains("Contents")) << listing.toStdString();
    // Prints the list of streams and the size of Contents. The exact match below also proves that
    // no other stream is present; a stream of 5000 bytes would read [['Contents']] 5000.
    const QString py = RunTool("/usr/bin/python3",
                               {"-c",
                                "import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
                                "print(o.listdir(), o.get_size('Contents'))\n",
                                QString::fromStdString(second)},
                               &ok);
    EXPECT_TRUE(ok) << py.toStdString();
    EXPECT_EQ(py.trimmed().toStdString(), "[['Contents']] " + std::to_string(contents.size()));
}
