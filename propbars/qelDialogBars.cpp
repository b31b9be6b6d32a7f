/*
 * Decides which property bar belongs to the current tool and selection, and keeps one such bar
 * alive in the host's bar area. ShowBar is the centre: it has FindBarForSelection read the view,
 * ChooseBarRow turn that into a row index of the table, and GetBar build the bar of that row, then
 * refreshes or replaces m_pCurrentBar, which this object owns. Create must have stored the host
 * and built the first bar before ShowBar can put up anything. The rest hands resize, palette, text
 * dialog and text input requests on to the current bar, a dialog or the view's input control.
 */
#include "propbars/qelDialogBars.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelAngleToolBars.h"
#include "propbars/qelBalloonToolBars.h"
#include "propbars/qelBannerToolBar.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelButtonToolBars.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelImageToolBar.h"
#include "propbars/qelLineTextToolBar.h"
#include "propbars/qelLineToolBar.h"
#include "propbars/qelPaletteBar.h"
#include "propbars/qelSelectToolBar.h"
#include "propbars/qelShapeToolBars.h"
#include "propbars/qelTextDialog.h"
#include "propbars/qelTextInputCtrl.h"
#include "propbars/qelTextToolBar.h"

#include <QApplication>

#include <cstring>
#include <map>
#include <string>

// Set by Create and cleared by the destructor only while it still points at that object, so
// destroying an older instance leaves a newer one installed.
qelDialogBars* g_pDialogBars = nullptr;

