#pragma once

// The template list pages of the start screen: eight tiles at a time with
// captions, their thumbnails read in the background, "決定" or a
// double-click starting a flyer from the selected template.
//
// dlgMainmenuTab1 itself is the own-template page "MYテンプレートから作成":
// the templates the user saved, captioned by their file names, with "削除".
// The gallery (dlgMainmenuTab1Ex) is the same page in gallery mode.

#include "library/dlgMainMenu.h"
#include "library/dlgMainmenuTemplateList.h"

#include <vector>

class CDibWnd;
class CImageButtonEx;
class QLabel;
class QScrollBar;

// The caption of a template: own templates show name and extension; the
// gallery drops the extension and a leading three-digit ordering number.
CString TemplateCaption(const CString& path, BOOL ownTemplate);

class dlgMainmenuTab1 : public dlgMainmenuPage {
    Q_OBJECT
public:
    static constexpr int kTiles = 8;

    dlgMainmenuTab1(dlgMainMenu* screen, dlgMainMenuHost* app);
    ~dlgMainmenuTab1() override;

    // Starts the thumbnails; the screen calls it once the page is made.
    virtual void LoadTemplates();
    void FillTiles(int page);
    void SelectTile(int k);
    void OnIdleThumbnail();
    void OnDecide();
    void OnDelete();
    // A step of the scroll bar: -1 up, +1 down, or a position.
    void ScrollTo(int page);
    void OnTileDoubleClicked(int k);

    void PrepareToGo() override { m_list.StopThumbnailWorker(); }
    void OnEnter() override { OnDecide(); }
    void FocusFirst() override;
    void EnableWork(bool enable) override;

    BOOL IsOwnTemplateMode() const { return m_nOwnTemplate; }
    CString GetFolder() const { return m_strFolder; }
    const dlgMainmenuTemplateList& GetList() const { return m_list; }
    // The entries the tiles page through: the whole list for own templates,
    // those that pass the filter in the gallery.
    int GetShownCount() const { return int(m_shown.size()); }
    const CString& GetShownPath(int j) const { return m_list.GetPath(m_shown[size_t(j)]); }
    int GetCurrentPageNumber() const { return m_nCurrentPage; }
    int GetPageCount() const { return (GetShownCount() + kTiles - 1) / kTiles; }
    const CString& GetSelectedPath() const { return m_strSelectedPath; }
    CDibWnd* GetTile(int k) const { return m_tiles[k]; }
    QLabel* GetCaption(int k) const { return m_captions[k]; }
    QScrollBar* GetScrollBar() const { return m_pScroll; }

protected:
    // The gallery's constructor: the page builds its list itself.
    dlgMainmenuTab1(dlgMainMenu* screen, dlgMainMenuHost* app, UINT dialogId, const CString& folder,
                    const QRect& decidePlace, const QRect& deletePlace);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The full list anew from the folder; every entry shown.
    BOOL BuildList();
    // The shown entries have changed: scroll bar, page 0, tile 0.
    void ShowFromPageZero();
    // The first shown entry from the current page on still without its
    // thumbnail, then (gallery) the first of the whole list.
    void StartNextThumbnail();
    // "決定" only while a shown template is selected.
    void UpdateDecide();
    void PaintGridFrame(QPainter& p);

    BOOL m_nOwnTemplate = TRUE;
    CString m_strFolder;
    dlgMainmenuTemplateList m_list;
    // Full-list indexes of the shown entries, in full-list order.
    std::vector<int> m_shown;
    std::unique_ptr<CBaseImage> m_placeholder;
    int m_nCurrentPage = 0;
    CString m_strSelectedPath;
    bool m_bWorkEnabled = true;
    CDibWnd* m_tiles[kTiles] = {};
    QLabel* m_captions[kTiles] = {};
    QScrollBar* m_pScroll = nullptr;
    QWidget* m_pGrid = nullptr;
    CImageButtonEx* m_pDecide = nullptr;
    CImageButtonEx* m_pDelete = nullptr;

private:
    void Construct(const QRect& decidePlace, const QRect& deletePlace);
    void Rebuild();
    void ConfigureScrollBar();
    int TilesShown() const;
};
