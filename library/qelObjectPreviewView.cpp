/*
 * Keeps a list of tiles, places them in rows that wrap to the viewport width, and paints, selects
 * and scrolls them and takes drops on them. A tile gets its picture once, when it is added, from
 * the object file or by rendering; painting only scales that picture. LayoutItems gives each tile
 * its rectangle in scrolled pixel space, and painting, hit testing and ScrollToItem all rely on
 * those rectangles. Calls that add from files, swap or remove leave the layout to the caller.
 * Presses and explorer drops are passed on to the owner.
 */
#include "library/qelObjectPreviewView.h"

#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "drawing/model/kvoText.h"
#include "library/qelOrderFile.h"
#include "platform/image/CDib.h"
#include "platform/ui/SysColors.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace {

// The sample text the caption height is measured with.
constexpr const char* kCaptionSample = "あいうえおｑ";
constexpr int kFloorPlanPalette = 1023;

QColor WindowColour()
{
    // A COLORREF holds red in its lowest byte, unlike Qt's QRgb, so the channels are taken out one
    // by one.
    const COLORREF c = GetSysColor(COLOR_WINDOW);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// RECT excludes its right and bottom edge, while a QRect built from two points includes both. {0,
// 0, 100, 100} becomes the points (0,0) and (99,99), 100 pixels wide; without the -1 neighbouring
// tiles would grow by a pixel.
QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The explorer's data under the names a drag may carry it by.
QByteArray ExplorerData(const QMimeData* data)
{
    // The result has three states the callers tell apart: null when no name is offered, empty but
    // not null when a name is offered without bytes, and otherwise the bytes.
    if (!data)
        return {};
    // The first name that brings the bytes: between programs a name may be
    // offered whose data then does not come.
    const QString names[] = {QString::fromLatin1(kExplorerMime), QString::fromLatin1(kExplorerFormat),
                             QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(kExplorerFormat)};
    QByteArray offered;
    for (const QString& name : names)
        if (data->hasFormat(name)) {
            const QByteArray bytes = data->data(name);
            if (!bytes.isEmpty())
                return bytes;
            // QByteArray("") is empty yet not null, so an offer without bytes stays distinct from
            // no offer at all.
            offered = bytes.isNull() ? QByteArray("") : bytes;
        }
    return offered;
}

// What the drag brought in when it entered: under X11 another program's
// data may no longer be readable at the drop, and it cannot have changed.
// One drag runs at a time.
QByteArray g_enteredExplorerData;

// A text whose whole content is a placeholder (the company palette's parts):
// its stored preview was drawn without the agent's data, so the tile shows
// the value as the page draws it, on a copy whose frame fits the value.
// NULL for any other object, and for a placeholder without a value.
CDib* PlaceholderTile(kvoGraphicObject* object, int cx, int cy)
{
    auto* text = dynamic_cast<kvoText*>(object);
    if (!text || text->GetText().IsEmpty())
        return nullptr;
    kvoPropertyDataServices* data = GetPropertyDataServices();
    // User data is filled in first, then the link placeholders in that result. A text that comes
    // out unchanged held no placeholder to resolve, and one that comes out blank has no value;
    // both fall back to the ordinary picture.
    const CString shown = data->ResolveLinkPlaceholder(data->ResolveUserInfoPlaceholder(text->GetText()), TRUE);
    CString trimmed = shown;
    if (shown == text->GetText() || trimmed.Trim().IsEmpty())
        return nullptr;
    // The new text and frame go into a clone, so the object that is later dragged keeps its
    // placeholder.
    std::unique_ptr<kvoGraphicObject> copy(text->Clone());
    auto* fitted = dynamic_cast<kvoText*>(copy.get());
    if (!fitted)
        return nullptr;
    fitted->SetText(shown);
    fitted->AutoSize(TRUE);
    return RenderTilePicture(nullptr, fitted, cx, cy, GetSysColor(COLOR_WINDOW));
}

bool Accepts(const QMimeData* data)
{
    // Tests for null, not for empty: a drag that names the explorer's format but cannot deliver
    // its bytes is still accepted, and dropEvent then uses the bytes kept at entry.
    return data && (!ExplorerData(data).isNull() || data->hasUrls());
}

} // namespace

qelObjectPreviewItem::~qelObjectPreviewItem()
{
    // Object and picture share one ownership flag: clearing m_bOwns leaves both to someone else.
    if (m_bOwns) {
        delete m_pPicture;
        delete m_pObject;
    }
}

