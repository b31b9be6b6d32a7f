/*
 * Checks the text tool bar from its value conversions and button pictures up to edits on selected
 * texts. The session tests put texts on a page, select them, work the bar's controls and read the
 * results back from the selection. An edit changes the selected texts in one undo step and also
 * the prototype that new texts are made from; with nothing selected it changes the prototype alone
 * and records no step. While the in-place editor has the focus, the bar must leave the text as it
 * is.
 */
#include "TextBarSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoTextTool.h"
#include "platform/textdraw/StyleBits.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/ViewMenus.h"

#include <QFile>

#include <set>

TEST(TextBarValues, SizeTextsBecomeTenthsOfAMillimetre)
{
    struct Case {
        const char* text;
        int tenths;
    };
    // The number is multiplied by ten and cut, not rounded: 12.36 makes 123.6 and gives 123, and
    // 0.25 makes 2.5 and gives 2.
    for (const Case c : {Case{"12.5", 125}, Case{"12.36", 123}, Case{"12.5mm", 125}, Case{"0.25", 2},
                         Case{"50mm", 500}, Case{"mm", 0}})
        EXPECT_EQ(TextSizeFromText(c.text), c.tenths) << c.text;
    struct Shown {
        int height;
        const char* text;
    };
    // Heights of 0 and below show as the smallest size, 0.1mm. One decimal is always written, so
    // 120 gives 12.0mm, whereas the size box shows the same height as 12mm.
    for (const Shown s : {Shown{125, "12.5mm"}, Shown{120, "12.0mm"}, Shown{1, "0.1mm"}, Shown{0, "0.1mm"},
                          Shown{-5, "0.1mm"}})
        EXPECT_STREQ(FormatTextSize(s.height).GetString(), s.text) << s.height;
}

