/*
 * Checks two step functions against tables, then drives both rulers of a real frame through
 * RulerFixture. Input goes straight to the mouse handlers, with pixels worked out from logical
 * positions by AxisPixel; results are read back from the guide list and from the painted ruler and
 * view images. Most cases call ShowAndPaint first, because a ruler that has not painted ignores
 * presses and has no snap step. A guide added later needs another grab or Redraw before its marker
 * or its line is looked at. For menus, the hook's return value stands in for the user's choice,
 * with 0 choosing nothing.
 */
#include "RulerTestSupport.h"

#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoRectToolTip.h"

#include <QFontMetrics>
#include <QMenu>

#include <string>

namespace {

// qRgb makes opaque colours with 0xFF in the alpha byte, so the tick checks mask both sides to 24
// bits and compare colour alone.
const QRgb kTickColour = qRgb(0xAB, 0xAB, 0xAB);
const QRgb kSpanColour = qRgb(64, 64, 64);

// How many pixels of the view's column (or row) at a client coordinate are magenta.
int MagentaAlong(const QImage& image, int at, bool column)
{
    int n = 0;
    const int count = column ? image.height() : image.width();
    for (int i = 0; i < count; ++i) {
        // The valid() test makes a coordinate off the image count as no magenta, so callers may
        // pass a neighbouring column such as x + 1 without checking the edge.
        const QPoint p = column ? QPoint(at, i) : QPoint(i, at);
        if (image.valid(p) && (image.pixel(p) & 0xFFFFFF) == 0xFF00FF)
            ++n;
    }
    return n;
}

} // namespace

