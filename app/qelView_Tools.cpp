// The view's commands that choose what the mouse does next: the drawing
// tools, the selection, rotation and vertex modes and the palettes of
// ready-made parts, each with the update handler that ticks the active one;
// and the view's settings commands and the few that open other parts of the
// program.
#include "app/qelView.h"

#include "app/qelApp.h"
#include "app/qelAutoSaveDialog.h"
#include "app/qelGridDialog.h"
#include "app/qelOutputSettingsDialogs.h"
#include "app/qelProductData.h"
#include "app/qelPaperFormDialog.h"
#include "controls/CDibToolBar.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoRect.h"
#include "drawing/view/kvo2DBannerTool.h"
#include "drawing/view/kvoBalloonTool.h"
#include "drawing/view/kvoEllipseTool.h"
#include "drawing/view/kvoInsertVertexTool.h"
#include "drawing/view/kvoLineTextTool.h"
#include "drawing/view/kvoLineTool.h"
#include "drawing/view/kvoPolyLineTool.h"
#include "drawing/view/kvoPolygonTool.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoRotateTool.h"
#include "drawing/view/kvoRoundRectTool.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoShapeTool.h"
#include "drawing/view/kvoStepTool.h"
#include "drawing/view/kvoTextTool.h"
#include "drawing/view/kvoVertexTool.h"
#include "platform/system/Profile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelSelectToolBar.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/ViewToolIds.h"
#include "resources/navi/NaviIds.h"
#include "resources/view/ViewIds.h"

#include <cstring>
#include <iterator>
#include <memory>