BOOL qelObjectPreviewItem::Set(kvoGraphicObject* object, const CString& name, int tileWidth, int tileHeight,
                               int pictureWidth, int pictureHeight, int captionWidth, int captionHeight,
                               CDib* picture)
{
    // This check comes before any member is touched. On FALSE the object and picture still belong
    // to the caller, which has to delete them; on TRUE both belong to the tile.
    if (!m_pOwner || !object || tileWidth <= 0 || tileHeight <= 0)
        return FALSE;
    m_pObject = object;
    delete m_pPicture;
    m_pPicture = nullptr;
    // Only the size counts here; SetRect reads the height back and moves the strip to its place.
    m_captionRect = RECT{0, 0, captionWidth, captionHeight};
    m_strName = name;
    if (CDib* value = PlaceholderTile(object, pictureWidth, pictureHeight)) {
        // The resolved value wins over a picture handed in, which is already the tile's to free.
        delete picture;
        picture = value;
    }
    m_pPicture = picture ? picture
                         : RenderTilePicture(nullptr, object, pictureWidth, pictureHeight, GetSysColor(COLOR_WINDOW));
    return TRUE;
}

void qelObjectPreviewItem::SetRect(const RECT& rect)
{
    m_rect = rect;
    // The height comes from the old caption rectangle and is the same afterwards, so layout can
    // run any number of times. A tile from 20 to 120 with a 16 pixel caption gets its strip from
    // 104 to 120.
    const int height = m_captionRect.bottom - m_captionRect.top;
    m_captionRect = RECT{rect.left, rect.bottom - height, rect.right, rect.bottom};
}

qelObjectPreviewView::qelObjectPreviewView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole background itself.
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    SetTileSize(100, 100);
}

qelObjectPreviewView::~qelObjectPreviewView() = default;

qelObjectPreviewOwner* qelObjectPreviewView::GetOwner() const
{
    // The parent is looked up at each call, so a view moved to another parent finds the new one.
    // The result is null when neither is an owner.
    return m_pOwner ? m_pOwner : dynamic_cast<qelObjectPreviewOwner*>(parentWidget());
}

void qelObjectPreviewView::SetTileSize(int width, int height)
{
    // Set these sizes before adding tiles: a tile's picture and caption height are fixed when it
    // is added, and nothing here redoes existing tiles.
    m_nTileWidth = width;
    m_nTileHeight = height;
    m_nCaptionWidth = width;
    m_nCaptionHeight = fontMetrics().boundingRect(QString::fromUtf8(kCaptionSample)).height() + 2;
    // A unit square is fitted into the space above the caption. With a 100 by 100 tile and a 16
    // pixel caption that space is 100 by 84, so the picture is 84 by 84.
    RECT square{0, 0, 1, 1};
    kvoLibrary::FitRectKeepAspect(square, RECT{0, 0, width, std::max(0, height - m_nCaptionHeight)});
    m_nPictureWidth = square.right - square.left;
    m_nPictureHeight = square.bottom - square.top;
}

void qelObjectPreviewView::SetSampleSize(int width, int height, int gapX, int gapY)
{
    m_nTileWidth = std::max(1, width);
    m_nTileHeight = std::max(1, height);
    // Without a caption the picture takes the whole cell, and it need not be square.
    m_nPictureWidth = m_nTileWidth;
    m_nPictureHeight = m_nTileHeight;
    m_nCaptionWidth = m_nTileWidth;
    m_nCaptionHeight = 0;
    m_nGapX = std::max(0, gapX);
    m_nGapY = std::max(0, gapY);
    m_bDragOnClick = FALSE;
    LayoutItems();
    viewport()->update();
}

void qelObjectPreviewView::ResetScrollSizes()
{
    m_scrollSize = QSize(100, 100);
    UpdateScrollBars();
}

qelObjectPreviewItem* qelObjectPreviewView::GetItem(int i) const
{
    return i >= 0 && i < GetItemCount() ? m_items[size_t(i)].get() : nullptr;
}

void qelObjectPreviewView::AddItem(kvoGraphicObject* object, const char* name)
{
    auto item = std::make_unique<qelObjectPreviewItem>();
    item->m_pOwner = this;
    // Set fails before it stores the object, so the discarded item does not delete it as well.
    if (!item->Set(object, CString(name ? name : ""), m_nTileWidth, m_nTileHeight, m_nPictureWidth,
                   m_nPictureHeight, m_nCaptionWidth, m_nCaptionHeight, nullptr)) {
        // The tile would have owned it.
        delete object;
        return;
    }
    m_items.push_back(std::move(item));
    LayoutItems();
    viewport()->update();
}

