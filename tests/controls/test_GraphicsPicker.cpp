// "文字・図形" offscreen: twelve picture buttons in a grid of three columns,
// each sending its tool's command, and the check mark that follows the tool
// chosen anywhere.
#include "controls/CImageButtonEx.h"
#include "controls/CdlgGraphics.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// TOOLBAR_PICTURES has to expand to a string literal, because it is joined to "/NAVI" at compile
// time.
const QString kPictures = QStringLiteral(TOOLBAR_PICTURES "/NAVI");

// Declaration order matters in this fixture. The picker is built last, from the address of palette
// and a callback that fills sent. It is also destroyed first, so it has left its parent before
// palette goes and palette cannot delete a member of the fixture.
struct Picker : ::testing::Test {
    // Runs once before the first fixture is built, so the pictures are registered by the time a
    // picker is constructed.
    static void SetUpTestSuite() { RegisterNaviPictures(FromQString(kPictures)); }
    // Reads the mark of button i and reports the label of kTools[i], so buttons and table must
    // share one order. The labels come back in that order, and the list is empty when nothing is
    // checked.
    std::vector<std::string> CheckedLabels() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < CdlgGraphics::kCount; ++i)
            if (picker.GetButton(i)->m_bChecked)
                out.push_back(CdlgGraphics::kTools[i].label);
        return out;
    }
    QWidget palette;
    std::vector<UINT> sent;
    CdlgGraphics picker{&palette, [this](UINT id) { sent.push_back(id); }};
};

TEST_F(Picker, TwelveButtonsInThreeColumnsOfAFixedWindow)
{
    picker.show();
    EXPECT_TRUE(picker.isWindow());
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("文字・図形"));
    EXPECT_EQ(picker.size(), QSize(138, 204));
    // The grid steps by 40 from (7, 7): row 3, column 1 gives x = 7 + 40 and y = 7 + 3 * 40, that
    // is (47, 127).
    const struct {
        int control;
        const char* label;
        int x, y;
    } places[] = {
        {1548, "文字", 7, 7},     {1549, "タイトル", 47, 7}, {1550, "引き出し線", 87, 7},
        {1551, "直線", 7, 47},    {1552, "折れ線", 47, 47},  {694, "多角形", 87, 47},
        {1553, "四角形", 7, 87},  {1554, "角丸", 47, 87},    {1555, "楕円形", 87, 87},
        {698, "扇形", 7, 127},    {699, "弓形", 47, 127},    {700, "円弧", 87, 127},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.label);
        auto* b = qobject_cast<CImageButtonEx*>(GetDlgItem(&picker, p.control));
        // The cast gives null for a missing item as well as for one of another class, and the
        // checks below dereference b.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->accessibleName(), QString::fromUtf8(p.label));
        EXPECT_EQ(b->pos(), QPoint(p.x, p.y));
        EXPECT_TRUE(b->isEnabled());
        // Sized to its picture, which fits the grid.
        ASSERT_NE(b->StateBitmap(CImageButtonEx::Normal), nullptr);
        EXPECT_EQ(b->size(), QSize(b->StateBitmap(CImageButtonEx::Normal)->GetSize().cx,
                                   b->StateBitmap(CImageButtonEx::Normal)->GetSize().cy));
        // 40 is the step of the grid, so a larger picture would run into its neighbour.
        EXPECT_LE(b->width(), 40);
        EXPECT_LE(b->height(), 40);
        // The checked look is the fourth picture.
        EXPECT_EQ(b->StateBitmap(CImageButtonEx::CheckedNormal), b->StateBitmap(CImageButtonEx::Disabled));
    }
}

TEST_F(Picker, AButtonSendsItsToolIsTheOnlyOneCheckedAndClosesThePicker)
{
    // Indexed like GetButton, and separate from the control ids above: entry 7 is 32851, the
    // command of 角丸.
    const UINT commands[] = {32863, 32864, 32900, 32848, 32877, 32878, 32849, 32851, 32852, 32853, 32854, 32855};
    for (int i = 0; i < CdlgGraphics::kCount; ++i) {
        // The choice of the previous pass closed the picker, so it is shown again. The check of
        // that pass is left in place, which makes the label test below prove that the old mark
        // goes.
        picker.show();
        sent.clear();
        QTest::mouseClick(picker.GetButton(i), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(sent, std::vector<UINT>{commands[i]});
        EXPECT_EQ(CheckedLabels(), std::vector<std::string>{CdlgGraphics::kTools[i].label});
        EXPECT_FALSE(picker.isVisible()) << "a choice closes it";
    }
}

TEST_F(Picker, EscapeAndAClickOutsideCloseItWithoutAChoice)
{
    // It used to stay open over the ruler whatever was pressed.
    palette.setGeometry(0, 0, 400, 400);
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    // The last two ways deliver their input to palette, so the picker must also react to events
    // that are not sent to itself.
    const struct {
        const char* what;
        std::function<void()> press;
    } ways[] = {
        {"Escape on the picker", [&] { QTest::keyClick(&picker, Qt::Key_Escape); }},
        {"Escape on a button", [&] { QTest::keyClick(picker.GetButton(4), Qt::Key_Escape); }},
        {"Escape on the window below", [&] { QTest::keyClick(&palette, Qt::Key_Escape); }},
        {"a click outside", [&] { QTest::mouseClick(&palette, Qt::LeftButton, {}, QPoint(20, 20)); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        // The picker then covers (138, 186) to (276, 390) of the 400 x 400 palette, which leaves
        // the click at (20, 20) outside it.
        picker.move(palette.mapToGlobal(QPoint(138, 186)));
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        w.press();
        EXPECT_FALSE(picker.isVisible());
        // Nothing clears sent between the passes, so a command from an earlier way of closing
        // would show up here too.
        EXPECT_TRUE(sent.empty());
    }
    EXPECT_TRUE(CheckedLabels().empty());
}

TEST_F(Picker, TheToolChosenElsewhereMovesTheCheck)
{
    // The cases run in this order on one picker: 32852 has to take the mark away from 角丸, and
    // 32847 has to clear the one on 楕円形.
    const struct {
        int command;
        std::vector<std::string> checked;
    } cases[] = {
        {32851, {"角丸"}},
        {32852, {"楕円形"}},
        {32847, {}}, // the select tool has no button
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        picker.SelectToolButton(c.command);
        EXPECT_EQ(CheckedLabels(), c.checked);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(Picker, AssistiveToolsSeeCheckablePushButtonsTheyCanPress)
{
    picker.show();
    picker.SelectToolButton(32851);
    QAccessibleInterface* roundRect = QAccessible::queryAccessibleInterface(picker.GetButton(7));
    ASSERT_NE(roundRect, nullptr);
    EXPECT_EQ(roundRect->role(), QAccessible::Button);
    EXPECT_EQ(roundRect->text(QAccessible::Name), QStringLiteral("角丸"));
    EXPECT_TRUE(roundRect->state().checkable);
    EXPECT_TRUE(roundRect->state().checked);
    QAccessibleInterface* arc = QAccessible::queryAccessibleInterface(picker.GetButton(11));
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->state().checked);
    // Pressing through the accessibility interface must have the effects of a mouse click: the
    // command is sent and the mark moves from button 7 to button 11.
    arc->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The single entry also shows that SelectToolButton above sent nothing.
    EXPECT_EQ(sent, std::vector<UINT>{32855});
    EXPECT_TRUE(arc->state().checked);
    EXPECT_FALSE(roundRect->state().checked);
}

} // namespace
