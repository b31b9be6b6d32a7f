/*
 * Runs a side palette of parts: a combo lists the categories of one palette, and the chosen
 * category's folder is shown as tiles to drag onto the page. A palette kind leads through
 * kPalettes to a root folder and a set of buttons; scanning the root fills the combo, and the
 * combo's entry names the subfolder to load. Create has to run before the controls are created, as
 * it makes the combo that later steps fill. The root folder, the current folder and the palette
 * kind are shared by nearly all methods, and drops also go by the root. The end of the code
 * answers the drawing library's questions about the bar and turns dropped catalogue records into
 * favourites.
 */
#include "app/qelSymbolToolBar.h"

#include "app/qelApp.h"
#include "app/qelFileFilter.h"
#include "app/qelView.h"
#include "controls/CCommonFileDlg.h"
#include "controls/CImageButtonEx.h"
#include "drawing/model/CJRX.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoViewport.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoView.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/gdi/CDC.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBars.h"
#include "resources/ViewMenus.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

// Serves both as a palette kind and as a tool id, since it is compared with ActiveToolId() as well
// as with m_nPaletteKind.
constexpr int kKindFloorPlans = 1023;
constexpr DWORD kKindRect = 3;
constexpr DWORD kKindPicture = 0x103;

using K = qelBarItemKind;

// The combo 692 is made by the bar itself; its label and the frame 770 mark
// where it and the tiles go. The buttons are placed per palette.
const qelBarItem kSymbolItems[] = {
    {K::Label, 726, "種類", 5, 4, 70, 9},
    {K::BlackFrame, 770, "", 5, 30, 70, 250},
    {K::PushButton, 32968, "スキャナ", 5, 285, 34, 14},
    {K::PushButton, 693, "QRコード", 41, 285, 34, 14},
    {K::PushButton, 1080, "追加", 41, 285, 34, 14},
    {K::PushButton, 1241, "登録・編集", 5, 285, 70, 14},
    {K::PushButton, 1242, "地図を作成する", 5, 302, 70, 14},
    {K::PushButton, 33044, "PDF形式以外の画像ファイルを貼り付ける", 5, 302, 60, 23},
    {K::PushButton, 33069, "レインズなどのPDF書類から画像を貼り付ける", 5, 327, 60, 23},
};
const qelBarTemplate kSymbolTemplate{337, 80, 350, kSymbolItems, int(std::size(kSymbolItems))};

// Buttons whose commands go to the main window, where other parts of the
// program carry them out; each follows its command's update state.
const int kRoutedButtons[] = {32968, 693, 1241, 1242, 33044, 33069};
// Not among kRoutedButtons: Create connects it to OnAddMap, so the command update leaves it alone.
constexpr int kAddMapButton = 1080;

// Ties a palette to its folder and its buttons. A row's position is also its index in
// g_remembered, which takes its size from the table, so a new row needs no further change there.
struct PaletteRow {
    int kind;
    const char* folder;  // UTF-8
    // TRUE puts the folder below the program's own folder, FALSE below the common data folder.
    BOOL programFolder;
    // Bits as ShowControls reads them: 0x66 is 0x40 + 0x20 + 0x4 + 0x2 and shows the buttons
    // 33069, 693, 33044 and 32968.
    unsigned controls;
    // TRUE makes SwitchPalette skip ShowControls, so the buttons stay as the palette before left
    // them and the row's bits go unused.
    BOOL keepControls;
};
const PaletteRow kPalettes[] = {
    {KVO_TOOL_SHAPE, "図形", FALSE, 0x66, FALSE},
    {KVO_TOOL_SYMBOL, "シンボル", TRUE, 0, TRUE},
    {KVO_TOOL_FAVORITE, "お気に入り", FALSE, 0, FALSE},
    {KVO_TOOL_MAP, "地図", FALSE, 0x1612, FALSE},
    {KVO_TOOL_PORTRAIT, "似顔絵", FALSE, 0, FALSE},
    {KVO_TOOL_COMPANY, "自社情報", FALSE, 0x1408, FALSE},
    {kKindFloorPlans, "間取り図", FALSE, 0x2841, FALSE},
};

// The result points into kPalettes, so subtracting the table's start gives the row's index. Null
// means a kind without a palette; the callers pick their own fallback, the symbols for the
// remembered index and the shapes for the folder.
const PaletteRow* FindPalette(int kind)
{
    for (const PaletteRow& row : kPalettes)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// Indexes of the palettes above in their order; the program's run keeps them.
int g_remembered[std::size(kPalettes)] = {};

std::vector<CString> FromUtf8(std::initializer_list<const char*> names)
{
    std::vector<CString> out;
    for (const char* n : names)
        out.push_back(FromQString(QString::fromUtf8(n)));
    return out;
}

// Gives folders one common form, ending in a separator. Root folders are compared as plain text in
// several places, so both sides have to come through here.
CString WithSeparator(const CString& folder)
{
    return JoinPath(folder, CString());
}

// Returns the combo's entries in display order. An unknown kind, 0 included, gives an empty list;
// for the floor plans ScanCategories reads the names itself.
std::vector<CString> CategoriesOf(int kind, const CString& root)
{
    switch (kind) {
    case KVO_TOOL_SHAPE: return PictureCategories();
    case KVO_TOOL_PORTRAIT: return PortraitCategories();
    case KVO_TOOL_MAP:
    case KVO_TOOL_COMPANY: return FromUtf8({"デフォルト"});
    case KVO_TOOL_FAVORITE: return LoadFavoriteCategories(root);
    // The floor plans come with their own palette work; symbols have none.
    default: return {};
    }
}

// 0 stands for no bar manager or no active view. This is the drawing view's tool, which can differ
// from the kind the palette holds.
int ActiveToolId()
{
    kvoView* view = g_pDialogBars ? g_pDialogBars->GetActiveKvoView() : nullptr;
    return view ? view->GetCurrentToolId() : 0;
}

kvoDocument* HostDocument()
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    return host ? host->GetDocument() : nullptr;
}

qelDialogBar* MakeSymbolBar() { return new qelSymbolToolBar; }

