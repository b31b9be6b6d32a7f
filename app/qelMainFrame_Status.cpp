// The main frame's status bar (a prompt pane and four panes: page, pointer
// x and y, the tool's caption), refreshed every second and after page
// commands; and the page tabs kept in line with the document.
#include "app/qelMainFrame.h"

#include "controls/CFolderTabCtrl.h"
#include "controls/CFolderFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoView.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// The panes' ids and the texts they show until the first refresh.
const struct {
    UINT id;
    const char* initial;
    const char* measure;
} kPanes[] = {
    {1231, "X座標 ： 1mm   ", "ページ: WW/WW "},
    {1232, "Y座標 ： 1mm   ", "X: -WW.W㎝ "},
    {1233, "状態   ", "X: -WW.W㎝ "},
    {1234, "ページ ： 1 / 1   ", nullptr},
};
constexpr int kToolPaneWidth = 280;

// The 1-based number of the current page among the live pages; 0 when none.
int CurrentPageNumber(kvoCanvas* canvas)
{
    kvoPaper* current = canvas->GetCurrentPage();
    for (int i = 0; i < canvas->GetPageCount(); ++i)
        if (canvas->GetPage(i) == current)
            return i + 1;
    return 0;
}

} // namespace

void qelMainFrame::CreateStatusBar()
{
    m_pStatusBar = statusBar();
    m_pStatusBar->setObjectName(QStringLiteral("59393"));
    m_pStatusBar->setAccessibleName(QString::fromUtf8("ステータス バー"));
    const QFontMetrics metrics(m_pStatusBar->font());
    for (int i = 0; i < 4; ++i) {
        auto* pane = new QLabel(QString::fromUtf8(kPanes[i].initial), m_pStatusBar);
        // No fixed accessible name: a screen reader reads what the pane shows.
        pane->setObjectName(QString::number(kPanes[i].id));
        const int width = kPanes[i].measure ? metrics.horizontalAdvance(QString::fromUtf8(kPanes[i].measure)) + 6
                                            : kToolPaneWidth;
        pane->setFixedWidth(width);
        m_pStatusBar->addPermanentWidget(pane);
        m_pPanes[i] = pane;
    }
    m_pStatusTimer = new QTimer(this);
    m_pStatusTimer->setObjectName(QStringLiteral("status-113"));
    connect(m_pStatusTimer, &QTimer::timeout, this, [this] { UpdateStatusBar(); });
    m_pStatusTimer->start(1000);
    UpdateStatusBar();
}

QString qelMainFrame::GetStatusPaneText(int pane) const
{
    if (pane == 0)
        return m_pStatusBar ? m_pStatusBar->currentMessage() : QString();
    return pane >= 1 && pane <= 4 && m_pPanes[pane - 1] ? m_pPanes[pane - 1]->text() : QString();
}

void qelMainFrame::UpdateStatusBar()
{
    kvoCanvas* canvas = m_pDocument ? m_pDocument->GetCanvas() : nullptr;
    if (!m_pStatusBar || !canvas || !canvas->GetCurrentPage() || m_pStencil)
        return;
    CString text;
    text.Format(CStringFromUtf8("ページ： %d/%d "), CurrentPageNumber(canvas), canvas->GetPageCount());
    m_pPanes[0]->setText(ToQString(text));
    qelView* view = GetActiveKvoView();
    if (!view) {
        for (int i = 1; i < 4; ++i)
            m_pPanes[i]->clear();
        return;
    }
    const QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
    if (view->viewport()->rect().contains(at)) {
        POINT p{at.x(), at.y()};
        CPoint logical;
        view->DeviceToLogical(&logical, &p);
        text.Format(CStringFromUtf8("X： %.1f㎝"), logical.x / 100.0);
        m_pPanes[1]->setText(ToQString(text));
        text.Format(CStringFromUtf8("Y： %.1f㎝"), logical.y / 100.0);
        m_pPanes[2]->setText(ToQString(text));
    } else {
        m_pPanes[1]->clear();
        m_pPanes[2]->clear();
    }
    if (kvoMouseTool* tool = view->GetCurrentTool())
        m_pPanes[3]->setText(ToQString(tool->GetCaption()));
}

void qelMainFrame::UpdateBarWindows()
{
    // While the mouse drags, the bars are painted at once rather than when
    // the drag ends.
    for (QWidget* w : {static_cast<QWidget*>(m_pStatusBar), static_cast<QWidget*>(m_pPageListBar),
                       static_cast<QWidget*>(m_pFolder)})
        if (w && w->isVisible())
            w->repaint();
}

void qelMainFrame::FillPageTabs()
{
    kvoCanvas* canvas = m_pDocument ? m_pDocument->GetCanvas() : nullptr;
    if (!canvas || !m_pFolder)
        return;
    const int number = CurrentPageNumber(canvas);
    // The row starts one page before the current one, so that the page
    // before it stays one click away; a tab row shown but still empty
    // starts at the current page.
    int first = number - 2;
    CFolderTabCtrl* tabs = m_pFolder->GetTabCtrl();
    if (tabs && tabs->isVisible() && tabs->GetItemCount() == 0)
        first = number - 1;
    m_pFolder->FillPageTabs(std::max(0, first), canvas->GetPageCount(), std::max(0, number - 1));
}
