/*
 * Fills a scrolling grid with one child window per picture file and keeps its selection in step
 * with the file dialog's name box. AddThumbnail makes an item and its cell; the cell passes its
 * paint events to PaintCell, which has RenderThumbnail read the picture when that is still to be
 * done. Mouse events go from the cell to OnSelectCell and OnOpenCell, while keys go through
 * ThumbnailKeyTarget to ScrollToAndSelect. The scroll bar counts rows, and scrollContentsBy turns
 * a change of row into pixels. The folder must be set before thumbnails are added and stay the
 * same until they are rendered, since both steps build the path from it.
 */
#include "controls/COwnerDrawListBox.h"

#include "controls/CToolTipCtrlEx.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kBox = 106;
constexpr int kBoxX = 2;
constexpr int kBoxY = 6;
// QRect takes its second point as inclusive, so this label is 107 pixels wide and 21 high.
const QRect kLabelRect(QPoint(1, 120), QPoint(107, 140));
const QRect kFrameRect(QPoint(0, 4), QPoint(109, 113));

// The list's last scroll code and thumb position, shared as the one list
// of each kind of dialog shares them.
int g_nLastScrollCode = SB_ENDSCROLL;
// Written while the thumb is dragged and applied when SB_ENDSCROLL arrives.
int g_nLastThumb = 0;

} // namespace

CRect ThumbnailPlacement(int w, int h, bool metafile)
{
    // An empty rect at the box's corner, which RenderThumbnail takes as nothing to draw.
    if (w <= 0 || h <= 0)
        return CRect(kBoxX, kBoxY, kBoxX, kBoxY);
    if (w > kBox || h > kBox) {
        if (w > h) {
            // The product is taken in 64 bits so that a huge picture can't overflow it. A 400 x
            // 200 picture gets height 200 * 106 / 400 = 53 and y = 26 + 6 = 32.
            const int height = int(int64_t(h) * kBox / w);
            const int y = (kBox - height) / 2 + kBoxY;
            return CRect(kBoxX, y, kBoxX + kBox, y + height);
        }
        // Tall pictures and large square ones come here; a square one fills the box, as its width
        // comes out at 106.
        const int width = int(int64_t(w) * kBox / h);
        const int x = (kBox - width) / 2 + kBoxX;
        return CRect(x, kBoxY, x + width, kBoxY + kBox);
    }
    // The fit is made in a box at the origin and then moved to the box's place in the cell.
    if (metafile) {
        RECT r{0, 0, w, h};
        kvoLibrary::FitRectKeepAspect(r, RECT{0, 0, kBox, kBox});
        return CRect(r.left + kBoxX, r.top + kBoxY, r.right + kBoxX, r.bottom + kBoxY);
    }
    // A 50 x 30 bitmap lands at x = 2 + 28 = 30 and y = 6 + 38 = 44.
    const int x = w < kBox ? kBoxX + (kBox - w) / 2 : kBoxX;
    const int y = h < kBox ? kBoxY + (kBox - h) / 2 : kBoxY;
    return CRect(x, y, x + w, y + h);
}

CString CutCaption(const CString& name, int width, const std::function<int(const CString&)>& measure)
{
    if (measure(name) <= width)
        return name;
    std::string rest(name.GetString(), size_t(name.GetLength()));
    // Each round drops one character and measures again with the dots. When not even the dots fit,
    // rest runs empty and the result is "..." alone, which may be wider than width.
    while (!rest.empty()) {
        // A whole character goes at a time: a lone lead byte would show as garbage.
        rest.resize(size_t(Cp932CharStart(rest, int(rest.size()) - 1)));
        if (measure(CString(rest + "...")) <= width)
            break;
    }
    return CString(rest + "...");
}

int ThumbnailKeyTarget(int key, int index, int count)
{
    int target;
    switch (key) {
    // The page keys move one row, as the arrows do. From index 5, Down gives 9, which among 8
    // cells doesn't exist and becomes -1.
    case Qt::Key_PageUp:
    case Qt::Key_Up: target = index - kThumbColumns; break;
    case Qt::Key_PageDown:
    case Qt::Key_Down: target = index + kThumbColumns; break;
    // Left and Right run on across row ends: Right from 3 goes to 4, the first cell of the next
    // row.
    case Qt::Key_Left: target = index - 1; break;
    case Qt::Key_Right: target = index + 1; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    default: return -1;
    }
    // With no cells at all, Home and End also end up as -1 here.
    return target >= 0 && target < count ? target : -1;
}

