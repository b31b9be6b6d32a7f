// The main window's own behaviour: closing asks to save, the page commands
// and their undo, the zoom commands and the zoom box, the view toggles
// written back to the ini file, the status panes, the page tabs, the keys
// and the page list in place of the editing view.
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/qelAllPageList.h"
#include "app/qelMainFrame.h"
#include "library/qelAllPageView.h"
#include "controls/CFolderFrame.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoView.h"
#include "drawing/view/kvoZoomTool.h"
#include "platform/system/DesktopMetrics.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/view/ViewIds.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QScreen>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

class MainFrame : public ::testing::Test {
protected:
    MainFrame() : setup(app, root.path())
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
    ~MainFrame() override { qelMainFrame::SetPageListFactory(nullptr); }

    kvoCanvas* Canvas() const { return doc->GetCanvas(); }
    // A rectangle on the current page, with the fill colour as its mark.
    kvoRect* AddRect(COLORREF mark)
    {
        const RECT rc{100, 100, 600, 400};
        auto* rect = new kvoRect(&rc, nullptr, 0x311);
        rect->SetFillDraw(new kvoBrushDraw(mark));
        Canvas()->GetCurrentPage()->AddChild(rect);
        return rect;
    }
    // n pages, the k-th (0-based) current, each page marked by one rectangle.
    void MakePages(int n, int current)
    {
        AddRect(RGB(0, 0, 1));
        for (int i = 1; i < n; ++i) {
            frame->OnCommand(ID_PAGE_ADD_BLANK);
            AddRect(RGB(0, 0, i + 1));
        }
        Canvas()->SetCurrentPage(current);
        frame->UpdatePageTabs();
    }
    // The marks of the live pages in order; the current one in brackets.
    std::string Pages() const
    {
        std::string out;
        for (int i = 0; i < Canvas()->GetPageCount(); ++i) {
            kvoPaper* page = Canvas()->GetPage(i);
            std::string mark = "-";
            for (int c = 0; c < page->GetChildCount(); ++c)
                if (auto* fill = dynamic_cast<kvoBrushDraw*>(page->GetChild(c)->GetFillDraw()))
                    if (page->GetChild(c)->GetFlags() & KVO_LIVE)
                        mark = std::to_string(GetBValue(fill->GetColor()));
            out += page == Canvas()->GetCurrentPage() ? "[" + mark + "]" : mark;
            out += " ";
        }
        return out;
    }
    std::string SavedBytes()
    {
        const CString path = root.path() + "/bytes.kzb";
        EXPECT_TRUE(doc->OnSaveDocument(path, TRUE));
        return ReadBytes(path);
    }
    // As the next start reads it back from the ini file.
    QString Ini(const char* section, const char* key) const
    {
        return QString::number(app.GetProfileInt(section, key, -1));
    }
    QAction* MenuEntry(UINT id) const
    {
        for (QAction* popup : frame->GetMainMenu()->actions())
            for (QAction* a : popup->menu()->actions())
                if (a->data().toUInt() == id)
                    return a;
        return nullptr;
    }

    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    qelMainFrame* frame = nullptr;
    qelDocument* doc = nullptr;
    qelView* view = nullptr;
};