namespace {

// Gives the bar classes one common function pointer type, so the table can hold their makers. The
// caller owns the returned bar.
template <typename Bar>
qelDialogBar* Make()
{
    return new Bar;
}

// Bars that come with later work have no maker yet.
const qelDialogBarEntry kTable[] = {
    {11700, &Make<qelSelectToolBar>, "qelSelectToolBar"},
    {1170, &Make<qelRectToolBar>, "qelRectToolBar"},
    {1171, &Make<qelPolygonToolBar>, "qelPolygonToolBar"},
    {1025, &Make<qelImageToolBar>, "qelImageToolBar"},
    {771, &Make<qelLineToolBar>, "qelLineToolBar"},
    {1035, &Make<qelOleToolBar>, "qelOleToolBar"},
    {1034, &Make<qelMultiToolBar>, "qelMultiToolBar"},
    {771, &Make<qelLineToolBar>, "qelLineToolBar"},
    {1041, &Make<qelGroupToolBar>, "qelGroupToolBar"},
    {664, &Make<qelRoundRectToolBar>, "qelRoundRectToolBar"},
    {675, &Make<qelEllipseToolBar>, "qelEllipseToolBar"},
    {251, &Make<qelChordToolBar>, "qelChordToolBar"},
    {242, &Make<qelTextToolBar>, "qelTextToolBar"},
    {1175, &Make<qelPieToolBar>, "qelPieToolBar"},
    {253, &Make<qelArcToolBar>, "qelArcToolBar"},
    {780, &Make<qelLineTextToolBar>, "qelLineTextToolBar"},
    {275, &Make<qelRectBalloonToolBar>, "qelRectBalloonToolBar"},
    {281, &Make<qelRoundRectBalloonToolBar>, "qelRoundRectBalloonToolBar"},
    {289, &Make<qelBannerToolBar>, "qelBannerToolBar"},
    {337, nullptr, "qelSymbolToolBar"},
    {1336, nullptr, "qelSymbolToolBar"},
    {1337, nullptr, "qelPerszuToolBar"},
    {11702, nullptr, "qelPartsToolBar"},
    {11707, &Make<qelNewDocToolBar>, "qelNewDocToolBar"},
    {11708, &Make<qelInsertImageToolBar>, "qelInsertImageToolBar"},
};

// These are positions in kTable, as are the row numbers in kKindRows, kToolRows and RowOfObject.
// Inserting or moving a table entry shifts them, so new entries belong at the end or every index
// must be changed along with it.
constexpr int kSelectRow = 0;
constexpr int kMultiRow = 6;
constexpr int kSymbolRow = 19;
constexpr UINT kFloorPlanCommand = 93;

constexpr DWORD kKindPolygon = 0x5;
constexpr DWORD kKindBalloon = 0x80005;
constexpr DWORD kKindRoundRect = 0x10803;
constexpr DWORD kKindSymbol = 0x200003;
constexpr DWORD kKindFloorPlan = 0x400043;

// The rows of single kinds that need nothing but the kind word.
struct KindRow {
    DWORD kind;
    int row;
};
// Matched by equality, not by bits: 0x103 and 0x403 both contain the bits of 0x3, yet lead to rows
// 3 and 12 instead of row 1.
const KindRow kKindRows[] = {
    {0x103, 3},     {0xA3, 5},     {0x43, 8},      {0x10803, 9},    {0x3, 1},
    {0x11003, 10},  {0x12003, 11}, {0x403, 12},    {0x14003, 13},   {0x18003, 14},
    {0x40043, 15},  {0x100003, 18}, {0x200003, 0},
};

struct ToolRow {
    int toolId;
    int row;
};
const ToolRow kToolRows[] = {
    {KVO_TOOL_SELECT, 0},      {KVO_TOOL_LINE, 4},        {KVO_TOOL_POLYLINE, 4},
    {KVO_TOOL_POLYGON, 2},     {KVO_TOOL_RECT, 1},        {KVO_TOOL_STEP, 13},
    {KVO_TOOL_ELLIPSE, 10},    {KVO_TOOL_ROUND_RECT, 9},  {KVO_TOOL_TEXT, 12},
    {KVO_TOOL_CHORD, 11},      {KVO_TOOL_ARC, 14},        {KVO_TOOL_LINE_TEXT, 15},
    {KVO_TOOL_BANNER, 18},     {KVO_TOOL_BALLOON_RECT, 16}, {KVO_TOOL_BALLOON_ELLIPSE, 16},
    {KVO_TOOL_BALLOON_ROUND_RECT, 17}, {KVO_TOOL_PERSPECTIVE, 21}, {KVO_TOOL_PARTS, 22},
    {KVO_TOOL_NEW_DOC, 23},    {KVO_TOOL_INSERT_IMAGE, 24},
};

// These tools share row 19; the tool id travels along as paletteKind and tells the one bar what to
// show.
bool IsPaletteTool(int toolId)
{
    switch (toolId) {
    case KVO_TOOL_SYMBOL:
    case KVO_TOOL_FAVORITE:
    case KVO_TOOL_FLOOR_PLAN:
    case KVO_TOOL_MAP:
    case KVO_TOOL_PORTRAIT:
    case KVO_TOOL_COMPANY:
    case KVO_TOOL_SHAPE: return true;
    default: return false;
    }
}

int RowOfTool(int toolId)
{
    for (const ToolRow& t : kToolRows)
        if (t.toolId == toolId)
            return t.row;
    return -1;
}

// The row of one object's kind; -2 when the kind has no row of its own.
int RowOfObject(const qelSelectedKind& o)
{
    // An open polygon takes row 7, whose id 771 and maker are those of the line bar in row 4; a
    // closed one takes row 2.
    if (o.kind == kKindPolygon)
        return o.open ? 7 : 2;
    if (o.kind == kKindBalloon)
        return o.bodyKind == kKindRoundRect ? 17 : 16;
    for (const KindRow& k : kKindRows)
        if (k.kind == o.kind)
            return k.row;
    return -2;
}

void Log(const char* text) { GetShellServices()->WriteLog(text); }

// A local static is built on first use, so a maker can be registered even from another source
// file's static initialiser.
std::map<std::string, qelDialogBar* (*)()>& RegisteredMakers()
{
    static std::map<std::string, qelDialogBar* (*)()> makers;
    return makers;
}

} // namespace

// A null create removes the registration. GetBar consults these makers only for rows whose own
// maker is null, so registering a name that already has one in kTable changes nothing there.
void SetDialogBarMaker(const char* className, qelDialogBar* (*create)())
{
    if (!className)
        return;
    if (create)
        RegisteredMakers()[className] = create;
    else
        RegisteredMakers().erase(className);
}

const qelDialogBarEntry* GetDialogBarTable(int* count)
{
    if (count)
        *count = int(std::size(kTable));
    return kTable;
}

