/*
 * Shows line styles and line ends as pictures, both in the open list and in the closed box. The
 * delegate and paintEvent each render into an image through DrawItem, which paints the background
 * and focus frame and then calls the subclass's DrawContent. Items carry a pointer stored as an
 * integer under kLineRole, which the subclasses read back to draw or to find a style.
 */
#include "drawing/view/kvoLineComboBox.h"

#include "drawing/model/kvoLineDraw.h"
#include "drawing/view/kvoColorDrawing.h"
#include "platform/gdi/CDC.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {

// One past UserRole, the role Qt's addItem uses for its own user data.
const int kLineRole = Qt::UserRole + 1;

} // namespace

// Paints list rows by way of the combo's DrawItem. As a child of the combo it is deleted with it,
// so m_combo needs no ownership.
class kvoComboDelegate : public QStyledItemDelegate {
public:
    explicit kvoComboDelegate(kvoPictureComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QImage image(option.rect.size(), QImage::Format_RGB32);
        // A row under the mouse looks the same as a selected one.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        m_combo->DrawItem(&image, image.rect(), index.row(), selected, option.state & QStyle::State_HasFocus);
        painter->drawImage(option.rect.topLeft(), image);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), m_combo->GetItemHeight());
    }

private:
    kvoPictureComboBox* m_combo;
};

// Disabled takes precedence over selected. Selected text is the complement of the window text,
// masked to 24 bits: black 0x000000 turns into white 0xFFFFFF.
kvoComboItemColours kvoComboColoursFor(bool selected, bool disabled)
{
    const COLORREF windowText = kvoFromQColor(kvoSysColor::WindowText);
    if (disabled)
        return {kvoFromQColor(kvoSysColor::GrayText), kvoFromQColor(kvoSysColor::BtnFace)};
    if (selected)
        return {~windowText & 0xFFFFFF, kvoFromQColor(kvoSysColor::Highlight)};
    return {windowText, kvoFromQColor(kvoSysColor::Window)};
}

kvoPictureComboBox::kvoPictureComboBox(QWidget* parent, int itemHeight) : QComboBox(parent), m_nItemHeight(itemHeight)
{
    setItemDelegate(new kvoComboDelegate(this));
}

BOOL kvoPictureComboBox::Create(DWORD, const RECT& rect, QWidget* parent, UINT id)
{
    if (!parent)
        return FALSE;
    // Qt hides a widget when its parent is set, so it must be shown afterwards.
    setParent(parent);
    m_nId = id;
    // The rectangle's height is that of the open list; the box keeps its own.
    const int listHeight = rect.bottom - rect.top;
    // A list height of 100 with 16-unit items gives 6 rows; the lower bound keeps one row for a
    // very small rectangle. The item height must not be zero.
    setMaxVisibleItems(std::max(1, listHeight / m_nItemHeight));
    setGeometry(rect.left, rect.top, rect.right - rect.left, sizeHint().height());
    return TRUE;
}

void kvoPictureComboBox::DrawItem(QImage* image, const QRect& rect, int index, bool selected, bool focused)
{
    const kvoComboItemColours c = kvoComboColoursFor(selected, !isEnabled());
    {
        QPainter p(image);
        p.fillRect(rect, kvoToQColor(c.background));
        if (focused) {
            p.setPen(QPen(kvoToQColor(c.text), 0, Qt::DotLine));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    // A combo without a selection passes -1 and gets just the background.
    if (index < 0 || index >= count())
        return;
    DrawContent(image, rect.adjusted(2, 2, -2, -2), index, c.text);
}

void kvoPictureComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Text and icon are removed from the style's option because DrawItem supplies the whole face.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // An image of empty size could not be painted on.
    if (edit.isEmpty())
        return;
    QImage image(edit.size(), QImage::Format_RGB32);
    DrawItem(&image, image.rect(), currentIndex(), hasFocus(), hasFocus());
    painter.drawImage(edit.topLeft(), image);
}

// --- line styles -------------------------------------------------------------------

kvoLineComboBox::kvoLineComboBox(QWidget* parent) : kvoPictureComboBox(parent, 16)
{
    setAccessibleName(QStringLiteral("線種"));
}

// addItem appends, so index must be the count before the call for the pointer to land on the new
// row. The line is not copied and has to outlive the item. A null line makes a blank row that
// still holds valid data.
void kvoLineComboBox::AddItem(kvoLineDraw* line, int index)
{
    addItem(line ? ToQString(line->GetName()) : QString());
    setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(line)), kLineRole);
}