namespace {

using MakeTool = kvoMouseTool* (*)(kvoView*);

template <class Tool>
kvoMouseTool* Make(kvoView* view)
{
    return new Tool(view);
}

template <int body>
kvoMouseTool* MakeBalloon(kvoView* view)
{
    return new kvoBalloonTool(view, body);
}

// The optional steps of a tool or palette command.
enum Step : unsigned {
    kFocus = 1,
    kDeselect = 2,
    kRemember = 4,
    kBarUpdate = 8,
    kRedraw = 16,
    kPicker = 32,      // the navigation palette's shape picker marks the command
    kNaviReset = 64,   // the navigation palette's mode and picker cleared
    kModified = 128,
    kWait = 256,       // the wait cursor while the tool is built
    kSwitchPalette = 512,
};
constexpr unsigned kDrawingTool = kFocus | kDeselect | kRemember | kBarUpdate | kRedraw | kPicker;

struct ToolCommand {
    UINT id;
    int toolId;
    MakeTool make;
    unsigned steps;
};

const ToolCommand kToolCommands[] = {
    {ID_TOOL_SELECT, KVO_TOOL_SELECT, &NewSelectTool, kFocus | kRemember | kBarUpdate | kRedraw | kNaviReset},
    {ID_TOOL_LINE, KVO_TOOL_LINE, &Make<kvoLineTool>, kDrawingTool},
    {ID_TOOL_RECT, KVO_TOOL_RECT, &Make<kvoRectTool>, kDrawingTool},
    {ID_TOOL_ROUNDRECT, KVO_TOOL_ROUND_RECT, &Make<kvoRoundRectTool>, kDrawingTool},
    {ID_TOOL_ELLIPSE, KVO_TOOL_ELLIPSE, &Make<kvoEllipseTool>, kDrawingTool},
    {ID_TOOL_PIE, KVO_TOOL_STEP, &Make<kvoPieTool>, kDrawingTool},
    {ID_TOOL_CHORD, KVO_TOOL_CHORD, &Make<kvoChordTool>, kDrawingTool | kWait},
    {ID_TOOL_ARC, KVO_TOOL_ARC, &Make<kvoArcTool>, kDrawingTool},
    {ID_TOOL_TEXT, KVO_TOOL_TEXT, &Make<kvoTextTool>, kDrawingTool | kModified},
    {ID_TOOL_BANNER, KVO_TOOL_BANNER, &Make<kvo2DBannerTool>, kDrawingTool},
    {ID_TOOL_POLYLINE, KVO_TOOL_POLYLINE, &Make<kvoPolyLineTool>, kDrawingTool},
    {ID_TOOL_POLYGON, KVO_TOOL_POLYGON, &Make<kvoPolygonTool>, kDrawingTool},
    {ID_TOOL_LINETEXT, KVO_TOOL_LINE_TEXT, &Make<kvoLineTextTool>, kDrawingTool},
    {ID_TOOL_BALLOON_RECT, KVO_TOOL_BALLOON_RECT, &MakeBalloon<3>, kDeselect | kBarUpdate | kRedraw},
    {ID_TOOL_BALLOON_ROUNDRECT, KVO_TOOL_BALLOON_ROUND_RECT, &MakeBalloon<0x10803>, kDeselect | kBarUpdate | kRedraw},
    {ID_TOOL_BALLOON_ELLIPSE, KVO_TOOL_BALLOON_ELLIPSE, &MakeBalloon<0x11003>, kDeselect | kBarUpdate | kRedraw},
    // These work on what is selected, so the selection stays.
    {ID_TOOL_VERTEX, KVO_TOOL_VERTEX, &Make<kvoVertexTool>, kRedraw},
    {ID_TOOL_INSERT_VERTEX, KVO_TOOL_INSERT_VERTEX, &Make<kvoInsertVertexTool>, 0},
    {ID_TOOL_ROTATE, KVO_TOOL_ROTATE, &Make<kvoRotateTool>, 0},
};

// The palettes: each keeps its insert tool while it stays the current one.
struct PaletteCommand {
    UINT id;
    int toolId;
    MakeTool make;
    unsigned steps;
    UINT naviButton;        // 0: none pressed
    const char* tickedUnder; // the property bar class under which it is ticked; NULL: never
};

constexpr unsigned kPalette = kBarUpdate | kRedraw | kSwitchPalette;
const char* const kSymbolBar = "qelSymbolToolBar";

const PaletteCommand kPaletteCommands[] = {
    {ID_NAVI_PICTURE_PALETTE, KVO_TOOL_SHAPE, &Make<kvoShapeTool>, kPalette | kFocus | kDeselect, IDC_NAVI_PICTURES, kSymbolBar},
    {ID_SYMBOL_PALETTE, KVO_TOOL_SYMBOL, &Make<kvoSymbolTool>, kPalette | kDeselect | kRemember, 0, kSymbolBar},
    {ID_NAVI_FAVOURITES_PALETTE, KVO_TOOL_FAVORITE, &Make<kvoFavoriteTool>, kPalette | kFocus | kRemember, IDC_NAVI_FAVOURITES, kSymbolBar},
    {ID_NAVI_MAP_PALETTE, KVO_TOOL_MAP, &Make<kvoMapTool>, kPalette | kFocus | kRemember, IDC_NAVI_MAPS, kSymbolBar},
    {ID_NAVI_PORTRAIT_PALETTE, KVO_TOOL_PORTRAIT, &Make<kvoLikenessTool>, kPalette | kFocus | kRemember, IDC_NAVI_PORTRAITS, kSymbolBar},
    {ID_NAVI_COMPANY_PALETTE, KVO_TOOL_COMPANY, &Make<kvoCompanyTool>, kPalette | kFocus | kRemember, IDC_NAVI_COMPANY, kSymbolBar},
    {ID_TOOL_FLOORPLAN, KVO_TOOL_FLOOR_PLAN, &Make<kvoVorlanzuTool>, kPalette | kFocus | kRemember, 0, kSymbolBar},
    {ID_FLOORPLAN_PALETTE, KVO_TOOL_FLOOR_PLAN, &Make<kvoVorlanzuTool>, kPalette | kFocus | kRemember, IDC_NAVI_FLOORPLAN, kSymbolBar},
    {ID_PERSPECTIVE_PALETTE, KVO_TOOL_PERSPECTIVE, &Make<kvoPerszuTool>, kPalette | kDeselect | kRemember, 0, "qelPerszuToolBar"},
    {ID_REDRAW_PERSPECTIVE, KVO_TOOL_PERSPECTIVE, &Make<kvoPerszuTool>, kPalette | kDeselect | kRemember, 0, nullptr},
    {ID_PRODUCT_IMAGE, KVO_TOOL_PARTS, &Make<kvoPartsTool>, kPalette | kDeselect | kRemember, 0, "qelPartsToolBar"},
    {ID_TOOL_NEW_DOC, KVO_TOOL_NEW_DOC, &Make<kvoNewDocTool>, kBarUpdate | kRedraw | kDeselect | kRemember, 0, nullptr},
    {ID_TOOL_INSERT_IMAGE, KVO_TOOL_INSERT_IMAGE, &Make<kvoInsertImageTool>, kBarUpdate | kRedraw | kDeselect | kRemember, 0, nullptr},
};

// The picture tool that the picture button would tick; no command makes it.
constexpr int kPictureToolId = 3013;

// The drop-down group buttons and the tools each stands for.
struct ToolGroup {
    UINT id;
    int tools[3];
};
const ToolGroup kToolGroups[] = {
    {ID_TOOL_GROUP_RECT, {KVO_TOOL_RECT, KVO_TOOL_ELLIPSE, KVO_TOOL_ROUND_RECT}},
    {ID_TOOL_GROUP_ARC, {KVO_TOOL_ARC, KVO_TOOL_CHORD, KVO_TOOL_STEP}},
    {ID_TOOL_BALLOON_GROUP, {KVO_TOOL_BALLOON_RECT, KVO_TOOL_BALLOON_ROUND_RECT, KVO_TOOL_BALLOON_ELLIPSE}},
};

// Vertex edit and vertex insert ask the object whether it takes them.
constexpr int kEditModeVertex = 9;
constexpr int kEditModeInsertVertex = 10;

// The share settings of the cloud link: "Share/Tolbreck Brinkelt3.ini" under
// the common data root, read afresh on every ask.
BOOL ShareFolderOpen()
{
    const qelApp* app = AfxGetApp();
    if (!app || app->m_strCommonDataRoot.IsEmpty())
        return FALSE;
    CString path = app->m_strCommonDataRoot;
    if (path.Right(1) != "/")
        path += "/";
    path += "Share/";
    path += kSettingsFileName;
    return GetPrivateProfileInt("Cloud", "OpenFolder", 0, path) != 0;
}

qelAppServices* CloudLink()
{
    qelApp* app = AfxGetApp();
    return app ? &app->Services() : nullptr;
}

} // namespace

