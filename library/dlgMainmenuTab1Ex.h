#pragma once

// The gallery page "テンプレートから作成": the ready-made templates of the
// common data folder's "サンプル", narrowed by category, paper size and
// selling point as the filter file "絞込み/search.hdb" says. "決定" or a
// double-click starts a flyer from the selected one.

#include "library/dlgMainmenuGalleryFilter.h"
#include "library/dlgMainmenuTab1.h"

class QComboBox;

class dlgMainmenuTab1Ex : public dlgMainmenuTab1 {
    Q_OBJECT
public:
    dlgMainmenuTab1Ex(dlgMainMenu* screen, dlgMainMenuHost* app);

    // Lists the folder; with templates, the filter is applied and the first
    // page shown. The screen calls it once the page is made.
    void LoadTemplates() override;
    BOOL LoadFilterFile();
    BOOL PassesFilter(const char* path) const;
    void ApplyFilter();
    void OnCategoryChanged();
    void OnSizeChanged();
    void OnAppealChanged();

    int GetFilterMask() const { return m_nFilterMask; }
    const GalleryFlags& GetFlags() const { return m_flags; }
    QComboBox* GetCategoryList() const { return m_pCategory; }
    QComboBox* GetSizeList() const { return m_pSize; }
    QComboBox* GetAppealList() const { return m_pAppeal; }
    QWidget* GetNothingPicture() const { return m_pNothing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nFilterMask = GALLERY_ALL_BITS;
    BOOL m_bAppealAvailable = TRUE;
    GalleryFlags m_flags;
    QImage m_background;
    QComboBox* m_pCategory = nullptr;
    QComboBox* m_pSize = nullptr;
    QComboBox* m_pAppeal = nullptr;
    QWidget* m_pNothing = nullptr;
};