// The cursor while a part is dragged from the palette (resource 270).
// The file dialog's path buffer, terminator included.
constexpr int kPathBuffer = 260;

// The palette's context menus and their commands, which the view carries out.
constexpr UINT kMenuFavorites = 379;
constexpr UINT kMenuMaps = 627;
constexpr UINT kIdDelete = 32946;
constexpr UINT kIdMoveUp = 32948;
constexpr UINT kIdMoveDown = 32949;
constexpr UINT kIdRename = 32953;
constexpr UINT kIdMoveLast = 32954;
constexpr UINT kIdMoveFirst = 32955;
// The two ids bound the entries for moving to another category: 1723 - 1624 + 1 leaves room for
// 100 of them.
constexpr UINT kIdOtherCategoryFirst = 1624;
constexpr UINT kIdOtherCategoryLast = 1723;

// Built once and kept for the program's run, so the c_str() handed to the file dialog stays valid.
const std::string& MapFilter()
{
    static const std::string filter = FileDialogFilter({
        {"利用可能な画像ファイル", "*.BMP;*.JPG;*.JPEG;*.WMF;*.EMF;*.DXF;*.TIF;*.PNG"},
        {"ビットマップファイル(*.BMP)", "*.BMP"},
        {"JPEGファイル(*.JPG;*.JPEG)", "*.JPG;*.JPEG"},
        {"メタファイル(*.WMF)", "*.WMF"},
        {"拡張メタファイル(*.EMF)", "*.EMF"},
        {"DXFファイル(*.DXF)", "*.DXF"},
        {"TIFFファイル(*.TIF)", "*.TIF"},
        {"PNGファイル(*.PNG)", "*.PNG"},
    });
    return filter;
}

} // namespace

// The names are also the subfolders below the palette's root, as FillSelected joins them to it,
// and their order gives the remembered index its meaning. Renaming an entry here means renaming
// its folder too.
const std::vector<CString>& PictureCategories()
{
    static const std::vector<CString> names =
        FromUtf8({"設備マーク", "看板", "アイコン", "交通", "季節", "文具", "手・マウス・検索", "スタンプ", "吹き出し1",
                  "吹き出し2", "人物・ペット", "方位", "円", "四角", "多角", "星", "矢印1", "矢印2", "装飾", "タイトル",
                  "コーナー"});
    return names;
}

// As with the pictures, each name is a subfolder of the palette's root and its position is what
// gets remembered.
const std::vector<CString>& PortraitCategories()
{
    static const std::vector<CString> names =
        FromUtf8({"男性顔カラー普通", "男性顔カラー細", "男性顔カラー太", "男性顔白黒普通", "男性顔白黒細", "男性顔白黒太",
                  "男性体カラー普通", "男性体カラー細", "男性体カラー太", "男性体白黒普通", "男性体白黒細", "男性体白黒太",
                  "女性顔カラー", "女性顔白黒", "女性体カラー", "女性体白黒"});
    return names;
}

// The favourites' index lives in the application object, the others in g_remembered. A kind
// without a row shares the symbols' entry.
int GetRememberedPaletteIndex(int kind)
{
    if (kind == KVO_TOOL_FAVORITE) {
        const qelApp* app = AfxGetApp();
        return app ? app->m_nFavoriteLastSelect : 0;
    }
    const PaletteRow* row = FindPalette(kind);
    if (!row)
        row = FindPalette(KVO_TOOL_SYMBOL);
    return g_remembered[size_t(row - kPalettes)];
}

// Mirrors the getter, fallback included, so that both reach the same slot. The index is stored
// unchecked; whoever reads it back compares it with the combo's count before selecting.
void SetRememberedPaletteIndex(int kind, int index)
{
    if (kind == KVO_TOOL_FAVORITE) {
        if (qelApp* app = AfxGetApp())
            app->m_nFavoriteLastSelect = index;
        return;
    }
    const PaletteRow* row = FindPalette(kind);
    if (!row)
        row = FindPalette(KVO_TOOL_SYMBOL);
    g_remembered[size_t(row - kPalettes)] = index;
}

// A kind without a row gets the shapes' folder. Without the application object the base stays
// empty and only the palette's own folder name is left. The trailing separator matters to callers
// that compare the result with m_strRootFolder.
CString PaletteRootFolder(int kind)
{
    const PaletteRow* row = FindPalette(kind);
    if (!row)
        row = FindPalette(KVO_TOOL_SHAPE);
    CString base;
    if (row->programFolder)
        base = GetShellServices()->GetProgramFolder();
    else if (const qelApp* app = AfxGetApp())
        base = app->m_strCommonDataFolder;
    return WithSeparator(JoinPath(base, FromQString(QString::fromUtf8(row->folder))));
}

void RegisterSymbolToolBar() { SetDialogBarMaker("qelSymbolToolBar", &MakeSymbolBar); }

// --- qelSymbolToolBar ---------------------------------------------------------------------

qelSymbolToolBar::qelSymbolToolBar() : qelTileDragBar(kKindRect) { m_bDarkLook = TRUE; }

// The order of the tiles is saved here at the latest. The preview is a child widget and is deleted
// only later, by the QWidget destructor, so its items can still be read.
qelSymbolToolBar::~qelSymbolToolBar() { ReleaseTiles(); }