// Bold and italic count only when both texts have them, in either order: styles 2 and 4 share
// italic, so italic is true and bold false. An alignment of 0 means that no button is latched, and
// a line break of 2 means mixed. With underlines 0 and 5 underline is true but underlineLatched is
// not.
TEST(TextBarValues, MixedTextsLatchNothingAndClearBoldAndItalic)
{
    auto block = [](int style, int alignment, int underline, int lineBreak, int direction) {
        TextDrawParams p;
        p.style = style;
        p.alignment = alignment;
        p.underline = underline;
        p.lineBreak = lineBreak;
        p.direction = direction;
        return p;
    };
    struct Case {
        const char* what;
        TextDrawParams a, b;
        int alignment;
        bool bold, italic, underline, underlineLatched, horizontal;
        int lineBreak;
    };
    const Case cases[] = {
        {"same", block(4, 3, 0, 1, 0), block(4, 3, 0, 1, 0), 3, true, true, true, true, true, 1},
        {"left and centre", block(1, 1, 5, 0, 0), block(1, 2, 5, 0, 0), 0, false, false, false, false, true, 0},
        {"bold then regular", block(3, 1, 5, 0, 0), block(1, 1, 5, 0, 0), 1, false, false, false, false, true, 0},
        {"regular then bold", block(1, 1, 5, 0, 0), block(3, 1, 5, 0, 0), 1, false, false, false, false, true, 0},
        {"italic and bold italic", block(2, 1, 5, 0, 0), block(4, 1, 5, 0, 0), 1, false, true, false, false, true, 0},
        {"underline mixed", block(1, 1, 0, 0, 0), block(1, 1, 5, 0, 0), 1, false, false, true, false, true, 0},
        {"line break mixed", block(1, 1, 5, 1, 0), block(1, 1, 5, 0, 0), 1, false, false, false, false, true, 2},
        {"vertical first", block(1, 1, 5, 0, 90), block(1, 1, 5, 0, 0), 1, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const qelTextStyleShown s = ShowTextStyles({&c.a, &c.b});
        EXPECT_EQ(s.alignment, c.alignment) << c.what;
        EXPECT_EQ(s.bold, c.bold) << c.what;
        EXPECT_EQ(s.italic, c.italic) << c.what;
        EXPECT_EQ(s.underline, c.underline) << c.what;
        EXPECT_EQ(s.underlineLatched, c.underlineLatched) << c.what;
        EXPECT_EQ(s.horizontal, c.horizontal) << c.what;
        EXPECT_EQ(s.lineBreak, c.lineBreak) << c.what;
    }
}

TEST(TextBarPictures, EachStyleButtonHasItsOwnDrawingAndAGreyedLook)
{
    // The pictures must be registered before they can be loaded by id. The size given here is the
    // one expected of the images below.
    RegisterTextStylePictures(26, 22);
    const std::pair<UINT, UINT> ids[] = {
        {IDB_TEXTBAR_BOLD, IDB_TEXTBAR_BOLD_OFF},       {IDB_TEXTBAR_ITALIC, IDB_TEXTBAR_ITALIC_OFF},
        {IDB_TEXTBAR_UNDERLINE, IDB_TEXTBAR_UNDERLINE_OFF}, {IDB_TEXTBAR_LEFT, IDB_TEXTBAR_LEFT_OFF},
        {IDB_TEXTBAR_CENTRE, IDB_TEXTBAR_CENTRE_OFF},   {IDB_TEXTBAR_RIGHT, IDB_TEXTBAR_RIGHT_OFF},
        {IDB_TEXTBAR_JUSTIFY, IDB_TEXTBAR_JUSTIFY_OFF},
    };
    std::set<size_t> seen;
    for (const auto& [normal, disabled] : ids) {
        CBitmap on, off;
        ASSERT_TRUE(LoadBitmapResource(normal, &on)) << normal;
        ASSERT_TRUE(LoadBitmapResource(disabled, &off)) << disabled;
        const QImage& a = on.Bitmap()->image;
        const QImage& b = off.Bitmap()->image;
        EXPECT_EQ(a.size(), QSize(26, 22));
        EXPECT_NE(a, b) << normal;
        // The corner the button keys out is the plain face in both looks.
        EXPECT_EQ(a.pixel(25, 0), b.pixel(25, 0));
        // Hashing the pixels makes the set count distinct drawings, so seven buttons need seven
        // entries.
        seen.insert(qHashBits(a.constBits(), size_t(a.sizeInBytes())));
    }
    EXPECT_EQ(seen.size(), std::size(ids)) << "two buttons share a picture";
}

TEST_F(TextBarSession, WithNothingSelectedItalicGoesToTheNextTextWithoutAStep)
{
    Use<kvoTextTool>();
    ShowBar();
    qelTextToolBar* bar = TextBar();
    ASSERT_NE(bar, nullptr);
    // Kept because the prototype's style need not be regular; the expected value is that style
    // with italic added.
    const int before = TextPrototype()->GetTextDraw()->GetParams()->style;
    ClickItem(IDC_TEXTBAR_ITALIC);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(TextPrototype()->GetTextDraw()->GetParams()->style, textdraw::WithItalic(before, true));
    EXPECT_TRUE(bar->Style().GetButton(IDC_TEXTBAR_ITALIC)->GetCheck());

    script.editText = "新築";
    // The new text takes its style from the prototype, which shows that the click had an effect
    // beyond the button.
    DragOut(POINT{100, 100}, POINT{700, 400});
    auto* text = dynamic_cast<kvoText*>(Only());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(textdraw::IsItalic(text->GetTextDraw()->GetParams()->style));
}

TEST_F(TextBarSession, BoldOnTwoTextsIsOneStepAndReachesThePrototype)
{
    // The first four arguments are style, alignment, line break and height in tenths. Styles 1 and
    // 2 are regular and italic, so adding bold must give 3 and 4, not one style for both.
    kvoText* a = AddText(1, 1, 0, 50, 100);
    kvoText* b = AddText(2, 1, 0, 50, 600);
    TextPrototype()->GetTextDraw()->GetParams()->style = 1;
    Select({a, b});
    ASSERT_NE(TextBar(), nullptr);
    ClickItem(IDC_TEXTBAR_BOLD);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(ParamsOf(Selected(0)).style, 3);
    EXPECT_EQ(ParamsOf(Selected(1)).style, 4);
    // The prototype started at 1, so bold makes it 3, without taking the italic of the second
    // text.
    EXPECT_EQ(TextPrototype()->GetTextDraw()->GetParams()->style, 3);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(TextBar()->Style().GetButton(IDC_TEXTBAR_BOLD)->GetCheck());

    kvoUndoStep(view.get());
    // After the undo the texts are read from the page and not through a and b.
    EXPECT_EQ(ParamsOf(Objects()[0]).style, 1);
    EXPECT_EQ(ParamsOf(Objects()[1]).style, 2);
}

TEST_F(TextBarSession, ATypedSizeSetsWidthAndHeightOfEveryText)
{
    Select({AddText(1, 1, 0, 50, 100), AddText(1, 1, 0, 80, 600)});
    for (const auto& [typed, tenths] : {std::pair{"12.5", 125}, std::pair{"12.36", 123}}) {
        // The signal is emitted by hand in place of a user finishing an entry in the box. Width is
        // set along with height, although the box shows one number.
        emit TextBar()->Style().GetSizeBox()->committed(IDC_TEXTBAR_SIZE, CString(typed));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ParamsOf(Selected(i)).charWidth, tenths) << typed;
            EXPECT_EQ(ParamsOf(Selected(i)).charHeight, tenths) << typed;
        }
    }
    // Two entries make two steps, however many texts each one changes.
    EXPECT_EQ(UndoSteps(), 2);
}

