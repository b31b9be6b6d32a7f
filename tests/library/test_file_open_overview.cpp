// The page overview: layout of the thumbnails, clicks and their edge zones,
// drag reordering, deleted pages, and the order given back to the canvas.
#include "OpenDialogFixture.h"

#include "library/qelAllPageView.h"
#include "platform/ui/SysColors.h"
#include "resources/MainMenu.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace openfixture;

namespace {

// A document of n pages "A", "B", ... with page 0 current.
struct Pages {
    // The document starts with one page, so n - 1 are inserted. The pages are collected after the
    // last insertion, which makes the letters follow the final canvas order, whatever place each
    // new page took.
    explicit Pages(int n)
    {
        doc.Initialize();
        for (int i = 1; i < n; ++i)
            doc.InsertPage(0);
        for (int i = 0; i < n; ++i)
            pages.push_back(doc.GetCanvas()->GetPage(i));
        doc.GetCanvas()->SetCurrentPage(0);
    }
    // The letters of the pages in the given order.
    std::string Letters(const std::vector<kvoPaper*>& order) const
    {
        std::string s;
        // A letter stands for a page's original place, so it stays with the page when the order
        // changes. A pointer that is not among the pages gives the letter after the last, such as
        // E with four pages, and the comparison fails visibly.
        for (kvoPaper* p : order)
            s += char('A' + (std::find(pages.begin(), pages.end(), p) - pages.begin()));
        return s;
    }
    kvoDocument doc;
    // These point into the document and are not owned, so they are good only as long as it lives.
    std::vector<kvoPaper*> pages;
};

// Takes the order from the view's own items, which differs from the canvas order until
// ApplyOrderTo is called.
std::vector<kvoPaper*> ItemOrder(const qelAllPageView& view)
{
    std::vector<kvoPaper*> order;
    for (int i = 0; i < view.GetItemCount(); ++i)
        order.push_back(view.GetItemPage(i));
    return order;
}

struct Overview {
    // The scroll bars are hidden so that they take no width from the layout. The size is set
    // before the canvas, so the first layout already has the width the test asks for.
    Overview(kvoCanvas* canvas, int width, int height)
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(width, height);
        view.show();
        view.SetCanvas(canvas);
        view.OnInitialUpdate();
    }
    // A scroll area receives its mouse events in the viewport, so clicks and drags are sent there.
    QWidget* Surface() { return view.viewport(); }
    qelAllPageView view;
};

