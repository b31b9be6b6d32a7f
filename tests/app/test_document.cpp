// The application document without a window: its header keys, guides and
// paper size in the file, templates, and saving through a temporary file.
#include "DocumentTestSupport.h"
#include "GuiApp.h"
#include "RunTool.h"

#include "KzbDump.h"
#include "KzbGenerate.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

namespace {

// key=value pairs of a file as the dump tool shows them.
std::vector<std::pair<QString, QString>> DumpedPairs(const CString& path, int* applicationFlag = nullptr)
{
    QProcess tool;
    tool.start(KZBTOOL_PATH, {"dump", QString::fromStdString(NativePath(path))});
    // EXPECT, not ASSERT, because this function returns a value. If the tool fails, the parsed
    // object is empty and the caller gets no pairs and a flag of 0.
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QJsonObject dump = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
    if (applicationFlag)
        *applicationFlag = dump["header"].toObject()["applicationFlag"].toInt();
    // A list rather than a map: callers check the order of the pairs, and a key written twice must
    // show up twice.
    std::vector<std::pair<QString, QString>> pairs;
    for (const QJsonValue& v : dump["pairs"].toArray())
        pairs.emplace_back(v.toObject()["key"].toString(), v.toObject()["value"].toString());
    return pairs;
}

// Fixture for a document without a window. FakeHost stands in for the rulers, the autosave timer
// and the window state, so a test sets these before a call and reads them after it. The page is
// set to 2100 x 2970 in 0.1 mm, the figures the paper keys are compared with. Derived fixtures add
// failing saves and autosaves.
class DocumentTest : public ::testing::Test {
protected:
    DocumentTest() : setup(app, root.path())
    {
        GuiApp();
        doc.SetHost(&host);
        doc.OnNewDocument();
        const RECT a4{0, 0, 2100, 2970};
        doc.GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
    }
    // Detached before the members are destroyed, so the document's own destruction cannot reach
    // the host.
    ~DocumentTest() override { doc.SetHost(nullptr); }