// The order of the tests is the priority: zoom, palette tools, a single object, several objects,
// and last the tool itself. It touches neither view nor bars, so the choice depends on the
// arguments alone.
qelBarChoice ChooseBarRow(int toolId, const std::vector<qelSelectedKind>& selection)
{
    qelBarChoice choice;
    if (toolId == KVO_TOOL_ZOOM) {
        choice.keepCurrent = TRUE;
        return choice;
    }
    if (IsPaletteTool(toolId)) {
        choice.row = kSymbolRow;
        choice.paletteKind = toolId;
        return choice;
    }
    if (selection.size() == 1) {
        if (selection[0].kind == kKindFloorPlan) {
            choice.floorPlanCommand = TRUE;
            return choice;
        }
        // A lone object of a kind without a row yields -1 and so no bar; it does not fall back to
        // the tool's row, unlike several objects of one such kind.
        const int row = RowOfObject(selection[0]);
        choice.row = row >= 0 ? row : -1;
        return choice;
    }
    DWORD reference = selection.empty() ? 0 : selection[0].kind;
    BOOL allSame = TRUE;
    BOOL symbol = FALSE;
    // Once a symbol is met it becomes the reference. A rectangle (0x3) followed by two symbols:
    // the first symbol differs from 0x3 and clears allSame, the second matches but cannot set it
    // again, so the result is mixed with symbol set, row 0. A rectangle and an ellipse give row 6.
    for (const qelSelectedKind& o : selection) {
        if (o.kind != reference)
            allSame = FALSE;
        if (o.kind == kKindSymbol) {
            symbol = TRUE;
            reference = kKindSymbol;
        }
    }
    // Kinds with bit 0x4 also have to agree on being open, because open and closed polygons use
    // different bars. One open and one closed polygon count as mixed and get row 6.
    if ((reference & 0x4) && allSame)
        for (const qelSelectedKind& o : selection)
            if (o.open != selection[0].open)
                allSame = FALSE;
    if (!allSame) {
        choice.row = symbol ? kSelectRow : kMultiRow;
        return choice;
    }
    // Several floor plans get the select bar and no command; only a single one sets
    // floorPlanCommand.
    if (reference == kKindFloorPlan) {
        choice.row = kSelectRow;
        return choice;
    }
    if (reference != 0) {
        // Polygons and balloons look at the first object only.
        qelSelectedKind first = selection[0];
        first.kind = reference;
        const int row = RowOfObject(first);
        if (row >= 0) {
            choice.row = row;
            return choice;
        }
    }
    // Reached with nothing selected, or with several objects of one kind that has no row. A tool
    // missing from kToolRows gives -1, which means no bar.
    choice.row = RowOfTool(toolId);
    return choice;
}

qelDialogBars::qelDialogBars(qelBarHost* host)
{
    Log("qelDialogBars::qelDialogBars 0");
    // The in-place input of a view without one keeps what was installed
    // before.
    m_pPrevious = GetPropertyBarServices();
    Create(host);
    Log("qelDialogBars::qelDialogBars 1");
}

// The bar is taken out of the host before it is deleted, so the host is not left holding a dead
// pointer.
qelDialogBars::~qelDialogBars()
{
    if (m_pCurrentBar && m_pHost)
        m_pHost->RemoveControlBar(m_pCurrentBar);
    delete m_pCurrentBar;
    m_pCurrentBar = nullptr;
    if (g_pDialogBars == this)
        g_pDialogBars = nullptr;
}

BOOL qelDialogBars::Create(qelBarHost* host)
{
    Log("qelDialogBars::Create 0");
    if (!host || !host->GetBarArea())
        return FALSE;
    m_pHost = host;
    g_pDialogBars = this;
    for (const qelDialogBarEntry& row : kTable) {
        Log("qelDialogBars::Create 1");
        m_table.push_back(row);
        // Only the bar of row 0 is built up front; the others are made by GetBar when they are
        // needed.
        if (m_table.size() == 1) {
            qelDialogBar* bar = row.create();
            if (!bar->Create(host->GetBarArea(), row.nID)) {
                delete bar;
                return FALSE;
            }
            bar->hide();
            m_pCurrentBar = bar;
        }
    }
    Log("qelDialogBars::Create 2");
    return TRUE;
}

void qelDialogBars::Initialize()
{
    Log("qelDialogBars::Initialize 0");
    if (m_pCurrentBar) {
        Log("qelDialogBars::Initialize 1");
        m_pCurrentBar->Initialize();
    }
    Log("qelDialogBars::Initialize 2");
}

kvoView* qelDialogBars::GetActiveKvoView() { return m_pHost ? m_pHost->GetActiveKvoView() : nullptr; }

BOOL qelDialogBars::IsBarVisible() { return m_pCurrentBar && m_pCurrentBar->isVisible(); }

