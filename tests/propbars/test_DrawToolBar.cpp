/*
 * Checks the drawing bar's width, colour, line style and fill controls against the selected
 * objects and against the prototypes that new objects take their settings from. DrawBarSession
 * puts a test double in place of the fill swatch and offers helpers that act as a user would; a
 * test selects objects, changes a control, then reads the objects, the undo count or the bar. The
 * closing tests call static functions of the bar and need no session.
 */
#include "PropBarsTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "propbars/qelFillSwatch.h"
#include "propbars/qelNumberComboBox.h"

#include <QLineEdit>
#include <QTest>

namespace {

// A COLORREF keeps red in its lowest byte, so this is the same as RGB(255, 0, 0).
constexpr COLORREF kRed = 0x0000FF;

// Stands for the fill swatch with its palette: the test sets the fill the
// user would have chosen and reports the choice.
class FillSwatchDouble : public qelFillSwatch {
public:
    using qelFillSwatch::qelFillSwatch;
    void Choose(const kvoFillDraw* fill)
    {
        // The fill is set before the signal goes out, so that a listener asking the swatch for its
        // fill finds the new one.
        SetFill(fill);
        emit fillChosen(732);
    }
};

qelFillSwatch* MakeDouble(QWidget* parent) { return new FillSwatchDouble(parent); }

} // namespace

class DrawBarSession : public BarSession {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which already brings up a first bar. Swatch() casts
        // without a check and relies on the bars holding the double.
        SetFillSwatchFactory(&MakeDouble);
        BarSession::SetUp();
    }
    void TearDown() override
    {
        BarSession::TearDown();
        SetFillSwatchFactory(nullptr);
    }
    void CommitWidth(const char* text)
    {
        qelNumberComboBox* box = DrawBar()->GetWidthBox();
        box->setFocus();
        // Selected so that the typed text replaces the shown width instead of being added to it.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromUtf8(text));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    void ChooseLineColor(COLORREF color)
    {
        // As the well's palette reports a pick.
        kvoBrushDraw fill(color);
        DrawBar()->GetColorWell()->OnPopupChoose(&fill);
    }
    FillSwatchDouble* Swatch() { return static_cast<FillSwatchDouble*>(DrawBar()->GetFillSwatch()); }
    kvoGraphicObject* Prototype(DWORD kind) { return kvoObjectFactory::GetInstance()->FindPrototype(kind); }
};

TEST_F(DrawBarSession, AWidthOfTwoRectanglesIsOneUndoStepAndReachesThePrototype)
{
    kvoGraphicObject* a = Add(0x3);
    kvoGraphicObject* b = Add(0x3, RECT{700, 100, 900, 300});
    Select({a, b});
    ASSERT_EQ(BarClass(), "qelRectToolBar");
    const std::string saved = PageBytes();
    const int stepsBefore = UndoSteps();
    const int protoWidth = Prototype(0x3)->GetLineDraw()->GetWidth();

    // Widths are whole tenths of a millimetre. 0.25 mm is 2.5 tenths and is stored as 2, not
    // rounded up to 3.
    CommitWidth("0.25");
    ASSERT_EQ(view->GetSelectedCount(), 2);
    EXPECT_EQ(Selected(0)->GetLineDraw()->GetWidth(), 2);
    EXPECT_EQ(Selected(1)->GetLineDraw()->GetWidth(), 2);
    EXPECT_EQ(UndoSteps(), stepsBefore + 1);
    EXPECT_EQ(Prototype(0x3)->GetLineDraw()->GetWidth(), 2);

    GetCareTaker().Undo();
    // One undo brings back both rectangles, so the whole page matches the state before the change.
    EXPECT_EQ(PageBytes(), saved);
    // The prototype is put back by hand, so that later tests do not draw with a width of 2.
    Prototype(0x3)->GetLineDraw()->SetWidth(protoWidth);
}

