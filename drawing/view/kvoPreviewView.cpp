/*
 * Shows print pages on screen by letting the view print into a preview DC that paints on an image.
 * Bar actions go through OnCommand, which changes the zoom, the first page or the page count and
 * then calls Refresh. Refresh renders a new picture and puts it in the label inside the scroll
 * area. GetScale derives the zoom from the area's size and the printer's measures, and both the
 * page layout and the DC use it. m_nCurPage in the print info is the first page shown, except
 * while RenderPages borrows it for each page.
 */
#include "drawing/view/kvoPreviewView.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "resources/view/ViewIds.h"
#include "platform/gdi/CDC.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Grey space around and between the pages, pixels.
constexpr int kGap = 8;

struct BarItem {
    UINT id;
    const char* text;
};

const BarItem kBarItems[] = {
    {ID_PREVIEW_PRINT, "印刷(&P)..."},   {ID_PREVIEW_NEXT, "次ページ(&N)"},    {ID_PREVIEW_PREV, "前ページ(&V)"},
    {ID_PREVIEW_NUMPAGE, "2ページ(&T)"}, {ID_PREVIEW_ZOOMIN, "拡大(&I)"},      {ID_PREVIEW_ZOOMOUT, "縮小(&O)"},
    {ID_PREVIEW_CLOSE, "閉じる(&C)"},
};

} // namespace

DeviceCaps kvoPreviewPrinterCaps()
{
    // The fallback figures are at 600 dots per inch: 210 mm / 25.4 * 600 gives 4961, and 5 mm
    // gives 118. The printable width is then 4961 - 236 = 4725 dots, or 200 mm.
    if (const CDC* dc = GetPrinterAttribute().GetPrinterDC())
        return dc->Caps();
    DeviceCaps c;
    c.technology = DT_RASPRINTER;
    c.logPixelsX = c.logPixelsY = 600;
    c.physicalWidth = 4961;  // 210 mm
    c.physicalHeight = 7016; // 297 mm
    c.physicalOffsetX = c.physicalOffsetY = 118; // 5 mm
    c.horzRes = c.physicalWidth - 2 * c.physicalOffsetX;
    c.vertRes = c.physicalHeight - 2 * c.physicalOffsetY;
    c.horzSize = 200;
    c.vertSize = 287;
    return c;
}

kvoPreviewView::kvoPreviewView(kvoView* view, const DeviceCaps& printer, std::unique_ptr<kvoPrintInfo> info,
                               QWidget* parent)
    : QWidget(parent), m_pView(view), m_printer(printer), m_info(std::move(info))
{
    setObjectName(QStringLiteral("kvoPreviewView"));
    setAccessibleName(QStringLiteral("印刷プレビュー"));
    // Guarantees that m_info is never null, which the page commands and GetCurrentPage rely on.
    if (!m_info)
        m_info = std::make_unique<kvoPrintInfo>();
    m_info->m_bPreview = TRUE;
    m_info->m_nCurPage = m_info->m_nMinPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pBar = new QToolBar(this);
    m_pBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const BarItem& item : kBarItems) {
        const QString text = QString::fromUtf8(item.text);
        QAction* a = m_pBar->addAction(text);
        // The id as object name lets OnCommand find the page-count action again to change its
        // text.
        a->setObjectName(QString::number(item.id));
        const UINT id = item.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        if (QWidget* w = m_pBar->widgetForAction(a))
            w->setAccessibleName(text);
    }
    layout->addWidget(m_pBar);
    m_pArea = new QScrollArea(this);
    m_pArea->setBackgroundRole(QPalette::Dark);
    m_pCanvas = new QLabel;
    m_pCanvas->setAccessibleName(QStringLiteral("ページ"));
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    m_pArea->setWidget(m_pCanvas);
    layout->addWidget(m_pArea, 1);
}

kvoPreviewView::~kvoPreviewView() = default;

// A printer that reports no physical size gets its printable size plus a margin on both sides. The
// minimum of 1 keeps GetScale from dividing by zero.
QSize kvoPreviewView::PaperPixels() const
{
    const int w = m_printer.physicalWidth ? m_printer.physicalWidth : m_printer.horzRes + 2 * m_printer.physicalOffsetX;
    const int h = m_printer.physicalHeight ? m_printer.physicalHeight : m_printer.vertRes + 2 * m_printer.physicalOffsetY;
    return QSize(std::max(w, 1), std::max(h, 1));
}

double kvoPreviewView::GetScale() const
{
    const QSize paper = PaperPixels();
    const QSize avail = m_pArea ? m_pArea->viewport()->size() : size();
    // The tighter of width and height decides. One 4961 x 7016 page in an 800 x 600 area gives 784
    // / 4961 = 0.158 and 584 / 7016 = 0.083, so 0.083. The floor of 0.01 covers an area smaller
    // than the gaps.
    const double fit = std::max(0.01, std::min(double(avail.width() - (m_nPages + 1) * kGap) / (m_nPages * paper.width()),
                                               double(avail.height() - 2 * kGap) / paper.height()));
    // The printer's size on screen: its dots per millimetre against the screen's.
    const double printerDpi = m_printer.horzSize > 0 ? m_printer.horzRes * 25.4 / m_printer.horzSize : 600.0;
    // Never below fit, so zooming in can't shrink the page. At 600 dots per inch this is about 96
    // / 600 = 0.16, and the middle state averages it with fit.
    const double actual = std::max(fit, 96.0 / std::max(printerDpi, 1.0));
    switch (m_nZoomState) {
    case 2:
        return actual;
    case 1:
        return (fit + actual) / 2;
    default:
        return fit;
    }
}

