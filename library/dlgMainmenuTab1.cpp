/*
 * Pages through a folder's templates eight tiles at a time, fills in their thumbnails as a worker
 * reads them, and opens or deletes the selected one. m_shown maps what is paged through to indexes
 * of the full list, and m_nCurrentPage and m_strSelectedPath complete the shared state. A new list
 * goes through BuildList, then the scroll bar, the tiles and the selection, in that order.
 * StartNextThumbnail starts reads, the worker queues OnIdleThumbnail on the UI thread, and that
 * call places the finished pictures and starts more. Tiles borrow their images from the list, so
 * they are cleared before it changes or goes.
 */
#include "library/dlgMainmenuTab1.h"

#include "controls/CDibWnd.h"
#include "controls/CImageButtonEx.h"
#include "library/dlgMainMenuHost.h"
#include "library/dlgMainMenuPictures.h"
#include "platform/image/CDibImage.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "resources/StartScreenIds.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionFrame>
#include <QWheelEvent>

namespace {

constexpr int kTileX[4] = {43, 212, 381, 550};
constexpr int kTileY[2] = {74, 268};
constexpr int kCaptionY[2] = {240, 437};
constexpr int kTileSize = 160;

CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// Looks at the first n characters only, so "012abc" passes with n = 3. The length test keeps the
// index inside the string.
BOOL IsAllDigits(const CString& s, int n)
{
    if (s.GetLength() < n)
        return FALSE;
    for (int i = 0; i < n; ++i)
        if (s[i] < '0' || s[i] > '9')
            return FALSE;
    return TRUE;
}

} // namespace

// In the gallery "012spring.x" loses its extension, then its number, and shows as "spring". Only
// the last dot counts, and fewer than three leading digits are left in place.
CString TemplateCaption(const CString& path, BOOL ownTemplate)
{
    CString name = FileNameOf(path);
    if (ownTemplate)
        return name;
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    // Gallery files carry a three-digit number that fixes their order.
    if (IsAllDigits(name, 3))
        name = name.Mid(3);
    return name;
}

// The worker's callback only posts a call with this page as its context, so no widget is touched
// off the UI thread, and Qt drops calls still queued when the page is destroyed.
dlgMainmenuTab1::dlgMainmenuTab1(dlgMainMenu* screen, dlgMainMenuHost* app)
    : dlgMainmenuPage(screen, app, IDD_MAINMENU_OWNTEMPLATES),
      m_list({}, [this] {
          // Qt has no idle message: the worker wakes the UI thread itself.
          QMetaObject::invokeMethod(this, [this] { OnIdleThumbnail(); }, Qt::QueuedConnection);
      })
{
    AddPagePicture(IDC_OWNTEMPLATE_PICTURE, IDB_MAINMENU_OWNTEMPLATES, "MYテンプレートから作成"_sj);
    m_strFolder = (app ? app->GetCommonDataFolder() : CString()) + "テンプレート"_sj;
    Construct({646, 488, 107, 36}, {522, 488, 107, 36});
    Rebuild();
}

dlgMainmenuTab1::dlgMainmenuTab1(dlgMainMenu* screen, dlgMainMenuHost* app, UINT dialogId, const CString& folder,
                                 const QRect& decidePlace, const QRect& deletePlace)
    : dlgMainmenuPage(screen, app, dialogId),
      m_list({}, [this] { QMetaObject::invokeMethod(this, [this] { OnIdleThumbnail(); }, Qt::QueuedConnection); })
{
    // Must be set before Construct, which hides the captions and the delete button by it. No list
    // is built here, so the tiles stay empty until the derived page builds one.
    m_nOwnTemplate = FALSE;
    m_strFolder = folder;
    Construct(decidePlace, deletePlace);
}