// Enter goes to the box, which has the focus. A text of the list was
// applied twice: once for Enter, once more for Qt's own return handling.
TEST_F(DrawBarSession, EnterOnAListedWidthIsOneUndoStep)
{
    Select({Add(0x3)});
    const int stepsBefore = UndoSteps();
    const int protoWidth = Prototype(0x3)->GetLineDraw()->GetWidth();
    qelNumberComboBox* box = DrawBar()->GetWidthBox();
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("1mm"));
    // Goes to the box itself, while CommitWidth sends it to the line edit inside.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Selected(0)->GetLineDraw()->GetWidth(), 10);
    EXPECT_EQ(UndoSteps(), stepsBefore + 1);
    Prototype(0x3)->GetLineDraw()->SetWidth(protoWidth);
}

TEST_F(DrawBarSession, WithNothingSelectedARedLineChangesOnlyThePrototype)
{
    kvoGraphicObject* proto = Prototype(0x3);
    const COLORREF old = proto->GetLineDraw()->GetColor();
    Pick('R');
    ASSERT_EQ(BarClass(), "qelRectToolBar");
    ChooseLineColor(kRed);
    EXPECT_EQ(proto->GetLineDraw()->GetColor(), kRed);
    EXPECT_EQ(UndoSteps(), 0);

    // Drawing a rectangle now shows that a new object really takes its line from the changed
    // prototype.
    DragOut(POINT{100, 100}, POINT{400, 300});
    kvoGraphicObject* drawn = Only();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetLineDraw()->GetColor(), kRed);
    proto->GetLineDraw()->SetColor(old);
}

TEST_F(DrawBarSession, ALineColourOfAMixedSelectionIsOneStep)
{
    kvoGraphicObject* rect = Add(0x3);
    kvoGraphicObject* ellipse = Add(0x11003, RECT{700, 100, 900, 300});
    Select({rect, ellipse});
    ASSERT_EQ(BarClass(), "qelMultiToolBar");
    ChooseLineColor(kRed);
    EXPECT_EQ(Selected(0)->GetLineDraw()->GetColor(), kRed);
    EXPECT_EQ(Selected(1)->GetLineDraw()->GetColor(), kRed);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(DrawBar()->GetColorWell()->GetColor(), kRed);
}

TEST_F(DrawBarSession, TheLineStyleKeepsEachWidthAndColour)
{
    kvoGraphicObject* a = Add(0x3);
    kvoGraphicObject* b = Add(0x3, RECT{700, 100, 900, 300});
    // The width differs on one object and the colour on the other, so copying one object's whole
    // line to both would be noticed.
    a->GetLineDraw()->SetWidth(5);
    b->GetLineDraw()->SetColor(kRed);
    Select({a, b});
    kvoLineComboBox* styles = DrawBar()->GetLineStyleList();
    styles->setCurrentIndex(2);
    // The handler is called directly once the index is set; entry 2 of the list is the dotted
    // style.
    DrawBar()->OnLineStyleChanged();
    EXPECT_EQ(Selected(0)->GetLineDraw()->GetStyle(), UINT(PS_DOT));
    EXPECT_EQ(Selected(0)->GetLineDraw()->GetWidth(), 5);
    EXPECT_EQ(Selected(1)->GetLineDraw()->GetColor(), kRed);
}

TEST_F(DrawBarSession, MixedValuesShowAsEmptyWidthColourZeroAndBlackFill)
{
    kvoGraphicObject* a = Add(0x3);
    kvoGraphicObject* b = Add(0x3, RECT{700, 100, 900, 300});
    a->GetLineDraw()->SetWidth(3);
    b->GetLineDraw()->SetWidth(30);
    b->GetLineDraw()->SetColor(kRed);
    // Two missing fills count as mixed, because SameFill finds them different. The swatch
    // therefore shows a black brush and not an empty fill.
    a->SetFillDraw(nullptr);
    b->SetFillDraw(nullptr);
    Select({a, b});
    CString width;
    DrawBar()->GetWidthBox()->GetText(width);
    EXPECT_TRUE(width.IsEmpty());
    EXPECT_EQ(DrawBar()->GetColorWell()->GetColor(), 0u);
    EXPECT_EQ(DrawBar()->GetLineStyleList()->currentIndex(), 0);
    kvoFillDraw* shown = Swatch()->GetFill();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetKind() & KVO_FILL_BRUSH);
    EXPECT_EQ(static_cast<kvoBrushDraw*>(shown)->GetColor(), 0u);
}