// The rectangle is in the coordinates of the whole laid-out area. It equals a point on the surface
// only while the view is not scrolled, so the tests using it choose a window high enough for the
// items they click.
QPoint Centre(const qelAllPageView& view, int i)
{
    const RECT& r = view.GetItem(i)->GetRect();
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void Drag(QWidget* surface, QPoint from, QPoint to)
{
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    // The drag starts at the first move, a pixel away from the press.
    const QPoint start = from + QPoint(1, 1);
    // A move names no button as the one that changed, but must carry the left button as held, or
    // it would not look like a drag. The first move starts the drag and the second takes it to the
    // target.
    QMouseEvent move(QEvent::MouseMove, QPointF(start), surface->mapToGlobal(QPointF(start)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QMouseEvent last(QEvent::MouseMove, QPointF(to), surface->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(surface, &last);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

// Thumbnails are 300 wide and 320 apart, starting at 20. The number of columns is the width
// divided by 320, with at least one: 640 gives 2 and 300 still gives 1.
TEST(PageOverview, LaysOutThumbnailsInRows)
{
    const struct {
        int pages, width, columns, rows;
        QSize scroll;
    } cases[] = {
        {5, 700, 2, 3, {680, 1000}},
        {5, 640, 2, 3, {680, 1000}},
        {5, 300, 1, 5, {360, 1640}},
        {1, 2000, 6, 1, {1960, 360}},
    };
    // The scroll size is 320 for each column or row plus 40: two columns and three rows give 680
    // by 1000. It counts columns and not pages, so one page in a window of six columns is still
    // 1960 wide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Pages doc(c.pages);
        Overview o(doc.doc.GetCanvas(), c.width, 500);
        EXPECT_EQ(o.view.GetColumns(), c.columns);
        EXPECT_EQ(o.view.GetRows(), c.rows);
        EXPECT_EQ(o.view.GetScrollSize(), c.scroll);
    }
    Pages doc(5);
    Overview o(doc.doc.GetCanvas(), 700, 500);
    const POINT expected[] = {{20, 20}, {340, 20}, {20, 340}, {340, 340}, {20, 660}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(o.view.GetItem(i)->GetRect().left, expected[i].x) << i;
        EXPECT_EQ(o.view.GetItem(i)->GetRect().top, expected[i].y) << i;
        EXPECT_EQ(o.view.GetItem(i)->GetRect().right - o.view.GetItem(i)->GetRect().left, 300);
        ASSERT_TRUE(o.view.GetItem(i)->GetThumbnail());
    }
    // A wider window lays the same thumbnails out again without new ones.
    CDibImage* first = o.view.GetItem(0)->GetThumbnail();
    o.view.resize(1000, 500);
    EXPECT_EQ(o.view.GetColumns(), 3);
    EXPECT_EQ(o.view.GetItem(0)->GetThumbnail(), first);
}

TEST(PageOverview, DraggingTheCurrentPageReordersTheItems)
{
    // The page is taken out and put back at the index of the target. A dropped on C goes to index
    // 2 and gives BCAD, while D dropped on B goes to index 1 and gives ADBC. A drop on the page
    // itself changes nothing.
    const struct {
        int current, target;
        const char* order;
    } cases[] = {
        {0, 2, "BCAD"},
        {3, 1, "ADBC"},
        {1, 1, "ABCD"},
        {2, 0, "CABD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        Pages doc(4);
        // Four pages in two columns need 680 in height, so at 800 nothing is scrolled and the
        // centres can be used as click positions.
        Overview o(doc.doc.GetCanvas(), 700, 800);
        // Makes the page current first, with a click of its own, so that the drag starts on the
        // current page.
        QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, Centre(o.view, c.current));
        ASSERT_EQ(o.view.GetCurrentIndex(), c.current);
        Drag(o.Surface(), Centre(o.view, c.current), Centre(o.view, c.target));
        EXPECT_EQ(doc.Letters(ItemOrder(o.view)), c.order);
        // The dragged page stays current, wherever it went.
        EXPECT_EQ(o.view.GetItemPage(o.view.GetCurrentIndex()), doc.pages[size_t(c.current)]);
        // Leaving hands the order to the canvas, no page lost.
        o.view.ApplyOrderTo(doc.doc.GetCanvas());
        // Read back from the canvas's children, so a page that was lost or doubled would change
        // the string as well as a wrong order would.
        std::vector<kvoPaper*> canvasOrder;
        for (int i = 0; i < doc.doc.GetCanvas()->GetChildCount(); ++i)
            canvasOrder.push_back(static_cast<kvoPaper*>(doc.doc.GetCanvas()->GetChild(i)));
        EXPECT_EQ(doc.Letters(canvasOrder), c.order);
    }
}

TEST(PageOverview, ClicksAndTheirEdgeZones)
{
    // With 700 in width the columns cover 20 to 320 and 340 to 640, and the rows follow the same
    // steps down to 960. So (500, 500) is row 1, column 1, page index 3, and (690, 700) lies
    // beside the lone page of the last row.
    const struct {
        const char* what;
        QPoint point;
        int current; // after the click, A current before it
    } cases[] = {
        {"on a thumbnail", {500, 500}, 3},
        {"below the last row", {100, 990}, 4},
        {"right of the last page", {690, 700}, 4},
        {"gap right of a page after the current one", {650, 100}, 1},
        {"gap right of the current one", {330, 100}, 0},
        {"gap left of the current one", {10, 100}, 0},
        {"gap between rows hits nothing", {200, 330}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pages doc(5);
        // As high as the whole layout, so the points in the table need no scroll offset.
        Overview o(doc.doc.GetCanvas(), 700, 1000);
        QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, c.point);
        EXPECT_EQ(o.view.GetCurrentIndex(), c.current);
    }
}

TEST(PageOverview, ZonesFollowTheScrolledArea)
{
    Pages doc(5);
    Overview o(doc.doc.GetCanvas(), 700, 400);
    // Logical height is 1000 and the window shows 400, so 600 brings the end of the layout into
    // view.
    o.view.verticalScrollBar()->setValue(600);
    // Device y 390 is logical 990: under the last row, so the last page.
    QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 390));
    EXPECT_EQ(o.view.GetCurrentIndex(), 4);
    // Device (500, 0) is logical (500, 600): inside page D.
    QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 0));
    EXPECT_EQ(o.view.GetCurrentIndex(), 3);
}

