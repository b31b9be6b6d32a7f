/*
 * Turns a held left button into a stream of scroll messages for the parent. Press records which
 * half was hit, posts one message and starts the timer, whose timeouts post more until the release
 * clears the half. The messages are posted, so the parent handles them later from its event queue.
 */
#include "controls/CTabScrollButton.h"

#include "controls/ControlMessages.h"
#include "controls/ControlPaint.h"
#include "platform/ui/FrameControls.h"

#include <QMouseEvent>

CTabScrollButton::CTabScrollButton(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(300);
    connect(&m_timer, &QTimer::timeout, this, [this] { PostScroll(); });
    setAccessibleName(QStringLiteral("ページタブのスクロール"));
}

// With an odd width the last column belongs to neither half: at width 33 half is 16, so x 0 to 15
// gives 0, 16 to 31 gives 1 and 32 gives -1.
int CTabScrollButton::HalfAt(int x) const
{
    const int half = width() / 2;
    if (x >= 0 && x < half)
        return 0;
    if (x >= half && x < 2 * half)
        return 1;
    return -1;
}

void CTabScrollButton::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) {
        const int half = width() / 2;
        const UINT inactive = isEnabled() ? 0 : DFCS_INACTIVE;
        const RECT left{0, 0, half, height()}, right{half, 0, 2 * half, height()};
        DrawFrameControl(&dc, &left, DFC_SCROLL, DFCS_SCROLLLEFT | inactive | (m_nPressed == 0 ? DFCS_PUSHED : 0));
        DrawFrameControl(&dc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT | inactive | (m_nPressed == 1 ? DFCS_PUSHED : 0));
    });
}

void CTabScrollButton::PostScroll() const
{
    if (m_nPressed >= 0)
        PostMessage(parentWidget(), WM_QEL_PAGETABSCROLL, WPARAM(m_nPressed), 0);
}

void CTabScrollButton::Press(int x)
{
    const int half = HalfAt(x);
    if (half < 0)
        return;
    m_nPressed = half;
    update();
    // Starting also restarts a running timer, so the first repeat comes a full interval after the
    // immediate post.
    m_timer.start();
    PostScroll();
}

void CTabScrollButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(int(event->position().x()));
}

// Qt reports the second press of a fast pair as a double click; handling it as a press makes each
// fast click scroll.
void CTabScrollButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(int(event->position().x()));
}

void CTabScrollButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_nPressed = -1;
    m_timer.stop();
    update();
}
