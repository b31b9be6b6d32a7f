#pragma once

// A bar of tiles whose objects are dragged onto the page: the palette bar and
// the picture palettes. A click on a tile takes the pointer; the objects'
// outlines follow it over the view, and the release drops copies there or,
// over the bar, ends the drag with nothing dropped.

#include "library/qelObjectPreviewView.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelPaletteBar.h"

#include <QCursor>

#include <vector>

class CPoint;
class kvoPaper;

class qelTileDragBar : public qelDrawToolBar, public qelPaletteBar, public qelObjectPreviewOwner {
    Q_OBJECT
public:
    explicit qelTileDragBar(DWORD kind);

    // qelObjectPreviewOwner: a click on a tile starts a drag of its object.
    BOOL BeginDrag(kvoGraphicObject* object, int count) override;
    // The pointer at a point of the bar during a drag.
    void DragFeedback(QPoint barPoint);
    // The button released at a point of the bar: inside the bar the drag is
    // cancelled, elsewhere the objects are dropped there.
    void EndDrag(QPoint barPoint);
    // Copies of the dragged objects, centred on the screen point, go onto
    // the view's page, selected, one undo step each; the last copy, or NULL
    // when the point is not over the view.
    kvoGraphicObject* Drop(QPoint screenPoint);
    BOOL IsDragging() const { return m_bDragging; }
    // qelPaletteBar: a running drag ends with nothing dropped, the cursor
    // back; FALSE when none runs.
    BOOL CancelDrag() override;

    qelObjectPreviewView* GetPreview() const { return m_pPreview; }
    // Tile side: a line of the default font and 62 pixels; the gaps centre
    // one column of tiles beside the scroll bar.
    void GetTileSize(int* tile, int* gapX, int* gapY) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The bar reaches down to 20 pixels above the area's bottom.
    void Stretch();
    // A tile's object as it starts to be dragged.
    virtual void PrepareDragged(kvoGraphicObject*) {}
    // A dragged object's copy onto the page, centred on at.
    virtual void PlaceDropped(kvoPaper* page, kvoGraphicObject* copy, const CPoint& at);

    qelObjectPreviewView* m_pPreview = nullptr;
    // The tiles' objects being dragged; the tiles own them.
    std::vector<kvoGraphicObject*> m_dragList;

private:
    // Capture and cursor given back.
    void StopDragging();

    BOOL m_bDragging = FALSE;
    // No outline drawn yet in this drag.
    BOOL m_bFirstMove = TRUE;
    QCursor m_previousCursor;
};