TEST(PageOverview, DeletedPageKeepsItsPlaceAndIsNeverHit)
{
    Pages doc(4);
    kvoPaper* b = doc.pages[1];
    // Clearing both flags marks the page as deleted while it stays in the canvas. This is done
    // before the overview is made, so the first layout already leaves it out.
    b->SetFlags(b->GetFlags() & ~(KVO_LIVE | KVO_VISIBLE));
    Overview o(doc.doc.GetCanvas(), 700, 800);
    ASSERT_EQ(o.view.GetItemCount(), 4);
    // C takes B's place on screen.
    EXPECT_EQ(o.view.GetItem(2)->GetRect().left, 340);
    EXPECT_EQ(o.view.GetItem(2)->GetRect().top, 20);
    // The four points lie in each cell of a two by two layout, so page B is not hit in its former
    // place or in any other.
    for (int x : {100, 500})
        for (int y : {100, 500}) {
            const POINT p{x, y};
            EXPECT_FALSE(o.view.HitTest(1, p));
        }
    QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 100));
    EXPECT_EQ(o.view.GetCurrentIndex(), 2);
    // Drags C onto A. B takes part in the order though it is not shown: the list goes from ABCD to
    // CABD, with B now at index 2.
    Drag(o.Surface(), QPoint(500, 100), QPoint(100, 100));
    EXPECT_EQ(doc.Letters(ItemOrder(o.view)), "CABD");
    EXPECT_FALSE(o.view.GetItem(2)->IsCurrent());
    // A right click where only the deleted page lies in the list opens nothing.
    QTest::mouseClick(o.Surface(), Qt::RightButton, Qt::NoModifier, QPoint(200, 700));
    EXPECT_FALSE(o.view.GetContextMenu());
}

TEST(PageOverview, NoCurrentPageAndAMissedClickMakesTheFirstLivePageCurrent)
{
    // No page is visible, so none is current, and page A is also not live. The click at y 10 is
    // above the first row, which starts at 20, so it hits nothing and the choice falls to B, the
    // first live page.
    Pages doc(3);
    for (kvoPaper* p : doc.pages)
        p->SetFlags(p->GetFlags() & ~KVO_VISIBLE);
    doc.pages[0]->SetFlags(doc.pages[0]->GetFlags() & ~KVO_LIVE);
    Overview o(doc.doc.GetCanvas(), 700, 800);
    ASSERT_EQ(o.view.GetCurrentIndex(), -1);
    QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    EXPECT_EQ(o.view.GetCurrentIndex(), 1);
}

