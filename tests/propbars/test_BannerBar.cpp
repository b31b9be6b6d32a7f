/*
 * Checks that the banner's property bar shows the style of the selected banners and writes a
 * change back to them. One table test calls MixStyleCodes directly; the others put banners on a
 * page, select them, work the bar's controls and read the result through the selection. After a
 * change the tests fetch the object with Selected(i), and where they need the bar, they fetch that
 * again too. The last test selects nothing, so the edit goes to the default style from
 * BannerStyle() and adds no undo step.
 */
#include "TextToolsSupport.h"

#include "controls/CDibToolBarButton.h"
#include "controls/CFontCombo.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/view/kvo2DBannerTool.h"
#include "drawing/view/kvoColorPicker.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelBannerToolBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

TEST(BannerStyles, BoldAndItalicAreMixedWhenAnyBannerDiffersFromTheFirst)
{
    // In these cases 1 is neither, 2 italic, 3 bold and 4 both. The bold and italic values come
    // from the first code, and a mixed flag is set when a later code disagrees with the first. For
    // {2, 4, 2} the first gives italic without bold; the 4 adds bold, so boldMixed is TRUE, while
    // italic agrees throughout.
    const struct {
        std::vector<int> codes;
        BOOL bold, italic, boldMixed, italicMixed;
    } cases[] = {
        {{4}, TRUE, TRUE, FALSE, FALSE},
        {{1, 1}, FALSE, FALSE, FALSE, FALSE},
        {{3, 3, 3}, TRUE, FALSE, FALSE, FALSE},
        // The last two agree; the first does not.
        {{1, 3, 3}, FALSE, FALSE, TRUE, FALSE},
        {{3, 4}, TRUE, FALSE, FALSE, TRUE},
        {{2, 4, 2}, FALSE, TRUE, TRUE, FALSE},
        // A code outside the four is neither.
        {{7, 1}, FALSE, FALSE, FALSE, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.codes));
        const qelBannerStyleMix mix = MixStyleCodes(c.codes);
        EXPECT_EQ(mix.bold, c.bold);
        EXPECT_EQ(mix.italic, c.italic);
        EXPECT_EQ(mix.boldMixed, c.boldMixed);
        EXPECT_EQ(mix.italicMixed, c.italicMixed);
    }
}

class BannerBarSession : public TextToolSession {
protected:
    // Writes style and shadow straight into the object, past the undo list, so the counts in the
    // tests start from 0. Call it before Select, so that the bar has these values to show.
    kvoGraphicObject* AddBanner(RECT r, int style = 1, int shadow = 0)
    {
        kvoGraphicObject* o = Add(KVO_KIND_BANNER, r);
        kvoBannerParam* s = BannerStyleOf(o);
        EXPECT_NE(s, nullptr);
        // EXPECT_NE only records a failure, and ASSERT_NE cannot be used in a function that
        // returns a value, so the null case is held off here.
        if (s) {
            s->style = style;
            s->shadow = shadow;
        }
        return o;
    }
    // Null when the current bar is of another class, and also when there is no bar.
    qelBannerToolBar* BannerBar() { return dynamic_cast<qelBannerToolBar*>(Bar()); }
    static kvoBannerParam* S(kvoGraphicObject* o) { return BannerStyleOf(o); }
    void ClickLabel(int id)
    {
        QWidget* label = GetDlgItem(Bar(), id);
        // A missing label ends this helper alone; the calling test goes on to its own
        // expectations.
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton);
    }
};

TEST_F(BannerBarSession, StyleFourLatchesBothAndReleasingBoldLeavesItalic)
{
    kvoGraphicObject* b = AddBanner(RECT{100, 100, 900, 300}, 4);
    Select({b});
    qelBannerToolBar* bar = BannerBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->GetBoldButton()->GetCheck());
    EXPECT_TRUE(bar->GetItalicButton()->GetCheck());
    bar->GetBoldButton()->click();
    // Code 4 without bold is 2, so the italic half has to survive the recoding.
    EXPECT_EQ(S(Selected(0))->style, 2);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(BannerBar()->GetBoldButton()->GetCheck());
    EXPECT_TRUE(BannerBar()->GetItalicButton()->GetCheck());
}

TEST_F(BannerBarSession, ThreeBannersRegularBoldBoldShowBoldReleased)
{
    // Regression: only the last two were compared, so bold showed latched.
    kvoGraphicObject* a = AddBanner(RECT{100, 100, 900, 300}, 1);
    kvoGraphicObject* b = AddBanner(RECT{100, 400, 900, 600}, 3);
    kvoGraphicObject* c = AddBanner(RECT{100, 700, 900, 900}, 3);
    Select({a, b, c});
    ASSERT_NE(BannerBar(), nullptr);
    EXPECT_FALSE(BannerBar()->IsBold());
    EXPECT_FALSE(BannerBar()->GetBoldButton()->GetCheck());
    // A click then makes every one bold.
    BannerBar()->GetBoldButton()->click();
    // The first goes from 1 to 3, while the two that were bold already must not be toggled off.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(S(Selected(i))->style, 3);
}