// A whole number of millimetres drops its decimal: 120 shows as 12mm and 125 as 12.5mm.
TEST_F(TextBarSession, TheSizeBoxFollowsTheHeightToATenth)
{
    kvoText* twelve = AddText(1, 1, 0, 120, 100);
    kvoText* twelveAndAHalf = AddText(1, 1, 0, 125, 600);
    Select({twelve});
    CString shown;
    TextBar()->Style().GetSizeBox()->GetText(shown);
    EXPECT_STREQ(shown.GetString(), "12mm");
    Select({twelveAndAHalf});
    TextBar()->Style().GetSizeBox()->GetText(shown);
    EXPECT_STREQ(shown.GetString(), "12.5mm");
}

TEST_F(TextBarSession, MixedSelectionsShowSwitchesReleased)
{
    kvoText* left = AddText(1, 1, 0, 50, 100);
    kvoText* centred = AddText(1, 2, 0, 50, 600);
    Select({left, centred});
    for (int id : {IDC_TEXTBAR_LEFT, IDC_TEXTBAR_CENTRE, IDC_TEXTBAR_RIGHT, IDC_TEXTBAR_JUSTIFY})
        EXPECT_FALSE(TextBar()->Style().GetButton(id)->GetCheck()) << id;
    Select({left});
    EXPECT_TRUE(TextBar()->Style().GetButton(IDC_TEXTBAR_LEFT)->GetCheck());

    // Both orders are tried, so taking the state from the first text alone would fail in one of
    // them.
    for (bool boldFirst : {true, false}) {
        // The selection follows page order.
        kvoText* first = AddText(boldFirst ? 3 : 1, 1, 0, 50, 1100);
        kvoText* second = AddText(boldFirst ? 1 : 3, 1, 0, 50, 1500);
        Select({first, second});
        EXPECT_FALSE(TextBar()->Style().GetButton(IDC_TEXTBAR_BOLD)->GetCheck()) << boldFirst;
    }
    // Released and cleared: the next click makes both bold.
    ClickItem(IDC_TEXTBAR_BOLD);
    EXPECT_TRUE(textdraw::IsBold(ParamsOf(Selected(0)).style));
    EXPECT_TRUE(textdraw::IsBold(ParamsOf(Selected(1)).style));
}

// The mixed state counts as on, so the first click writes 0 to both texts, where 1 and 0 stood
// before. A second click, on the label, then writes 1.
TEST_F(TextBarSession, AMixedLineBreakIsIndeterminateAndAClickTurnsItOffForBoth)
{
    Select({AddText(1, 1, 1, 50, 100), AddText(1, 1, 0, 50, 600)});
    QCheckBox* box = TextBar()->Style().GetLineBreakBox();
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    box->click();
    EXPECT_EQ(ParamsOf(Selected(0)).lineBreak, 0);
    EXPECT_EQ(ParamsOf(Selected(1)).lineBreak, 0);
    EXPECT_EQ(TextBar()->Style().GetLineBreakBox()->checkState(), Qt::Unchecked);
    EXPECT_EQ(UndoSteps(), 1);
    // Its label toggles it too.
    ClickItem(IDC_TEXTBAR_LINEBREAK_LABEL);
    EXPECT_EQ(ParamsOf(Selected(0)).lineBreak, 1);
    EXPECT_EQ(TextBar()->Style().GetLineBreakBox()->checkState(), Qt::Checked);
}

