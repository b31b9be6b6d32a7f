// スキャナやカメラ: the picture wizard lists the scanners a fake scanimage
// on the PATH names, previews and scans, and its picture lands on the page
// as one undo step; without a scanner, on cancel, or with a scan that fails
// or does not read, nothing lands and the scan files are gone.
#include "DocumentTestSupport.h"
#include "GuiApp.h"
#include "HelpTestSupport.h"
#include "PictureFiles.h"

#include "app/CTextureWizard.h"
#include "app/qelMainFrame.h"
#include "app/qelView.h"
#include "drawing/model/kvoImage.h"
#include "platform/ui/ControlId.h"
#include "resources/HelpIds.h"
#include "resources/MainMenu.h"
#include "resources/ViewMenus.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The second name has colons of its own. It is the one the script picks, so it has to reach the
// command line whole.
const char* const kDevices = "device `fake:one' is a Fakery flatbed scanner\n"
                             "device `net:host:fake:two' is a Fakery ADF scanner\n";

// Finds a child by control id among widgets of one class. Null means that the wizard has no such
// control, which the script uses to skip steps.
template <class W>
W* ById(QWidget* parent, int id)
{
    for (W* w : parent->findChildren<W*>())
        if (GetDlgCtrlID(w) == id)
            return w;
    return nullptr;
}

