/*
 * Tests how the balloon bars open the text dialog and apply its result. One table test checks how
 * differing styles merge into neutral values; the others draw balloons with the real tool, select
 * them, press the bar's text button and let the script answer. They watch two sides: what the
 * dialog was shown, and what the balloons, the text prototype and the undo history hold
 * afterwards. The last tests cover the controls with nothing selected and typing in the corner
 * edit.
 */
#include "TextToolsSupport.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/view/kvoBalloonTool.h"
#include "drawing/view/kvoTextTool.h"
#include "platform/gdi/GdiTypes.h"
#include "propbars/qelBalloonToolBars.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The one height is used for the character width as well, so the merge test can expect both to
// change together.
qelTextStyle Style(const char* face, int height, int style, int direction, const char* text, COLORREF color)
{
    qelTextStyle s;
    s.face = CStringFromUtf8(face);
    s.text = CStringFromUtf8(text);
    s.params.charWidth = height;
    s.params.charHeight = height;
    s.params.style = style;
    s.params.direction = direction;
    s.color = color;
    return s;
}

} // namespace

TEST(BalloonStyles, DifferingFieldsOpenTheDialogWithNeutralValues)
{
    const qelTextStyle base = Style("IPAGothic", 50, 3, 90, "あ", 0x123456);
    // Each row changes one field of base, and the columns after it give the merged result. Only
    // the field that differs turns neutral: heights 50 and 80 give 100, neither value nor their
    // mean, while the style stays 3 and the direction 90.
    const struct {
        const char* name;
        qelTextStyle other;
        const char* face;
        int height;
        int style;
        int direction;
        const char* text;
        COLORREF color;
    } cases[] = {
        {"same", base, "IPAGothic", 50, 3, 90, "あ", 0x123456},
        {"face", Style("IPAMincho", 50, 3, 90, "あ", 0x123456), "ＭＳ Ｐゴシック", 50, 3, 90, "あ", 0x123456},
        {"height", Style("IPAGothic", 80, 3, 90, "あ", 0x123456), "IPAGothic", 100, 3, 90, "あ", 0x123456},
        {"style", Style("IPAGothic", 50, 4, 90, "あ", 0x123456), "IPAGothic", 50, 1, 90, "あ", 0x123456},
        {"direction", Style("IPAGothic", 50, 3, 0, "あ", 0x123456), "IPAGothic", 50, 3, 0, "あ", 0x123456},
        {"text", Style("IPAGothic", 50, 3, 90, "い", 0x123456), "IPAGothic", 50, 3, 90, "", 0x123456},
        {"colour", Style("IPAGothic", 50, 3, 90, "あ", 0xFF), "IPAGothic", 50, 3, 90, "あ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third one differs: every balloon is compared with the first.
        const qelTextStyle merged = MergeTextStyles({base, base, c.other});
        EXPECT_EQ(Cp932ToUtf8(merged.face.GetString()), c.face);
        EXPECT_EQ(merged.params.charWidth, c.height);
        EXPECT_EQ(merged.params.charHeight, c.height);
        EXPECT_EQ(merged.params.style, c.style);
        EXPECT_EQ(merged.params.direction, c.direction);
        EXPECT_EQ(Cp932ToUtf8(merged.text.GetString()), c.text);
        EXPECT_EQ(merged.color, c.color);
    }
}

class BalloonBarSession : public TextToolSession {
protected:
    // A balloon of body drawn with the tool, its text in face and height.
    kvoBalloon* Draw(DWORD body, RECT r, const char* face, int height, const char* text = "吹出し")
    {
        // The balloon tool asks for its text through the scripted text dialog, so this callback
        // decides face, size and wording. It needs textAnswer to be IDOK, as a cancelled dialog
        // skips it.
        script.textChange = [face, height, text](TextDrawParams* p) {
            // The params take bare pointers, so the strings must live on after the callback
            // returns. Being static, they last until the next call of this callback overwrites
            // them.
            static CString keptFace, keptText;
            keptFace = CStringFromUtf8(face);
            keptText = CStringFromUtf8(text);
            p->face = keptFace.GetString();
            p->text = keptText.GetString();
            p->charWidth = height;
            p->charHeight = height;
        };
        Use<kvoBalloonTool>(int(body));
        DragOut(POINT{r.left, r.top}, POINT{r.right, r.bottom});
        // Cleared, or the next dialog of the test would get this balloon's face and text again.
        script.textChange = nullptr;
        // The new object is the last on the page; the result is null if that is no balloon.
        return dynamic_cast<kvoBalloon*>(Objects().back());
    }
    qelBalloonToolBar* BalloonBar() { return dynamic_cast<qelBalloonToolBar*>(Bar()); }
    static std::string TextOf(kvoGraphicObject* balloon)
    {
        return Utf8(static_cast<kvoBalloon*>(balloon)->GetText()->GetTextDraw()->GetText());
    }
    // What the text dialog was opened with.
    void Watch()
    {
        // Notes the fields before change alters them, so they show what the bar passed in. change
        // is looked up when the dialog runs and may be set after Watch. A cancelled dialog notes
        // nothing.
        script.textChange = [this](TextDrawParams* p) {
            seenFace = p->face ? Utf8(CString(p->face)) : "";
            seenWidth = p->charWidth;
            seenHeight = p->charHeight;
            if (change)
                change(p);
        };
    }

    std::string seenFace;
    int seenWidth = -1, seenHeight = -1;
    std::function<void(TextDrawParams*)> change;
};

TEST_F(BalloonBarSession, TwoBalloonsOpenTheDialogWithTheirCommonFontOrTheNeutralOne)
{
    kvoBalloon* a = Draw(3, RECT{100, 100, 600, 400}, "IPAGothic", 50, "ひとつ");
    kvoBalloon* b = Draw(3, RECT{700, 100, 1200, 400}, "IPAGothic", 50, "ふたつ");
    kvoBalloon* c = Draw(3, RECT{100, 600, 600, 900}, "IPAMincho", 80, "みっつ");
    ASSERT_TRUE(a && b && c);
    Watch();

    Select({a, b});
    ASSERT_EQ(BarClass(), "qelRectBalloonToolBar");
    // click() returns only after the scripted dialog has been answered, so the seen values can be
    // read on the next line.
    BalloonBar()->GetTextButton()->click();
    EXPECT_EQ(seenFace, "IPAGothic");
    EXPECT_EQ(seenHeight, 50);

    // The dialog's step put clones in place of the first two.
    const auto all = Objects();
    ASSERT_EQ(all.size(), 3u);
    // The third balloon differs in face and height, 80 against 50, so the dialog must open with
    // the neutral face and 100 for both sizes.
    Select({all[0], all[1], all[2]});
    BalloonBar()->GetTextButton()->click();
    EXPECT_EQ(seenFace, "ＭＳ Ｐゴシック");
    EXPECT_EQ(seenWidth, 100);
    EXPECT_EQ(seenHeight, 100);
    // Regression: the neutral empty text coming back emptied every balloon.
    EXPECT_EQ(TextOf(Selected(0)), "ひとつ");
    EXPECT_EQ(TextOf(Selected(1)), "ふたつ");
    EXPECT_EQ(TextOf(Selected(2)), "みっつ");
}

TEST_F(BalloonBarSession, ConfirmingRestylesTheBalloonsAndTheNextTextInOneStep)
{
    kvoBalloon* a = Draw(3, RECT{100, 100, 600, 400}, "IPAGothic", 50);
    // Another body than the first, to show that the two kinds of balloon can be restyled together.
    kvoBalloon* b = Draw(0x11003, RECT{700, 100, 1200, 400}, "IPAGothic", 60);
    const CString protoText = TextPrototype()->GetTextDraw()->GetText();
    Select({a, b});
    // Drawing the balloons may have recorded steps, so the count is compared with this one and not
    // with 0.
    const int before = UndoSteps();
    Watch();
    change = [](TextDrawParams* p) {
        p->charWidth = 120;
        p->charHeight = 120;
        p->style = 4;
    };
    script.textColour = RGB(0, 128, 0);
    BalloonBar()->GetTextButton()->click();
    for (int i = 0; i < 2; ++i) {
        kvoTextDraw* painter = static_cast<kvoBalloon*>(Selected(i))->GetText()->GetTextDraw();
        EXPECT_EQ(painter->GetParams()->charHeight, 120);
        EXPECT_EQ(painter->GetParams()->style, 4);
        EXPECT_EQ(painter->GetColor(), RGB(0, 128, 0));
        EXPECT_EQ(static_cast<kvoBalloon*>(Selected(i))->GetText()->GetFillDraw(), nullptr);
    }
    EXPECT_EQ(UndoSteps(), before + 1);
    // The next text takes the style, not the balloons' text.
    EXPECT_EQ(TextPrototype()->GetTextDraw()->GetText(), protoText);
    // With no change scripted any more, the 120 and the style 4 checked at the end can only come
    // from the prototype.
    script.textChange = nullptr;
    script.editText = "次";
    Use<kvoTextTool>();
    DragOut(POINT{100, 1000}, POINT{700, 1400});
    auto* text = dynamic_cast<kvoText*>(Objects().back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->charHeight, 120);
    EXPECT_EQ(text->GetTextDraw()->GetParams()->style, 4);
}

TEST_F(BalloonBarSession, ConfirmingForSeveralBalloonsKeepsTheirOwnLinesAndFills)
{
    kvoBalloon* a = Draw(3, RECT{100, 100, 600, 400}, "IPAGothic", 50);
    kvoBalloon* b = Draw(3, RECT{700, 100, 1200, 400}, "IPAGothic", 50);
    // Set directly on the objects to make the two lines differ, which is the case where the bar
    // has no common value to show.
    a->GetLineDraw()->SetColor(RGB(255, 0, 0));
    b->GetLineDraw()->SetColor(RGB(0, 0, 255));
    a->SetFillDraw(nullptr);
    b->SetFillDraw(nullptr);
    Select({a, b});
    Watch();
    // Only the height is changed, so lines and fills must come through as they were.
    change = [](TextDrawParams* p) { p->charHeight = 90; };
    BalloonBar()->GetTextButton()->click();
    // Regression: the bar's markers of differing values (no line style,
    // colour 0, a black fill) were applied to both.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Selected(i)->GetLineDraw()->GetColor(), colours[i]);
        EXPECT_NE(Selected(i)->GetLineDraw()->GetStyle(), UINT(PS_NULL));
        EXPECT_EQ(Selected(i)->GetFillDraw(), nullptr);
        EXPECT_EQ(static_cast<kvoBalloon*>(Selected(i))->GetText()->GetTextDraw()->GetParams()->charHeight, 90);
    }
}

