// The XML helpers: white space kept on reading, text of all descendants,
// documents written without declaration or layout and never half-written,
// and bad files refused without harm.
#include "PropertyDataTestSupport.h"

#include "platform/system/FileSystem.h"
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(XmlDocument, ReadingKeepsWhiteSpaceAndJoinsTheTextOfAllDescendants)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xml");
    // The text of a is built in document order: LF, tab and "x ", then y and z from the nested
    // elements, then the CDATA content as literal "<w>", then tab and LF.
    ASSERT_TRUE(WriteBytes(path, "<r>\n\t<a>\r\n\tx <b>y<c>z</c></b><![CDATA[<w>]]>\t\n</a><e/><!-- n --></r>"));
    XmlDocumentPtr doc;
    ASSERT_TRUE(LoadXmlDocument(doc, FromQString(path)));
    const XmlNode root = doc->document_element();
    EXPECT_EQ(GetNodeName(root), "r");
    const XmlNode a = root.child("a");
    // CR LF reads as LF, as the system's parser has it.
    EXPECT_EQ(GetNodeText(a), "\n\tx yz<w>\t\n");
    EXPECT_EQ(GetNodeText(root.child("e")), "");
    EXPECT_EQ(GetNodeName(root.first_child()), "#text") << "white space between elements is kept";
    EXPECT_EQ(GetNodeName(root.last_child()), "#comment");
    // c sits inside b inside a, so the look-up has to search all levels below root, not just its
    // children.
    EXPECT_EQ(GetChildElementText(root, "c"), "z");
    EXPECT_EQ(GetChildElementText(root, "none"), "");
}

TEST(XmlDocument, RefusesMissingEmptyBrokenAndOversizedFilesButTakesAChildlessRoot)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"childless", "<DATA/>", true},
        {"empty", "", false},
        {"only-declaration", "<?xml version=\"1.0\"?>", false},
        {"truncated", "<DATA><SET><Company>x</Comp", false},
        {"two-roots", "<a/><b/>", false},
        {"not-xml", "\x89PNG\r\n\x1a\n", false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        XmlDocumentPtr doc;
        EXPECT_EQ(LoadXmlDocument(doc, FromQString(path)), c.loads) << c.name;
        // The pointer must agree with the result: a refused file leaves it null, so a caller may
        // test either one.
        EXPECT_EQ(doc != nullptr, c.loads) << c.name;
    }
    XmlDocumentPtr doc;
    EXPECT_FALSE(LoadXmlDocument(doc, FromQString(dir.filePath("missing"))));
    EXPECT_FALSE(LoadXmlDocument(doc, FromQString(dir.path()))) << "a folder";

    // Past the size limit nothing is read, however well formed.
    const QString big = dir.filePath("big.xml");
    {
        // Resizing gives the file its length without writing out the content, 16 bytes past the
        // limit. The block closes the file, so that its start and its length are in place before
        // the load.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<r>");
        ASSERT_TRUE(f.resize(kXmlMaxFileBytes + 16));
    }
    EXPECT_FALSE(LoadXmlDocument(doc, FromQString(big)));
}

TEST(XmlDocument, DeeplyNestedFilesAreWalkedWithoutRecursion)
{
    QTemporaryDir dir;
    // A walk that called itself for each level would need 200000 stack frames and could overflow
    // the stack.
    const int depth = 200000;
    QByteArray bytes;
    // Each level takes seven bytes, three for the opening tag and four for the closing one; the
    // one-letter text fits in the spare eight.
    bytes.reserve(depth * 7 + 8);
    for (int i = 0; i < depth; ++i)
        bytes += "<a>";
    bytes += "x";
    for (int i = 0; i < depth; ++i)
        bytes += "</a>";
    const QString path = dir.filePath("deep.xml");
    ASSERT_TRUE(WriteBytes(path, bytes));
    XmlDocumentPtr doc;
    ASSERT_TRUE(LoadXmlDocument(doc, FromQString(path)));
    EXPECT_EQ(GetNodeText(doc->document_element()), "x");
    // No element is called b, so the search must go through every level before it gives up with an
    // empty string.
    EXPECT_EQ(GetChildElementText(doc->document_element(), "b"), "");
}

TEST(XmlDocument, WrittenDocumentsHaveNoDeclarationNoLayoutAndOnlyCharactersXmlCarries)
{
    QTemporaryDir dir;
    XmlDocWriter writer;
    XmlElement root, item, empty;
    CreateXmlDocument(writer, root, "ReadingRule");
    AppendChildElement(writer, item, root, "Item");
    // The two control characters cannot stand in XML 1.0 and are dropped on writing, while tab, CR
    // and LF are kept.
    SetNodeText(item, "a&b<c>\x01\x1f\t\r\n"_sj + "表"_sj);
    SetAttributeValue(item, "name", "\"q\"");
    AppendChildElement(writer, empty, root, "Empty");
    // Setting an empty text must still produce the short form <Empty/>, as the expected bytes
    // below show.
    SetNodeText(empty, "");
    const QString path = dir.filePath("sub/rule.xml");
    QDir().mkpath(dir.filePath("sub"));
    ASSERT_TRUE(SaveXmlDocument(writer.document, FromQString(path)));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("<ReadingRule><Item name=\"&quot;q&quot;\">a&amp;b&lt;c&gt;\t\r\n\xE8\xA1\xA8</Item><Empty/></ReadingRule>"));
    EXPECT_TRUE(XmllintAccepts(path));

    XmlDocumentPtr back;
    ASSERT_TRUE(LoadXmlDocument(back, FromQString(path)));
    // The file holds CR LF, but an XML parser turns that into LF, so the text read back is one
    // character shorter at this point than the bytes written.
    EXPECT_EQ(GetNodeText(back->document_element().child("Item")), "a&b<c>\t\n"_sj + "表"_sj);
    EXPECT_EQ(GetAttributeValue(back->document_element().child("Item"), "name"), "\"q\"");
    // Attribute names differ by case, and an absent attribute reads as an empty string.
    EXPECT_EQ(GetAttributeValue(back->document_element().child("Item"), "Name"), "");
    EXPECT_EQ(GetNodeText(back->document_element().child("Empty")), "");
}

TEST(XmlDocument, AFailedSaveReturnsFalseAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xml");
    ASSERT_TRUE(WriteBytes(path, "<old/>"));
    XmlDocWriter writer;
    XmlElement root;
    CreateXmlDocument(writer, root, "new");
    SetNodeText(root, "a text longer than the disk allows");
    {
        // Eight bytes hold the old six-byte document but not the new one, so the write has to fail
        // partway.
        FileSizeLimit full(8);
        EXPECT_FALSE(SaveXmlDocument(writer.document, FromQString(path)));
    }
    // Root may write to a folder whatever its mode, so this step would not fail for that user and
    // is skipped. Mode 0500 allows listing and entering but not creating files.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
        EXPECT_FALSE(SaveXmlDocument(writer.document, FromQString(path)));
        // Write permission is given back so that the temporary folder can be removed at the end of
        // the test.
        chmod(dir.path().toLocal8Bit().constData(), 0700);
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("<old/>"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.xml"}) << "no temporary file is left";
    // A null document is refused with false and must not be dereferenced.
    EXPECT_FALSE(SaveXmlDocument(XmlDocumentPtr(), FromQString(path)));
}