// Saves the order of the tiles and clears them. A list of A, C, B, D with the tiles now standing
// B, A, C.dmv unreadable but present and D.dmv gone is written as B, A, C.
void qelSymbolToolBar::ReleaseTiles()
{
    if (!m_pPreview)
        return;
    // An empty folder name means that no category is shown or that the order has been written
    // already. It is emptied after the write so that a second call, such as the destructor's, does
    // not write again.
    if (!m_strCurrentFolder.IsEmpty()) {
        // The tiles' order, followed by the listed names of files still there
        // that could not be read, so that such a part is not dropped for good.
        std::vector<CString> names;
        // Names already taken over, from the tiles or from earlier lines of the list, so that a
        // name listed twice is written once.
        std::set<CString> shown;
        for (int i = 0; i < m_pPreview->GetItemCount(); ++i) {
            names.push_back(m_pPreview->GetItem(i)->m_strName);
            shown.insert(names.back());
        }
        std::vector<CString> listed;
        ReadOrderFile(JoinPath(m_strCurrentFolder, kOrderFileName), listed);
        for (const CString& name : listed)
            if (!shown.count(name) && GetFileAttributes(JoinPath(m_strCurrentFolder, name + ".dmv")) !=
                                           INVALID_FILE_ATTRIBUTES) {
                names.push_back(name);
                shown.insert(name);
            }
        WriteOrderFile(JoinPath(m_strCurrentFolder, kOrderFileName), names);
        m_strCurrentFolder.Empty();
    }
    m_dragList.clear();
    m_pPreview->RemoveAllItems();
}

// Builds the bar without its preview, which comes in CreateControls. The combo has to exist from
// here on, because scanning and selecting use it without a check.
BOOL qelSymbolToolBar::Create(QWidget* parent, UINT id)
{
    setParent(parent);
    hide();
    BuildBarItems(this, kSymbolTemplate);
    m_nBarId = id;
    SetDlgCtrlID(this, int(id));
    m_pCombo = new QComboBox(this);
    m_pCombo->setGeometry(DialogUnitsToPixels(this, 5, 14, 70, 12));
    m_pCombo->setAccessibleName(QStringLiteral("種類"));
    SetDlgCtrlID(m_pCombo, 692);
    // The activated signal comes only from the user's own choice. Filling the combo or calling
    // setCurrentIndex does not raise it, so the code that does so has to load the tiles itself.
    connect(m_pCombo, &QComboBox::activated, this, [this] { OnSelectCategory(); });
    // Short captions for the two plain buttons, seen only where UsePictureButtons cannot load the
    // bitmaps and leaves them in place.
    if (auto* picture = qobject_cast<QPushButton*>(GetDlgItem(this, 33044)))
        picture->setText(QStringLiteral("画像"));
    if (auto* pdf = qobject_cast<QPushButton*>(GetDlgItem(this, 33069)))
        pdf->setText(QStringLiteral("PDF"));
    // Has to come before the loop that connects the buttons: it deletes and replaces two of them,
    // and connections made to the old ones would go with them.
    UsePictureButtons();
    CreateFloorPlanControls();
    for (int button : kRoutedButtons) {
        // The host is looked up at the click and not here, so a host set or changed after Create
        // is still reached.
        auto send = [button] {
            if (qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr)
                host->PostCommand(UINT(button));
        };
        QWidget* w = GetDlgItem(this, button);
        // The buttons 33044 and 33069 may be of either class, depending on whether their bitmaps
        // loaded, hence the two casts.
        if (auto* b = qobject_cast<QPushButton*>(w))
            connect(b, &QPushButton::clicked, this, send);
        else if (auto* image = qobject_cast<CImageButtonEx*>(w))
            connect(image, &CImageButtonEx::clicked, this, send);
    }
    if (auto* add = qobject_cast<QPushButton*>(GetDlgItem(this, kAddMapButton)))
        connect(add, &QPushButton::clicked, this, [this] { OnAddMap(); });
    UpdateCommandButtons();
    // As the tool bar's buttons: brought up to date whenever the program goes idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // A hidden bar skips the work. Passing the bar as the connection's context ends these
            // calls when it is destroyed.
            if (isVisible())
                UpdateCommandButtons();
        });
    UseDarkLook();
    return TRUE;
}

// Swaps each plain button for one drawn from three bitmaps, keeping its place, id and visibility.
// If one picture's bitmaps fail to load, only that button stays plain.
void qelSymbolToolBar::UsePictureButtons()
{
    struct Picture {
        int id;
        UINT normal, hot, pressed;
        const char* tip;
    };
    static const Picture kPictures[] = {
        {33044, 2193, 2194, 2195, "PDF形式以外の画像ファイルを貼り付ける"},
        {33069, 2197, 2198, 2199, "レインズなどのPDF書類から画像を貼り付ける"},
    };
    for (const Picture& p : kPictures) {
        QWidget* old = GetDlgItem(this, p.id);
        auto* button = new CImageButtonEx(this);
        // Without the program's pictures (a test) the plain button stays.
        if (!old || !button->LoadBitmaps(p.normal, p.hot, p.pressed)) {
            delete button;
            continue;
        }
        button->setGeometry(old->geometry());
        // isHidden() tells whether the old button itself was hidden. isVisible() would be false
        // here in any case, as Create has hidden the whole bar.
        button->setVisible(!old->isHidden());
        delete old;
        button->SizeToContent();
        // The id is given only after the old button is deleted, so GetDlgItem does not meet two
        // widgets with the same id.
        SetDlgCtrlID(button, p.id);
        button->setAccessibleName(QString::fromUtf8(p.tip));
        button->setToolTip(QString::fromUtf8(p.tip));
    }
}

// Without a host every routed button is disabled, as nobody could carry out its command.
void qelSymbolToolBar::UpdateCommandButtons()
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    for (int button : kRoutedButtons)
        if (QWidget* w = GetDlgItem(this, button)) {
            const bool on = host && host->IsCommandEnabled(UINT(button));
            // This runs each time the event loop is about to wait, so a button is touched only
            // when its state differs.
            if (w->isEnabled() != on)
                w->setEnabled(on);
        }
}

