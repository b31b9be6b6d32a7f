/*
 * Builds the frame's children and the view in Create, then places them all in Layout whenever the
 * size, the bar setting or the splitter changes. Layout works from two stored values,
 * m_nBarVisibility, whose sign decides whether the bars show, and m_nTabAreaEnd, the x where the
 * page tabs end and the splitter begins. LinkScrollBars gives the view hidden bars that mirror the
 * frame's two visible ones, so a scroll on either side reaches the other. Until Create has made
 * the view, Layout does nothing.
 */
#include "controls/CFolderFrame.h"

#include "controls/CFolderTabCtrl.h"
#include "controls/CTabScrollButton.h"
#include "controls/ControlMessages.h"
#include "drawing/view/kvoView.h"
#include "platform/system/DesktopMetrics.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/SysColors.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace {

// Shared do-nothing host that stands in for a missing one, so m_pHost is never null and its
// callers need no check.
CFolderFrameHost g_noHost;

// Four scroll-bar widths: below that the frame gives everything to the view.
int MinBarFrameWidth()
{
    // Measured once, at the first call. With a 17-pixel scroll bar it is 68.
    static const int width = 4 * GetSystemMetrics(SM_CXVSCROLL);
    return width;
}

// The view's own scroll bar, hidden: every change of its range, page and
// position is copied to the frame's bar that stands in for it.
class LinkedScrollBar : public QScrollBar {
public:
    LinkedScrollBar(Qt::Orientation o, QScrollBar* shown) : QScrollBar(o), m_shown(shown) {}
    // True while sliderChange writes to the shown bar. Those writes emit valueChanged, and without
    // the flag a half-copied position would be sent back to the view.
    bool m_copying = false;

protected:
    void sliderChange(SliderChange change) override
    {
        QScrollBar::sliderChange(change);
        m_copying = true;
        // The range goes before the value, because a scroll bar clamps a value to its range: 150
        // set while the bar still ended at 100 would become 100.
        m_shown->setRange(minimum(), maximum());
        m_shown->setPageStep(pageStep());
        m_shown->setSingleStep(singleStep());
        m_shown->setValue(value());
        m_copying = false;
    }

private:
    QScrollBar* m_shown;
};

} // namespace

CFolderFrame::CFolderFrame(QWidget* parent) : QWidget(parent), m_pHost(&g_noHost)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ToQRgb(GetSysColor(COLOR_BTNFACE))));
    setPalette(pal);
}

CFolderFrame::~CFolderFrame() = default;

void CFolderFrame::SetHost(CFolderFrameHost* host)
{
    m_pHost = host ? host : &g_noHost;
}

