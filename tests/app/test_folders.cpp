// The application's folders and the eighteen last-used folders.
#include "AppTestSupport.h"

#include "app/qelApp.h"
#include "app/qelShellUtil.h"
#include "platform/system/FileSystem.h"

#include <unistd.h>

namespace {

// A FreshDataRoot stands for one user's folders and stored settings together. Several qelApp
// objects under the same root act as successive starts of the program, while a second root made
// inside a test begins with nothing stored.
class FoldersTest : public testing::Test {
protected:
    FreshDataRoot root;
};

TEST_F(FoldersTest, FixedFoldersUnderTheDataRoot)
{
    qelApp app;
    app.PrepareFolders();
    const CString r = root.path();
    EXPECT_EQ(app.m_strMyDocuments, r + "/documents");
    EXPECT_EQ(app.m_strMyPictures, r + "/pictures");
    EXPECT_EQ(app.m_strLocalAppData, r + "/local");
    // The document folder ends without a separator, while the user and common data folders end
    // with one. Code that appends a name has to know which kind it holds.
    EXPECT_EQ(app.m_strDocFolder, r + "/documents/" + "ブリンケルトデザイナー3"_sj);
    EXPECT_EQ(app.m_strUserDataFolder, r + "/local/Tolbreck Brinkelt 3/Brinkelt/");
    EXPECT_EQ(app.m_strCommonDataRoot, r + "/common");
    EXPECT_EQ(app.m_strCommonDataFolder, r + "/common/Brinkelt/");
    // This folder is built on the temporary path and not on the root's path.
    EXPECT_EQ(app.m_strExtractFolder, GetTempPath() + "~extr_hwj");
    // PrepareFolders must also make these folders, not just work out their names.
    for (const CString& folder : {app.m_strDocFolder, app.m_strUserDataFolder, app.m_strExtractFolder,
                                  app.m_strCommonDataFolder + "お気に入り"_sj})
        EXPECT_TRUE(FolderExists(folder)) << folder.GetString();
    // The program folder is the test program's own, with a separator.
    CString exe = GetModuleFileName();
    // ReverseFind gives the place of the last slash, and the plus one keeps that slash in the
    // result.
    EXPECT_EQ(app.m_strAppFolder, exe.Left(exe.ReverseFind('/') + 1));
}

TEST_F(FoldersTest, CommonDataFolderFromTheInstallation)
{
    // The program's own folder is added unless the stored path already ends with it: /srv/brinkelt
    // becomes /srv/brinkelt/Brinkelt/, and a path ending in /Brinkelt/ stays as it is. The
    // addition brings its own separator, hence the two slashes in the third row. The root member
    // keeps the stored text unchanged.
    struct {
        const char* stored;
        const char* folder;
    } cases[] = {
        {"/srv/brinkelt", "/srv/brinkelt/Brinkelt/"},
        {"/srv/brinkelt/Brinkelt/", "/srv/brinkelt/Brinkelt/"},
        {"/srv/brinkelt/", "/srv/brinkelt//Brinkelt/"},
    };
    qelApp app;
    for (const auto& c : cases) {
        // The same app is used for all rows, so each call must read the registry anew and replace
        // what the row before left.
        SeedString(HKEY_LOCAL_MACHINE, "Directories", "CommonDataDir", c.stored);
        app.FindCommonDataFolder();
        EXPECT_EQ(app.m_strCommonDataRoot, CString(c.stored));
        EXPECT_EQ(app.m_strCommonDataFolder, CString(c.folder));
    }
}

TEST_F(FoldersTest, DefaultsAndResetDefaults)
{
    qelApp app;
    app.PrepareFolders();
    const CString docs = app.m_strMyDocuments, pics = app.m_strMyPictures;
    // After a start that does not remember folders, members and registry hold the reset defaults.
    qelApp reader;
    reader.FindStandardFolders();
    // Spoils reader's own standard folders before loading. If a value were missing in the
    // registry, the fallback would show as /elsewhere, so a match below proves that app stored it.
    reader.m_strMyDocuments = "/elsewhere";
    reader.m_strMyPictures = "/elsewhere";
    reader.m_strDocFolder = "/elsewhere";
    reader.LoadFolderSettings();
    struct {
        const char* name;
        CString qelApp::*member;
        CString expected;
    } cases[] = {
        {"MainDoc", &qelApp::m_strMainDocFolder, app.m_strDocFolder},
        {"ImageExport", &qelApp::m_strImageExportFolder, pics},
        {"EPS", &qelApp::m_strEpsFolder, pics},
        {"PDF", &qelApp::m_strPdfFolder, docs},
        {"ImageImport", &qelApp::m_strImageImportFolder, pics},
        {"QVT", &qelApp::m_strQvtFolder, docs},
        {"Map", &qelApp::m_strMapFolder, pics},
        {"RPZExport", &qelApp::m_strRpzExportFolder, docs},
        {"RPZImport", &qelApp::m_strRpzImportFolder, docs},
        {"Back", &qelApp::m_strBackFolder, pics},
        {"CADExport", &qelApp::m_strCadExportFolder, docs},
        {"CADImport", &qelApp::m_strCadImportFolder, docs},
        {"VorlanImport", &qelApp::m_strVorlanImportFolder, docs},
        {"VorlanExport", &qelApp::m_strVorlanExportFolder, docs},
        {"CsvFileImport", &qelApp::m_strCsvFileImportFolder, app.m_strCommonDataFolder + "物件情報CSV"_sj},
        {"CsvRuleImport", &qelApp::m_strCsvRuleImportFolder, docs},
        {"CsvRuleExport", &qelApp::m_strCsvRuleExportFolder, docs},
        {"OpenPdfFile", &qelApp::m_strOpenPdfFileFolder, docs},
    };
    for (const auto& c : cases) {
        // Each row is checked twice through the member pointer: in app, which set the defaults,
        // and in reader, which got them from the registry.
        EXPECT_EQ(app.*c.member, c.expected) << c.name;
        EXPECT_EQ(reader.*c.member, c.expected) << c.name << " in the registry";
    }

    // With nothing stored, reading gives documents for the CSV import, not the reset default.
    FreshDataRoot empty;
    qelApp fresh;
    fresh.FindStandardFolders();
    fresh.LoadFolderSettings();
    // The two sources of a default differ here: a reset points the CSV import at a folder in the
    // common data, while loading without a stored value falls back to documents.
    EXPECT_EQ(fresh.m_strCsvFileImportFolder, fresh.m_strMyDocuments);
    EXPECT_EQ(fresh.m_strMainDocFolder, fresh.m_strDocFolder);
}

TEST_F(FoldersTest, RememberedOnlyWhenSwitchedOn)
{
    {
        qelApp app;
        app.PrepareFolders();
        // The setters take the path of a file and keep its folder. The member changes at once
        // whatever the second argument is; that argument decides whether the folder is stored as
        // well.
        app.SetPdfFolder("/srv/out/flyer.pdf", TRUE);
        app.SetMapFolder("/srv/maps/a.png", FALSE);
        EXPECT_EQ(app.m_strPdfFolder, CString("/srv/out"));
        EXPECT_EQ(app.m_strMapFolder, CString("/srv/maps"));
    }
    {
        // LastFolder = 0: the folder of the last run is forgotten at the next start.
        qelApp app;
        app.PrepareFolders();
        EXPECT_EQ(app.m_strPdfFolder, app.m_strMyDocuments);
        app.m_bRememberFolders = TRUE;
        // The switch has to be stored before the next start, because a start that finds it off
        // resets the folders. The PDF folder saved after it then survives into the third run.
        ASSERT_EQ(app.SaveEnvironmentSettings(), ERROR_SUCCESS);
        app.SetPdfFolder("/srv/out/flyer.pdf", TRUE);
    }
    qelApp app;
    app.PrepareFolders();
    EXPECT_EQ(app.m_strPdfFolder, CString("/srv/out"));
    EXPECT_EQ(app.m_strMapFolder, app.m_strMyPictures); // never saved
}

TEST_F(FoldersTest, OverlongStoredFolderReadsAsDefault)
{
    qelApp app;
    app.FindStandardFolders();
    // The limit lies between these two lengths: 1022 characters are read in full, and one more
    // makes the value count as absent, so documents is used instead.
    SeedString(HKEY_CURRENT_USER, "Directories", "QVT", CString('x', 1022));
    SeedString(HKEY_CURRENT_USER, "Directories", "CADImport", CString('y', 1023));
    app.LoadFolderSettings();
    EXPECT_EQ(app.m_strQvtFolder.GetLength(), 1022);
    EXPECT_EQ(app.m_strCadImportFolder, app.m_strMyDocuments);
}

TEST_F(FoldersTest, DocumentFolderFallsBackWhenItCannotHoldFiles)
{
    // The program's folder name is taken by a file: nothing can be made in it.
    ASSERT_TRUE(CreateFolderTree(root.path() + "/documents"));
    ASSERT_TRUE(WriteFileAtomically(root.path() + "/documents/" + "ブリンケルトデザイナー3"_sj, "x"));
    qelApp app;
    app.FindStandardFolders();
    // The fallback is the documents folder itself, without the program's folder below it.
    EXPECT_EQ(app.m_strDocFolder, root.path() + "/documents");

    // A file of the user named like the probe survives the probe.
    FreshDataRoot other;
    CString docFolder = other.path() + "/documents/" + "ブリンケルトデザイナー3"_sj;
    ASSERT_TRUE(CreateFolderTree(docFolder));
    ASSERT_TRUE(WriteFileAtomically(docFolder + "/$tmp.tmp", "mine"));
    qelApp second;
    second.FindStandardFolders();
    EXPECT_EQ(second.m_strDocFolder, docFolder);
    std::string kept;
    EXPECT_TRUE(ReadWholeFile(docFolder + "/$tmp.tmp", kept));
    EXPECT_EQ(kept, "mine");
    // A count of one means that the probe also removed its own file and left just the user's.
    EXPECT_EQ(ListFolderFiles(docFolder).size(), 1u);
}

TEST_F(FoldersTest, ClearExtractFolderDeletesOnlyItsFiles)
{
    qelApp app;
    app.MakeExtractFolder();
    const CString ex = app.m_strExtractFolder;
    ASSERT_TRUE(WriteFileAtomically(ex + "/a.txt", "a"));
    ASSERT_TRUE(WriteFileAtomically(ex + "/b.txt", "b"));
    // A read-only file must go as well, so clearing may not stop at the attribute.
    ASSERT_TRUE(SetFileAttributes(ex + "/b.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateFolderTree(ex + "/sub"));
    ASSERT_TRUE(WriteFileAtomically(ex + "/sub/c.txt", "c"));
    // A link in the folder goes, its target stays.
    CString outside = root.path() + "/keep.txt";
    ASSERT_TRUE(WriteFileAtomically(outside, "keep"));
    ASSERT_EQ(symlink(NativePath(outside).c_str(), NativePath(ex + "/link").c_str()), 0);

    app.ClearExtractFolder();
    EXPECT_TRUE(ListFolderFiles(ex).empty());
    // Subfolders and their contents are left alone. The listing above is empty all the same
    // because it covers files directly in the folder.
    EXPECT_TRUE(FileExists(ex + "/sub/c.txt"));
    EXPECT_TRUE(FileExists(outside));
    // The subfolder survives the clearing, so the test removes it by hand, the file first because
    // RemoveDirectory takes only an empty folder.
    DeleteFile(ex + "/sub/c.txt");
    RemoveDirectory(ex + "/sub");
}

} // namespace