// Second stage after Create, normally reached through the first SetPaletteKind. Kind, root folder,
// categories and selection have to be settled in that order before FillSelected can load the
// tiles.
void qelSymbolToolBar::CreateControls()
{
    if (m_bControlsCreated)
        return;
    Stretch();
    qelDrawToolBar::CreateControls();
    m_pPlaceholder = GetDlgItem(this, 770);
    // Favourites, shapes and symbols keep the kind set beforehand. Any other kind gives way to the
    // active tool, provided that tool has a palette.
    if (m_nPaletteKind != KVO_TOOL_FAVORITE && m_nPaletteKind != KVO_TOOL_SHAPE && m_nPaletteKind != KVO_TOOL_SYMBOL) {
        const int tool = ActiveToolId();
        if (FindPalette(tool))
            m_nPaletteKind = tool;
    }
    m_strRootFolder = PaletteRootFolder(m_nPaletteKind);
    ScanCategories(m_strRootFolder);
    if (m_nPaletteKind == kKindFloorPlans)
        TakeHandedOverPlan();
    const int index = GetRememberedPaletteIndex(m_nPaletteKind);
    // A remembered index that no longer fits falls back to the first category: 5 with three
    // entries becomes 0, and an empty combo gets -1. The other switching methods select nothing in
    // that case.
    m_pCombo->setCurrentIndex(index < 0 || index >= m_pCombo->count() ? (m_pCombo->count() ? 0 : -1) : index);

    QRect place = m_pPlaceholder ? m_pPlaceholder->geometry() : QRect(0, 0, width(), height());
    if (m_pPlaceholder)
        m_pPlaceholder->hide();
    // This first rectangle lasts for tools that RepositionControls has no case for, such as the
    // symbols; for the others it is replaced below.
    place.setBottom(height() - 10);
    m_pPreview = new qelObjectPreviewView(this);
    SetDlgCtrlID(m_pPreview, 770);
    m_pPreview->setAccessibleName(QStringLiteral("パレット"));
    m_pPreview->SetOwner(this);
    m_pPreview->setGeometry(place);
    FillSelected();
    m_pPreview->show();
    RepositionControls();
    m_pPreview->setFocus();
}

// Loads the tiles of the combo's current category. Sizes and gaps are set before loading; scroll
// range and layout are worked out again afterwards, when the number of tiles is known.
void qelSymbolToolBar::FillSelected()
{
    if (!m_pPreview)
        return;
    m_pPreview->RemoveAllItems();
    const int selected = m_pCombo->currentIndex();
    if (selected < 0) {
        // With no category chosen the folder is emptied too, so that ReleaseTiles has no place to
        // write an order to.
        m_strCurrentFolder.Empty();
        m_pPreview->viewport()->update();
        return;
    }
    const CString folder = JoinPath(m_strRootFolder, FromQString(m_pCombo->itemText(selected)));
    int tile = 0, gapX = 0, gapY = 0;
    GetTileSize(&tile, &gapX, &gapY);
    m_pPreview->SetTileSize(tile, tile);
    m_pPreview->m_nGapX = gapX;
    m_pPreview->m_nGapY = gapY;
    m_pPreview->ResetScrollSizes();
    if (m_nPaletteKind == kKindFloorPlans)
        LoadFloorPlans(folder);
    else
        LoadFolder(folder);
    // Set only after loading; from now on ReleaseTiles writes the order of the tiles to this
    // folder.
    m_strCurrentFolder = WithSeparator(folder);
    m_pPreview->ResetScrollSizes();
    m_pPreview->LayoutItems();
    m_pPreview->SetSelection(0);
    m_pPreview->viewport()->update();
}

// The first call creates the controls with this kind, later ones refill them. The same kind again
// does nothing, which is why ReloadPalette exists. Buttons are not shown or hidden here;
// SwitchPalette does that.
void qelSymbolToolBar::SetPaletteKind(int kind)
{
    if (!m_bControlsCreated) {
        m_nPaletteKind = kind;
        CreateControls();
        return;
    }
    if (kind == m_nPaletteKind)
        return;
    // Painting is held back so that the emptied and half-filled combo is not seen.
    m_pCombo->setUpdatesEnabled(false);
    m_nPaletteKind = kind;
    m_strRootFolder = PaletteRootFolder(kind);
    ScanCategories(m_strRootFolder);
    // A kind without a row takes the shapes' index, matching PaletteRootFolder, which shows the
    // shapes' folder for it. Left to itself the getter would answer with the symbols' index.
    const int index = GetRememberedPaletteIndex(FindPalette(kind) ? kind : KVO_TOOL_SHAPE);
    m_pCombo->setCurrentIndex(index < m_pCombo->count() ? index : -1);
    FillSelected();
    if (m_pPreview && m_pPreview->isHidden())
        m_pPreview->show();
    if (m_pPreview)
        m_pPreview->setFocus();
    m_pCombo->setUpdatesEnabled(true);
}

void qelSymbolToolBar::ReloadPalette(int kind)
{
    // Clearing the kind gets past the check for an unchanged kind in SetPaletteKind, so the folder
    // is read again.
    m_nPaletteKind = 0;
    SetPaletteKind(kind);
}

// Follows the view's active tool: buttons, categories, selection, tiles and layout. It does not
// set m_nPaletteKind, yet OnSelectCategory loads and remembers by it, so the member has to match
// the tool beforehand. Before the controls exist there is nothing to do.
int qelSymbolToolBar::SwitchPalette()
{
    if (!m_bControlsCreated)
        return 1;
    const int tool = ActiveToolId();
    const PaletteRow* row = FindPalette(tool);
    if (!row)
        row = FindPalette(KVO_TOOL_SHAPE);
    // A tool without a palette shows the shapes' folder with flags 0: the listed buttons are
    // hidden, while label and combo stay.
    if (!row->keepControls)
        ShowControls(FindPalette(tool) ? row->controls : 0);
    m_strRootFolder = PaletteRootFolder(row->kind);
    ScanCategories(m_strRootFolder);
    if (row->kind == kKindFloorPlans)
        TakeHandedOverPlan();
    int index = GetRememberedPaletteIndex(row->kind);
    // Favourite categories can be removed by the user, so an index past the end moves to the last
    // one: 4 with three left becomes 2. For the other palettes such an index selects nothing.
    if (row->kind == KVO_TOOL_FAVORITE)
        index = m_pCombo->count() ? std::clamp(index, 0, m_pCombo->count() - 1) : 0;
    m_pCombo->setCurrentIndex(index >= 0 && index < m_pCombo->count() ? index : -1);
    // Called by hand because setCurrentIndex does not raise the activated signal.
    OnSelectCategory();
    RepositionControls();
    return 1;
}

