#pragma once

// A scrolling window of tiles: a picture with a caption under it, each
// usually carrying one drawing object. The palettes list the object files of
// a folder in it and drag tiles onto the page; the title dialog uses it as a
// plain picker. Tiles are drawn from their pictures, which are rendered once
// (or taken from the object file), never by drawing the objects again.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QAbstractScrollArea>

#include <memory>
#include <vector>

class CDib;
class kvoDocument;
class kvoGraphicObject;
class qelObjectPreviewView;

// The window that holds a preview (a palette bar) and answers it.
class qelObjectPreviewOwner {
public:
    virtual ~qelObjectPreviewOwner() = default;
    // A click on a tile; count is 1.
    virtual BOOL BeginDrag(kvoGraphicObject* object, int count) = 0;
    // 0x9DD: a right click at a client point.
    virtual void OnPreviewRightClick(QPoint) {}
    // 0x9DC: data of the property-data explorer dropped at a client point.
    virtual void OnExplorerDrop(const QByteArray&, QPoint) {}
    // The floor-plan palette (1023) gets no right clicks.
    virtual int GetPaletteKind() const { return 0; }
};

// The explorer's drag data, as its clipboard format is named.
constexpr const char* kExplorerFormat = "QuillstoneExplorer";
// The MIME type the page view takes the same data under.
constexpr const char* kExplorerMime = "application/x-quillstone-explorer";

// One tile. Rectangles are in the view's scrolled pixel space.
struct qelObjectPreviewItem {
    qelObjectPreviewItem() = default;
    ~qelObjectPreviewItem();
    qelObjectPreviewItem(const qelObjectPreviewItem&) = delete;
    qelObjectPreviewItem& operator=(const qelObjectPreviewItem&) = delete;

    // Fails, changing nothing, without owner, object or a positive tile
    // size. Takes the picture; without one it renders one of the picture
    // size from the object.
    BOOL Set(kvoGraphicObject* object, const CString& name, int tileWidth, int tileHeight, int pictureWidth,
             int pictureHeight, int captionWidth, int captionHeight, CDib* picture);
    // Places the tile; the caption becomes its bottom strip.
    void SetRect(const RECT& rect);

    kvoGraphicObject* m_pObject = nullptr;
    CDib* m_pPicture = nullptr;
    qelObjectPreviewView* m_pOwner = nullptr;
    BOOL m_bOwns = TRUE;
    RECT m_rect{};
    RECT m_captionRect{};
    RECT m_pictureRect{};
    CString m_strName;
    BOOL m_bSelected = FALSE;
    CString m_strTitle;
};

class qelObjectPreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit qelObjectPreviewView(QWidget* parent = nullptr);
    ~qelObjectPreviewView() override;

    // The owner answers clicks and drops; by default the parent window when
    // it is one.
    void SetOwner(qelObjectPreviewOwner* owner) { m_pOwner = owner; }
    qelObjectPreviewOwner* GetOwner() const;
    // Where pictures of image objects read from files go.
    void SetDocument(kvoDocument* doc) { m_pDocument = doc; }

    // Tile size; the caption is one line of the view's font and the picture
    // the largest square above it.
    void SetTileSize(int width, int height);
    void ResetScrollSizes();
    int GetItemCount() const { return int(m_items.size()); }
    qelObjectPreviewItem* GetItem(int i) const;
    // A tile owning the object, its picture rendered, laid out at once.
    void AddItem(kvoGraphicObject* object, const char* name);
    BOOL RemoveItem(int i);
    // Tiles a and b change places; FALSE, changing nothing, for an index
    // out of range. The caller lays out.
    BOOL SwapItems(int a, int b);
    void RemoveAllItems();
    // Every object file of the folder by name; unreadable files are
    // skipped. FALSE for no folder or none found. The caller lays out.
    BOOL ListFolder(const char* folder);
    // The folder's tiles in the order of its order file, when it has one.
    BOOL ListOrderedFolder(const char* folder);
    CString GetFolder() const { return m_strFolder; }
    void LayoutItems();
    // Selects tile i alone; an index out of range changes nothing.
    qelObjectPreviewItem* SetSelection(int i);
    int GetSelectedIndex() const;
    kvoGraphicObject* GetSelectedObject() const;
    void ScrollToItem(int i);
    // The tiles' names, one per line.
    BOOL WriteOrderFile(const char* path) const;
    // A text drawn in place of the tiles while there are none; nothing
    // clears it.
    void SetNoticeText(const CString& text) { m_strNotice = text; viewport()->update(); }
    const CString& GetNoticeText() const { return m_strNotice; }
    // Point and size in the scrolled pixel space.
    QSize GetScrollSize() const { return m_scrollSize; }
    int m_nGapX = 20, m_nGapY = 20;
    int m_nCaptionWidth = 100, m_nCaptionHeight = 0;
    BOOL m_bDragOnClick = TRUE;

    // The title dialog's picker: cells of one size without captions and
    // gaps of its own; no drags.
    void SetSampleSize(int width, int height, int gapX, int gapY);
    int GetSampleWidth() const { return m_nTileWidth; }
    int GetSampleHeight() const { return m_nTileHeight; }
    int GetGapX() const { return m_nGapX; }
    int GetGapY() const { return m_nGapY; }
    // Takes the object.
    void AddObject(kvoGraphicObject* object, const CString& caption);
    void RemoveAll() { RemoveAllItems(); }
    int GetCount() const { return GetItemCount(); }
    kvoGraphicObject* GetObject(int index) const;
    // -1 selects nothing.
    void SetSelected(int index);
    int GetSelected() const { return GetSelectedIndex(); }
    // The tile of an index in viewport coordinates, scroll offset included.
    QRect GetSampleRect(int index) const;
    // The tile under a viewport point, -1 for none.
    int HitTest(QPoint point) const;

signals:
    void selectionChanged(int index);
    // A double click inside a tile.
    void sampleDoubleClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend struct qelObjectPreviewItem;
    void DrawItem(QPainter& painter, qelObjectPreviewItem& item);
    void UpdateScrollBars();
    QPoint ScrollOffset() const;
    // Selection by a press at a viewport point: the hit tile, -1 for none;
    // prev gets the tile selected before.
    int SelectAt(QPoint point, int* prev);
    BOOL AddFile(const CString& path, const CString& name);

    std::vector<std::unique_ptr<qelObjectPreviewItem>> m_items;
    int m_nTileWidth = 100, m_nTileHeight = 100;
    int m_nPictureWidth = 100, m_nPictureHeight = 100;
    CString m_strFolder;
    CString m_strNotice;
    QSize m_scrollSize{100, 100};
    qelObjectPreviewOwner* m_pOwner = nullptr;
    kvoDocument* m_pDocument = nullptr;
};
