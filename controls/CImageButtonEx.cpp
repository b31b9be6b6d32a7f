/*
 * Draws a button from up to eight pictures and turns mouse events into clicks. LoadBitmaps fills
 * the picture slots, SizeToContent fits the widget to the normal one, and CurrentRole picks a slot
 * at each paint from the enabled, checked, pressed and hot states. The mouse handlers change only
 * the hot and pressed flags and redraw; a release inside after a press goes to NotifyClick. A
 * click does not toggle the checked flag, which is left to the owner.
 */
#include "controls/CImageButtonEx.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceLookup.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CImageButtonEx::CImageButtonEx(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a mouse button is held, and the hot state would
    // miss the others.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BOOL CImageButtonEx::Create(const RECT& rect, QWidget* parent, UINT id)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    SetDlgCtrlID(this, int(id));
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    show();
    return TRUE;
}

void CImageButtonEx::DeleteBitmaps()
{
    for (int i = 0; i < RoleCount; ++i) {
        m_bitmaps[i].DeleteObject();
        m_pStateBitmaps[i] = nullptr;
    }
}

BOOL CImageButtonEx::LoadBitmaps(UINT normal, UINT hot, UINT pressed, UINT disabled, UINT checked, UINT checkedHot,
                                 UINT checkedPressed, UINT checkedDisabled)
{
    DeleteBitmaps();
    if (!QCoreApplication::instance())
        return FALSE;
    const UINT ids[RoleCount] = {normal, hot, pressed, disabled, checked, checkedHot, checkedPressed, checkedDisabled};
    if (!LoadBitmapResource(normal, &m_bitmaps[Normal]))
        return FALSE;
    m_pStateBitmaps[Normal] = &m_bitmaps[Normal];
    BOOL all = TRUE;
    for (int role = Hot; role < RoleCount; ++role) {
        if (!ids[role])
            continue;
        // An id used before shares the earlier slot's picture: with hot and pressed both 7,
        // pressed points at the hot bitmap and nothing is loaded twice. If the earlier load
        // failed, the shared pointer is null and all is already FALSE.
        int earlier = 0;
        while (earlier < role && ids[earlier] != ids[role])
            ++earlier;
        if (earlier < role)
            m_pStateBitmaps[role] = m_pStateBitmaps[earlier];
        else if (LoadBitmapResource(ids[role], &m_bitmaps[role]))
            m_pStateBitmaps[role] = &m_bitmaps[role];
        else
            all = FALSE;
    }
    return all;
}

void CImageButtonEx::SizeToContent()
{
    const CBitmap* normal = m_pStateBitmaps[Normal];
    if (!normal || !normal->GetSafeHandle())
        return;
    const CSize size = normal->GetSize();
    resize(size.cx, size.cy);
}

int CImageButtonEx::CurrentRole() const
{
    auto usable = [this](int role) {
        return m_pStateBitmaps[role] && m_pStateBitmaps[role]->GetSafeHandle();
    };
    auto first = [&](std::initializer_list<int> roles) {
        for (int role : roles)
            if (usable(role))
                return role;
        return -1;
    };
    if (!isEnabled())
        return m_bChecked ? first({CheckedDisabled, Disabled, CheckedNormal, Normal}) : first({Disabled, Normal});
    // Pressed is tested before hot since Press sets both. A checked button without a
    // checked-pressed picture takes the plain pressed one; the hot case has no such step and falls
    // back to the checked normal one.
    if (m_bPressed)
        return m_bChecked ? first({CheckedPressed, Pressed, CheckedNormal, Normal}) : first({Pressed, Normal});
    if (m_bHot)
        return m_bChecked ? first({CheckedHot, CheckedNormal, Normal}) : first({Hot, Normal});
    return m_bChecked ? first({CheckedNormal, Normal}) : first({Normal});
}

// repaint() draws now, where update() would wait for the event loop, so the pressed picture shows
// before the click is handled.
void CImageButtonEx::Redraw() { repaint(); }

void CImageButtonEx::ResetStates()
{
    m_bChecked = m_bHot = m_bPressed = FALSE;
}

void CImageButtonEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int role = CurrentRole();
    // The role is tested first, as -1 must not index the array.
    if (role < 0 || !m_pStateBitmaps[role]->Bitmap()) {
        p.fillRect(rect(), palette().button());
        return;
    }
    // A plain copy from the bitmap's corner; buttons are sized to it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& image = m_pStateBitmaps[role]->Bitmap()->image;
    if (!isEnabled() && role != Disabled && role != CheckedDisabled) {
        // No picture of its own for the greyed state: the normal one, faded
        // to grey, so that a greyed button does not look live.
        QImage grey = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        p.drawImage(QPoint(0, 0), grey);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // White at 140 of 255 lifts black to 140 and leaves white at 255.
        p.fillRect(rect(), QColor(255, 255, 255, 140));
        return;
    }
    p.drawImage(QPoint(0, 0), image);
}

void CImageButtonEx::enterEvent(QEnterEvent* event)
{
    if (isEnabled() && !m_bHot) {
        m_bHot = TRUE;
        m_bPressed = FALSE;
        Redraw();
    }
    QWidget::enterEvent(event);
}

void CImageButtonEx::leaveEvent(QEvent* event)
{
    if (m_bHot) {
        m_bHot = FALSE;
        Redraw();
    }
    QWidget::leaveEvent(event);
}

void CImageButtonEx::mouseMoveEvent(QMouseEvent* event)
{
    if (isEnabled()) {
        const bool inside = rect().contains(event->position().toPoint());
        if (!m_bHot && inside) {
            m_bHot = TRUE;
            // Coming back in with the mouse button held does not restore the press, so letting go
            // there is no click.
            m_bPressed = FALSE;
            Redraw();
        } else if (m_bHot && !inside) {
            m_bHot = m_bPressed = FALSE;
            Redraw();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CImageButtonEx::Press()
{
    m_bHot = TRUE;
    m_bPressed = TRUE;
    Redraw();
}

void CImageButtonEx::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton)
        Press();
}

void CImageButtonEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a quick pair as a double click; without this every other
    // fast click would be lost.
    if (isEnabled() && event->button() == Qt::LeftButton)
        Press();
}

void CImageButtonEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && m_bPressed) {
        // Cleared before notifying, so that a redraw during the handler no longer shows the
        // pressed look.
        m_bPressed = FALSE;
        // Turns null if the button is deleted during the call, and the redraw is then skipped.
        QPointer<CImageButtonEx> self(this);
        NotifyClick();
        if (self)
            Redraw();
    } else if (inside) {
        m_bHot = TRUE;
        m_bPressed = FALSE;
        Redraw();
    } else {
        m_bHot = m_bPressed = FALSE;
        Redraw();
    }
}

void CImageButtonEx::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

// Synchronous, like a sent message: the owner may act on the click (and
// re-check this button) before the button draws itself again.
void CImageButtonEx::NotifyClick()
{
    const int id = GetDlgCtrlID(this);
    // A parent that takes messages is told first, with the id cut to 16 bits beside BN_CLICKED;
    // the signal follows whatever the parent is and carries the whole id.
    if (auto* target = dynamic_cast<qelMessageTarget*>(parentWidget()))
        target->WindowProc(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(this));
    emit clicked(id);
}
