// Fax sending: the dialog with and without a fax device, the number filter,
// the sheets pages go out on (read back with tiffinfo), the job names, and
// the wait for the fax product's master window. Also the small settings
// dialogs of the view's output.
#include "ViewTestFixture.h"

#include "RunTool.h"
#include "app/CTRONVEXDlg.h"
#include "app/qelApp.h"
#include "app/qelOutputSettingsDialogs.h"
#include "controls/CDialogHeaderCtrl.h"
#include "controls/CURLLNKButton.h"
#include "drawing/model/kvoCanvas.h"
#include "platform/print/PrintDevices.h"
#include "platform/system/Registry.h"
#include "platform/ui/MessageBox.h"

#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Plays both the user and the fax device inside the test process. A SpoolFolder value in the
// registry makes a device appear, and a presenter installed beforehand types, clicks and answers
// in place of a person when the dialog runs. The view then writes its job into a temporary folder,
// where the tests count the files and measure the pages. The registry values, presenters, sleep
// hook and master link outlive a single call, so they are set before the code that reads them and
// cleared afterwards. The settings dialogs at the end follow the same scheme through their own
// presenter setter.
void SetDeviceValue(const char* printer, const char* value, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    const CString path = CString(kDevicesKey) + "\\" + printer;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Null data means delete. The result of the delete is not checked, so clearing a value that
    // was never set is fine.
    if (data)
        RegSetValueEx(key, value, type, static_cast<const BYTE*>(data), size);
    else
        RegDeleteValue(key, value);
    RegCloseKey(key);
}

// Only generation 16 when a folder is given, else no fax device at all.
void SetFaxSpool(const QString& folder)
{
    // Old values of all four generations go first, so a device left by an earlier call cannot be
    // found instead of the wanted one.
    for (int g = 13; g <= 16; ++g)
        SetDeviceValue(kFaxPrinterNames[g - 13], "SpoolFolder", REG_SZ, nullptr, 0);
    if (!folder.isEmpty()) {
        const QByteArray f = folder.toUtf8();
        // Index 3 is generation 16 (16 - 13), the m_nDriverIndex the dialog is expected to report.
        // The size counts the closing NUL, as REG_SZ data should.
        SetDeviceValue(kFaxPrinterNames[3], "SpoolFolder", REG_SZ, f.constData(), DWORD(f.size() + 1));
    }
}

