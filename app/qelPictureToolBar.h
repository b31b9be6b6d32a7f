#pragma once

// The palettes of ready-made pictures: every picture file of one folder of
// the common data folder is a tile, dragged onto the page as an image
// object. They drag as the palette bar does but have no categories, no
// context menu and take no catalogue drops; a kind query for the palette
// bar answers no for them.

#include "library/qelObjectPreviewView.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelPaletteBar.h"

#include <QCursor>

#include <vector>

class QPlainTextEdit;
class kvoDocument;
class kvoViewport;

// A new image object holding the picture file at its natural size; NULL
// for no path or a file that does not load.
kvoGraphicObject* CreateImageObject(const char* path, kvoDocument* document, kvoViewport* owner);

class qelPictureToolBar : public qelDrawToolBar, public qelPaletteBar, public qelObjectPreviewOwner {
    Q_OBJECT
public:
    // folder: the palette's folder under the common data folder (UTF-8).
    qelPictureToolBar(const char* folder, BOOL description);
    ~qelPictureToolBar() override;

    BOOL Create(QWidget* parent, UINT id) override;
    // The owner's enabling leaves the palette alone.
    void EnableControls(BOOL) override {}
    void CreateControls() override;
    // Nothing calls these for the picture palettes.
    void SetPaletteKind(int) override {}
    int SwitchPalette() override { return 0; }
    void RepositionControls() override;

    // Tiles of the folder's pictures; FALSE only for no folder.
    virtual BOOL ListPictures(const char* folder) = 0;

    BOOL BeginDrag(kvoGraphicObject* object, int count) override;
    void DragFeedback(QPoint barPoint);
    void EndDrag(QPoint barPoint);
    // Copies of the dragged objects centred on the screen point, one undo
    // step each; the last copy, NULL when the point is not over the view.
    kvoGraphicObject* Drop(QPoint screenPoint);
    BOOL IsDragging() const { return m_bDragging; }
    // qelPaletteBar: a running drag ends with nothing dropped, the cursor
    // back; FALSE when none runs.
    BOOL CancelDrag() override;
    // Neither a menu nor a catalogue drop: these palettes keep no favourites.
    void OnPreviewRightClick(QPoint) override {}
    void OnExplorerDrop(const QByteArray&, QPoint) override {}

    qelObjectPreviewView* GetPreview() const { return m_pPreview; }
    // The folder listed, with a trailing separator; empty before.
    const CString& GetShownFolder() const { return m_strShownFolder; }
    CString GetPaletteFolder() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The description of the selected tile; nothing on the perspective bar.
    virtual void ShowDescription() {}
    // A tile of the picture file name, captioned name; its object from the
    // file. FALSE when the file does not load.
    BOOL AddPicture(const CString& folder, const CString& file, const CString& name, BOOL withTitle);
    // The files of the folder whose names end in ending, any case, by name.
    static std::vector<CString> FilesEndingIn(const CString& folder, const char* ending);

    QPlainTextEdit* m_pDescription = nullptr;
    qelObjectPreviewView* m_pPreview = nullptr;
    CString m_strShownFolder;

private:
    void Stretch();
    void StopDragging();
    void GetTileSize(int* tile, int* gapX, int* gapY) const;

    const char* m_folder;
    BOOL m_bHasDescription;
    QWidget* m_pPlaceholder = nullptr;
    BOOL m_bDragging = FALSE;
    BOOL m_bFirstMove = TRUE;
    QCursor m_previousCursor;
    // The tiles' objects being dragged; the tiles own them.
    std::vector<kvoGraphicObject*> m_dragList;
};

// Gives the owner of the bars the makers of the parts and perspective rows.
void RegisterPictureToolBars();