void dlgMainmenuTab1::Construct(const QRect& decidePlace, const QRect& deletePlace)
{
    const QImage placeholder = StartScreenImage(IDB_TEMPLATE_PLACEHOLDER);
    if (!placeholder.isNull()) {
        // Kept only if the bitmap could be made; otherwise m_placeholder stays null, and the list
        // is built with a null placeholder.
        auto picture = std::make_unique<CDibImage>();
        if (picture->GetDib()->CreateFromImage(placeholder))
            m_placeholder = std::move(picture);
    }

    m_pGrid = new QWidget(this);
    SetDlgCtrlID(m_pGrid, IDC_TEMPLATE_GRID);
    m_pGrid->setGeometry(21, 54, 732, 419);
    // The grid covers the area of the tiles, so it goes to the bottom of the stacking order.
    m_pGrid->lower();
    for (int k = 0; k < kTiles; ++k) {
        const int x = kTileX[k % 4];
        m_tiles[k] = new CDibWnd(this);
        SetDlgCtrlID(m_tiles[k], kTemplateTileIds[k]);
        m_tiles[k]->setGeometry(x, kTileY[k / 4], kTileSize, kTileSize);
        m_tiles[k]->setFocusPolicy(Qt::StrongFocus);
        // Clicks and double-clicks on the tiles arrive in this page's eventFilter.
        m_tiles[k]->installEventFilter(this);
        m_tiles[k]->hide();
        m_captions[k] = new QLabel(this);
        SetDlgCtrlID(m_captions[k], kTemplateCaptionIds[k]);
        m_captions[k]->setGeometry(x, kCaptionY[k / 4], 157, 18);
        m_captions[k]->setStyleSheet(QStringLiteral("background: white; color: black;"));
        if (!m_nOwnTemplate)
            m_captions[k]->hide();
    }
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    SetDlgCtrlID(m_pScroll, IDC_TEMPLATE_SCROLL);
    m_pScroll->setGeometry(734, 55, 18, 417);
    // Pages change when the thumb is let go, not while it is dragged.
    m_pScroll->setTracking(false);
    // This signal also fires when code sets the value, which is why the setters elsewhere block
    // the bar's signals first.
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int value) { ScrollTo(value); });

    m_pDelete = AddImageButton(IDC_TEMPLATE_DELETE, IDB_BUTTON_DELETE, deletePlace, "削除"_sj);
    connect(m_pDelete, &CImageButtonEx::clicked, this, [this] { OnDelete(); });
    m_pDecide = AddImageButton(IDC_TEMPLATE_DECIDE, IDB_BUTTON_DECIDE, decidePlace, "決定"_sj);
    connect(m_pDecide, &CImageButtonEx::clicked, this, [this] { OnDecide(); });
    if (!m_nOwnTemplate) {
        m_pDelete->setEnabled(false);
        m_pDelete->hide();
    }
}

// The tiles are child widgets and are deleted by QWidget's destructor, after members such as
// m_list are gone, so they would otherwise outlive the images they point to.
dlgMainmenuTab1::~dlgMainmenuTab1()
{
    // The tiles point into the list: the worker is waited for and the
    // tiles let go before the list goes.
    m_list.StopThumbnailWorker();
    for (CDibWnd* tile : m_tiles)
        tile->m_pImage = nullptr;
}

BOOL dlgMainmenuTab1::BuildList()
{
    // Done before the list is rebuilt, so that no tile is left pointing at an image of the old
    // one.
    for (CDibWnd* tile : m_tiles)
        tile->m_pImage = nullptr;
    const BOOL any = m_list.BuildTemplateList(m_strFolder, m_placeholder.get());
    m_shown.clear();
    for (int i = 0; i < m_list.GetCount(); ++i)
        m_shown.push_back(i);
    m_strSelectedPath.Empty();
    return any;
}

// The scroll bar comes first because FillTiles moves it only when it is enabled, and SelectTile
// needs the images and page number that FillTiles sets.
void dlgMainmenuTab1::ShowFromPageZero()
{
    ConfigureScrollBar();
    FillTiles(0);
    SelectTile(0);
    // With an empty list SelectTile returns before it reaches the button, so this call is what
    // turns "決定" off.
    UpdateDecide();
}

void dlgMainmenuTab1::Rebuild()
{
    BuildList();
    ShowFromPageZero();
}

void dlgMainmenuTab1::LoadTemplates()
{
    StartNextThumbnail();
}

void dlgMainmenuTab1::FocusFirst()
{
    m_tiles[0]->setFocus();
}

void dlgMainmenuTab1::UpdateDecide()
{
    // Never asks the application to load an empty path or a template the
    // filter has taken away.
    bool shown = false;
    if (!m_strSelectedPath.IsEmpty())
        for (int i : m_shown)
            if (m_list.GetPath(i) == m_strSelectedPath) {
                shown = true;
                break;
            }
    m_pDecide->setEnabled(m_bWorkEnabled && shown);
}

void dlgMainmenuTab1::EnableWork(bool enable)
{
    // Remembered, so that a page filled or a tile selected while work is off does not enable the
    // buttons again.
    m_bWorkEnabled = enable;
    if (m_nOwnTemplate)
        m_pDelete->setEnabled(enable && GetShownCount() > 0);
    UpdateDecide();
}

