// The paper settings (用紙の設定), the map dialog with its map program
// (zovazeを起動) and the PDF page import (PDFから画像挿入) in the main window;
// the PDF paste guide.
#include "AppTestSupport.h"
#include "DocumentTestSupport.h"
#include "GuiApp.h"
#include "PdfFixtures.h"

#include "app/CCreateMapDlg.h"
#include "app/CdlgPdfHelp.h"
#include "app/qelMainFrame.h"
#include "app/qelPaperFormDialog.h"
#include "app/qelView.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "output/PictureEditModal.h"
#include "output/dlgPictureEdit.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ShellOpen.h"
#include "resources/MainMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Items by id anywhere in a window: the paper dialog keeps its items in
// group boxes.
template <typename W>
W* Item(QWidget* window, int id)
{
    // Searches the whole widget tree and takes the first match. The type counts as well as the id:
    // a label with the wanted id is not found when a button is asked for, and the result is then
    // null.
    for (W* w : window->findChildren<W*>())
        if (GetDlgCtrlID(w) == id)
            return w;
    return nullptr;
}

// Drives the main window's modal dialogs. A test puts a handler into answers under a window title,
// then runs a command that blocks; the timer finds the active modal window, notes its title in
// seen and calls the handler. A title without a handler is only noted, so something else has to
// close that dialog or the command does not return.
class FrameDialogs : public ::testing::Test {
protected:
    FrameDialogs() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        frame->resize(1024, 768);
        frame->show();
        view = frame->GetActiveKvoView();
        // Modal windows are answered by title as they come up.
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Ticks that arrive while a handler is still running are dropped, so a handler is not
            // entered a second time from a loop it started itself.
            if (!modal || busy)
                return;
            busy = true;
            seen << modal->windowTitle();
            // Looked up with find because indexing the map would add an empty function for an
            // unknown title, and calling that throws.
            if (auto it = answers.find(modal->windowTitle()); it != answers.end())
                it->second(modal);
            busy = false;
        });
        timer->start(20);
    }
    ~FrameDialogs() override
    {
        delete timer;
        // The hooks outlive the test, while the lambdas set by the tests refer to their local
        // variables. Left in place, a later start would write into variables that are gone.
        SetShellOpenHook({});
        SetStartProgramHook({});
    }
    kvoPaper* Page() { return frame->GetAppDocument()->GetCanvas()->GetCurrentPage(); }
    // Puts the size straight on the page without the dialog. Units are tenths of a millimetre:
    // 2100 by 2970 is shown as 210mm × 297mm.
    void SetPage(int cx, int cy)
    {
        const RECT r{0, 0, cx, cy};
        Page()->SetPaperRect(&r);
    }
    QStringList Messages() const
    {
        QStringList out;
        for (const CString& t : messages.texts)
            out << ToQString(t);
        return out;
    }
    // Static so that handlers without a capture can call it. The assertion leaves only this
    // helper: a missing button fails the test, but the calling handler goes on.
    static void Click(QWidget* window, int id)
    {
        QPushButton* b = Item<QPushButton>(window, id);
        ASSERT_TRUE(b) << "button " << id;
        b->click();
    }

    // setup is constructed from app and root, so it must stay declared after them.
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    FileDialogScript files;
    qelMainFrame* frame = nullptr;
    qelView* view = nullptr;
    QTimer* timer = nullptr;
    bool busy = false;
    QStringList seen;
    std::map<QString, std::function<void(QWidget*)>> answers;
};

