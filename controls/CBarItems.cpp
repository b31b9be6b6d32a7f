/*
 * Implements the items of the picture bar: how each finds its rectangle, which picture it shows
 * and how it is drawn. An item is placed from the rectangle of the one before it, so CalcRect has
 * to run in list order and after the item has joined the bar. A state's picture is either held in
 * memory or named by a file that is read at each use. Combo items wrap a real child widget, which
 * they move and enable along with themselves.
 */
#include "controls/CBarItems.h"

#include "controls/CBar3DQZ.h"
#include "platform/image/CDib.h"

#include <QPainter>
#include <QStyleFactory>

// An empty path, a failed read and an image that cannot be converted all give nullptr, which
// callers treat as having no picture.
CBarPicture LoadPictureFile(const CString& path)
{
    CDib dib;
    if (path.IsEmpty() || !dib.Read(path))
        return nullptr;
    QImage image = dib.ToImage();
    if (image.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(image));
}

CBarButton::CBarButton(CBar3DQZ* bar) : m_pBar(bar) {}

CBarButton::~CBarButton() = default;

BOOL CBarButton::SetStatePicture(int state, CBarPicture picture)
{
    if (state < 0 || state > 3)
        return FALSE;
    // A state has one source at a time: setting a picture forgets the file, and setting a file
    // drops the picture. A null picture therefore leaves the state with neither.
    m_strPictureFiles[state].Empty();
    m_pictures[state] = std::move(picture);
    if (!m_pictures[state])
        return FALSE;
    if (m_pBar)
        CalcRect();
    return TRUE;
}

BOOL CBarButton::SetStatePictureFile(int state, const CString& path)
{
    if (state < 0 || state > 3)
        return FALSE;
    m_pictures[state].reset();
    m_strPictureFiles[state] = path;
    if (m_pBar)
        CalcRect();
    return TRUE;
}

// The result points into the item or into *temporary, so the caller has to keep temporary alive
// while using it.
const QImage* CBarButton::GetStatePicture(int state, CBarPicture* temporary) const
{
    if (state < 0 || state > 3)
        return nullptr;
    if (m_pictures[state])
        return m_pictures[state].get();
    if (m_strPictureFiles[state].IsEmpty())
        return nullptr;
    *temporary = LoadPictureFile(m_strPictureFiles[state]);
    return temporary->get();
}

BOOL CBarButton::Draw(QPainter* dc)
{
    CBarPicture temporary;
    const QImage* picture = GetStatePicture(m_nState, &temporary);
    if (!picture)
        return FALSE;
    // The picture is scaled to the item's rectangle, whose size comes from state 0, so pictures of
    // another size are stretched to fit.
    dc->drawImage(m_rect, *picture);
    return TRUE;
}

int CBarButton::NextLeft() const
{
    const int index = m_pBar->IndexOfItem(this);
    // Covers the first item (0) and an item that is not in the bar (-1).
    if (index <= 0)
        return m_pBar->m_nLeftMargin;
    const CBarButton* previous = m_pBar->GetItem(index - 1);
    // An item that follows its owner sits flush against it. With the previous item at 5, 20 wide,
    // and a spacing of 3, the next starts at 28, or at 25 behind its owner.
    return previous->m_rect.x() + previous->m_rect.width() + (previous == m_pOwnerItem ? 0 : m_pBar->m_nSpacing);
}

// In a row 40 thick a picture 25 high gets y 7, and one 43 high gets -1.
QRect CBarButton::Centred(int left, QSize size) const
{
    // The division truncates toward zero, so a picture taller than the row
    // moves up by the rounded-down half.
    return QRect(left, (m_pBar->m_nThickness - size.height()) / 2, size.width(), size.height());
}

BOOL CBarButton::HitTest(QPoint point) const
{
    return m_rect.contains(point) ? TRUE : FALSE;
}

void CBarButton::CalcRect()
{
    if (!m_pBar)
        return;
    CBarPicture temporary;
    const QImage* picture = GetStatePicture(0, &temporary);
    // Without a picture for state 0 the item still takes up 20 by 20 pixels and can be hit.
    const QSize size = picture ? picture->size() : QSize(20, 20);
    // The low bit of the layout flags chooses a column, where items run downwards and are centred
    // across the thickness; without it they run along a row.
    if (!(m_pBar->m_dwLayout & 1)) {
        m_rect = Centred(NextLeft(), size);
        return;
    }
    const int index = m_pBar->IndexOfItem(this);
    int top = m_pBar->m_nTopMargin;
    if (index > 0) {
        const CBarButton* previous = m_pBar->GetItem(index - 1);
        top = previous->m_rect.y() + previous->m_rect.height() + (previous == m_pOwnerItem ? 0 : m_pBar->m_nSpacing);
    }
    m_rect = QRect((m_pBar->m_nThickness - size.width()) / 2, top, size.width(), size.height());
}