std::unique_ptr<CBaseImage> MakeThumbnailImage(const CString& path)
{
    // Four characters hold the dot and three letters, so "a.tiff" yields "TIFF" and matches
    // nothing.
    CString ext = path.Right(4);
    ext.MakeUpper();
    if (ext == ".BMP")
        return std::make_unique<CDibImage>();
    if (ext == ".WMF" || ext == ".QVT" || ext == ".EMF" || ext == ".DXF")
        return std::make_unique<CMetafileImage>();
    if (ext == ".TIF")
        return std::make_unique<CTiffImage>();
    if (ext == ".JPG")
        return std::make_unique<CJpegImage>();
    if (ext == ".PNG")
        return std::make_unique<CPngImage>();
    return nullptr;
}

// Defined here rather than in the header, where CBaseImage is only declared: the unique_ptr member
// needs the whole class to delete it.
ThumbItem::ThumbItem() = default;
ThumbItem::~ThumbItem() = default;

COwnerDrawListBox::COwnerDrawListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // The thumb moves the rows when it is let go, not while it is dragged.
    verticalScrollBar()->setTracking(false);
    // The bar's unit is a row, not a pixel, so a line step and a page step both move one row.
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(1);
    SetScrollInfoFor(0);
}

COwnerDrawListBox::~COwnerDrawListBox()
{
    // The cells must go while the items they point to still exist; the members' own destruction
    // would free the items first.
    ResetContent();
}

void COwnerDrawListBox::ResetContent()
{
    // Cells hold plain pointers to their items, so the cells are deleted before the items are
    // freed. The selection pointer is dropped first because it points into the same items.
    m_pSelected = nullptr;
    for (auto& item : m_items)
        delete item->cell;
    m_items.clear();
    // Blocked signals keep the reset from reaching scrollContentsBy; there are no cells left to
    // move.
    const QSignalBlocker quiet(verticalScrollBar());
    verticalScrollBar()->setValue(0);
}

void COwnerDrawListBox::SetScrollInfoFor(int count)
{
    // Rounded up, so 9 cells give (9 + 3) / 4 = 3 rows.
    const int rows = (count + kThumbColumns - 1) / kThumbColumns;
    // The value returns to 0 without moving the cells, so call this while the grid is empty or at
    // its top row.
    const QSignalBlocker quiet(verticalScrollBar());
    verticalScrollBar()->setRange(0, rows);
    verticalScrollBar()->setValue(0);
}

ThumbItem* COwnerDrawListBox::GetItem(int index) const
{
    // Null for an index out of range; keyPressEvent counts on that when a key has no target and
    // passes -1.
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].get() : nullptr;
}

ThumbItem* COwnerDrawListBox::FindItem(const CString& name) const
{
    // Letter case is ignored, and the first match in order of adding wins.
    for (const auto& item : m_items)
        if (item->name.CompareNoCase(name) == 0)
            return item.get();
    return nullptr;
}

int COwnerDrawListBox::GetScrollPos() const
{
    return verticalScrollBar()->value();
}

int COwnerDrawListBox::GetScrollMax() const
{
    return verticalScrollBar()->maximum();
}

void COwnerDrawListBox::AddThumbnail(const char* name)
{
    auto item = std::make_unique<ThumbItem>();
    item->name = name;
    // This only picks the reader class by the name's ending; the file itself is read in
    // RenderThumbnail.
    item->image = MakeThumbnailImage(m_strFolder + "/" + item->name);
    // The position in m_items is also the grid place and the control id, so items are only ever
    // appended.
    const int index = int(m_items.size());
    item->index = index;
    const int column = index % kThumbColumns, row = index / kThumbColumns;
    auto* cell = new CPainWnd(this, item.get(), viewport());
    SetDlgCtrlID(cell, index);
    // Rows are placed relative to the present scroll position. Index 6 is column 2, row 1: x = 2 *
    // 112 + 2 = 226 and y = 146 when the grid is at the top.
    cell->setGeometry(column * kThumbColumnStep + 2, (row - GetScrollPos()) * kThumbRowHeight, kThumbCellWidth,
                      kThumbCellHeight);
    item->cell = cell;
    item->tooltip = new CToolTipCtrlEx(cell);
    item->tooltip->Create(cell);
    AddToolTipForWindow(item->tooltip, cell, item->name);
    item->tooltip->Activate(TRUE);
    cell->show();
    // Taken before the move empties the unique_ptr. The item stays at its address when the vector
    // grows, so the cell's pointer to it holds too.
    ThumbItem* added = item.get();
    m_items.push_back(std::move(item));
    if (row == 0 && added->image)
        RenderThumbnail(added);
}