TEST_F(DrawBarSession, LeavingAnEmptyWidthBoxChangesNothing)
{
    // Regression: passing through the box of differing widths gave every
    // object 0.1 mm.
    kvoGraphicObject* a = Add(0x3);
    kvoGraphicObject* b = Add(0x3, RECT{700, 100, 900, 300});
    a->GetLineDraw()->SetWidth(3);
    b->GetLineDraw()->SetWidth(30);
    Select({a, b});
    const int steps = UndoSteps();
    qelNumberComboBox* box = DrawBar()->GetWidthBox();
    box->setFocus();
    // Losing the focus can commit the text, and an empty text has to mean "no entry" and not a
    // width.
    box->clearFocus();
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(Selected(0)->GetLineDraw()->GetWidth(), 3);
    EXPECT_EQ(Selected(1)->GetLineDraw()->GetWidth(), 30);
}

TEST_F(DrawBarSession, AChosenFillSkipsGroupsAndNoFillClearsAll)
{
    kvoGraphicObject* rect = Add(0x3);
    kvoGraphicObject* group = Add(0x43, RECT{700, 100, 900, 300});
    ASSERT_EQ(group->GetFillDraw(), nullptr);
    Select({rect, group});
    ASSERT_EQ(BarClass(), "qelMultiToolBar");
    kvoBrushDraw green(COLORREF(0x00FF00));
    Swatch()->Choose(&green);
    // Only for an object with a brush fill, since neither null nor another kind of fill is checked
    // for.
    auto colorOf = [](kvoGraphicObject* o) { return static_cast<kvoBrushDraw*>(o->GetFillDraw())->GetColor(); };
    EXPECT_EQ(colorOf(Selected(0)), 0x00FF00u);
    EXPECT_EQ(Selected(1)->GetFillDraw(), nullptr);
    // No fill applies to the whole selection: the rectangle loses its green, and the group stays
    // without one.
    Swatch()->Choose(nullptr);
    EXPECT_EQ(Selected(0)->GetFillDraw(), nullptr);
    EXPECT_EQ(Selected(1)->GetFillDraw(), nullptr);
}

TEST(DrawToolBarRules, WidthTextsAndCommittedWidths)
{
    // Whole millimetres drop the decimal, so 10 reads "1mm" while 15 reads "1.5mm".
    const std::pair<int, const char*> shown[] = {{0, "0mm"}, {3, "0.3mm"}, {10, "1mm"}, {15, "1.5mm"}, {30, "3mm"}};
    for (const auto& [width, text] : shown)
        EXPECT_EQ(qelDrawToolBar::FormatWidth(width), CString(text)) << width;
    // The unit may be left out, and what lies beyond a tenth is dropped: 0.34 gives 3. Exact
    // tenths must not come out one lower, so 0.5mm gives 5.
    const std::pair<const char*, int> taken[] = {{"0.25", 2}, {"0.5mm", 5}, {"1.5", 15}, {"0.34", 3}, {"10mm", 100}};
    for (const auto& [text, width] : taken)
        EXPECT_EQ(qelDrawToolBar::WidthFromText(text), width) << text;
}

TEST(DrawToolBarRules, FillsCompareByKindAndSettings)
{
    kvoBrushDraw red(kRed), red2(kRed), black(COLORREF(0));
    // Two separate brushes of one colour are the same fill; the comparison goes by value and not
    // by address.
    EXPECT_TRUE(qelDrawToolBar::SameFill(&red, &red2));
    EXPECT_FALSE(qelDrawToolBar::SameFill(&red, &black));
    // Two objects without fill differ: the swatch then shows colour 0.
    EXPECT_FALSE(qelDrawToolBar::SameFill(nullptr, nullptr));
}
