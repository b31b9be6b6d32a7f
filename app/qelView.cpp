/*
 * Fits the drawing view into the program around it: it maps commands, prepares the view for each
 * document and reports to the surrounding window through a host object. OnInitialUpdate attaches
 * the document and renews the text input, while Initialize sets flags, background and zoom on its
 * canvas. The menu presenter, the category loader and the pending bar refresh are kept at file
 * level and shared by the views. Free functions supply the zoom steps and the path trimming.
 */
#include "app/qelView.h"

#include "app/qelApp.h"
#include "controls/CFolderFrame.h"
#include "controls/CToolTipCtrlEx.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoSelectTool.h"
#include "library/qelFavorites.h"
#include "output/CTwoColorSeparator.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelTextInputCtrl.h"
#include "resources/AppIds.h"
#include "resources/MainMenu.h"
#include "resources/ViewMenus.h"

#include "drawing/model/kvoImagePool.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// Takes the place of a null host, so m_pHost can be used without a test.
qelViewHost g_plainHost;
qelView::MenuPresenter g_menuPresenter;
qelView::CategoryLoader g_categoryLoader;
BOOL g_pendingBarRefresh = FALSE;

// Kept from large to small, since WheelZoom and StepZoom return the first match of a walk in one
// direction. The last entry has no percent sign, which keeps it out of ZoomPresets.
const char* const kZoomListUtf8[] = {"400%", "300%", "200%", "150%", "100%", "75%", "50%", "25%", "全体表示"};
// Must stay equal to the last list entry, as Initialize selects the zoom entry by this text.
const char* const kWholePageUtf8 = "全体表示";

constexpr DWORD KVO_CANVAS_SHOW_PRINTABLE = 0x1000;

// The categories in the order the category order file gives.
std::vector<CString> ProgramFavoriteCategories()
{
    const qelApp* app = AfxGetApp();
    if (!app || app->m_strCommonDataFolder.IsEmpty())
        return {};
    return LoadFavoriteCategories(FavoritesRoot(app->m_strCommonDataFolder));
}

// Bytes from 0xA0 to 0xDF count as single, because code page 932 keeps its one-byte katakana
// there.
bool IsLeadByte(unsigned char c)
{
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}

} // namespace

std::vector<CString> qelViewHost::GetZoomList()
{
    std::vector<CString> list;
    for (const char* e : kZoomListUtf8)
        list.push_back(CStringFromUtf8(e));
    return list;
}

void qelViewHost::ShowPropertyBar()
{
    kvoShowPropertyBar();
}

void qelViewHost::UpdatePropertyBar()
{
    kvoShowPropertyBar();
}

// atoi stops at the percent sign, so "150%" gives 150. The order of the list is kept.
std::vector<int> ZoomPresets(const std::vector<CString>& list)
{
    std::vector<int> presets;
    for (const CString& e : list)
        if (e.Find('%') >= 0)
            presets.push_back(std::atoi(e.GetString()));
    return presets;
}

// Expects presets from large to small. The ten percent margin skips presets too close to notice:
// from 100 down, the limit is 90 and 75 is chosen; from 80 down, the limit is 72, so 75 is passed
// over for 50. From 100 up, the limit is 110 and 150 is chosen. With no match the result is 25 or
// 400, and a delta of zero counts as up.
int WheelZoom(const std::vector<int>& presets, int zoom, int delta)
{
    if (delta < 0) {
        const int z = int(zoom * 0.9);
        for (int p : presets)
            if (p < z)
                return p;
        return 25;
    }
    const int z = int(zoom * 1.1);
    for (auto it = presets.rbegin(); it != presets.rend(); ++it)
        if (*it > z)
            return *it;
    return 400;
}

// Unlike the wheel, it takes the very next preset: from 110, in gives 150 and out gives 100. A
// zoom at or past an end is held to that end.
double StepZoom(const std::vector<int>& presets, double zoom, BOOL zoomIn)
{
    // An empty list has no largest or smallest element to read.
    if (presets.empty())
        return zoom;
    const int max = *std::max_element(presets.begin(), presets.end());
    const int min = *std::min_element(presets.begin(), presets.end());
    if (zoomIn) {
        if (zoom < max)
            for (auto it = presets.rbegin(); it != presets.rend(); ++it)
                if (*it > zoom)
                    return *it;
        return max;
    }
    if (zoom <= min)
        return min;
    for (int p : presets)
        if (p < zoom)
            return p;
    return min;
}

