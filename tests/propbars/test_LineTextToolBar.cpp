/*
 * Tests the tool bar for leaders with text, along with the naming and screenshots it shares with
 * the plain text bar. Leaders are added and selected, then a control is clicked, set or made to
 * emit its signal, and the result is read from the selected objects, the leader prototype and the
 * undo count. The bar holds two panels, one for the text frame and one for the leader line, of
 * which one is visible at a time. Edits to the frame must leave the leader's own line alone.
 */
#include "TextBarSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "propbars/qelFillSwatch.h"
#include "propbars/qelLineWnd.h"
#include "propbars/qelTextWnd.h"

#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>

namespace {

// The cast is unchecked, so this may only be given leaders.
kvoText* TextOf(kvoGraphicObject* o) { return static_cast<kvoLineText*>(o)->GetText(); }

} // namespace

TEST_F(TextBarSession, CentringTwoLeadersIsOneStepAndReachesThePrototype)
{
    Select({AddLeader(100), AddLeader(900)});
    ASSERT_NE(LeaderBar(), nullptr);
    ClickItem(IDC_TEXTBAR_CENTRE);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ParamsOf(Selected(0)).alignment, 2);
    EXPECT_EQ(ParamsOf(Selected(1)).alignment, 2);
    // The prototype takes the alignment too, so that leaders drawn later start out centred.
    EXPECT_EQ(LeaderPrototype()->GetText()->GetTextDraw()->GetParams()->alignment, 2);
    EXPECT_TRUE(LeaderBar()->Style().GetButton(IDC_TEXTBAR_CENTRE)->GetCheck());

    // The size has no kind test of its own here: the text inside takes it.
    emit LeaderBar()->Style().GetSizeBox()->committed(IDC_TEXTBAR_SIZE, CString("8mm"));
    // Character sizes are in tenths of a millimetre, so 8mm becomes 80. The height is read from an
    // object and the width from the prototype, which covers both values and both places.
    EXPECT_EQ(ParamsOf(Selected(1)).charHeight, 80);
    EXPECT_EQ(LeaderPrototype()->GetText()->GetTextDraw()->GetParams()->charWidth, 80);
}

TEST_F(TextBarSession, EveryFrameChangeIsOneStepAndMarksTheDocument)
{
    kvoLineText* leader = AddLeader();
    // A fill has to be there first, or the "no fill" case would pass without doing anything.
    leader->SetFillDraw(new kvoBrushDraw(RGB(200, 100, 50)));
    Select({leader});
    qelTextWnd* panel = LeaderBar()->GetTextWnd();
    ASSERT_NE(panel, nullptr);
    const int leaderWidth = leader->GetLineDraw()->GetWidth();

    // A case pairs an action on the panel with a test of the leader afterwards; the name only
    // labels a failure.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool(kvoLineText*)> done;
    };
    // The cases run in order on the same leader and build on each other: the style case expects
    // the width of 25 set just before it, and the checks after the loop read the colour, fill and
    // width left at the end. COLORREF holds blue in the highest byte, so 0xFF0000 is blue.
    const Case cases[] = {
        {"colour", [&] { kvoBrushDraw blue(COLORREF(0xFF0000)); panel->GetColorWell()->OnPopupChoose(&blue); },
         [](kvoLineText* l) { return l->GetText()->GetLineDraw()->GetColor() == 0xFF0000u; }},
        {"width", [&] { emit panel->GetWidthBox()->committed(1063, CString("2.5mm")); },
         [](kvoLineText* l) { return l->GetText()->GetLineDraw()->GetWidth() == 25; }},
        {"style", [&] { panel->GetLineStyleList()->setCurrentIndex(2); panel->OnLineStyleChanged(); },
         [&](kvoLineText* l) {
             kvoLineDraw* frame = l->GetText()->GetLineDraw();
             // Only the style is taken from the chosen list entry; the frame's width must survive
             // the change.
             return frame->GetStyle() == panel->GetLineStyleList()->GetItemLine(2)->GetStyle() &&
                    frame->GetWidth() == 25;
         }},
        {"no fill", [&] { panel->GetFillSwatch()->SetFill(nullptr); emit panel->GetFillSwatch()->fillChosen(732); },
         [](kvoLineText* l) { return l->GetFillDraw() == nullptr; }},
    };
    // Counting from the present number keeps the check independent of steps made during the setup.
    int steps = UndoSteps();
    for (const Case& c : cases) {
        // Cleared for each case, so that a flag left by the previous change cannot hide one that
        // fails to set it.
        doc->SetModifiedFlag(FALSE);
        c.change();
        // Fetched anew after the change instead of through the old leader pointer.
        auto* edited = static_cast<kvoLineText*>(Selected(0));
        EXPECT_TRUE(c.done(edited)) << c.what;
        EXPECT_EQ(UndoSteps(), ++steps) << c.what;
        // A frame colour or fill that left the document clean could be lost
        // without the question to save.
        EXPECT_TRUE(doc->IsModified()) << c.what;
        EXPECT_EQ(edited->GetLineDraw()->GetWidth(), leaderWidth) << c.what << ": the leader's own line";
    }
    EXPECT_EQ(LeaderPrototype()->GetText()->GetLineDraw()->GetColor(), 0xFF0000u);
    EXPECT_EQ(LeaderPrototype()->GetFillDraw(), nullptr);
    EXPECT_EQ(panel->GetWidthBox()->currentText(), QStringLiteral("2.5mm"));
}