void qelView::UpdateToolCheck(CCmdUI* ui, BOOL check, BOOL radio)
{
    // A button of a bitmap tool bar is latched by its bar; the entry's
    // control may be the bar itself or one of its buttons.
    if (auto* control = static_cast<QObject*>(ui->m_pOther)) {
        auto* bar = qobject_cast<CDibToolBar*>(control);
        if (!bar && control->parent())
            bar = qobject_cast<CDibToolBar*>(control->parent());
        if (bar) {
            bar->SetButtonCheck(ui->m_nID, check);
            return;
        }
    }
    if (radio)
        ui->SetRadio(check);
    else
        ui->SetCheck(check ? 1 : 0);
}

BOOL qelView::IsCurrentBar(const char* className)
{
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    qelDialogBar* bar = bars ? bars->GetCurrentBar() : nullptr;
    return bar && className && std::strcmp(bar->GetClassName(), className) == 0;
}

void qelView::MapToolCommands()
{
    for (size_t row = 0; row < std::size(kToolCommands); ++row) {
        const ToolCommand& c = kToolCommands[row];
        MapCommand(c.id, [this, row](UINT) { RunToolCommand(row); });
    }
    for (const PaletteCommand& p : kPaletteCommands)
        MapCommand(p.id, [this](UINT id) { RunPaletteCommand(id); });
    MapCommand(ID_ROTATE_MODE, [this](UINT) { OnRotateMode(); });

    // The drawing tools, the selection and the balloons tick when current.
    for (const ToolCommand& c : kToolCommands) {
        if (c.id == ID_TOOL_VERTEX || c.id == ID_TOOL_INSERT_VERTEX || c.id == ID_TOOL_ROTATE)
            continue;
        const int toolId = c.toolId;
        MapUpdate(c.id, [this, toolId](CCmdUI* ui) {
            ui->Enable(TRUE);
            UpdateToolCheck(ui, GetCurrentToolId() == toolId, FALSE);
        });
    }
    // Rotation and the vertex modes want a selection that takes them; a
    // ticked entry stays as it is, so that the mode can be left again.
    MapUpdate(ID_ROTATE_MODE, [this](CCmdUI* ui) {
        const BOOL on = GetCurrentToolId() == KVO_TOOL_ROTATE;
        UpdateToolCheck(ui, on, FALSE);
        if (on)
            return;
        BOOL any = FALSE;
        for (kvoGraphicObject* o : SelectedNow())
            any = any || !o->IsTextContainer();
        ui->Enable(any);
    });
    MapUpdate(ID_TOOL_ROTATE, [this](CCmdUI* ui) {
        const std::vector<kvoGraphicObject*> selection = SelectedNow();
        BOOL all = !selection.empty();
        for (kvoGraphicObject* o : selection)
            all = all && !o->HasFlags(KVO_LOCKED) && !o->IsTextContainer();
        ui->Enable(all);
    });
    const std::pair<UINT, int> vertexModes[] = {{ID_TOOL_VERTEX, kEditModeVertex},
                                                {ID_TOOL_INSERT_VERTEX, kEditModeInsertVertex}};
    for (const auto& [id, mode] : vertexModes) {
        const int toolId = id == ID_TOOL_VERTEX ? KVO_TOOL_VERTEX : KVO_TOOL_INSERT_VERTEX;
        MapUpdate(id, [this, toolId, mode](CCmdUI* ui) {
            const BOOL on = GetCurrentToolId() == toolId;
            UpdateToolCheck(ui, on, FALSE);
            if (on)
                return;
            const std::vector<kvoGraphicObject*> selection = SelectedNow();
            BOOL all = !selection.empty();
            for (kvoGraphicObject* o : selection)
                all = all && o->CanEditMode(mode);
            ui->Enable(all);
        });
    }
    for (const ToolGroup& g : kToolGroups)
        MapUpdate(g.id, [this, g](CCmdUI* ui) {
            const int current = GetCurrentToolId();
            ui->Enable(TRUE);
            UpdateToolCheck(ui, current != 0 && (current == g.tools[0] || current == g.tools[1] || current == g.tools[2]),
                            FALSE);
        });
    MapUpdate(ID_TOOL_PICTURE, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        UpdateToolCheck(ui, GetCurrentToolId() == kPictureToolId, FALSE);
    });
    // A palette is ticked only while its own property bar is up.
    for (const PaletteCommand& p : kPaletteCommands) {
        if (!p.tickedUnder)
            continue;
        const int toolId = p.toolId;
        const char* bar = p.tickedUnder;
        MapUpdate(p.id, [this, toolId, bar](CCmdUI* ui) {
            ui->Enable(TRUE);
            UpdateToolCheck(ui, IsCurrentBar(bar) && GetCurrentToolId() == toolId, FALSE);
        });
    }

    // The text-shape tools, the alignment bar's button and the two-colour
    // print have no handler here: with nobody to run them they stay grey.
}