void qelObjectPreviewView::AddObject(kvoGraphicObject* object, const CString& caption)
{
    AddItem(object, caption);
}

// Deletes the tile with its object and closes the gap in the indices. The other tiles keep their
// places on screen until LayoutItems runs. An index out of range also returns TRUE.
BOOL qelObjectPreviewView::RemoveItem(int i)
{
    if (i >= 0 && i < GetItemCount())
        m_items.erase(m_items.begin() + i);
    viewport()->update();
    return TRUE;
}

BOOL qelObjectPreviewView::SwapItems(int a, int b)
{
    if (a < 0 || b < 0 || a >= GetItemCount() || b >= GetItemCount())
        return FALSE;
    // The rectangles travel with their tiles, so the view looks the same until LayoutItems runs,
    // though the indices have already changed.
    std::swap(m_items[size_t(a)], m_items[size_t(b)]);
    viewport()->update();
    return TRUE;
}

void qelObjectPreviewView::RemoveAllItems()
{
    // This frees the objects too, so pointers from GetObject or GetSelectedObject end here. The
    // scroll extent stays as it was; ResetScrollSizes sets it back.
    m_items.clear();
    viewport()->update();
}

BOOL qelObjectPreviewView::AddFile(const CString& path, const CString& name)
{
    kvoGraphicObject* object = nullptr;
    CDib* picture = nullptr;
    if (!ReadObjectFile(path, &object, m_pDocument, nullptr, nullptr, &picture))
        return FALSE;
    auto item = std::make_unique<qelObjectPreviewItem>();
    item->m_pOwner = this;
    if (!item->Set(object, name, m_nTileWidth, m_nTileHeight, m_nPictureWidth, m_nPictureHeight, m_nCaptionWidth,
                   m_nCaptionHeight, picture)) {
        // A failed Set has taken neither of them.
        delete picture;
        delete object;
        return FALSE;
    }
    // The new tile's rectangle is still empty, so it is neither drawn nor hit until LayoutItems
    // runs.
    m_items.push_back(std::move(item));
    return TRUE;
}

BOOL qelObjectPreviewView::ListFolder(const char* folder)
{
    if (!folder)
        return FALSE;
    // The old tiles go before the folder is read, so a FALSE for a folder without object files
    // leaves an empty view with that folder remembered.
    RemoveAllItems();
    m_strFolder = folder;
    const std::vector<CString> names = ListObjectFileNames(m_strFolder);
    if (names.empty())
        return FALSE;
    for (const CString& name : names)
        AddFile(JoinPath(m_strFolder, name + ".dmv"), name);
    return TRUE;
}

BOOL qelObjectPreviewView::ListOrderedFolder(const char* folder)
{
    if (!folder)
        return FALSE;
    BOOL ordered = FALSE;
    const std::vector<CString> names = LoadOrderedNames(folder, &ordered);
    // The flag decides, not the number of names: an order file that lists nothing gives an empty
    // view and TRUE.
    if (!ordered)
        return ListFolder(folder);
    RemoveAllItems();
    m_strFolder = folder;
    for (const CString& name : names)
        AddFile(JoinPath(m_strFolder, name + ".dmv"), name);
    return TRUE;
}

void qelObjectPreviewView::LayoutItems()
{
    const int count = GetItemCount();
    if (count == 0)
        return;
    const int stepX = m_nTileWidth + m_nGapX;
    const int stepY = m_nTileHeight + m_nGapY;
    // With a 500 pixel viewport, 100 pixel tiles and gaps of 20 the step is 120, giving 4 columns.
    // The last tile then ends at 4 * 120 = 480, inside the viewport. A viewport narrower than one
    // step still gets one column.
    const int columns = std::max(1, stepX > 0 ? viewport()->width() / stepX : 1);
    // Rounds up: 10 tiles in 4 columns make (10 + 3) / 4 = 3 rows. Tile 5 falls in column 1 of row
    // 1, at x = y = 20 + 120 = 140.
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        const int x = m_nGapX + (i % columns) * stepX;
        const int y = m_nGapY + (i / columns) * stepY;
        m_items[size_t(i)]->SetRect(RECT{x, y, x + m_nTileWidth, y + m_nTileHeight});
    }
    const int lastRow = count - (rows - 1) * columns;
    m_scrollSize = QSize(m_nGapX + lastRow * stepX, m_nGapY + rows * stepY + m_nGapY);
    UpdateScrollBars();
}

