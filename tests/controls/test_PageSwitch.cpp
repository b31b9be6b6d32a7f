/*
 * Clicks page tabs in a folder frame and checks what follows in the document, the view, the tab
 * row and the host. A tab's index counts from the first tab in the row, so the page it stands for
 * is that index plus the row's first page. The tests cover a plain page switch with its side
 * effects, the row scrolling when an edge tab is clicked, a tab whose label has no number, and the
 * limits of scrolling.
 */
#include "ControlTestSupport.h"

#include "drawing/model/kvoRect.h"

#include <QScrollBar>
#include <QTest>

namespace {

class RecordingHost : public CFolderFrameHost {
public:
    // One list for all callbacks, so a test can compare their order as well as their number.
    std::vector<std::string> calls;
    BOOL IsTextInputVisible() override
    {
        calls.push_back("text input?");
        return FALSE;
    }
    void UpdateStatusBar() override { calls.push_back("status bar"); }
    void InvalidateRulers() override { calls.push_back("rulers"); }
    void UpdatePropertyBar(int page) override { calls.push_back("bar " + std::to_string(page)); }
};

// Takes a position in the row, not a page number; the two agree only while the row starts at page
// 0.
QPoint CentreOf(CFolderTabCtrl* tabs, int i)
{
    const CRect r = tabs->GetTab(i)->m_rect;
    return QPoint(r.left + r.Width() / 2, 6);
}

} // namespace

TEST(FolderFramePageSwitch, TabThreeMakesPageThreeCurrent)
{
    auto doc = MakeDocument(5);
    kvoCanvas* canvas = doc->GetCanvas();
    FrameFixture f(doc.get(), 800, 600);
    RecordingHost host;
    f.frame->SetHost(&host);
    f.frame->FillPageTabs(0, 5, 0);
    f.frame->ShowBars(-1);
    f.parent->activateWindow();
    QApplication::setActiveWindow(f.parent.get());
    // The focus is parked on a scroll bar so that the later focus check proves the switch moved it
    // to the view.
    f.frame->GetScrollBar(0)->setFocus();
    QApplication::processEvents();

    const RECT r{100, 100, 300, 300};
    auto* rect = new kvoRect(&r, f.view->GetViewport(), KVO_VISIBLE | KVO_LIVE);
    canvas->GetPage(0)->AddChild(rect);
    f.view->SelectObject(rect, FALSE);
    ASSERT_EQ(f.view->GetSelectedCount(), 1);
    // Maximum plus page step gives the full scroll length, however it is split between the two.
    const int rangeBefore = f.frame->GetScrollBar(0)->maximum() + f.frame->GetScrollBar(0)->pageStep();

    CFolderTabCtrl* tabs = f.frame->GetTabCtrl();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, CentreOf(tabs, 2));

    EXPECT_EQ(canvas->GetCurrentPageIndex(), 2);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_FALSE(rect->HasFlags(KVO_SELECTED));
    // Page 3 is A3 landscape: its size and margins reach the view.
    EXPECT_EQ(f.view->GetViewport()->m_pageCx, 4200);
    EXPECT_EQ(f.view->GetViewport()->m_pageCy, 2970);
    // The margins are one and a quarter times the page size: 4200 gives 5250, and 2970 gives
    // 3712.5, cut to 3712.
    EXPECT_EQ(f.view->GetViewport()->m_minMarginX, 5250);
    EXPECT_EQ(f.view->GetViewport()->m_minMarginY, 3712);
    EXPECT_NE(f.frame->GetScrollBar(0)->maximum() + f.frame->GetScrollBar(0)->pageStep(), rangeBefore);
    EXPECT_TRUE(f.view->hasFocus());
    // The exact sequence matters: the text input is asked about before anything is refreshed, and
    // the bar gets the 0-based page.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"text input?", "status bar", "rulers", "bar 2"}));
}