void dlgMainmenuTab1::ConfigureScrollBar()
{
    // Changing the range or value would otherwise emit valueChanged and run ScrollTo in the middle
    // of the setup. With 17 entries there are 3 pages and the range is 0 to 2; with one page or
    // none the bar is off at 0.
    const QSignalBlocker block(m_pScroll);
    const int pages = GetPageCount();
    m_pScroll->setEnabled(pages > 1);
    m_pScroll->setRange(0, pages > 1 ? pages - 1 : 0);
    m_pScroll->setPageStep(1);
    m_pScroll->setSingleStep(1);
    m_pScroll->setValue(0);
}

// With 19 entries pages 0 and 1 show 8 tiles and page 2 shows 19 % 8 = 3. With 16 the remainder is
// 0, which means a full last page, not an empty one.
int dlgMainmenuTab1::TilesShown() const
{
    const int count = GetShownCount();
    if (count == 0)
        return 0;
    if (m_nCurrentPage < GetPageCount() - 1)
        return kTiles;
    const int rest = count % kTiles;
    return rest == 0 ? kTiles : rest;
}

void dlgMainmenuTab1::FillTiles(int page)
{
    if (m_nOwnTemplate) {
        m_pDelete->setEnabled(m_bWorkEnabled && GetShownCount() > 0);
    } else {
        m_pDelete->setEnabled(false);
        m_pDelete->hide();
    }
    // Every tile is reset first, so a short last page shows nothing left over from the page
    // before.
    for (int k = 0; k < kTiles; ++k) {
        m_tiles[k]->m_pImage = nullptr;
        m_tiles[k]->m_bSelected = FALSE;
        m_tiles[k]->hide();
        m_captions[k]->clear();
        if (!m_nOwnTemplate)
            m_captions[k]->hide();
    }
    int filled = 0;
    for (int j = page * kTiles; j < GetShownCount() && filled < kTiles; ++j, ++filled) {
        m_tiles[filled]->m_pImage = m_list.GetThumbnail(m_shown[size_t(j)]);
        const QString caption = ToQString(TemplateCaption(GetShownPath(j), m_nOwnTemplate));
        // The label gets the caption cut to its width; the tool tip and the accessible name carry
        // it in full.
        m_captions[filled]->setText(
            m_captions[filled]->fontMetrics().elidedText(caption, Qt::ElideRight, m_captions[filled]->width()));
        m_captions[filled]->setToolTip(caption);
        m_captions[filled]->show();
        m_tiles[filled]->setAccessibleName(caption);
        m_tiles[filled]->show();
    }
    if (m_pScroll->isEnabled()) {
        // After a wheel step the bar still has the old value, and setting it unblocked would call
        // ScrollTo and fill the page a second time.
        const QSignalBlocker block(m_pScroll);
        m_pScroll->setValue(page);
    }
    // SelectTile and TilesShown count from this page number, so they must run after FillTiles.
    m_nCurrentPage = page;
}

void dlgMainmenuTab1::SelectTile(int k)
{
    // A tile without an image is an unused place and cannot be selected; the earlier selection
    // then stays.
    if (k < 0 || k >= kTiles || !m_tiles[k]->m_pImage)
        return;
    for (CDibWnd* tile : m_tiles)
        if (tile->m_bSelected) {
            tile->m_bSelected = FALSE;
            tile->update();
        }
    m_tiles[k]->m_bSelected = TRUE;
    m_tiles[k]->update();
    // Tile 3 on page 2 is shown entry 3 + 8 * 2 = 19.
    const int index = k + kTiles * m_nCurrentPage;
    if (index < GetShownCount())
        m_strSelectedPath = GetShownPath(index);
    UpdateDecide();
}

void dlgMainmenuTab1::ScrollTo(int page)
{
    const int last = GetPageCount() - 1;
    // Also stops wheel steps past either end. With nothing shown, last is -1 and every page is
    // refused.
    if (page < 0 || page > last)
        return;
    FillTiles(page);
    SelectTile(0);
}

void dlgMainmenuTab1::StartNextThumbnail()
{
    // The files of the page shown first, as many at once as the list reads;
    // a file already being read goes on.
    const auto start = [this](int i) {
        // True for an entry that needs no start or was started now, so the loops move on; false
        // means the list refused the read, and the whole pass ends.
        return m_list.GetMark(i) != dlgMainmenuTemplateList::kPlaceholder || m_list.StartThumbnail(i);
    };
    for (int j = kTiles * m_nCurrentPage; j < GetShownCount(); ++j)
        if (!start(m_shown[size_t(j)]))
            return;
    // The gallery goes on with the whole folder, so that another filter
    // finds its pictures read.
    if (!m_nOwnTemplate)
        for (int i = 0; i < m_list.GetCount(); ++i)
            if (!start(i))
                return;
}

