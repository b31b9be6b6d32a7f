#pragma once

// The palette bar: shown while one of the palette tools is current, it
// offers the categories of that palette in a combo and the object files of
// the chosen category as tiles. One bar serves every palette; which one it
// shows is the palette kind, the id of the palette tool.

#include "app/qelTileDragBar.h"
#include "drawing/model/qelQVTObject.h"

#include <vector>

class CWnd;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class kvoDocument;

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

class qelSymbolToolBar : public qelTileDragBar {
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
    // Writes the shown category's order file and lets go of the tiles,
    // whose pictures live in the document's pool: before the document goes.
    void ReleaseTiles();

    void OnSelectCategory();
    // Tiles of the folder's object files in its listed order; FALSE only for
    // no folder.
    BOOL LoadFolder(const char* folder);
    const char* GetCurrentFolder() const { return m_strCurrentFolder; }
    void ShowControls(unsigned flags);
    // Greys each button whose command nobody on the main window's route
    // runs now; the map palette's 追加 is the bar's own.
    void UpdateCommandButtons();
    // 追加 of the map palette: a picture file becomes a new map part,
    // listed last and selected.
    void OnAddMap();
    // The folder's tiles with the last one selected and scrolled to.
    void ShowFolderSelectingLast(const CString& folder);
    // The favourites palette's menu 379 (with 別の分類へ移動 listing the
    // categories as 1624 + i) and the map palette's 627; the others have none.
    void OnPreviewRightClick(QPoint point) override;
    void FillPaletteMenu(QMenu* menu);
    // A catalogue record dropped onto the tiles becomes a part of the chosen
    // category, asking before it replaces one of the same name.
    void OnExplorerDrop(const QByteArray& data, QPoint point) override;

    int GetPaletteKind() const override { return m_nPaletteKind; }

    // The floor-plan palette (kind 1023). The tiles are the plan's pictures;
    // FALSE only for no folder.
    BOOL LoadFloorPlans(const char* folder);
    BOOL LoadFloorPlanObject(const char* path, qelQVTObject** out, kvoDocument* document);
    // New plan (33027, the navigation palette's 新規作成), with a message
    // when the floor-plan program cannot start.
    void OnStartFloorPlanEditor() override;
    // Runs the floor-plan program and waits for it, the main window hidden
    // meanwhile; a new plan it saved is selected and reported to the
    // cloud-share program.
    BOOL LaunchFloorPlanEditor(BOOL bNew, CString& workFile);
    // The cloud-share program changed plans: the list is read again.
    void RefreshFloorPlans() override;
    void OnEditFloorPlan();
    void OnCopyAndEditFloorPlan();
    void OnDeleteFloorPlan();
    void OnSortFloorPlans();
    void OnExportFloorPlan();
    void OnImportFloorPlan();
    BOOL IsOnlyDefault() const { return m_bOnlyDefault; }

    QComboBox* GetCategoryCombo() const { return m_pCombo; }
    const CString& GetRootFolder() const { return m_strRootFolder; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A plan dragged from the floor-plan palette takes the program's symbol scale.
    void PrepareDragged(kvoGraphicObject* object) override;
    // Picture-palette symbols are marked; a plan larger than the page comes in at 35 % of it.
    void PlaceDropped(kvoPaper* page, kvoGraphicObject* copy, const CPoint& at) override;

private:
    void ScanCategories(const CString& root);
    // Tiles of the selected category, laid out and the first selected.
    void FillSelected();
    // The picture and PDF buttons drawn from the program's pictures.
    void UsePictureButtons();
    // The floor-plan palette's own controls, their buttons connected.
    void CreateFloorPlanControls();
    // PreparedBy and HousingAddress of the plan's vorlan.ini in box 1566.
    void ShowPlanInformation(const CString& folder);
    // The plan the floor-plan program handed over, then the one selected in
    // the view, becomes the remembered plan.
    void TakeHandedOverPlan();
    // Selects a plan by name as the remembered one; FALSE when not listed.
    BOOL RememberPlan(const CString& name);
    CString SelectedPlanName() const;
    // The plan folder root + name.
    CString PlanFolder(const CString& name) const;
    // The only-default state greys the plan buttons.
    void UpdateFloorPlanButtons();

    QWidget* m_pPlaceholder = nullptr;
    QComboBox* m_pCombo = nullptr;
    // Shown disabled in place of the combo while only the sample plan exists.
    QComboBox* m_pEmptyCombo = nullptr;
    BOOL m_bOnlyDefault = FALSE;
    CString m_strRootFolder;
    CString m_strCurrentFolder;
    int m_nPaletteKind = 3009;
};

// The plan folders under the floor-plan root in the palette's order: by
// name in code-page order (selectSort 0) or newest first (1), reversed for
// sortType 1. "_DEFAULT_" is listed only when it is the only plan, which
// sets onlyDefault.
std::vector<CString> ListFloorPlanNames(const CString& root, int selectSort, int sortType, BOOL* onlyDefault);
// The floor-plan program: InstallDir + "Vorlan/Program/fvorlan"; empty
// without an installation folder.
CString FloorPlanProgramPath();

// Gives the owner of the bars the maker of the palette bar's rows.
void RegisterSymbolToolBar();

// The bar shown now when it is the palette bar, as the drawing library
// passes windows; NULL otherwise.
CWnd* CurrentPaletteBar();

// The palette services with the palette bar's answers: whether a window is
// the palette bar, its palette, its tiles' window on the screen and its
// chosen category.
class qelPaletteBarServices : public qelFloorPlanServices {
public:
    BOOL IsSymbolToolBar(CWnd* bar) override;
    int GetPaletteToolId(CWnd* bar) override;
    BOOL GetPreviewWindow(CWnd* bar, BOOL* visible, RECT* client) override;
    int GetCategorySelection(CWnd* bar) override;
};
