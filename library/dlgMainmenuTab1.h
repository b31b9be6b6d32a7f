#pragma once

// The own-template page "MYテンプレートから作成": the templates the user
// saved, eight tiles at a time with their file names, their thumbnails read
// in the background. "決定" or a double-click starts a flyer from the
// selected one; "削除" deletes it after asking.

#include "library/dlgMainMenu.h"
#include "library/dlgMainmenuTemplateList.h"

class CDibWnd;
class CImageButtonEx;
class QLabel;
class QScrollBar;

class dlgMainmenuTab1 : public dlgMainmenuPage {
    Q_OBJECT
public:
    static constexpr int kTiles = 8;

    dlgMainmenuTab1(dlgMainMenu* screen, dlgMainMenuHost* app);
    ~dlgMainmenuTab1() override;

    // Starts the thumbnails; the screen calls it once the page is made.
    void LoadTemplates();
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

    CString GetFolder() const { return m_strFolder; }
    const dlgMainmenuTemplateList& GetList() const { return m_list; }
    int GetCurrentPageNumber() const { return m_nCurrentPage; }
    int GetPageCount() const { return (m_list.GetCount() + kTiles - 1) / kTiles; }
    const CString& GetSelectedPath() const { return m_strSelectedPath; }
    CDibWnd* GetTile(int k) const { return m_tiles[k]; }
    QLabel* GetCaption(int k) const { return m_captions[k]; }
    QScrollBar* GetScrollBar() const { return m_pScroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Rebuild();
    void ConfigureScrollBar();
    int TilesShown() const;

    CString m_strFolder;
    dlgMainmenuTemplateList m_list;
    std::unique_ptr<CBaseImage> m_placeholder;
    int m_nCurrentPage = 0;
    CString m_strSelectedPath;
    CDibWnd* m_tiles[kTiles] = {};
    QLabel* m_captions[kTiles] = {};
    QScrollBar* m_pScroll = nullptr;
    QWidget* m_pGrid = nullptr;
    CImageButtonEx* m_pDecide = nullptr;
    CImageButtonEx* m_pDelete = nullptr;
};
