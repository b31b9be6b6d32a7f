// The key pre-translation for the in-place text input, and the wait dialogs.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelWaitDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Calls PreTranslateMessage directly and never sends the event to the widget, so an edit seen here
// was made by the pre-translation. TRUE means that the key was used up, FALSE that it goes on to
// the widget as usual.
class PreTranslateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 300);
        input = new QPlainTextEdit(&view);
        input->setPlainText("abc\ndef");
        view.show();
        // Hands the app the input and the view it lies on; the view is where Escape sends the
        // focus.
        app.SetInPlaceInputSource([this] { return qelInPlaceInput {input, &view}; });
    }

    BOOL press(QObject* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return app.PreTranslateMessage(target, &e);
    }

    void putCursor(int position)
    {
        QTextCursor c = input->textCursor();
        c.setPosition(position);
        input->setTextCursor(c);
    }

    // Has to stay the first member: members are built in this order, and a QWidget such as view
    // needs the QApplication to exist.
    QApplication& qt = GuiApp();
    FreshDataRoot root;
    qelApp app;
    QWidget view;
    QPlainTextEdit* input = nullptr;
};

TEST_F(PreTranslateTest, DeleteEditsTheTextNotTheSelection)
{
    // The caret stands between a and b, so Delete takes the b.
    putCursor(1);
    EXPECT_TRUE(press(input, Qt::Key_Delete));
    EXPECT_EQ(input->toPlainText(), "ac\ndef");
}

TEST_F(PreTranslateTest, ControlKeysWorkOnTheInput)
{
    EXPECT_TRUE(press(input, Qt::Key_A, Qt::ControlModifier));
    // Only lengths are compared, since Qt puts a paragraph separator in the selected text where
    // the plain text has a newline.
    EXPECT_EQ(input->textCursor().selectedText().size(), input->toPlainText().size());
    EXPECT_TRUE(press(input, Qt::Key_X, Qt::ControlModifier));
    EXPECT_TRUE(input->toPlainText().isEmpty());
    // Pastes what the cut before put on the clipboard, so the order of these steps matters.
    EXPECT_TRUE(press(input, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(input->toPlainText(), "abc\ndef");
    // Plain letters are typing.
    EXPECT_FALSE(press(input, Qt::Key_A));
}

TEST_F(PreTranslateTest, HomeGoesToTheStartOfTheCaretsLine)
{
    // Counting the newline as position 3, the second line starts at 4 and the caret at 6 stands
    // before the f.
    putCursor(6);
    EXPECT_TRUE(press(input, Qt::Key_Home));
    EXPECT_EQ(input->textCursor().position(), 4);
}

TEST_F(PreTranslateTest, EscapeLeavesAnEmptyInputForTheView)
{
    // The window's focus child tells where the focus goes, active or not.
    view.setFocusPolicy(Qt::StrongFocus);
    input->setFocus();
    // With text in the input the focus stays; only once it is empty does it go to the view. The
    // key is passed on in both cases.
    EXPECT_FALSE(press(input, Qt::Key_Escape));
    EXPECT_EQ(view.focusWidget(), input);
    input->clear();
    EXPECT_FALSE(press(input, Qt::Key_Escape));
    EXPECT_EQ(view.focusWidget(), &view);
}

TEST_F(PreTranslateTest, OtherWindowsAndHiddenInputsAreLeftAlone)
{
    // Three reasons to pass a key on: it is not one of those handled, its target is not the input,
    // or the input is hidden.
    EXPECT_FALSE(press(input, Qt::Key_F2));
    EXPECT_FALSE(press(&view, Qt::Key_Delete));
    input->hide();
    EXPECT_FALSE(press(input, Qt::Key_Delete));
    EXPECT_EQ(input->toPlainText(), "abc\ndef");
}

std::vector<QString> labels(QWidget* w)
{
    std::vector<QString> out;
    for (QLabel* l : w->findChildren<QLabel*>())
        out.push_back(l->text());
    return out;
}

// Without a window DestroyWindow gives FALSE and Refresh has to do nothing, so both are called
// once more after the window is gone. Create must then be able to build a new one.
TEST(WaitDialogs, ShowTheirTextsAndIgnoreEnterAndEscape)
{
    GuiApp();
    qelWaitDialog wait;
    qelWaiInfotDialog info;
    EXPECT_EQ(wait.Create(), 0);
    EXPECT_EQ(info.Create(), 0);
    ASSERT_NE(wait.GetWindow(), nullptr);
    EXPECT_EQ(wait.GetWindow()->windowTitle(), "ブリンケルトデザイナー3");
    EXPECT_EQ(labels(wait.GetWindow()),
              (std::vector<QString> {"ファイルを読み込んでいます。", "しばらくお待ちください。"}));
    EXPECT_EQ(labels(info.GetWindow()), (std::vector<QString> {"しばらくお待ちください。"}));
    EXPECT_EQ(wait.GetWindow()->cursor().shape(), Qt::WaitCursor);

    QTest::keyClick(wait.GetWindow(), Qt::Key_Escape);
    QTest::keyClick(wait.GetWindow(), Qt::Key_Return);
    EXPECT_TRUE(wait.GetWindow()->isVisible());
    wait.Refresh();

    EXPECT_TRUE(wait.DestroyWindow());
    EXPECT_EQ(wait.GetWindow(), nullptr);
    EXPECT_FALSE(wait.DestroyWindow());
    wait.Refresh();
    // Made again for the next long operation.
    EXPECT_EQ(wait.Create(), 0);
    EXPECT_TRUE(wait.GetWindow()->isVisible());
}

} // namespace
