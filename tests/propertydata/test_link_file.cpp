// The link file: fields of a line, the keys it gives, its tokens in both
// forms and the folders of the document to save to.
#include "PropertyDataTestSupport.h"

#include "platform/system/FileSystem.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/PropertyDataRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Uses EXPECT and not ASSERT because gtest's fatal assertions need a function that returns void.
// After a failure the test goes on with whatever record came out.
CLinkFileData Loaded(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath("link.txt");
    EXPECT_TRUE(WriteBytes(path, content));
    CLinkFileData link;
    EXPECT_TRUE(link.Load(FromQString(path)));
    return link;
}

std::vector<CString> Fields(std::initializer_list<const char*> items)
{
    std::vector<CString> v;
    for (const char* s : items)
        v.push_back(CStringFromUtf8(s));
    return v;
}

} // namespace

TEST(CLinkFileData, SplitFieldsUnquotesAndKeepsDoubleByteCharacters)
{
    // An empty line gives one empty field, while an empty field after the last comma is dropped:
    // "a," gives one field but "a,,b" three. A quote counts as quoting at the start of a field, so
    // x"y keeps it. In Shift-JIS the second byte of 表 is the same as a backslash, which makes it a
    // good probe for code that walks bytes.
    const struct {
        const char* line;
        std::vector<CString> fields;
    } cases[] = {
        {"a,b,c", Fields({"a", "b", "c"})},
        {"", Fields({""})},
        {"a,", Fields({"a"})},
        {"a,,b", Fields({"a", "", "b"})},
        {",a", Fields({"", "a"})},
        {"\"a,b\",c", Fields({"a,b", "c"})},
        {"\"say \"\"hi\"\"\",x", Fields({"say \"hi\"", "x"})},
        {"\"a\"\",b\"", Fields({"a\"", "b\""})},
        {"\"open", Fields({"ope"})},
        {"\"", Fields({""})},
        {"x\"y,z", Fields({"x\"y", "z"})},
        {"表,示", Fields({"表", "示"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLinkFileData::SplitFields(CStringFromUtf8(c.line)), c.fields) << c.line;
    EXPECT_EQ(CLinkFileData::SplitFields("a;b", ';'), Fields({"a", "b"}));
}

TEST(CLinkFileData, LoadTakesEachKeyByItsRule)
{
    QTemporaryDir dir;
    // Repeated keys follow different rules: the last SAVE_FILE and PDF_FOLDER win, but the first
    // image label and the first placeholder do, so PRICE keeps "1,800,万円" and not 2000. The
    // lower-case key, the key without a value, the blank line, the unclosed %%BAD and the unknown
    // key leave no trace in the results.
    const QByteArray file = Sjis(
        "SAVE_FILE,first.kzb\r\n"
        "SAVE_FILE,second.kzb\n"
        "IMAGE_FOLDER,\\pics\\a\n"
        "IMAGE_FOLDER,/pics/b,写真\n"
        "IMAGE_FOLDER,/pics/c,写真\n"
        "PDF_FOLDER,/pdf1\n"
        "PDF_FOLDER,/pdf2\n"
        "MAP_FOLDER,\\maps\n"
        "%%PRICE%%,1,800,万円\n"
        "%%PRICE%%,2000\n"
        "%%NOTE[old default]%%,line1\\nline2\n"
        "%%表[x]%%,kanji\n"
        "\"%%QUOTED%%\",\"a,b\",\"say \"\"hi\"\"\"\n"
        "save_file,lower\n"
        "ONLYKEY\n"
        "\n"
        "%%BAD,x\n"
        "UNKNOWN,x\n"
        "%%LAST%%,no line end");
    CLinkFileData link = Loaded(dir, file);
    EXPECT_TRUE(link.IsLoaded());
    EXPECT_EQ(link.GetSaveFilePath(), "second.kzb");
    EXPECT_EQ(link.GetPdfFolder(), "/pdf2");
    EXPECT_EQ(link.GetMapFolder(), "/maps") << "folders are spelt with '/'";
    // Three image lines give two folders, because /pics/b and /pics/c share a label.
    ASSERT_EQ(link.GetImageFolderCount(), 2);
    EXPECT_EQ(link.FindImageFolder("\\pics\\a"), "/pics/a") << "without a label the path is the label";
    EXPECT_EQ(link.FindImageFolder("写真"_sj), "/pics/b") << "the first line of a label wins";
    // The fields after the key are joined again with commas, after unquoting. A default in
    // brackets is cut from the key, and a written \n in the value becomes a real CR LF.
    const std::map<CString, CString> expected = {
        {"%%PRICE%%", "1,800,万円"_sj},
        {"%%NOTE%%", "line1\r\nline2"},
        {"%%表%%"_sj, "kanji"},
        {"%%QUOTED%%", "a,b,say \"hi\""},
        {"%%LAST%%", "no line end"},
    };
    EXPECT_EQ(link.GetPlaceholders(), expected);

    link.Reset();
    EXPECT_EQ(link.GetImageFolderCount(), 0);
    EXPECT_EQ(link.GetSaveFilePath(), "");
    EXPECT_TRUE(link.IsLoaded()) << "the loaded flag is never cleared";
}

TEST(CLinkFileData, AMissingOrOversizedFileLeavesTheRecordEmptyAndNotLoaded)
{
    QTemporaryDir dir;
    CLinkFileData link;
    EXPECT_FALSE(link.Load(FromQString(dir.filePath("missing.txt"))));
    // The path of a directory must fail like a missing file.
    EXPECT_FALSE(link.Load(FromQString(dir.path())));
    const QString big = dir.filePath("big.txt");
    {
        // The inner block closes the file before Load opens it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%%A%%,b\n");
        // One byte over the limit is reached by resizing, without writing the bulk. The valid line
        // at the start would give a placeholder if any of the file were parsed, so the empty map
        // below shows that none was.
        ASSERT_TRUE(f.resize(CLinkFileData::kMaxFileBytes + 1));
    }
    EXPECT_FALSE(link.Load(FromQString(big)));
    EXPECT_FALSE(link.IsLoaded());
    EXPECT_TRUE(link.GetPlaceholders().empty());
}

TEST(CLinkFileData, TokensResolveInDisplayAndEditForm)
{
    QTemporaryDir dir;
    const CLinkFileData link = Loaded(dir, Sjis("%%KEY%%,value\n%%会社名%%,link company\n"));
    // KEY has a value in the link file, which replaces any default in the text. X has none, so the
    // display form falls back to the default with its brackets taken out, "a[b]c" giving "abc",
    // and the edit form keeps the text as it is. The token must be the whole text: one leading
    // space is enough to leave it untouched.
    const struct {
        const char* text;
        const char* display;
        const char* edit;
    } cases[] = {
        {"%%KEY%%", "value", "%%KEY[value]%%"},
        {"%%KEY[old]%%", "value", "%%KEY[value]%%"},
        {"%%KEY[a[b]c]%%", "value", "%%KEY[value]%%"},
        {"%%X[def]%%", "def", "%%X[def]%%"},
        {"%%X%%", "%%X%%", "%%X%%"},
        {"%%X[a[b]c]%%", "abc", "%%X[a[b]c]%%"},
        {"%%X]a[%%", "%%X]a[%%", "%%X]a[%%"},
        {"%%X[de%%", "%%X[de%%", "%%X[de%%"},
        {"%%X[d]e%%", "de", "%%X[d]e%%"},
        {"KEY", "KEY", "KEY"},
        {"%%KEY", "%%KEY", "%%KEY"},
        {" %%KEY%%", " %%KEY%%", " %%KEY%%"},
        {"%%会社名%%", "link company", "%%会社名[link company]%%"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const CString text = CStringFromUtf8(c.text);
        // TRUE asks for the display form, FALSE for the edit form, which keeps the key so that the
        // token can be resolved again.
        EXPECT_EQ(link.ResolvePlaceholder(text, TRUE), CStringFromUtf8(c.display)) << c.text;
        EXPECT_EQ(link.ResolvePlaceholder(text, FALSE), CStringFromUtf8(c.edit)) << c.text;
    }
}

TEST(CLinkFileData, CreateSaveFoldersMakesTheFoldersButNeverTheDocument)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QString backslashed = root;
    backslashed.replace('/', '\\');
    // The last part of a path counts as the document even without an extension, so "plain" is not
    // made. A folder name with .kzb inside ends the walk with success, so neither f.kzb.old nor g
    // appears. Doubled leading separators still reach the local folders, but a server name with no
    // folder after it fails. Each case has its own first folder, so none profits from an earlier
    // one.
    const struct {
        QString path;
        bool result;
        QStringList made;
        QStringList notMade;
    } cases[] = {
        {root + "/a/b/doc.kzb", true, {"a", "a/b"}, {"a/b/doc.kzb"}},
        {backslashed + "\\c\\d\\doc.kzb", true, {"c", "c/d"}, {"c/d/doc.kzb"}},
        {root + "/e/DOC.KZB", true, {"e"}, {"e/DOC.KZB"}},
        {root + "/f.kzb.old/g/doc.kzb", true, {}, {"f.kzb.old"}},
        {root + "/h/plain", true, {"h"}, {"h/plain"}},
        {"/" + root + "/n/doc.kzb", true, {"n"}, {"n/doc.kzb"}},
        {"\\\\" + backslashed.mid(1) + "\\x\\doc.kzb", true, {"x"}, {"x/doc.kzb"}},
        {"\\\\server\\doc.kzb", false, {}, {}},
        {"\\\\server", false, {}, {}},
        {"", true, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLinkFileData::CreateSaveFolders(FromQString(c.path)), c.result) << c.path.toStdString();
        for (const QString& m : c.made)
            EXPECT_TRUE(QFileInfo(root + "/" + m).isDir()) << m.toStdString();
        for (const QString& m : c.notMade)
            EXPECT_FALSE(QFileInfo::exists(root + "/" + m)) << m.toStdString();
    }
    // A part that cannot be made stops the walk.
    ASSERT_TRUE(WriteBytes(root + "/file", "x"));
    EXPECT_FALSE(CLinkFileData::CreateSaveFolders(FromQString(root + "/file/sub/doc.kzb")));
}

TEST(CLinkFileData, LoadMakesTheFoldersOfTheSaveFile)
{
    QTemporaryDir dir;
    // Loading has an effect on the disk: a SAVE_FILE line makes the missing parent folders during
    // Load, without a separate call.
    const QByteArray line = "SAVE_FILE," + dir.filePath("out/doc.kzb").toUtf8() + "\n";
    const CLinkFileData link = Loaded(dir, line);
    EXPECT_TRUE(QFileInfo(dir.filePath("out")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/doc.kzb")));
}

TEST(CLinkFileData, TheStartLinkFileGivesItsFirstFoldersToTheApplication)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("start.txt");
    ASSERT_TRUE(WriteBytes(path, "IMAGE_FOLDER,/z,zz\nIMAGE_FOLDER,/y,yy\nPDF_FOLDER,\\p\nMAP_FOLDER,/m\n"));
    // The outputs start as "x" so that one left unset would show.
    CString image = "x", pdf = "x", map = "x";
    ASSERT_TRUE(LoadStartLinkFile(FromQString(path), image, pdf, map));
    // The labels decide, not the lines: "yy" sorts before "zz", so /y is given although /z stands
    // first in the file.
    EXPECT_EQ(image, "/y") << "the first label in order";
    EXPECT_EQ(pdf, "/p");
    EXPECT_EQ(map, "/m");
    EXPECT_TRUE(AppLinkFile().IsLoaded());
    // The record behind AppLinkFile is shared, so this second load also replaces what the first
    // one put there.
    EXPECT_FALSE(LoadStartLinkFile(FromQString(dir.filePath("none")), image, pdf, map));
    EXPECT_EQ(AppLinkFile().GetImageFolderCount(), 0) << "a missing file leaves the record empty";
}