TEST_F(MainFrame, ClosingAModifiedDocumentAsksAndFollowsTheAnswer)
{
    const CString path = app.m_strDocFolder + "/close.kzb";
    ASSERT_TRUE(doc->DoSave(path));
    const std::string saved = ReadBytes(path);
    const struct {
        const char* name;
        int answer;
        bool closes;
        bool fileChanged;
    } cases[] = {
        {"cancel keeps the window", IDCANCEL, false, false},
        {"no closes without saving", IDNO, true, false},
        {"yes saves, then closes", IDYES, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->show();
        AddRect(RGB(255, 0, 0));
        doc->SetModifiedFlag();
        messages.texts.clear();
        messages.answers = {c.answer};
        frame->close();
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], CStringFromUtf8("close.kzb への変更を保存しますか?"));
        EXPECT_EQ(frame->isVisible(), !c.closes);
        EXPECT_EQ(ReadBytes(path) != saved, c.fileChanged);
        // The settings were written whatever the answer.
        EXPECT_EQ(Ini("Window", "bShowRuler"), "1");
    }
    // Unchanged, the window closes without a question.
    frame->show();
    messages.texts.clear();
    frame->close();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrame, TheExitCommandClosesThroughTheSameQuestion)
{
    AddRect(RGB(255, 0, 0));
    doc->SetModifiedFlag();
    messages.answers = {IDCANCEL};
    EXPECT_TRUE(frame->OnCommand(ID_APP_EXIT));
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(MainFrame, PageCommandsAreEachOneUndoStep)
{
    const struct {
        const char* name;
        int pages;
        int current;
        UINT command;
        const char* after;
        const char* question;
    } cases[] = {
        {"a blank page after the current one", 2, 0, ID_PAGE_ADD_BLANK, "1 [-] 2 ", nullptr},
        {"a copy of the current page", 2, 1, ID_PAGE_ADD_COPY, "1 2 [2] ", nullptr},
        {"deleting one of two", 2, 0, ID_PAGE_DELETE, "[2] ",
         "現在表示中のページ(1ページ)を削除します。よろしいですか？"},
        {"deleting the last of three", 3, 2, ID_PAGE_DELETE, "1 [2] ",
         "現在表示中のページ(3ページ)を削除します。よろしいですか？"},
        {"deleting the middle of three", 3, 1, ID_PAGE_DELETE, "1 [3] ",
         "現在表示中のページ(2ページ)を削除します。よろしいですか？"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->NewDocument();
        MakePages(c.pages, c.current);
        const int step = GetCareTaker().GetCurrentStep();
        const std::string before = Pages();
        const std::string bytes = SavedBytes();
        messages.texts.clear();
        messages.answers = {IDYES};
        ASSERT_TRUE(frame->GetRoute().IsEnabled(c.command));
        EXPECT_TRUE(frame->OnCommand(c.command));
        EXPECT_EQ(Pages(), c.after);
        EXPECT_TRUE(doc->IsModified());
        if (c.question) {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0], CStringFromUtf8(c.question));
        } else {
            EXPECT_TRUE(messages.texts.empty());
        }
        // The tabs and the page pane follow.
        EXPECT_EQ(frame->GetPageTabCount() + frame->findChild<CFolderFrame*>()->GetFirstTabPage(),
                  Canvas()->GetPageCount());
        EXPECT_TRUE(frame->GetStatusPaneText(1).endsWith(QString("/%1 ").arg(Canvas()->GetPageCount())));
        // One undo step gives the document back as it was saved.
        ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_EDIT_UNDO));
        EXPECT_EQ(GetCareTaker().GetCurrentStep(), step + 1);
        frame->OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(GetCareTaker().GetCurrentStep(), step);
        EXPECT_EQ(Canvas()->GetPageCount(), c.pages);
        Canvas()->SetCurrentPage(c.current);
        EXPECT_EQ(Pages(), before);
        EXPECT_TRUE(SavedBytes() == bytes);
    }
}

TEST_F(MainFrame, ANoKeepsThePageAndABlankPageKeepsTheSizeWithoutThePicture)
{
    MakePages(2, 0);
    messages.answers = {IDNO};
    frame->OnCommand(ID_PAGE_DELETE);
    EXPECT_EQ(Pages(), "[1] 2 ");
    // A page with another size and a picture-like fill: the blank page is
    // white, of the same size, with nothing on it.
    const RECT a3{0, 0, 2970, 4200};
    Canvas()->GetCurrentPage()->SetPaperRect(&a3);
    Canvas()->GetCurrentPage()->SetFillDraw(new kvoBrushDraw(RGB(10, 20, 30)));
    frame->OnCommand(ID_PAGE_ADD_BLANK);
    kvoPaper* blank = Canvas()->GetCurrentPage();
    EXPECT_EQ(Canvas()->GetPageSize(), CSize(2970, 4200));
    EXPECT_EQ(blank->GetChildCount(), 0);
    auto* fill = dynamic_cast<kvoBrushDraw*>(blank->GetFillDraw());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetColor(), RGB(255, 255, 255));
}