TEST(kvoRulerSteps, LabelStepIsTheFirstMultipleBeyondTheLabel)
{
    // The first step may equal the label's width, later ones must exceed it: width 100 keeps 100,
    // but 200 goes on to 300. The search ends at 9900 however wide the label is, and a minimum
    // step of 0 is taken as 100.
    struct Case {
        int width, minStep, step;
    } cases[] = {{0, 100, 100}, {60, 100, 100}, {100, 100, 100}, {101, 100, 200},
                 {200, 100, 300}, {250, 100, 300}, {100000, 100, 9900}, {60, 0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(kvoRulerLabelStep(c.width, c.minStep), c.step) << c.width << " " << c.minStep;
}

TEST(kvoRulerSteps, SnappingRoundsHalvesAwayOnlyAboveZero)
{
    // Above zero half a step is added before cutting to a multiple: 15 gives 20 and 14 gives 10.
    // Below zero the value is only cut towards zero, so even -19 gives -10. A step of 0 returns
    // the value unchanged, as 37 shows.
    struct Case {
        int v, step, out;
    } cases[] = {{14, 10, 10}, {15, 10, 20}, {20, 10, 20}, {-14, 10, -10}, {-15, 10, -10},
                 {-19, 10, -10}, {0, 10, 0}, {2194, 10, 2190}, {37, 0, 37}};
    for (const Case& c : cases)
        EXPECT_EQ(kvoRulerRoundToStep(c.v, c.step), c.out) << c.v << " " << c.step;
}

TEST_F(RulerFixture, FrameMakesAHorizontalAndAVerticalRulerOnce)
{
    ASSERT_NE(top, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(top->IsVertical());
    EXPECT_TRUE(left->IsVertical());
    EXPECT_EQ(top->GetId(), IDC_KVO_TOP_RULER);
    EXPECT_EQ(left->GetId(), IDC_KVO_LEFT_RULER);
    EXPECT_EQ(top->CalcFixedLayout().height(), 28);
    EXPECT_EQ(left->CalcFixedLayout().width(), 29);
    // SetUp has already made the rulers through OnCreate, so this second call must succeed while
    // leaving the same ruler object in place; the tests' top and left pointers depend on that.
    EXPECT_TRUE(frame->CreateRuler());
    EXPECT_EQ(frame->GetTopRuler(), top);
    EXPECT_EQ(frame->GetTopGuides(), static_cast<kvoGuideSource*>(top));
    EXPECT_FALSE(top->accessibleName().isEmpty());
}

TEST_F(RulerFixture, TakesNoInputBeforeItsFirstPaint)
{
    // The fixture has neither shown nor painted the frame here, so the snap step is still 0 and a
    // press has no scale to place a guide with. Both buttons must leave the ruler as it was.
    top->OnLButtonDown(QPoint(100, 5));
    top->OnRButtonDown(QPoint(100, 5));
    EXPECT_EQ(top->GetGuideCount(), 0);
    EXPECT_EQ(top->GetSnapStep(), 0);
    EXPECT_FALSE(top->HasPainted());
}

TEST_F(RulerFixture, LabelAndSnapStepsFollowTheZoom)
{
    ShowAndPaint(100.0);
    EXPECT_EQ(top->GetLabelStep(), 100);
    EXPECT_EQ(top->GetSnapStep(), 10);
    EXPECT_EQ(left->GetSnapStep(), 10);

    // A zoom at which "210" is one and a half centimetres wide: labels every 2 cm.
    const int labelPx = QFontMetrics(top->LabelFont()).horizontalAdvance(QStringLiteral("210"));
    ASSERT_GT(labelPx, 4);
    // The view has 0.004 * zoom pixels per logical unit, so this zoom makes the label 150 units
    // wide whatever the font. With a label of 18 pixels the zoom is 30, a unit is 0.12 pixel, and
    // 18 / 0.12 = 150. That is beyond 100, so the label step becomes 200, and the snap step stays
    // a tenth of it.
    const double zoom = 250.0 * labelPx / 150.0;
    ShowAndPaint(zoom);
    EXPECT_EQ(top->GetLabelStep(), 200);
    EXPECT_EQ(top->GetSnapStep(), 20);
}

TEST_F(RulerFixture, TicksStandOnTheirPositions)
{
    ShowAndPaint(50.0);
    const QImage image = top->grab().toImage();
    const int bottom = top->height() - 2;
    const int x0 = top->AxisPixel(0);
    // Label tick at 0, minor ticks at 1 mm and 5 mm, nothing between ticks.
    EXPECT_EQ(image.pixel(x0, bottom - 1) & 0xFFFFFF, kTickColour & 0xFFFFFF);
    // At zoom 50 a logical unit is 0.2 pixel, so the 1 mm tick stands 2 pixels from zero and the 5
    // mm tick 10 pixels. That leaves one free pixel between millimetre ticks, which is the one
    // tested at x10 + 1.
    const int x10 = x0 + view->LogicalToDeviceX(10);
    const int x50 = x0 + view->LogicalToDeviceX(50);
    EXPECT_EQ(image.pixel(x10, bottom - 1) & 0xFFFFFF, kTickColour & 0xFFFFFF);
    EXPECT_EQ(image.pixel(x50, bottom - 1) & 0xFFFFFF, kTickColour & 0xFFFFFF);
    EXPECT_EQ(image.pixel(x10 + 1, bottom - 1) & 0xFFFFFF, kSpanColour & 0xFFFFFF);
    // The half-centimetre tick is the longer one.
    const int h = QFontMetrics(top->LabelFont()).height();
    // Ticks grow upwards from the bottom into the room left under the label text. If 12 rows are
    // left, the 5 mm tick must reach 8 rows up, while the 1 mm tick must be absent 7 rows up, one
    // row above half the room.
    const int avail = bottom - (h + 2);
    const int halfTop = bottom - avail / 2, twoThirdsTop = bottom - 2 * avail / 3;
    EXPECT_EQ(image.pixel(x50, twoThirdsTop) & 0xFFFFFF, kTickColour & 0xFFFFFF);
    EXPECT_EQ(image.pixel(x10, halfTop - 1) & 0xFFFFFF, kSpanColour & 0xFFFFFF);
    // Outside the span the ruler shows the button face.
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0xF0F0F0u);
}

TEST_F(RulerFixture, DraggedGuideStopsNineMillimetresOutsideThePageOnASnappedMillimetre)
{
    // At zoom 50 the page is 2970 * 0.2 = 594 pixels high, which does not fit under the top ruler
    // in the fixture's 600 pixel frame.
    frame->resize(800, 760);
    ShowAndPaint(50.0);
    // At zoom 50 a pixel is 5 logical units; the vertical span ends 2 pixels short.
    struct Case {
        kvoRulerBar* ruler;
        // The limits are the paper's edges plus 90 units: 2100 + 90 = 2190 across, and -90 before
        // zero on both rulers. Down the page 2970 + 90 = 3060 loses 2 pixels of 5 units, giving
        // 3050. The drag to 1232 lies within the limits and only snaps, to 1230.
        int pressAt, dragTo, expected;
    } cases[] = {
        {top, 500, 5000, 2190},
        {top, 500, -3000, -90},
        {top, 500, 1232, 1230},
        {left, 700, 9000, 3050},
        {left, 700, -4000, -90},
    };
    for (const Case& c : cases) {
        kvoRulerBar* r = c.ruler;
        auto at = [&](int logical) {
            return r->IsVertical() ? QPoint(5, r->AxisPixel(logical)) : QPoint(r->AxisPixel(logical), 5);
        };
        // Guides from earlier cases stay on the ruler, so the new one is found at the old count.
        // Each press position must be clear of them, or the press would pick up an existing guide
        // instead of adding one.
        const int before = r->GetGuideCount();
        r->OnLButtonDown(at(c.pressAt));
        ASSERT_EQ(r->GetGuideCount(), before + 1);
        kvoRulerGuide* g = r->GetGuide(before);
        EXPECT_EQ(r->m_pDragGuide, g);
        EXPECT_TRUE(g->m_bHighlight);
        r->OnMouseMove(TRUE, at(c.dragTo));
        r->OnLButtonUp(at(c.dragTo));
        EXPECT_EQ(r->GetGuidePosition(before), c.expected) << c.pressAt << " -> " << c.dragTo;
        EXPECT_EQ(r->m_pDragGuide, nullptr);
        EXPECT_FALSE(g->m_bHighlight);
        EXPECT_EQ(r->GetGuidePage(before), doc->GetCanvas()->GetCurrentPage());
    }
}

TEST_F(RulerFixture, PressingAGuideMarkerDragsThatGuide)
{
    ShowAndPaint(50.0);
    top->AddGuide(1000, 0);
    // Paints the ruler with the new guide so that its marker rectangle is current before it is
    // read for the press position.
    top->grab();
    const RECT m = top->GetGuide(0)->GetMarkerRect();
    top->OnLButtonDown(QPoint((m.left + m.right) / 2, 2));
    EXPECT_EQ(top->GetGuideCount(), 1);
    EXPECT_EQ(top->m_pDragGuide, top->GetGuide(0));
    top->OnMouseMove(TRUE, TopAt(1500));
    top->OnLButtonUp(TopAt(1500));
    EXPECT_EQ(top->GetGuidePosition(0), 1500);
    // The next paint draws it in the dotted magenta style across the view.
    view->Redraw();
    const QImage image = view->GetClientImage();
    CPoint device;
    POINT p{1500, 1500};
    view->LogicalToDevice(&device, &p);
    // The line is dotted and may fall on either of two pixel columns, so both are counted and only
    // a minimum is asked for.
    EXPECT_GT(MagentaAlong(image, device.x, true) + MagentaAlong(image, device.x + 1, true), 20);
}

TEST_F(RulerFixture, AGuideOfAnotherPageIsNeitherDrawnHitNorOffered)
{
    const RECT a4{0, 0, 2100, 2970};
    auto* second = new kvoPaper(&a4, view->GetViewport());
    doc->GetCanvas()->InsertPage(0, second);
    doc->GetCanvas()->SetCurrentPage(0);
    ShowAndPaint(50.0);
    top->AddGuide(1000, 1);
    left->AddGuide(1000, 1);
    ASSERT_EQ(top->GetPageIndex(0), 1);
    ASSERT_EQ(top->GetGuidePage(0), second);

    CPoint device;
    POINT p{1000, 1000};
    view->LogicalToDevice(&device, &p);
    // Looks down the column of the top ruler's guide and along the row of the left ruler's guide,
    // so one number covers both lines. It fetches the image anew on each call and therefore needs
    // a Redraw before it.
    auto magenta = [&] {
        const QImage& image = view->GetClientImage();
        return MagentaAlong(image, device.x, true) + MagentaAlong(image, device.y, false);
    };
    view->Redraw();
    EXPECT_EQ(magenta(), 0);
    EXPECT_FALSE(top->GetGuide(0)->HitTest(TopAt(1000)));
    EXPECT_EQ(top->GetToolTips()->GetToolCount(), 0);
    std::string offered;
    // Returning 0 runs no command, so the test only learns which menu was offered: "229" where no
    // guide is hit and "228" on a guide. The hook refers to a local variable and must not outlive
    // the test; the fixture's TearDown clears it.
    kvoRulerBar::SetMenuHook([&](QMenu* menu, QPoint) {
        offered = menu->objectName().toStdString();
        return 0u;
    });
    top->OnRButtonDown(TopAt(1000));
    EXPECT_EQ(offered, "229");
    EXPECT_EQ(top->m_pMenuGuide, nullptr);
    // A press there makes a new guide instead of taking the other page's.
    top->OnLButtonDown(TopAt(1000));
    top->OnLButtonUp(TopAt(1000));
    EXPECT_EQ(top->GetGuideCount(), 2);
    EXPECT_EQ(top->GetGuidePage(1), doc->GetCanvas()->GetPage(0));
    // Empties both rulers, so the guide added next has index 0 and only its column can add to the
    // magenta count.
    frame->OnRulerCommand(ID_KVO_GUIDE_DELETE_ALL);

    // On its own page it is all three.
    top->AddGuide(1000, 1);
    doc->GetCanvas()->SetCurrentPage(1);
    view->Redraw();
    top->grab();
    EXPECT_GT(magenta(), 20);
    EXPECT_TRUE(top->GetGuide(0)->HitTest(TopAt(1000)));
    top->OnRButtonDown(TopAt(1000));
    EXPECT_EQ(offered, "228");
    EXPECT_EQ(top->m_pMenuGuide, top->GetGuide(0));
}

TEST_F(RulerFixture, AGuideWhosePageLeftTheCanvasIsForgotten)
{
    const RECT a4{0, 0, 2100, 2970};
    auto* second = new kvoPaper(&a4, view->GetViewport());
    doc->GetCanvas()->InsertPage(0, second);
    doc->GetCanvas()->SetCurrentPage(0);
    ShowAndPaint(50.0);
    top->AddGuide(800, 1);
    // The page object stays where it is and merely loses its live flag. That alone must cut the
    // guide's tie to it, while the guide itself stays listed until ForgetDeadGuides runs.
    second->SetFlags(second->GetFlags() & ~KVO_LIVE);
    EXPECT_EQ(top->GetPageIndex(0), -1);
    EXPECT_EQ(top->GetGuidePage(0), nullptr);
    top->ForgetDeadGuides();
    EXPECT_EQ(top->GetGuideCount(), 0);
    // A page index beyond the canvas gives a guide of no page.
    top->AddGuide(800, 7);
    EXPECT_EQ(top->GetPageIndex(0), -1);
    EXPECT_FALSE(top->GetGuide(0)->HitTest(TopAt(800)));
}

TEST_F(RulerFixture, MenusHoldTheirItemsAndSendTheirCommands)
{
    struct Item {
        unsigned command;
        const char* text;
    };
    const std::vector<Item> guideMenu = {{ID_KVO_GUIDE_DELETE, "選択ガイドの削除(&D)"},
                                         {ID_KVO_GUIDE_DELETE_ALL, "ガイドをすべて削除(&A)"},
                                         {ID_KVO_GUIDE_SHOW, "ガイド表示/非表示(&H)"},
                                         {ID_KVO_RULER_SHOW, "ルーラーの表示(&S)"}};
    const std::vector<Item> rulerMenu = {{ID_KVO_GUIDE_DELETE_ALL, "ガイドをすべて削除(&A)"},
                                         {ID_KVO_GUIDE_SHOW, "ガイド表示/非表示(&H)"},
                                         {ID_KVO_RULER_SHOW, "ルーラーの表示(&R)"}};
    for (auto [id, items] : {std::pair{IDR_KVO_GUIDE_MENU, guideMenu}, std::pair{IDR_KVO_RULER_MENU, rulerMenu}}) {
        QMenu menu;
        kvoRulerBar::FillMenu(id, &menu);
        ASSERT_EQ(menu.actions().size(), qsizetype(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(menu.actions()[qsizetype(i)]->text(), QString::fromUtf8(items[i].text));
            EXPECT_EQ(menu.actions()[qsizetype(i)]->data().toUInt(), items[i].command);
        }
    }

    ShowAndPaint(50.0);
    top->AddGuide(500, 0);
    top->AddGuide(900, 0);
    left->AddGuide(700, 0);
    top->grab();
    UINT answer = 0;
    // The hook captures answer by reference, so setting it before a right press decides which
    // command that press sends.
    kvoRulerBar::SetMenuHook([&](QMenu*, QPoint) { return answer; });

    // Delete the menu's guide: only the one under the pointer goes.
    answer = ID_KVO_GUIDE_DELETE;
    top->OnRButtonDown(TopAt(900));
    ASSERT_EQ(top->GetGuideCount(), 1);
    EXPECT_EQ(top->GetGuidePosition(0), 500);
    EXPECT_EQ(left->GetGuideCount(), 1);
    EXPECT_EQ(top->m_pMenuGuide, nullptr);

    // Hide guides on both rulers: nothing drawn, nothing made by a press.
    answer = ID_KVO_GUIDE_SHOW;
    // 1500 is clear of the guides at 500 and 900. The command is a toggle: the first press turns
    // guides off on both rulers, and the same press further down turns them on again, so the menu
    // has to work while guides are hidden.
    top->OnRButtonDown(TopAt(1500));
    EXPECT_FALSE(top->m_bGuidesEnabled);
    EXPECT_FALSE(left->m_bGuidesEnabled);
    top->OnLButtonDown(TopAt(1500));
    EXPECT_EQ(top->GetGuideCount(), 1);
    top->OnRButtonDown(TopAt(1500));
    EXPECT_TRUE(top->m_bGuidesEnabled);

    // Delete all guides of both rulers.
    answer = ID_KVO_GUIDE_DELETE_ALL;
    left->OnRButtonDown(LeftAt(1500));
    EXPECT_EQ(top->GetGuideCount(), 0);
    EXPECT_EQ(left->GetGuideCount(), 0);

    // Show or hide the rulers.
    answer = ID_KVO_RULER_SHOW;
    top->OnRButtonDown(TopAt(1500));
    EXPECT_TRUE(top->isHidden());
    EXPECT_TRUE(left->isHidden());
    EXPECT_FALSE(frame->GetShowRulers() & 1);
    // The rulers are hidden now, so the command that brings them back goes through the frame and
    // not through a ruler's menu.
    frame->OnRulerCommand(ID_KVO_RULER_SHOW);
    EXPECT_FALSE(top->isHidden());
}

TEST_F(RulerFixture, AGuidesTipReadsItsMillimetres)
{
    ShowAndPaint(50.0);
    // AddGuide keeps positions unsnapped, and the tip divides by 10 and drops the rest towards
    // zero: 1234 reads 123mm, -15 reads -1mm and 2999 reads 299mm, not 300mm.
    top->AddGuide(1234, 0);
    top->AddGuide(-15, 0);
    left->AddGuide(2999, 0);
    EXPECT_EQ(top->GetTipText(0), CString("123mm"));
    EXPECT_EQ(top->GetTipText(1), CString("-1mm"));
    EXPECT_EQ(left->GetTipText(0), CString("299mm"));
    // Through the tip control, at the marker.
    top->grab();
    const RECT m = top->GetGuide(0)->GetMarkerRect();
    CString text;
    ASSERT_TRUE(top->GetToolTips()->TextAt(QPoint((m.left + m.right) / 2, (m.top + m.bottom) / 2), &text));
    EXPECT_EQ(text, CString("123mm"));
}