kvoLineDraw* kvoLineComboBox::GetItemLine(int index) const
{
    const QVariant v = itemData(index, kLineRole);
    return v.isValid() ? reinterpret_cast<kvoLineDraw*>(v.value<quintptr>()) : nullptr;
}

void kvoLineComboBox::SelectLineStyle(const kvoLineDraw* line)
{
    if (!line)
        return;
    // The loop stops at the first row without data, which includes the row past the end. Rows
    // holding a null line are skipped.
    for (int i = 0; itemData(i, kLineRole).isValid(); ++i) {
        const kvoLineDraw* item = GetItemLine(i);
        if (item && item->GetStyle() == line->GetStyle()) {
            setCurrentIndex(i);
            return;
        }
    }
}

void kvoLineComboBox::DrawContent(QImage* image, const QRect& inner, int index, COLORREF colour)
{
    kvoLineDraw* line = GetItemLine(index);
    if (!line)
        return;
    const QString name = ToQString(line->GetName());
    // Adding 4 restores the margin DrawItem took off: an item 100 wide has an inner width of 96,
    // so mid is 50. The sample then runs from 2 to 50 and the name starts at 54.
    const int mid = (inner.width() + 4) / 2;
    QPainter p(image);
    p.setPen(kvoToQColor(colour));
    p.setFont(font());
    // The item with this name shows its centred name and no sample.
    if (line->GetName() == "なし"_sj) {
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, name);
        return;
    }
    p.drawText(QRect(QPoint(inner.left() + mid + 2, inner.top()), inner.bottomRight()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    // The painter has to let go of the image before the CDC draws on it.
    p.end();
    // The sample follows the item's text colour.
    CDC dc;
    dc.CreateForImage(image);
    const int y = inner.center().y();
    const POINT from{inner.left(), y}, to{mid, y};
    // The line object belongs to someone else, so its colour is changed only for the sample and
    // put back.
    const COLORREF old = line->GetColor();
    line->SetColor(colour);
    line->DrawLine(&dc, &from, &to);
    line->SetColor(old);
    dc.Flush();
}

// --- line ends ---------------------------------------------------------------------

kvoLineEndComboBox::kvoLineEndComboBox(int option, QWidget* parent) : kvoPictureComboBox(parent, 20), m_nOption(option)
{
    setAccessibleName(QStringLiteral("線端"));
}

// The row has no text; its picture comes entirely from the function. As with line styles, index
// must be the row just appended.
void kvoLineEndComboBox::AddItem(LineEndDrawFunc draw, int index)
{
    addItem(QString());
    setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(draw)), kLineRole);
}

LineEndDrawFunc kvoLineEndComboBox::GetItemFunc(int index) const
{
    const QVariant v = itemData(index, kLineRole);
    return v.isValid() ? reinterpret_cast<LineEndDrawFunc>(v.value<quintptr>()) : nullptr;
}

void kvoLineEndComboBox::DrawContent(QImage* image, const QRect& inner, int index, COLORREF colour)
{
    LineEndDrawFunc draw = GetItemFunc(index);
    if (!draw)
        return;
    // Plain items draw in black; disabled and selected ones in their text colour.
    const bool plain = isEnabled() && colour == kvoFromQColor(kvoSysColor::WindowText);
    CDC dc;
    dc.CreateForImage(image);
    const int y = inner.center().y();
    // QRect's right() is the last column inside, hence the + 1 for equal margins of 10: an inner
    // left of 2 and width of 96 draw from 12 to 88.
    draw(&dc, inner.left() + 10, y, inner.right() + 1 - 10, y, plain ? 0 : colour);
    dc.Flush();
}
