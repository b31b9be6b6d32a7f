/*
 * Drives the text dialog with parameter blocks and checks both directions: what its controls show
 * on opening and what the block holds after closing. A block goes in through SetTextDrawParams
 * before the dialog runs, a script works the open controls, and GetTextDrawParams reads the
 * result, while the colour travels beside it in m_textColor. Further tests take size parsing, the
 * colour well, the keyboard and the service call that runs the dialog for a caller. Heights are
 * tenths of a millimetre, so 125 stands for 12.5mm.
 */
#include "controls/CFontCombo.h"
#include "controls/CPushedButton.h"
#include "drawing/model/kvoBrushDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelNumberComboBox.h"
#include "propbars/qelTextDialog.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <climits>
#include <cstdlib>
#include <functional>

namespace {

// The block keeps the two pointers and not copies, so the strings passed in must outlive it.
// Neighbouring fields get different values, such as wide character spacing against narrow line
// spacing, so that a swapped pair shows up.
TextDrawParams SampleBlock(const char* face, const char* text)
{
    TextDrawParams p;
    p.face = face;
    p.text = text;
    p.charWidth = 77;
    p.charHeight = 100;
    p.style = textdraw::kStyleNormal;
    p.underline = textdraw::kUnderlineDashDot;
    p.charSpacing = textdraw::kSpacingWide;
    p.alignment = textdraw::kAlignRight;
    p.lineSpacing = textdraw::kSpacingNarrow;
    p.direction = textdraw::kDirectionHorizontal;
    p.rotation = 450;
    p.lineBreak = 0;
    p.rect = RECT{10, 20, 300, 400};
    return p;
}

CString SizeText(qelTextDialog& d)
{
    CString text;
    FindItem<qelNumberComboBox>(d, IDC_TEXTDLG_SIZE)->GetText(text);
    return text;
}

} // namespace

