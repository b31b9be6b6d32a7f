#pragma once

// The thumbnail grid of the picture-file dialog: one cell window per file,
// four to a row of 146 pixels, scrolled a row at a time. A cell reads and
// draws its picture the first time it is painted (the first row at once),
// so a large folder costs one read per cell that is ever seen.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CBaseImage;
class CToolTipCtrlEx;
class CPainWnd;

constexpr int kThumbColumns = 4;
constexpr int kThumbRowHeight = 146;
constexpr int kThumbCellWidth = 110;
constexpr int kThumbCellHeight = 142;
constexpr int kThumbColumnStep = 112;

// Scroll codes of the list, as the scroll bar and the keys send them.
enum {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// Where a picture of w x h goes in its cell: fitted into the 106-pixel box
// at (2, 6) keeping its aspect when larger; a smaller metafile is enlarged
// to the box, a smaller bitmap drawn at its own size in the middle.
CRect ThumbnailPlacement(int w, int h, bool metafile);

// The caption of a cell: the name, or as much of it as fits width with
// "..." after it, cut by whole characters.
CString CutCaption(const CString& name, int width, const std::function<int(const CString&)>& measure);

// The cell a key moves the selection to from index among count cells, -1
// when the key moves nothing (or the target does not exist).
int ThumbnailKeyTarget(int key, int index, int count);

// The image class a file's name asks for (by its last four characters); NULL
// for an ending no reader serves.
std::unique_ptr<CBaseImage> MakeThumbnailImage(const CString& path);

struct ThumbItem {
    bool rendered = false;
    CString name;
    CPainWnd* cell = nullptr;
    int index = 0;
    QImage thumbnail;
    std::unique_ptr<CBaseImage> image;
    CToolTipCtrlEx* tooltip = nullptr;
    bool selected = false;
    bool painting = false;

    ThumbItem();
    ~ThumbItem();
};

class COwnerDrawListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit COwnerDrawListBox(QWidget* parent = nullptr);
    ~COwnerDrawListBox() override;

    void SetExplorer(QFileDialog* explorer) { m_pExplorer = explorer; }
    void SetFolder(const CString& folder) { m_strFolder = folder; }
    const CString& GetFolder() const { return m_strFolder; }
    // Empties the grid.
    void ResetContent();
    void AddThumbnail(const char* name);
    // Sets the scroll range for count cells: 0 ... rows, a row per step.
    void SetScrollInfoFor(int count);

    int GetItemCount() const { return int(m_items.size()); }
    ThumbItem* GetItem(int index) const;
    ThumbItem* GetSelectedItem() const { return m_pSelected; }
    ThumbItem* FindItem(const CString& name) const;
    int GetScrollPos() const;
    int GetScrollMax() const;

    // Makes item's row the top row and selects it.
    void ScrollToAndSelect(ThumbItem* item);
    // A click on a cell: select it and put its name into the dialog's file-name box.
    void OnSelectCell(ThumbItem* item);
    // A double click: the dialog opens the cell's file.
    void OnOpenCell(ThumbItem* item);
    void OnVScroll(int code, int thumb = 0);
    BOOL RenderThumbnail(ThumbItem* item);
    void PaintCell(CPainWnd* cell);
    // The caption font, 10 points of the dialog's Japanese face.
    QFont CaptionFont() const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetScrollPos(int pos);
    void SetFileNameEdit(const CString& name);
    void Select(ThumbItem* item);

    QPointer<QFileDialog> m_pExplorer;
    CString m_strFolder;
    std::vector<std::unique_ptr<ThumbItem>> m_items;
    ThumbItem* m_pSelected = nullptr;
};

// One cell of the grid.
class CPainWnd : public QWidget {
    Q_OBJECT
public:
    CPainWnd(COwnerDrawListBox* list, ThumbItem* item, QWidget* parent);
    ThumbItem* GetItem() const { return m_pItem; }
    const CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const CString& caption) { m_strCaption = caption; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bOpenOnRelease = false;
    COwnerDrawListBox* m_pList;
    ThumbItem* m_pItem;
    CString m_strCaption;
};
