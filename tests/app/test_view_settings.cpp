// The view's settings commands in the main window, with their dialogs
// answered by script: the grid, autosave, print position, printable area
// and other-settings dialogs, the cloud-share entries; what they leave in
// the application, the view, the registry and, once the window is closed,
// the ini file. And the grid and floor-plan name dialogs on their own.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelGridDialog.h"
#include "app/qelInputVorlanNameDlg.h"
#include "app/qelMainFrame.h"
#include "app/qelOutputSettingsDialogs.h"
#include "app/qelAutoSaveDialog.h"
#include "controls/CImageButtonEx.h"
#include "controls/nqNaviPalette.h"
#include "drawing/view/kvoMouseTool.h"
#include "platform/ui/ControlId.h"
#include "resources/AppIds.h"
#include "resources/navi/NaviIds.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "platform/system/Registry.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "resources/MainMenu.h"
#include "resources/ViewToolIds.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Keeps a log of the calls the application makes on its services, one short word per call and in
// the order they came, so a test can compare a whole sequence at once. HasWaitingUpdates is a
// question and is not logged; it answers whatever the test last put in waiting.
class CloudLink : public qelAppServices {
public:
    void FirstLogin(BOOL automatic) override { calls.push_back(automatic ? "login auto" : "login"); }
    void RequestNimbrelLeaveGroup() override { calls.push_back("leave"); }
    void RequestNimbrelUpdate() override
    {
        calls.push_back("update");
        // Fetching uses the waiting updates up, so the next HasWaitingUpdates answers FALSE. The
        // cloud test needs this to see the update entry turn grey again after its command ran.
        waiting = FALSE;
    }
    void OpenSyncErrorList() override { calls.push_back("status"); }
    BOOL HasWaitingUpdates() override { return waiting; }

    std::vector<std::string> calls;
    BOOL waiting = FALSE;
};

// Runs the crudini tool as a separate process and returns what it printed, so the ini is checked
// by a parser other than the application's own. The checks inside are EXPECTs: after a failure the
// caller still gets a string, possibly empty, and goes on. The trimming drops the line end, so
// "70" compares equal.
QString Crudini(const QStringList& args)
{
    const QString tool = QStandardPaths::findExecutable("crudini");
    EXPECT_FALSE(tool.isEmpty()) << "crudini is missing (package crudini)";
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Builds a whole application with its main window for each test. The data root is declared before
// the application, so it is destroyed after it and the folders outlast everything that may still
// write to them.
struct SettingsFrame : ::testing::Test {
    void SetUp() override
    {
        GuiApp();
        app = std::make_unique<qelApp>();
        auto services = std::make_unique<CloudLink>();
        // The pointer is taken before the move hands ownership to the application. It is for
        // looking only, and good for as long as the application keeps these services.
        cloud = services.get();
        // Comes before ShowMainMenu, because the first showing of the window already calls the
        // services; set later, the link would miss that call.
        app->SetServices(std::move(services));
        app->PrepareFolders();
        app->UseUserSettingsFile();
        app->m_bShowStartScreen = FALSE;
        app->ShowMainMenu(TRUE);
        // A fatal failure in SetUp makes gtest leave out the test body, so the tests may use frame
        // without checking it. TearDown still runs.
        ASSERT_NE(app->GetMainWnd(), nullptr);
        frame = app->GetMainWnd();
        view = frame->GetPageView();
        // Keeps the text of each message box and answers it with OK, so that no box waits for a
        // user. Tests that expect silence check that messages is empty.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The runner, the presenter and the hook live outside the fixture, while the functions put
        // there point at the fixture or at locals of a test body that has already ended. They have
        // to go before the next test opens a dialog.
        qelView::SetDialogRunner(nullptr);
        SetSettingsDialogPresenter(nullptr);
        SetMessageBoxHook(nullptr);
    }
    // Asks the command route for the tick of a menu entry. The result stays -1 if the route
    // reports no tick, so that case can be told from a clear 0 and from a set 1.
    int Check(UINT id)
    {
        int check = -1;
        frame->GetRoute().IsEnabled(id, &check);
        return check;
    }
    BOOL Enabled(UINT id) { return frame->GetRoute().IsEnabled(id); }
    // Closes the window, which writes the settings, and reads a key back.
    QString IniAfterClosing(const char* section, const char* key)
    {
        // The window is closed by the first call only. Later calls in the same test find it closed
        // and hidden and go straight to the file, so several keys can be read one after another.
        // After the first call the test must not send the window further commands.
        if (frame->isVisible() || !closed) {
            frame->close();
            closed = true;
        }
        return Crudini({"--get", ToQString(app->m_strProfileName), section, key});
    }
    // Reads a number below the test product key of the current user. A missing key or value gives
    // 0xFFFFFFFF, which differs from the 0, 1 and 5 the tests expect, so a setting that was not
    // written cannot pass for a zero.
    DWORD RegistryDword(const char* subKey, const char* name)
    {
        HKEY key = nullptr;
        DWORD value = 0xFFFFFFFF, size = 4, type = 0;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, (CString(kTestProductKey) + "\\" + subKey).GetString(), 0, KEY_READ,
                         &key) == ERROR_SUCCESS) {
            RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }

    FreshDataRoot root;
    std::unique_ptr<qelApp> app;
    CloudLink* cloud = nullptr;
    qelMainFrame* frame = nullptr;
    qelView* view = nullptr;
    std::vector<CString> messages;
    bool closed = false;
};