// Works once per frame. If the factory yields no view, the other children stay and m_created
// remains set, so a second call also returns FALSE.
BOOL CFolderFrame::Create(QWidget* parent, const ViewFactory& makeView, UINT tabStringId, int barVisibility)
{
    if (!parent || m_created)
        return FALSE;
    m_nTabStringId = tabStringId;
    m_nBarVisibility = barVisibility;
    setParent(parent);
    SetDlgCtrlID(this, AFX_IDW_PANE_FIRST);
    // The frame has no width yet, so the ShowBars call below lowers a positive value to 0 less
    // four scroll-bar widths, -68 for a 17-pixel bar. The bars then stay out of sight until
    // ShowBars runs at a real size.
    setGeometry(0, 0, 0, 0);

    m_pTabs = new CFolderTabCtrl(this);
    m_pTabs->Create(0, RECT{0, 0, 0, 0}, this, IDC_FOLDER_TABS, 0);
    if (m_nTabStringId)
        m_pTabs->LoadTabs(m_nTabStringId);
    connect(m_pTabs, &CFolderTabCtrl::tabClicked, this, [this](int index, CFolderTabItem*) { OnTabChanged(index); });
    m_pHorz = new QScrollBar(Qt::Horizontal, this);
    SetDlgCtrlID(m_pHorz, AFX_IDW_HSCROLL_FIRST);
    m_pHorz->setAccessibleName(QStringLiteral("水平スクロールバー"));
    m_pVert = new QScrollBar(Qt::Vertical, this);
    SetDlgCtrlID(m_pVert, AFX_IDW_VSCROLL_FIRST);
    m_pVert->setAccessibleName(QStringLiteral("垂直スクロールバー"));
    m_pTabScroll = new CTabScrollButton(this);
    SetDlgCtrlID(m_pTabScroll, IDC_FOLDER_TABSCROLL);
    m_pSplitter = new CResizeButton(this);
    SetDlgCtrlID(m_pSplitter, IDC_FOLDER_SPLITTER);
    m_pSplitter->SetLeftLimit(m_nTabScrollWidth);
    // Set before ShowBars, which returns at once while this is false.
    m_created = true;
    ShowBars(m_nBarVisibility);

    m_pView = makeView ? makeView(this) : nullptr;
    if (!m_pView)
        return FALSE;
    // The frame owns the view whatever parent the factory gave it. Reparenting hides a widget,
    // hence the show further down.
    m_pView->setParent(this);
    SetDlgCtrlID(m_pView, AFX_IDW_PANE_FIRST);
    LinkScrollBars();
    m_pView->show();
    RecalcLayout();
    return TRUE;
}

void CFolderFrame::LinkScrollBars()
{
    auto link = [this](Qt::Orientation o, QScrollBar* shown) {
        // The linked bar is also the context of the connection, so the connection ends when the
        // view deletes that bar.
        auto* linked = new LinkedScrollBar(o, shown);
        // A move of the frame's bar scrolls the view, as its scroll messages would.
        connect(shown, &QScrollBar::valueChanged, linked, [linked](int v) {
            if (!linked->m_copying)
                linked->setValue(v);
        });
        return linked;
    };
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view keeps its range and position through the change.
    const int h = m_pView->horizontalScrollBar()->value(), v = m_pView->verticalScrollBar()->value();
    LinkedScrollBar* linkedH = link(Qt::Horizontal, m_pHorz);
    LinkedScrollBar* linkedV = link(Qt::Vertical, m_pVert);
    linkedH->setRange(m_pView->horizontalScrollBar()->minimum(), m_pView->horizontalScrollBar()->maximum());
    linkedV->setRange(m_pView->verticalScrollBar()->minimum(), m_pView->verticalScrollBar()->maximum());
    // The view takes ownership of the new bar and deletes its old one, so range and position are
    // read from the old bar before this.
    m_pView->setHorizontalScrollBar(linkedH);
    m_pView->setVerticalScrollBar(linkedV);
    linkedH->setValue(h);
    linkedV->setValue(v);
}

QScrollBar* CFolderFrame::GetScrollBar(int bar) const
{
    switch (bar) {
    case 0: return m_pHorz;
    case 1: return m_pVert;
    default: return nullptr;
    }
}

void CFolderFrame::SetBarWidth(int value)
{
    if (!m_created)
        return;
    // Negative in a frame narrower than four scroll-bar widths. A positive value then turns
    // negative too, which hides the bars.
    const int most = width() - MinBarFrameWidth();
    if (value > 0 && value > most)
        value = most;
    if (value != m_nBarVisibility) {
        m_nBarVisibility = value;
        RecalcLayout();
    }
}

void CFolderFrame::ShowBars(int value)
{
    if (!m_created)
        return;
    // Only -1 asks for the tab row's width; other negative values are stored as they are and keep
    // the bars out of sight.
    SetBarWidth(value == -1 ? m_pTabs->GetRowWidth() : value);
    m_pVert->show();
    m_pHorz->show();
    m_pTabs->show();
    // Needed although SetBarWidth can lay out, since that happens only when the stored value
    // changes.
    RecalcLayout();
}

void CFolderFrame::RecalcLayout()
{
    Layout(width(), height());
}

void CFolderFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

// With 800 by 600, a 17-pixel bar and a setting of 300, the view gets 783 by 585. Along y 585 lie
// the arrows from 0 to 40, the tabs to 200, the splitter to 205 and the horizontal bar from there
// to 783.
void CFolderFrame::Layout(int cx, int cy)
{
    if (!m_pView)
        return;
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // Only the sign of v is used. The stored setting is left alone, so bars lost in a narrow frame
    // return when it widens.
    const int v = std::min(m_nBarVisibility, cx - MinBarFrameWidth());
    int w = cx, h = cy;
    // Hidden bars lie just outside the client area.
    if (v >= 0) {
        w = cx - bar;
        h = cy - BarHeight();
    }
    m_pView->setGeometry(0, 0, w, h);
    m_pVert->setGeometry(w, 0, bar, h);
    m_pTabScroll->setGeometry(0, h, m_nTabScrollWidth, BarHeight());
    m_pSplitter->setGeometry(m_nTabAreaEnd, h, m_nSplitterWidth, BarHeight());
    m_pTabs->setGeometry(m_nTabScrollWidth, h, m_nTabAreaEnd - m_nTabScrollWidth, BarHeight());
    m_pHorz->setGeometry(m_nTabAreaEnd + m_nSplitterWidth, h, w - (m_nTabAreaEnd + m_nSplitterWidth), BarHeight());
}

// The tab area keeps at least one and a half times the arrows' width. With 40 the limit is 60, so
// a splitter at 55 is put back at 61 and the other children stay where they are until the next
// layout.
void CFolderFrame::TakeSplitterPosition()
{
    m_nTabAreaEnd = m_pSplitter->x();
    const int least = int(1.5 * m_nTabScrollWidth);
    if (m_nTabAreaEnd < least) {
        m_nTabAreaEnd = int(1.5 * m_nTabScrollWidth + 1.0);
        m_pSplitter->setGeometry(m_nTabAreaEnd, m_pSplitter->y(), m_nSplitterWidth, m_pSplitter->height());
        return;
    }
    RecalcLayout();
}

LRESULT CFolderFrame::OnResizeButton(UINT message, int, int)
{
    switch (message) {
    case WM_RESIZEBUTTON_DOWN:
        m_nTabAreaEnd = m_pSplitter->x();
        return 1;
    case WM_RESIZEBUTTON_MOVE:
        // Sent before the splitter moves: the layout follows its last place.
        TakeSplitterPosition();
        return 1;
    case WM_RESIZEBUTTON_UP:
        // Where the splitter was let go, so that the last move is not lost.
        TakeSplitterPosition();
        // TakeSplitterPosition skips the layout when it pushes the splitter back, so the release
        // lays out in any case.
        RecalcLayout();
        return 1;
    default:
        return 0;
    }
}

bool CFolderFrame::event(QEvent* event)
{
    return DeliverPostedMessage(this, event) || QWidget::event(event);
}

LRESULT CFolderFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QEL_PAGETABSCROLL:
        // Queued for the parent instead of handled here, so this call returns before the row is
        // refilled.
        PostMessage(parentWidget(), WM_QEL_PAGETABSCROLL, wParam, 0);
        return 0;
    case WM_COMMAND:
        return OnCmdMsg(LOWORD(DWORD(wParam)));
    case WM_RESIZEBUTTON_DOWN:
    case WM_RESIZEBUTTON_MOVE:
    case WM_RESIZEBUTTON_UP:
        return OnResizeButton(message, int(wParam), int(lParam));
    default:
        return 0;
    }
}

BOOL CFolderFrame::OnViewCommand(UINT)
{
    return FALSE;
}

BOOL CFolderFrame::OnCmdMsg(UINT id)
{
    // The view's link is tried only once a view exists. With the base OnViewCommand the answer is
    // FALSE for every id.
    if (m_pView && OnViewCommand(id))
        return TRUE;
    return FALSE;
}