// Refills the combo from the root folder. The kind is found by comparing the path with each
// palette's root and not by m_nPaletteKind, so it holds while the two differ; a path that matches
// none leaves the combo empty. Choosing the entry is left to the caller.
void qelSymbolToolBar::ScanCategories(const CString& root)
{
    m_pCombo->clear();
    int kind = 0;
    for (const PaletteRow& row : kPalettes)
        if (PaletteRootFolder(row.kind) == WithSeparator(root))
            kind = row.kind;
    m_bOnlyDefault = FALSE;
    if (kind == kKindFloorPlans) {
        const qelApp* app = AfxGetApp();
        for (const CString& name : ListFloorPlanNames(WithSeparator(root), app ? app->m_nSelectSort : 0,
                                                      app ? app->m_nSortType : 0, &m_bOnlyDefault))
            m_pCombo->addItem(ToQString(name));
    }
    for (const CString& name : CategoriesOf(kind, WithSeparator(root)))
        m_pCombo->addItem(ToQString(name));
    UpdateFloorPlanButtons();
}

// Loads the chosen category and remembers it under the current palette kind. No selection, -1, is
// remembered as 0, so that the first category comes up once there is one.
void qelSymbolToolBar::OnSelectCategory()
{
    FillSelected();
    const int selected = m_pCombo->currentIndex();
    SetRememberedPaletteIndex(m_nPaletteKind, selected < 0 ? 0 : selected);
    if (m_nPaletteKind == kKindFloorPlans)
        ShowPlanInformation(selected < 0 ? CString() : JoinPath(m_strRootFolder, FromQString(m_pCombo->itemText(selected))));
    if (m_pPreview)
        m_pPreview->setFocus();
}

// Only exchanges the tiles; layout, scroll range and selection are the caller's work. FALSE means
// a null folder or no preview yet.
BOOL qelSymbolToolBar::LoadFolder(const char* folder)
{
    if (!folder || !m_pPreview)
        return FALSE;
    m_pPreview->RemoveAllItems();
    m_pPreview->SetDocument(HostDocument());
    m_pPreview->ListOrderedFolder(WithSeparator(CString(folder)));
    return TRUE;
}

// Most bits show controls when set, but 0x400 hides the label, 0x1000 hides the combo and 0x800
// changes the label's text. The maps' 0x1612 thus hides label and combo and shows the buttons
// 1080, 1242 and 32968; all others in the table are hidden.
void qelSymbolToolBar::ShowControls(unsigned flags)
{
    struct Bit {
        unsigned bit;
        int id;
    };
    // One bit may appear in several rows and then switches several controls together, as 0x1 and
    // 0x2000 do.
    static const Bit kBits[] = {{0x1, 1076},   {0x1, 1077},    {0x1, 1565},   {0x1, 1566},   {0x2, 32968},
                                {0x4, 33044},  {0x8, 1241},    {0x10, 1242},  {0x20, 693},   {0x40, 33069},
                                {0x200, 1080}, {0x2000, 1270}, {0x2000, 1271}, {0x2000, 1582}};
    for (const Bit& b : kBits)
        if (QWidget* w = GetDlgItem(this, b.id))
            w->setVisible(flags & b.bit);
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(this, 726))) {
        label->setVisible(!(flags & 0x400));
        label->setText(flags & 0x800 ? QStringLiteral("物件") : QStringLiteral("種類"));
        // The list is named as its label reads.
        m_pCombo->setAccessibleName(label->text());
    }
    m_pCombo->setVisible(!(flags & 0x1000));
    UpdateFloorPlanButtons();
}

// Lays out the preview and the buttons below it in pixels, going by the active tool and not by
// m_nPaletteKind. Resizing may call it before the controls exist, hence the early return.
void qelSymbolToolBar::RepositionControls()
{
    if (!m_pPlaceholder || !m_pPreview)
        return;
    Stretch();
    const QRect client = rect();
    const int W = client.width();
    const int L = client.left();
    // The hidden frame keeps its geometry from the template and supplies the preview's left and
    // right edges, and its top unless a case moves it.
    QRect P = m_pPlaceholder->geometry();
    auto place = [this](int id, int x, int y, int w, int h) {
        if (QWidget* item = GetDlgItem(this, id))
            item->setGeometry(x, y, w, h);
    };
    // Rectangles in the Windows sense: bottom is one past the last row.
    auto setBottom = [&P](int bottom) { P.setBottom(bottom - 1); };
    auto pBottom = [&P] { return P.bottom() + 1; };
    // The floor plans narrow the combo to make room for the sort button, so every other tool puts
    // it back to its full place.
    if (ActiveToolId() != kKindFloorPlans)
        m_pCombo->setGeometry(DialogUnitsToPixels(this, 5, 14, 70, 12));
    // In the cases with buttons, the number taken off the bottom is the end of the last button row
    // plus 15 pixels: for the maps 38 + 28 + 15 = 81, for the shapes 89 + 46 + 15 = 150. Moving or
    // adding a row means changing that number too.
    switch (ActiveToolId()) {
    case KVO_TOOL_FAVORITE:
    case KVO_TOOL_PORTRAIT: setBottom(client.bottom() + 1 - 20); break;
    case KVO_TOOL_MAP:
        P.setTop(client.top());
        setBottom(client.bottom() + 1 - 81);
        place(32968, L + 10, pBottom() + 5, (W - 25) / 2, 28);
        // Two buttons share the line with 5 pixels between them: for W = 165 each is 70 wide, the
        // first from 10 to 80, the second from 85 to 155.
        place(1080, L + 10 + (W - 15) / 2, pBottom() + 5, (W - 25) / 2, 28);
        place(1242, L + 10, pBottom() + 38, W - 20, 28);
        break;
    case kKindFloorPlans: {
        const QRect holder = m_pPlaceholder->geometry();
        P.setTop(holder.top() + 75);
        setBottom(client.bottom() + 1 - 174);
        // Three buttons side by side without gaps: W = 170 gives 50 each, starting at 10, 60 and
        // 110.
        const int w3 = (W - 20) / 3;
        place(1566, L + 10, holder.top() + 5, W - 20, 65);
        place(1270, L + 10, pBottom() + 10, w3, 28);
        place(1271, L + 10 + w3, pBottom() + 10, w3, 28);
        place(1076, L + 10 + 2 * w3, pBottom() + 10, w3, 28);
        place(1077, L + 10, pBottom() + 43, W - 20, 28);
        place(1565, L + 10, pBottom() + 76, W - 20, 32);
        place(33069, L + 10, pBottom() + 113, 119, 46);
        // The sort button takes the right end of the plan list's line.
        const QRect home = DialogUnitsToPixels(this, 5, 14, 70, 12);
        const int sortWidth = 52;
        QRect list = home;
        // The list gives way to the button but keeps at least 41 pixels. With L = 0 and W = 170
        // its right edge is 106 and the button covers 109 to 160.
        list.setRight(std::max(home.left() + 40, L + W - 10 - sortWidth - 2));
        m_pCombo->setGeometry(list);
        if (m_pEmptyCombo)
            m_pEmptyCombo->setGeometry(list);
        place(1582, list.right() + 3, list.top() - 1, sortWidth, list.height() + 2);
        break;
    }
    case KVO_TOOL_COMPANY:
        P.setTop(client.top());
        setBottom(client.bottom() + 1 - 48);
        place(1241, L + 10, pBottom() + 5, W - 20, 28);
        break;
    case KVO_TOOL_SHAPE:
        setBottom(client.bottom() + 1 - 150);
        place(32968, L + 10, pBottom() + 5, (W - 25) / 2, 28);
        place(693, L + 10 + (W - 15) / 2, pBottom() + 5, (W - 25) / 2, 28);
        place(33044, L + 10, pBottom() + 38, 119, 46);
        place(33069, L + 10, pBottom() + 89, 119, 46);
        break;
    // Any other tool, the symbols among them, leaves the preview where it is.
    default: return;
    }
    if (m_pPreview->geometry() != P)
        m_pPreview->setGeometry(P);
}