// The labels are items of their own beside the radio buttons, so a click on one has to move the
// button and change the text. Vertical is stored as 90 and horizontal as 0.
TEST_F(TextBarSession, TheDirectionLabelsSetTheirButtonAndTheDirection)
{
    Select({AddText()});
    ClickItem(IDC_TEXTBAR_VERTICAL_LABEL);
    EXPECT_TRUE(TextBar()->Style().GetVerticalButton()->isChecked());
    EXPECT_FALSE(TextBar()->Style().GetHorizontalButton()->isChecked());
    EXPECT_EQ(ParamsOf(Selected(0)).direction, 90);
    EXPECT_EQ(TextPrototype()->GetTextDraw()->GetParams()->direction, 90);
    ClickItem(IDC_TEXTBAR_HORIZONTAL_LABEL);
    EXPECT_EQ(ParamsOf(Selected(0)).direction, 0);
    EXPECT_TRUE(TextBar()->Style().GetHorizontalButton()->isChecked());
}

TEST_F(TextBarSession, AVerticalTextTakesFontSizeAndDirection)
{
    // A fixed list keeps the test independent of the fonts installed on the machine.
    SetApplicationFontList({CString("IPAGothic"), CString("IPAMincho")});
    kvoText* text = AddText();
    // Set before the selection, so the bar has to pick up the vertical state from the text.
    text->GetTextDraw()->SetDirection(90);
    Select({text});
    qelTextStylePart& style = TextBar()->Style();
    EXPECT_TRUE(style.GetVerticalButton()->isChecked());
    style.GetFontList()->setCurrentIndex(style.GetFontList()->findText(QStringLiteral("IPAMincho")));
    // Selecting an entry in code stands in for the user's choice, and the handler is then called
    // directly to apply it.
    style.OnFontChanged();
    emit TextBar()->Style().GetSizeBox()->committed(IDC_TEXTBAR_SIZE, CString("20mm"));
    ClickItem(IDC_TEXTBAR_HORIZONTAL_LABEL);
    auto* edited = static_cast<kvoText*>(Selected(0));
    EXPECT_STREQ(edited->GetTextDraw()->GetFaceName().GetString(), "IPAMincho");
    EXPECT_EQ(edited->GetTextDraw()->GetParams()->charHeight, 200);
    EXPECT_EQ(edited->GetTextDraw()->GetParams()->direction, 0);
    // Font, size and direction are separate edits and so give one step each.
    EXPECT_EQ(UndoSteps(), 3);
}

TEST_F(TextBarSession, FontColourSpacingAndUnderlineReachTheText)
{
    SetApplicationFontList({CString("IPAGothic"), CString("IPAMincho")});
    Select({AddText()});
    qelTextStylePart& style = TextBar()->Style();
    CFontCombo* fonts = style.GetFontList();
    const int mincho = fonts->findText(QStringLiteral("IPAMincho"));
    ASSERT_GE(mincho, 0);
    fonts->setCurrentIndex(mincho);
    style.OnFontChanged();
    EXPECT_STREQ(static_cast<kvoText*>(Selected(0))->GetTextDraw()->GetFaceName().GetString(), "IPAMincho");

    kvoBrushDraw red(COLORREF(0x0000FF));
    style.GetColorWell()->OnPopupChoose(&red);
    EXPECT_EQ(static_cast<kvoText*>(Selected(0))->GetTextDraw()->GetColor(), 0x0000FFu);

    style.GetSpacingList()->setCurrentIndex(2);
    style.OnSpacing();
    style.GetLineSpacingList()->setCurrentIndex(1);
    style.OnLineSpacing();
    ClickItem(IDC_TEXTBAR_UNDERLINE);
    const TextDrawParams& p = ParamsOf(Selected(0));
    // The stored spacing is the list index plus one: index 2 gives 3 here, and index 1 gives 2 for
    // the lines.
    EXPECT_EQ(p.charSpacing, 3);
    EXPECT_EQ(p.lineSpacing, 2);
    EXPECT_EQ(p.underline, textdraw::kUnderlineSolid);
    ClickItem(IDC_TEXTBAR_UNDERLINE);
    EXPECT_EQ(ParamsOf(Selected(0)).underline, textdraw::kUnderlineNone);
    // Font, colour, two spacings and the underline switched on and off make six steps.
    EXPECT_EQ(UndoSteps(), 6);

    // A face that is not installed stands greyed with nothing selected.
    static_cast<kvoText*>(Selected(0))->GetTextDraw()->SetFaceName("存在しない書体"_sj);
    // The face was changed on the text itself, past the bar, so the bar has to be shown again to
    // pick it up.
    ShowBar();
    EXPECT_EQ(TextBar()->Style().GetFontList()->currentIndex(), -1);
    EXPECT_EQ(TextBar()->Style().GetFontList()->placeholderText(), QString::fromUtf8("存在しない書体"));
}

