#include "controls/CDibWnd.h"

#include "controls/ControlPaint.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/image/CBaseImage.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/SysColors.h"

CDibWnd::CDibWnd(QWidget* parent) : QWidget(parent) {}

void CDibWnd::Draw(CDC* dc)
{
    RECT client = ClientRectOf(this);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    if (!m_pImage)
        return;
    const CSize size = m_pImage->GetDimensions();
    RECT fitted{0, 0, size.cx * 100, size.cy * 100};
    if (size.cx > 0 && size.cy > 0) {
        kvoLibrary::FitRectKeepAspect(fitted, client);
        m_pImage->Draw(dc, CRect(fitted), 0);
    }
    if (m_bSelected) {
        const COLORREF red = RGB(255, 0, 0);
        Draw3dRect(dc, &client, red, red);
        RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        Draw3dRect(dc, &inner, red, red);
    }
}

void CDibWnd::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) { Draw(&dc); });
}

CDibButton::~CDibButton()
{
    delete m_pNormal;
    delete m_pHover;
    delete m_pPressed;
}