// Answers the grid dialog: shown, the interval typed, a type chosen, OK.
qelView::DialogRunner AnswerGrid(QString interval, int type, COLORREF color, int* shown = nullptr,
                                 QString* typeShown = nullptr)
{
    // Captures by copy, since the parameters are gone by the time the dialog opens. The two
    // pointers are copied as pointers, so the variables they name must live until the command has
    // run.
    return [=](QDialog* d) {
        auto* grid = static_cast<qelGridDialog*>(d);
        // The optional outputs are read right after this and before anything is typed, so they
        // hold what the dialog itself made of the stored settings.
        grid->show();
        if (shown)
            *shown = grid->IntervalEdit()->text().toInt();
        if (typeShown)
            *typeShown = grid->TypeList()->currentText();
        grid->IntervalEdit()->setText(interval);
        // A negative type leaves the list as the dialog set it, so OK then stores the dialog's own
        // choice.
        if (type >= 0)
            grid->TypeList()->setCurrentIndex(type);
        grid->ColorPicker()->SetColor(color);
        grid->accept();
        // accept() may refuse the input, so the answer comes from the dialog's result and not from
        // the call having been made. A refused OK is reported as IDCANCEL.
        const int answer = grid->result() == QDialog::Accepted ? IDOK : IDCANCEL;
        // A refused accept() leaves the dialog on the screen; without this it would still be
        // showing when the command returns.
        grid->hide();
        return answer;
    };
}

TEST_F(SettingsFrame, TheGridDialogShowsAndStoresHalfMillimetrePitches)
{
    kvoCanvas* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // One step in the dialog is five in the canvas pitch: 35 shows as 7 and 7 is stored as 35,
    // just as 50 and 10 belong together below. A pitch of 35 also shows that odd numbers survive
    // the trip both ways.
    canvas->SetGridPitch(35);
    // 3 matches no entry of the type list. The runner below passes -1 and does not touch the list,
    // so the 0 found afterwards is the dialog's fallback written over the 3.
    canvas->SetGridStyle(3);
    view->GetDocument()->SetModifiedFlag(FALSE);
    int shown = 0;
    QString typeShown;
    qelView::SetDialogRunner(AnswerGrid("7", -1, RGB(10, 20, 30), &shown, &typeShown));
    ASSERT_TRUE(frame->OnCommand(ID_GRID_SETTINGS));
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(typeShown, QString::fromUtf8("直線")) << "an unknown type reads as the line grid";
    EXPECT_EQ(canvas->GetGridPitch(), 35);
    EXPECT_EQ(canvas->GetGridStyle(), 0);
    EXPECT_EQ(canvas->GetGridColor(), RGB(10, 20, 30));
    EXPECT_EQ(app->m_nGridPitch, 35);
    EXPECT_EQ(app->m_nGridType, 0);
    EXPECT_EQ(app->m_crGrid, RGB(10, 20, 30));
    // The flag was cleared just before the command, so only the command could have set it.
    // Changing the grid counts neither as a change to the document nor as an undo step, although
    // the canvas holds the values.
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_FALSE(GetCareTaker().CanUndo());
    EXPECT_TRUE(messages.empty());

    // The standard pitch shows 10 and 10 stores it again.
    canvas->SetGridPitch(50);
    qelView::SetDialogRunner(AnswerGrid("10", 2, RGB(1, 2, 3), &shown));
    ASSERT_TRUE(frame->OnCommand(ID_GRID_SETTINGS));
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(canvas->GetGridPitch(), 50);
    EXPECT_EQ(canvas->GetGridStyle(), 2);
}

