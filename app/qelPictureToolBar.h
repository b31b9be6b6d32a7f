#pragma once

// The palettes of ready-made pictures: every picture file of one folder of
// the common data folder is a tile, dragged onto the page as an image
// object. They drag as the palette bar does but have no categories, no
// context menu and take no catalogue drops; a kind query for the palette
// bar answers no for them.

#include "app/qelTileDragBar.h"

#include <memory>
#include <vector>

class QPlainTextEdit;
class QTimer;
class kvoDocument;
class kvoViewport;
struct qelPictureListing;
namespace ImageIO {
struct JpegForShowing;
}

// A new image object holding the picture file at its natural size; NULL
// for no path or a file that does not load. shown: the JPEG file read
// already (ImageIO::ReadJpegForShowing), taken over.
kvoGraphicObject* CreateImageObject(const char* path, kvoDocument* document, kvoViewport* owner,
                                    ImageIO::JpegForShowing* shown = nullptr);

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
    // Whether tiles are still to come: JPEG files are read on other threads
    // and their tiles added, in order, as they are ready.
    BOOL IsListing() const { return m_pListing != nullptr; }

    struct ListedFile {
        CString file, name;
    };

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
    BOOL AddPicture(const CString& folder, const CString& file, const CString& name, BOOL withTitle,
                    ImageIO::JpegForShowing* shown = nullptr);
    // Tiles of the folder's files in their order, as AddPicture makes them,
    // the first selected; the window goes on answering meanwhile.
    void ListFiles(const CString& folder, std::vector<ListedFile> files, BOOL withTitles);
    // The files of the folder whose names end in ending, any case, by name.
    static std::vector<CString> FilesEndingIn(const CString& folder, const char* ending);

    QPlainTextEdit* m_pDescription = nullptr;
    CString m_strShownFolder;

private:
    // The tiles whose files are read, added until a moment's work is done.
    void AddReadyTiles();
    void StopListing();

    const char* m_folder;
    BOOL m_bHasDescription;
    QWidget* m_pPlaceholder = nullptr;
    // The listing under way, shared with the threads reading its files.
    std::shared_ptr<qelPictureListing> m_pListing;
    QTimer* m_pListingTimer = nullptr;
    size_t m_nListed = 0;
};

// Gives the owner of the bars the makers of the parts and perspective rows.
void RegisterPictureToolBars();