TEST_F(FrameDialogs, ThePaperDialogSelectsTheSizeThatMatchesExactly)
{
    // An index of -1 means no entry is selected. The last row is one tenth of a millimetre off a
    // listed size: 2969 must not match 2970, and its text reads 296mm because the fraction is cut,
    // not rounded.
    const struct {
        int cx, cy, index;
        const char* text;
    } cases[] = {{2100, 2970, 4, "210mm × 297mm"}, {2000, 3000, -1, "200mm × 300mm"},
                 {5150, 3640, 7, "515mm × 364mm"}, {2969, 4200, -1, "296mm × 420mm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << " x " << c.cy);
        SetPage(c.cx, c.cy);
        qelPaperFormDialog dialog(frame);
        dialog.SetView(view);
        // Initialize fills the items from the view's page, so SetView has to come first. The
        // dialog is not run modally here.
        ASSERT_TRUE(dialog.Initialize());
        EXPECT_EQ(Item<QComboBox>(&dialog, IDC_PAPER_SIZE)->currentIndex(), c.index);
        EXPECT_EQ(Item<QLabel>(&dialog, IDC_PAPER_SIZE_TEXT)->text(), QString::fromUtf8(c.text));
    }
    qelPaperFormDialog none(frame);
    EXPECT_FALSE(none.Initialize()) << "no view";
}

TEST_F(FrameDialogs, PaperSettingsAskBeforeResizingAndApplyTheNewPage)
{
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_PAPER_SETTINGS));
    SetPage(2100, 2970);
    // Cleared so that the modified flag checked at the end can only come from the command.
    frame->GetAppDocument()->SetModifiedFlag(FALSE);
    bool stayedAfterCancel = false;
    // Used in order: the first OK in the dialog is answered with Cancel, the second with OK.
    messages.answers = {IDCANCEL, IDOK};
    answers[QStringLiteral("用紙の設定")] = [&](QWidget* d) {
        auto* combo = Item<QComboBox>(d, IDC_PAPER_SIZE);
        combo->setCurrentIndex(3);
        // Setting the index from code does not send activated, which Qt keeps for a choice by the
        // user, so the test sends it itself.
        emit combo->activated(3);
        EXPECT_EQ(Item<QLabel>(d, IDC_PAPER_SIZE_TEXT)->text(), QStringLiteral("420mm × 297mm"));
        Click(d, IDOK);
        // Read between the two presses: declining the question must leave the dialog up, and the
        // next OK closes it.
        stayedAfterCancel = d->isVisible();
        Click(d, IDOK);
    };
    frame->OnCommand(ID_PAPER_SETTINGS);
    EXPECT_TRUE(stayedAfterCancel);
    // Two texts, one for each press of OK: declining once does not silence the question.
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(Messages()[0], QStringLiteral("サイズを変更するとレイアウトはくずれます。\r\n実行しますか？"));
    EXPECT_EQ(Page()->GetPaperSize(), CSize(4200, 2970));
    EXPECT_TRUE(frame->GetAppDocument()->IsModified());
    // The working area is 1.25 times the page each way.
    EXPECT_EQ(view->GetViewport()->m_minMarginX, 5250);
    EXPECT_EQ(view->GetViewport()->m_minMarginY, 3712);
}

TEST_F(FrameDialogs, TheSameSizeAgainAsksNothingAndChangesNothing)
{
    SetPage(2100, 2970);
    qelPaperFormDialog dialog(frame);
    dialog.SetView(view);
    ASSERT_TRUE(dialog.Initialize());
    // Entry 4 is 210mm × 297mm, the size the page already has, so choosing it must not count as a
    // change.
    dialog.OnSelectSize(4);
    dialog.OnOK();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(dialog.IsChanged());

    // The print-background flag alone is a change, kept on the page.
    const bool before = Page()->HasFlags(KVO_PAPER_PRINT_BACKGROUND);
    qelPaperFormDialog again(frame);
    again.SetView(view);
    ASSERT_TRUE(again.Initialize());
    auto* printBack = Item<QCheckBox>(&again, IDC_PAPER_PRINT_BACK);
    EXPECT_EQ(printBack->isChecked(), before);
    // Turned to the opposite of what the page had, so the test does not depend on the default.
    printBack->setChecked(!before);
    again.OnOK();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(again.IsChanged());
    // HasFlags is compared with FALSE first, so any non-zero result counts as set.
    EXPECT_EQ(Page()->HasFlags(KVO_PAPER_PRINT_BACKGROUND) != FALSE, !before);
    EXPECT_EQ(Page()->GetPaperSize(), CSize(2100, 2970));
}

TEST_F(FrameDialogs, TheBlankDocumentButtonRunsThePaperDialog)
{
    // The fixture switched the start screen off; this command is tested with it on.
    app.m_bShowStartScreen = TRUE;
    answers[QStringLiteral("用紙の設定")] = [](QWidget* d) { Click(d, IDCANCEL); };
    frame->OnCommand(32972);
    EXPECT_TRUE(seen.contains(QStringLiteral("用紙の設定")));
    EXPECT_FALSE(frame->GetAppDocument()->IsModified()) << "cancelled: nothing changed";
}

