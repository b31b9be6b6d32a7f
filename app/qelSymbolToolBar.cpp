#include "app/qelSymbolToolBar.h"

#include "app/qelApp.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoView.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBars.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <iterator>
#include <set>

namespace {

constexpr int kKindFloorPlans = 1023;
constexpr DWORD kKindRect = 3;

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

// Buttons whose commands other parts of the program carry out; they stay
// greyed until those handle them.
const int kCommandButtons[] = {32968, 693, 1080, 1241, 1242, 33044, 33069};

struct PaletteRow {
    int kind;
    const char* folder;  // UTF-8
    BOOL programFolder;
    unsigned controls;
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

CString WithSeparator(const CString& folder)
{
    return JoinPath(folder, CString());
}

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

} // namespace

const std::vector<CString>& PictureCategories()
{
    static const std::vector<CString> names =
        FromUtf8({"設備マーク", "看板", "アイコン", "交通", "季節", "文具", "手・マウス・検索", "スタンプ", "吹き出し1",
                  "吹き出し2", "人物・ペット", "方位", "円", "四角", "多角", "星", "矢印1", "矢印2", "装飾", "タイトル",
                  "コーナー"});
    return names;
}

const std::vector<CString>& PortraitCategories()
{
    static const std::vector<CString> names =
        FromUtf8({"男性顔カラー普通", "男性顔カラー細", "男性顔カラー太", "男性顔白黒普通", "男性顔白黒細", "男性顔白黒太",
                  "男性体カラー普通", "男性体カラー細", "男性体カラー太", "男性体白黒普通", "男性体白黒細", "男性体白黒太",
                  "女性顔カラー", "女性顔白黒", "女性体カラー", "女性体白黒"});
    return names;
}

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

qelSymbolToolBar::qelSymbolToolBar() : qelDrawToolBar(kKindRect) { m_bDarkLook = TRUE; }

qelSymbolToolBar::~qelSymbolToolBar()
{
    if (m_strCurrentFolder.IsEmpty() || !m_pPreview)
        return;
    // The tiles' order, followed by the listed names of files still there
    // that could not be read, so that such a part is not dropped for good.
    std::vector<CString> names;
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
}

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
    connect(m_pCombo, &QComboBox::activated, this, [this] { OnSelectCategory(); });
    if (auto* picture = qobject_cast<QPushButton*>(GetDlgItem(this, 33044)))
        picture->setText(QStringLiteral("画像"));
    if (auto* pdf = qobject_cast<QPushButton*>(GetDlgItem(this, 33069)))
        pdf->setText(QStringLiteral("PDF"));
    for (int button : kCommandButtons)
        if (QWidget* w = GetDlgItem(this, button))
            w->setEnabled(false);
    UseDarkLook();
    return TRUE;
}

void qelSymbolToolBar::Stretch()
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    if (!host)
        return;
    const int height = host->GetClientBottom() - 20 - y();
    if (height > 0)
        resize(width(), height);
}