// Acts only while the floor plans' folder is shown. The setting is the denominator of the scale:
// 50 gives 0.02, and a missing or non-positive value counts as 100, which gives 0.01.
void qelSymbolToolBar::PrepareDragged(kvoGraphicObject* object)
{
    if (m_strRootFolder != PaletteRootFolder(kKindFloorPlans))
        return;
    if (qelQVTObject* plan = AsFloorPlan(object)) {
        const qelApp* app = AfxGetApp();
        plan->SetScale(1.0 / (app && app->m_nSymbolScale > 0 ? app->m_nSymbolScale : 100));
    }
}

// The page takes the copy first. Scaling comes before MoveTo, so that it is the final size that is
// placed at the drop point, and Recalc closes the sequence.
void qelSymbolToolBar::PlaceDropped(kvoPaper* page, kvoGraphicObject* copy, const CPoint& at)
{
    page->AddChild(copy);
    // A symbol from the picture palette is marked as such in the document.
    if (m_strRootFolder == PaletteRootFolder(KVO_TOOL_SHAPE) && (copy->GetKind() & KVO_KIND_SYMBOL_BIT))
        if (auto* symbol = dynamic_cast<kvoSymbol*>(copy); symbol && symbol->GetJRX())
            symbol->GetJRX()->SetExtensionWord(2);
    // A plan larger than the page comes in at 35 % of it.
    if (m_strRootFolder == PaletteRootFolder(kKindFloorPlans) && AsFloorPlan(copy))
        if (kvoViewport* owner = copy->GetOwnerViewport(); owner && owner->m_pageCx > 0 && owner->m_pageCy > 0) {
            // The side that exceeds the page the most decides, and both sides get the same factor.
            // On a page of 1000 x 800 a plan of 2000 x 1200 has the ratios 2 and 1.5, so the
            // factor 0.175 makes it 350 x 210.
            RECT bounds{};
            copy->GetFrameHandleBounds(&bounds);
            const float rx = float(bounds.right - bounds.left) / float(owner->m_pageCx);
            const float ry = float(bounds.bottom - bounds.top) / float(owner->m_pageCy);
            if (rx > 1 || ry > 1) {
                const float factor = 0.35f / std::max(rx, ry);
                copy->Scale(factor, factor);
            }
        }
    copy->MoveTo(&at, 1);
    copy->Recalc();
}

void qelSymbolToolBar::resizeEvent(QResizeEvent* event)
{
    qelTileDragBar::resizeEvent(event);
    RepositionControls();
}

// For a part just appended to the order file, which therefore stands last. An empty folder gives
// the selection -1. m_strCurrentFolder is not changed; the caller has to set it.
void qelSymbolToolBar::ShowFolderSelectingLast(const CString& folder)
{
    if (!m_pPreview)
        return;
    int tile = 0, gapX = 0, gapY = 0;
    GetTileSize(&tile, &gapX, &gapY);
    m_pPreview->SetTileSize(tile, tile);
    m_pPreview->m_nGapX = gapX;
    m_pPreview->m_nGapY = gapY;
    LoadFolder(folder);
    m_pPreview->ResetScrollSizes();
    m_pPreview->LayoutItems();
    const int last = m_pPreview->GetItemCount() - 1;
    m_pPreview->SetSelection(last);
    if (last >= 0)
        m_pPreview->ScrollToItem(last);
    m_pPreview->viewport()->update();
}