// Walks from the start because the second byte of a two-byte character can equal a backslash: 表 is
// 0x95 0x5C, and a look at the last byte alone would cut it in half. The string is changed in
// place and loses one backslash at most.
void StripTrailingBackslash(char* path)
{
    if (!path)
        return;
    char* p = path;
    while (*p) {
        if (IsLeadByte(static_cast<unsigned char>(*p))) {
            // A lead byte cut off by the terminator has no second byte to step over.
            if (p[1] == '\0')
                return;
            p += 2;
            continue;
        }
        if (*p == '\\' && p[1] == '\0') {
            *p = '\0';
            return;
        }
        ++p;
    }
}

// --- construction ----------------------------------------------------------------------

qelView::MenuPresenter qelView::SetMenuPresenter(MenuPresenter presenter)
{
    // The old presenter is returned so that a caller can put it back later.
    MenuPresenter old = std::move(g_menuPresenter);
    g_menuPresenter = std::move(presenter);
    return old;
}

UINT qelView::PresentMenu(QMenu* menu, QPoint globalPos)
{
    if (g_menuPresenter)
        return g_menuPresenter(menu, globalPos);
    QAction* chosen = menu->exec(globalPos);
    // The command id travels in the action's data; 0 means the menu was closed without a choice.
    return chosen ? chosen->data().toUInt() : 0;
}

qelView::CategoryLoader qelView::SetCategoryLoader(CategoryLoader loader)
{
    CategoryLoader old = std::move(g_categoryLoader);
    g_categoryLoader = std::move(loader);
    return old;
}

qelView::qelView(QWidget* parent, qelViewHost* host)
    : kvoView(parent), m_pHost(host ? host : &g_plainHost), m_keyManager(this)
{
    SetKeyManager(&m_keyManager);
    // Every document of this view starts with the selection tool.
    SetDefaultToolFactory(&NewSelectTool);
    // Program-wide text-input state starts over with every view.
    g_pendingBarRefresh = FALSE;
    m_pToolTip = new CToolTipCtrlEx(this);
    m_pToolTip->Create(this);
    setAcceptDrops(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromUtf8("ページ"));
    MapCommand(ID_ESCAPE, [this](UINT) { OnEscapeCommand(); });
    // F2: the last tool command comes again, posted along the route.
    MapCommand(ID_KVO_REPEAT_TOOL, [this](UINT) { OnRepeatTool(); });
    MapUpdate(ID_KVO_REPEAT_TOOL, [this](CCmdUI* ui) { ui->Enable(OnUpdateRepeatTool()); });
    // Queued, so the command runs from the event loop after the code that posted it has returned.
    // The host is read at that moment, so one set in between receives it.
    connect(this, &kvoView::commandPosted, this, [this](unsigned id) { m_pHost->SendCommand(id); }, Qt::QueuedConnection);
    MapEditCommands();
    MapExportCommands();
    MapArrangeCommands();
    MapToolCommands();
    MapSettingsCommands();
    MapInsertCommands();
    MapTextEditCommands();
    MapFavoriteCommands();
    MapPaletteListCommands();
}

qelView::~qelView()
{
    // The key manager is a member: the base must not reach it any more.
    SetKeyManager(nullptr);
    LeaveTwoColourMode();
    DropBalloonText();
    m_dragPreview.DeleteAll();
    m_favoriteCategories.clear();
}

void qelView::SetHost(qelViewHost* host)
{
    m_pHost = host ? host : &g_plainHost;
}

// Null when the parent is some other widget; callers have to test for it.
CFolderFrame* qelView::GetParentFrame() const
{
    return qobject_cast<CFolderFrame*>(parentWidget());
}

// The frame's own bar is preferred to the view's built-in one. Zero means horizontal, other values
// vertical.
QScrollBar* qelView::GetScrollBarCtrl(int bar) const
{
    if (CFolderFrame* frame = GetParentFrame())
        if (QScrollBar* own = frame->GetScrollBar(bar))
            return own;
    return bar == 0 ? horizontalScrollBar() : verticalScrollBar();
}