TEST_F(BalloonBarSession, CancellingRecordsOneStepThatChangesNothing)
{
    kvoBalloon* a = Draw(3, RECT{100, 100, 600, 400}, "IPAGothic", 50);
    Select({a});
    // Comparing the records as saved covers every field that Write stores, without naming them one
    // by one.
    const std::string saved = PageBytes();
    const int before = UndoSteps();
    script.textAnswer = IDCANCEL;
    BalloonBar()->GetTextButton()->click();
    // The step is recorded even though the dialog was cancelled; the next check shows that it left
    // the page's records alone.
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(PageBytes(), saved);
}

TEST_F(BalloonBarSession, WithNothingSelectedTheTextButtonAndCornerEditAreOff)
{
    const struct {
        DWORD body;
        const char* bar;
    } cases[] = {{3, "qelRectBalloonToolBar"}, {0x10803, "qelRoundRectBalloonToolBar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        // No balloon is drawn, so the bar comes from the tool alone and has no object whose text
        // or corner it could edit.
        Use<kvoBalloonTool>(int(c.body));
        ShowBar();
        ASSERT_EQ(BarClass(), c.bar);
        EXPECT_FALSE(BalloonBar()->GetTextButton()->isEnabled());
        // Only the round-rectangle bar has a corner edit; for the other one the cast is null and
        // this part is skipped.
        if (auto* round = dynamic_cast<qelRoundRectBalloonToolBar*>(Bar())) {
            EXPECT_FALSE(round->GetCornerEdit()->isEnabled());
            EXPECT_TRUE(round->GetCornerEdit()->text().isEmpty());
        }
    }
}

TEST_F(BalloonBarSession, EveryKeystrokeInTheCornerEditIsItsOwnStep)
{
    kvoBalloon* a = Draw(0x10803, RECT{100, 100, 900, 600}, "IPAGothic", 50);
    Select({a});
    auto* bar = dynamic_cast<qelRoundRectBalloonToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetTextButton()->isEnabled());
    QLineEdit* edit = bar->GetCornerEdit();
    ASSERT_TRUE(edit->isEnabled());
    edit->setFocus();
    // Selected so that the first key replaces the number shown.
    edit->selectAll();
    const int before = UndoSteps();
    // Looks the balloon up anew at each call, since every keystroke is a step and may have
    // replaced the object.
    auto corner = [this] {
        return static_cast<kvoRoundRect*>(static_cast<kvoBalloon*>(Selected(0))->GetBody())->GetCornerWidth();
    };
    // The corner is stored as ten times the number typed: "1" gives 10 at once, and "12" gives
    // 120.
    QTest::keyClick(edit, Qt::Key_1);
    EXPECT_EQ(corner(), 10);
    QTest::keyClick(edit, Qt::Key_2);
    EXPECT_EQ(corner(), 120);
    EXPECT_EQ(UndoSteps(), before + 2);
    // The first step must leave the text and the cursor alone. If it selected the text again, the
    // second key would replace the "1" and the edit would read "2".
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
}