// Turns a chosen image into a map part. The part is written first and listed second, so a failed
// conversion leaves no entry without a file.
void qelSymbolToolBar::OnAddMap()
{
    qelApp* app = AfxGetApp();
    qelView* view = app ? app->GetActiveKvoView() : nullptr;
    if (!view)
        return;
    CString start = app->m_strMapFolder;
    // A map folder named by a loaded link file takes precedence over the application's own.
    if (app->m_linkFile.IsLoaded() && !app->m_linkFile.GetMapFolder().IsEmpty())
        start = app->m_linkFile.GetMapFolder();
    CString path, title;
    if (CCommonFileDlg::Open(window(), path, title, CStringFromUtf8("地図の画像を選択"), MapFilter().c_str(), start,
                             kPathBuffer) != 0)
        return;
    app->SetMapFolder(path, TRUE);
    const CString folder = JoinPath(PaletteRootFolder(KVO_TOOL_MAP), CStringFromUtf8("デフォルト"));
    CreateFolderTree(folder);
    const char* unique = kvoLibrary::GetUniqueFileName(folder, CStringFromUtf8("新規"), "dmv", 0);
    if (!unique)
        return;
    const CString name = unique;
    const CString part = JoinPath(folder, name + ".dmv");
    if (!view->ImageToObjectFile(path, part, name))
        return;
    if (!AppendOrderFile(JoinPath(folder, kOrderFileName), name, TRUE)) {
        // An unlisted part would never show: it is taken back.
        QFile::remove(ToQString(part));
        AfxMessageBox(CStringFromUtf8("地図の一覧を書き込めないため、追加できませんでした。"));
        return;
    }
    SwitchPalette();
    if (m_pPreview) {
        // SwitchPalette has reloaded the folder and selected the first tile; the new part was
        // appended to the list, so the selection moves to the end.
        const int last = m_pPreview->GetItemCount() - 1;
        m_pPreview->SetSelection(last);
        if (last >= 0)
            m_pPreview->ScrollToItem(last);
        m_pPreview->viewport()->update();
    }
    view->SetKeepTool(TRUE);
}

// Only favourites and maps have a context menu. The chosen command is posted to the host, and so
// nothing is carried out here.
void qelSymbolToolBar::OnPreviewRightClick(QPoint point)
{
    const BOOL favorites = m_nPaletteKind == KVO_TOOL_FAVORITE;
    if (!favorites && m_nPaletteKind != KVO_TOOL_MAP)
        return;
    QMenu menu(this);
    FillPaletteMenu(&menu);
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    // Walks the submenus as well, calling itself by name, which is why it is a std::function. Each
    // entry's command id is read from the action's data; without a host all entries are disabled.
    std::function<void(QMenu*)> update = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu())
                update(a->menu());
            else if (!a->isSeparator())
                a->setEnabled(host && host->IsCommandEnabled(a->data().toUInt()));
        }
    };
    update(&menu);
    const QPoint global = m_pPreview ? m_pPreview->viewport()->mapToGlobal(point) : mapToGlobal(point);
    const UINT command = qelView::PresentMenu(&menu, global);
    if (command && host)
        host->PostCommand(command);
}

void qelSymbolToolBar::FillPaletteMenu(QMenu* menu)
{
    using MK = MenuEntryKind;
    static const MenuEntry kFavoriteMenu[] = {
        {MK::PopupBegin, 0, "パレット"},
        {MK::Item, kIdDelete, "削除"},
        {MK::PopupBegin, 0, "移動"},
        {MK::Item, kIdMoveFirst, "先頭へ移動"},
        {MK::Item, kIdMoveUp, "上へ移動"},
        {MK::Item, kIdMoveDown, "下へ移動"},
        {MK::Item, kIdMoveLast, "最後へ移動"},
        {MK::PopupEnd, 0, nullptr},
        {MK::PopupBegin, 0, "別の分類へ移動"},
        {MK::Item, ID_FAVORITE_DUMMY, "ダミー"},
        {MK::PopupEnd, 0, nullptr},
        {MK::Item, kIdRename, "名前変更"},
        {MK::PopupEnd, 0, nullptr},
    };
    static const MenuEntry kMapMenu[] = {
        {MK::PopupBegin, 0, "パレット"},
        {MK::Item, kIdDelete, "削除"},
        {MK::PopupBegin, 0, "移動"},
        {MK::Item, kIdMoveFirst, "先頭へ移動"},
        {MK::Item, kIdMoveUp, "上へ移動"},
        {MK::Item, kIdMoveDown, "下へ移動"},
        {MK::Item, kIdMoveLast, "最後へ移動"},
        {MK::PopupEnd, 0, nullptr},
        {MK::Item, kIdRename, "名前変更"},
        {MK::PopupEnd, 0, nullptr},
    };
    const BOOL favorites = m_nPaletteKind == KVO_TOOL_FAVORITE;
    const MenuEntry* entries = favorites ? kFavoriteMenu : kMapMenu;
    const int count = favorites ? int(std::size(kFavoriteMenu)) : int(std::size(kMapMenu));
    menu->setObjectName(QString::number(favorites ? kMenuFavorites : kMenuMaps));
    menu->setAccessibleName(QString::fromUtf8(entries[0].text));
    FillMenuEntries(menu, entries, count, 1);
    if (!favorites)
        return;
    // The submenu is looked up by its caption, so this text and the one in the table have to stay
    // the same; if it is not found, the categories are simply not added.
    QMenu* other = menu->findChild<QMenu*>(QStringLiteral("別の分類へ移動"));
    if (!other)
        return;
    qelApp* app = AfxGetApp();
    qelView* view = app ? app->GetActiveKvoView() : nullptr;
    std::vector<CString> categories;
    if (view) {
        // Read again before the copy is taken, so that categories added or removed meanwhile show
        // up correctly.
        view->ReloadFavoriteCategories();
        categories = view->GetFavoriteCategories();
    } else {
        categories = LoadFavoriteCategories(PaletteRootFolder(KVO_TOOL_FAVORITE));
    }
    // Category i gets the id 1624 + i, so the third has 1626. Beyond 100 categories the ids would
    // leave the range kept for them, and the rest get no entry.
    const int room = int(kIdOtherCategoryLast - kIdOtherCategoryFirst) + 1;
    for (int i = 0; i < int(categories.size()) && i < room; ++i) {
        QAction* a = other->addAction(ToQString(categories[size_t(i)]));
        a->setData(kIdOtherCategoryFirst + UINT(i));
        a->setObjectName(QString::number(kIdOtherCategoryFirst + UINT(i)));
    }
    // The dummy only holds the submenu's place in the table and goes once the categories are in.
    // actions() returns a copy of the list, so removing during the loop is fine.
    for (QAction* a : other->actions())
        if (a->data().toUInt() == ID_FAVORITE_DUMMY)
            other->removeAction(a);
}

