#pragma once

// The palette bar: shown while one of the palette tools is current, it
// offers the categories of that palette in a combo and the object files of
// the chosen category as tiles. One bar serves every palette; which one it
// shows is the palette kind, the id of the palette tool.

#include "library/qelObjectPreviewView.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelPaletteBar.h"

#include <vector>

class QComboBox;

// The categories of the picture and portrait palettes, in their order.
const std::vector<CString>& PictureCategories();
const std::vector<CString>& PortraitCategories();

// The palette kind's remembered category index, kept for the program's run
// (the favourites one is the application's own); kinds outside the palettes
// share the symbol palette's.
int GetRememberedPaletteIndex(int kind);
void SetRememberedPaletteIndex(int kind, int index);

// The root folder of a palette kind, with a trailing separator; kinds
// outside the palettes get the picture palette's.
CString PaletteRootFolder(int kind);

class qelSymbolToolBar : public qelDrawToolBar, public qelPaletteBar, public qelObjectPreviewOwner {
    Q_OBJECT
public:
    qelSymbolToolBar();
    ~qelSymbolToolBar() override;

    const char* GetClassName() const override { return "qelSymbolToolBar"; }
    BOOL Create(QWidget* parent, UINT id) override;
    // The owner's enabling leaves the palette alone.
    void EnableControls(BOOL) override {}
    void CreateControls() override;

    void SetPaletteKind(int kind) override;
    int SwitchPalette() override;
    void RepositionControls() override;
    // The palette is filled again even when the kind stays.
    void ReloadPalette(int kind);

    void OnSelectCategory();
    // Tiles of the folder's object files in its listed order; FALSE only for
    // no folder.
    BOOL LoadFolder(const char* folder);
    const char* GetCurrentFolder() const { return m_strCurrentFolder; }
    // Tile side: a line of the default font and 62 pixels.
    void GetTileSize(int* tile, int* gapX, int* gapY) const;
    void ShowControls(unsigned flags);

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
    int GetPaletteKind() const override { return m_nPaletteKind; }

    qelObjectPreviewView* GetPreview() const { return m_pPreview; }
    QComboBox* GetCategoryCombo() const { return m_pCombo; }
    const CString& GetRootFolder() const { return m_strRootFolder; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ScanCategories(const CString& root);
    // Tiles of the selected category, laid out and the first selected.
    void FillSelected();
    // The bar reaches down to 20 pixels above the area's bottom.
    void Stretch();

    QWidget* m_pPlaceholder = nullptr;
    qelObjectPreviewView* m_pPreview = nullptr;
    QComboBox* m_pCombo = nullptr;
    CString m_strRootFolder;
    CString m_strCurrentFolder;
    int m_nPaletteKind = 3009;
    BOOL m_bDragging = FALSE;
    // The tiles' objects being dragged; the tiles own them.
    std::vector<kvoGraphicObject*> m_dragList;
};

// Gives the owner of the bars the maker of the palette bar's rows.
void RegisterSymbolToolBar();
