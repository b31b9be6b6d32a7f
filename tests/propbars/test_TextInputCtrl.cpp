/*
 * Exercises the editor that opens over a text on the page, from AttachText through typing to
 * Commit. AttachText takes 1 for a text already on the page and 0 for a new one, and empties the
 * object while the editor shows its content. Commit puts the result back and returns 1 when the
 * text stays, 0 when an empty text is removed and -1 when no edit is open. The tests follow that
 * result into the undo steps, the modified flag and the shell's last created text.
 */
#include "TextToolsSupport.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/view/kvoBalloonTool.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include <optional>

namespace {

// The key query is a plain function pointer and can carry no state of its own, so the pretended
// Ctrl key is kept in a global. SetUp resets it for each test.
BOOL g_ctrlDown = FALSE;
BOOL CtrlQuery(UINT vk)
{
    return vk == VK_CONTROL && g_ctrlDown;
}

} // namespace

class TextInputSession : public TextToolSession {
protected:
    void SetUp() override
    {
        TextToolSession::SetUp();
        // The previous query is kept so that TearDown can put it back; otherwise CtrlQuery would
        // stay in force for later tests.
        m_oldQuery = SetKeyStateQuery(&CtrlQuery);
        g_ctrlDown = FALSE;
    }
    void TearDown() override
    {
        SetKeyStateQuery(m_oldQuery);
        TextToolSession::TearDown();
    }

    // A text of the prototype's style on the page, saying utf8.
    kvoText* PageText(const std::string& utf8, RECT r = RECT{100, 100, 900, 400})
    {
        auto* text = static_cast<kvoText*>(Add(KVO_KIND_TEXT, r));
        text->SetText(CStringFromUtf8(utf8));
        return text;
    }
    std::string Shown() { return input->toPlainText().toStdString(); }
    // Typed key by key, as a keyboard without an input method delivers text.
    void Type(const QString& text)
    {
        for (QChar c : text) {
            // The key code is unknown and just the text counts, so the editor has to insert what
            // the event carries. A QChar is one UTF-16 unit, so a character outside the basic
            // plane would arrive as two events.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(input, &press);
        }
    }

    kvoKeyStateQuery m_oldQuery = nullptr;
};