TEST_F(MainFrame, PageCommandsAreGreyedWhereTheyCannotWork)
{
    qelCommandRoute& route = frame->GetRoute();
    EXPECT_FALSE(route.IsEnabled(ID_PAGE_DELETE)) << "a single page stays";
    EXPECT_TRUE(route.IsEnabled(ID_PAGE_ADD_BLANK));
    doc->SetTemplateDocument(TRUE);
    EXPECT_FALSE(route.IsEnabled(ID_PAGE_ADD_BLANK));
    EXPECT_FALSE(route.IsEnabled(ID_PAGE_ADD_COPY));
    // Nor are a template's favourites arranged from it.
    EXPECT_FALSE(route.IsEnabled(ID_ARRANGE_FAVORITES));
    doc->SetTemplateDocument(FALSE);
    EXPECT_TRUE(route.IsEnabled(ID_ARRANGE_FAVORITES));
    // No page list in this program yet: its entry is greyed.
    EXPECT_FALSE(route.IsEnabled(ID_PAGE_LIST));
}

TEST_F(MainFrame, FirstPreviousNextAndLastPageMoveAndGreyAtTheEnds)
{
    const struct {
        UINT command;
        int current;
        const char* after;
    } moves[] = {
        {ID_PAGE_FIRST, 2, "[1] 2 3 "}, {ID_PAGE_PREV, 2, "1 [2] 3 "},
        {ID_PAGE_NEXT, 0, "1 [2] 3 "},  {ID_PAGE_LAST, 0, "1 2 [3] "},
    };
    MakePages(3, 0);
    for (const auto& m : moves) {
        SCOPED_TRACE(m.command);
        Canvas()->SetCurrentPage(m.current);
        ASSERT_TRUE(frame->GetRoute().IsEnabled(m.command));
        EXPECT_TRUE(frame->OnCommand(m.command));
        EXPECT_EQ(Pages(), m.after);
        const int shown = int(std::string(m.after).find('[')) / 2 + 1;
        EXPECT_EQ(frame->GetStatusPaneText(1), QString::fromUtf8("ページ： %1/3 ").arg(shown));
    }
    // Greyed where the page would stay, and in a template.
    const struct {
        int current;
        bool first, prev, next, last;
    } states[] = {{0, false, false, true, true}, {1, true, true, true, true}, {2, true, true, false, false}};
    for (const auto& st : states) {
        SCOPED_TRACE(st.current);
        Canvas()->SetCurrentPage(st.current);
        EXPECT_EQ(frame->GetRoute().IsEnabled(ID_PAGE_FIRST) != FALSE, st.first);
        EXPECT_EQ(frame->GetRoute().IsEnabled(ID_PAGE_PREV) != FALSE, st.prev);
        EXPECT_EQ(frame->GetRoute().IsEnabled(ID_PAGE_NEXT) != FALSE, st.next);
        EXPECT_EQ(frame->GetRoute().IsEnabled(ID_PAGE_LAST) != FALSE, st.last);
    }
    doc->SetTemplateDocument(TRUE);
    for (UINT id : {ID_PAGE_FIRST, ID_PAGE_PREV, ID_PAGE_NEXT, ID_PAGE_LAST})
        EXPECT_FALSE(frame->GetRoute().IsEnabled(id)) << id;
}

