// The help menu: the manual opens with the desktop's PDF application, the
// web pages with its browser (the command line built from the browser's
// desktop entry), each failure with its message; the about box shows the
// installed version.
#include "DocumentTestSupport.h"
#include "GuiApp.h"
#include "HelpTestSupport.h"

#include "app/CAboutDlg.h"
#include "app/qelCmdTarget.h"
#include "app/qelHelp.h"
#include "app/qelMainFrame.h"
#include "app/qelView.h"
#include "controls/nqToolBar.h"
#include "platform/ui/ControlId.h"
#include "resources/HelpIds.h"
#include "resources/MainMenu.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const char* const kUrl = "https://example.jp/support/?q=1&r=2";

// Turns the arguments into UTF-8 strings, so that they can be compared with the literals in the
// tables and are readable when a check fails.
std::vector<std::string> Utf8(const std::vector<CString>& args)
{
    std::vector<std::string> out;
    for (const CString& a : args)
        out.push_back(ToQString(a).toStdString());
    return out;
}

// Gives each test a fresh data root, a desktop of its own with programs, entries and defaults, and
// a recorder for messages. No main window is needed: the tests call the help functions directly.
class WebPages : public ::testing::Test {
protected:
    FreshDataRoot root;
    TestDesktop desktop;
    MessageRecorder messages;
};