TEST_F(FrameDialogs, WithoutAMapProgramTheUserIsToldToInstallIt)
{
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_START_MAP_PROGRAM));
    std::vector<CString> started;
    // Takes the place of the real start: it notes the program and reports success, so nothing is
    // launched.
    SetStartProgramHook([&](const CString& program, const std::vector<CString>&) {
        started.push_back(program);
        return TRUE;
    });
    answers[QStringLiteral("地図を作成")] = [](QWidget* d) { Click(d, IDC_MAP_PROGRAM); };
    frame->OnMapProgram();
    EXPECT_TRUE(seen.contains(QStringLiteral("地図を作成")));
    EXPECT_EQ(Messages(), QStringList{"zovazeが起動できません。\nzovazeをインストールしてください。"});
    // Without an installation the start is not even tried; the message comes instead.
    EXPECT_TRUE(started.empty());

    // Installed in the map program's folder: started, nothing said.
    const CString folder = root.path() + "/zovaze";
    CreateFolderTree(folder);
    QFile program(ToQString(folder) + "/ZOVAZE.EXE");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The hook receives the start, so this script itself does not run.
    program.write("#!/bin/sh\nexit 0\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quentrel\\Common\\Setup\\Folder", KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // The value holds the folder alone; the program's file name is added by the code under test.
    // The length given for a string value includes the closing zero, hence the + 1.
    RegSetValueEx(key, "Zovaze", REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()),
                  DWORD(folder.GetLength() + 1));
    RegCloseKey(key);
    // The recorder still holds the text of the first run, which would hide whether the second one
    // said anything.
    messages.texts.clear();
    frame->OnMapProgram();
    EXPECT_TRUE(messages.texts.empty());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], folder + "/ZOVAZE.EXE");

    // Closing the dialog any other way starts nothing.
    answers[QStringLiteral("地図を作成")] = [](QWidget* d) { static_cast<QDialog*>(d)->reject(); };
    frame->OnMapProgram();
    // Still the one start from the run before.
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(FrameDialogs, TheMapDialogReadsItsPagesFromTheSettingsBesideTheProgram)
{
    app.m_strAppFolder = root.path() + "/program";
    CreateFolderTree(app.m_strAppFolder);
    QFile ini(ToQString(app.m_strAppFolder) + "/Brinkelt.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The first address has = and & in its query, so the line must be split at its first = and the
    // rest kept whole.
    ini.write("[URL]\r\nAREACUTTER_URL=https://maps.example.test/cut?a=1&b=2\r\n"
              "AREACUTTERSERVICE_URL=https://maps.example.test/about\r\n");
    ini.close();
    std::vector<CString> opened;
    SetShellOpenHook([&](const CString& target) {
        opened.push_back(target);
        return TRUE;
    });
    // Without an installation the description is the settings' page.
    CCreateMapDlg dialog(frame);
    EXPECT_EQ(dialog.GetServicePage(), CString("https://maps.example.test/cut?a=1&b=2"));
    EXPECT_EQ(dialog.GetServiceDescription(), CString("https://maps.example.test/about"));
    // Queued before DoModal blocks and delivered once the dialog's loop runs. The dialog is the
    // context object, so the call is dropped if the dialog is gone by then.
    QTimer::singleShot(0, &dialog, [&] { Click(&dialog, IDC_MAP_WEB); });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(opened, std::vector<CString>{"https://maps.example.test/cut?a=1&b=2"});
}

TEST_F(FrameDialogs, TheMapDialogOpensTheServicePagesThroughTheDesktop)
{
    std::vector<CString> opened;
    // Reports that opening failed, to show that the result of the dialog does not depend on it.
    SetShellOpenHook([&](const CString& target) {
        opened.push_back(target);
        return FALSE;
    });
    // With an installation folder set, the description is the help page below that folder.
    SeedString(HKEY_LOCAL_MACHINE, "Directories", "InstallDir", root.path() + "/install");
    CCreateMapDlg dialog(frame);
    EXPECT_EQ(dialog.GetServiceDescription(), root.path() + "/install/help/chizu/chizu.html");
    // The link leaves the dialog up; the web button closes it with 1 even
    // when the page would not open.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.OnServiceLink();
        EXPECT_TRUE(dialog.isVisible());
        Click(&dialog, IDC_MAP_WEB);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    // Two openings in the order of the actions: the link's description first, then the web
    // button's page.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], dialog.GetServiceDescription());
    EXPECT_EQ(opened[1], dialog.GetServicePage());
}

TEST_F(FrameDialogs, APdfThatMayNotBeCopiedIsRefusedAndAProtectedOneReachesThePictureEditor)
{
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_INSERT_PDF_IMAGE));
    const QString dir = ToQString(root.path()) + "/pdf";
    QDir().mkpath(dir);
    ASSERT_TRUE(pdffix::WritePdf(dir + "/plain.pdf"));
    // user.pdf cannot be opened without its password. noprint.pdf opens without one, but its
    // permissions forbid printing, and that alone is enough for the import to refuse it.
    ASSERT_TRUE(pdffix::Encrypt(dir + "/plain.pdf", dir + "/user.pdf", "secret", "owner"));
    ASSERT_TRUE(pdffix::Encrypt(dir + "/plain.pdf", dir + "/noprint.pdf", "", "owner", {"--print=none"}));

    files.answers = {FromQString(dir + "/noprint.pdf")};
    frame->OnCommand(ID_INSERT_PDF_IMAGE);
    EXPECT_EQ(Messages(), QStringList{"非対応の文書、もしくは権限がないため読み込みを実行できません。"});
    ASSERT_EQ(files.calls.size(), 1u);
    EXPECT_EQ(files.calls[0].title, "PDFファイルを開く"_sj);
    // The refusal comes before the page dialog, so that title must not have been seen.
    EXPECT_FALSE(seen.contains(QStringLiteral("PDFを読み込む")));

    CString edited;
    // Called in place of running the editor's dialogs modally. It notes the source file and
    // cancels, so the test shows that the import reaches the editor, not that a picture lands on
    // the page.
    PictureEditRunner old = SetPictureEditRunner([&](QDialog* d) {
        if (auto* editor = qobject_cast<dlgPictureEdit*>(d)) {
            // Copied while the editor exists, since the temporary picture is expected to be gone
            // after the command.
            edited = editor->GetSourceFile();
            editor->EndDialog(IDCANCEL);
        } else if (auto* modal = qobject_cast<CPictureEditModal*>(d)) {
            modal->EndDialog(IDCANCEL);
        }
    });
    answers[QStringLiteral("パスワード")] = [](QWidget* d) {
        // The user password given to Encrypt above; the owner password is not needed to go on.
        Item<QLineEdit>(d, 1378)->setText("secret");
        Click(d, 1379);
    };
    answers[QStringLiteral("PDFを読み込む")] = [](QWidget* d) {
        Click(d, 1368);
        Click(d, 1366);
    };
    messages.texts.clear();
    files.answers = {FromQString(dir + "/user.pdf")};
    frame->OnCommand(ID_INSERT_PDF_IMAGE);
    // Put back before edited goes out of scope, because the runner holds a reference to it.
    SetPictureEditRunner(old);
    EXPECT_TRUE(seen.contains(QStringLiteral("パスワード")));
    EXPECT_TRUE(seen.contains(QStringLiteral("PDFを読み込む")));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("/").toStdString();
    EXPECT_FALSE(edited.IsEmpty()) << "the picture editor ran";
    // The temporary pictures must be removed even though the editor was cancelled.
    const QStringList left = QDir(ToQString(GetTempPath())).entryList({"_Brinkelt_temp_PDFImage*"});
    EXPECT_TRUE(left.isEmpty()) << left.join(" ").toStdString();
    // The folder is remembered for next time.
    EXPECT_EQ(app.m_strOpenPdfFileFolder, FromQString(dir));
}

} // namespace