TEST_F(MainFrame, PageTabsStartOnePageBeforeTheCurrentOne)
{
    const struct {
        int pages;
        int current;
        int firstTab;
    } cases[] = {{1, 0, 0}, {9, 4, 3}, {9, 1, 0}, {9, 8, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        frame->NewDocument();
        MakePages(c.pages, c.current);
        EXPECT_EQ(frame->GetPageTabCount(), c.pages - c.firstTab);
        EXPECT_EQ(frame->findChild<CFolderFrame*>()->GetFirstTabPage(), c.firstTab);
    }
}

TEST_F(MainFrame, StatusPanesShowThePageAndThePointer)
{
    QStatusBar* bar = frame->GetStatusBarCtrl();
    ASSERT_NE(bar, nullptr);
    for (const char* id : {"1231", "1232", "1233", "1234"})
        EXPECT_NE(bar->findChild<QWidget*>(id), nullptr) << id;
    frame->UpdateStatusBar();
    EXPECT_EQ(frame->GetStatusPaneText(1), QString::fromUtf8("ページ： 1/1 "));

    // A pointer over a known point of the page: its place in centimetres.
    QTest::qWait(20);
    view->SetZoom(100);
    view->SetCenterPoint(CPoint(150, 2000));
    view->UpdateScrollSizes(view->viewport()->width(), view->viewport()->height());
    frame->OnCommand(ID_TOOL_SELECT);
    POINT logical{150, 2000};
    CPoint device;
    view->LogicalToDevice(&device, &logical);
    ASSERT_TRUE(view->viewport()->rect().contains(QPoint(device.x, device.y)));
    QCursor::setPos(view->viewport()->mapToGlobal(QPoint(device.x, device.y)));
    if (view->viewport()->mapFromGlobal(QCursor::pos()) != QPoint(device.x, device.y))
        GTEST_SKIP() << "this platform cannot place the pointer";
    frame->UpdateStatusBar();
    EXPECT_EQ(frame->GetStatusPaneText(2), QString::fromUtf8("X： 1.5㎝"));
    EXPECT_EQ(frame->GetStatusPaneText(3), QString::fromUtf8("Y： 20.0㎝"));
    EXPECT_EQ(frame->GetStatusPaneText(4), ToQString(view->GetCurrentTool()->GetCaption()));
    // Outside the view both pointer panes are empty.
    QCursor::setPos(view->viewport()->mapToGlobal(QPoint(-50, -50)));
    frame->UpdateStatusBar();
    EXPECT_EQ(frame->GetStatusPaneText(2), "");
    EXPECT_EQ(frame->GetStatusPaneText(3), "");

    // The status bar command hides and shows it, with its check.
    int check = -1;
    EXPECT_TRUE(frame->GetRoute().IsEnabled(ID_VIEW_STATUS_BAR, &check));
    EXPECT_EQ(check, 1);
    frame->OnCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(bar->isHidden());
    frame->GetRoute().IsEnabled(ID_VIEW_STATUS_BAR, &check);
    EXPECT_EQ(check, 0);
}

std::vector<std::string>* g_qtMessages = nullptr;

// Building and showing the window says nothing. The property bars' dock
// asked for a negative minimum height: its empty title bar had no size.
TEST(MainFrameStart, ShowingTheWindowPrintsNoQtWarning)
{
    std::vector<std::string> messages;
    g_qtMessages = &messages;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // The offscreen platform's own note on size hints is no fault of ours.
            if (type != QtDebugMsg && type != QtInfoMsg && g_qtMessages
                && !text.startsWith(QStringLiteral("This plugin does not support")))
                g_qtMessages->push_back(text.toStdString());
        });
    int dockHeight = -1;
    {
        FreshDataRoot root;
        qelApp app;
        DocumentAppSetup setup(app, root.path());
        GuiApp();
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        qelMainFrame* frame = app.GetMainWnd();
        frame->resize(1024, 768);
        frame->show();
        QCoreApplication::processEvents();
        if (auto* dock = frame->findChild<QDockWidget*>(QStringLiteral("propertyBarDock")))
            dockHeight = dock->minimumSize().height();
    }
    qInstallMessageHandler(previous);
    g_qtMessages = nullptr;
    EXPECT_GE(dockHeight, 0);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST(WindowPlacement, ARectangleIsFittedIntoTheAvailableArea)
{
    const RECT area{0, 30, 1400, 900};
    const struct {
        const char* what;
        CRect stored, shown;
    } cases[] = {
        {"fits", CRect(100, 100, 900, 700), CRect(100, 100, 900, 700)},
        {"from a larger screen", CRect(192, 108, 1728, 972), CRect(0, 36, 1400, 900)},
        {"off the right edge", CRect(1000, 100, 1800, 700), CRect(600, 100, 1400, 700)},
        {"above the area", CRect(50, -200, 850, 400), CRect(50, 30, 850, 630)},
        {"larger both ways", CRect(-50, -50, 3000, 2000), CRect(0, 30, 1400, 900)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPlacementToArea(c.stored, area), c.shown) << c.what;
    // No area known: the rectangle stands.
    EXPECT_EQ(FitPlacementToArea(CRect(5, 5, 50, 50), RECT{0, 0, 0, 0}), CRect(5, 5, 50, 50));
}

TEST_F(MainFrame, AStoredPlacementLargerThanTheScreenOpensFullyVisible)
{
    frame->hide();
    DesktopMetrics small;
    small.rcWorkArea = RECT{0, 0, 1400, 900};
    SetDesktopMetricsOverride(&small);
    app.m_rcWindow = CRect(192, 108, 192 + 1536, 108 + 864);
    app.m_nWindowStatus = 1; // shown as it was, not maximised
    frame->ShowWithPlacement(app);
    SetDesktopMetricsOverride(nullptr);
    const QRect shown = frame->frameGeometry();
    EXPECT_TRUE(QRect(0, 0, 1400, 900).contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width()
                                                         << "x" << shown.height();
    EXPECT_EQ(shown.size(), QSize(1400, 864));
}

TEST_F(MainFrame, TheZoomBoxAppliesItsEntryAndFollowsTheView)
{
    QComboBox* box = frame->GetZoomComboBox();
    ASSERT_NE(box, nullptr);
    // Chosen from the list: the view zooms, the setting follows.
    box->setCurrentIndex(box->findText("200%"));
    box->showPopup();
    box->hidePopup();
    EXPECT_EQ(view->GetZoom(), 200);
    EXPECT_FALSE(view->GetFitToWindow());
    EXPECT_EQ(app.m_nZoom, 200);
    EXPECT_EQ(box->currentText(), "200%");
    box->setCurrentIndex(box->count() - 1);
    frame->OnZoomSelChange();
    EXPECT_TRUE(view->GetFitToWindow());
    EXPECT_EQ(app.m_nZoom, -1);

    // A zoom by other means: a zoom the list lacks comes first, selected.
    const struct {
        double zoom;
        const char* shown;
        int index;
    } cases[] = {{37, "37%", 0}, {150, "150%", 3}, {400, "400%", 0}};
    for (const auto& c : cases) {
        view->SetZoom(c.zoom);
        EXPECT_TRUE(frame->GetRoute().IsEnabled(1006));
        EXPECT_EQ(box->currentText(), c.shown);
        EXPECT_EQ(box->currentIndex(), c.index);
        EXPECT_EQ(box->count(), c.index == 0 && c.zoom == 37 ? 10 : 9);
    }
    frame->OnCommand(ID_FIT_PAGE);
    EXPECT_TRUE(view->GetFitToWindow());
    EXPECT_EQ(box->currentText(), QString::fromUtf8("全体表示"));
}

TEST_F(MainFrame, ZoomCommandsPickTheZoomToolAndASecondPressLeavesIt)
{
    qelCommandRoute& route = frame->GetRoute();
    view->SetZoom(100);
    frame->OnCommand(ID_ZOOM_IN);
    auto* zoom = dynamic_cast<kvoZoomTool*>(view->GetCurrentTool());
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->IsZoomIn());
    int check = 0;
    route.IsEnabled(ID_ZOOM_IN, &check);
    EXPECT_EQ(check, 1);
    frame->OnCommand(ID_ZOOM_OUT);
    zoom = dynamic_cast<kvoZoomTool*>(view->GetCurrentTool());
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->IsZoomIn());
    frame->OnCommand(ID_ZOOM_OUT);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);

    // At the ends of the list the way further is greyed.
    view->SetZoom(400);
    EXPECT_FALSE(route.IsEnabled(ID_ZOOM_IN));
    EXPECT_TRUE(route.IsEnabled(ID_ZOOM_OUT));
    view->SetZoom(25);
    EXPECT_TRUE(route.IsEnabled(ID_ZOOM_IN));
    EXPECT_FALSE(route.IsEnabled(ID_ZOOM_OUT));
}

