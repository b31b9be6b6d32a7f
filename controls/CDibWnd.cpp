/*
 * Two controls that paint CBaseImage pictures. CDibWnd fits one picture into its client area and
 * marks the selection; CDibButton picks one of three by m_nState, which the mouse handlers set and
 * a timer returns to rest. Pictures and selection are plain public fields, so whoever changes them
 * must also ask for the repaint.
 */
#include "controls/CDibWnd.h"

#include "controls/ControlPaint.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/image/CBaseImage.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/SysColors.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

CDibWnd::CDibWnd(QWidget* parent) : QWidget(parent) {}

void CDibWnd::Draw(CDC* dc)
{
    RECT client = ClientRectOf(this);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    // Without a picture the selection frame is left out too.
    if (!m_pImage)
        return;
    const CSize size = m_pImage->GetDimensions();
    // Multiplying by 100 keeps the proportions: 640 x 480 goes in as 64000 x 48000.
    // FitRectKeepAspect changes the rectangle in place to the one drawn into. A picture with an
    // empty side is not drawn but can still be framed.
    RECT fitted{0, 0, size.cx * 100, size.cy * 100};
    if (size.cx > 0 && size.cy > 0) {
        kvoLibrary::FitRectKeepAspect(fitted, client);
        m_pImage->Draw(dc, CRect(fitted), 0);
    }
    if (m_bSelected) {
        const COLORREF red = RGB(255, 0, 0);
        Draw3dRect(dc, &client, red, red);
        // A second frame one pixel further in makes the red border two pixels wide.
        RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        Draw3dRect(dc, &inner, red, red);
    }
}

void CDibWnd::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) { Draw(&dc); });
}

CDibButton::CDibButton(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    m_rcClient = ClientRectOf(this);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kHoverCheckMs);
    connect(m_pTimer, &QTimer::timeout, this, [this] { CheckHover(mapFromGlobal(QCursor::pos())); });
}

// The timer runs while the button has a window on screen: the folder frame's
// one never shows and never ticks.
void CDibButton::showEvent(QShowEvent* event)
{
    m_rcClient = ClientRectOf(this);
    m_pTimer->start();
    QAbstractButton::showEvent(event);
}

void CDibButton::hideEvent(QHideEvent* event)
{
    m_pTimer->stop();
    QAbstractButton::hideEvent(event);
}

CDibButton::~CDibButton()
{
    // The pictures must come from new and belong to this button alone.
    delete m_pNormal;
    delete m_pHover;
    delete m_pPressed;
}

bool CDibButton::IsHoverTimerRunning() const
{
    return m_pTimer->isActive();
}

void CDibButton::SetState(int state, bool repaint)
{
    // The state is stored in any case; a repaint is asked for only when it differs.
    const bool changed = state != m_nState;
    m_nState = state;
    if (repaint && changed)
        update();
}

void CDibButton::CheckHover(const QPoint& cursor)
{
    // QRect takes width and height here, so a cursor at x = right is already outside.
    const QRect client(m_rcClient.left, m_rcClient.top, m_rcClient.right - m_rcClient.left,
                       m_rcClient.bottom - m_rcClient.top);
    if (!client.contains(cursor) && m_nState != 0)
        SetState(0, true);
}

void CDibButton::resizeEvent(QResizeEvent* event)
{
    m_rcClient = ClientRectOf(this);
    QAbstractButton::resizeEvent(event);
}

void CDibButton::mouseMoveEvent(QMouseEvent* event)
{
    SetState((event->buttons() & Qt::LeftButton) ? 2 : 1, true);
    QAbstractButton::mouseMoveEvent(event);
}

void CDibButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_nState = 2;
    QAbstractButton::mousePressEvent(event);
}

void CDibButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The state becomes hover even when the release happens outside; the timer then returns it
        // to rest at its next tick.
        m_nState = 1;
        update();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// Qt reports the second press of a double click as this event, so the pressed picture is set here
// as well.
void CDibButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_nState = 2;
        update();
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

void CDibButton::Draw(CDC* dc)
{
    CBaseImage* picture = m_nState == 2 ? m_pPressed : m_nState == 1 ? m_pHover : m_pNormal;
    if (picture)
        picture->Draw(dc, CRect(m_rcClient), 0);
}

void CDibButton::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) { Draw(&dc); });
}
