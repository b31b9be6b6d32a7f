/*
 * Tests the bars for arcs, chords and pies. Angles are stored turned the other way round from what
 * the boxes show, so the tests type a shown angle and check the stored one, first through the bare
 * conversion functions and then through a live bar. Further tests cover mixed selections, changes
 * with nothing selected, undo steps and the line-end lists. Most of them follow one path: add an
 * object, select it, change a control, then read the object again through the selection.
 */
#include "PropBarsTestSupport.h"

#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoClockArcShape.h"
#include "drawing/view/kvoLineComboBox.h"
#include "platform/text/Cp932.h"
#include "propbars/qelAngleToolBars.h"
#include "propbars/qelFillSwatch.h"
#include "propbars/qelNumberComboBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// The cast is unchecked; the tests use it for arcs, chords and pies alike.
kvoClockArcShape* Shape(kvoGraphicObject* o) { return static_cast<kvoClockArcShape*>(o); }

} // namespace

class AngleBarSession : public BarSession {
protected:
    qelAngleToolBar* AngleBar() { return dynamic_cast<qelAngleToolBar*>(Bar()); }
    // Types into the box and confirms with Enter, as the user does.
    static void Enter(qelNumberComboBox* box, const char* text)
    {
        // The box must hold the focus, as under the user's hand.
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        // A failed assertion here leaves only this helper, and the test that called it goes on.
        ASSERT_TRUE(box->hasFocus());
        // Selected so that the typed text replaces the shown angle and is not added to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromUtf8(text));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    static std::string Text(qelNumberComboBox* box)
    {
        CString t;
        box->GetText(t);
        return t.GetString();
    }
};

TEST(AngleText, EnteredAnglesAreStoredTurnedTheOtherWayRound)
{
    // The stored angle is 360 less the whole part of the entry, with 360 becoming 0: "45" gives
    // 315, and "89.9" counts as 89 and gives 271. Text without a number counts as 0.
    const struct {
        const char* entered;
        int stored;
    } cases[] = {
        {"90", 270}, {"270", 90}, {"0", 0}, {"360", 0}, {"45", 315}, {"359", 1},
        // The box sends this for any entry of 0 or less.
        {"0.1mm", 0},
        {"89.9", 271}, // the integer part, not the nearest
        {"abc", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AngleFromText(c.entered), c.stored) << c.entered;
    // The way back follows the same rule, and a stored 0 must read "0", not "360".
    EXPECT_EQ(std::string(AngleText(90).GetString()), "270");
    EXPECT_EQ(std::string(AngleText(0).GetString()), "0");
}

TEST_F(AngleBarSession, EachToolAndKindShowsItsOwnBar)
{
    // Each kind is tried twice: first its tool alone must bring up the bar, then a selected object
    // of that kind under the select tool. lineEnds also tells whether a fill swatch is expected,
    // as a bar has one or the other.
    const struct {
        char tool;
        DWORD kind;
        const char* bar;
        bool lineEnds;
    } cases[] = {
        {'A', kvoArc::KIND, "qelArcToolBar", true},
        {'C', 0x12003, "qelChordToolBar", false},
        {'I', 0x14003, "qelPieToolBar", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        Pick(c.tool);
        ShowBar();
        ASSERT_EQ(BarClass(), c.bar);
        Pick('S');
        kvoGraphicObject* o = Add(c.kind);
        Select({o});
        ASSERT_EQ(BarClass(), c.bar);
        qelAngleToolBar* bar = AngleBar();
        EXPECT_NE(bar->GetStartBox(), nullptr);
        EXPECT_NE(bar->GetEndBox(), nullptr);
        EXPECT_EQ(bar->GetStartList() != nullptr, c.lineEnds);
        // Arcs are never filled: only chords and pies have the swatch.
        EXPECT_EQ(bar->GetFillSwatch() != nullptr, !c.lineEnds);
        EXPECT_EQ(bar->GetStartBox()->GetCount(), 8);
        // Cleared so that the next round's bar comes from its tool and not from this object.
        view->DeselectAll();
    }
}

TEST_F(AngleBarSession, AnArcShowsItsAnglesTheOtherWayRoundAndStoresEntriesSo)
{
    kvoGraphicObject* arc = Add(kvoArc::KIND);
    Shape(arc)->SetStartAngle(90);
    Shape(arc)->SetEndAngle(200);
    Select({arc});
    qelAngleToolBar* bar = AngleBar();
    ASSERT_NE(bar, nullptr);
    // 360 - 90 = 270 and 360 - 200 = 160.
    EXPECT_EQ(Text(bar->GetStartBox()), "270");
    EXPECT_EQ(Text(bar->GetEndBox()), "160");

    const struct {
        const char* typed;
        // "-45" reaches the conversion as an entry of 0 or less and so stores 0. As "360" has just
        // stored 0, the angle stays the same, yet the entry must still count as an undo step.
        int stored;
    } entries[] = {{"90", 270}, {"360", 0}, {"-45", 0}, {"10", 350}};
    int steps = UndoSteps();
    for (const auto& e : entries) {
        SCOPED_TRACE(e.typed);
        Enter(bar->GetStartBox(), e.typed);
        EXPECT_EQ(Shape(Selected(0))->GetStartAngle(), e.stored);
        // Start and end share a bar, so an entry in one box must not write the other.
        EXPECT_EQ(Shape(Selected(0))->GetEndAngle(), 200);
        EXPECT_EQ(UndoSteps(), ++steps);
    }
}

TEST_F(AngleBarSession, TwoPiesWithDifferentEndAnglesShowNoneAndTakeOneInOneStep)
{
    kvoGraphicObject* a = Add(0x14003);
    kvoGraphicObject* b = Add(0x14003, RECT{700, 100, 1000, 400});
    Shape(a)->SetStartAngle(30);
    Shape(b)->SetStartAngle(30);
    Shape(a)->SetEndAngle(100);
    Shape(b)->SetEndAngle(120);
    Select({a, b});
    qelAngleToolBar* bar = AngleBar();
    ASSERT_NE(bar, nullptr);
    // End angles 100 and 120 differ, so the box stays empty; the common start of 30 still shows as
    // 330.
    EXPECT_EQ(Text(bar->GetEndBox()), "");
    EXPECT_EQ(Text(bar->GetStartBox()), "330");
    Enter(bar->GetEndBox(), "45");
    EXPECT_EQ(Shape(Selected(0))->GetEndAngle(), 315);
    EXPECT_EQ(Shape(Selected(1))->GetEndAngle(), 315);
    // One step covers both pies. The count starts at 0 because adding and selecting objects here
    // records nothing.
    EXPECT_EQ(UndoSteps(), 1);
    GetCareTaker().Undo();
    EXPECT_EQ(Shape(Selected(0))->GetEndAngle(), 100);
    EXPECT_EQ(Shape(Selected(1))->GetEndAngle(), 120);
}

TEST_F(AngleBarSession, WithNothingSelectedOnlyThePrototypeArcChanges)
{
    kvoGraphicObject* proto = kvoObjectFactory::GetInstance()->FindPrototype(kvoArc::KIND);
    ASSERT_NE(proto, nullptr);
    // The prototype belongs to the factory and not to the page, so the test keeps its angle and
    // sets it back at the end.
    const int old = Shape(proto)->GetEndAngle();
    // Lies on the page unselected, to show that the entry goes to the prototype and not to
    // whatever arc is there.
    kvoGraphicObject* other = Add(kvoArc::KIND);
    Shape(other)->SetEndAngle(10);
    Pick('A');
    ShowBar();
    qelAngleToolBar* bar = AngleBar();
    ASSERT_NE(bar, nullptr);
    Enter(bar->GetEndBox(), "45");
    EXPECT_EQ(Shape(proto)->GetEndAngle(), 315);
    EXPECT_EQ(Shape(other)->GetEndAngle(), 10);
    EXPECT_EQ(UndoSteps(), 0);
    Shape(proto)->SetEndAngle(old);
}

TEST_F(AngleBarSession, TheArcsLineEndListsMapIndexesToIds)
{
    kvoArc* arc = static_cast<kvoArc*>(Add(kvoArc::KIND));
    // Id 3 sits at index 4 of the list, and index 2 stands for id 9, so an index mistaken for an
    // id would show up in the checks below.
    arc->GetEndLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(3)));
    Select({arc});
    qelAngleToolBar* bar = AngleBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetEndList()->currentIndex(), 4);
    bar->GetStartList()->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, which QComboBox keeps for a choice made by
    // the user, so the test emits it.
    emit bar->GetStartList()->activated(2);
    auto* changed = static_cast<kvoArc*>(Selected(0));
    EXPECT_EQ(changed->GetStartLineEnd()->nId, 9);
    EXPECT_EQ(changed->GetEndLineEnd()->nId, 3);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(AngleBarSession, AnUnknownLineEndIdShowsNoItemAndBecomesNoneWhenApplied)
{
    kvoArc* arc = static_cast<kvoArc*>(Add(kvoArc::KIND));
    // The id is written directly, since no list entry exists for 42 and the list can only show
    // that as index -1.
    arc->GetStartLineEnd()->nId = 42;
    arc->GetEndLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(5)));
    Select({arc});
    qelAngleToolBar* bar = AngleBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetStartList()->currentIndex(), -1);
    // Another change applies both lists.
    bar->GetEndList()->setCurrentIndex(1);
    emit bar->GetEndList()->activated(1);
    auto* changed = static_cast<kvoArc*>(Selected(0));
    // The start list still stands at -1, and applying that stores id 0, so the unknown 42 is lost
    // although only the other list was changed.
    EXPECT_EQ(changed->GetStartLineEnd()->nId, 0);
    EXPECT_EQ(changed->GetEndLineEnd()->nId, 1);
}