class Fax : public ViewInFrame {
protected:
    void SetUp() override
    {
        ViewInFrame::SetUp();
        ASSERT_TRUE(spool.isValid());
        // The hook records the requested waits instead of sleeping, so a fifteen-second wait costs
        // the test no time.
        qelView::SetFaxSleep([this](int ms) { sleeps.push_back(ms); });
    }
    // The hooks are static and their lambdas hold this fixture or locals of a test, so they must
    // be gone before the fixture is destroyed. Clearing the spool values also leaves the next test
    // without a fax device.
    void TearDown() override
    {
        CTRONVEXDlg::SetPresenter(nullptr);
        qelView::SetFaxMasterLink(nullptr);
        qelView::SetFaxSleep(nullptr);
        SetFaxSpool(QString());
        ViewInFrame::TearDown();
    }
    void AddPages(int n)
    {
        // Page sizes are in tenths of a millimetre: 2100 x 2970 is A4 upright.
        const RECT a4{0, 0, 2100, 2970};
        for (int i = 0; i < n; ++i)
            doc->GetCanvas()->InsertPage(doc->GetCanvas()->GetPageCount() - 1,
                                         new kvoPaper(&a4, view->GetViewport()));
        // Back to the first page, because range 0 in Send takes the page being shown.
        doc->GetCanvas()->SetCurrentPage(0);
    }
    void SetPage(int index, int w, int h)
    {
        const RECT rc{0, 0, w, h};
        doc->GetCanvas()->GetPage(index)->SetPaperRect(&rc);
    }
    // Sends with the number and range typed into the dialog.
    void Send(const QString& number, int range)
    {
        // Captured by value, since the stored presenter outlives this call. Button 0 is the shown
        // page and button 1 all pages. Clicking a disabled Send button does nothing, so the result
        // then stays unaccepted and IDCANCEL is returned.
        CTRONVEXDlg::SetPresenter([=](CTRONVEXDlg& d) {
            d.NumberEdit()->setText(number);
            d.RangeButtons()->button(range)->click();
            d.SendButton()->click();
            return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        view->OnSendFax();
    }
    QStringList Spooled() const { return QDir(spool.path()).entryList(QDir::Files); }

    QTemporaryDir spool;
    std::vector<int> sleeps;
};

TEST_F(Fax, WithoutADeviceOnlyCancelIsLeftAndTheBandLinksToTheProduct)
{
    SetFaxSpool(QString());
    CTRONVEXDlg dialog;
    // With three pages, the disabled all-pages button can only come from the missing device and
    // not from the page count.
    dialog.m_nPageCount = 3;
    CTRONVEXDlg::SetPresenter([](CTRONVEXDlg& d) {
        EXPECT_TRUE(d.m_bNoDriver);
        EXPECT_FALSE(d.NumberEdit()->isEnabled());
        EXPECT_FALSE(d.SendButton()->isEnabled());
        for (QAbstractButton* b : d.RangeButtons()->buttons())
            EXPECT_FALSE(b->isEnabled());
        // isHidden() asks whether the link was hidden explicitly, so the check also holds while
        // the dialog itself is not on screen.
        EXPECT_TRUE(d.Header()->GetLink() && !d.Header()->GetLink()->isHidden());
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(Fax, AllPagesNeedsASecondPage)
{
    SetFaxSpool(spool.path());
    for (int pages : {1, 2}) {
        CTRONVEXDlg dialog;
        dialog.m_nPageCount = pages;
        bool allEnabled = false;
        // The presenter only reads the state and cancels, so nothing is sent. The button's state
        // is carried out in allEnabled and judged after DoModal, where the page count is at hand.
        CTRONVEXDlg::SetPresenter([&](CTRONVEXDlg& d) {
            EXPECT_FALSE(d.m_bNoDriver);
            EXPECT_EQ(d.m_nDriverIndex, 3);
            EXPECT_TRUE(d.NumberEdit()->isEnabled());
            EXPECT_EQ(d.Header()->GetLink(), nullptr);
            allEnabled = d.RangeButtons()->button(1)->isEnabled();
            return IDCANCEL;
        });
        dialog.DoModal();
        EXPECT_EQ(allEnabled, pages > 1) << pages;
    }
}

TEST(FaxNumber, OnlyDialableCharactersStay)
{
    struct Case {
        const char* typed;
        const char* kept;
        // Position of the first dropped character, or -1 when nothing was dropped: in "03 1234"
        // the space at index 2 is the first to go.
        int first;
    } cases[] = {
        {"03-1234-5678", "03-1234-5678", -1},
        {"(03) 1234 5678", "0312345678", 0},
        {"03 1234", "031234", 2},
        {"*#,.-", "*#,.-", -1},
        {"abc", "", 0},
        {"０３", "", 0}, // full-width digits are not dialled
    };
    for (const Case& c : cases) {
        // No case expects -2, so a call that leaves the position unwritten fails.
        int first = -2;
        EXPECT_EQ(CleanFaxNumber(QString::fromUtf8(c.typed), &first), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(first, c.first) << c.typed;
    }
    CTRONVEXDlg dialog;
    // The keys arrive one at a time, so this checks that the field filters while the user types:
    // the space vanishes and the 1 lands straight after 03.
    QTest::keyClicks(dialog.NumberEdit(), "03 1");
    EXPECT_EQ(dialog.NumberEdit()->text(), "031");
}

TEST(FaxSheets, PagesGoOutOnTheSheetTheirSizeAsks)
{
    const FaxSheet a4{0x1, 1, 0, 0};
    // A page larger than its sheet keeps the sheet's paper code and carries its own size in
    // millimetres: 4200 x 5940 gives 420 x 594 on the code that 2970 x 4200 gets with zeros.
    // Orientation is 2 when the page is wider than high. The 1000 x 1000 page matches no listed
    // size, so it takes paper and orientation from the previous sheet, but not that sheet's 515 x
    // 364.
    struct Case {
        CSize page;
        FaxSheet previous;
        FaxSheet sheet;
    } cases[] = {
        {{4200, 5940}, a4, {0x4, 1, 420, 594}},   {{5940, 4200}, a4, {0x4, 2, 594, 420}},
        {{2970, 4200}, a4, {0x4, 1, 0, 0}},       {{2100, 2970}, a4, {0x1, 1, 0, 0}},
        {{2970, 2100}, a4, {0x1, 2, 0, 0}},       {{3640, 5150}, a4, {0x2, 1, 364, 515}},
        {{5150, 3640}, a4, {0x2, 2, 515, 364}},   {{2570, 3640}, a4, {0x2, 1, 0, 0}},
        {{2570, 1820}, a4, {0x10, 2, 0, 0}},      {{1000, 1000}, {0x2, 2, 515, 364}, {0x2, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        const FaxSheet s = FaxSheetFor(c.page, c.previous);
        EXPECT_EQ(s.paper, c.sheet.paper) << c.page.cx << "x" << c.page.cy;
        EXPECT_EQ(s.orientation, c.sheet.orientation) << c.page.cx << "x" << c.page.cy;
        EXPECT_EQ(s.widthMm, c.sheet.widthMm) << c.page.cx << "x" << c.page.cy;
        EXPECT_EQ(s.heightMm, c.sheet.heightMm) << c.page.cx << "x" << c.page.cy;
    }
    EXPECT_EQ(FaxJobName(CString("03-1234-5678")), CString("FAXP{03-1234-5678}"));
    EXPECT_EQ(FaxJobName(CString()), CString("Tolbreck Brinkelt 3"));
}

TEST_F(Fax, AllPagesGoIntoOneSpoolFileOnTheirSheets)
{
    SetFaxSpool(spool.path());
    // Two pages are added to the one the document starts with; the three widths read back below
    // depend on that.
    AddPages(2);
    SetPage(0, 4200, 5940); // A2 onto A3
    SetPage(1, 2100, 2970); // A4
    SetPage(2, 3640, 5150); // B3 onto B4
    Send("03-1234-5678", 1);
    const QStringList files = Spooled();
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    EXPECT_TRUE(files[0].startsWith("FAXP{03-1234-5678}")) << files[0].toStdString();
    bool ok = false;
    const QString info = RunTool("tiffinfo", {QDir(spool.path()).filePath(files[0])}, &ok);
    ASSERT_TRUE(ok) << info.toStdString();
    // tiffinfo prints one Image Width for each page in the file, so the list holds the pages in
    // their order and its length is the page count.
    QList<int> widths;
    for (const QRegularExpressionMatch& m : QRegularExpression("Image Width: (\\d+)").globalMatch(info))
        widths << m.captured(1).toInt();
    // A3, A4 and B4 at the fax's 204 dpi across.
    auto px = [](double mm) { return int(std::lround(mm / 25.4 * 204)); };
    ASSERT_EQ(widths.size(), 3) << info.toStdString();
    // 297 mm / 25.4 * 204 rounds to 2385 pixels, 210 mm to 1687 and 257 mm to 2064. Two pixels
    // either way are allowed for rounding in the device. The first page is 420 mm wide, so the
    // 2385 also shows that it was scaled down to its sheet.
    EXPECT_NEAR(widths[0], px(297), 2);
    EXPECT_NEAR(widths[1], px(210), 2);
    EXPECT_NEAR(widths[2], px(257), 2);

    // Without a number the job takes the program's name; the shown page only.
    Send(QString(), 0);
    // The first job's file is still in the folder, hence two files, and the name filter picks out
    // the new one.
    const QStringList after = Spooled();
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(after.filter(QRegularExpression("^Tolbreck Brinkelt 3")).size() == 1) << after.join(',').toStdString();
}

TEST_F(Fax, TheMasterIsAskedUntilItIsReadyOrFifteenSecondsPassed)
{
    SetFaxSpool(spool.path());
    // A question comes before the first wait and another after each wait. Two zero answers
    // therefore make 3 questions and 2 waits, and a master that stays silent gets 16 questions
    // over 15 waits of 1000 ms.
    struct Case {
        const char* what;
        int zeros; // answers of 0 before a ready one
        bool exists;
        int asked;
        int waits;
    } cases[] = {
        {"ready at once", 0, true, 1, 0},
        {"ready at the third question", 2, true, 3, 2},
        {"silent", 1000, true, 16, 15},
        {"no master", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sleeps.clear();
        std::vector<UINT> messages;
        std::vector<std::string> classes;
        int readyAsked = 0;
        qelView::SetFaxMasterLink([&](const char* cls, UINT message, LRESULT* answer) {
            // Recorded before the early return, so the class name can be checked even when no
            // master exists.
            classes.push_back(cls);
            if (!c.exists)
                return FALSE;
            messages.push_back(message);
            // Only this message gets an answer written. The counter rises first: with zeros = 2
            // the questions numbered 1 and 2 yield 0 and the third yields 1.
            if (message == 0x8F04)
                *answer = ++readyAsked > c.zeros ? 1 : 0;
            return TRUE;
        });
        Send("1", 0);
        EXPECT_EQ(readyAsked, c.asked);
        EXPECT_EQ(int(sleeps.size()), c.waits);
        for (int ms : sleeps)
            EXPECT_EQ(ms, 1000);
        ASSERT_FALSE(classes.empty());
        EXPECT_EQ(classes[0], "CLS_MASTER_ofTX16");
        if (c.exists)
            EXPECT_EQ(messages[0], 0x8F02u);
    }
    // One file for each of the four cases: the job is spooled even if the master is silent or
    // absent, and equal job names do not overwrite each other.
    EXPECT_EQ(Spooled().size(), 4);
}

TEST(OutputSettingsDialogs, PrintOffsetsShowInWholeMillimetres)
{
    GuiApp();
    qelPrintPosDialog dialog;
    // Offsets are tenths of a millimetre and are cut toward zero for display: 125 shows 12, and
    // -37 shows -3 rather than -4.
    dialog.SetOffset(125, -37);
    EXPECT_EQ(dialog.RightEdit()->text(), "12");
    EXPECT_EQ(dialog.DownEdit()->text(), "-3");
    struct Case {
        const char* right;
        const char* down;
        int x, y;
    } cases[] = {{"12", "-3", 120, -30}, {"0", "7", 0, 70}, {"x", "", 0, 0}};
    for (const Case& c : cases) {
        dialog.RightEdit()->setText(c.right);
        dialog.DownEdit()->setText(c.down);
        // Starting from 1 proves that GetOffset writes a 0 for text that is no number, instead of
        // leaving the variable alone.
        int x = 1, y = 1;
        dialog.GetOffset(&x, &y);
        EXPECT_EQ(x, c.x) << c.right;
        EXPECT_EQ(y, c.y) << c.down;
    }
}

TEST(OutputSettingsDialogs, EachOutputMethodSetsItsPair)
{
    GuiApp();
    // Button 0 stands for neither mode, 1 for the old mode and 2 for the print mode. If both are
    // set on entry the old mode wins and button 1 is shown; on the way out at most one of the two
    // is set.
    struct Case {
        DWORD oldIn, printIn;
        int shown;
        int clicked;
        DWORD oldOut, printOut;
    } cases[] = {
        {0, 0, 0, 1, 1, 0}, {0, 1, 2, 0, 0, 0}, {1, 1, 1, 2, 0, 1}, {1, 0, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        CSETOTHERDlg dialog;
        dialog.m_dwDIOLDMode = c.oldIn;
        dialog.m_dwDIPRINTMode = c.printIn;
        int shown = -1;
        SetSettingsDialogPresenter([&](QDialog&) {
            shown = dialog.Buttons()->checkedId();
            dialog.Buttons()->button(c.clicked)->click();
            return IDOK;
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(dialog.m_dwDIOLDMode, c.oldOut);
        EXPECT_EQ(dialog.m_dwDIPRINTMode, c.printOut);
    }
    // The stored lambda refers to locals of the loop body, which no longer exist here.
    SetSettingsDialogPresenter(nullptr);
}

TEST(OutputSettingsDialogs, TheSortOrderIsStoredInTheProfile)
{
    GuiApp();
    // Declared before the app, so the fresh folder is in place when PrepareFolders runs and is
    // destroyed after the app.
    FreshDataRoot root;
    qelApp app;
    app.PrepareFolders();
    app.UseUserSettingsFile();
    app.m_nSelectSort = 0;
    app.m_nSortType = 1;
    CSelectSortDlg dialog;
    SetSettingsDialogPresenter([&](QDialog& d) {
        EXPECT_EQ(dialog.KeyList()->currentIndex(), 0);
        EXPECT_EQ(dialog.Direction()->checkedId(), 1);
        dialog.KeyList()->setCurrentIndex(1);
        dialog.Direction()->button(0)->click();
        d.accept();
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetSettingsDialogPresenter(nullptr);
    EXPECT_EQ(app.m_nSelectSort, 1);
    EXPECT_EQ(app.m_nSortType, 0);
    bool ok = false;
    const QString ini = ToQString(app.m_strProfileName);
    // An outside tool reads the file, which shows that the values reached the disk and not just
    // the app's members.
    EXPECT_EQ(RunTool("crudini", {"--get", ini, "ItemSort", "SelectSort"}, &ok).trimmed(), "1");
    EXPECT_TRUE(ok);
    EXPECT_EQ(RunTool("crudini", {"--get", ini, "ItemSort", "SortType"}, &ok).trimmed(), "0");
    EXPECT_TRUE(ok);
}

} // namespace

// Under Xvfb (BRINKELT_SHOTS names a folder) the fax dialog is shown with a
// fax device and without one, and its pictures kept for review.
TEST(FaxDialogShot, TheFaxDialogWithAndWithoutADevice)
{
    const QByteArray shots = qgetenv("BRINKELT_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "no BRINKELT_SHOTS folder";
    GuiApp();
    QTemporaryDir spool;
    for (bool device : {true, false}) {
        SetFaxSpool(device ? spool.path() : QString());
        CTRONVEXDlg dialog;
        // Two pages, so that the all-pages choice is enabled in the picture taken with a device.
        dialog.m_nPageCount = 2;
        CTRONVEXDlg::SetPresenter([&](CTRONVEXDlg& d) {
            d.show();
            // Lets the event loop run for a moment so the window is laid out and painted before it
            // is grabbed.
            QTest::qWait(400);
            d.grab().save(QString::fromUtf8(shots) + (device ? "/fax-dialog.png" : "/fax-dialog-no-device.png"));
            return IDCANCEL;
        });
        dialog.DoModal();
    }
    CTRONVEXDlg::SetPresenter(nullptr);
    SetFaxSpool(QString());
}