TEST_F(WebPages, TheBrowserEntrysCommandLineTakesTheAddress)
{
    const QString stub = desktop.Program("browser", "#!/bin/sh\n");
    // Has a space in its name for the last row, where the quotes in the command line must keep it
    // together.
    desktop.Program("browser two", "#!/bin/sh\n");
    desktop.Default("text/html", "web.desktop");
    const std::string u = kUrl;
    // Each row gives a command line, extra lines for the entry and the arguments expected after
    // the program. In the row with %i %c 100%% %u, %i becomes the two arguments --icon and web, %c
    // the name Stub, %% a single percent sign and %u the address. Without an icon %i leaves
    // nothing behind, not even an empty argument, and %f takes the address as %u does.
    const struct {
        const char* exec;
        const char* more;
        std::vector<std::string> args;
    } cases[] = {
        {"browser", "", {u}},                                     // no file code: appended
        {"browser %u", "", {u}},
        {"browser \"%u\"", "", {u}},                              // quoted: still one argument
        {"browser --new-window %U --private", "", {"--new-window", u}},  // what follows the code goes
        {"browser -nohome %u", "", {u}},                          // cut before -nohome, then appended
        {"browser --home-nohome", "", {"--home", u}},
        {"browser --url=%u", "", {"--url=" + u}},
        {"browser %i %c 100%% %u", "Icon=web\n", {"--icon", "web", "Stub", "100%", u}},
        {"browser %i %f", "", {u}},                               // no icon: %i goes
        {"\"browser two\" %u", "", {u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        // The short name is replaced by the full path of the stub, inside quotes too. The same
        // entry is rewritten for each row, so it has to be read again at each opening.
        desktop.Entry("web.desktop", QString(c.exec).replace("browser", desktop.Bin() + "/browser"), c.more);
        // Catches the start instead of letting it happen. A new one for each row keeps the count
        // at one.
        StartCapture capture;
        EXPECT_TRUE(OpenUrl(kUrl));
        ASSERT_EQ(capture.calls.size(), 1u);
        // Compares the last part of the path only, since the folder belongs to this run; the row
        // with "two" is the one that names the other stub.
        EXPECT_EQ(ToQString(capture.calls[0].program).section('/', -1).toStdString(),
                  std::string(c.exec).find("two") != std::string::npos ? "browser two" : "browser");
        EXPECT_EQ(Utf8(capture.calls[0].args), c.args);
    }
    EXPECT_TRUE(messages.texts.empty());
    (void)stub;
}

TEST_F(WebPages, EachFailureHasItsMessage)
{
    desktop.Program("runs", "#!/bin/sh\n");
    // The last argument withholds the right to execute, so this file is found but cannot be
    // started.
    desktop.Program("notexec", "#!/bin/sh\n", false);
    // May be executed, but its content is neither a script with an interpreter line nor a program.
    desktop.Program("garbage", "just text\n");
    const QString bin = desktop.Bin();
    // The rows follow the way to a start: a default entry that can be used, a program that is
    // found, a file that can run, and the start itself. Each stage has its own message. starts is
    // what the captured start reports back.
    const struct {
        const char* what;
        QString defaultIds;   // empty: no default browser
        QString exec;
        BOOL starts;
        const char* message;
    } cases[] = {
        {"no default browser", "", "", TRUE, "ＷＥＢブラウザがインストールされていないため、\r\nページを表示できません。"},
        {"default not installed", "gone.desktop", "", TRUE,
         "ＷＥＢブラウザがインストールされていないため、\r\nページを表示できません。"},
        {"entry without a closed quote", "web.desktop", "\"" + bin + "/runs %u", TRUE,
         "ＷＥＢブラウザがインストールされていないため、\r\nページを表示できません。"},
        {"program missing on the PATH", "web.desktop", "no-such-browser-here %u", TRUE,
         "ＷＥＢブラウザが見つからないため、\r\nページを表示できません。"},
        {"program missing", "web.desktop", bin + "/gone %u", TRUE,
         "ＷＥＢブラウザが見つからないため、\r\nページを表示できません。"},
        {"its folder missing", "web.desktop", bin + "/nofolder/browser %u", TRUE,
         "ＷＥＢブラウザが見つからないため、\r\nページを表示できません。"},
        {"not executable", "web.desktop", bin + "/notexec %u", TRUE,
         "ＷＥＢブラウザが破損しているため、\r\nページを表示できません。"},
        {"no program inside", "web.desktop", bin + "/garbage %u", TRUE,
         "ＷＥＢブラウザが破損しているため、\r\nページを表示できません。"},
        {"the start fails", "web.desktop", bin + "/runs %u", FALSE,
         "メモリまたはリソースが不足しているため、\r\nページを表示できません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the default of the row before, so that a row without one really has none.
        QFile::remove(desktop.Path("data/applications/mimeapps.list"));
        if (!c.defaultIds.isEmpty())
            desktop.Default("text/html", c.defaultIds);
        desktop.Entry("web.desktop", c.exec);
        StartCapture capture;
        // Makes the captured start fail in the last row, the only one that gets that far.
        capture.started = c.starts;
        // The recorder is shared by the rows, so it is emptied to check for exactly one message in
        // each.
        messages.texts.clear();
        EXPECT_FALSE(OpenUrl(kUrl));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], CStringFromUtf8(c.message));
        // The other failures are found before any start is tried, so the capture stays empty; the
        // last row has one failed try.
        EXPECT_EQ(capture.calls.size(), c.starts ? 0u : 1u);
    }
}

// A real start: the stub writes each argument it got on a line of its own.
TEST_F(WebPages, AnAddressIsOneArgumentAndStartsNothingElse)
{
    const QString out = desktop.Path("args.txt");
    const QString pwned = desktop.Path("pwned");
    // Writes the number of arguments first, so an address split in two would show as 2 even if its
    // parts looked right.
    desktop.Program("browser", ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + "'\n").toUtf8());
    desktop.Default("text/html", "web.desktop");
    desktop.Entry("web.desktop", desktop.Bin() + "/browser %u");
    // Holds a semicolon, both kinds of quote, $( ) and backticks. If a shell read any of it as a
    // command, the file named by pwned would appear.
    const QString url = "http://example.jp/?a=1;touch " + pwned + ";$(touch " + pwned + ")'\"`touch " + pwned + "`";
    // No capture here: the stub runs as a real process.
    ASSERT_TRUE(OpenUrl(FromQString(url)));
    QElapsedTimer t;
    t.start();
    // OpenUrl does not wait for the program, so the test waits up to 20 seconds for the stub's
    // file.
    while (!QFile::exists(out) && t.elapsed() < 20000)
        QThread::msleep(50);
    // The shell creates the file before printf fills it, so its presence does not mean it is
    // complete. The pause also gives a stray touch time to show.
    QThread::msleep(200);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "1\n" + url + "\n");
    EXPECT_FALSE(QFile::exists(pwned));
}

