#include "library/qelObjectPreviewView.h"

#include "drawing/model/kvoGraphicObject.h"
#include "platform/gdi/CDC.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

struct qelObjectPreviewView::Item {
    std::unique_ptr<kvoGraphicObject> object;
    CString caption;
};

qelObjectPreviewView::qelObjectPreviewView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

qelObjectPreviewView::~qelObjectPreviewView() = default;

void qelObjectPreviewView::SetSampleSize(int width, int height, int gapX, int gapY)
{
    m_nWidth = std::max(1, width);
    m_nHeight = std::max(1, height);
    m_nGapX = std::max(0, gapX);
    m_nGapY = std::max(0, gapY);
    UpdateScrollRange();
    viewport()->update();
}

void qelObjectPreviewView::AddObject(kvoGraphicObject* object, const CString& caption)
{
    auto item = std::make_unique<Item>();
    item->object.reset(object);
    item->caption = caption;
    m_items.push_back(std::move(item));
    UpdateScrollRange();
    viewport()->update();
}

void qelObjectPreviewView::RemoveAll()
{
    m_items.clear();
    m_nSelected = -1;
    UpdateScrollRange();
    viewport()->update();
}

kvoGraphicObject* qelObjectPreviewView::GetObject(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)]->object.get() : nullptr;
}

void qelObjectPreviewView::SetSelected(int index)
{
    m_nSelected = index >= 0 && index < GetCount() ? index : -1;
    viewport()->update();
}

int qelObjectPreviewView::Columns() const
{
    // Each cell takes its width and the gap before it.
    return std::max(1, viewport()->width() / (m_nWidth + m_nGapX));
}

QRect qelObjectPreviewView::GetSampleRect(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const int columns = Columns();
    const int x = m_nGapX + (index % columns) * (m_nWidth + m_nGapX);
    const int y = m_nGapY + (index / columns) * (m_nHeight + m_nGapY) - verticalScrollBar()->value();
    return QRect(x, y, m_nWidth, m_nHeight);
}

int qelObjectPreviewView::HitTest(QPoint point) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetSampleRect(i).contains(point))
            return i;
    return -1;
}

void qelObjectPreviewView::UpdateScrollRange()
{
    const int columns = Columns();
    const int rows = (GetCount() + columns - 1) / columns;
    const int content = m_nGapY + rows * (m_nHeight + m_nGapY);
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    verticalScrollBar()->setSingleStep(m_nHeight + m_nGapY);
}

void qelObjectPreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void qelObjectPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    for (int i = 0; i < GetCount(); ++i) {
        const QRect cell = GetSampleRect(i);
        if (!cell.intersects(viewport()->rect()))
            continue;
        QImage image(cell.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        kvoGraphicObject* object = m_items[size_t(i)]->object.get();
        RECT bounds{};
        object->GetBoundRect(&bounds);
        const int bw = std::max<LONG>(1, bounds.right - bounds.left), bh = std::max<LONG>(1, bounds.bottom - bounds.top);
        {
            CDC dc;
            if (dc.CreateForImage(&image)) {
                dc.SetMapMode(MM_ANISOTROPIC);
                dc.SetWindowOrg(bounds.left, bounds.top);
                dc.SetWindowExt(bw, bh);
                dc.SetViewportOrg(0, 0);
                dc.SetViewportExt(cell.width(), cell.height());
                object->OnDrawContent(&dc);
                dc.Flush();
            }
        }
        painter.drawImage(cell.topLeft(), image);
        if (i == m_nSelected) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cell.adjusted(-2, -2, 1, 1));
        }
    }
}

void qelObjectPreviewView::mousePressEvent(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit >= 0 && hit != m_nSelected) {
        SetSelected(hit);
        emit selectionChanged(hit);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void qelObjectPreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit >= 0)
        emit sampleDoubleClicked(hit);
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}