// Runs the real main frame and view against the fake scanner program. Script() stands in for the
// user, through the dialog runner, and must be installed before the command, as the wizard is run
// inside the command.
class PictureWizard : public ::testing::Test {
protected:
    PictureWizard() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        view = frame->GetPageView();
        MakeFake();
    }
    // A scanimage first on the PATH that lists devices.txt and scans
    // scan.png; it logs its arguments one a line, list-code is the list's
    // exit code and "fail" makes a scan fail.
    void MakeFake()
    {
        desktop.BinFirstOnPath();
        for (const char* f : {"fail", "list-code", "args.txt"})
            QFile::remove(desktop.Path(f));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        // Twice as wide as high, so the test can tell from the proportions that the picture came
        // through undistorted.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        picture.save(&png, "PNG");
        desktop.Write("scan.png", png.data());
        desktop.Write("devices.txt", kDevices);
        // The arguments are logged before anything can fail, so failed runs show up too. The -L
        // branch always exits, so listing never reaches the scan part, and a missing list-code
        // counts as 0. The scan goes to standard output, the error text to standard error.
        desktop.Program("scanimage", ("#!/bin/sh\n"
                                      "printf '%s\\n' \"$@\" >> '" + desktop.Path("args.txt") + "'\n"
                                      "case \"$1\" in -L) cat '" + desktop.Path("devices.txt") + "'; exit $(cat '"
                                      + desktop.Path("list-code") + "' 2>/dev/null || echo 0);; esac\n"
                                      "if [ -e '" + desktop.Path("fail") + "' ]; then\n"
                                      "  echo 'scanimage: open of device failed: Invalid argument' >&2; exit 1\nfi\n"
                                      "cat '" + desktop.Path("scan.png") + "'\n").toUtf8());
    }
    // The runner is static and captures this fixture, so it may not outlive it.
    ~PictureWizard() override { qelView::SetDialogRunner(nullptr); }

    // The objects the page shows (undo only takes away their live flag).
    int Objects()
    {
        int n = 0;
        for (int i = 0; i < view->GetCurrentPage()->GetChildCount(); ++i)
            n += view->GetCurrentPage()->GetChild(i)->HasFlags(KVO_LIVE) ? 1 : 0;
        return n;
    }
    QStringList ScanFiles() { return QDir(ToQString(GetTempPath())).entryList({"scan*.png"}, QDir::Files); }
    // A missing log leaves the file unopened and gives an empty list, which here means that the
    // program never ran.
    QStringList Args()
    {
        QFile f(desktop.Path("args.txt"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The wizard as a person would go through it: the last scanner,
    // next, preview, finish; or cancel at the end.
    void Script(bool finish, bool preview = true)
    {
        qelView::SetDialogRunner([this, finish, preview](QDialog* d) {
            auto* w = qobject_cast<CTextureWizard*>(d);
            EXPECT_NE(w, nullptr);
            // An ASSERT cannot be used in a lambda that returns a value, so the null case leaves
            // by hand.
            if (!w)
                return IDCANCEL;
            ++wizardsShown;
            EXPECT_EQ(GetDlgCtrlID(w), int(IDD_PICTURE_WIZARD));
            w->show();
            if (auto* list = ById<QListWidget>(w, IDC_WIZARD_SCANNERS)) {
                listed = list->count();
                // The last row and not the first, so a wizard that ignored the choice would be
                // caught by the device name in the arguments.
                list->setCurrentRow(list->count() - 1);
                w->button(QWizard::NextButton)->click();
            }
            if (preview && ById<QPushButton>(w, IDC_WIZARD_PREVIEW_BUTTON)) {
                ById<QPushButton>(w, IDC_WIZARD_PREVIEW_BUTTON)->click();
                const QLabel* shown = ById<QLabel>(w, IDC_WIZARD_PREVIEW);
                previewShown = shown && !shown->pixmap().isNull();
            }
            // Read when the wizard runs, not when the script is made; an empty name means that the
            // test does not use a file.
            if (file.size())
                ById<QLineEdit>(w, IDC_WIZARD_FILE)->setText(file);
            w->button(finish ? QWizard::FinishButton : QWizard::CancelButton)->click();
            if (w->isVisible())
                w->reject();  // a failed scan keeps it open: the user gives up
            // The runner has to answer in the codes of DoModal, so Qt's result is translated.
            return w->result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
    }

    FreshDataRoot root;
    TestDesktop desktop;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    qelMainFrame* frame = nullptr;
    qelView* view = nullptr;
    int wizardsShown = 0;
    int listed = 0;
    bool previewShown = false;
    QString file;
};

TEST(ScannerList, ReadsTheDevicesOfScanimage)
{
    // Besides plain entries the text has an empty line, a line that is no device, a Windows line
    // end, an empty name and a last line without a line end. Three of these lines give a device;
    // the empty name does not.
    const std::string text = "device `fake:one' is a Fakery flatbed scanner\n"
                             "\n"
                             "No scanners were identified.\n"
                             "device `odd:it' is a 'quoted' name' is a Vendor Model video camera\r\n"
                             "device `' is a nameless thing\n"
                             "device `last:one' is a Tail scanner";
    const auto devices = CTextureWizard::ParseDeviceList(text);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, CString("fake:one"));
    EXPECT_EQ(devices[0].description, CString("Fakery flatbed scanner"));
    // The name ends at the last "' is a " of the line, not the first, which would cut it to
    // "odd:it". The description after it comes without the carriage return.
    EXPECT_EQ(devices[1].name, CString("odd:it' is a 'quoted' name"));
    EXPECT_EQ(devices[1].description, CString("Vendor Model video camera"));
    EXPECT_EQ(devices[2].name, CString("last:one"));
    EXPECT_TRUE(CTextureWizard::ParseDeviceList("").empty());
}

TEST_F(PictureWizard, TheScanLandsOnThePageAsOneUndoStep)
{
    EXPECT_TRUE(frame->GetRoute().IsEnabled(ID_INSERT_SCANNER));
    const int before = Objects();
    // Finish with preview: the wizard is asked for two scans, one at each resolution.
    Script(true);
    EXPECT_TRUE(frame->OnCommand(ID_INSERT_SCANNER));
    EXPECT_EQ(wizardsShown, 1);
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(messages.texts.empty());
    ASSERT_EQ(Objects(), before + 1);
    // The count from before serves as the index of the new child. This works here because nothing
    // has been undone yet, so no dead object stands in between.
    auto* picture = dynamic_cast<kvoImage*>(view->GetCurrentPage()->GetChild(before));
    ASSERT_NE(picture, nullptr);
    RECT r;
    picture->GetBoundRect(&r);
    const CRect rc(r);
    // Keeps the division below from running into a zero height.
    ASSERT_GT(rc.Height(), 0);
    EXPECT_NEAR(double(rc.Width()) / rc.Height(), 2.0, 0.05);
    EXPECT_TRUE(frame->GetDocument()->IsModified());
    // The preview at 75 dpi, the scan at the chosen 300, each of the chosen
    // scanner.
    EXPECT_EQ(Args(), (QStringList{"-L", "--device-name=net:host:fake:two", "--format=png", "--resolution=75",
                                   "--device-name=net:host:fake:two", "--format=png", "--resolution=300"}));
    EXPECT_TRUE(ScanFiles().isEmpty());
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_EDIT_UNDO));
    frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Objects(), before);
    // Undo is off again after one use, so the picture and everything that came with it went into a
    // single step.
    EXPECT_FALSE(frame->GetRoute().IsEnabled(ID_EDIT_UNDO)) << "exactly one step";
}