    CString Doc(const char* name) const { return app.m_strDocFolder + "/" + name; }

    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    FakeHost host;
    qelDocument doc;
    MessageRecorder messages;
};

TEST_F(DocumentTest, ANewDocumentCarriesTheTwelveKeysInOrder)
{
    const CString path = Doc("keys.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path, TRUE));
    const auto pairs = DumpedPairs(path);
    const QStringList expected = {"物件名", "物件住所", "施主名", "施主連絡先1(tel)", "施主連絡先2(tel)",
                                  "施主連絡先(携帯)", "施主連絡先(メール)", "営業担当者名", "プランナー担当者名",
                                  "備考", "用紙幅", "用紙高さ"};
    // ASSERT, because the loops and the fixed indexes 10 and 11 below would read past the end of a
    // shorter list.
    ASSERT_EQ(pairs.size(), size_t(expected.size()));
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(pairs[size_t(i)].first, expected[i]) << i;
    // The paper keys carry the page's size in 0.1 mm.
    EXPECT_EQ(pairs[10].second, "2100");
    EXPECT_EQ(pairs[11].second, "2970");
    // The ten property keys are written even though a new document has no values for them.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(pairs[size_t(i)].second.isEmpty()) << i;
}

TEST_F(DocumentTest, GuidesGoIntoTheHeaderAndComeBackAndASaveWithoutThemRemovesThem)
{
    // A guide is a pair of position and page. It is written as "position/page" under a key
    // numbered from 0 for its direction, so {1200, 1} as the second horizontal guide becomes
    // GuideH1 = "1200/1". Positions may be negative.
    host.horz.guides = {{450, 0}, {1200, 1}};
    host.vert.guides = {{-30, -1}};
    const CString path = Doc("guides.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path, TRUE));
    auto pairs = DumpedPairs(path);
    std::vector<std::pair<QString, QString>> guideKeys;
    for (const auto& p : pairs)
        if (p.first.startsWith("Guide"))
            guideKeys.push_back(p);
    const std::vector<std::pair<QString, QString>> expected = {
        {"GuideH0", "450/0"}, {"GuideH1", "1200/1"}, {"GuideV0", "-30/-1"}};
    EXPECT_EQ(guideKeys, expected);

    // The rulers are made to differ from the file first: one empty, one with a guide the file
    // lacks. Opening must replace what they hold, so {7, 7} has to be gone, not joined by {-30,
    // -1}.
    host.horz.guides.clear();
    host.vert.guides = {{7, 7}};
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(host.horz.guides, (std::vector<std::pair<int, int>>{{450, 0}, {1200, 1}}));
    EXPECT_EQ(host.vert.guides, (std::vector<std::pair<int, int>>{{-30, -1}}));

    // Saved again without guides: none stay, the paper keys do.
    host.horz.guides.clear();
    host.vert.guides.clear();
    ASSERT_TRUE(doc.OnSaveDocument(path, TRUE));
    pairs = DumpedPairs(path);
    for (const auto& p : pairs)
        EXPECT_FALSE(p.first.startsWith("Guide")) << p.first.toStdString();
    // Exactly one: saving a document that was opened with this key updates it and does not add a
    // second.
    EXPECT_EQ(std::count_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == "用紙幅"; }), 1);
}

TEST_F(DocumentTest, GuideValuesAreReadUpToTheFirstMissingOne)
{
    // Reading starts at GuideH0 and goes up by one until a key is missing or empty. Within a value
    // the last slash counts: "1/2/3" gives position 1 and page 3, while "35" has no slash and
    // gives position 0 and page 35.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        std::vector<std::pair<int, int>> horz;
    } cases[] = {
        {"position and page", {{"GuideH0", "120/2"}}, {{120, 2}}},
        {"no slash: position 0, the whole as page", {{"GuideH0", "35"}}, {{0, 35}}},
        {"the last slash parts them", {{"GuideH0", "1/2/3"}}, {{1, 3}}},
        {"empty first value ends the list", {{"GuideH0", ""}, {"GuideH1", "5/0"}}, {}},
        {"missing first key ends the list", {{"GuideH1", "5/0"}}, {}},
        {"a gap ends it", {{"GuideH0", "10/0"}, {"GuideH2", "30/0"}}, {{10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guides of the case are written as the header's own pairs, with
        // the host's rulers empty, so that the save adds none of its own.
        host.horz.guides.clear();
        host.vert.guides.clear();
        // doc still holds the file opened in the previous case, so a new document is started
        // before the base file is written.
        doc.OnNewDocument();
        const CString path = Doc("values.kzb");
        ASSERT_TRUE(doc.OnSaveDocument(path, TRUE));
        // Write the pairs straight into the file's header through a plain
        // library document, which knows nothing of guides.
        {
            // The inner block ends this document before doc opens the same path.
            kvoDocument plain;
            ASSERT_TRUE(plain.OnOpenDocument(path));
            for (const auto& [k, v] : c.keys)
                plain.GetFileHeader()->AddValue(k, v);
            ASSERT_TRUE(plain.OnSaveDocument(path));
        }
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(host.horz.guides, c.horz);
        EXPECT_TRUE(host.vert.guides.empty());
    }
}

TEST_F(DocumentTest, ATemplateKeepsItsMarkItsTitleAndLockedObjectsButNoGuides)
{
    AddRect(doc, 100);
    doc.SetTemplateDocument(TRUE);
    host.horz.guides = {{450, 0}};
    const CString path = Doc("チラシ.kzb"_sj);
    ASSERT_TRUE(doc.OnSaveDocument(path, TRUE));
    // Starts at a value the file is not expected to hold, so a mark that was never read cannot
    // pass for 1.
    int mark = -1;
    for (const auto& p : DumpedPairs(path, &mark))
        EXPECT_FALSE(p.first.startsWith("Guide"));
    EXPECT_EQ(mark, 1);

    // Cleared so that only the file can bring the template state back.
    doc.SetTemplateDocument(FALSE);
    host.horz.guides = {{9, 9}};
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.IsTemplateDocument());
    // The rulers keep what they had: a template brings no guides.
    EXPECT_EQ(host.horz.guides.size(), 1u);
    kvoPaper* page = doc.GetCanvas()->GetCurrentPage();
    ASSERT_EQ(page->GetChildCount(), 1);
    // The rectangle was added without a lock being asked for here; after opening the template it
    // carries the flag.
    EXPECT_TRUE(page->GetChild(0)->GetFlags() & KVO_LOCKED);
    // The title of a template is the file name without .kzb, followed by the mark. An ordinary
    // document shows its name with the extension.
    doc.SetPathName(path);
    EXPECT_EQ(doc.GetTitle(), "チラシ[ひな型]"_sj);

    // Saved again it stays a template.
    const CString again = Doc("again.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(again, TRUE));
    DumpedPairs(again, &mark);
    EXPECT_EQ(mark, 1);
}

TEST_F(DocumentTest, TheFileIsACompoundDocumentThatOtherReadersOpen)
{
    const CString path = Doc("compound.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path, TRUE));
    // Two independent readers list the streams, so the container is not judged only by the code
    // that wrote it. Their output is passed on as the failure message.
    bool ok = false;
    const QString listing = RunTool("gsf", {"list", QString::fromStdString(NativePath(path))}, &ok);
    EXPECT_TRUE(ok) << listing.toStdString();
    EXPECT_TRUE(listing.contains("Contents")) << listing.toStdString();
    const QString py = RunTool("/usr/bin/python3",
                               {"-c", "import olefile,sys; print(olefile.OleFileIO(sys.argv[1]).listdir())",
                                QString::fromStdString(NativePath(path))},
                               &ok);
    EXPECT_TRUE(ok) << py.toStdString();
    EXPECT_TRUE(py.contains("'Contents'")) << py.toStdString();
}

TEST_F(DocumentTest, ADamagedFileOpensNothingAndKeepsNoPath)
{
    const CString path = Doc("good.kzb");
    AddRect(doc, 100);
    ASSERT_TRUE(doc.OnSaveDocument(path, TRUE));
    std::string bytes = ReadBytes(path);
    // Cut inside the object records: the header reads, the objects do not.
    const CString damaged = Doc("damaged.kzb");
    // Multiplied before dividing, so the cut is at two thirds rounded down: 3000 bytes would leave
    // 2000. The last check repeats the same expression to show that the failed open did not alter
    // the file.
    ASSERT_TRUE(WriteFileAtomically(damaged, bytes.substr(0, bytes.size() * 2 / 3)));
    EXPECT_FALSE(doc.OnOpenDocument(damaged));
    // Nothing half-read: a blank page without objects.
    ASSERT_NE(doc.GetCanvas(), nullptr);
    EXPECT_EQ(doc.GetCanvas()->GetCurrentPage()->GetChildCount(), 0);
    // After a failed open the document must not name the damaged file as its own, or a later save
    // could go over it.
    EXPECT_NE(doc.GetUserPath(), damaged);
    EXPECT_EQ(ReadBytes(damaged).size(), bytes.size() * 2 / 3);
}

// Saving: every way it can fail leaves the target as it was, says so, and
// gets the autosave timer going again.
class SaveFailureTest : public DocumentTest {
protected:
    // Saves one rectangle as the target and keeps its bytes, then adds a second. A save that did
    // go through would therefore change the file and be noticed. The messages are cleared last, so
    // the count belongs to the save under test alone.
    void SetUp() override
    {
        AddRect(doc, 100);
        target = Doc("target.kzb");
        ASSERT_TRUE(doc.OnSaveDocument(target, TRUE));
        before = ReadBytes(target);
        AddRect(doc, 500);
        doc.SetModifiedFlag();
        messages.texts.clear();
    }
    // To be called straight after one failed save, with messages emptied before it: exactly one
    // message is expected. It also checks that what the save switched off is back: the window is
    // enabled, the saving state has ended and the timer runs at 300000 ms.
    void ExpectFailedCleanly(BOOL saved, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(ReadBytes(target) == before);
        EXPECT_EQ(messages.texts.size(), 1u);
        EXPECT_TRUE(host.timerRunning);
        EXPECT_EQ(host.timerInterval, 300000);
        EXPECT_TRUE(host.enabled);
        EXPECT_FALSE(doc.IsSaving());
        // A folder of ours holds no temporary file of the failed save.
        for (const CString& f : ListFolderFiles(app.m_strDocFolder))
            EXPECT_TRUE(f == "target.kzb") << f.GetString();
    }

    CString target;
    std::string before;
};

TEST_F(SaveFailureTest, AReadOnlyTargetIsNotWritten)
{
    // ASSERT, because without the attribute the save would have no reason to fail.
    ASSERT_TRUE(SetFileAttributes(target, FILE_ATTRIBUTE_READONLY));
    ExpectFailedCleanly(doc.DoSave(target), "read-only");
    SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SaveFailureTest, NoTemporaryFolderMeansNoSave)
{
    // The temporary folder's place is taken by a file.
    const CString tmp = root.path() + "/tmp";
    // The folder has to go first, as a file cannot take the name of an existing folder.
    QDir(QString::fromStdString(NativePath(tmp))).removeRecursively();
    ASSERT_TRUE(WriteFileAtomically(tmp, "in the way"));
    ExpectFailedCleanly(doc.DoSave(target), "temporary folder");
    DeleteFile(tmp);
}

TEST_F(SaveFailureTest, AWriterStoppedAtAnyPointLeavesTheTargetWhole)
{
    // The file size limit stops writing the temporary file, or its copy
    // over the target, at each of these sizes.
    struct sigaction ignore {}, old {};
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write fails
    // with an error instead, and that is the path the save has to handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The qualified call goes past qelDocument to the base class and writes the file directly. It
    // serves only to measure how large the finished file is, which the limits below are derived
    // from.
    ASSERT_TRUE(doc.kvoDocument::OnSaveDocument(Doc("scratch.kzb")));
    const rlim_t full = rlim_t(ReadBytes(Doc("scratch.kzb")).size());
    DeleteFile(Doc("scratch.kzb"));
    // The scratch save may have cleared the flag, and each failed save below is checked for
    // leaving it set.
    doc.SetModifiedFlag();
    // From nothing at all up to one byte short of the measured size. If full were 10000, the last
    // two limits would be 5000 and 9999 bytes.
    for (rlim_t limit : {rlim_t(0), rlim_t(512), rlim_t(4096), full / 2, full - 1}) {
        messages.texts.clear();
        rlimit r = saved;
        // Only the soft limit is lowered. An ordinary process cannot raise a hard limit again, so
        // lowering that one would make the restore fail.
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
        const BOOL saved_ = doc.DoSave(target);
        // Lifted before anything is checked, as the limit holds for the whole process and would
        // also hit files written by the test's own reporting. That is why the result is kept in a
        // variable first.
        setrlimit(RLIMIT_FSIZE, &saved);
        ExpectFailedCleanly(saved_, std::to_string(limit).c_str());
        EXPECT_TRUE(doc.IsModified());
    }
    sigaction(SIGXFSZ, &old, nullptr);
    // And with room again it saves.
    EXPECT_TRUE(doc.DoSave(target));
    // The file now holds the second rectangle too, so its bytes differ from those of SetUp.
    EXPECT_TRUE(ReadBytes(target) != before);
}

TEST_F(SaveFailureTest, AVanishedFolderSavesIntoTheDocumentsFolderAsKzb)
{
    // This folder is never created, so none of the asked paths can be written.
    const CString gone = root.path() + "/gone/";
    const struct {
        CString asked;
        CString written;
    } cases[] = {
        {gone + "a.kzb", app.m_strMyDocuments + "/a.kzb"},
        {gone + "b.txt", app.m_strMyDocuments + "/b.kzb"},
        {gone + ".kzb", app.m_strMyDocuments + "/" + "無題"_sj + ".kzb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.GetString());
        // Saving elsewhere counts as success. The name is kept, another extension is replaced by
        // .kzb, and a path with nothing before the extension gets the untitled name. The document
        // then takes the written path, not the asked one.
        EXPECT_TRUE(doc.DoSave(c.asked));
        EXPECT_TRUE(FileExistsAt(c.written));
        EXPECT_EQ(doc.GetPathName(), c.written);
        EXPECT_TRUE(host.timerRunning);
    }
}

TEST_F(DocumentTest, WithAutosaveOffTheTimerStaysOffAfterASave)
{
    for (int interval : {0, -5}) {
        app.m_nAutoSaveInterval = interval;
        // The timer is set running first, so the save has to stop it actively. The interval of -1
        // would be overwritten if the timer were started again with 0 or -5.
        host.timerRunning = true;
        host.timerInterval = -1;
        EXPECT_TRUE(doc.DoSave(Doc("off.kzb")));
        EXPECT_FALSE(host.timerRunning) << interval;
        EXPECT_EQ(host.timerInterval, -1);
    }
}

TEST_F(DocumentTest, AnUntitledDocumentIsOfferedTheDocumentFolderAndAsksAgainAfterCancel)
{
    FileDialogScript dialogs;
    // An empty answer stands for a cancelled dialog.
    dialogs.answers = {CString()};
    // A null path makes DoSave ask for one. The cancel gives FALSE and must still enable the
    // window and end the saving state.
    EXPECT_FALSE(doc.DoSave(nullptr));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_FALSE(dialogs.calls[0].open);
    EXPECT_EQ(dialogs.calls[0].folder, app.m_strDocFolder);
    EXPECT_EQ(dialogs.calls[0].fileName, "無題.kzb"_sj);
    EXPECT_TRUE(host.enabled);
    EXPECT_FALSE(doc.IsSaving());

    // The cancelled attempt left no path behind, so the same call asks again and takes this
    // answer. The path, the title and the first recent entry then follow from it.
    dialogs.answers = {Doc("named.kzb")};
    EXPECT_TRUE(doc.DoSave(nullptr));
    EXPECT_EQ(doc.GetPathName(), Doc("named.kzb"));
    EXPECT_EQ(doc.GetTitle(), "named.kzb");
    EXPECT_TRUE(FileExistsAt(Doc("named.kzb")));
    EXPECT_EQ(app.GetRecentFileList().front(), Doc("named.kzb"));
}

TEST_F(DocumentTest, SaveAsRefusesNamesWithForbiddenCharacters)
{
    FileDialogScript dialogs;
    // '/' parts folders here and never reaches a name.
    for (char c : std::string("\\:*?\"<>|")) {
        messages.texts.clear();
        // For ':' this is "bad:name.kzb". The refusal names only this part, without its folder,
        // and nothing may be written under it.
        const CString name = CString("bad") + c + "name.kzb";
        dialogs.answers = {app.m_strDocFolder + "/" + name};
        EXPECT_FALSE(doc.DoSave(nullptr)) << c;
        ASSERT_EQ(messages.texts.size(), 1u) << c;
        EXPECT_EQ(messages.texts[0], name + "\n" + "上記のファイル名は無効です"_sj);
        EXPECT_FALSE(FileExistsAt(app.m_strDocFolder + "/" + name));
    }
}

TEST_F(DocumentTest, SaveAsTemplateKeepsThePathAndTheModifiedFlag)
{
    const CString mine = Doc("mine.kzb");
    ASSERT_TRUE(doc.DoSave(mine));
    // Set after the ordinary save, so there is a flag for the template save to keep.
    doc.SetModifiedFlag();
    const CString tmpl = Doc("tmpl.kzb");
    EXPECT_TRUE(doc.SaveAsTemplate(tmpl));
    EXPECT_TRUE(FileExistsAt(tmpl));
    EXPECT_EQ(doc.GetPathName(), mine);
    EXPECT_TRUE(doc.IsModified());
    const auto recent = app.GetRecentFileList();
    // A template written on the side is not a file the user is working on, so it does not enter
    // the recent list.
    EXPECT_EQ(std::count(recent.begin(), recent.end(), tmpl), 0);
    EXPECT_TRUE(host.timerRunning);
}

// Autosave: stamped files of which the five newest stay.
class AutoSaveTest : public DocumentTest {
protected:
    CString Folder() const { return root.path() + "/autosave/"; }
    std::vector<CString> Files() const
    {
        auto files = ListFolderFiles(Folder());
        // Sorted by bytes because the order of a folder listing is not relied on. Expected lists
        // must use the same order to compare equal.
        std::sort(files.begin(), files.end(),
                  [](const CString& a, const CString& b) { return strcmp(a.GetString(), b.GetString()) < 0; });
        return files;
    }
    TestClock clock;
};

TEST_F(AutoSaveTest, SevenAutosavesLeaveTheFiveNewestAndOtherFiles)
{
    const CString memo = "自動保存_メモ.kzb"_sj;
    // Near misses of the autosave name: the prefix without a stamp, a stamp that is too short, no
    // prefix at all, and a full stamp with a further extension. None of them may be counted among
    // the five or deleted.
    const CString others[] = {memo, "自動保存_2026.kzb"_sj, "notes.txt", "自動保存_20261215093000.kzb.bak"_sj};
    for (const CString& f : others)
        ASSERT_TRUE(WriteFileAtomically(Folder() + f, "mine"));
    const CString mine = Doc("mine.kzb");
    ASSERT_TRUE(doc.DoSave(mine));
    AddRect(doc, 100);
    doc.SetModifiedFlag();
    for (int i = 0; i < 7; ++i) {
        // The clock is moved by hand so that each autosave gets its own name. The seconds run 0,
        // 7, 14, 21, 28, 35 and 42; the first two files must go, which is why the expected names
        // start at i = 2.
        clock.now.wSecond = WORD(i * 7);
        doc.AutoSave();
    }
    std::vector<CString> expected(std::begin(others), std::end(others));
    for (int i = 2; i < 7; ++i) {
        CString name;
        name.Format("%s202612150930%02d.kzb", "自動保存_"_sj.GetString(), i * 7);
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end(),
              [](const CString& a, const CString& b) { return strcmp(a.GetString(), b.GetString()) < 0; });
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(ReadBytes(Folder() + memo), "mine");
    // The document is still the user's file, and still has its changes.
    EXPECT_EQ(doc.GetPathName(), mine);
    EXPECT_TRUE(doc.IsModified());
    // The single entry is the user's own save; seven autosaves added none.
    EXPECT_EQ(app.GetRecentFileList().size(), 1u);
    ASSERT_FALSE(host.status.empty());
    EXPECT_EQ(host.status.back(), "ﾚﾃﾞｨ"_sj);
    EXPECT_TRUE(host.timerRunning);
    // An autosave is a whole document.
    qelDocument copy;
    // Seconds 42 is the last of the seven.
    EXPECT_TRUE(copy.OnOpenDocument(Folder() + "自動保存_20261215093042.kzb"_sj));
    EXPECT_EQ(copy.GetCanvas()->GetCurrentPage()->GetChildCount(), 1);
}

TEST_F(AutoSaveTest, AnUntitledDocumentStaysUntitledInTheDocumentFolder)
{
    doc.AutoSave();
    EXPECT_EQ(Files().size(), 1u);
    // The path is the untitled name without an extension, not the autosave file, so the next
    // ordinary save still counts as a first one.
    EXPECT_EQ(doc.GetPathName(), app.m_strMainDocFolder + "/" + "無題"_sj);
    EXPECT_TRUE(doc.IsUntitledPlaceholder());
}

TEST_F(AutoSaveTest, SkippedWhileIgnoredOrBehindAModalDialog)
{
    // One obstacle at a time, with the other two out of the way, so each is shown to be enough by
    // itself.
    const struct {
        const char* name;
        bool ignore;
        bool modal;
        BOOL enabled;
    } cases[] = {
        {"ignore flag", true, false, TRUE},
        {"modal dialog", false, true, TRUE},
        {"window disabled", false, false, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three states are set in each pass, so nothing carries over from the case before.
        doc.SetIgnoreAutoSave(c.ignore);
        host.modalOpen = c.modal;
        host.enabled = c.enabled;
        doc.AutoSave();
        EXPECT_TRUE(Files().empty());
    }
}

TEST_F(AutoSaveTest, AnOlderSettingNamingAFileBecomesItsFolder)
{
    // A file in the older naming, built from the setting's file name with a number and a second
    // .kzb. The first autosave removes it but leaves keep.kzb alone.
    ASSERT_TRUE(WriteFileAtomically(Folder() + "自動保存.kzb1.kzb"_sj, "old"));
    ASSERT_TRUE(WriteFileAtomically(Folder() + "keep.kzb", "keep"));
    app.m_strAutoSavePath = Folder() + "自動保存.kzb"_sj;
    doc.AutoSave();
    EXPECT_EQ(app.m_strAutoSavePath, Folder());
    // In byte order the ASCII name comes before the Japanese one.
    EXPECT_EQ(Files(), (std::vector<CString>{"keep.kzb", "自動保存_20261215093000.kzb"_sj}));
    // The next one goes into the folder the setting now names.
    clock.now.wSecond = 1;
    doc.AutoSave();
    EXPECT_TRUE(FileExistsAt(Folder() + "自動保存_20261215093001.kzb"_sj));
}

} // namespace

namespace {

// The child of the test below: saves a large document over one file until
// it is killed. Runs only when that test starts it.
TEST(DocumentSaveChild, SavesUntilKilled)
{
    // Without the variable, as in an ordinary run of the whole suite, the test is skipped;
    // otherwise the endless loop below would never let the suite finish.
    const QByteArray target = qgetenv("BRINKELT_SAVE_LOOP_TARGET");
    if (target.isEmpty())
        GTEST_SKIP() << "started only by KilledSaves";
    qelApp app;
    DocumentAppSetup setup(app, FromQString(qEnvironmentVariable("BRINKELT_ROOT")));
    qelDocument doc;
    doc.OnNewDocument();
    kzb::GenerateOptions options;
    // Many objects on three pages make a save take longer, which gives the kill a better chance of
    // landing inside one.
    options.objects = 400;
    options.pages = 3;
    kzb::Generate(doc, options);
    const CString path = FromQString(QString::fromLocal8Bit(target));
    for (int round = 0;; ++round) {
        // Each round changes the document before saving. The remainder keeps the argument between
        // 0 and 999 however long the loop runs.
        AddRect(doc, round % 1000);
        ASSERT_TRUE(doc.DoSave(path));
        std::printf("saved %d\n", round);
        // Standard output is a pipe here and would be buffered. Without the flush the parent could
        // wait long for the word it looks for.
        std::fflush(stdout);
    }
}

TEST(DocumentSave, AKilledSaveAlwaysLeavesAFileThatOpens)
{
    GuiApp();
    FreshDataRoot root;
    const CString target = root.path() + "/killed.kzb";
    // Milliseconds between the first reported save and the kill, varied to hit different stages of
    // a later save. The target stays in place between passes, so later children start by saving
    // over it.
    for (int delay : {0, 30, 90, 200}) {
        SCOPED_TRACE(delay);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRINKELT_SAVE_LOOP_TARGET", QString::fromStdString(NativePath(target)));
        env.insert("BRINKELT_ROOT", QString::fromStdString(NativePath(root.path())));
        child.setProcessEnvironment(env);
        // The child is this same test program, filtered down to the one looping test and told its
        // target and root through the environment.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=DocumentSaveChild.SavesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        // The first save stands before the child is killed in a later one.
        while (!child.readAllStandardOutput().contains("saved") && child.state() == QProcess::Running)
            child.waitForReadyRead(60000);
        // A child that ended by itself, for instance on a failed save, would make the kill
        // meaningless.
        ASSERT_EQ(child.state(), QProcess::Running);
        QThread::msleep(delay);
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up.
        kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        kvoDocument doc;
        EXPECT_TRUE(doc.OnOpenDocument(target)) << doc.GetErrorMessage().GetString();
        // Generation asked for three pages, so a file that opens but lost pages fails here.
        EXPECT_GE(doc.GetCanvas()->GetPageCount(), 3);
    }
}

} // namespace