TEST_F(SettingsFrame, AGridOfNothingOrNoNumberIsRefusedAndTheDialogStaysOpen)
{
    kvoCanvas* canvas = view->GetCanvas();
    canvas->SetGridPitch(50);
    // The accepted range is 1 to 10000. 0 and -3 lie below it, 10001 is the first number above it,
    // and "abc" and the empty text are no numbers at all; each gets the same message.
    for (const char* typed : {"0", "-3", "abc", "", "10001"}) {
        SCOPED_TRACE(typed);
        messages.clear();
        int answer = 0;
        // Wraps the usual answer to keep a copy of it. OnCommand returns true even when the dialog
        // refused, so its result alone could not tell a refusal from an OK.
        qelView::SetDialogRunner([&](QDialog* d) {
            answer = AnswerGrid(QString::fromUtf8(typed), 1, RGB(9, 9, 9))(d);
            return answer;
        });
        ASSERT_TRUE(frame->OnCommand(ID_GRID_SETTINGS));
        EXPECT_EQ(answer, IDCANCEL) << "the dialog stays open";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "1 から 10000 までの整数を入力してください。"_sj);
        EXPECT_EQ(canvas->GetGridPitch(), 50);
        // Type 1 was chosen in the dialog, so the style still being 0 shows that a bad interval
        // holds back the other fields too.
        EXPECT_EQ(canvas->GetGridStyle(), 0);
    }
}

TEST_F(SettingsFrame, TheGridSettingsOutliveTheProgramInTheIni)
{
    qelView::SetDialogRunner(AnswerGrid("7", 1, RGB(0x12, 0x34, 0x56)));
    ASSERT_TRUE(frame->OnCommand(ID_GRID_SETTINGS));
    // The ini uses another scale than the canvas: 7 typed becomes a pitch of 35 in the canvas but
    // 70 in the file, ten times the typed number.
    EXPECT_EQ(IniAfterClosing("Grid", "Interval"), QStringLiteral("70"));
    // A COLORREF keeps red in its lowest byte, so this colour is 0x563412 and stands in the file
    // as the decimal number 5649426.
    EXPECT_EQ(IniAfterClosing("Grid", "Color"), QString::number(int(RGB(0x12, 0x34, 0x56))));
    EXPECT_EQ(IniAfterClosing("Grid", "Type"), QStringLiteral("1"));
}

// --- autosave ---