void qelView::RunToolCommand(size_t row)
{
    const ToolCommand& c = kToolCommands[row];
    if (c.steps & kFocus)
        setFocus();
    if (c.steps & kDeselect)
        DeselectAll();
    kvoMouseTool* old = GetCurrentTool();
    if (c.steps & kRemember) {
        SetLastToolCommandId(ToolCommandId(old));
        // Coming back from no tool at all, "make again" draws rectangles.
        if (c.id == ID_TOOL_SELECT && !old)
            SetLastToolCommandId(ID_TOOL_RECT);
    }
    {
        // The old tool goes first: its destructor still talks to the view,
        // and the new one sets the view's drag mode.
        std::unique_ptr<CWaitCursor> wait(c.steps & kWait ? new CWaitCursor : nullptr);
        SetCurrentTool(nullptr);
        SetCurrentTool(c.make(this));
    }
    if (kvoPaper* page = GetCurrentPage())
        page->SetToolMode(c.toolId);
    if (c.steps & kModified)
        SetModifiedFlag(TRUE);
    if (c.steps & kBarUpdate)
        m_pHost->ShowPropertyBar();
    if (c.steps & kRedraw)
        Redraw();
    if (c.steps & kPicker)
        m_pHost->SetNaviGraphicsTool(int(c.id));
    if (c.steps & kNaviReset)
        m_pHost->ResetNaviSelection();
}