TEST_F(MainFrame, KeysReachTheirCommands)
{
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    view->setFocus();
    std::vector<UINT> ran;
    for (UINT id : {ID_FILE_NEW, 33042u})
        frame->MapCommand(id, [&](UINT command) { ran.push_back(command); });
    // Ctrl+N is the two-colour output's key too: no new document.
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(ran, (std::vector<UINT>{33042u, 33042u}));

    // Page Up twice: into the zoom mode and back to the select tool.
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_NE(dynamic_cast<kvoZoomTool*>(view->GetCurrentTool()), nullptr);
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
    // F8 snaps to the grid; Home shows the whole page.
    const DWORD snap = view->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID;
    QTest::keyClick(view, Qt::Key_F8);
    EXPECT_NE(view->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID, snap);
    view->SetZoom(200);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_TRUE(view->GetFitToWindow());
    // Ctrl+Z undoes through the menu's command.
    AddRect(RGB(1, 2, 3));
    GetCareTaker().RecordAdded(Canvas()->GetCurrentPage()->GetChild(0));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(GetCareTaker().CanUndo());
    // The menu's tool entries make their tool current and tell the page.
    frame->OnCommand(ID_TOOL_RECT);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_RECT);
}

TEST_F(MainFrame, ViewTogglesAreWrittenBackAtClosing)
{
    qelCommandRoute& route = frame->GetRoute();
    auto* ruler = qobject_cast<kvoRulerBar*>(frame->GetTopRuler());
    ASSERT_NE(ruler, nullptr);
    const struct {
        UINT id;
        const char* section;
        const char* key;
    } toggles[] = {
        {ID_KVO_RULER_SHOW, "Window", "bShowRuler"},
        {ID_KVO_GUIDE_SHOW, "Window", "bShowGuide"},
        {ID_GRID_SHOW, "Grid", "bVisible"},
        {ID_GRID_SNAP, "Grid", "bFitGrid"},
    };
    std::map<UINT, int> before;
    for (const auto& t : toggles) {
        int check = -1;
        ASSERT_TRUE(route.IsEnabled(t.id, &check)) << t.id;
        before[t.id] = check;
        frame->OnCommand(t.id);
        route.IsEnabled(t.id, &check);
        EXPECT_NE(check, before[t.id]) << t.id;
    }
    EXPECT_EQ(ruler->isHidden(), before[ID_KVO_RULER_SHOW] == 1);
    frame->OnCommand(ID_IMAGE_GREY);
    int radio = 0;
    route.IsEnabled(ID_IMAGE_GREY, &radio);
    EXPECT_EQ(radio, 1);
    route.IsEnabled(ID_IMAGE_NORMAL, &radio);
    EXPECT_EQ(radio, 0);
    frame->close();
    for (const auto& t : toggles)
        EXPECT_EQ(Ini(t.section, t.key) != "0", before[t.id] == 0) << t.key;
    EXPECT_EQ(Ini("Window", "ImageDisplayType"), "2");
}