TEST_F(TextBarSession, ThePanelsShowTheLastLeader)
{
    kvoLineText* a = AddLeader(100);
    kvoLineText* b = AddLeader(900);
    // Only the second leader is altered, so the values shown can be traced to it. Its line is 20
    // wide and its frame 15, which makes a mix-up of the two panels visible: 2mm belongs to the
    // line, 1.5mm to the frame. End id 9 is entry 2 of the list.
    b->GetLine()->GetFirstLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(9)));
    b->GetLineDraw()->SetWidth(20);
    TextOf(b)->GetLineDraw()->SetWidth(15);
    Select({a, b});
    qelLineWnd* line = LeaderBar()->GetLineWnd();
    EXPECT_EQ(line->GetStartList()->currentIndex(), 2);
    EXPECT_EQ(line->GetWidthBox()->currentText(), QStringLiteral("2mm"));
    EXPECT_EQ(LeaderBar()->GetTextWnd()->GetWidthBox()->currentText(), QStringLiteral("1.5mm"));
}

TEST_F(TextBarSession, SwitchingPanelsChangesNoObject)
{
    Select({AddLeader()});
    qelLineTextToolBar* bar = LeaderBar();
    ASSERT_NE(bar, nullptr);
    auto* frameButton = qobject_cast<QPushButton*>(GetDlgItem(bar, IDC_LINETEXTBAR_FRAME_PANEL));
    auto* leaderButton = qobject_cast<QPushButton*>(GetDlgItem(bar, IDC_LINETEXTBAR_LEADER_PANEL));
    ASSERT_TRUE(frameButton && leaderButton);
    // Neither panel button starts out checked, although the frame panel is the one showing.
    EXPECT_FALSE(frameButton->isChecked() || leaderButton->isChecked());
    EXPECT_TRUE(bar->GetTextWnd()->isVisible());
    EXPECT_FALSE(bar->GetLineWnd()->isVisible());
    // The page's bytes are compared later, which catches a change to any stored property without
    // naming it.
    const std::string before = PageBytes();

    ASSERT_TRUE(bar->Style().GetHorizontalButton()->isChecked());
    ClickItem(IDC_LINETEXTBAR_LEADER_PANEL);
    EXPECT_TRUE(bar->GetLineWnd()->isVisible());
    EXPECT_FALSE(bar->GetTextWnd()->isVisible());
    EXPECT_TRUE(bar->Style().GetHorizontalButton()->isChecked()) << "the panel switch took the direction's check";
    ClickItem(IDC_LINETEXTBAR_FRAME_PANEL);
    EXPECT_TRUE(bar->GetTextWnd()->isVisible());
    EXPECT_FALSE(bar->GetLineWnd()->isVisible());
    EXPECT_EQ(PageBytes(), before);
    EXPECT_EQ(UndoSteps(), 0);
    // The choice outlives a new selection of the same bar.
    ClickItem(IDC_LINETEXTBAR_LEADER_PANEL);
    Select({AddLeader(900)});
    EXPECT_EQ(LeaderBar(), bar);
    EXPECT_TRUE(bar->GetLineWnd()->isVisible());
}