void qelObjectPreviewView::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    // The range is what sticks out of the viewport: 400 pixels of tiles in a 300 pixel window
    // scroll from 0 to 100. A range of 0 hides the bar under the as-needed policy.
    horizontalScrollBar()->setRange(0, std::max(0, m_scrollSize.width() - client.width()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_scrollSize.height() - client.height()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    verticalScrollBar()->setSingleStep(std::max(1, m_nTileHeight + m_nGapY));
}

QPoint qelObjectPreviewView::ScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

qelObjectPreviewItem* qelObjectPreviewView::SetSelection(int i)
{
    if (i < 0 || i >= GetItemCount())
        return nullptr;
    // Neither repaints nor emits selectionChanged; SetSelected adds the repaint.
    for (int k = 0; k < GetItemCount(); ++k)
        m_items[size_t(k)]->m_bSelected = k == i;
    return m_items[size_t(i)].get();
}

int qelObjectPreviewView::GetSelectedIndex() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_items[size_t(i)]->m_bSelected)
            return i;
    return -1;
}

kvoGraphicObject* qelObjectPreviewView::GetSelectedObject() const
{
    const int i = GetSelectedIndex();
    // The tile still owns the object.
    return i >= 0 ? m_items[size_t(i)]->m_pObject : nullptr;
}

void qelObjectPreviewView::SetSelected(int index)
{
    if (index < 0 || index >= GetItemCount())
        for (auto& item : m_items)
            item->m_bSelected = FALSE;
    else
        SetSelection(index);
    viewport()->update();
}

kvoGraphicObject* qelObjectPreviewView::GetObject(int index) const
{
    const qelObjectPreviewItem* item = GetItem(index);
    return item ? item->m_pObject : nullptr;
}

void qelObjectPreviewView::ScrollToItem(int i)
{
    if (i < 0 || i >= GetItemCount())
        return;
    // Everything fits in height, so there is nothing to scroll.
    if (viewport()->height() > m_scrollSize.height())
        return;
    horizontalScrollBar()->setValue(0);
    // The scroll bar clamps the value to its range, so a tile in the last rows may end up below
    // the top edge.
    verticalScrollBar()->setValue(m_items[size_t(i)]->m_rect.top);
}

BOOL qelObjectPreviewView::WriteOrderFile(const char* path) const
{
    if (!path)
        return FALSE;
    std::vector<CString> names;
    for (const auto& item : m_items)
        names.push_back(item->m_strName);
    // The leading :: picks the free function; without it the name would find this method. The
    // names go out in the tiles' current order, so earlier swaps are kept.
    return ::WriteOrderFile(CString(path), names);
}

QRect qelObjectPreviewView::GetSampleRect(int index) const
{
    const qelObjectPreviewItem* item = GetItem(index);
    // The reverse of HitTest, which adds the scroll offset where this takes it away. An unknown
    // index gives a null rectangle.
    return item ? ToQRect(item->m_rect).translated(-ScrollOffset()) : QRect();
}

int qelObjectPreviewView::HitTest(QPoint point) const
{
    const QPoint logical = point + ScrollOffset();
    for (int i = 0; i < GetItemCount(); ++i)
        if (ToQRect(m_items[size_t(i)]->m_rect).contains(logical))
            return i;
    return -1;
}

void qelObjectPreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayoutItems();
    // LayoutItems returns early when there are no tiles, so the bars are adjusted to the new size
    // here for that case.
    UpdateScrollBars();
}

void qelObjectPreviewView::scrollContentsBy(int, int)
{
    // paintEvent reads the offset from the scroll bars, so a full repaint is all that scrolling
    // needs.
    viewport()->update();
}