void qelView::RunPaletteCommand(UINT id)
{
    const PaletteCommand* found = nullptr;
    for (const PaletteCommand& p : kPaletteCommands)
        if (p.id == id)
            found = &p;
    if (!found)
        return;
    const PaletteCommand& c = *found;
    if (c.steps & kFocus)
        setFocus();
    if (c.steps & kDeselect)
        DeselectAll();
    if (c.steps & kRemember)
        SetLastToolCommandId(ToolCommandId(GetCurrentTool()));
    // Choosing the open palette again keeps its tool, and with it an
    // insertion in progress.
    if (!GetCurrentTool() || GetCurrentToolId() != c.toolId) {
        SetCurrentTool(nullptr);
        SetCurrentTool(c.make(this));
    }
    if (kvoPaper* page = GetCurrentPage())
        page->SetToolMode(c.toolId);
    m_pHost->ShowPropertyBar();
    Redraw();
    if (c.steps & kSwitchPalette) {
        kvoPropertyBarServices* bars = GetPropertyBarServices();
        m_pPaletteBar = bars ? bars->GetCurrentBar() : nullptr;
        if (bars && IsCurrentBar(kSymbolBar))
            bars->SwitchPalette(c.toolId);
    }
    if (c.naviButton)
        m_pHost->PressNaviButton(c.naviButton);
}

void qelView::OnRotateMode()
{
    const BOOL leaving = GetCurrentToolId() == KVO_TOOL_ROTATE;
    SetCurrentTool(nullptr);
    SetCurrentTool(leaving ? NewSelectTool(this) : new kvoRotateTool(this));
    if (kvoPaper* page = GetCurrentPage())
        page->SetToolMode(leaving ? KVO_TOOL_SELECT : KVO_TOOL_ROTATE);
    if (leaving)
        m_pHost->ShowPropertyBar();
    Redraw();
}