TEST_F(MainFrame, GuideCommandsDeleteTheSelectedGuideOrAll)
{
    auto* top = qobject_cast<kvoRulerBar*>(frame->GetTopRuler());
    auto* left = qobject_cast<kvoRulerBar*>(frame->GetLeftRuler());
    ASSERT_TRUE(top && left);
    qelCommandRoute& route = frame->GetRoute();
    EXPECT_FALSE(route.IsEnabled(ID_KVO_GUIDE_DELETE_ALL));
    top->AddGuide(300, 0);
    top->AddGuide(900, 0);
    left->AddGuide(500, 0);
    EXPECT_FALSE(route.IsEnabled(ID_KVO_GUIDE_DELETE)) << "none selected";
    top->m_pMenuGuide = top->GetGuide(1);
    // The ruler's own menu goes the frame's way.
    EXPECT_TRUE(frame->OnRulerCommand(ID_KVO_GUIDE_DELETE));
    EXPECT_EQ(top->GetGuideCount(), 1);
    EXPECT_EQ(top->GetGuidePosition(0), 300);
    EXPECT_TRUE(route.IsEnabled(ID_KVO_GUIDE_DELETE_ALL));
    frame->OnCommand(ID_KVO_GUIDE_DELETE_ALL);
    EXPECT_EQ(top->GetGuideCount() + left->GetGuideCount(), 0);
}