BOOL COwnerDrawListBox::RenderThumbnail(ThumbItem* item)
{
    CPainWnd* cell = item->cell;
    cell->SetCaption(item->name);
    if (!item->image)
        return FALSE;
    item->thumbnail = QImage(cell->size(), QImage::Format_RGB32);
    item->thumbnail.fill(cell->palette().color(QPalette::Window));
    // Set before the read, so that a file that fails is not read again at each paint.
    item->rendered = true;
    // The file is read once, for the size the cell shows; an unreadable or
    // oversized picture leaves the cell blank under its caption.
    std::unique_ptr<CBaseImage> image = std::move(item->image);
    // The item gives up its reader here, and the reader is freed on return; what remains is the
    // cell-sized thumbnail. A second call finds no image and returns FALSE.
    CSize full(0, 0);
    const CString path = m_strFolder + "/" + item->name;
    if (!image->ReadForBox(path.GetString(), CSize(kBox, kBox), full))
        return FALSE;
    const CRect rect = ThumbnailPlacement(full.cx, full.cy, image->IsKindOf(CMetafileImage::GetThisClass()));
    // Besides a zero size, a very thin picture ends here: 1000 x 5 scales to a height of 530 /
    // 1000 = 0.
    if (rect.IsRectEmpty())
        return FALSE;
    CDC dc;
    dc.CreateForImage(&item->thumbnail);
    const BOOL drawn = image->Draw(&dc, rect);
    dc.Flush();
    return drawn;
}

QFont COwnerDrawListBox::CaptionFont() const
{
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    // In pixels, because the label rect is in pixels too: 10 points at 96 dots per inch are 13.3.
    font.setPixelSize(13);
    return font;
}