void dlgMainmenuTab1::OnIdleThumbnail()
{
    bool took = false;
    // Several files may be finished by the time one queued call runs, so all are taken until the
    // index turns negative.
    for (int i; (i = m_list.TakeOverThumbnail()) >= 0;) {
        took = true;
        // A file that did not load leaves its tile as it is, but still counts as taken, so the
        // next read starts.
        if (m_list.GetMark(i) != dlgMainmenuTemplateList::kLoaded)
            continue;
        const int shown = TilesShown();
        // i is a full-list index, so it is matched through m_shown. A picture for another page
        // changes no tile now; FillTiles fetches it when that page opens.
        for (int t = 0; t < shown; ++t)
            if (m_shown[size_t(t + kTiles * m_nCurrentPage)] == i) {
                m_tiles[t]->m_pImage = m_list.GetThumbnail(i);
                m_tiles[t]->repaint();
            }
    }
    if (took)
        StartNextThumbnail();
}

void dlgMainmenuTab1::OnDecide()
{
    // Enter and the queued double-click come here without passing through the button, so its
    // enabled state has to be tested again.
    if (!m_pDecide->isEnabled() || m_strSelectedPath.IsEmpty())
        return;
    m_list.StopThumbnailWorker();
    m_pScreen->SetPageBusy(m_nOwnTemplate ? 2 : 1, FALSE);
    {
        // The inner block ends the wait cursor before the screen is closed.
        CWaitCursor wait;
        if (m_pApp)
            m_pApp->OpenTemplate(m_strSelectedPath);
    }
    EndScreen(m_nOwnTemplate ? MAINMENU_RESULT_OWNTEMPLATE : MAINMENU_RESULT_GALLERY);
}

void dlgMainmenuTab1::OnDelete()
{
    if (!m_nOwnTemplate || GetShownCount() == 0)
        return;
    int k = 0;
    while (k < kTiles && !m_tiles[k]->m_bSelected)
        ++k;
    if (k == kTiles)
        return;
    // The selection is found by the tile's flag and the page by the scroll bar, which FillTiles
    // keeps on the current page and which stays at 0 while it is off.
    const int index = k + kTiles * m_pScroll->value();
    if (index >= GetShownCount())
        return;
    const CString path = GetShownPath(index);
    const CString text = path + "を削除します。\nよろしいですか？"_sj;
    if (MessageBox(this, text, "MYテンプレートファイルの削除"_sj, MB_OKCANCEL) != IDOK)
        return;
    // A file that cannot be deleted simply stays in the rebuilt list.
    DeleteFile(path);
    Rebuild();
    // Rebuild starts no reading itself, so without this call the new list would keep its
    // placeholders.
    StartNextThumbnail();
}

void dlgMainmenuTab1::OnTileDoubleClicked(int k)
{
    if (!m_tiles[k]->m_pImage)
        return;
    // Comes before the queued call because OnDecide opens whatever m_strSelectedPath holds by
    // then.
    SelectTile(k);
    // As a click on "決定", after this event has been handled.
    QMetaObject::invokeMethod(this, [this] { OnDecide(); }, Qt::QueuedConnection);
}

bool dlgMainmenuTab1::eventFilter(QObject* watched, QEvent* event)
{
    for (int k = 0; k < kTiles; ++k) {
        if (watched != m_tiles[k])
            continue;
        if (event->type() == QEvent::MouseButtonDblClick) {
            OnTileDoubleClicked(k);
            return true;
        }
        // Selection happens when the button is let go. Returning false lets the tile handle the
        // release as well, while the double-click above is swallowed.
        if (event->type() == QEvent::MouseButtonRelease) {
            SelectTile(k);
            m_tiles[k]->setFocus();
            return false;
        }
    }
    return dlgMainmenuPage::eventFilter(watched, event);
}

void dlgMainmenuTab1::wheelEvent(QWheelEvent* event)
{
    // Works even while the scroll bar is off; the bound keeps it on the pages.
    const int delta = event->angleDelta().y();
    // Only the sign counts, so one wheel event moves one page however large its delta; a purely
    // sideways movement does nothing.
    if (delta < 0)
        ScrollTo(m_nCurrentPage + 1);
    else if (delta > 0)
        ScrollTo(m_nCurrentPage - 1);
    event->accept();
}

void dlgMainmenuTab1::PaintGridFrame(QPainter& p)
{
    QStyleOptionFrame frame;
    frame.initFrom(this);
    // initFrom has just set the rectangle to the whole page, so it is replaced by the grid's
    // place; the frame is painted on the page itself, not by the grid widget.
    frame.rect = m_pGrid->geometry();
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = 2;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
}

void dlgMainmenuTab1::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the frame lies on top of the page's own painting.
    dlgMainmenuPage::paintEvent(event);
    QPainter p(this);
    PaintGridFrame(p);
}