// A page list standing in for the real one: its widget and the page order
// it hands back, reversed.
class FakePageList : public qelPageList {
public:
    FakePageList(QWidget* parent, kvoCanvas* canvas) : m_widget(new QWidget(parent)), m_canvas(canvas) {}
    ~FakePageList() override { delete m_widget; }
    QWidget* GetWidget() override { return m_widget; }
    std::vector<kvoPaper*> GetPageOrder() override
    {
        std::vector<kvoPaper*> order;
        for (int i = 0; i < m_canvas->GetPageCount(); ++i)
            order.push_back(m_canvas->GetPage(i));
        std::reverse(order.begin(), order.end());
        return order;
    }
    void Refresh() override { ++refreshed; }
    int refreshed = 0;

private:
    QWidget* m_widget;
    kvoCanvas* m_canvas;
};

TEST_F(MainFrame, ThePageListTakesThePlaceOfTheEditingViewAndBackReordersThePages)
{
    MakePages(3, 0);
    FakePageList* list = nullptr;
    qelMainFrame::SetPageListFactory([&](QWidget* parent, qelDocument* d, kvoView*) {
        auto made = std::make_unique<FakePageList>(parent, d->GetCanvas());
        list = made.get();
        return made;
    });
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_PAGE_LIST));
    frame->OnCommand(ID_PAGE_LIST);
    ASSERT_NE(frame->GetPageList(), nullptr);
    EXPECT_EQ(frame->GetActiveKvoView(), nullptr);
    EXPECT_TRUE(list->GetWidget()->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(frame->GetTopRuler()->isHidden());
    EXPECT_TRUE(frame->findChild<QDockWidget*>("NaviPalette")->isHidden());
    EXPECT_TRUE(frame->GetPropertyBarDock()->isHidden());
    EXPECT_TRUE(frame->GetMainToolBar()->isHidden());
    EXPECT_TRUE(frame->GetPageListBar()->isVisible());
    EXPECT_EQ(frame->GetPageListBar()->objectName(), "263");
    QAction* entry = MenuEntry(ID_PAGE_LIST_BACK);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QString::fromUtf8("編集画面(&B)"));
    // Commands of the editing view are greyed meanwhile.
    EXPECT_FALSE(frame->GetRoute().IsEnabled(ID_FIT_PAGE));
    EXPECT_FALSE(frame->GetRoute().IsEnabled(ID_PAGE_ADD_BLANK));

    // A page deleted in the list is asked about as the selected page.
    messages.answers = {IDYES};
    frame->OnCommand(ID_PAGE_DELETE);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], CStringFromUtf8("選択ページを削除します。よろしいですか？"));
    EXPECT_EQ(list->refreshed, 1);
    EXPECT_EQ(Canvas()->GetPageCount(), 2);

    // Closing the window goes back to editing, in the list's order.
    const std::string before = Pages();
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetPageList(), nullptr);
    EXPECT_EQ(frame->GetActiveKvoView(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(frame->GetTopRuler()->isHidden());
    EXPECT_TRUE(frame->GetPageListBar()->isHidden());
    EXPECT_FALSE(frame->GetMainToolBar()->isHidden());
    ASSERT_NE(MenuEntry(ID_PAGE_LIST), nullptr);
    EXPECT_EQ(MenuEntry(ID_PAGE_LIST)->text(), QString::fromUtf8("ページ一覧(&B)"));
    std::string reversed = Pages();
    EXPECT_NE(reversed, before);
    EXPECT_EQ(Canvas()->GetPageCount(), 2);
}

// The program's own page list: the overview of thumbnails. A page dragged
// onto another one and a deletion in it reach the document on the way back.
TEST_F(MainFrame, TheOverviewIsThePageListOfTheProgram)
{
    MakePages(4, 0);
    qelMainFrame::SetPageListFactory(AllPageListFactory());
    frame->OnCommand(ID_PAGE_LIST);
    auto* overview = qobject_cast<qelAllPageView*>(frame->GetPageList() ? frame->GetPageList()->GetWidget() : nullptr);
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(overview->isVisible());
    ASSERT_EQ(overview->GetItemCount(), 4);

    // The current first page dragged onto the third one goes after it.
    const auto centre = [&](int i) {
        const RECT& r = overview->GetItem(i)->GetRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    QWidget* surface = overview->viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, centre(0));
    for (const QPoint to : {centre(0) + QPoint(1, 1), centre(2)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), surface->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, centre(2));

    frame->OnCommand(ID_PAGE_LIST_BACK);
    EXPECT_EQ(frame->GetPageList(), nullptr);
    EXPECT_EQ(frame->GetActiveKvoView(), view);
    EXPECT_EQ(Pages(), "2 3 [1] 4 ");

    // A deletion in the list takes its selected page, and the list follows.
    frame->OnCommand(ID_PAGE_LIST);
    overview = qobject_cast<qelAllPageView*>(frame->GetPageList()->GetWidget());
    ASSERT_NE(overview, nullptr);
    messages.answers = {IDYES};
    frame->OnCommand(ID_PAGE_DELETE);
    frame->OnCommand(ID_PAGE_LIST_BACK);
    const std::string pages = Pages();
    EXPECT_TRUE(pages == "2 3 [4] " || pages == "2 [3] 4 ") << pages;
}

} // namespace