TEST_F(TextBarSession, TheEditButtonGoesToTheFrame)
{
    Select({AddText()});
    ClickItem(int(ID_TEXT_EDIT));
    // The bar does not open the editor itself; it posts the command once for the frame to handle.
    EXPECT_EQ(host.posted, std::vector<UINT>{ID_TEXT_EDIT});
}

TEST_F(TextBarSession, TheBarsRestWhileTheInPlaceInputHasTheFocus)
{
    struct Case {
        const char* bar;
        bool leader;
    };
    for (const Case c : {Case{"qelTextToolBar", false}, Case{"qelLineTextToolBar", true}}) {
        kvoGraphicObject* o = c.leader ? static_cast<kvoGraphicObject*>(AddLeader()) : AddText();
        // A leader is a group with its text inside, so the leader is what gets selected while the
        // inner text is what gets edited.
        kvoText* text = c.leader ? static_cast<kvoLineText*>(o)->GetText() : static_cast<kvoText*>(o);
        Select({o});
        ASSERT_EQ(BarClass(), c.bar);
        const int style = text->GetTextDraw()->GetParams()->style;
        FocusInput(text);
        auto* bar = DrawBar();
        QWidget* font = GetDlgItem(bar, IDC_TEXTBAR_FONT);
        EXPECT_FALSE(font->isEnabled()) << c.bar;
        EXPECT_FALSE(GetDlgItem(bar, IDC_TEXTBAR_BOLD)->isEnabled()) << c.bar;
        // Calling the handler directly gets past the greyed button, so the handler itself must
        // refuse to act while the editor has the focus.
        c.leader ? LeaderBar()->Style().OnBold() : TextBar()->Style().OnBold();
        EXPECT_EQ(text->GetTextDraw()->GetParams()->style, style) << c.bar;

        input->Commit();
        // The input leaves the text inside a leader selected, which is no
        // object of the page: the leader is chosen again to see its bar.
        if (c.leader)
            Select({o});
        ASSERT_EQ(BarClass(), c.bar);
        EXPECT_TRUE(DrawBar()->isEnabled()) << c.bar;
        EXPECT_TRUE(GetDlgItem(DrawBar(), IDC_TEXTBAR_FONT)->isEnabled()) << c.bar;
        EXPECT_TRUE(GetDlgItem(DrawBar(), IDC_TEXTBAR_BOLD)->isEnabled()) << c.bar;
    }
}

TEST_F(TextBarSession, TheFontTipShowsTheSelectedFaceLeftOfTheBox)
{
    SetApplicationFontList({CString("IPAGothic"), CString("IPAMincho")});
    Select({AddText()});
    CFontCombo* fonts = TextBar()->Style().GetFontList();
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("IPAMincho")));
    // UpdateTip takes a screen position, so the centre of the box is mapped to global coordinates.
    const QPoint inside = fonts->mapToGlobal(fonts->rect().center());
    fonts->UpdateTip(inside);
    CTipWnd* tip = fonts->GetTip();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_STREQ(tip->GetFace().GetString(), "IPAMincho");
    // QRect::right is the last pixel inside, hence the 1. With the box at x 500 the tip's last
    // pixel is 489, which leaves a gap of 10 pixels.
    EXPECT_EQ(tip->geometry().right() + 1, fonts->mapToGlobal(QPoint(0, 0)).x() - 10);
    EXPECT_EQ(tip->geometry().top(), fonts->mapToGlobal(QPoint(0, 0)).y());

    fonts->UpdateTip(inside + QPoint(0, 200));
    EXPECT_FALSE(tip->isVisible()) << "the cursor left the box";
    // A face the attached list does not hold gets no preview.
    const std::vector<CString> other{CString("IPAGothic")};
    fonts->AttachFontList(&other);
    fonts->UpdateTip(inside);
    EXPECT_FALSE(tip->isVisible());
}