// A case edits the sample block, checks the controls as the dialog opens, acts on them and then
// checks the block that OK returns. Where act is empty, the case shows what opening and OK alone
// do to a value: height 0 comes back as 1, while alignment 9 and underline 42 survive.
TEST(TextDialog, OpensFromTheBlockAndOkReturnsWhatTheControlsHold)
{
    const CString missingFace = "ＮｏＳｕｃｈフォント"_sj;
    const CString installed = GetApplicationFontList().empty() ? CString() : GetApplicationFontList().front();
    struct Case {
        const char* what;
        std::function<void(TextDrawParams&)> in;
        std::function<void(qelTextDialog&)> check; // on the open dialog
        std::function<void(qelTextDialog&)> act;
        std::function<void(const TextDrawParams&)> out;
    } cases[] = {
        {"style 0 opens with both switches released and comes back 1",
         [](TextDrawParams& p) { p.style = 0; },
         [](qelTextDialog& d) {
             // Style 0 looks the same as regular here, since neither switch is pushed. Two
             // released switches stand for style 1, which is why 0 does not come back.
             EXPECT_FALSE(FindItem<CPushedButton>(d, IDC_TEXTDLG_BOLD)->GetPushed());
             EXPECT_FALSE(FindItem<CPushedButton>(d, IDC_TEXTDLG_ITALIC)->GetPushed());
         },
         [](qelTextDialog&) {}, [](const TextDrawParams& p) { EXPECT_EQ(p.style, 1); }},
        {"bold italic opens both pushed; a click on bold leaves italic",
         [](TextDrawParams& p) { p.style = textdraw::kStyleBoldItalic; },
         [](qelTextDialog& d) {
             EXPECT_TRUE(FindItem<CPushedButton>(d, IDC_TEXTDLG_BOLD)->GetPushed());
             EXPECT_TRUE(FindItem<CPushedButton>(d, IDC_TEXTDLG_ITALIC)->GetPushed());
         },
         [](qelTextDialog& d) { QTest::mouseClick(FindItem<CPushedButton>(d, IDC_TEXTDLG_BOLD), Qt::LeftButton); },
         [](const TextDrawParams& p) { EXPECT_EQ(p.style, textdraw::kStyleItalic); }},
        {"regular, two clicks on italic and one on bold make it bold",
         [](TextDrawParams&) {}, [](qelTextDialog&) {},
         [](qelTextDialog& d) {
             // Each click has to work from the state the one before it left: regular, italic,
             // regular, bold.
             for (int id : {IDC_TEXTDLG_ITALIC, IDC_TEXTDLG_ITALIC, IDC_TEXTDLG_BOLD})
                 QTest::mouseClick(FindItem<CPushedButton>(d, id), Qt::LeftButton);
             EXPECT_TRUE(FindItem<CPushedButton>(d, IDC_TEXTDLG_BOLD)->GetPushed());
             EXPECT_FALSE(FindItem<CPushedButton>(d, IDC_TEXTDLG_ITALIC)->GetPushed());
         },
         [](const TextDrawParams& p) { EXPECT_EQ(p.style, textdraw::kStyleBold); }},
        {"height 0 shows 0.1mm and comes back 1",
         [](TextDrawParams& p) { p.charHeight = 0; },
         [](qelTextDialog& d) { EXPECT_EQ(SizeText(d), "0.1mm"); }, [](qelTextDialog&) {},
         [](const TextDrawParams& p) { EXPECT_EQ(p.charHeight, 1); }},
        {"height 100 selects the preset 10mm among the twenty",
         [](TextDrawParams& p) { p.charHeight = 100; },
         [](qelTextDialog& d) {
             auto* size = FindItem<qelNumberComboBox>(d, IDC_TEXTDLG_SIZE);
             EXPECT_EQ(size->count(), 20);
             EXPECT_EQ(size->currentIndex(), 7);
             EXPECT_EQ(SizeText(d), "10mm");
         },
         [](qelTextDialog&) {}, [](const TextDrawParams& p) { EXPECT_EQ(p.charHeight, 100); }},
        {"height 125 appends and selects 12.5mm",
         [](TextDrawParams& p) { p.charHeight = 125; },
         [](qelTextDialog& d) {
             // 125 tenths match none of the twenty presets, so an entry is added behind them at
             // index 20. A height of 100 matches the preset at index 7 and adds nothing.
             auto* size = FindItem<qelNumberComboBox>(d, IDC_TEXTDLG_SIZE);
             EXPECT_EQ(size->count(), 21);
             EXPECT_EQ(size->currentIndex(), 20);
             EXPECT_EQ(SizeText(d), "12.5mm");
         },
         [](qelTextDialog&) {}, [](const TextDrawParams& p) { EXPECT_EQ(p.charHeight, 125); }},
        {"7.25 typed gives 72", [](TextDrawParams&) {}, [](qelTextDialog&) {},
         [](qelTextDialog& d) { FindItem<qelNumberComboBox>(d, IDC_TEXTDLG_SIZE)->setEditText("7.25"); },
         [](const TextDrawParams& p) { EXPECT_EQ(p.charHeight, 72); }},
        {"a size without a number gives 0, without a message", [](TextDrawParams&) {}, [](qelTextDialog&) {},
         [](qelTextDialog& d) { FindItem<qelNumberComboBox>(d, IDC_TEXTDLG_SIZE)->setEditText("mm"); },
         [](const TextDrawParams& p) { EXPECT_EQ(p.charHeight, 0); }},
        {"a face not installed opens unselected, shown greyed, and is kept",
         [&](TextDrawParams& p) { p.face = missingFace.GetString(); },
         [&](qelTextDialog& d) {
             // Index -1 means that no entry is selected, and the name shows as placeholder text
             // instead. OK must then return the face that came in and not an empty one.
             auto* font = FindItem<CFontCombo>(d, IDC_TEXTDLG_FONT);
             EXPECT_EQ(font->currentIndex(), -1);
             EXPECT_EQ(font->placeholderText(), ToQString(missingFace));
         },
         [](qelTextDialog&) {}, [&](const TextDrawParams& p) { EXPECT_EQ(CString(p.face), missingFace); }},
        {"an installed face is selected and a chosen one returned",
         [&](TextDrawParams& p) { p.face = installed.GetString(); },
         [&](qelTextDialog& d) {
             auto* font = FindItem<CFontCombo>(d, IDC_TEXTDLG_FONT);
             ASSERT_GE(font->count(), 1);
             EXPECT_EQ(font->currentText(), ToQString(installed));
         },
         [](qelTextDialog& d) {
             auto* font = FindItem<CFontCombo>(d, IDC_TEXTDLG_FONT);
             font->setCurrentIndex(font->count() - 1);
         },
         [](const TextDrawParams& p) { EXPECT_EQ(CString(p.face), GetApplicationFontList().back()); }},
        {"alignment, direction, spacings and line break follow the controls",
         [](TextDrawParams&) {},
         [](qelTextDialog& d) {
             EXPECT_TRUE(FindItem<QPushButton>(d, IDC_TEXTDLG_RIGHT)->isDown());
             EXPECT_FALSE(FindItem<QPushButton>(d, IDC_TEXTDLG_LEFT)->isDown());
             EXPECT_TRUE(FindItem<QRadioButton>(d, IDC_TEXTDLG_HORIZONTAL)->isChecked());
             // The opening and returned values together fix the order of the spacing lists: normal
             // at index 0, wide at 1 and narrow at 2.
             EXPECT_EQ(FindItem<QComboBox>(d, IDC_TEXTDLG_SPACING)->currentIndex(), 1);
             EXPECT_EQ(FindItem<QComboBox>(d, IDC_TEXTDLG_LINESPACING)->currentIndex(), 2);
             EXPECT_EQ(FindItem<QComboBox>(d, IDC_TEXTDLG_UNDERLINE)->currentText(), QStringLiteral("破線2"));
             EXPECT_FALSE(FindItem<QComboBox>(d, IDC_TEXTDLG_UNDERLINE)->isVisible());
         },
         [](qelTextDialog& d) {
             FindItem<QPushButton>(d, IDC_TEXTDLG_JUSTIFY)->click();
             EXPECT_TRUE(FindItem<QPushButton>(d, IDC_TEXTDLG_JUSTIFY)->isDown());
             EXPECT_FALSE(FindItem<QPushButton>(d, IDC_TEXTDLG_RIGHT)->isDown());
             FindItem<QRadioButton>(d, IDC_TEXTDLG_VERTICAL)->click();
             EXPECT_FALSE(FindItem<QRadioButton>(d, IDC_TEXTDLG_HORIZONTAL)->isChecked());
             auto* spacing = FindItem<QComboBox>(d, IDC_TEXTDLG_SPACING);
             // setCurrentIndex does not emit activated, which QComboBox sends only when a user
             // picks an entry, so the signal is emitted by hand.
             spacing->setCurrentIndex(2);
             emit spacing->activated(2);
             auto* lines = FindItem<QComboBox>(d, IDC_TEXTDLG_LINESPACING);
             lines->setCurrentIndex(0);
             emit lines->activated(0);
             FindItem<QCheckBox>(d, IDC_TEXTDLG_LINEBREAK)->click();
         },
         [](const TextDrawParams& p) {
             EXPECT_EQ(p.alignment, textdraw::kAlignJustify);
             EXPECT_EQ(p.direction, textdraw::kDirectionVertical);
             EXPECT_EQ(p.charSpacing, textdraw::kSpacingNarrow);
             EXPECT_EQ(p.lineSpacing, textdraw::kSpacingNormal);
             EXPECT_EQ(p.lineBreak, 1);
         }},
        {"vertical opens on 縦書; an alignment outside 1-4 pushes none",
         [](TextDrawParams& p) {
             p.direction = textdraw::kDirectionVertical;
             // Neither this value nor the underline below has a control state to show it: no
             // button goes down for 9, and the list has no entry for 42. OK has to keep both
             // instead of writing a default.
             p.alignment = 9;
             p.underline = 42;
         },
         [](qelTextDialog& d) {
             EXPECT_TRUE(FindItem<QRadioButton>(d, IDC_TEXTDLG_VERTICAL)->isChecked());
             for (int id : {IDC_TEXTDLG_LEFT, IDC_TEXTDLG_CENTRE, IDC_TEXTDLG_RIGHT, IDC_TEXTDLG_JUSTIFY})
                 EXPECT_FALSE(FindItem<QPushButton>(d, id)->isDown()) << id;
             EXPECT_EQ(FindItem<QComboBox>(d, IDC_TEXTDLG_UNDERLINE)->currentIndex(), -1);
         },
         [](qelTextDialog&) {},
         [](const TextDrawParams& p) {
             EXPECT_EQ(p.alignment, 9);
             EXPECT_EQ(p.underline, 42);
             // The literal pins the stored number, so a changed kDirectionVertical fails here.
             EXPECT_EQ(p.direction, 90);
         }},
        {"Enter in the text makes a line break, stored as CR LF",
         [](TextDrawParams& p) { p.text = "a\r\nb"; },
         [](qelTextDialog& d) {
             auto* edit = FindItem<QPlainTextEdit>(d, IDC_TEXTDLG_TEXT);
             EXPECT_EQ(edit->toPlainText(), QStringLiteral("a\nb"));
             EXPECT_EQ(d.focusWidget(), edit);
             // The whole text is selected on opening. The letter a, the break and the letter b
             // count as 3, because selectedText gives a break as one separator character.
             EXPECT_EQ(edit->textCursor().selectedText().size(), 3);
         },
         [](qelTextDialog& d) {
             auto* edit = FindItem<QPlainTextEdit>(d, IDC_TEXTDLG_TEXT);
             // Moving to the end drops the selection; otherwise Return would replace the whole
             // text.
             edit->moveCursor(QTextCursor::End);
             QTest::keyClick(edit, Qt::Key_Return);
             edit->insertPlainText(QStringLiteral("駅"));
             EXPECT_TRUE(d.isVisible());
         },
         [](const TextDrawParams& p) { EXPECT_EQ(CString(p.text), "a\r\nb\r\n駅"_sj); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextDrawParams in = SampleBlock("IPAGothic", "");
        CDC dc;
        // The block needs a dc that is not null, or the check that it comes back cleared would
        // prove nothing.
        in.dc = &dc;
        c.in(in);
        qelTextDialog d;
        d.SetTextDrawParams(in);
        ASSERT_EQ(RunScripted<qelTextDialog>(d,
                      [&](qelTextDialog& open) {
                          c.check(open);
                          c.act(open);
                      }),
                  IDOK);
        TextDrawParams out;
        EXPECT_TRUE(d.GetTextDrawParams(out));
        EXPECT_EQ(out.dc, nullptr);
        // What no control edits passes through.
        EXPECT_EQ(out.charWidth, 77);
        EXPECT_EQ(out.rotation, 450);
        EXPECT_EQ(out.rect.left, 10);
        EXPECT_EQ(out.rect.bottom, 400);
        c.out(out);
    }
}

// The text contains a line break to show that CR LF survives the trip through the editor, which
// holds it as a single line feed.
TEST(TextDialog, UntouchedOkReturnsTheBlockAsItCameWithTheDcWordCleared)
{
    const CString text = "最寄駅\r\n徒歩5分"_sj;
    TextDrawParams in = SampleBlock("IPAGothic", text.GetString());
    CDC dc;
    in.dc = &dc;
    qelTextDialog d;
    d.SetTextDrawParams(in);
    d.m_textColor = 0x123456;
    ASSERT_EQ(RunScripted<qelTextDialog>(d, [](qelTextDialog&) {}), IDOK);
    TextDrawParams out;
    d.GetTextDrawParams(out);
    EXPECT_EQ(out.dc, nullptr);
    EXPECT_NE(out.face, in.face) << "the dialog's own copy";
    EXPECT_EQ(CString(out.face), CString(in.face));
    EXPECT_EQ(CString(out.text), CString(in.text));
    // Pointers to members let one loop compare the ten integer fields. A new integer field has to
    // be added to this list to be covered.
    const int TextDrawParams::*fields[] = {&TextDrawParams::charWidth,   &TextDrawParams::charHeight,
                                            &TextDrawParams::style,       &TextDrawParams::underline,
                                            &TextDrawParams::charSpacing, &TextDrawParams::alignment,
                                            &TextDrawParams::lineSpacing, &TextDrawParams::direction,
                                            &TextDrawParams::rotation,    &TextDrawParams::lineBreak};
    for (auto field : fields)
        EXPECT_EQ(out.*field, in.*field);
    EXPECT_EQ(out.rect.top, in.rect.top);
    EXPECT_EQ(out.rect.right, in.rect.right);
    EXPECT_EQ(d.m_textColor, 0x123456u);
}

// The number is multiplied by ten and cut toward zero: 12.55mm makes 125.5 and gives 125, and
// -3.57mm gives -35 rather than -36. Text without a number and nan give 0. Values beyond the range
// of int stop at its limits, since converting such a double to int is undefined in C++.
TEST(TextDialog, SizeTextIsTenthsTruncatedAndClampedToTheBlock)
{
    const std::pair<const char*, int> cases[] = {
        {"12mm", 120}, {"12.5mm", 125}, {"12.55mm", 125}, {"7.25", 72}, {"0.1mm", 1}, {"mm", 0}, {"", 0},
        {"-3.57mm", -35}, {"1e300mm", INT_MAX}, {"-1e300", INT_MIN}, {"nan", 0},
    };
    for (const auto& [text, height] : cases)
        EXPECT_EQ(HeightFromSizeText(CString(text)), height) << text;
}

// The well reports both the entry under the cursor and the one picked, and just the pick may reach
// m_textColor. A COLORREF holds red in its low byte, so the stages are green at the start, red for
// the highlight and blue for the choice.
TEST(TextDialog, ColourIsTakenOnlyFromAChoiceOfItsWell)
{
    qelTextDialog d;
    TextDrawParams in = SampleBlock("IPAGothic", "x");
    d.SetTextDrawParams(in);
    d.m_textColor = 0x00FF00;
    ASSERT_EQ(RunScripted<qelTextDialog>(d,
                  [](qelTextDialog& open) {
                      auto* well = FindItem<kvoColorPicker>(open, IDC_TEXTDLG_COLOR);
                      EXPECT_EQ(well->GetColor(), 0x00FF00u);
                      kvoBrushDraw hover(0x0000FF);
                      well->OnPopupChange(&hover);
                      EXPECT_EQ(open.m_textColor, 0x00FF00u) << "a highlight is not a choice";
                      kvoBrushDraw chosen(0xFF0000);
                      well->OnPopupChoose(&chosen);
                  }),
              IDOK);
    EXPECT_EQ(d.m_textColor, 0xFF0000u);
}

// Both rounds make the same edits, so the button alone decides whether the caller's block and
// colour change.
TEST(TextDialog, ServiceAppliesOkAndCancelLeavesTheCallersBlockAndColour)
{
    qelDialogBars bars;
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        const CString face = "IPAGothic"_sj, text = "元の文字"_sj;
        TextDrawParams params = SampleBlock(face.GetString(), text.GetString());
        COLORREF colour = 0x00FF00;
        // RunTextDialog does not return until the dialog closes, so the timer must be set before
        // the call. It fires inside the dialog's event loop, when the dialog is the active modal
        // widget.
        QTimer::singleShot(0, [button] {
            auto* d = qobject_cast<qelTextDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_FALSE(FindItem<QCheckBox>(*d, IDC_TEXTDLG_LOCK)->isVisible()) << "balloon hides the lock";
            kvoBrushDraw chosen(0xFF0000);
            FindItem<kvoColorPicker>(*d, IDC_TEXTDLG_COLOR)->OnPopupChoose(&chosen);
            FindItem<QPlainTextEdit>(*d, IDC_TEXTDLG_TEXT)->setPlainText(QStringLiteral("新しい文字"));
            FindItem<QPushButton>(*d, button)->click();
        });
        const int result = bars.RunTextDialog(nullptr, &params, &colour, TRUE);
        EXPECT_EQ(result, button);
        if (button == IDOK) {
            EXPECT_EQ(colour, 0xFF0000u);
            // The dialog is gone; the strings returned are still readable.
            EXPECT_EQ(CString(params.text), "新しい文字"_sj);
            EXPECT_EQ(CString(params.face), face);
            EXPECT_EQ(params.dc, nullptr);
        } else {
            EXPECT_EQ(colour, 0x00FF00u);
            // This compares addresses and not characters: after Cancel the block still points at
            // the caller's own strings.
            EXPECT_EQ(params.text, text.GetString());
            EXPECT_EQ(params.face, face.GetString());
        }
    }
}

// A control with an id must carry an accessible name. Adding one without a name fails here, and
// the message prints its id.
TEST(TextDialog, LockBoxShownUnlessHiddenAndEveryControlNamed)
{
    for (BOOL hide : {FALSE, TRUE}) {
        qelTextDialog d;
        d.m_bHideLock = hide;
        RunScripted<qelTextDialog>(d,
            [hide](qelTextDialog& open) {
                EXPECT_EQ(FindItem<QCheckBox>(open, IDC_TEXTDLG_LOCK)->isVisible(), !hide);
                for (QWidget* w : open.findChildren<QWidget*>())
                    if (GetDlgCtrlID(w) != 0) {
                        EXPECT_FALSE(w->accessibleName().isEmpty()) << GetDlgCtrlID(w);
                    }
            },
            IDCANCEL);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("文字の詳細設定"));
    }
}