namespace {

// Guides of two pages and one, in a folder of the test's own.
class PdfPasteHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiApp();
        const QString base = dir.path();
        for (const char* guide : {"EditHelp", "NoEditHelp"})
            QDir(base).mkpath(guide);
        // Much taller than the 300 pixel viewer used below, so there is something to scroll.
        Picture(base + "/EditHelp/one.png", QSize(200, 1000));
        Picture(base + "/EditHelp/two.png", QSize(100, 100));
        Picture(base + "/NoEditHelp/mono.png", QSize(100, 100));
        // One file name a line in showing order. The blank line and the one leading to the parent
        // folder are there to be skipped: four lines, two pages.
        Write(base + "/EditHelp/info.txt", "one.png\r\n\r\ntwo.png\r\n../outside.png\r\n");
        Write(base + "/NoEditHelp/info.txt", "mono.png\r\n");
    }
    // The hook is shared by the whole process and may refer to a finished test's variables.
    void TearDown() override { SetStartProgramHook({}); }
    static void Picture(const QString& path, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(path));
    }
    static void Write(const QString& path, const char* text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, so the text is on disk before a dialog
        // reads it.
        f.write(text);
    }
    CString Root() const { return FromQString(dir.path()); }

    QTemporaryDir dir;
    MessageRecorder messages;
};