qelView::DialogRunner AnswerAutoSave(int ms, bool ok)
{
    return [=](QDialog* d) {
        auto* dialog = static_cast<qelAutoSaveDialog*>(d);
        // The interval is in milliseconds and is set even when the answer will be Cancel, so the
        // cancelled runs prove that a changed value is dropped.
        dialog->SetInterval(ms);
        if (!ok)
            return IDCANCEL;
        dialog->accept();
        return dialog->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
}

TEST_F(SettingsFrame, AutosaveOffStopsTheTimerAndOnStartsItAgain)
{
    qelView::SetDialogRunner(AnswerAutoSave(0, true));
    ASSERT_TRUE(frame->OnCommand(ID_AUTOSAVE_SETTINGS));
    EXPECT_EQ(app->m_nAutoSaveInterval, 0);
    EXPECT_FALSE(frame->IsAutoSaveTimerRunning());
    EXPECT_EQ(RegistryDword("Environment", "AutoSaveInterval"), 0u);

    // Cancel leaves autosave off.
    qelView::SetDialogRunner(AnswerAutoSave(5 * 60000, false));
    ASSERT_TRUE(frame->OnCommand(ID_AUTOSAVE_SETTINGS));
    EXPECT_FALSE(frame->IsAutoSaveTimerRunning());

    qelView::SetDialogRunner(AnswerAutoSave(5 * 60000, true));
    ASSERT_TRUE(frame->OnCommand(ID_AUTOSAVE_SETTINGS));
    EXPECT_TRUE(frame->IsAutoSaveTimerRunning());
    EXPECT_EQ(frame->GetAutoSaveTimerInterval(), 300000);
    // The registry counts minutes where the application and the ini count milliseconds: 5 * 60000
    // is 300000 in the timer and in the file, but 5 here. An interval of 0 means off in both.
    EXPECT_EQ(RegistryDword("Environment", "AutoSaveInterval"), 5u);

    // Cancel: the timer stopped for the dialog runs again, unchanged.
    qelView::SetDialogRunner(AnswerAutoSave(0, false));
    ASSERT_TRUE(frame->OnCommand(ID_AUTOSAVE_SETTINGS));
    EXPECT_TRUE(frame->IsAutoSaveTimerRunning());
    EXPECT_EQ(frame->GetAutoSaveTimerInterval(), 300000);

    EXPECT_EQ(IniAfterClosing("AutoSave", "Interval"), QStringLiteral("300000"));
}

// --- print position, printable area, other settings ---

TEST_F(SettingsFrame, ThePrintPositionGoesToTheApplicationAndTheView)
{
    // The dialog takes whole millimetres and the settings hold tenths: 12 is stored as 120 and -3
    // as -30. Negative offsets are allowed.
    SetSettingsDialogPresenter([](QDialog& d) {
        auto& dialog = static_cast<qelPrintPosDialog&>(d);
        dialog.RightEdit()->setText("12");
        dialog.DownEdit()->setText("-3");
        return IDOK;
    });
    ASSERT_TRUE(frame->OnCommand(ID_PRINT_POSITION));
    EXPECT_EQ(app->m_nPrintOffsetX, 120);
    EXPECT_EQ(app->m_nPrintOffsetY, -30);
    EXPECT_EQ(view->GetPrintPositionOffset(), CPoint(120, -30));

    // Cancel keeps them, and the dialog showed whole millimetres.
    QString shown;
    SetSettingsDialogPresenter([&](QDialog& d) {
        auto& dialog = static_cast<qelPrintPosDialog&>(d);
        shown = dialog.RightEdit()->text() + "," + dialog.DownEdit()->text();
        dialog.RightEdit()->setText("40");
        return IDCANCEL;
    });
    ASSERT_TRUE(frame->OnCommand(ID_PRINT_POSITION));
    EXPECT_EQ(shown, QStringLiteral("12,-3"));
    // The 40 typed before Cancel would have arrived as 400.
    EXPECT_EQ(app->m_nPrintOffsetX, 120);
}

TEST_F(SettingsFrame, ThePrintableAreaTickAndTheStoredSettingAgree)
{
    // The starting state is read and not assumed. If the route gave no tick, before would be -1
    // and the next check would expect 2, so the test fails and does not pass by accident.
    const int before = Check(ID_PRINTABLE_AREA);
    ASSERT_TRUE(frame->OnCommand(ID_PRINTABLE_AREA));
    EXPECT_EQ(Check(ID_PRINTABLE_AREA), 1 - before);
    ASSERT_TRUE(frame->OnCommand(ID_PRINTABLE_AREA));
    EXPECT_EQ(Check(ID_PRINTABLE_AREA), before);
    EXPECT_EQ(app->m_nDrawArea != 0, before == 1);
    // The third switch leaves the setting opposite to its start, so the value read from the ini
    // must come from this run and cannot be the untouched initial one.
    ASSERT_TRUE(frame->OnCommand(ID_PRINTABLE_AREA));
    const int ticked = Check(ID_PRINTABLE_AREA);
    EXPECT_EQ(app->m_nDrawArea != 0, ticked == 1);
    EXPECT_EQ(IniAfterClosing("Print", "DrawArea") != QStringLiteral("0"), ticked == 1);
}

TEST_F(SettingsFrame, OtherSettingsGoBackToTheApplicationAndTheRegistry)
{
    // The two modes are shown as one button group. 0 and 1 open the dialog on button 2; clicking
    // button 1 turns the pair round to 1 and 0, so one choice has to write both values.
    app->m_dwDIOLDMode = 0;
    app->m_dwDIPRINTMode = 1;
    int checkedFirst = -1;
    SetSettingsDialogPresenter([&](QDialog& d) {
        auto& dialog = static_cast<CSETOTHERDlg&>(d);
        checkedFirst = dialog.Buttons()->checkedId();
        dialog.Buttons()->button(1)->click();
        return IDOK;
    });
    ASSERT_TRUE(frame->OnCommand(ID_OTHER_SETTINGS));
    EXPECT_EQ(checkedFirst, 2);
    EXPECT_EQ(app->m_dwDIOLDMode, 1u);
    EXPECT_EQ(app->m_dwDIPRINTMode, 0u);
    EXPECT_EQ(RegistryDword("OtherSettings", "DIOLDMode"), 1u);
    EXPECT_EQ(RegistryDword("OtherSettings", "DIPRINTMode"), 0u);
}

TEST_F(SettingsFrame, DialogsOfLaterWorkShowGrey)
{
    for (UINT id : {ID_DATA_DROP_SETTINGS})
        EXPECT_FALSE(Enabled(id)) << id;
}

// --- the cloud share ---

TEST_F(SettingsFrame, TheCloudEntriesFollowTheShareIniAndCallTheLink)
{
    const QString folder = ToQString(app->m_strCommonDataRoot) + "/Share";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + "/Tolbreck Brinkelt3.ini";
    EXPECT_FALSE(Enabled(ID_SHARE_RESET)) << "no share ini yet";
    EXPECT_FALSE(Enabled(ID_SHARE_STATUS));
    EXPECT_TRUE(Enabled(ID_SHARE_SETTINGS));
    // Any number but zero switches the entries on, hence the 7. The file changes between the
    // questions while the application keeps running, so the entries have to follow the file's
    // present content, on, off and on again.
    for (const auto& [value, on] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"7", true}}) {
        Crudini({"--set", ini, "Cloud", "OpenFolder", value});
        EXPECT_EQ(Enabled(ID_SHARE_RESET), on) << value;
        EXPECT_EQ(Enabled(ID_SHARE_STATUS), on) << value;
    }
    // The ini still says 7 here, so the share is on and the update entry is grey all the same: it
    // depends on waiting updates.
    EXPECT_FALSE(Enabled(ID_SHARE_UPDATE));
    cloud->waiting = TRUE;
    EXPECT_TRUE(Enabled(ID_SHARE_UPDATE));
    cloud->calls.clear(); // the window's first showing asked for an update already
    // The update comes last because it clears waiting. The settings entry must arrive as "login",
    // that is FirstLogin with FALSE, and not as the automatic one.
    for (UINT id : {ID_SHARE_SETTINGS, ID_SHARE_RESET, ID_SHARE_STATUS, ID_SHARE_UPDATE})
        ASSERT_TRUE(frame->OnCommand(id));
    EXPECT_EQ(cloud->calls, (std::vector<std::string>{"login", "leave", "status", "update"}));
    EXPECT_FALSE(Enabled(ID_SHARE_UPDATE)) << "the waiting updates were fetched";
}