CBarSeparator::CBarSeparator(CBar3DQZ* bar) : CBarButton(bar)
{
    m_nKind = BAR_KIND_SEPARATOR;
}

void CBarSeparator::CalcRect()
{
    CBarPicture temporary;
    const QImage* picture = m_pBar->SeparatorPicture(&temporary);
    // The paddings count as part of the item: a picture 2 wide with paddings of 5 and 5 takes 12
    // pixels, and Draw takes them off again. Without a picture a gap of 10 stays and nothing is
    // drawn.
    const QSize size = picture ? QSize(picture->width() + m_pBar->m_nSeparatorPadLeft + m_pBar->m_nSeparatorPadRight,
                                       picture->height())
                               : QSize(10, 10);
    m_rect = Centred(NextLeft(), size);
}

BOOL CBarSeparator::Draw(QPainter* dc)
{
    CBarPicture temporary;
    const QImage* picture = m_pBar->SeparatorPicture(&temporary);
    if (!picture)
        return FALSE;
    dc->drawImage(m_rect.adjusted(m_pBar->m_nSeparatorPadLeft, 0, -m_pBar->m_nSeparatorPadRight, 0), *picture);
    return TRUE;
}

CBarImageSeparator::CBarImageSeparator(CBar3DQZ* bar, CBarPicture picture)
    : CBarButton(bar), m_picture(std::move(picture))
{
    m_nKind = BAR_KIND_SEPARATOR;
}

void CBarImageSeparator::CalcRect()
{
    const QSize size = m_picture ? QSize(m_picture->width() + m_pBar->m_nSeparatorPadLeft + m_pBar->m_nSeparatorPadRight,
                                         m_picture->height())
                                 : QSize(10, 10);
    // Unlike CBarSeparator, this one stays at the top edge and is not centred in the row.
    m_rect = QRect(QPoint(NextLeft(), 0), size);
}

BOOL CBarImageSeparator::Draw(QPainter* dc)
{
    if (!m_picture)
        return FALSE;
    dc->drawImage(m_rect.adjusted(m_pBar->m_nSeparatorPadLeft, 0, -m_pBar->m_nSeparatorPadRight, 0), *m_picture);
    return TRUE;
}

_CComboBox::_CComboBox(QWidget* parent)
    : QComboBox(parent), m_plainStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
    // The bar draws its own look; the desktop theme would not match it.
    if (m_plainStyle)
        setStyle(m_plainStyle);
}

_CComboBox::~_CComboBox()
{
    // QWidget::setStyle does not take ownership of the style, so the combo box deletes it itself.
    delete m_plainStyle;
}

void _CComboBox::hidePopup()
{
    QComboBox::hidePopup();
    update();
    // Every close applies the zoom, also when the same entry was picked
    // again: the view may have been zoomed by other means meanwhile.
    if (CBarMainWindow* main = GetBarMainWindow())
        main->OnZoomSelChange();
}

// The base gets no bar at first, so that SetStatePicture does not run CalcRect before the item is
// in the bar's list.
CBarComboBox::CBarComboBox(CBar3DQZ* bar, int ctrlId, CBarPicture p0, CBarPicture p1, CBarPicture p2)
    : CBarButton(nullptr)
{
    SetStatePicture(0, std::move(p0));
    SetStatePicture(1, std::move(p1));
    SetStatePicture(2, std::move(p2));
    m_nCtrlID = ctrlId;
    m_pBar = bar;
    m_nKind = BAR_KIND_COMBO;
}

CBarComboBox::~CBarComboBox()
{
    // The widget is a child of the bar but goes with its item, so removing the item also removes
    // it from the screen.
    delete m_combo;
}

BOOL CBarComboBox::CreateCombo()
{
    // A second call keeps the existing widget and returns TRUE; FALSE means that there is no bar.
    if (!m_pBar || m_combo)
        return m_combo ? TRUE : FALSE;
    m_combo = new _CComboBox(m_pBar);
    m_combo->setObjectName(QStringLiteral("combo%1").arg(m_nCtrlID));
    m_combo->setFont(m_pBar->font());
    m_combo->setGeometry(m_rect);
    m_combo->show();
    return TRUE;
}

void CBarComboBox::CalcRect()
{
    m_rect = QRect(NextLeft(), 14, 100, 20);
    if (m_combo) {
        m_combo->setGeometry(m_rect);
        m_combo->update();
        // Reads the geometry back because Qt may hold the widget to its size limits, and the next
        // item is placed from this rectangle.
        m_rect = m_combo->geometry();
    }
}

// Passes the disabled flag on to the widget, which takes its own input; UpdateItemState reaches it
// through this call.
void CBarComboBox::SetFlags(int flags)
{
    m_nFlags = flags;
    if (m_combo)
        m_combo->setEnabled(!(flags & BAR_FLAG_DISABLED));
}
