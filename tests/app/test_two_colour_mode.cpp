// The two-colour and single-colour output mode of the main window: 33042
// (Ctrl+L, Ctrl+N, the palette) goes in and out with its bars, popup and
// title; the preview keeps 10 % margins; which image goes out; the view's
// separation state only while the mode is on; page indexes past the
// document change nothing.
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/CdlgSelectOutput.h"
#include "app/CdlgTwoColorBars.h"
#include "app/qelMainFrame.h"
#include "app/qelStencilView.h"
#include "resources/AppIds.h"
#include "controls/CFolderFrame.h"
#include "controls/nqToolBar.h"
#include "controls/nqNaviPalette.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoShellServices.h"
#include "output/CTwoColorSeparator.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "resources/MainMenu.h"
#include "resources/TwoColorIds.h"
#include "resources/ViewToolIds.h"
#include "resources/navi/NaviIds.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a real main window through its commands, shortcuts and widgets, and checks what the
// window, the editing view and the preview report afterwards. Every test builds on one fixture,
// which starts the application on a fresh data root and takes the frame, the document and the view
// from it. The tests fill pages with AddPages and AddRect, send the mode's command, then read
// state back through the frame and the view. Dialogs are answered by hooks installed from the
// tests, so no test waits for a user. Those hooks and the view factory are shared beyond a single
// fixture, so they must be cleared before the next test runs.
constexpr UINT ID_TWOCOLOUR = 33042;

// Searches the whole tree below the parent, not just its direct children, and returns the first
// widget of class W whose control id matches. The result is null when there is none, and the
// callers here click it without checking, so a wrong id in a test crashes instead of failing.
template <typename W>
W* ById(QWidget* parent, int id)
{
    for (W* w : parent->findChildren<W*>())
        if (GetDlgCtrlID(w) == id)
            return w;
    return nullptr;
}

// A running application with its main window open in editing mode, built anew for each test. Tests
// enter the mode themselves, so they can prepare pages and hooks first.
class TwoColourMode : public ::testing::Test {
protected:
    // The initialiser of setup uses app and root, so both must be declared above it. The start
    // screen is turned off before the main menu is shown, and the frame, document and view can be
    // fetched only after that.
    TwoColourMode() : setup(app, root.path())
    {
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        doc = frame->GetAppDocument();
        view = frame->GetPageView();
        frame->resize(1024, 768);
        frame->show();
    }
    // The presenter and the view factory are set through free or static functions and would
    // outlive the test. The presenters capture locals of the test by reference, so one left
    // installed would point at variables that are gone.
    ~TwoColourMode() override
    {
        SetOutputChoicePresenter(nullptr);
        qelMainFrame::SetStencilViewFactory(nullptr);
    }