namespace {

// The status panes are refreshed every second; the autosave timer has the
// settings' interval, and there is none at 0.
TEST(MainFrameTimers, TheAutosaveTimerFollowsTheSettings)
{
    GuiApp();
    for (const int interval : {0, 120000}) {
        SCOPED_TRACE(interval);
        FreshDataRoot root;
        qelApp app;
        DocumentAppSetup setup(app, root.path());
        app.m_nAutoSaveInterval = interval;
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        qelMainFrame* frame = app.GetMainWnd();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(bool(frame->IsAutoSaveTimerRunning()), interval > 0);
        if (interval > 0) {
            EXPECT_EQ(frame->GetAutoSaveTimerInterval(), interval);
        }
        auto* status = frame->findChild<QTimer*>("status-113");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->isActive());
        EXPECT_EQ(status->interval(), 1000);
    }
}

// Under Xvfb with BRINKELT_SHOT_DIR set: the window with the zoom box at
// 200 % and the status panes, then the save question at closing.
TEST_F(MainFrame, PictureForReview)
{
    const QByteArray out = qgetenv("BRINKELT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP();
    const QString dir = QString::fromLocal8Bit(out);
    frame->resize(1100, 760);
    frame->show();
    QTest::qWait(300);
    AddRect(RGB(200, 40, 40));
    frame->OnCommand(ID_PAGE_ADD_COPY);
    // The zoom box's list, opened and closed on "200%" as a person would.
    QComboBox* box = frame->GetZoomComboBox();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTest::qWait(300);
    box->setCurrentIndex(box->findText("200%"));
    box->hidePopup();
    QTest::qWait(300);
    EXPECT_EQ(view->GetZoom(), 200);
    // The pointer over the page, for the X and Y panes.
    QCursor::setPos(view->viewport()->mapToGlobal(view->viewport()->rect().center()));
    QTest::qWait(1300);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/brinkelt-frame-zoom200.png"));

    // The real question box at closing, pictured, then cancelled.
    SetMessageBoxHook(nullptr);
    bool seen = false;
    QTimer::singleShot(800, [&] {
        QWidget* box = QApplication::activeModalWidget();
        seen = box != nullptr;
        // Painted on the screen before it is pictured.
        QTest::qWait(600);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/brinkelt-frame-close-question.png");
        if (box)
            QTest::keyClick(box, Qt::Key_Escape);
    });
    frame->close();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(frame->isVisible());
    doc->SetModifiedFlag(FALSE);
}

} // namespace