QPoint kvoPreviewView::PrintableOrigin(int n) const
{
    const double s = GetScale();
    const QSize paper = PaperPixels();
    const int paperW = int(std::lround(paper.width() * s));
    return QPoint(kGap + n * (paperW + kGap) + int(std::lround(m_printer.physicalOffsetX * s)),
                  kGap + int(std::lround(m_printer.physicalOffsetY * s)));
}

QImage kvoPreviewView::RenderPages()
{
    const double s = GetScale();
    const QSize paper = PaperPixels();
    const int paperW = int(std::lround(paper.width() * s)), paperH = int(std::lround(paper.height() * s));
    QImage image(m_nPages * paperW + (m_nPages + 1) * kGap, paperH + 2 * kGap, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    const UINT first = m_info->m_nCurPage;
    constexpr int kDen = 10000;
    // The scale as a fraction over kDen: 0.0832 becomes 832 / 10000.
    const CSize num(int(std::lround(s * kDen)), int(std::lround(s * kDen)));
    for (int n = 0; n < m_nPages; ++n) {
        const UINT page = first + UINT(n);
        // With two pages shown and the last one on the left, the right half stays grey.
        if (page > m_info->m_nMaxPage)
            break;
        {
            // The inner block ends this painter before the preview DC starts on the same image.
            QPainter p(&image);
            const QRect r(kGap + n * (paperW + kGap), kGap, paperW, paperH);
            p.fillRect(r, Qt::white);
            p.setPen(QColor(96, 96, 96));
            p.drawRect(r.adjusted(-1, -1, 0, 0));
        }
        CPreviewDC dc(m_printer, &image, num, CSize(kDen, kDen), CPoint(PrintableOrigin(n).x(), PrintableOrigin(n).y()));
        m_info->m_nCurPage = page;
        if (m_pView) {
            m_pView->OnPrepareDC(&dc, m_info.get());
            m_pView->OnPrint(&dc, m_info.get());
        }
        dc.Flush();
    }
    // Put back because the loop moved it, and the next and previous commands count from the first
    // page shown.
    m_info->m_nCurPage = first;
    return image;
}

void kvoPreviewView::Refresh()
{
    ++m_nUpdates;
    m_pCanvas->setPixmap(QPixmap::fromImage(RenderPages()));
    m_pCanvas->adjustSize();
}

void kvoPreviewView::SetZoomState(int state, QPoint zoomPoint)
{
    m_nZoomState = std::clamp(state, 0, 2);
    Refresh();
    // Scrolled after Refresh, because a scroll bar limits its value to a range that depends on the
    // new picture's size.
    m_pArea->horizontalScrollBar()->setValue(zoomPoint.x());
    m_pArea->verticalScrollBar()->setValue(zoomPoint.y());
}

BOOL kvoPreviewView::OnCommand(UINT id)
{
    switch (id) {
    case ID_PREVIEW_ZOOMIN:
        if (m_nZoomState != 2)
            SetZoomState(m_nZoomState + 1, QPoint(0, 0));
        update();
        ++m_nUpdates;
        return TRUE;
    case ID_PREVIEW_ZOOMOUT:
        if (m_nZoomState != 0)
            SetZoomState(m_nZoomState - 1, QPoint(0, 0));
        update();
        ++m_nUpdates;
        return TRUE;
    case ID_PREVIEW_NEXT:
        // Moves one page at a time, even with two shown, and stops once the last page is visible.
        // With 5 pages and two shown, 3 + 2 <= 5 allows a step to 4, and there 4 + 2 stops it.
        if (m_info->m_nCurPage + UINT(m_nPages) <= m_info->m_nMaxPage)
            ++m_info->m_nCurPage;
        Refresh();
        return TRUE;
    case ID_PREVIEW_PREV:
        if (m_info->m_nCurPage > m_info->m_nMinPage)
            --m_info->m_nCurPage;
        Refresh();
        return TRUE;
    case ID_PREVIEW_NUMPAGE: {
        m_nPages = m_nPages == 1 ? 2 : 1;
        // The text names what the next click will do, not the present state.
        if (QAction* a = m_pBar->findChild<QAction*>(QString::number(ID_PREVIEW_NUMPAGE)))
            a->setText(QString::fromUtf8(m_nPages == 1 ? "2ページ(&T)" : "1ページ(&O)"));
        Refresh();
        return TRUE;
    }
    case ID_PREVIEW_PRINT: {
        // Held in a local guarded pointer, so the print call doesn't go through this widget's
        // members after the preview has been ended.
        QPointer<kvoView> view = m_pView;
        if (view) {
            view->OnEndPrintPreview();
            view->OnFilePrint();
        }
        return TRUE;
    }
    case ID_PREVIEW_CLOSE:
        if (m_pView)
            m_pView->OnEndPrintPreview();
        return TRUE;
    default:
        return FALSE;
    }
}

void kvoPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fit scale depends on the size of the area, so the pages are rendered again.
    Refresh();
}