    // A page holding one rectangle of that colour, and more pages after it.
    kvoRect* AddRect(COLORREF colour)
    {
        // The rectangle spans the middle of an A4 page of 2100 x 2970, whose centre is 1050, 1485.
        // The preview tests rely on this when they read the centre pixel and expect the fill
        // colour.
        const RECT rc{200, 200, 1800, 2600};
        auto* rect = new kvoRect(&rc, view->GetViewport(), 0x311);
        rect->SetFillDraw(new kvoBrushDraw(colour));
        doc->GetCanvas()->GetCurrentPage()->AddChild(rect);
        return rect;
    }
    // Page 0 is made current again at the end, so an AddRect after this call still draws on the
    // first page and the added pages stay blank.
    void AddPages(int n)
    {
        const RECT a4{0, 0, 2100, 2970};
        for (int i = 0; i < n; ++i)
            doc->GetCanvas()->InsertPage(doc->GetCanvas()->GetPageCount() - 1, new kvoPaper(&a4, view->GetViewport()));
        doc->GetCanvas()->SetCurrentPage(0);
    }
    // Finds a shortcut of the frame by its key sequence. Tests emit its activated signal directly,
    // which works without the window having keyboard focus.
    QShortcut* Key(const QKeySequence& keys)
    {
        for (QShortcut* s : frame->findChildren<QShortcut*>())
            if (s->key() == keys)
                return s;
        return nullptr;
    }
    // The stencil view exists only while the mode is on, so its presence is the test for the mode.
    bool InMode() const { return frame->GetStencilView() != nullptr; }
    QString Title() const { return frame->windowTitle(); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so setup goes away before the app and the data root it was given.
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    // Borrowed from the app in the constructor; the fixture never deletes these three.
    qelMainFrame* frame = nullptr;
    qelDocument* doc = nullptr;
    qelView* view = nullptr;
};

TEST_F(TwoColourMode, EveryWayInEntersAndTheSameWaysLeaveWithThePagesKept)
{
    AddPages(1);
    const QString editing = Title();
    // The shortcut is looked up when the returned function runs, not when the table is built, so
    // the way out finds whatever shortcut the frame has while in the mode.
    auto ctrl = [this](Qt::Key key) { return [this, key] { emit Key(QKeySequence(Qt::CTRL | key))->activated(); }; };
    // Leaves by the first entry of the mode's popup, 画面に戻る. The popup is fetched at each call,
    // because its menu is added on entering and removed on leaving.
    auto back = [this] {
        QMenu* popup = frame->GetTwoColourPopup();
        ASSERT_NE(popup, nullptr);
        popup->actions().constFirst()->trigger();
    };
    // The two shortcuts toggle the mode, while the menu entry and the palette only serve as ways
    // in here and are paired with the popup's way back.
    const struct {
        const char* name;
        std::function<void()> in, out;
    } ways[] = {
        {"Ctrl+L", ctrl(Qt::Key_L), ctrl(Qt::Key_L)},
        {"Ctrl+N", ctrl(Qt::Key_N), ctrl(Qt::Key_N)},
        {"menu entry", [this] { frame->OnCommand(ID_TWOCOLOUR); }, back},
        {"palette", [this] { frame->GetNaviPalette()->OnButton(IDC_NAVI_TWOCOLOUR); }, back},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Something has to be selected before entering, or the check at the end that the selection
        // is empty would prove nothing.
        view->SelectObject(AddRect(RGB(255, 0, 0)), FALSE);
        EXPECT_TRUE(frame->GetRoute().IsEnabled(ID_TWOCOLOUR));
        way.in();
        ASSERT_TRUE(InMode());
        EXPECT_EQ(Title(), QString::fromUtf8("2色・単色出力 - ブリンケルトデザイナー3"));
        // This flag is static, not part of one view, so leaving has to set it back to 1 or editing
        // would go on with the mode's value.
        EXPECT_EQ(qelView::GetTextDrawFlag(), 0);
        EXPECT_TRUE(frame->GetTwoColourBar()->isVisibleTo(frame));
        EXPECT_TRUE(frame->GetColourBar()->isVisibleTo(frame));
        EXPECT_TRUE(frame->GetStencilPageBar()->isVisibleTo(frame));
        EXPECT_FALSE(frame->GetMainToolBar()->isVisibleTo(frame));
        EXPECT_FALSE(frame->GetPropertyBarDock()->isVisibleTo(frame));
        EXPECT_FALSE(frame->GetMainMenu()->isVisibleTo(frame));
        // Each action carries its command id as its object name, so this list checks both which
        // commands are on the bar and their order. Separators have neither name nor icon to check.
        QStringList bar;
        for (QAction* a : frame->GetTwoColourBar()->actions())
            if (!a->isSeparator()) {
                bar << a->objectName();
                EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
            }
        EXPECT_EQ(bar, QStringList({"33042", "33050", "33047", "33048", "33049", "33065"}));
        QAction* last = frame->GetMainMenu()->actions().constLast();
        EXPECT_EQ(last->text(), QString::fromUtf8("2色刷り"));
        QStringList entries;
        for (QAction* a : last->menu()->actions())
            entries << a->text();
        EXPECT_EQ(entries, QStringList({"画面に戻る", "印刷", "イメージ保存", "EPSファイル出力", "PDFファイル出力"}));
        // The route's view is the preview: the outputs reach the frame, the
        // editing commands nobody. The bar's 印刷 prints, Ctrl+P does not.
        EXPECT_TRUE(frame->GetRoute().IsEnabled(ID_MENU_PRINT));
        EXPECT_FALSE(frame->GetRoute().IsEnabled(ID_FILE_PRINT));
        EXPECT_TRUE(frame->GetRoute().IsEnabled(33047)) << "イメージ保存";
        EXPECT_FALSE(frame->GetRoute().IsEnabled(ID_EDIT_COPY));
        EXPECT_EQ(frame->GetActiveKvoView(), nullptr);
        EXPECT_EQ(view->GetSeparationPage(), 0);
        // The document's own first page plus the one from AddPages.
        EXPECT_EQ(frame->GetStencilPageBar()->m_nPageCount, 2);

        // Alt held shows the menu bar with the popup.
        QTest::keyPress(frame, Qt::Key_Alt);
        EXPECT_TRUE(frame->GetMainMenu()->isVisibleTo(frame));
        QTest::keyRelease(frame, Qt::Key_Alt);
        EXPECT_FALSE(frame->GetMainMenu()->isVisibleTo(frame));

        // Counted while the popup is still in the menu bar, so leaving must bring the number down
        // by exactly one.
        const int menus = frame->GetMainMenu()->actions().size();
        way.out();
        ASSERT_FALSE(InMode());
        EXPECT_EQ(Title(), editing);
        EXPECT_EQ(qelView::GetTextDrawFlag(), 1);
        EXPECT_EQ(frame->GetMainMenu()->actions().size(), menus - 1);
        EXPECT_TRUE(frame->GetMainMenu()->isVisibleTo(frame));
        EXPECT_TRUE(frame->GetMainToolBar()->isVisibleTo(frame));
        EXPECT_FALSE(frame->GetTwoColourBar()->isVisibleTo(frame));
        EXPECT_FALSE(frame->GetColourBar()->isVisibleTo(frame));
        EXPECT_EQ(frame->GetActiveKvoView(), view);
        EXPECT_EQ(doc->GetCanvas()->GetPageCount(), 2);
        EXPECT_FALSE(view->IsTwoColourMode());
        EXPECT_TRUE(view->GetSelectedObjects().empty());
    }
}

TEST_F(TwoColourMode, ClosingTheWindowLeavesTheModeAndTheHelpWindowIsMadeOnce)
{
    frame->OnCommand(ID_TWOCOLOUR);
    ASSERT_TRUE(InMode());
    frame->OnCommand(33065);
    CdlgStencilHelp* help = frame->GetStencilHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    help->hide();
    frame->OnCommand(33065);
    EXPECT_EQ(frame->GetStencilHelp(), help);
    EXPECT_TRUE(help->isVisible());

    // Closing while in the mode only leaves the mode: the window stays open and is back in
    // editing.
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(InMode());
    // The help belongs to the mode.
    EXPECT_FALSE(help->isVisible());
}

TEST_F(TwoColourMode, AViewThatCannotBeMadeLeavesTheWindowInEditingWithAMessage)
{
    // A factory returning null stands for a view that cannot be created. It must be installed
    // before the command, which is when the view is made.
    qelMainFrame::SetStencilViewFactory([](QWidget*) -> qelStencilView* { return nullptr; });
    const QString editing = Title();
    frame->OnCommand(ID_TWOCOLOUR);
    EXPECT_FALSE(InMode());
    EXPECT_FALSE(view->IsTwoColourMode());
    EXPECT_EQ(Title(), editing);
    EXPECT_TRUE(frame->GetMainMenu()->isVisibleTo(frame));
    EXPECT_TRUE(frame->GetMainToolBar()->isVisibleTo(frame));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], CStringFromUtf8("2色・単色出力の画面を作成できませんでした。"));
}