// --- the navigation palette as the tool commands tell it ---

TEST_F(SettingsFrame, APaletteCommandPressesItsNavigationButtonAndTheSelectionReleasesIt)
{
    nqNaviPalette* palette = frame->GetNaviPalette();
    ASSERT_NE(palette, nullptr);
    auto* pictures = static_cast<CImageButtonEx*>(GetDlgItem(palette, int(IDC_NAVI_PICTURES)));
    ASSERT_NE(pictures, nullptr);
    ASSERT_TRUE(frame->OnCommand(ID_NAVI_PICTURE_PALETTE));
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SHAPE);
    EXPECT_EQ(palette->GetSubMode(), 3);
    EXPECT_TRUE(pictures->m_bChecked);
    // Choosing the selection tool puts both palette modes back to 0 and releases the picture
    // button, though no button of the palette itself was pressed.
    ASSERT_TRUE(frame->OnCommand(ID_TOOL_SELECT));
    EXPECT_EQ(palette->GetMode(), 0);
    EXPECT_EQ(palette->GetSubMode(), 0);
    EXPECT_FALSE(pictures->m_bChecked);
}

// --- the floor-plan name dialog ---

TEST(FloorPlanNameDialog, RefusesWhatCannotNameANewFolder)
{
    // There is no fixture here, so the test starts the GUI itself; Qt widgets cannot be created
    // before the application object exists.
    GuiApp();
    QComboBox names;
    names.addItems({QString::fromUtf8("桜ヶ丘マンション"), QStringLiteral("Villa")});
    const CString forbidden = "間取り図名に以下の半角文字はお使いいただけません。"_sj + "\r\n\r\n\t\\ / : * ? \" < > |";
    // One name to try, with or without the list of existing names. An empty message means that the
    // name must be accepted.
    struct Row {
        const char* name;
        bool withList;
        CString message;
    };
    // Only "." and ".." are refused among names made of dots, with the same message as the
    // forbidden characters; "..." passes. Existing names are compared without regard to case, so
    // VILLA clashes with Villa, but only where a list was given.
    const Row rows[] = {
        {"", true, "間取り図名を入力してください"_sj},
        {"a\\b", true, forbidden},
        {"a/b", true, forbidden},
        {"a:b", true, forbidden},
        {"a*b", true, forbidden},
        {"a?b", true, forbidden},
        {"a\"b", true, forbidden},
        {"a<b", true, forbidden},
        {"a>b", true, forbidden},
        {"a|b", true, forbidden},
        {".", true, forbidden},
        {"..", false, forbidden},
        {"VILLA", true, "VILLAは既に存在します。別の間取り図名を入力してください。"_sj},
        {"桜ヶ丘マンション", true, "桜ヶ丘マンションは既に存在します。別の間取り図名を入力してください。"_sj},
        {"VILLA", false, CString()},
        // The second byte of ソ is a backslash; the name is fine.
        {"ソ棟", true, CString()},
        {"...", true, CString()},
    };
    std::vector<CString> shown;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        shown.push_back(call.text);
        return IDOK;
    });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        shown.clear();
        qelInputVorlanNameDlg dialog;
        if (r.withList)
            dialog.SetNameList(&names);
        dialog.show();
        dialog.NameEdit()->setText(QString::fromUtf8(r.name));
        dialog.accept();
        if (r.message.IsEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(dialog.m_strName, CStringFromUtf8(r.name));
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(shown, std::vector<CString>{r.message});
            // After a refusal the text is left selected, so the next key replaces it. The empty
            // name has nothing to select and is let through by the second half.
            EXPECT_TRUE(dialog.NameEdit()->hasSelectedText() || dialog.NameEdit()->text().isEmpty());
        }
    }
    // The hook refers to locals of this test, and there is no TearDown here to remove it.
    SetMessageBoxHook(nullptr);
}

