#pragma once

// A scrolling list of drawn samples: objects laid out in rows of cells of
// one size, one of them selected. The palettes and the title dialog show
// their choices in it.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QAbstractScrollArea>

#include <memory>
#include <vector>

class kvoGraphicObject;

class qelObjectPreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit qelObjectPreviewView(QWidget* parent = nullptr);
    ~qelObjectPreviewView() override;

    // Cell size and the gaps around cells, in pixels.
    void SetSampleSize(int width, int height, int gapX, int gapY);
    int GetSampleWidth() const { return m_nWidth; }
    int GetSampleHeight() const { return m_nHeight; }
    int GetGapX() const { return m_nGapX; }
    int GetGapY() const { return m_nGapY; }
    // Takes the object; it is drawn scaled from its bounds into its cell.
    void AddObject(kvoGraphicObject* object, const CString& caption);
    void RemoveAll();
    int GetCount() const { return int(m_items.size()); }
    kvoGraphicObject* GetObject(int index) const;
    // -1 selects nothing.
    void SetSelected(int index);
    int GetSelected() const { return m_nSelected; }
    // The cell of a sample in viewport coordinates, scroll offset included.
    QRect GetSampleRect(int index) const;
    // The sample whose cell holds the viewport point, -1 for none.
    int HitTest(QPoint point) const;

signals:
    void selectionChanged(int index);
    // A double click inside the cell of a sample.
    void sampleDoubleClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Item;
    int Columns() const;
    void UpdateScrollRange();

    std::vector<std::unique_ptr<Item>> m_items;
    int m_nWidth = 100, m_nHeight = 60, m_nGapX = 0, m_nGapY = 0;
    int m_nSelected = -1;
};