TEST(PageOverview, DoubleClickAndMenuSendTheirCommands)
{
    Pages doc(3);
    Overview o(doc.doc.GetCanvas(), 700, 800);
    std::vector<UINT> sent;
    // Replaces the sending of commands with a list, so the ids can be checked and no page is
    // really deleted.
    o.view.m_postCommand = [&sent](UINT id) { sent.push_back(id); };
    // The first click of a double-click chooses the page.
    QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, Centre(o.view, 1));
    QTest::mouseDClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, Centre(o.view, 1));
    QCoreApplication::processEvents();
    // The click and the double-click together send the command once.
    EXPECT_EQ(sent, std::vector<UINT>{ID_PAGE_LIST});
    EXPECT_EQ(o.view.GetCurrentIndex(), 1) << "the page clicked first is the one shown";
    QTest::mouseClick(o.Surface(), Qt::RightButton, Qt::NoModifier, Centre(o.view, 2));
    ASSERT_TRUE(o.view.GetContextMenu());
    // The right click also makes the page under it current, so the menu's commands act on the page
    // that was clicked.
    EXPECT_EQ(o.view.GetCurrentIndex(), 2);
    const QList<QAction*> actions = o.view.GetContextMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QString("通常表示へ(&N)"));
    EXPECT_EQ(actions[1]->text(), QString("ページ削除(&D)"));
    actions[1]->trigger();
    EXPECT_EQ(sent, (std::vector<UINT>{ID_PAGE_LIST, ID_PAGE_DELETE}));
    // Closes the menu so that it does not stay open into the next test.
    o.view.GetContextMenu()->close();
}

// Also the screenshot of the overview when BRINKELT_SHOTS_DIR names a folder.
TEST(PageOverview, PaintsThumbnailsAndMarksTheCurrentPage)
{
    Pages doc(5);
    const RECT a4{0, 0, 2100, 2970};
    // The pages are filled before the overview is made. Each gets a rectangle 400 lower than the
    // last and in a colour of its own, from (0, 120, 220) on page A to (160, 120, 60) on page E.
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        doc.pages[i]->SetPaperRect(&a4);
        const RECT body{300, 300 + 400 * LONG(i), 1800, 900 + 400 * LONG(i)};
        auto* rect = new kvoRect(&body, nullptr, 0x311);
        rect->SetFillDraw(new kvoBrushDraw(RGB(40 * int(i), 120, 220 - 40 * int(i))));
        doc.pages[i]->AddChild(rect);
    }
    Overview o(doc.doc.GetCanvas(), 700, 700);
    // Moves the current page from A to B, so the frame checked below must have followed the click.
    QTest::mouseClick(o.Surface(), Qt::LeftButton, Qt::NoModifier, Centre(o.view, 1));
    const QImage shot = o.Surface()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QColor face(GetRValue(GetSysColor(COLOR_BTNFACE)), GetGValue(GetSysColor(COLOR_BTNFACE)),
                      GetBValue(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(shot.pixelColor(10, 10), face) << "the background between thumbnails";
    EXPECT_EQ(shot.pixelColor(170, 60), QColor(255, 255, 255)) << "page A's paper";
    EXPECT_EQ(shot.pixelColor(170, 90), QColor(0, 120, 220)) << "page A's rectangle";
    // An A4 page is narrower than its square, so the left edge of the square at mid-height shows
    // the background.
    EXPECT_EQ(shot.pixelColor(20, 170), face) << "beside the A4 page in its square";
    const QColor shadow(GetRValue(GetSysColor(COLOR_BTNSHADOW)), GetGValue(GetSysColor(COLOR_BTNSHADOW)),
                        GetBValue(GetSysColor(COLOR_BTNSHADOW)));
    // Page B covers 340 to 640, so x 490 is the middle of its top edge. The same place on page A,
    // x 170, must not have the frame's colour.
    EXPECT_EQ(shot.pixelColor(490, 20), shadow) << "the current page's frame";
    EXPECT_NE(shot.pixelColor(170, 20), shadow);
    if (const QByteArray shots = qgetenv("BRINKELT_SHOTS_DIR"); !shots.isEmpty())
        o.view.grab().save(QString::fromLocal8Bit(shots) + "/page-overview.png");
}