TEST_F(PdfPasteHelp, PagesOfEachGuideAreShownInTheirListsOrder)
{
    // The constructor already selects the first guide, EditHelp, and shows its first page.
    CdlgPdfHelp help(nullptr, Root());
    auto* label = Item<QLabel>(&help, IDC_PDFHELP_PAGE);
    auto* back = Item<QPushButton>(&help, IDC_PDFHELP_BACK);
    auto* next = Item<QPushButton>(&help, IDC_PDFHELP_NEXT);
    ASSERT_TRUE(label && back && next);
    // The line that leads out of the guide's folder is no page.
    EXPECT_EQ(help.GetPageCount(), 2);
    EXPECT_EQ(label->text(), "1/2");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(help.GetShownFile(), Root() + "/EditHelp/one.png");
    next->click();
    EXPECT_EQ(label->text(), "2/2");
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(help.GetShownFile(), Root() + "/EditHelp/two.png");

    // Switching guides starts at page one again, although the first guide stood on its second
    // page.
    help.SelectGuide(1);
    EXPECT_EQ(label->text(), "1/1");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(help.GetShownFile(), Root() + "/NoEditHelp/mono.png");

    // A folder without guides gives an empty dialog with both numbers at 0 rather than a failure.
    CdlgPdfHelp empty(nullptr, Root() + "/missing");
    EXPECT_EQ(Item<QLabel>(&empty, IDC_PDFHELP_PAGE)->text(), "0/0");
    EXPECT_FALSE(Item<QPushButton>(&empty, IDC_PDFHELP_NEXT)->isEnabled());
}

TEST_F(PdfPasteHelp, TheViewerScrollsATallPictureByFiftyPixelsANotch)
{
    CdlgInfoImage viewer;
    viewer.resize(300, 300);
    viewer.show();
    ASSERT_TRUE(viewer.LoadPicture(Root() + "/EditHelp/one.png"));
    // Lets the resize and layout take effect first, so the scroll bar has its range when the wheel
    // event comes.
    QApplication::processEvents();
    // Qt counts 120 for a notch and a negative value turns downwards: -240 is two notches, so 2 ×
    // 50 gives the 100 expected below.
    QWheelEvent down(QPointF(10, 10), viewer.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a scroll area receives its wheel events.
    QApplication::sendEvent(viewer.viewport(), &down);
    EXPECT_EQ(viewer.verticalScrollBar()->value(), 100);
    EXPECT_FALSE(viewer.LoadPicture(CString()));
}

TEST_F(PdfPasteHelp, ThePaintButtonStartsTheProgramTheSettingsName)
{
    // This fixture has no program object, so the test makes its own for the settings.
    qelApp app;
    FreshDataRoot root;
    DocumentAppSetup setup(app, root.path());
    std::vector<CString> started;
    SetStartProgramHook([&](const CString& program, const std::vector<CString>&) {
        started.push_back(program);
        return TRUE;
    });
    CdlgPdfHelp help(nullptr, Root());
    Item<QPushButton>(&help, IDC_PDFHELP_PAINT)->click();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "ペイントの呼び出しに失敗しました"_sj);

    // Written while the dialog is already open: the button must read the setting when clicked, not
    // when the dialog is built.
    app.WriteProfileString(CdlgPdfHelp::kPaintSection, CdlgPdfHelp::kPaintEntry, "/bin/true");
    Item<QPushButton>(&help, IDC_PDFHELP_PAINT)->click();
    EXPECT_EQ(started, std::vector<CString>{"/bin/true"});
    // Still the one message from the first click.
    EXPECT_EQ(messages.texts.size(), 1u);
}

} // namespace
