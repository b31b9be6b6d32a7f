/*
 * Checks a row of overlapping tabs: their measured places, which tab a point hits, selection,
 * drawing, loading from a string resource and what a screen reader is told. Most tests build the
 * row in a small shown window and take coordinates from the rectangles the control has measured,
 * so they do not depend on the width of a font. A click or an accessible press selects the tab
 * first and then sends the signal, and a tab that is already current sends none. Repaints and
 * pixels are read only after the control has had the chance to paint.
 */
#include "ControlTestSupport.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/ResourceLookup.h"
#include "platform/ui/SysColors.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace {

CString PageText(int n)
{
    CString s;
    s.Format("%d", n);
    return s + "ページ"_sj;
}

// The width DrawText gives the text in the tabs' own font (Arial, 12).
int TextWidth(const CString& text)
{
    // Nothing is drawn here. A device context needs a surface, and a single pixel is enough to
    // measure on.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    dc.CreateForImage(&scratch);
    LOGFONTA lf{};
    lf.lfHeight = 12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    // DT_CALCRECT widens the empty rectangle to the text and leaves the image alone.
    RECT r{0, 0, 0, 0};
    dc.DrawText(text, &r, DT_CALCRECT);
    return r.right - r.left;
}

struct TabsFixture {
    TabsFixture(int count, int width = 600)
    {
        // The parent is 20 pixels wider than the row, which leaves a margin of 10 on both sides.
        // The row itself is 15 high, from 10 to 25.
        parent.resize(width + 20, 40);
        tabs = new CFolderTabCtrl;
        tabs->Create(0, RECT{10, 10, 10 + width, 25}, &parent, 1, 0);
        for (int i = 1; i <= count; ++i)
            tabs->AddTab(PageText(i));
        parent.show();
        QApplication::processEvents();
    }
    QWidget parent;
    CFolderTabCtrl* tabs;
};

} // namespace

TEST(FolderTabCtrl, MeasuresTabsOverlappingByEightPixels)
{
    TabsFixture f(12);
    int x = 0;
    // A tab is its text plus 20 pixels, and the next one starts 8 before it ends. With a text of
    // 30 the first tab runs from 0 to 50 and the second starts at 42. Twelve tabs bring in numbers
    // of two digits, so the widths differ.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CRect r = f.tabs->GetTab(i)->m_rect;
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.bottom, 13);
        EXPECT_EQ(r.Width(), TextWidth(PageText(i + 1)) + 20);
        x = r.right - 8;
    }
    EXPECT_EQ(f.tabs->GetRowWidth(), f.tabs->GetTab(11)->m_rect.right);
    // An index past either end gives null, and callers have to check for it.
    EXPECT_EQ(f.tabs->GetTab(12), nullptr);
    EXPECT_EQ(f.tabs->GetTab(-1), nullptr);
}

TEST(FolderTabCtrl, HitTestFollowsTheTrapezoids)
{
    TabsFixture f(3);
    // The sides slant inwards towards the bottom, so a point inside the rectangle can still miss
    // the tab. The right edge of the first tab less 5 is the left edge of the second plus 3: at
    // the top both tabs cover that column, at the bottom neither does.
    const CRect t0 = f.tabs->GetTab(0)->m_rect, t1 = f.tabs->GetTab(1)->m_rect, t2 = f.tabs->GetTab(2)->m_rect;
    struct Case {
        const char* what;
        POINT p;
        int tab;
    } cases[] = {
        {"middle of the first tab", {t0.left + t0.Width() / 2, 6}, 0},
        {"middle of the second tab", {t1.left + t1.Width() / 2, 6}, 1},
        {"overlap at the top goes to the earlier tab", {t1.left + 2, 1}, 0},
        {"overlap of the second and third", {t2.left + 2, 1}, 1},
        {"bottom corner cut off the trapezoid", {t0.left + 1, 11}, -1},
        {"between two tabs at the bottom", {t0.right - 5, 12}, -1},
        {"beside the last tab", {t2.right + 5, 5}, -1},
        {"below the tabs", {t0.left + t0.Width() / 2, 14}, -1},
        {"outside the client area", {-1, 5}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.tabs->HitTest(c.p), c.tab);
    }
}

TEST(FolderTabCtrl, ClickOnAnotherTabSelectsThenNotifies)
{
    TabsFixture f(4);
    f.tabs->SelectTab(1);
    std::vector<std::pair<int, int>> seen; // index, current at the notification
    QObject::connect(f.tabs, &CFolderTabCtrl::tabClicked, [&](int index, CFolderTabItem* item) {
        // The selection is read inside the handler. A signal sent before the change would record
        // {3, 1} and not {3, 3}.
        seen.emplace_back(index, f.tabs->GetCurSel());
        EXPECT_EQ(item, f.tabs->GetTab(index));
    });
    auto centre = [&](int i) {
        const CRect r = f.tabs->GetTab(i)->m_rect;
        return QPoint(r.left + r.Width() / 2, 6);
    };
    QTest::mouseClick(f.tabs, Qt::LeftButton, {}, centre(1)); // the current tab
    QTest::mouseClick(f.tabs, Qt::LeftButton, {}, QPoint(f.tabs->GetRowWidth() + 20, 6)); // no tab
    EXPECT_TRUE(seen.empty());
    QTest::mouseClick(f.tabs, Qt::LeftButton, {}, centre(3));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 3}}));
    EXPECT_EQ(f.tabs->GetCurSel(), 3);
}