TEST_F(WebPages, AddressesComeFromTheIniBesideTheProgram)
{
    const CString folder = FromQString(desktop.Path("prog")) + "/";
    QDir().mkpath(desktop.Path("prog"));
    // Without an ini file the address is empty.
    EXPECT_EQ(ReadWebAddress(folder, kSupportUrlKey), CString());
    // Three kinds of value: a web address is kept as it is, a relative path is taken from the
    // program's folder, and an absolute path stands by itself. Both paths become file addresses,
    // with the space written as %20.
    desktop.Write("prog/Brinkelt.ini", "[URL]\nPRODUCT_URL=https://example.jp/product\n"
                                       "SUPPORT_URL=help/support.html\nMAKER_URL=/srv/pages/top page.html\n");
    EXPECT_EQ(ReadWebAddress(folder, kProductUrlKey), CString("https://example.jp/product"));
    EXPECT_EQ(ToQString(ReadWebAddress(folder, kSupportUrlKey)), "file://" + desktop.Path("prog/help/support.html"));
    EXPECT_EQ(ReadWebAddress(folder, kMakerUrlKey), CString("file:///srv/pages/top%20page.html"));

    // The support page as the start screen and the menu open it.
    desktop.Default("text/html", "web.desktop");
    desktop.Program("browser", "#!/bin/sh\n");
    desktop.Entry("web.desktop", desktop.Bin() + "/browser %u");
    StartCapture capture;
    // The ini names a relative path, so the browser must be given the finished file address.
    OpenSupportPage(folder);
    ASSERT_EQ(capture.calls.size(), 1u);
    EXPECT_EQ(ToQString(capture.calls[0].args.at(0)), "file://" + desktop.Path("prog/help/support.html"));
    // No address set: nothing starts.
    desktop.Write("prog/Brinkelt.ini", "[URL]\n");
    OpenSupportPage(folder);
    // Still the one start from before: an empty address ends in a message without the browser
    // being tried.
    EXPECT_EQ(capture.calls.size(), 1u);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "ページを表示できません。"_sj);
}