void qelSymbolToolBar::CreateControls()
{
    if (m_bControlsCreated)
        return;
    Stretch();
    qelDrawToolBar::CreateControls();
    m_pPlaceholder = GetDlgItem(this, 770);
    if (m_nPaletteKind != KVO_TOOL_FAVORITE && m_nPaletteKind != KVO_TOOL_SHAPE && m_nPaletteKind != KVO_TOOL_SYMBOL) {
        const int tool = ActiveToolId();
        if (FindPalette(tool))
            m_nPaletteKind = tool;
    }
    m_strRootFolder = PaletteRootFolder(m_nPaletteKind);
    ScanCategories(m_strRootFolder);
    const int index = GetRememberedPaletteIndex(m_nPaletteKind);
    m_pCombo->setCurrentIndex(index < 0 || index >= m_pCombo->count() ? (m_pCombo->count() ? 0 : -1) : index);

    QRect place = m_pPlaceholder ? m_pPlaceholder->geometry() : QRect(0, 0, width(), height());
    if (m_pPlaceholder)
        m_pPlaceholder->hide();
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

void qelSymbolToolBar::FillSelected()
{
    if (!m_pPreview)
        return;
    m_pPreview->RemoveAllItems();
    const int selected = m_pCombo->currentIndex();
    if (selected < 0) {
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
    // The floor plans come with their own palette work: an empty palette.
    if (m_nPaletteKind != kKindFloorPlans)
        LoadFolder(folder);
    m_strCurrentFolder = WithSeparator(folder);
    m_pPreview->ResetScrollSizes();
    m_pPreview->LayoutItems();
    m_pPreview->SetSelection(0);
    m_pPreview->viewport()->update();
}

void qelSymbolToolBar::SetPaletteKind(int kind)
{
    if (!m_bControlsCreated) {
        m_nPaletteKind = kind;
        CreateControls();
        return;
    }
    if (kind == m_nPaletteKind)
        return;
    m_pCombo->setUpdatesEnabled(false);
    m_nPaletteKind = kind;
    m_strRootFolder = PaletteRootFolder(kind);
    ScanCategories(m_strRootFolder);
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
    m_nPaletteKind = 0;
    SetPaletteKind(kind);
}

int qelSymbolToolBar::SwitchPalette()
{
    if (!m_bControlsCreated)
        return 1;
    const int tool = ActiveToolId();
    const PaletteRow* row = FindPalette(tool);
    if (!row)
        row = FindPalette(KVO_TOOL_SHAPE);
    if (!row->keepControls)
        ShowControls(FindPalette(tool) ? row->controls : 0);
    m_strRootFolder = PaletteRootFolder(row->kind);
    ScanCategories(m_strRootFolder);
    int index = GetRememberedPaletteIndex(row->kind);
    if (row->kind == KVO_TOOL_FAVORITE)
        index = m_pCombo->count() ? std::clamp(index, 0, m_pCombo->count() - 1) : 0;
    m_pCombo->setCurrentIndex(index >= 0 && index < m_pCombo->count() ? index : -1);
    OnSelectCategory();
    RepositionControls();
    return 1;
}

void qelSymbolToolBar::ScanCategories(const CString& root)
{
    m_pCombo->clear();
    int kind = 0;
    for (const PaletteRow& row : kPalettes)
        if (PaletteRootFolder(row.kind) == WithSeparator(root))
            kind = row.kind;
    for (const CString& name : CategoriesOf(kind, WithSeparator(root)))
        m_pCombo->addItem(ToQString(name));
}

void qelSymbolToolBar::OnSelectCategory()
{
    FillSelected();
    const int selected = m_pCombo->currentIndex();
    SetRememberedPaletteIndex(m_nPaletteKind, selected < 0 ? 0 : selected);
    if (m_pPreview)
        m_pPreview->setFocus();
}

BOOL qelSymbolToolBar::LoadFolder(const char* folder)
{
    if (!folder || !m_pPreview)
        return FALSE;
    m_pPreview->RemoveAllItems();
    m_pPreview->SetDocument(HostDocument());
    m_pPreview->ListOrderedFolder(WithSeparator(CString(folder)));
    return TRUE;
}

void qelSymbolToolBar::GetTileSize(int* tile, int* gapX, int* gapY) const
{
    const QFontMetrics metrics(font());
    const int side = metrics.boundingRect(QStringLiteral("あいうえおｑ")).height() + 62;
    if (tile)
        *tile = side;
    if (gapX) {
        const int client = m_pPreview ? m_pPreview->contentsRect().width() : 0;
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        *gapX = std::max(0, (client - side - bar - 2) / 2);
    }
    if (gapY)
        *gapY = 2;
}

void qelSymbolToolBar::ShowControls(unsigned flags)
{
    struct Bit {
        unsigned bit;
        int id;
    };
    static const Bit kBits[] = {{0x2, 32968}, {0x4, 33044}, {0x8, 1241},   {0x10, 1242},
                                {0x20, 693},  {0x40, 33069}, {0x200, 1080}};
    for (const Bit& b : kBits)
        if (QWidget* w = GetDlgItem(this, b.id))
            w->setVisible(flags & b.bit);
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(this, 726))) {
        label->setVisible(!(flags & 0x400));
        label->setText(flags & 0x800 ? QStringLiteral("物件") : QStringLiteral("種類"));
    }
    m_pCombo->setVisible(!(flags & 0x1000));
}