void COwnerDrawListBox::PaintCell(CPainWnd* cell)
{
    ThumbItem* item = cell->GetItem();
    // Guards against being entered again for the same cell while it is being rendered or painted.
    if (item->painting)
        return;
    item->painting = true;
    // Done before the painter on the cell is opened, as rendering paints into the thumbnail
    // instead.
    if (!item->rendered)
        RenderThumbnail(item);
    QPainter p(cell);
    const QColor background = cell->palette().color(QPalette::Window);
    if (!item->selected)
        p.fillRect(kFrameRect, background);
    // The thumbnail is as large as the cell and covers what was painted before, an old frame and
    // caption included; without one the background is filled instead.
    if (!item->thumbnail.isNull())
        p.drawImage(0, 0, item->thumbnail);
    else
        p.fillRect(cell->rect(), background);
    p.setFont(CaptionFont());
    const QFontMetrics fm(p.font());
    const CString caption =
        CutCaption(item->name, kLabelRect.width(), [&fm](const CString& s) { return fm.horizontalAdvance(ToQString(s)); });
    // The cell keeps the shortened text, while item->name stays whole for opening the file.
    cell->SetCaption(caption);
    const QString text = ToQString(caption);
    QColor ink = cell->palette().color(QPalette::WindowText);
    // The highlight needs the list's focus but the red frame below does not, so the selected cell
    // stays marked when the focus is elsewhere.
    if (item->selected && hasFocus()) {
        QRect box = fm.boundingRect(kLabelRect, Qt::AlignHCenter | Qt::AlignTop, text);
        p.fillRect(box, cell->palette().color(QPalette::Highlight));
        ink = cell->palette().color(QPalette::HighlightedText);
    }
    p.setPen(ink);
    p.drawText(kLabelRect, Qt::AlignHCenter | Qt::AlignTop, text);
    if (item->selected) {
        p.setPen(QColor(255, 0, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(kFrameRect);
    }
    item->painting = false;
}

void COwnerDrawListBox::Select(ThumbItem* item)
{
    // Both the old and the new cell need repainting, and nothing is done when they are the same.
    // Null clears the selection. Scrolling and the file-name box are left to the callers.
    if (m_pSelected == item)
        return;
    if (m_pSelected) {
        m_pSelected->selected = false;
        m_pSelected->cell->update();
    }
    m_pSelected = item;
    if (item) {
        item->selected = true;
        item->cell->update();
    }
}

void COwnerDrawListBox::SetScrollPos(int pos)
{
    // The clamp lets callers pass any row; a changed value leads to scrollContentsBy.
    verticalScrollBar()->setValue(std::clamp(pos, 0, GetScrollMax()));
}

void COwnerDrawListBox::ScrollToAndSelect(ThumbItem* item)
{
    // An item that is already selected is not scrolled to, even if its row is out of view.
    if (!item || item == m_pSelected)
        return;
    SetScrollPos(item->index / kThumbColumns);
    Select(item);
}

void COwnerDrawListBox::SetFileNameEdit(const CString& name)
{
    // Without a dialog, or once it has been destroyed and the QPointer is null, there is no box to
    // fill.
    if (!m_pExplorer)
        return;
    // The standard list adds what the box names to what it had selected;
    // the box must end up naming this one file.
    for (const char* view : {"listView", "treeView"})
        if (auto* files = m_pExplorer->findChild<QAbstractItemView*>(QLatin1String(view)))
            if (files->selectionModel())
                files->selectionModel()->clearSelection();
    // Comes after the selections are cleared, since a change of selection can rewrite the box. The
    // widgets are found by the object names in Qt's own dialog, and those not found are skipped.
    if (auto* edit = m_pExplorer->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(ToQString(name));
}

void COwnerDrawListBox::OnSelectCell(ThumbItem* item)
{
    Select(item);
    // The list takes the focus, not the cell, so that arrow keys reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    SetFileNameEdit(item->name);
}

void COwnerDrawListBox::OnOpenCell(ThumbItem* item)
{
    if (!m_pExplorer)
        return;
    SetFileNameEdit(item->name);
    // As a press of the dialog's open button, once this click is done.
    auto* box = m_pExplorer->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // A dialog for saving has a Save button in place of Open.
    QPushButton* ok = box ? box->button(QDialogButtonBox::Open) : nullptr;
    if (!ok && box)
        ok = box->button(QDialogButtonBox::Save);
    if (ok)
        QMetaObject::invokeMethod(ok, &QAbstractButton::click, Qt::QueuedConnection);
}

void COwnerDrawListBox::OnVScroll(int code, int thumb)
{
    const int pos = GetScrollPos(), max = GetScrollMax();
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (pos > 0)
            SetScrollPos(pos - 1);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        if (pos < max)
            SetScrollPos(pos + 1);
        break;
    case SB_TOP: SetScrollPos(0); break;
    case SB_BOTTOM: SetScrollPos(max); break;
    // A drag only notes the row. SB_THUMBTRACK with 5 followed by SB_ENDSCROLL then scrolls to row
    // 5 in one go.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: g_nLastThumb = thumb; break;
    case SB_ENDSCROLL:
        if (g_nLastScrollCode == SB_THUMBTRACK || g_nLastScrollCode == SB_THUMBPOSITION)
            SetScrollPos(g_nLastThumb);
        break;
    default: break;
    }
    // Stored after the switch, because SB_ENDSCROLL must still see the code that came before it.
    g_nLastScrollCode = code;
}

void COwnerDrawListBox::scrollContentsBy(int, int dy)
{
    // The cells move with the rows, so each paints where it now stands.
    viewport()->scroll(0, dy * kThumbRowHeight);
}

void COwnerDrawListBox::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // Each wheel event moves one row, however large its delta. The SB_ENDSCROLL that follows finds
    // a line code before it and so applies no old thumb position.
    OnVScroll(delta < 0 ? SB_LINEDOWN : SB_LINEUP);
    OnVScroll(SB_ENDSCROLL);
    event->accept();
}

void COwnerDrawListBox::keyPressEvent(QKeyEvent* event)
{
    const int k = event->key();
    const bool moveKey = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right ||
                         k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home || k == Qt::Key_End;
    // With nothing selected there is no cell to start from, so the base class handles the key.
    if (!m_pSelected || !moveKey) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A move key without a target, such as Up in the first row, ends here without changing
    // anything.
    if (ThumbItem* item = GetItem(ThumbnailKeyTarget(event->key(), m_pSelected->index, GetItemCount()))) {
        ScrollToAndSelect(item);
        SetFileNameEdit(item->name);
    }
}

void COwnerDrawListBox::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // PaintCell shows the highlight by the list's focus, so the selected cell is repainted when
    // focus comes or goes.
    if (m_pSelected)
        m_pSelected->cell->update();
}

void COwnerDrawListBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_pSelected)
        m_pSelected->cell->update();
}

CPainWnd::CPainWnd(COwnerDrawListBox* list, ThumbItem* item, QWidget* parent)
    : QWidget(parent), m_pList(list), m_pItem(item)
{
    // Tells Qt not to clear the cell before painting, which PaintCell must then cover itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPainWnd::paintEvent(QPaintEvent*)
{
    m_pList->PaintCell(this);
}

void CPainWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pList->OnSelectCell(m_pItem);
}

void CPainWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The file opens when the button comes up, so that the click is over
    // before the dialog goes and the window under it takes the mouse.
    if (event->button() == Qt::LeftButton)
        m_bOpenOnRelease = true;
}

void CPainWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends press, release, double click, release: the first press selects the cell, and the
    // last release finds the flag set and opens the file.
    if (event->button() == Qt::LeftButton && m_bOpenOnRelease) {
        m_bOpenOnRelease = false;
        m_pList->OnOpenCell(m_pItem);
    }
}