TEST_F(TwoColourMode, ThePreviewKeepsTenPercentMarginsAndTheAspect)
{
    // The picture gets 80 % of each side of the client area. For 1000 x 800 the room is 800 x 640;
    // at height 640 the width is 640 * 794 / 1123 = 452, rounded down, so left is (1000 - 452) / 2
    // = 274. For 500 x 1000 the room is 400 x 800; at width 400 the height is 282 and the top is
    // 359. An empty client gives an empty rectangle.
    const struct {
        CSize client, picture;
        CRect expected;
    } cases[] = {
        // Taller than the room: full height, centred across.
        {{1000, 800}, {794, 1123}, {274, 80, 726, 720}},
        // Wider: full width, centred down.
        {{500, 1000}, {1123, 794}, {50, 359, 450, 641}},
        {{0, 0}, {794, 1123}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qelStencilView::PreviewRect(c.client, c.picture), c.expected);

    // The preview itself: the red page between grey margins, at two sizes.
    AddRect(RGB(255, 0, 0));
    frame->OnCommand(ID_TWOCOLOUR);
    ASSERT_TRUE(InMode());
    qelStencilView* stencil = frame->GetStencilView();
    for (const QSize size : {QSize(600, 500), QSize(400, 700)}) {
        SCOPED_TRACE(size.width());
        stencil->resize(size);
        const QImage shown = stencil->grab().toImage();
        const QPoint centre(size.width() / 2, size.height() / 2);
        EXPECT_EQ(shown.pixelColor(centre).red(), 255);
        EXPECT_LT(shown.pixelColor(centre).green(), 60);
        // Points 5 % in from two opposite corners lie inside the 10 % margins at either size, for
        // example 30, 25 and 570, 475 at 600 x 500. They must match each other and differ from the
        // page.
        const QRgb face = shown.pixel(size.width() * 5 / 100, size.height() * 5 / 100);
        EXPECT_EQ(shown.pixel(size.width() * 95 / 100, size.height() * 95 / 100), face);
        EXPECT_NE(shown.pixel(centre), face);
    }
}

TEST_F(TwoColourMode, TheNextPageOnThePageBarChangesThePreview)
{
    AddPages(1);
    // AddPages left page 0 current, so the blue rectangle is on the first page and the second is
    // blank, which is why the preview's centre turns white after NextPage.
    AddRect(RGB(0, 0, 255));
    frame->OnCommand(ID_TWOCOLOUR);
    qelStencilView* stencil = frame->GetStencilView();
    ASSERT_NE(stencil, nullptr);
    stencil->resize(500, 500);
    const QPoint centre(250, 250);
    const QColor first = stencil->grab().toImage().pixelColor(centre);
    frame->GetStencilPageBar()->NextPage();
    EXPECT_EQ(view->GetSeparationPage(), 1);
    EXPECT_EQ(stencil->grab().toImage().pixelColor(centre), QColor(Qt::white));
    EXPECT_NE(first, QColor(Qt::white));
}

TEST_F(TwoColourMode, TheChoiceOfOutputByModeAndColour)
{
    AddRect(RGB(255, 0, 0));
    frame->OnCommand(ID_TWOCOLOUR);
    qelStencilView* stencil = frame->GetStencilView();
    ASSERT_NE(stencil, nullptr);
    // In mode 1 the dialog picks the plate: red gives output 2, base gives output 1. In mode 0 the
    // output stays 0 and the dialog appears only when colour one is not 0: the single plate turns
    // colour one from 2 to 0, as-is keeps 2. Cancelling changes neither value.
    const struct {
        int mode, colour1;
        int answer;  // radio clicked then OK; IDCANCEL cancels; 0: no dialog expected
        int radio;
        BOOL result;
        int output, colour1After;
    } cases[] = {
        {1, 1, IDOK, IDC_STENCIL_RED_PLATE, TRUE, 2, 1},
        {1, 0, IDOK, IDC_STENCIL_BASE_PLATE, TRUE, 1, 0},
        {1, 1, IDCANCEL, IDC_STENCIL_BASE_PLATE, FALSE, 0, 1},
        {0, 0, 0, 0, TRUE, 0, 0},
        {0, 2, IDOK, IDC_SINGLE_PLATE, TRUE, 0, 0},
        {0, 2, IDOK, IDC_SINGLE_AS_IS, TRUE, 0, 2},
        {0, 1, IDCANCEL, IDC_SINGLE_PLATE, FALSE, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.colour1 << " " << c.radio << " " << c.answer);
        // All cases share one view and earlier ones change its output and colour one, so the
        // values are written anew each time.
        ASSERT_TRUE(view->SetSeparationValues(0, c.mode, c.colour1));
        int shown = 0;
        // Takes the place of showing the dialog: it clicks the case's radio button, closes the
        // dialog and hands back the answer. The counter shows whether the dialog was asked for at
        // all.
        SetOutputChoicePresenter([&](QDialog& dialog) {
            ++shown;
            ById<QRadioButton>(&dialog, c.radio)->click();
            if (c.answer == IDOK)
                dialog.accept();
            else
                dialog.reject();
            return c.answer;
        });
        EXPECT_EQ(stencil->ChooseOutput(), c.result);
        EXPECT_EQ(shown, c.answer ? 1 : 0);
        EXPECT_EQ(view->GetSeparationOutput(), c.output);
        EXPECT_EQ(view->GetSeparationColour1(), c.colour1After);
        EXPECT_EQ(view->GetSeparationMode(), c.mode);
    }
}

TEST_F(TwoColourMode, AnOutputPutsColourOneBackAndACancelledChoiceOutputsNothing)
{
    AddRect(RGB(255, 0, 0));
    frame->OnCommand(ID_TWOCOLOUR);
    ASSERT_TRUE(view->SetSeparationValues(0, 0, 2));
    std::vector<CString> dialogs;
    // Records the title and returns false, as if the file dialog had been cancelled, so nothing is
    // written to disk.
    SetFileDialogHook([&](const FileDialogCall& call, CString&) {
        dialogs.push_back(call.title);
        return false;
    });
    // With IDOK the single plate sets colour one to 0 for the output, so reading 2 afterwards
    // shows it was put back. With IDCANCEL it must never have changed.
    for (const int answer : {IDCANCEL, IDOK}) {
        SetOutputChoicePresenter([&](QDialog& dialog) {
            ById<QRadioButton>(&dialog, IDC_SINGLE_PLATE)->click();
            return answer;
        });
        frame->OnCommand(33049);
        EXPECT_EQ(view->GetSeparationColour1(), 2);
    }
    // The fixture's destructor does not clear this hook, and it captures a local of this test, so
    // it is removed here.
    SetFileDialogHook(nullptr);
    // Only the choice that went on reached the file dialog (no EPS device:
    // its message instead).
    EXPECT_LE(dialogs.size(), 1u);
}

TEST_F(TwoColourMode, OutsideTheModeTheSeparationAnswersNothingAndPagesPastTheEndAreRefused)
{
    AddPages(2);
    CBitmap* preview = nullptr;
    // Outside the mode setters refuse even values that are valid inside it, and getters answer 0.
    EXPECT_FALSE(view->SetSeparationValues(1, 1, 1));
    EXPECT_FALSE(view->SetSeparationOutput(1));
    EXPECT_FALSE(view->SetSeparationColour1(2));
    EXPECT_EQ(view->GetSeparationMode(), 0);
    EXPECT_EQ(view->GetSeparationOutput(), 0);
    EXPECT_EQ(view->GetSeparationColour1(), 0);
    EXPECT_FALSE(view->GetSeparationBitmaps(&preview, nullptr, nullptr));
    EXPECT_FALSE(view->RebuildSeparationBitmaps());
    EXPECT_FALSE(view->SetSeparationPage(0));
    int dialogs = 0;
    SetFileDialogHook([&](const FileDialogCall&, CString&) {
        ++dialogs;
        return false;
    });
    EXPECT_FALSE(view->SaveTwoColourImage(0));
    EXPECT_FALSE(view->ExportTwoColourEps(0));
    EXPECT_FALSE(view->ExportTwoColourPdf());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(messages.texts.empty());

    frame->OnCommand(ID_TWOCOLOUR);
    ASSERT_TRUE(view->IsTwoColourMode());
    // Three pages make 2 the last valid index. Starting from it, and not from 0, also catches a
    // refused index that resets the page.
    ASSERT_TRUE(view->SetSeparationPage(2));
    const int count = doc->GetCanvas()->GetPageCount();
    // With three pages these are -1, 3 and 4: just before the first page, just past the last, and
    // one further.
    for (const int index : {-1, count, count + 1}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(view->SetSeparationPage(index));
        EXPECT_EQ(view->GetSeparationPage(), 2);
        // The render calls return a raw pointer; the unique_ptr frees the bitmap should one come
        // back against expectation.
        EXPECT_EQ(std::unique_ptr<CBitmap>(view->RenderScreenPageDib(index, 96)), nullptr);
        EXPECT_EQ(std::unique_ptr<CBitmap>(view->RenderPageDib(index, 96)), nullptr);
        EXPECT_FALSE(view->SaveTwoColourImage(index));
        EXPECT_FALSE(view->ExportTwoColourEps(index));
    }
    EXPECT_EQ(dialogs, 0);
    SetFileDialogHook(nullptr);
}

} // namespace