// --- lifetime of a document -------------------------------------------------------------

void qelView::OnInitialUpdate(kvoDocument* doc)
{
    // The remembered handle belongs to the old document, so it is dropped before that is replaced.
    ForgetVertexHandle();
    SetDocument(doc);
    m_pHost->OnDeselect();
    MakeTextInput();
    WatchFrameBars();
}

// Also serves the first call, as deleting null does nothing. The watcher keeps m_pTextInputObject
// in step with the new control.
void qelView::MakeTextInput()
{
    delete m_pTextInput;
    m_pTextInputObject = nullptr;
    auto* input = new qelTextInputCtrl(this);
    input->SetObjectWatcher([this](kvoGraphicObject* obj) { m_pTextInputObject = obj; });
    m_pTextInput = input;
    m_pTextInput->setGeometry(0, 0, 10, 10);
    SetDlgCtrlID(m_pTextInput, IDC_VIEW_TEXT_INPUT);
}

void qelView::Initialize()
{
    setFocus();
    kvoView::Initialize();
    kvoCanvas* canvas = GetCanvas();
    // Without a canvas only the focus and the base class have been set up.
    if (!canvas)
        return;
    qelApp* app = AfxGetApp();
    // Without an application object the flag is cleared rather than left as the document had it.
    const BOOL drawArea = app && app->m_nDrawArea;
    canvas->SetFlags(drawArea ? canvas->GetFlags() | KVO_CANVAS_SHOW_PRINTABLE
                              : canvas->GetFlags() & ~KVO_CANVAS_SHOW_PRINTABLE);
    SetViewFlags(GetViewFlags() & ~KVO_VIEW_SNAP_TO_GRID);
    if (app)
        SetBackgroundColor(app->m_crViewBack);
    // Every document starts on its whole page, whatever zoom was stored.
    if (app)
        app->m_nZoom = 0;
    SetFitToWindow(TRUE);
    m_pHost->SelectZoomEntry(CStringFromUtf8(kWholePageUtf8));
    if (CFolderFrame* frame = GetParentFrame())
        frame->ShowBars(-1);
    // A negative count skips the update, and an equal count needs none.
    const int tabs = m_pHost->GetPageTabCount();
    if (tabs >= 0 && tabs != canvas->GetPageCount())
        m_pHost->UpdatePageTabs();
    // Comes after ShowBars, so it works with the viewport size that call leaves behind.
    UpdateScrollSizes(viewport()->width(), viewport()->height());
}

void qelView::ZoomStep(BOOL zoomIn)
{
    const std::vector<int> presets = ZoomPresets(m_pHost->GetZoomList());
    GetViewport()->m_zoom = StepZoom(presets, GetZoom(), zoomIn);
    // An explicit step ends the whole-page fit that Initialize turned on.
    SetFitToWindow(FALSE);
}

void qelView::OnSelectObject(kvoGraphicObject* obj)
{
    // A null object is dropped here and does not reach the base class.
    if (obj)
        kvoView::OnSelectObject(obj);
}

void qelView::OnCurrentPageChanged()
{
    ForgetVertexHandle();
    kvoView::OnCurrentPageChanged();
}

// --- operations ---------------------------------------------------------------------------

void qelView::InsertObjectAt(CPoint pt, kvoGraphicObject* src)
{
    setFocus();
    // The source stays with the caller and only its clone goes onto the page; a missing page,
    // source or clone ends the insertion with nothing added.
    kvoPaper* page = GetCurrentPage();
    if (!page || !src)
        return;
    kvoGraphicObject* clone = src->Clone();
    if (!clone)
        return;
    // The point arrives in device units and MoveTo needs logical ones.
    POINT p = pt;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    page->AddChild(clone);
    const POINT target = logical;
    clone->MoveTo(&target, 1);
    // Recorded once the clone stands at its final place.
    GetCareTaker().RecordAdded(clone);
    SetCurrentTool(nullptr);
    m_pHost->ShowPropertyBar();
    Redraw();
}

BOOL qelView::IsTextInputVisible() const
{
    return m_pTextInput && m_pTextInput->isVisible();
}

