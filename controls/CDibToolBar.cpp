/*
 * Keeps a row of items, laid out from the left by adding up their widths, and finds child buttons
 * by command id. SetButtons comes first when hosting: CreateButtons and SetPlaceholder look their
 * ids up in its list and skip an id that has no item. PlaceHosted then brings the child widgets to
 * their items' places after the list or a width has changed. Latching needs no items, only a child
 * button with the id.
 */
#include "controls/CDibToolBar.h"

#include "controls/CDibToolBarButton.h"
#include "controls/ControlPaint.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/SysColors.h"

CDibToolBar::CDibToolBar(QWidget* parent) : QWidget(parent) {}

CDibToolBarButton* CDibToolBar::ButtonOf(UINT id) const
{
    // The cast gives null both for a missing child and for one of another class, so callers test a
    // single pointer.
    return qobject_cast<CDibToolBarButton*>(GetDlgItem(this, int(id)));
}

void CDibToolBar::SetButtonCheck(UINT id, BOOL check)
{
    CDibToolBarButton* button = ButtonOf(id);
    if (button && button->GetCheck() != (check ? TRUE : FALSE))
        button->SetCheck(check);
}

void CDibToolBar::OnDropDown(CDibToolBarButton*, int, int) {}

BOOL CDibToolBar::GetButtonCheck(UINT id) const
{
    CDibToolBarButton* button = ButtonOf(id);
    return button ? button->GetCheck() : FALSE;
}

// Replaces the whole list: widths and controls given by SetPlaceholder are forgotten, though the
// widgets themselves stay children. A null ids leaves the bar without items.
void CDibToolBar::SetButtons(const UINT* ids, int count)
{
    m_items.clear();
    for (int i = 0; ids && i < count; ++i)
        m_items.push_back(Item{ids[i], ids[i] == 0 ? kSeparatorCx : kButtonCx, nullptr});
    PlaceHosted();
    update();
}

int CDibToolBar::CommandToIndex(UINT id) const
{
    // Separators share id 0, so 0 is never found. Of duplicate ids the first wins.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id && id != 0)
            return int(i);
    return -1;
}

QRect CDibToolBar::GetItemRect(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return QRect();
    // For the ids 10, 0, 11 the widths are 23, 8 and 23, so the last item starts at x = 31.
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += m_items[size_t(i)].width;
    return QRect(x, 0, m_items[size_t(index)].width, kButtonCy);
}

BOOL CDibToolBar::CreateButtons(int count, const ButtonEntry* entries, DWORD style)
{
    BOOL all = TRUE;
    for (int i = 0; entries && i < count; ++i) {
        const ButtonEntry& entry = entries[i];
        const int index = CommandToIndex(entry[0]);
        if (index < 0) {
            all = FALSE;
            continue;
        }
        auto* button = new CDibToolBarButton(this, int(entry[0]));
        button->setGeometry(GetItemRect(index));
        button->SetBitmapIDs(entry[1], entry[2], entry[3]);
        button->SetDropDown((entry[4] & kDropDownButton) ? TRUE : FALSE);
        button->setEnabled(!(style & kStyleDisabled));
        button->show();
        ++m_nButtons;
    }
    return all;
}

// Ownership of the bitmaps passes to this call whatever it returns; the caller must not use them
// afterwards.
BOOL CDibToolBar::SetButtonBitmaps(UINT id, CBitmap* normal, CBitmap* hover, CBitmap* disabled)
{
    CDibToolBarButton* button = ButtonOf(id);
    if (!button) {
        delete normal;
        delete hover;
        delete disabled;
        return FALSE;
    }
    button->SetBitmaps(normal, hover, disabled);
    button->update();
    return TRUE;
}

BOOL CDibToolBar::SetPlaceholder(UINT id, int width, QWidget* control)
{
    const int index = CommandToIndex(id);
    if (index < 0 || width < 0)
        return FALSE;
    Item& item = m_items[size_t(index)];
    item.width = width;
    item.control = control;
    // Geometry is given in the bar's coordinates, so the control must be its child. setParent
    // hides a widget; PlaceHosted shows it again.
    if (control && control->parentWidget() != this)
        control->setParent(this);
    PlaceHosted();
    update();
    return TRUE;
}

// A hosted control goes before a button with the same id. It takes the item's width but keeps its
// own height.
void CDibToolBar::PlaceHosted()
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QRect place = GetItemRect(int(i));
        if (QWidget* control = m_items[i].control) {
            control->setGeometry(place.x(), place.y(), place.width(), control->height());
            control->show();
        } else if (CDibToolBarButton* button = m_items[i].id ? ButtonOf(m_items[i].id) : nullptr) {
            button->setGeometry(place);
        }
    }
}

void CDibToolBar::DrawSeparators(CDC* dc) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id != 0)
            continue;
        const QRect place = GetItemRect(int(i));
        // A separator at x = 23 gets its dark line at 27 and its light one at 28.
        const int x = place.x() + place.width() / 2;
        CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CPen light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen* old = dc->SelectObject(&shadow);
        dc->MoveTo(x, 2);
        dc->LineTo(x, height() - 2);
        dc->SelectObject(&light);
        dc->MoveTo(x + 1, 2);
        dc->LineTo(x + 1, height() - 2);
        // Both pens end with this round of the loop, so neither may stay selected.
        dc->SelectObject(old);
    }
}

void CDibToolBar::paintEvent(QPaintEvent*)
{
    if (m_items.empty())
        return;
    PaintThroughDC(this, [this](CDC& dc) { DrawSeparators(&dc); });
}