// Returns the current bar when its id matches, otherwise a new hidden bar that the caller must
// install or delete. Rows 4 and 7 share id 771, so going from a line to an open polygon keeps the
// same bar. NULL when there is no maker or the template cannot be built.
qelDialogBar* qelDialogBars::GetBar(const qelDialogBarEntry& row)
{
    if (m_pCurrentBar && m_pCurrentBar->GetBarId() == row.nID)
        return m_pCurrentBar;
    qelDialogBar* (*create)() = row.create;
    if (!create) {
        const auto found = RegisteredMakers().find(row.className ? row.className : "");
        if (found != RegisteredMakers().end())
            create = found->second;
    }
    if (!create || !m_pHost)
        return nullptr;
    CWaitCursor wait;
    qelDialogBar* bar = create();
    if (!bar->Create(m_pHost->GetBarArea(), row.nID)) {
        delete bar;
        return nullptr;
    }
    m_pHost->ShowControlBar(bar, FALSE);
    return bar;
}

qelDialogBar* qelDialogBars::FindBarForSelection()
{
    kvoView* view = GetActiveKvoView();
    if (!view)
        return nullptr;
    kvoMouseTool* tool = view->GetCurrentTool();
    const int toolId = tool ? tool->GetToolId() : 0;
    std::vector<qelSelectedKind> selection;
    // Palette tools and the zoom tool do not look at the selection.
    if (toolId != KVO_TOOL_ZOOM && !IsPaletteTool(toolId)) {
        for (kvoGraphicObject* o : SelectedObjects(view)) {
            qelSelectedKind k;
            k.kind = o->GetKind();
            // The cast is unchecked, so a kind may carry bit 0x4 only if its class derives from
            // kvoPolygon. Balloons (0x80005) carry it too and pass through here before their body
            // is read.
            if (k.kind & 0x4)
                k.open = static_cast<kvoPolygon*>(o)->IsOpen();
            if (k.kind == kKindBalloon)
                if (kvoGraphicObject* body = static_cast<kvoBalloon*>(o)->GetBody())
                    k.bodyKind = body->GetKind();
            selection.push_back(k);
        }
    }
    const qelBarChoice choice = ChooseBarRow(toolId, selection);
    // Sent on every pass that finds a lone floor plan selected, including the plain refreshes
    // through UpdateBar.
    if (choice.floorPlanCommand && m_pHost)
        m_pHost->SendViewCommand(kFloorPlanCommand);
    if (choice.keepCurrent)
        return m_pCurrentBar;
    // The upper bound also covers a table that holds just row 0 because Create stopped at the
    // first bar.
    if (choice.row < 0 || choice.row >= int(m_table.size()))
        return nullptr;
    qelDialogBar* bar = GetBar(m_table[size_t(choice.row)]);
    if (choice.paletteKind)
        if (auto* palette = dynamic_cast<qelPaletteBar*>(bar))
            palette->SetPaletteKind(choice.paletteKind);
    return bar;
}

// Works only when current is the installed bar. When no bar fits, the installed one stays as it
// is. GetActiveKvoView returns a view only with a host set, which is why m_pHost is used unchecked
// further down.
void qelDialogBars::ShowBar(qelDialogBar* current, BOOL force)
{
    kvoView* view = GetActiveKvoView();
    if (!view)
        return;
    qelDialogBar* bar = FindBarForSelection();
    kvoMouseTool* tool = view->GetCurrentTool();
    const BOOL enable = !(tool && tool->IsBarControlsOff());
    CWaitCursor wait;
    if (bar && current && current == m_pCurrentBar) {
        // Same bar, still visible and not forced: its contents are refreshed in place, without
        // flicker or a new first show.
        if (!force && current == bar && current->isVisible()) {
            bar->Initialize();
            if (auto* draw = dynamic_cast<qelDrawToolBar*>(bar))
                draw->EnableControls(enable);
        } else {
            qelDialogBar* old = m_pCurrentBar;
            m_pCurrentBar = bar;
            // Asked only when the bar changes: the default printer may sit
            // on a slow print server. Before the new bar fills its font list.
            GetShellServices()->RefreshFontsForPrinter();
            // The flag must be set before show(), and a visible bar hidden first, since Qt sends
            // no show event to a widget that is already visible and the first-show work would not
            // run.
            bar->m_bFirstShow = TRUE;
            if (bar->isVisible())
                bar->hide();
            bar->show();
            // The bar can be the same one here, when it was hidden or the call was forced; the
            // test keeps it from being deleted right after it was shown.
            if (old != bar) {
                m_pHost->RemoveControlBar(old);
                delete old;
            }
            m_pHost->ShowControlBar(bar, TRUE);
        }
    } else if (bar && bar != m_pCurrentBar) {
        // Nothing takes a bar made for no current one: it must not outlive this call.
        m_pHost->RemoveControlBar(bar);
        delete bar;
    }
    // Focus goes back to the view unless the in-place text input is showing, which would otherwise
    // lose it in the middle of typing.
    if (!m_pHost->IsTextInputVisible())
        view->setFocus();
}