TEST_F(PictureWizard, NothingLandsWithoutAGoodScan)
{
    // Each case spoils one thing after MakeFake has restored the rest. Zero wizards means that the
    // fault is reported before the wizard opens; one means that it opened and nothing was
    // inserted.
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool finish;
        int wizards;
        const char* message;  // nullptr: none
    } cases[] = {
        {"no scanimage", [this] { desktop.OnlyBinOnPath(); QFile::remove(desktop.Bin() + "/scanimage"); }, true, 0,
         "スキャナを使うためのプログラム(scanimage)が見つかりません。\nsane-utilsをインストールしてください。"},
        {"the list fails", [this] { desktop.Write("list-code", "1"); }, true, 0, "スキャナの一覧を取得できませんでした。"},
        {"no scanner", [this] { desktop.Write("devices.txt", "No scanners were identified.\n"); }, true, 0,
         "スキャナやカメラが見つかりません。\n接続と電源を確かめてください。"},
        {"cancelled", [] {}, false, 1, nullptr},
        {"the scan fails", [this] { desktop.Write("fail", ""); }, true, 1,
         "スキャナから画像を読み取れませんでした。\nscanimage: open of device failed: Invalid argument"},
        {"the scan does not read", [this] { desktop.Write("scan.png", "\x89PNG but not really"); }, true, 1,
         "画像データの読み込みに失敗しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFake();
        c.arrange();
        const int before = Objects();
        // The flag is cleared first, so that a change made by a failed attempt would show.
        frame->GetDocument()->SetModifiedFlag(FALSE);
        messages.texts.clear();
        wizardsShown = 0;
        // No preview here: the scan that fails is the one started by Finish.
        Script(c.finish, false);
        frame->OnCommand(ID_INSERT_SCANNER);
        EXPECT_EQ(wizardsShown, c.wizards);
        EXPECT_EQ(Objects(), before);
        EXPECT_FALSE(frame->GetDocument()->IsModified());
        if (c.message) {
            ASSERT_FALSE(messages.texts.empty());
            // Only the first message is compared, as later ones are not part of the check.
            EXPECT_EQ(messages.texts.front(), CStringFromUtf8(c.message));
        } else {
            EXPECT_TRUE(messages.texts.empty());
        }
        EXPECT_TRUE(ScanFiles().isEmpty());
    }
}

TEST_F(PictureWizard, AScannerNameIsOneArgumentAndStartsNothingElse)
{
    const QString pwned = desktop.Path("pwned");
    // A semicolon, $(), both kinds of quotes and backticks: if a shell read the name, at least one
    // of them would create the file. The argument has to arrive as one logged line with each
    // character kept.
    const QString name = "fake;touch " + pwned + ";$(touch " + pwned + ")'\"`touch " + pwned + "`";
    desktop.Write("devices.txt", ("device `" + name + "' is a Fakery scanner\n").toUtf8());
    Script(true, false);
    frame->OnCommand(ID_INSERT_SCANNER);
    EXPECT_TRUE(Args().contains("--device-name=" + name));
    EXPECT_FALSE(QFile::exists(pwned));
}

TEST_F(PictureWizard, FileModeTakesAPictureFile)
{
    // No entry sends 32965; the command still runs by its id.
    EXPECT_TRUE(frame->GetRoute().IsEnabled(ID_PICTURE_WIZARD_FILE));
    // Set before the command runs; the script types it into the file field in place of choosing a
    // scanner.
    file = desktop.Path("camera/DSC0001.png");
    QDir().mkpath(desktop.Path("camera"));
    ASSERT_TRUE(WritePictureFile(file, 120, 120, "PNG"));
    const int before = Objects();
    Script(true, false);
    frame->OnCommand(ID_PICTURE_WIZARD_FILE);
    EXPECT_EQ(Objects(), before + 1);
    // The user's own file stays.
    EXPECT_TRUE(QFile::exists(file));
    // Not even the device list was asked for, so this way works without scanimage.
    EXPECT_TRUE(Args().isEmpty());
}

} // namespace