TEST(FolderTabCtrl, SelectingTheCurrentTabDoesNotRepaint)
{
    TabsFixture f(4);
    f.tabs->SelectTab(2);
    QApplication::processEvents();
    // The first selection has been painted by now, so a later increase can come only from the
    // calls below.
    const int painted = f.tabs->PaintCount();
    EXPECT_EQ(f.tabs->SelectTab(2), 2);
    QApplication::processEvents();
    EXPECT_EQ(f.tabs->PaintCount(), painted);
    // An index out of range returns -1 and leaves the selection as it was.
    EXPECT_EQ(f.tabs->SelectTab(4), -1);
    EXPECT_EQ(f.tabs->SelectTab(-1), -1);
    EXPECT_EQ(f.tabs->GetCurSel(), 2);
    f.tabs->SelectTab(0);
    QApplication::processEvents();
    EXPECT_GT(f.tabs->PaintCount(), painted);
}

TEST(FolderTabCtrl, CurrentTabIsDrawnLastInTheWindowColour)
{
    TabsFixture f(4);
    // Tab 1 has a neighbour on both sides, so both overlaps can be looked at.
    f.tabs->SelectTab(1);
    const QImage shot = Grab(f.tabs);
    const CRect t1 = f.tabs->GetTab(1)->m_rect, t2 = f.tabs->GetTab(2)->m_rect;
    // Where tab 1 overlaps its neighbours it lies on top.
    EXPECT_EQ(PixelOf(shot, t1.left + 3, 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelOf(shot, t2.left + 2, 2), GetSysColor(COLOR_WINDOW));
    // The others keep the face colour; the top line runs over them, not over the current tab.
    EXPECT_EQ(PixelOf(shot, t2.left + 9, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelOf(shot, t2.right - 12, 0), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(shot, t1.left + t1.Width() / 2, 0), GetSysColor(COLOR_WINDOW));
    // Past the last tab only the face colour and the top line.
    EXPECT_EQ(PixelOf(shot, f.tabs->width() - 3, 6), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelOf(shot, f.tabs->width() - 3, 0), RGB(0, 0, 0));
}

TEST(FolderTabCtrl, TabsComeFromTheLinesOfAStringResource)
{
    RegisterStringResource(9001, "1ページ\n2ページ\n3ページ"_sj);
    // The tabs are loaded without a window having been created.
    CFolderTabCtrl tabs;
    EXPECT_TRUE(tabs.LoadTabs(9001));
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetTab(2)->m_text, "3ページ"_sj);
    // No string is registered under this number. The load fails and must keep the three tabs it
    // found.
    EXPECT_FALSE(tabs.LoadTabs(9002));
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_TRUE(tabs.RemoveTab(0));
    // After the first removal two tabs are left, 0 and 1, so index 2 is out of range.
    EXPECT_FALSE(tabs.RemoveTab(2));
    tabs.RemoveAllTabs();
    EXPECT_EQ(tabs.GetCurSel(), -1);
    // The registration is not tied to the control and would stay for later tests.
    UnregisterStringResource(9001);
}

TEST(FolderTabCtrl, AssistiveTechnologySeesAndPressesEachTab)
{
    TabsFixture f(3);
    f.tabs->SelectTab(1);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(f.tabs);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::PageTabList);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("ページタブ"));
    ASSERT_EQ(row->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* tab = row->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), ToQString(PageText(i + 1)));
        EXPECT_EQ(tab->state().selected, i == 1);
        EXPECT_EQ(row->indexOfChild(tab), i);
        // Where the tab stands on screen is where a click finds it.
        const QPoint centre = tab->rect().center();
        // The same object is expected and not just an equal one, so the row has to keep one
        // interface for each tab.
        EXPECT_EQ(row->childAt(centre.x(), centre.y()), tab);
    }

    std::vector<int> seen;
    QObject::connect(f.tabs, &CFolderTabCtrl::tabClicked, [&](int index, CFolderTabItem*) { seen.push_back(index); });
    // The press goes through the accessible action and must behave like a click, signal included.
    auto press = [&](int i) { row->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); };
    press(1); // already current
    press(2);
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_TRUE(row->child(2)->state().selected);

    // A tab that went away is no longer valid and no child of the row.
    QAccessibleInterface* last = row->child(2);
    // The pointer taken above is used after its tab has gone, so the interface must outlast the
    // tab and report itself invalid.
    f.tabs->RemoveTab(2);
    EXPECT_EQ(row->childCount(), 2);
    EXPECT_FALSE(last->isValid());
    EXPECT_EQ(row->indexOfChild(last), -1);
}