// Hiding keeps the bar installed. As it is then no longer visible, the next ShowBars(TRUE) takes
// ShowBar's replace path and runs the first show again.
void qelDialogBars::ShowBars(BOOL show)
{
    if (show) {
        ShowBar(m_pCurrentBar, FALSE);
        if (m_pHost)
            m_pHost->GetBarArea()->update();
        // Read again after ShowBar, which may have deleted the earlier bar and installed another.
        if (m_pCurrentBar)
            m_pCurrentBar->update();
    } else if (m_pCurrentBar && m_pHost) {
        m_pHost->ShowControlBar(m_pCurrentBar, FALSE);
    }
}

// ShowBar may delete the bar that was current, so a bar calling this must not touch its own
// members afterwards.
void qelDialogBars::UpdateBar()
{
    if (m_pCurrentBar)
        ShowBar(m_pCurrentBar, FALSE);
}

// A dynamic_cast of a null pointer gives null, so no bar needs no separate test here or in the
// palette calls below.
void qelDialogBars::OnFrameResized()
{
    if (auto* select = dynamic_cast<qelSelectToolBar*>(m_pCurrentBar))
        select->StretchToFrame();
    if (auto* palette = dynamic_cast<qelPaletteBar*>(m_pCurrentBar))
        palette->RepositionControls();
}

void qelDialogBars::SwitchPalette(int)
{
    if (auto* palette = dynamic_cast<qelPaletteBar*>(m_pCurrentBar))
        palette->SwitchPalette();
}

void qelDialogBars::StartFloorPlanEditor()
{
    if (auto* palette = dynamic_cast<qelPaletteBar*>(m_pCurrentBar))
        palette->OnStartFloorPlanEditor();
}

// Unless the result is IDOK, the built-in dialog leaves params and textColor unchanged. A runner
// that has been set replaces the dialog completely, and its result is returned as it is.
int qelDialogBars::RunTextDialog(CWnd* parent, TextDrawParams* params, COLORREF* textColor, BOOL balloon)
{
    if (!params)
        return IDCANCEL;
    if (m_textDialogRunner)
        return m_textDialogRunner(parent, params, textColor, balloon);
    qelTextDialog dialog(QApplication::activeWindow());
    dialog.SetTextDrawParams(*params);
    dialog.m_textColor = textColor ? *textColor : 0;
    dialog.m_bHideLock = balloon;
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    TextDrawParams chosen;
    dialog.GetTextDrawParams(chosen);
    // The strings are kept in members and the parameters pointed at them, because the dialog is
    // gone when the caller reads them. They stay valid until the next dialog closed with OK or the
    // end of this object.
    m_strDialogFace = chosen.face;
    m_strDialogText = chosen.text;
    chosen.face = m_strDialogFace.GetString();
    chosen.text = m_strDialogText.GetString();
    *params = chosen;
    if (textColor)
        *textColor = dialog.m_textColor;
    return IDOK;
}

// Looked up on every call instead of being stored, so a change of the active view or the removal
// of its input leaves no stale pointer.
qelTextInputCtrl* qelDialogBars::GetTextInput()
{
    kvoView* view = m_pHost ? m_pHost->GetActiveKvoView() : nullptr;
    return view ? view->viewport()->findChild<qelTextInputCtrl*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Without an input in the active view, the call goes to the services installed earlier; the
// comparison with this prevents endless recursion.
void qelDialogBars::AttachText(kvoText* text, int mode, int x, int y)
{
    if (qelTextInputCtrl* input = GetTextInput())
        input->AttachText(text, mode, x, y);
    else if (m_pPrevious && m_pPrevious != this)
        m_pPrevious->AttachText(text, mode, x, y);
}

// Follows the same route as AttachText, and returns -1 when neither an input nor earlier services
// exist.
int qelDialogBars::CommitText()
{
    if (qelTextInputCtrl* input = GetTextInput())
        return input->Commit();
    return m_pPrevious && m_pPrevious != this ? m_pPrevious->CommitText() : -1;
}
