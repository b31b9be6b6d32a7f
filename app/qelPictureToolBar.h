#pragma once

// The palettes of ready-made pictures: every picture file of one folder of
// the common data folder is a tile, dragged onto the page as an image
// object. They drag as the palette bar does but have no categories, no
// context menu and take no catalogue drops; a kind query for the palette
// bar answers no for them.

#include "app/qelTileDragBar.h"

#include <vector>

class QPlainTextEdit;
class kvoDocument;
class kvoViewport;

// A new image object holding the picture file at its natural size; NULL
// for no path or a file that does not load.
kvoGraphicObject* CreateImageObject(const char* path, kvoDocument* document, kvoViewport* owner);

class qelPictureToolBar : public qelTileDragBar {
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

    // Neither a menu nor a catalogue drop: these palettes keep no favourites.
    void OnPreviewRightClick(QPoint) override {}
    void OnExplorerDrop(const QByteArray&, QPoint) override {}

    // The folder listed, with a trailing separator; empty before.
    const CString& GetShownFolder() const { return m_strShownFolder; }
    CString GetPaletteFolder() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The description of the selected tile; nothing on the perspective bar.
    virtual void ShowDescription() {}
    // A tile of the picture file name, captioned name; its object from the
    // file. FALSE when the file does not load.
    BOOL AddPicture(const CString& folder, const CString& file, const CString& name, BOOL withTitle);
    // The files of the folder whose names end in ending, any case, by name.
    static std::vector<CString> FilesEndingIn(const CString& folder, const char* ending);

    QPlainTextEdit* m_pDescription = nullptr;
    CString m_strShownFolder;

private:

    const char* m_folder;
    BOOL m_bHasDescription;
    QWidget* m_pPlaceholder = nullptr;
};

// Gives the owner of the bars the makers of the parts and perspective rows.
void RegisterPictureToolBars();