TEST_F(TextInputSession, APlaceholderIsOfferedResolvedAndKeptWhenUnchanged)
{
    // A null value leaves the token without an entry in company.values, while an empty string is
    // an entry with nothing in it. The first shows the raw token, the second its name in brackets.
    // Without typed text the edit is committed as it opened.
    struct Case {
        const char* name;
        const char* value;
        BOOL ctrl;
        std::optional<std::string> typed;
        const char* shown;
        const char* stored;
        bool modified;
    };
    const Case cases[] = {
        {"unchanged", "渋谷駅", FALSE, std::nullopt, "渋谷駅", "%%最寄駅%%", false},
        {"changed", "渋谷駅", FALSE, "新宿駅", "渋谷駅", "新宿駅", true},
        {"ctrl offers the token", "渋谷駅", TRUE, std::nullopt, "%%最寄駅%%", "%%最寄駅%%", false},
        {"empty value", "", FALSE, std::nullopt, "(最寄駅)", "%%最寄駅%%", false},
        {"unknown token", nullptr, FALSE, std::nullopt, "%%最寄駅%%", "%%最寄駅%%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        company.values.clear();
        if (c.value)
            company.values["最寄駅"] = c.value;
        Page()->RemoveAllChildren();
        kvoText* text = PageText("%%最寄駅%%");
        // Adding the text comes before this reset, so the flag checked later reflects the edit
        // alone.
        doc->SetModifiedFlag(FALSE);
        g_ctrlDown = c.ctrl;
        input->AttachText(text, 1, 0, 0);
        // Ctrl matters at the moment of attaching. It is released before Commit, which still has
        // to store the token.
        g_ctrlDown = FALSE;
        EXPECT_EQ(Utf8(input->GetDisplayedText()), c.shown);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(input->isVisible());
        EXPECT_TRUE(text->GetText().IsEmpty()) << "the page must not draw the text under the editor";
        if (c.typed)
            input->setPlainText(QString::fromStdString(*c.typed));
        EXPECT_EQ(input->Commit(), 1);
        EXPECT_FALSE(input->isVisible());
        EXPECT_EQ(Utf8(text->GetText()), c.stored);
        EXPECT_EQ(Utf8(text->GetTextDraw()->GetText()), c.stored);
        EXPECT_EQ(bool(doc->IsModified()), c.modified);
        EXPECT_TRUE(text->GetFlags() & KVO_SELECTED);
    }
}

// The text being composed is not yet part of the document and sits in the preedit. Commit appends
// it, so 物件 and the open 名 become 物件名 in a single undo step.
TEST_F(TextInputSession, AnOpenCompositionIsKeptAtTheEndWhenTheEditEnds)
{
    kvoText* text = PageText("");
    input->AttachText(text, 0, 100, 100);
    Type(QString::fromUtf8("物件"));
    QInputMethodEvent composing(QString::fromUtf8("名"), {});
    QCoreApplication::sendEvent(input, &composing);
    EXPECT_EQ(input->GetPreedit().toStdString(), "名");

    EXPECT_EQ(input->Commit(), 1);
    EXPECT_EQ(Utf8(text->GetText()), "物件名");
    EXPECT_TRUE(input->GetPreedit().isEmpty());
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(shell.GetLastCreatedText(), text);
    EXPECT_TRUE(Holds(PageBytes(), "物件名"));
}

TEST_F(TextInputSession, EnterBreaksTheLineAndEscDoesNotCancel)
{
    kvoText* text = PageText("");
    input->AttachText(text, 0, 100, 100);
    Type(QString::fromUtf8("上"));
    QTest::keyClick(input, Qt::Key_Return);
    Type(QString::fromUtf8("下"));
    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_TRUE(input->isVisible());
    input->Commit();
    EXPECT_EQ(Utf8(text->GetText()), "上\r\n下");
}

// The won sign and the emoji each become one question mark, although the emoji takes two UTF-16
// units.
TEST_F(TextInputSession, CharactersCodePage932LacksBecomeQuestionMarks)
{
    kvoText* text = PageText("");
    input->AttachText(text, 0, 100, 100);
    input->setPlainText(QString::fromUtf8("家\u20A9\U0001F600"));
    input->Commit();
    EXPECT_EQ(Utf8(text->GetText()), "家??");
}

TEST_F(TextInputSession, ClearingATextOnThePageIsOneStepThatUndoes)
{
    kvoText* text = PageText("物件名");
    input->AttachText(text, 1, 0, 0);
    input->setPlainText(QString());
    EXPECT_EQ(input->Commit(), 0);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(UndoSteps(), 1);

    // The restored text is fetched from the page again and not through the old pointer.
    kvoUndoStep(view.get());
    auto* back = dynamic_cast<kvoText*>(Only());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Utf8(back->GetText()), "物件名");
}

TEST_F(TextInputSession, ANewTextLeftEmptyGoesWithoutAStep)
{
    kvoText* text = PageText("");
    input->AttachText(text, 0, 100, 100);
    EXPECT_EQ(input->Commit(), 0);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(input->GetObject(), nullptr);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(shell.GetLastCreatedText(), nullptr);
}

// Elsewhere an empty text is removed on commit, but a balloon needs its text object, so Commit
// returns 1 and the object stays live.
TEST_F(TextInputSession, AnEmptyTextInABalloonStays)
{
    Use<kvoBalloonTool>(3);
    DragOut(POINT{100, 100}, POINT{700, 400});
    auto* balloon = dynamic_cast<kvoBalloon*>(Only());
    ASSERT_NE(balloon, nullptr);
    const int steps = UndoSteps();
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        input->AttachText(balloon->GetText(), mode, 0, 0);
        input->setPlainText(QString());
        EXPECT_EQ(input->Commit(), 1);
        EXPECT_EQ(Only(), balloon);
        ASSERT_NE(balloon->GetText(), nullptr);
        EXPECT_TRUE(balloon->GetText()->GetText().IsEmpty());
        EXPECT_TRUE(balloon->GetText()->GetFlags() & KVO_LIVE);
    }
    EXPECT_EQ(UndoSteps(), steps + 1) << "only the new text's commit records";
}