void qelObjectPreviewView::DrawItem(QPainter& painter, qelObjectPreviewItem& item)
{
    const QRect tile = ToQRect(item.m_rect);
    painter.fillRect(tile, WindowColour());
    // Centred across the tile and flush with its top: an 84 pixel picture in a 100 pixel tile
    // starts 8 pixels in.
    const int left = item.m_rect.left + (m_nTileWidth - m_nPictureWidth) / 2;
    item.m_pictureRect = RECT{left, item.m_rect.top, left + m_nPictureWidth, item.m_rect.top + m_nPictureHeight};
    const QRect caption = ToQRect(item.m_captionRect);
    if (caption.height() > 0 && !item.m_strName.IsEmpty()) {
        painter.setPen(Qt::black);
        painter.setFont(font());
        const QString text = painter.fontMetrics().elidedText(ToQString(item.m_strName), Qt::ElideRight,
                                                              caption.width());
        painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    // Pictures are scaled to the tile smoothly: a plain scale drops whole
    // columns, such as the outline at a picture's right edge.
    if (item.m_pPicture && !item.m_pPicture->IsEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(ToQRect(item.m_pictureRect), item.m_pPicture->ToImage());
        painter.restore();
    }
    if (item.m_bSelected) {
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so the frame
        // is made smaller by one to stay inside the tile.
        painter.drawRect(tile.adjusted(0, 0, -1, -1).translated(0, 0));
    }
}

void qelObjectPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QSize client = viewport()->size();
    const QPoint offset = ScrollOffset();
    painter.translate(-offset);
    painter.fillRect(QRect(0, 0, std::max(client.width(), m_scrollSize.width()) + offset.x(),
                           std::max(client.height(), m_scrollSize.height()) + offset.y()),
                     WindowColour());
    // The painter is shifted by the offset, so the visible part is expressed in the tiles' own
    // space before tiles outside it are skipped.
    const QRect visible(offset, client);
    for (auto& item : m_items)
        if (ToQRect(item->m_rect).intersects(visible))
            DrawItem(painter, *item);
    // The notice only shows while no tile covers it.
    if (m_items.empty() && !m_strNotice.IsEmpty()) {
        // Back to viewport coordinates, so the notice stays put whatever the scroll position.
        painter.resetTransform();
        QFont font(QString::fromUtf8("メイリオ"));
        font.setPixelSize(12);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.drawText(QRect(QPoint(0, 0), client).adjusted(3, 3, -3, -3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         ToQString(m_strNotice));
    }
}

int qelObjectPreviewView::SelectAt(QPoint point, int* prev)
{
    *prev = -1;
    const int hit = HitTest(point);
    // One pass finds the old selection and sets the new one. With tile 2 selected, a press on tile
    // 5 returns 5 with prev 2; a press on a gap returns -1 with prev 2, and tile 2 is selected
    // again below.
    for (int i = 0; i < GetItemCount(); ++i) {
        qelObjectPreviewItem& item = *m_items[size_t(i)];
        if (item.m_bSelected)
            *prev = i;
        item.m_bSelected = i == hit;
    }
    // A click on empty space keeps the selection.
    if (*prev >= 0 && hit < 0)
        m_items[size_t(*prev)]->m_bSelected = TRUE;
    return hit;
}

void qelObjectPreviewView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    int prev = -1;
    const int hit = SelectAt(at, &prev);
    // A selection made is shown at once, also the first one.
    viewport()->update();
    // Slots run before hit is used as an index further down, so they must not remove tiles.
    if (hit >= 0 && hit != prev)
        emit selectionChanged(hit);
    // With nothing selected before, a press only selects: neither the right click nor the drag
    // reaches the owner until a later press.
    if (prev < 0)
        return;
    qelObjectPreviewOwner* owner = GetOwner();
    if (event->button() == Qt::RightButton) {
        // The right click is passed on over empty space too, as long as a tile was selected
        // before.
        if (owner && owner->GetPaletteKind() != kFloorPlanPalette)
            owner->OnPreviewRightClick(at);
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
    if (hit >= 0 && m_bDragOnClick && owner)
        owner->BeginDrag(m_items[size_t(hit)]->m_pObject, 1);
}

void qelObjectPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void qelObjectPreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is first a click.
    mousePressEvent(event);
    // Tested afresh, since the press handler returns no index and its slots or the owner may have
    // changed the view.
    const int hit = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit >= 0)
        emit sampleDoubleClicked(hit);
}

void qelObjectPreviewView::dragEnterEvent(QDragEnterEvent* event)
{
    g_enteredExplorerData = ExplorerData(event->mimeData());
    if (Accepts(event->mimeData())) {
        // Copy is forced, so a source offering a move does not take its data for moved away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void qelObjectPreviewView::dragMoveEvent(QDragMoveEvent* event)
{
    if (Accepts(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void qelObjectPreviewView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    QByteArray explorer = ExplorerData(data);
    // Only an offer without bytes falls back on those kept at entry; a drag that never named the
    // format stays null and is not taken for explorer data.
    if (!explorer.isNull() && explorer.isEmpty() && !g_enteredExplorerData.isEmpty())
        explorer = g_enteredExplorerData;
    // Cleared at each drop, so the bytes cannot turn up in a later drag.
    g_enteredExplorerData.clear();
    if (!explorer.isNull()) {
        if (qelObjectPreviewOwner* owner = GetOwner())
            owner->OnExplorerDrop(explorer, event->position().toPoint());
    }
    // A file list is taken and let go: dropping files changes nothing.
    if (explorer.isNull() && !(data && data->hasUrls())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