// --- the drawing library's questions about the palette bar ---------------------------------

namespace {

// The drawing library passes the bar as a CWnd pointer that really holds a QWidget address. It has
// to be turned back into exactly that type before the dynamic cast. Null, or a widget of another
// class, gives null.
qelSymbolToolBar* AsPaletteBar(CWnd* bar)
{
    return dynamic_cast<qelSymbolToolBar*>(reinterpret_cast<QWidget*>(bar));
}

} // namespace

CWnd* CurrentPaletteBar()
{
    qelDialogBar* bar = g_pDialogBars ? g_pDialogBars->GetCurrentBar() : nullptr;
    auto* palette = dynamic_cast<qelSymbolToolBar*>(bar);
    // The step through QWidget fixes the address that AsPaletteBar expects; reinterpreting the
    // palette pointer directly could give a different one.
    return palette ? reinterpret_cast<CWnd*>(static_cast<QWidget*>(palette)) : nullptr;
}

BOOL qelPaletteBarServices::IsSymbolToolBar(CWnd* bar)
{
    return AsPaletteBar(bar) != nullptr;
}

int qelPaletteBarServices::GetPaletteToolId(CWnd* bar)
{
    qelSymbolToolBar* palette = AsPaletteBar(bar);
    return palette ? palette->GetPaletteKind() : 0;
}

// Either output may be null. On FALSE both are left untouched, so the caller has to check the
// result first.
BOOL qelPaletteBarServices::GetPreviewWindow(CWnd* bar, BOOL* visible, RECT* client)
{
    qelSymbolToolBar* palette = AsPaletteBar(bar);
    qelObjectPreviewView* preview = palette ? palette->GetPreview() : nullptr;
    if (!preview)
        return FALSE;
    if (visible)
        *visible = preview->isVisible();
    if (client) {
        // Screen coordinates, with right and bottom one past the last pixel: a preview of 200 x
        // 300 at (100, 50) gives right 300 and bottom 350.
        const QRect r(preview->mapToGlobal(QPoint(0, 0)), preview->size());
        *client = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return TRUE;
}

int qelPaletteBarServices::GetCategorySelection(CWnd* bar)
{
    qelSymbolToolBar* palette = AsPaletteBar(bar);
    // -1 is kept for a bar that is no palette, so it can be told from a palette without a
    // selection, which gives 0.
    if (!palette || !palette->GetCategoryCombo())
        return -1;
    // Without any category the drop asks for a new one (the entry past the
    // last) rather than naming none.
    return std::max(0, palette->GetCategoryCombo()->currentIndex());
}

// --- a catalogue record dropped onto the favourites ----------------------------------------

void qelSymbolToolBar::OnExplorerDrop(const QByteArray& data, QPoint)
{
    // Stores a dropped record as a part of the current favourites category: parse, check the name,
    // build the objects, ask before overwriting, write the file, list it and show it. Until the
    // file is written, leaving early changes nothing on disk.
    qelCatalogRecord record;
    qelCatalogLayout* layout = qelView::GetCatalogLayout();
    kvoView* view = ActiveView();
    const int selected = m_pCombo ? m_pCombo->currentIndex() : -1;
    // Only a favourites category keeps such parts; without one there is
    // nowhere to keep it.
    if (m_nPaletteKind != KVO_TOOL_FAVORITE || !layout || !view || selected < 0 || !ParseCatalogRecord(data.constData(), size_t(data.size()), record))
        return;
    // The part is named after the third field; a record with fewer fields, or an empty third one,
    // gets the default name.
    CString name = record.fields.size() > 2 ? record.fields[2] : CString();
    if (name.IsEmpty())
        name = CStringFromUtf8("無題");
    // The name comes from outside: one that could reach beyond the
    // category's folder is refused before any path is made of it.
    if (FindForbiddenNameChar(name) >= 0 || name.Find("..") >= 0) {
        CString text;
        text.Format(CStringFromUtf8("%sはお気に入りの名前に使えないため、登録できません。"), name.GetString());
        MessageBox(window(), text, CStringFromUtf8("お気に入りへの登録"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The group is owned here until the method ends; picture below points at one of its children
    // and must not outlive it.
    std::unique_ptr<kvoGraphicObject> group(layout->CreateObjects(record, view));
    if (!group)
        return;
    const CString category = FromQString(m_pCombo->itemText(selected));
    const CString folder = JoinPath(PaletteRootFolder(KVO_TOOL_FAVORITE), category);
    const CString path = JoinPath(folder, name + ".dmv");
    // Also decides further down whether the name is appended: an overwritten part has its file
    // already and is not listed a second time.
    const BOOL exists = GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        CString text;
        text.Format(CStringFromUtf8("%sは既に%sに存在します。上書きしますか?"), name.GetString(), category.GetString());
        if (MessageBox(window(), text, CStringFromUtf8("お気に入りへの登録"), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
    }
    // Only direct children are searched, and with several pictures the last one wins. Without a
    // picture the file is written with a null thumbnail.
    kvoGraphicObject* picture = nullptr;
    if (auto* g = dynamic_cast<kvoGroup*>(group.get()))
        for (int i = 0; i < g->GetChildCount(); ++i)
            if (kvoGraphicObject* child = g->GetChild(i); child && child->GetKind() == kKindPicture)
                picture = child;
    CDib* thumbnail = picture ? CreateThumbNail(nullptr, picture, 60, 60) : nullptr;
    if (!WriteObjectFile(path, group.get(), HostDocument(), name, name, thumbnail))
        return;
    if (!exists && !AppendOrderFile(JoinPath(folder, kOrderFileName), name, TRUE)) {
        // An unlisted part would never show: it is taken back.
        QFile::remove(ToQString(path));
        return;
    }
    ShowFolderSelectingLast(folder);
    // ShowFolderSelectingLast leaves this member alone, so it is set here to the folder whose
    // order ReleaseTiles will write.
    m_strCurrentFolder = WithSeparator(folder);
}
