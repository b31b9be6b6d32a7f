#include "controls/CResizeButton.h"

#include "controls/ControlMessages.h"
#include "controls/ControlPaint.h"
#include "platform/ui/FrameControls.h"

#include <QMouseEvent>

CResizeButton::CResizeButton(QWidget* parent) : QWidget(parent)
{
    // The horizontal-size cursor over the button; Qt keeps it through the
    // drag, so there is no cursor to put back by hand.
    setCursor(Qt::SizeHorCursor);
    setAccessibleName(QStringLiteral("分割"));
}

void CResizeButton::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) {
        const RECT r = ClientRectOf(this);
        DrawFrameControl(&dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (m_bDrawnPressed ? DFCS_PUSHED : 0));
    });
}

CPoint CResizeButton::InParent(const QPointF& local) const
{
    const QPoint p = parentWidget() ? mapToParent(local.toPoint()) : local.toPoint();
    return CPoint(p.x(), p.y());
}

LRESULT CResizeButton::Tell(UINT message, CPoint p)
{
    auto* owner = dynamic_cast<CResizeButtonOwner*>(parentWidget());
    return owner ? owner->OnResizeButton(message, p.x, p.y) : 0;
}

void CResizeButton::DrawPressed(BOOL pressed)
{
    if (m_bDrawnPressed == pressed)
        return;
    m_bDrawnPressed = pressed;
    update();
}

void CResizeButton::EndDrag()
{
    m_bDragging = FALSE;
    DrawPressed(FALSE);
    Tell(WM_RESIZEBUTTON_UP, m_current);
}

void CResizeButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = TRUE;
    m_current = m_previous = InParent(event->position());
    // The drag runs whatever the parent answers; only the look depends on it.
    if (Tell(WM_RESIZEBUTTON_DOWN, m_current))
        DrawPressed(TRUE);
}

void CResizeButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_bDragging) {
        m_bDragging = FALSE;
        return;
    }
    const CPoint p = InParent(event->position());
    m_current = p;
    QRect moved = geometry().translated(p.x - m_previous.x, 0);
    const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
    // Beyond a limit the button stays where it is but the drag goes on; the
    // previous point stays too, so the button meets the mouse again on return.
    if (moved.left() <= m_nLeftLimit || moved.left() + moved.width() >= parentWidth - 100)
        return;
    if (Tell(WM_RESIZEBUTTON_MOVE, p)) {
        setGeometry(moved);
        DrawPressed(TRUE);
    } else {
        EndDrag();
    }
    m_previous = p;
}

void CResizeButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bDragging)
        return;
    m_current = InParent(event->position());
    EndDrag();
}
