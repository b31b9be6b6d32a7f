/*
 * Tests how a view's zoom changes by the wheel, by stepping in and out, and when a document opens.
 * The table-driven tests put a starting zoom in place, act once, and compare the zoom and
 * fit-to-window state that result. Wheel turns come in both as direct OnMouseWheel calls and as Qt
 * events sent to a widget, so the handler and the delivery to it are covered. The preset list and
 * its stepping are also checked without a view.
 */
#include "ViewTestFixture.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWheelEvent>

namespace {

QPoint GlobalCentre(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace

TEST_F(ViewInFrame, WheelStepsThroughTheZoomPresets)
{
    const struct {
        int zoom, delta, expected;
    } cases[] = {
        {100, -120, 75}, {100, 120, 150}, {37, -120, 25}, {25, -120, 25}, {400, 120, 400},
        {75, 120, 100},  {150, -120, 100}, {300, 120, 400}, {60, -120, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " by " << c.delta);
        // Fit is switched on first, so the last check shows that the wheel ends it, even at 25 and
        // 400 where the zoom stays put.
        view->SetFitToWindow(TRUE);
        // Writing the field bypasses SetZoom, so 37 and 60 start between presets; a turn down
        // takes them to 25 and 50.
        view->GetViewport()->m_zoom = c.zoom;
        EXPECT_TRUE(view->OnMouseWheel(0, c.delta, GlobalCentre(view->viewport())));
        EXPECT_EQ(view->GetZoom(), c.expected);
        EXPECT_FALSE(view->GetFitToWindow());
    }
}

TEST_F(ViewInFrame, WheelOverAScrollBarOrOutsideDoesNothingAndNeverScrolls)
{
    view->SetZoom(400);
    QScrollBar* vert = frame->GetScrollBar(1);
    ASSERT_GT(vert->maximum(), 0);
    // From the middle the bar could move either way, so an unwanted scroll would show in its
    // value.
    vert->setValue(vert->maximum() / 2);
    const int scrolled = vert->value();

    // Delivered where Qt delivers wheels: to the widget under the cursor.
    for (QWidget* target : {static_cast<QWidget*>(vert), static_cast<QWidget*>(frame->GetScrollBar(0))}) {
        const QPoint local = target->rect().center();
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
        EXPECT_EQ(view->GetZoom(), 400);
        EXPECT_EQ(vert->value(), scrolled);
    }
    // A point left of and above the viewport still returns TRUE, though the zoom stays.
    EXPECT_TRUE(view->OnMouseWheel(0, -120, view->viewport()->mapToGlobal(QPoint(-50, -50))));
    EXPECT_EQ(view->GetZoom(), 400);

    const QPoint local = view->viewport()->rect().center();
    QWheelEvent wheel(local, view->viewport()->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->GetZoom(), 300);
}

TEST_F(ViewInFrame, ZoomStepWalksThePresetsWithinTheirEnds)
{
    // 10 and 500 lie outside the presets and land on the nearer end whichever way the step goes.
    const struct {
        double zoom;
        BOOL in;
        double expected;
    } cases[] = {
        {100, TRUE, 150}, {100, FALSE, 75}, {400, TRUE, 400}, {25, FALSE, 25}, {120, TRUE, 150},
        {120, FALSE, 100}, {10, FALSE, 25}, {500, TRUE, 400}, {10, TRUE, 25}, {500, FALSE, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << (c.in ? " in" : " out"));
        view->SetFitToWindow(TRUE);
        view->GetViewport()->m_zoom = c.zoom;
        view->ZoomStep(c.in);
        EXPECT_EQ(view->GetZoom(), c.expected);
        EXPECT_FALSE(view->GetFitToWindow());
    }
}

TEST(ZoomPresetList, OnlyEntriesWithPercentCount)
{
    const std::vector<CString> list = {CStringFromUtf8("400%"), CStringFromUtf8("全体表示"), CStringFromUtf8("75%"),
                                       CStringFromUtf8("abc")};
    EXPECT_EQ(ZoomPresets(list), (std::vector<int>{400, 75}));
    // With no presets a step goes straight to an end: 25 downwards, 400 upwards.
    EXPECT_EQ(WheelZoom({}, 100, -1), 25);
    EXPECT_EQ(WheelZoom({}, 100, 1), 400);
}

TEST_F(ViewInFrame, EveryDocumentStartsOnTheWholePage)
{
    host.zoomAsked.clear();
    host.deselects = 0;
    view->SetZoom(200);
    view->SetViewFlags(KVO_VIEW_SNAP_TO_GRID);
    // A QPointer turns null once its object is destroyed, so it can show that the old input was
    // deleted and not merely replaced.
    QPointer<QPlainTextEdit> oldInput = view->GetTextInput();
    view->OnInitialUpdate(doc.get());
    EXPECT_TRUE(view->GetFitToWindow());
    EXPECT_EQ(host.zoomAsked, std::vector<CString>{CStringFromUtf8("全体表示")});
    EXPECT_EQ(host.deselects, 1);
    EXPECT_FALSE(view->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID);
    EXPECT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
    ASSERT_NE(view->GetTextInput(), nullptr);
    EXPECT_TRUE(oldInput.isNull());
    EXPECT_FALSE(view->IsTextInputVisible());
    EXPECT_EQ(GetDlgCtrlID(view->GetTextInput()), IDC_VIEW_TEXT_INPUT);
}