TEST(ExecLines, SplitByTheDesktopEntryQuotingRules)
{
    const struct {
        const char* line;
        bool ok;
        std::vector<std::string> args;
    } cases[] = {
        {"a b  c", true, {"a", "b", "c"}},
        {"\"/opt/my browser/run\" %u", true, {"/opt/my browser/run", "%u"}},
        {R"("say \"hi\" \$HOME \\ \`x\`" end)", true, {R"(say "hi" $HOME \ `x`)", "end"}},
        {"'single quoted' x", true, {"single quoted", "x"}},
        {"a\\ b", true, {"a b"}},
        {"\"open", false, {}},
        {"'open", false, {}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<CString> args;
        EXPECT_EQ(SplitExecLine(c.line, args), c.ok ? TRUE : FALSE);
        // After a failure the list is not looked at; its content is not part of what is tested.
        if (c.ok)
            EXPECT_EQ(Utf8(args), c.args);
    }
}

class Manual : public ::testing::Test {
protected:
    FreshDataRoot root;
    TestDesktop desktop;
    MessageRecorder messages;
};

TEST_F(Manual, OpensWithThePdfApplicationOfTheDesktop)
{
    QDir().mkpath(desktop.Path("install/help"));
    // The file exists only below install, while the first path expected is below prog: ManualPath
    // names a place without checking that the manual is there.
    desktop.Write("install/help/Brinkelt.pdf", "%PDF-1.4\n%%EOF\n");
    const CString appFolder = FromQString(desktop.Path("prog/"));
    // No installer: the program's own folder.
    EXPECT_EQ(ToQString(ManualPath(appFolder)), desktop.Path("prog/help/Brinkelt.pdf"));
    // Once an installation folder is set, it goes before the program's own folder.
    SeedString(HKEY_LOCAL_MACHINE, "Directories", "InstallDir", FromQString(desktop.Path("install")));
    const CString manual = ManualPath(appFolder);
    EXPECT_EQ(ToQString(manual), desktop.Path("install/help/Brinkelt.pdf"));

    desktop.Program("viewer", "#!/bin/sh\n");
    desktop.Default("application/pdf", "pdf.desktop");
    // What follows the file code stays here: --fullscreen is still passed, unlike for the web
    // pages, where the rest of the line is dropped.
    desktop.Entry("pdf.desktop", desktop.Bin() + "/viewer --page 1 %f --fullscreen");
    StartCapture capture;
    EXPECT_TRUE(ShellOpenFile(manual));
    ASSERT_EQ(capture.calls.size(), 1u);
    EXPECT_EQ(ToQString(capture.calls[0].program), desktop.Bin() + "/viewer");
    EXPECT_EQ(Utf8(capture.calls[0].args),
              (std::vector<std::string>{"--page", "1", ToQString(manual).toStdString(), "--fullscreen"}));
    // An entry without a file code gets the file at its end.
    desktop.Entry("pdf.desktop", desktop.Bin() + "/viewer");
    EXPECT_TRUE(ShellOpenFile(manual));
    ASSERT_EQ(capture.calls.size(), 2u);
    EXPECT_EQ(Utf8(capture.calls[1].args), (std::vector<std::string>{ToQString(manual).toStdString()}));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(Manual, FailuresGiveTheirMessages)
{
    // A working viewer is set up first, so the first two failures can only come from the missing
    // file.
    desktop.Program("viewer", "#!/bin/sh\n");
    desktop.Default("application/pdf", "pdf.desktop");
    desktop.Entry("pdf.desktop", desktop.Bin() + "/viewer %f");
    QDir().mkpath(desktop.Path("help"));
    desktop.Write("help/Brinkelt.pdf", "%PDF-1.4\n%%EOF\n");
    StartCapture capture;
    // Opening through xdg-open would leave the test: only bin on the PATH.
    desktop.OnlyBinOnPath();

    EXPECT_FALSE(ShellOpenFile(FromQString(desktop.Path("help/Missing.pdf"))));
    // A missing folder gives the same message as a missing file.
    EXPECT_FALSE(ShellOpenFile(FromQString(desktop.Path("nohelp/Brinkelt.pdf"))));
    // No application for PDF files and no xdg-open.
    QFile::remove(desktop.Path("data/applications/mimeapps.list"));
    // The manual exists this time, so the message is about the viewer and not about the file.
    EXPECT_FALSE(ShellOpenFile(FromQString(desktop.Path("help/Brinkelt.pdf"))));
    EXPECT_TRUE(capture.calls.empty());
    ASSERT_EQ(messages.texts.size(), 3u);
    EXPECT_EQ(messages.texts[0], "ファイルが見つかりません。"_sj);
    EXPECT_EQ(messages.texts[1], "ファイルが見つかりません。"_sj);
    EXPECT_EQ(messages.texts[2], "PDFビューアが見つからないため、\r\nファイルを表示できません。"_sj);
    // A file we may not read (root reads everything).
    if (geteuid() != 0) {
        // The file can still be found but not read. The PDF default was removed above, yet the
        // message is about access, so reading is checked before an application is looked for.
        QFile::setPermissions(desktop.Path("help/Brinkelt.pdf"), QFileDevice::WriteOwner);
        EXPECT_FALSE(ShellOpenFile(FromQString(desktop.Path("help/Brinkelt.pdf"))));
        ASSERT_EQ(messages.texts.size(), 4u);
        EXPECT_EQ(messages.texts[3], "アクセス権がないため、ファイルを表示できません。"_sj);
    }
}

TEST(AboutBox, ShowsTheInstalledVersionAndSeedsTheBuildsWhereNoneIs)
{
    FreshDataRoot root;
    GuiApp();
    EXPECT_EQ(CAboutDlg::BuildVersion().GetLength(), 8);
    // No version is stored yet, so the build's own is written.
    CAboutDlg::SeedCurrentVersion();
    EXPECT_EQ(qelApp::ReadCurrentVersion(), CAboutDlg::BuildVersion());
    SeedString(HKEY_LOCAL_MACHINE, "VersionInfo", "CurrentVersion", "3.10.204");
    // A version is stored now and must be left alone; only an empty place is filled.
    CAboutDlg::SeedCurrentVersion();
    EXPECT_EQ(qelApp::ReadCurrentVersion(), CString("3.10.204"));

    std::vector<QString> texts;
    // Takes the place of the modal loop: it shows the box, collects its labels, presses OK and
    // returns what DoModal is to report. The runner set before is kept and put back afterwards.
    const auto old = qelView::SetDialogRunner([&](QDialog* d) {
        EXPECT_EQ(GetDlgCtrlID(d), int(IDD_ABOUTBOX));
        EXPECT_EQ(d->windowTitle(), QString("ブリンケルトデザイナー3のバージョン情報"));
        d->show();
        // Goes by id in a fixed order, so the texts can be compared as a list whatever order the
        // labels are found in.
        for (int id : {IDC_ABOUT_NAME, IDC_ABOUT_IJG, IDC_ABOUT_VERSION}) {
            for (QLabel* l : d->findChildren<QLabel*>())
                if (GetDlgCtrlID(l) == id)
                    texts.push_back(l->text());
        }
        QPushButton* ok = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (GetDlgCtrlID(b) == IDOK)
                ok = b;
        EXPECT_NE(ok, nullptr);
        // A plain test instead of an assertion, since an assertion returns nothing and this lambda
        // must return a number.
        if (ok)
            ok->click();
        return d->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);
    // Put back before texts goes out of scope, because the lambda writes into it.
    qelView::SetDialogRunner(old);
    // The last text is the stored version, not the build's.
    EXPECT_EQ(texts, (std::vector<QString>{"ブリンケルトデザイナー3",
                                           "このソフトウェアの一部は、Independent JPEG Group の成果に基づいています。",
                                           "3.10.204"}));
}

// The frame: every help entry and the tool bar's support button are alive,
// and they reach their pages.
class HelpCommands : public ::testing::Test {
protected:
    // Sets up a whole desktop, with a browser and a viewer as defaults, and a program folder with
    // its addresses and manual. The folder is set after the menu is shown, so the commands have to
    // read it when they run.
    HelpCommands() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        app.m_strAppFolder = FromQString(desktop.Path("prog/"));
        QDir().mkpath(desktop.Path("prog/help"));
        desktop.Write("prog/Brinkelt.ini", "[URL]\nPRODUCT_URL=https://example.jp/product\n"
                                           "SUPPORT_URL=https://example.jp/support\nMAKER_URL=https://example.jp/\n");
        desktop.Write("prog/help/Brinkelt.pdf", "%PDF-1.4\n%%EOF\n");
        desktop.Program("browser", "#!/bin/sh\n");
        desktop.Program("viewer", "#!/bin/sh\n");
        desktop.Default("text/html", "web.desktop");
        desktop.Default("application/pdf", "pdf.desktop");
        desktop.Entry("web.desktop", desktop.Bin() + "/browser %u");
        desktop.Entry("pdf.desktop", desktop.Bin() + "/viewer %f");
    }

    FreshDataRoot root;
    TestDesktop desktop;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    qelMainFrame* frame = nullptr;
};

TEST_F(HelpCommands, EveryEntryIsAliveAndReachesItsPage)
{
    // A null arg stands for the manual, whose path is known only once the test's folder exists.
    const struct {
        UINT id;
        const char* arg;
    } cases[] = {
        {ID_HELP_PRODUCT_PAGE, "https://example.jp/product"},
        {ID_HELP_SUPPORT_PAGE, "https://example.jp/support"},
        {ID_HELP_MAKER_PAGE, "https://example.jp/"},
        {ID_HELP_MANUAL, nullptr},
    };
    StartCapture capture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(frame->GetRoute().IsEnabled(c.id));
        // Emptied for each row, so the single start found below belongs to this command.
        capture.calls.clear();
        EXPECT_TRUE(frame->OnCommand(c.id));
        ASSERT_EQ(capture.calls.size(), 1u);
        const std::string expected = c.arg ? c.arg : desktop.Path("prog/help/Brinkelt.pdf").toStdString();
        EXPECT_EQ(Utf8(capture.calls[0].args), std::vector<std::string>{expected});
    }
    // Only checked to be enabled, since running it would open the about box and wait for an
    // answer.
    EXPECT_TRUE(frame->GetRoute().IsEnabled(ID_APP_ABOUT));
    EXPECT_TRUE(messages.texts.empty());

    nqToolBar* bar = frame->GetMainToolBar();
    // Brings the buttons' states up to date from the frame's commands before the flags are read.
    bar->OnUpdateCmdUI(&frame->GetRoute(), TRUE);
    // The button is found by its id, so its place on the bar may change.
    for (int i = 0; i < bar->GetItemCount(); ++i)
        if (bar->GetItemID(i) == ID_HELP_SUPPORT_PAGE)
            EXPECT_FALSE(bar->GetItemFlags(i) & BAR_FLAG_DISABLED);
}

} // namespace