TEST_F(TextBarSession, EveryControlOfBothBarsIsNamed)
{
    // The casts give the braced list a single element type, which the loop needs.
    for (kvoGraphicObject* o : {static_cast<kvoGraphicObject*>(AddText()), static_cast<kvoGraphicObject*>(AddLeader())}) {
        Select({o});
        ASSERT_NE(DrawBar(), nullptr);
        int named = 0;
        // findChildren goes down through nested widgets, so controls inside the hidden panel are
        // checked as well.
        for (QWidget* w : DrawBar()->findChildren<QWidget*>())
            // Frames hold controls; they are none themselves.
            if (GetDlgCtrlID(w) != 0 && !qobject_cast<QGroupBox*>(w)) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << BarClass() << " " << GetDlgCtrlID(w);
                ++named;
            }
        // Without a lower bound the test would also pass if the loop found no controls.
        EXPECT_GT(named, 15) << BarClass();
    }
}

// Under a real display: BRINKELT_SHOT_DIR=dir xvfb-run with QT_QPA_PLATFORM=xcb.
TEST_F(TextBarSession, ScreensOfBothBars)
{
    // The screenshots need a target directory; without one the test is skipped, not failed.
    const QByteArray dir = qgetenv("BRINKELT_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    // Room at the left for the font tip.
    host.area.move(300, 40);
    SetApplicationFontList({CString("IPAGothic"), CString("IPAMincho"), CString("IPAPGothic")});
    kvoText* a = AddText(3, 2, 1, 125, 100);
    kvoText* b = AddText(1, 2, 1, 125, 600);
    a->GetTextDraw()->SetFaceName("IPAGothic");
    b->GetTextDraw()->SetFaceName("IPAGothic");
    Select({a, b});
    auto save = [&](const char* name) {
        // qWait runs the event loop, so pending layout and painting can finish before the grab.
        QTest::qWait(200);
        EXPECT_TRUE(Bar()->grab().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1String(name)));
    };
    save("text-bar.png");
    // The font tip beside the box, as the screen shows it.
    CFontCombo* fonts = TextBar()->Style().GetFontList();
    // The timer follows the pointer: it rests over the box.
    QCursor::setPos(fonts->mapToGlobal(fonts->rect().center()));
    fonts->UpdateTip(fonts->mapToGlobal(fonts->rect().center()));
    QTest::qWait(200);
    // The tip is a window of its own and lies outside the bar, so the area is worked out in screen
    // coordinates as the union of tip and box. The grab adds 4 pixels on each side, hence 8 on
    // width and height.
    const QRect around = fonts->GetTip()->geometry().united(QRect(fonts->mapToGlobal(QPoint(0, 0)), fonts->size()));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0, around.x() - 4, around.y() - 4, around.width() + 8,
                                                             around.height() + 8)
                    .save(QString::fromLocal8Bit(dir) + "/font-tip.png"));
    fonts->GetTip()->hide();
    FocusInput(a);
    save("text-bar-disabled.png");
    // Ends the text input begun for the previous picture before the leader is added and selected.
    input->Commit();
    kvoLineText* leader = AddLeader(1200);
    leader->SetFillDraw(new kvoBrushDraw(RGB(255, 230, 160)));
    leader->GetLine()->GetFirstLineEnd()->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(9)));
    Select({leader});
    save("leader-bar-frame-panel.png");
    ClickItem(IDC_LINETEXTBAR_LEADER_PANEL);
    save("leader-bar-leader-panel.png");
}