TEST_F(BannerBarSession, AMixedShadowIsIndeterminateAndAClickSetsItOnBoth)
{
    kvoGraphicObject* a = AddBanner(RECT{100, 100, 900, 300}, 1, 1);
    kvoGraphicObject* b = AddBanner(RECT{100, 400, 900, 600}, 1, 0);
    Select({a, b});
    QCheckBox* box = BannerBar()->GetShadowBox();
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    // From the partial state the click leads to checked, not to unchecked: the 1 stays and the 0
    // becomes 1.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(S(Selected(0))->shadow, 1);
    EXPECT_EQ(S(Selected(1))->shadow, 1);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(BannerBar()->GetShadowBox()->checkState(), Qt::Checked);
    // Its label toggles it as well.
    ClickLabel(1575);
    // Both banners agree on 1 by now, so this toggle clears both and counts as a second step.
    EXPECT_EQ(S(Selected(0))->shadow, 0);
    EXPECT_EQ(S(Selected(1))->shadow, 0);
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(BannerBarSession, TheDirectionLabelsActAsTheirButtons)
{
    kvoGraphicObject* b = AddBanner(RECT{100, 100, 900, 300});
    S(b)->horizontal = 1;
    Select({b});
    EXPECT_TRUE(BannerBar()->GetHorizontalButton()->isChecked());
    // 1574 sets vertical and 1573 horizontal; a label picks its own direction instead of flipping
    // the present one.
    ClickLabel(1574);
    EXPECT_EQ(S(Selected(0))->horizontal, 0);
    EXPECT_TRUE(BannerBar()->GetVerticalButton()->isChecked());
    EXPECT_FALSE(BannerBar()->GetHorizontalButton()->isChecked());
    ClickLabel(1573);
    EXPECT_EQ(S(Selected(0))->horizontal, 1);
    QTest::mouseClick(BannerBar()->GetVerticalButton(), Qt::LeftButton);
    EXPECT_EQ(S(Selected(0))->horizontal, 0);
    // The direction went 1 to 0, 0 to 1 and 1 to 0, so three clicks made three real changes.
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(BannerBarSession, NoColourInTheOutlineWellRemovesThePenAndAColourBringsItBack)
{
    kvoGraphicObject* b = AddBanner(RECT{100, 100, 900, 300});
    Select({b});
    auto* outline = qobject_cast<kvoColorPicker*>(GetDlgItem(Bar(), 1117));
    ASSERT_NE(outline, nullptr);
    // A null fill is how the picker reports "no colour"; the bar must turn it into a null pen and
    // not into a black one.
    outline->OnPopupChoose(nullptr);
    EXPECT_TRUE(S(Selected(0))->IsPenNull());
    outline = qobject_cast<kvoColorPicker*>(GetDlgItem(Bar(), 1117));
    EXPECT_EQ(outline->GetFill(), nullptr);
    kvoBrushDraw red(RGB(255, 0, 0));
    outline->OnPopupChoose(&red);
    EXPECT_FALSE(S(Selected(0))->IsPenNull());
    EXPECT_EQ(S(Selected(0))->GetPenColor(), RGB(255, 0, 0));
    // The inner fill likewise, with a brush.
    auto* inner = qobject_cast<kvoColorPicker*>(GetDlgItem(Bar(), 1116));
    inner->OnPopupChoose(nullptr);
    EXPECT_TRUE(S(Selected(0))->IsBrushNull());
    auto* text = qobject_cast<kvoColorPicker*>(GetDlgItem(Bar(), 1082));
    text->OnPopupChoose(&red);
    EXPECT_EQ(S(Selected(0))->textColor, RGB(255, 0, 0));
    // Outline removed, outline red, inner fill removed, text red: four choices, four steps.
    EXPECT_EQ(UndoSteps(), 4);
}

TEST_F(BannerBarSession, TheBannerDialogChangesOnlyTextAndShapeAndNothingWhenCancelled)
{
    kvoGraphicObject* b = AddBanner(RECT{100, 100, 900, 300}, 3, 1);
    S(b)->ownText = CStringFromUtf8("見出し");
    S(b)->shape = 5;
    Select({b});
    // Taken after the direct writes above, so the whole page can be compared after a cancel and
    // not just the text and the shape.
    const std::string saved = PageBytes();
    script.bannerAnswer = IDCANCEL;
    qobject_cast<QPushButton*>(GetDlgItem(Bar(), 1200))->click();
    EXPECT_EQ(PageBytes(), saved);
    EXPECT_EQ(UndoSteps(), 0);

    script.bannerAnswer = IDOK;
    // Runs in place of the user's edits. The style it receives must already carry the banner's
    // ownText in text, as CP932; the new wording goes back through ownText.
    script.bannerChange = [](kvoBannerParam* style) {
        EXPECT_EQ(Cp932ToUtf8(style->text), "見出し");
        style->ownText = CStringFromUtf8("新しい見出し");
        style->shape = 7;
        style->style = 1; // the dialog's style is not taken
    };
    qobject_cast<QPushButton*>(GetDlgItem(Bar(), 1200))->click();
    EXPECT_EQ(Utf8(S(Selected(0))->ownText), "新しい見出し");
    EXPECT_EQ(S(Selected(0))->shape, 7);
    EXPECT_EQ(S(Selected(0))->style, 3);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(BannerBarSession, WithTheTitleToolAndNothingSelectedTheDefaultBannerChanges)
{
    Use<kvo2DBannerTool>();
    ShowBar();
    ASSERT_EQ(BarClass(), "qelBannerToolBar");
    // Saved here and put back on the last line, so that later tests do not start from the changed
    // default.
    const int old = BannerStyle()->style;
    BannerStyle()->style = 1;
    // The style was written without the bar's knowledge, so the bar has to read it again. Italic
    // then starts released, and the click turns 1 into 2.
    owner->UpdateBar();
    BannerBar()->GetItalicButton()->click();
    EXPECT_EQ(BannerStyle()->style, 2);
    EXPECT_EQ(UndoSteps(), 0);
    BannerStyle()->style = old;
}