void qelView::MapSettingsCommands()
{
    // Entries that open another part of the program after their palette.
    MapCommand(ID_NEW_FLOORPLAN, [this](UINT) {
        RunPaletteCommand(ID_FLOORPLAN_PALETTE);
        if (IsCurrentBar(kSymbolBar))
            GetPropertyBarServices()->StartFloorPlanEditor();
    });
    MapCommand(ID_START_MAP_PROGRAM, [this](UINT) {
        RunPaletteCommand(ID_NAVI_MAP_PALETTE);
        m_pHost->OnMapProgram();
    });
    MapCommand(ID_COMPANY_INFO_EDIT, [this](UINT) {
        RunPaletteCommand(ID_NAVI_COMPANY_PALETTE);
        m_pHost->OnCompanyInfo();
    });
    MapUpdate(ID_NEW_FLOORPLAN, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdate(ID_START_MAP_PROGRAM, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapUpdate(ID_COMPANY_INFO_EDIT, [](CCmdUI* ui) { ui->Enable(TRUE); });

    // The cloud share.
    MapCommand(ID_SHARE_SETTINGS, [](UINT) {
        if (qelAppServices* link = CloudLink())
            link->FirstLogin(FALSE);
    });
    MapUpdate(ID_SHARE_SETTINGS, [](CCmdUI* ui) { ui->Enable(TRUE); });
    MapCommand(ID_SHARE_RESET, [](UINT) {
        if (qelAppServices* link = CloudLink())
            link->RequestNimbrelLeaveGroup();
    });
    MapCommand(ID_SHARE_STATUS, [](UINT) {
        if (qelAppServices* link = CloudLink())
            link->OpenSyncErrorList();
    });
    for (UINT id : {ID_SHARE_RESET, ID_SHARE_STATUS})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(ShareFolderOpen()); });
    MapCommand(ID_SHARE_UPDATE, [](UINT) {
        if (qelAppServices* link = CloudLink())
            link->RequestNimbrelUpdate();
    });
    MapUpdate(ID_SHARE_UPDATE, [](CCmdUI* ui) {
        qelAppServices* link = CloudLink();
        ui->Enable(link && link->HasWaitingUpdates());
    });

    // No object server exists on this system: its entries stay grey.
    for (UINT id : {ID_OLE_EDIT, ID_INSERT_OLE_OBJECT, ID_PASTE_SPECIAL})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(FALSE); });

    MapCommand(ID_PREVIEW_PRINT, [this](UINT) {
        setFocus();
        OnFilePrintPreview();
    });
    MapCommand(ID_PRINTABLE_AREA, [this](UINT) {
        kvoCanvas* canvas = GetCanvas();
        if (!canvas)
            return;
        const BOOL on = !(canvas->GetFlags() & KVO_CANVAS_PRINTABLE_AREA);
        canvas->SetFlags(on ? canvas->GetFlags() | KVO_CANVAS_PRINTABLE_AREA
                            : canvas->GetFlags() & ~KVO_CANVAS_PRINTABLE_AREA);
        if (qelApp* app = AfxGetApp())
            app->m_nDrawArea = on ? 1 : 0;
        Redraw();
    });
    MapUpdate(ID_PRINTABLE_AREA, [this](CCmdUI* ui) {
        kvoCanvas* canvas = GetCanvas();
        ui->Enable(canvas != nullptr);
        UpdateToolCheck(ui, canvas && (canvas->GetFlags() & KVO_CANVAS_PRINTABLE_AREA), FALSE);
    });
    MapCommand(ID_OTHER_SETTINGS, [this](UINT) {
        setFocus();
        qelApp* app = AfxGetApp();
        if (!app)
            return;
        CSETOTHERDlg dialog(this);
        dialog.m_dwDIOLDMode = app->m_dwDIOLDMode;
        dialog.m_dwDIPRINTMode = app->m_dwDIPRINTMode;
        if (dialog.DoModal() != IDOK)
            return;
        app->m_dwDIOLDMode = dialog.m_dwDIOLDMode;
        app->m_dwDIPRINTMode = dialog.m_dwDIPRINTMode;
        app->SaveOtherSettings();
    });

    // The settings dialogs.
    MapCommand(ID_GRID_SETTINGS, [this](UINT) {
        setFocus();
        qelGridDialog dialog(this);
        dialog.SetView(this);
        dialog.DoModal();
    });
    MapCommand(ID_AUTOSAVE_SETTINGS, [this](UINT) {
        setFocus();
        qelApp* app = AfxGetApp();
        if (!app)
            return;
        m_pHost->KillAutoSaveTimer();
        qelAutoSaveDialog dialog(this);
        dialog.SetInterval(app->m_nAutoSaveInterval);
        dialog.SetFolderOption(app->m_bRememberFolders ? 1 : 0);
        if (RunDialog(&dialog) == IDOK) {
            app->m_bRememberFolders = dialog.GetFolderOption();
            app->m_nAutoSaveInterval = dialog.GetInterval();
            app->SaveEnvironmentSettings();
        }
        // Cancel too: the timer was stopped for the dialog only.
        if (app->m_nAutoSaveInterval > 0)
            m_pHost->StartAutoSaveTimer(app->m_nAutoSaveInterval);
    });
    MapCommand(ID_PRINT_POSITION, [this](UINT) {
        setFocus();
        qelApp* app = AfxGetApp();
        if (!app)
            return;
        qelPrintPosDialog dialog(this);
        dialog.SetOffset(app->m_nPrintOffsetX, app->m_nPrintOffsetY);
        if (dialog.DoModal() != IDOK)
            return;
        dialog.GetOffset(&app->m_nPrintOffsetX, &app->m_nPrintOffsetY);
        SetPrintPositionOffset(CPoint(app->m_nPrintOffsetX, app->m_nPrintOffsetY));
    });
    // No menu entry sends it: the explorer's set-up calls it.
    MapCommand(ID_DATA_DROP_SETTINGS, [this](UINT) { RunProductDataSettings(this); });
    MapUpdate(ID_DATA_DROP_SETTINGS, [](CCmdUI* ui) { ui->Enable(GetProductDataLayout() != nullptr); });
    MapCommand(ID_PAPER_SETTINGS, [this](UINT) {
        setFocus();
        qelPaperFormDialog dialog(this);
        dialog.SetView(this);
        if (!dialog.Initialize() || RunDialog(&dialog) != IDOK)
            return;
        // The dialog has applied the paper itself.
        SetModifiedFlag(TRUE);
        if (kvoPropertyBarServices* bars = GetPropertyBarServices())
            if (auto* select = dynamic_cast<qelSelectToolBar*>(bars->GetCurrentBar()))
                select->UpdateDocumentInfo();
    });
}