// A loader set through SetCategoryLoader goes before the program's own list. The old categories
// are replaced as a whole, and TRUE comes back even for an empty list.
BOOL qelView::ReloadFavoriteCategories()
{
    m_favoriteCategories = g_categoryLoader ? g_categoryLoader() : ProgramFavoriteCategories();
    return TRUE;
}

std::vector<kvoGraphicObject*> qelView::SelectedNow()
{
    return GetSelectedObjects();
}

kvoGraphicObject* qelView::GetVertexHandleToDelete()
{
    if (!m_pVertexHandle)
        return nullptr;
    // A handle taken before the document, the page or the selection changed
    // may belong to an object that is gone.
    if (m_pVertexDocument != GetDocument() || m_pVertexPage != GetCurrentPage() || m_vertexSelection != SelectedNow())
        ForgetVertexHandle();
    return m_pVertexHandle;
}

// Clears the handle together with the document, page and selection it was taken under, since
// GetVertexHandleToDelete compares all of them.
void qelView::ForgetVertexHandle()
{
    m_pVertexHandle = nullptr;
    m_pVertexDocument = nullptr;
    m_pVertexPage = nullptr;
    m_vertexSelection.clear();
}

BOOL qelView::GetPendingBarRefresh()
{
    return g_pendingBarRefresh;
}

void qelView::SetPendingBarRefresh(BOOL on)
{
    g_pendingBarRefresh = on;
}

// The first hit handle of a known kind decides, in child order; a handle of another kind lets the
// search go on. The text is left untouched when the result is FALSE.
BOOL qelView::GetToolTipText(const POINT& logical, CString* text)
{
    kvoPaper* page = GetCurrentPage();
    if (!page || !text)
        return FALSE;
    for (int i = 0; i < page->GetChildCount(); ++i) {
        kvoGraphicObject* o = page->GetChild(i);
        if (!o || !o->HasFlags(KVO_SELECTED | KVO_VISIBLE | KVO_LIVE))
            continue;
        kvoHandle* handle = o->HitTestHandle(logical.x, logical.y);
        if (!handle)
            continue;
        const DWORD kind = static_cast<kvoGraphicObject*>(handle)->GetKind();
        // Tested before the vertex bit, so a handle with both bits is described as a frame handle.
        if (kind & KVO_FRAME_HANDLE) {
            *text = CStringFromUtf8("四角のハンドル");
            return TRUE;
        }
        if (kind & KVO_VERTEX_HANDLE) {
            *text = CStringFromUtf8("頂点ハンドル");
            return TRUE;
        }
    }
    return FALSE;
}

void qelView::OnDragLeave()
{
    if (m_pDragScrollTimer)
        m_pDragScrollTimer->stop();
    if (m_dragPreview.GetCount() == 1) {
        // Takes the last outline off the screen before it is forgotten.
        if (!m_bFeedbackPending) {
            // A copy, because the conversion changes the rectangle in place and m_rcFeedback is
            // logical.
            RECT r = m_rcFeedback;
            LogicalToDeviceRect(&r);
            // The conversion may swap the edges, so they are sorted first; the two pixels around
            // take in lines drawn on the border.
            InvalidateDeviceRect(QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                                       QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)))
                                     .adjusted(-2, -2, 2, 2));
        }
        // The Ctrl key chooses between the two shapes at the moment of leaving.
        const RECT& shape = IsKeyDownNow(VK_CONTROL) ? m_rcCataloguePicture : m_rcCatalogue;
        const int w = shape.right - shape.left, h = shape.bottom - shape.top;
        // Centres the shape on the last drag point. The right edge is counted from the left one,
        // so an odd width survives the halving: 101 wide at x 200 runs from 150 to 251.
        m_rcFeedback = RECT{m_ptLastDrag.x - w / 2, m_ptLastDrag.y - h / 2, m_ptLastDrag.x - w / 2 + w,
                            m_ptLastDrag.y - h / 2 + h};
        // Marks the outline as not on the screen, so a second leave does not try to remove it
        // again.
        m_bFeedbackPending = TRUE;
    }
    // A catalogue item's objects hold pictures of the document's pool: they
    // must not wait for the next drag, which may come after the document.
    if (m_bCatalogDrag)
        m_dragPreview.DeleteAll();
}