TEST(FloorPlanNameDialog, TheNameHoldsSixteenBytes)
{
    GuiApp();
    qelInputVorlanNameDlg dialog;
    // Nineteen letters of one byte each are cut after the sixteenth.
    dialog.NameEdit()->setText(QStringLiteral("abcdefghijklmnopqrs"));
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("abcdefghijklmnop"));
    // Eight double-byte characters fill it; a ninth does not fit, nor half of it.
    dialog.NameEdit()->setText(QString::fromUtf8("桜ヶ丘マンション西"));
    EXPECT_EQ(dialog.NameEdit()->text(), QString::fromUtf8("桜ヶ丘マンション"));
    // The limit counts bytes and never splits a character: the letter takes 1 and seven
    // double-byte characters 14, which makes 15. The eighth would need 17, so it is dropped whole
    // and one byte stays unused.
    dialog.NameEdit()->setText(QString::fromUtf8("a桜ヶ丘マンション"));
    EXPECT_EQ(dialog.NameEdit()->text(), QString::fromUtf8("a桜ヶ丘マンショ"));
}

// Under a real display: BRINKELT_SHOT_DIR=dir xvfb-run with QT_QPA_PLATFORM=xcb
// keeps pictures of the grid dialog and of the name dialog refusing "..".
TEST_F(SettingsFrame, PicturesForReview)
{
    const QByteArray out = qgetenv("BRINKELT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP();
    const QString dir = QString::fromLocal8Bit(out);
    view->GetCanvas()->SetGridPitch(35);
    qelView::SetDialogRunner([&](QDialog* d) {
        d->show();
        // Runs the event loop for a while, so the dialog is painted before its picture is taken.
        QTest::qWait(300);
        EXPECT_TRUE(d->grab().save(dir + "/grid-dialog.png"));
        static_cast<qelGridDialog*>(d)->IntervalEdit()->setText("0");
        // The refusal's box is pictured and answered by a timer.
        QTimer::singleShot(900, [&] {
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            EXPECT_TRUE(screen.save(dir + "/grid-dialog-refused.png"));
            // accept() below waits inside the refusal's message box. Closing that box from the
            // timer is what lets it return.
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        // The timer has to be started before this call, because the call does not come back while
        // the box is open.
        d->accept();
        return IDCANCEL;
    });
    // SetUp installed a hook that answers each box unseen. It is removed here so that a real box
    // appears and can be pictured.
    SetMessageBoxHook(nullptr);
    ASSERT_TRUE(frame->OnCommand(ID_GRID_SETTINGS));

    QComboBox names;
    names.addItem(QString::fromUtf8("桜ヶ丘マンション"));
    qelInputVorlanNameDlg name(frame);
    name.SetNameList(&names);
    name.show();
    name.NameEdit()->setText(QString::fromUtf8("西棟"));
    QTest::qWait(300);
    EXPECT_TRUE(name.grab().save(dir + "/floorplan-name-dialog.png"));
    name.NameEdit()->setText(QStringLiteral(".."));
    QTimer::singleShot(900, [&] {
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(dir + "/floorplan-name-refused.png"));
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    name.accept();
}

} // namespace