TEST(FolderFramePageSwitch, TabsAtTheEdgesScrollTheRowOfATwelvePageDocument)
{
    auto doc = MakeDocument(12);
    // The tab area holds four tabs whole and cuts the fifth.
    struct Case {
        const char* what;
        int first;   // 0-based page of the first tab
        int current; // 0-based page current before the click
        int click;   // tab clicked; -1 the tab cut off at the right
        // A pageAfter of -1 skips the extra check; the page is still compared with first + click.
        int firstAfter, pageAfter;
    } cases[] = {
        {"leftmost tab of a row from page 1 keeps the row", 0, 2, 0, 0, 0},
        {"leftmost tab of a row from page 4 goes one page back", 3, 5, 0, 2, 3},
        {"tab cut off at the right goes one page on", 0, 0, -1, 1, -1},
        {"a whole tab inside the row leaves the row", 3, 3, 2, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame is new for each case but the document is shared, so the current page is set
        // again below.
        FrameFixture f(doc.get(), 800, 600);
        f.frame->ShowBars(-1);
        f.frame->FillPageTabs(c.first, 12, c.current);
        doc->GetCanvas()->SetCurrentPage(c.current);
        CFolderTabCtrl* tabs = f.frame->GetTabCtrl();
        // The splitter sets the tab area so that tab 4 is cut off.
        const CRect fifth = tabs->GetTab(4)->m_rect;
        tabs->resize(fifth.left + fifth.Width() / 2, tabs->height());
        int click = c.click;
        if (click < 0)
            click = 4;
        const int page = c.first + click;
        // The widget now ends at the middle of the fifth tab, so CentreOf would point just past
        // its last column. 12 pixels from the tab's left edge is still inside.
        const QPoint at = click == 4 ? QPoint(fifth.left + 12, 3) : CentreOf(tabs, click);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, at);
        EXPECT_EQ(doc->GetCanvas()->GetCurrentPageIndex(), page);
        EXPECT_EQ(f.frame->GetFirstTabPage(), c.firstAfter);
        // The row runs from its first page to the end of the document. For the cut tab: page 4,
        // row from page 1, so 11 tabs with index 3 selected.
        EXPECT_EQ(tabs->GetItemCount(), 12 - c.firstAfter);
        EXPECT_EQ(tabs->GetCurSel(), page - c.firstAfter);
        if (c.pageAfter >= 0) {
            EXPECT_EQ(page, c.pageAfter);
        }
    }
}

TEST(FolderFramePageSwitch, TabWithoutANumberSwitchesNoPage)
{
    auto doc = MakeDocument(3);
    FrameFixture f(doc.get(), 800, 600);
    RecordingHost host;
    f.frame->SetHost(&host);
    CFolderTabCtrl* tabs = f.frame->GetTabCtrl();
    tabs->AddTab("1ページ"_sj);
    tabs->AddTab("表紙"_sj);
    tabs->SelectTab(0);
    f.frame->ShowBars(-1);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, CentreOf(tabs, 1));
    EXPECT_EQ(doc->GetCanvas()->GetCurrentPageIndex(), 0);
    // The host is not even asked about the text input, so the click ends before the switch begins.
    EXPECT_TRUE(host.calls.empty());
}

TEST(FolderFramePageSwitch, TabScrollMessageMovesTheFirstPageWithinTheDocument)
{
    auto doc = MakeDocument(3);
    FrameFixture f(doc.get(), 800, 600);
    f.frame->FillPageTabs(0, 3, 0);
    // Direction 1 moves forward and 0 back. The steps build on each other: back from 0 stays at 0,
    // and the third step forward stays at 2, the last page.
    struct Step {
        int direction, first;
    } steps[] = {{0, 0}, {1, 1}, {1, 2}, {1, 2}, {0, 1}};
    for (const Step& s : steps) {
        f.frame->ScrollPageTabs(s.direction);
        EXPECT_EQ(f.frame->GetFirstTabPage(), s.first);
    }
}