// A height of 100 gives 40 pixels at zoom 100 and must give 80 at zoom 200. Style 4 is bold and
// italic together.
TEST_F(TextInputSession, TheEditFontFollowsTheZoom)
{
    kvoText* text = PageText("A");
    text->GetTextDraw()->GetParams()->charHeight = 100;
    text->GetTextDraw()->GetParams()->style = 4;
    view->SetZoom(100);
    input->AttachText(text, 1, 0, 0);
    const int at100 = input->font().pixelSize();
    input->Commit();
    view->SetZoom(200);
    input->AttachText(text, 1, 0, 0);
    EXPECT_EQ(input->font().pixelSize(), 2 * at100);
    EXPECT_EQ(at100, 40);
    EXPECT_TRUE(input->font().bold());
    EXPECT_TRUE(input->font().italic());
    input->Commit();
}

TEST_F(TextInputSession, ATextOfHeightZeroStillEdits)
{
    kvoText* text = PageText("");
    text->GetTextDraw()->GetParams()->charHeight = 0;
    input->AttachText(text, 0, 100, 100);
    // QFont does not accept a pixel size of 0, so the size is held at 1 or more.
    EXPECT_EQ(input->font().pixelSize(), 1);
    Type(QString::fromUtf8("物件名"));
    EXPECT_EQ(input->Commit(), 1);
    EXPECT_EQ(Utf8(text->GetText()), "物件名");
}

TEST_F(TextInputSession, TheBackgroundIsTheSolidFillOrNone)
{
    kvoText* plain = PageText("A");
    plain->SetFillDraw(new kvoBrushDraw(RGB(10, 20, 30)));
    input->AttachText(plain, 1, 0, 0);
    EXPECT_TRUE(input->IsOpaque());
    EXPECT_EQ(input->GetBackColor(), RGB(10, 20, 30));
    input->Commit();

    plain->SetFillDraw(nullptr);
    input->AttachText(plain, 1, 0, 0);
    EXPECT_FALSE(input->IsOpaque());
    input->Commit();

    // A leader text shows the group's fill.
    auto* leader = new kvoLineText;
    const POINT points[] = {{1000, 1000}, {1400, 1300}};
    leader->SetPoints(points, 2, view->GetViewport(), 0x311);
    Page()->AddChild(leader);
    leader->SetFillDraw(new kvoBrushDraw(RGB(200, 100, 50)));
    input->AttachText(leader->GetText(), 1, 0, 0);
    EXPECT_TRUE(input->IsOpaque());
    EXPECT_EQ(input->GetBackColor(), RGB(200, 100, 50));
    input->Commit();
}

TEST_F(TextInputSession, LosingTheFocusCommits)
{
    view->activateWindow();
    // Focus events arrive only in an active window, so the test waits for that before moving the
    // focus. No Commit is called here; leaving the editor has to do it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    kvoText* text = PageText("");
    input->AttachText(text, 0, 100, 100);
    input->setFocus();
    Type(QString::fromUtf8("駅近"));
    EXPECT_TRUE(text->GetFlags() & KVO_SELECTED);
    view->setFocus();
    EXPECT_FALSE(input->isVisible());
    EXPECT_EQ(Utf8(text->GetText()), "駅近");
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(TextInputSession, TheBarOwnerHandsTheTextToTheViewsEditor)
{
    kvoText* text = PageText("");
    GetPropertyBarServices()->AttachText(text, 0, 100, 100);
    EXPECT_TRUE(input->isVisible());
    EXPECT_EQ(input->GetObject(), text);
    input->setPlainText(QString::fromUtf8("物件名"));
    EXPECT_EQ(GetPropertyBarServices()->CommitText(), 1);
    EXPECT_EQ(Utf8(text->GetText()), "物件名");
    EXPECT_EQ(GetPropertyBarServices()->CommitText(), -1) << "a hidden editor has nothing to commit";
}
