/*
 * Covers the edit fields and the drawing's tooltip: when an edit sends its text, what a click
 * selects, which background it paints and what an accessibility client may change. The cases drive
 * real widgets with simulated keys and clicks, or through Qt's accessibility interface, and then
 * check signals, text or grabbed pixels.
 */
#include "ControlTestSupport.h"

#include "controls/CColorEdit.h"
#include "controls/CCustomEdit.h"
#include "drawing/view/qelToolTip.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/SysColors.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Typing alone sends nothing; Return sends the text with the edit's control id. The edit keeps
// that key to itself, so the dialog's default button is not clicked and the dialog stays open.
TEST(CustomEdit, EnterSendsTheTextOnceWithoutTheDefaultButtonAndLeavingSendsItAgain)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new CCustomEdit(&dialog);
    SetDlgCtrlID(edit, 1234);
    auto* other = new QLineEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(other);
    layout->addWidget(ok);
    int defaults = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++defaults; });
    std::vector<std::pair<int, CString>> sent;
    QObject::connect(edit, &CCustomEdit::textSent, [&](int id, const CString& t) { sent.emplace_back(id, t); });
    dialog.show();
    // The dialog must be active for the edit to gain focus; the second send depends on the edit
    // losing it again through Tab.
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(defaults, 0);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(1234, CString("12")));
    // Tab to the next field: the unchanged text goes again.
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(other->hasFocus());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].second, CString("12"));
}

TEST(EditSelAlways, MouseReleaseSelectsAllText)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        CEditSelAlways edit;
        // Keeps the right click from opening a context menu, which would get in the way of the
        // selection check.
        edit.setContextMenuPolicy(Qt::NoContextMenu);
        edit.setText(QStringLiteral("300"));
        edit.resize(100, 24);
        edit.show();
        // Clears any selection first, so that the one found afterwards comes from the click.
        edit.deselect();
        QTest::mouseClick(&edit, button, {}, QPoint(10, 12));
        EXPECT_EQ(edit.selectedText(), QStringLiteral("300"));
    }
}

TEST(ColorEdit, ReadOnlyAndDisabledEditsKeepTheirOwnBackground)
{
    QWidget dialog;
    auto* edit = new CColorEdit(&dialog);
    edit->setGeometry(10, 10, 120, 24);
    EXPECT_EQ(edit->GetBkColor(), GetSysColor(COLOR_WINDOW));
    edit->SetBkColor(RGB(255, 255, 200));
    edit->setReadOnly(true);
    dialog.resize(200, 50);
    dialog.show();
    QImage shot = Grab(edit);
    // The middle of the 120 x 24 edit. The edit is empty, so the pixel shows pure background with
    // no text in the way.
    EXPECT_EQ(PixelOf(shot, 60, 12), RGB(255, 255, 200));
    edit->setEnabled(false);
    shot = Grab(edit);
    EXPECT_EQ(PixelOf(shot, 60, 12), RGB(255, 255, 200));
}

// Assistive technology reads a read-only edit and cannot write into it; a
// writable one it may change.
TEST(ColorEdit, AssistiveTechnologyWritesOnlyWhileItIsWritable)
{
    CColorEdit edit;
    edit.setAccessibleName(QStringLiteral("ファイルのパス"));
    edit.setText(QStringLiteral("/home/docs/a.kzb"));
    edit.setReadOnly(true);
    // The same interface is kept across the change to writable below, so its state has to be read
    // from the edit on each query, not remembered.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("ファイルのパス"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("/home/docs/a.kzb"));
    ASSERT_NE(a->textInterface(), nullptr);
    EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), QStringLiteral("/home/docs/a.kzb"));
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_FALSE(a->state().editable);
    // A read-only edit offers no interface for editing at all, which is what stops a client from
    // writing.
    EXPECT_EQ(a->editableTextInterface(), nullptr);

    edit.setReadOnly(false);
    EXPECT_TRUE(a->state().editable);
    ASSERT_NE(a->editableTextInterface(), nullptr);
    // The first 10 characters are "/home/docs", so "/a.kzb" remains behind the new "/tmp".
    a->editableTextInterface()->replaceText(0, 10, QStringLiteral("/tmp"));
    EXPECT_EQ(edit.text(), QStringLiteral("/tmp/a.kzb"));
    // Inserting at 4 gives "/tmp/x/a.kzb"; deleting positions 0 up to 4 then removes "/tmp".
    a->editableTextInterface()->insertText(4, QStringLiteral("/x"));
    a->editableTextInterface()->deleteText(0, 4);
    EXPECT_EQ(edit.text(), QStringLiteral("/x/a.kzb"));
}

TEST(ToolTip, IsItsTextPlusSixAndKeepsItsCornerWhenTheTextChanges)
{
    QWidget parent;
    parent.resize(400, 300);
    qelToolTip tip;
    ASSERT_TRUE(tip.Create(&parent, 30, 40, "縮尺 1：100"_sj, 0, 7));
    // MeasureText already includes the 6 extra pixels, so they are taken off to get the bare text
    // size.
    const CSize text = qelToolTip::MeasureText("縮尺 1：100"_sj) - CSize(6, 6);
    ASSERT_GT(text.cx, 0);
    EXPECT_EQ(tip.GetWindowRect().right - tip.GetWindowRect().left, text.cx + 6);
    EXPECT_EQ(tip.GetWindowRect().bottom - tip.GetWindowRect().top, text.cy + 6);
    tip.SetText("縮尺 1：12345"_sj);
    const RECT r = tip.GetWindowRect();
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // The longer text widens the window to the right only; its corner stays at (30, 40).
    EXPECT_GT(r.right - r.left, text.cx + 6);
    tip.show();
    const QImage shot = Grab(&tip);
    // A black border runs along the outer edge, and the tooltip background begins inside it, so
    // (2, 2) is clear of both border and text.
    EXPECT_EQ(PixelOf(shot, 0, 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(shot, shot.width() - 1, 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(shot, 2, 2), GetSysColor(COLOR_INFOBK));
}