void qelSymbolToolBar::RepositionControls()
{
    if (!m_pPlaceholder || !m_pPreview)
        return;
    Stretch();
    const QRect client = rect();
    const int W = client.width();
    const int L = client.left();
    QRect P = m_pPlaceholder->geometry();
    auto place = [this](int id, int x, int y, int w, int h) {
        if (QWidget* item = GetDlgItem(this, id))
            item->setGeometry(x, y, w, h);
    };
    // Rectangles in the Windows sense: bottom is one past the last row.
    auto setBottom = [&P](int bottom) { P.setBottom(bottom - 1); };
    auto pBottom = [&P] { return P.bottom() + 1; };
    switch (ActiveToolId()) {
    case KVO_TOOL_FAVORITE:
    case KVO_TOOL_PORTRAIT: setBottom(client.bottom() + 1 - 20); break;
    case KVO_TOOL_MAP:
        P.setTop(client.top());
        setBottom(client.bottom() + 1 - 81);
        place(32968, L + 10, pBottom() + 5, (W - 25) / 2, 28);
        place(1080, L + 10 + (W - 15) / 2, pBottom() + 5, (W - 25) / 2, 28);
        place(1242, L + 10, pBottom() + 38, W - 20, 28);
        break;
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
    default: return;
    }
    if (m_pPreview->geometry() != P)
        m_pPreview->setGeometry(P);
}

BOOL qelSymbolToolBar::BeginDrag(kvoGraphicObject* object, int count)
{
    if (kvoView* view = ActiveView(); view && view->GetSelectedCount() > 0) {
        view->DeselectAll();
        view->Redraw();
    }
    m_dragList.clear();
    for (int i = 0; object && i < count; ++i)
        m_dragList.push_back(object);
    m_bDragging = !m_dragList.empty();
    if (m_bDragging) {
        grabMouse(Qt::DragCopyCursor);
    }
    return 1;
}

void qelSymbolToolBar::DragFeedback(QPoint barPoint)
{
    kvoView* view = ActiveView();
    if (!m_bDragging || !view)
        return;
    const QPoint pixel = view->viewport()->mapFromGlobal(mapToGlobal(barPoint));
    POINT logical{pixel.x(), pixel.y()};
    CPoint out;
    view->DeviceToLogical(&out, &logical);
    for (kvoGraphicObject* o : m_dragList)
        o->MoveTo(&out, 1);
}

void qelSymbolToolBar::EndDrag(QPoint barPoint)
{
    if (!m_bDragging)
        return;
    if (rect().contains(barPoint)) {
        m_bDragging = FALSE;
        releaseMouse();
        m_dragList.clear();
        if (kvoView* view = ActiveView())
            view->Redraw();
        if (m_pPreview)
            m_pPreview->setFocus();
        return;
    }
    if (kvoGraphicObject* last = Drop(mapToGlobal(barPoint)))
        last->SetFlags(last->GetFlags() | KVO_SELECTED);
}

kvoGraphicObject* qelSymbolToolBar::Drop(QPoint screenPoint)
{
    m_bDragging = FALSE;
    releaseMouse();
    kvoView* view = ActiveView();
    if (!view) {
        m_dragList.clear();
        return nullptr;
    }
    CWaitCursor wait;
    view->DeselectAll();
    const QPoint pixel = view->viewport()->mapFromGlobal(screenPoint);
    kvoPaper* page = view->GetCurrentPage();
    if (!view->viewport()->rect().contains(pixel) || !page) {
        m_dragList.clear();
        if (m_pPreview)
            m_pPreview->setFocus();
        view->Redraw();
        return nullptr;
    }
    POINT logical{pixel.x(), pixel.y()};
    CPoint at;
    view->DeviceToLogical(&at, &logical);
    kvoGraphicObject* last = nullptr;
    for (kvoGraphicObject* o : m_dragList) {
        kvoGraphicObject* copy = o->Clone();
        if (!copy)
            continue;
        page->AddChild(copy);
        copy->MoveTo(&at, 1);
        copy->Recalc();
        view->SelectObject(copy, FALSE);
        GetCareTaker().RecordAdded(copy);
        view->SetModifiedFlag(TRUE);
        last = copy;
    }
    m_dragList.clear();
    view->setFocus();
    view->Redraw();
    return last;
}

void qelSymbolToolBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        DragFeedback(event->position().toPoint());
    qelDrawToolBar::mouseMoveEvent(event);
}

void qelSymbolToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging && event->button() == Qt::LeftButton)
        EndDrag(event->position().toPoint());
    else
        qelDrawToolBar::mouseReleaseEvent(event);
}

void qelSymbolToolBar::resizeEvent(QResizeEvent* event)
{
    qelDrawToolBar::resizeEvent(event);
    RepositionControls();
}