// Makes a picture to look at; the one thing asserted is that it could be saved. The folder has to
// exist, as saving does not create it, and without the variable the test is skipped.
TEST(Screens, TextDialog)
{
    const char* dir = std::getenv("BRINKELT_SHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "BRINKELT_SHOT_DIR not set";
    qelTextDialog d;
    const CString text = "駅徒歩5分\r\n南向きの明るいお部屋"_sj;
    TextDrawParams in = SampleBlock("IPAGothic", text.GetString());
    in.charHeight = 125;
    in.style = textdraw::kStyleBold;
    d.SetTextDrawParams(in);
    d.m_textColor = 0x0000C0;
    d.show();
    // show does not block, so the event loop has to run for a while to let the dialog paint before
    // the grab.
    QTest::qWait(300);
    EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(dir) + "/text-dialog.png"));
}

// Return in the size box must not press OK, while Esc still cancels. RunScripted is given IDOK as
// its last argument, so a result of IDCANCEL shows that the Esc key had already ended the dialog.
TEST(TextDialog, EnterInTheSizeBoxKeepsTheDialogOpenAndEscCancels)
{
    qelTextDialog d;
    TextDrawParams in = SampleBlock("IPAGothic", "x");
    d.SetTextDrawParams(in);
    bool stayed = false;
    const int result = RunScripted<qelTextDialog>(
        d,
        [&](qelTextDialog& open) {
            auto* size = FindItem<qelNumberComboBox>(open, IDC_TEXTDLG_SIZE);
            open.activateWindow();
            size->setFocus();
            // The focus change must have taken effect before a key is sent, so pending events are
            // handled first.
            QApplication::processEvents();
            size->setEditText(QStringLiteral("20"));
            QTest::keyClick(size->lineEdit(), Qt::Key_Return);
            // Read before the Esc below, which closes the dialog.
            stayed = open.isVisible();
            QTest::keyClick(&open, Qt::Key_Escape);
        },
        IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDCANCEL);
}
