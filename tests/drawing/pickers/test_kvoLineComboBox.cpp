#include "drawing/model/kvoLineDraw.h"
#include "drawing/view/kvoColorDrawing.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "drawing/view/kvoToolBar.h"
#include "platform/gdi/CDC.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Two line ends of the test's own: a plain line, and a line with a 5 x 5
// block at its end, so that a probe tells them apart.
void PlainEnd(CDC* dc, int x1, int y1, int x2, int y2, COLORREF c)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, c);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectObject(old);
}

void BlockEnd(CDC* dc, int x1, int y1, int x2, int y2, COLORREF c)
{
    PlainEnd(dc, x1, y1, x2, y2, c);
    dc->FillSolidRect(x2 - 5, y2 - 2, 5, 5, c);
}

// The item's picture as the list draws it.
QImage ItemImage(kvoPictureComboBox* combo, int index, bool selected, int width = 120)
{
    QImage image(width, combo->GetItemHeight(), QImage::Format_RGB32);
    combo->DrawItem(&image, image.rect(), index, selected, false);
    return image;
}

QRgb Rgb(COLORREF c) { return kvoToQColor(c).rgb() & 0xFFFFFF; }

} // namespace

TEST(kvoLineComboBox, SelectsTheFirstItemOfTheStyleAndKeepsTheSelectionForAnUnknownOne)
{
    kvoLineComboBox combo;
    int n = 0;
    const kvoLineDraw* const* styles = GetNamedLineStyles(&n);
    for (int i = 0; i < n; ++i)
        combo.AddItem(const_cast<kvoLineDraw*>(styles[i]), i);
    ASSERT_EQ(combo.count(), n);
    EXPECT_EQ(combo.GetItemLine(1), styles[1]);
    EXPECT_EQ(combo.GetItemLine(n), nullptr);

    combo.SelectLineStyle(&kvoDashLine);
    EXPECT_EQ(combo.GetItemLine(combo.currentIndex())->GetStyle(), kvoDashLine.GetStyle());
    const int before = combo.currentIndex();
    kvoLineDraw unknown(1, 0, 77, FALSE, 0, "unknown");
    combo.SelectLineStyle(&unknown);
    EXPECT_EQ(combo.currentIndex(), before);
}

TEST(kvoLineComboBox, SampleLinesFollowTheItemColours)
{
    kvoLineComboBox combo;
    combo.AddItem(&kvoSolidLine, 0);
    combo.AddItem(&kvoNoLine, 1);
    struct Case {
        bool selected, disabled;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        combo.setEnabled(!c.disabled);
        const QImage image = ItemImage(&combo, 0, c.selected);
        const kvoComboItemColours colours = kvoComboColoursFor(c.selected, c.disabled);
        const int y = 2 + (image.height() - 4 - 1) / 2;
        // The sample runs from the left over the first half; the background stays around it.
        EXPECT_EQ(image.pixel(10, y) & 0xFFFFFF, Rgb(colours.text)) << c.selected << c.disabled;
        EXPECT_EQ(image.pixel(10, 1) & 0xFFFFFF, Rgb(colours.background));
    }
    EXPECT_EQ(kvoSolidLine.GetColor(), 0u);
    // "なし" is only its name: nothing on the sample's row at the left.
    combo.setEnabled(true);
    const QImage none = ItemImage(&combo, 1, false);
    EXPECT_EQ(none.pixel(4, 2 + (none.height() - 5) / 2) & 0xFFFFFF, Rgb(kvoComboColoursFor(false, false).background));
    // An empty list draws the background only.
    kvoLineComboBox empty;
    const QImage blank = ItemImage(&empty, -1, false);
    EXPECT_EQ(blank.pixel(10, 8) & 0xFFFFFF, Rgb(kvoComboColoursFor(false, false).background));
}

TEST(kvoLineEndComboBox, ItemsAreDrawnByTheirFunctions)
{
    kvoLineEndComboBox combo(0);
    combo.AddItem(&PlainEnd, 0);
    combo.AddItem(&BlockEnd, 1);
    EXPECT_EQ(combo.GetItemFunc(1), &BlockEnd);
    const QImage plain = ItemImage(&combo, 0, false);
    const QImage block = ItemImage(&combo, 1, false);
    const int y = 2 + (plain.height() - 5) / 2;
    const int end = 120 - 2 - 10; // the shrunk right edge less 10
    // Both lines start 10 pixels inside the shrunk rectangle, in black.
    EXPECT_EQ(plain.pixel(12, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(plain.pixel(11, y) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(block.pixel(12, y) & 0xFFFFFF, 0u);
    // Only the second has its block at the end.
    EXPECT_EQ(block.pixel(end - 2, y - 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(plain.pixel(end - 2, y - 2) & 0xFFFFFF, 0xFFFFFFu);
    // Selected: the inverse of the text colour; disabled: grey.
    EXPECT_EQ(ItemImage(&combo, 0, true).pixel(20, y) & 0xFFFFFF, 0xFFFFFFu);
    combo.setEnabled(false);
    EXPECT_EQ(ItemImage(&combo, 0, false).pixel(20, y) & 0xFFFFFF, Rgb(kvoComboColoursFor(false, true).text));
}

namespace {

// A control whose window cannot be made.
class FailingControl : public QWidget {
public:
    BOOL Create(DWORD, const RECT&, QWidget*, UINT) { return FALSE; }
};

constexpr UINT kIds[] = {100, 0, 32912, 102};

} // namespace

TEST(kvoToolBar, AddControlPutsTheControlInASeparatorOfItsWidth)
{
    QWidget window;
    kvoToolBar bar(&window);
    bar.SetButtons(kIds, 4);
    bar.resize(600, 40);
    window.resize(600, 40);
    window.show();
    auto* combo = new kvoLineComboBox;
    ASSERT_TRUE(bar.AddControl(0, combo, 32912, 300, 500));
    QApplication::processEvents();
    const int index = bar.CommandToIndex(32912);
    EXPECT_EQ(index, 2);
    const RECT item = bar.GetItemRect(index);
    EXPECT_EQ(item.right - item.left, 300);
    const QPoint at = combo->mapTo(&bar, QPoint(0, 0));
    EXPECT_EQ(at.x(), item.left + 2);
    EXPECT_EQ(at.y(), item.top);
    EXPECT_EQ(combo->width(), 298);
    EXPECT_EQ(combo->GetId(), 32912u);
    EXPECT_TRUE(combo->isVisible());
    // The items after it keep their ids.
    EXPECT_EQ(bar.GetItemID(3), 102u);

    FailingControl failing;
    EXPECT_FALSE(bar.AddControl(0, &failing, 102, 80, 20));
    const RECT separator = bar.GetItemRect(3);
    EXPECT_EQ(separator.right - separator.left, 80);
    EXPECT_EQ(bar.GetItemID(3), 102u);
    // An id the bar does not have.
    EXPECT_FALSE(bar.AddControl(0, &failing, 999, 80, 20));
}

TEST(kvoToolBar, CarriesAColourPicker)
{
    QWidget window;
    kvoToolBar bar(&window);
    bar.SetButtons(kIds, 4);
    auto* picker = new kvoColorPicker;
    ASSERT_TRUE(bar.AddControl(0, picker, 100, 60, 22));
    EXPECT_EQ(picker->width(), 58);
    EXPECT_EQ(picker->GetId(), 100u);
}
