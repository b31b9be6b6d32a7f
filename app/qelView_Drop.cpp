// What can be dropped on the page: local files (texts, pictures, floor
// plans, symbols) and a record of the property-data explorer, with the
// outline or rectangle that follows the mouse while it is dragged. Every
// object a drop makes is its own undo step.
#include "app/qelView.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/model/CJRX.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoInput.h"
#include "drawing/view/kvoSelectTool.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CFile.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Both the drag and the drop of a catalogue record go through this pointer; while it is null they
// are refused. The code here sets and reads it but never deletes it, so whoever installs a layout
// must keep it alive while it is set.
qelCatalogLayout* g_catalogLayout = nullptr;

// Dropped objects come out staggered by this much (0.1 mm).
constexpr LONG kStagger = 50;
// The band along the view's edges where a drag scrolls, and how often.
constexpr int kScrollInset = 11;
// Fifty milliseconds between ticks gives at most 20 single scroll steps a second while the mouse
// rests in the band.
constexpr int kScrollIntervalMs = 50;

// Compared for equality, not as a mask: a child whose kind carries further bits does not count as
// the record's picture.
constexpr DWORD kPictureKind = KVO_KIND_RECT | KVO_KIND_PICTURE_BIT;

const char* const kDocumentRefused = "ファイルドロップでブリンケルトファイルは開けません。";

enum class DropKind { Text, Picture, FloorPlan, Symbol, Document, Other };

// Compares the last four bytes, lower-cased, so the endings in the list must be lower case and
// four characters long, and the list must end in nullptr. A dot is never the second byte of a code
// page 932 character, so a Japanese name cannot match by accident. Paths shorter than four bytes
// match nothing.
bool EndsIn(const CString& path, const char* const* endings)
{
    if (path.GetLength() < 4)
        return false;
    char tail[5];
    // The cast matters: bytes of Japanese names are negative where char is signed, and tolower is
    // undefined for negative values other than EOF.
    for (int i = 0; i < 4; ++i)
        tail[i] = char(std::tolower(static_cast<unsigned char>(path.GetString()[path.GetLength() - 4 + i])));
    tail[4] = '\0';
    for (; *endings; ++endings)
        if (std::strcmp(tail, *endings) == 0)
            return true;
    return false;
}

// Wider than the preview list below: .emf, .dxf, .h3q, .wkf and .zqv are loaded on the drop but
// show no figure during the drag.
const char* const kDropPictures[] = {".bmp", ".dib", ".rle", ".wmf", ".jpg", ".png", ".tif",
                                     ".emf", ".dxf", ".h3q", ".wkf", ".zqv", nullptr};
// The pictures a drag shows before the drop, and those a record's picture may be.
const char* const kPreviewPictures[] = {".bmp", ".dib", ".rle", ".wmf", ".jpg", ".png", ".tif", nullptr};
const char* const kRecordPictures[] = {".bmp", ".dib", ".rle", ".wmf", ".jpg", ".png", ".tif", ".emf", ".dxf", nullptr};

// By the last four characters only: ".jpeg" and ".tiff" are no pictures here.
DropKind KindOfDrop(const CString& path)
{
    static const char* const text[] = {".txt", nullptr};
    static const char* const plan[] = {".qvt", nullptr};
    static const char* const symbol[] = {".jrx", nullptr};
    // Documents have a kind of their own so that the drop can refuse them with a message, while
    // files of kind Other are passed over silently.
    static const char* const document[] = {".kzb", ".wqz", nullptr};
    if (EndsIn(path, text))
        return DropKind::Text;
    if (EndsIn(path, kDropPictures))
        return DropKind::Picture;
    if (EndsIn(path, plan))
        return DropKind::FloorPlan;
    if (EndsIn(path, symbol))
        return DropKind::Symbol;
    if (EndsIn(path, document))
        return DropKind::Document;
    return DropKind::Other;
}

void Offset(POINT& p)
{
    p.x += kStagger;
    p.y += kStagger;
}

QRect DeviceBox(RECT r)
{
    return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                 QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)));
}

} // namespace

// Returns FALSE only when the file cannot be opened; an empty file succeeds with an empty text.
// The text comes out in code page 932 whether the file held that or UTF-8.
BOOL ReadDroppedText(const char* path, CString& text)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return FALSE;
    const ULONGLONG length = file.GetLength();
    std::string bytes;
    bytes.resize(size_t(length));
    size_t got = 0;
    while (got < bytes.size()) {
        // Read counts in a 32-bit UINT, so one call asks for at most 1 GiB; a file of 2.5 GiB
        // takes at least three passes. A read of zero bytes ends the loop early, and the resize
        // below cuts off what was not filled.
        const UINT step = UINT(std::min<size_t>(bytes.size() - got, size_t(1) << 30));
        const UINT n = file.Read(bytes.data() + got, step);
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    // The encoding is found by trial: bytes that decode as UTF-8 without error are converted,
    // others are kept as they are. Stateless makes a sequence cut off at the end count as an error
    // too. Plain ASCII passes the test and comes out unchanged.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError())
        bytes = Utf8ToCp932(decoded.toStdString());
    text = CString(std::move(bytes));
    return TRUE;
}

// Splits the bytes into fields that each end in a zero byte. Empty fields are kept, so positions
// stay meaningful, but a tail without its zero is dropped: "ab\0\0c" gives "ab" and "". The record
// is cleared first, so after a FALSE it is empty.
BOOL ParseCatalogRecord(const char* bytes, size_t size, qelCatalogRecord& record)
{
    record.fields.clear();
    size_t start = 0;
    while (bytes && start < size) {
        const void* end = std::memchr(bytes + start, '\0', size - start);
        if (!end)
            break;
        const size_t stop = size_t(static_cast<const char*>(end) - bytes);
        record.fields.emplace_back(bytes + start, int(stop - start));
        start = stop + 1;
    }
    return !record.fields.empty();
}

// Hands back the previous layout, so a caller can put it back later; neither the old nor the new
// one is deleted here.
qelCatalogLayout* qelView::SetCatalogLayout(qelCatalogLayout* layout)
{
    qelCatalogLayout* old = g_catalogLayout;
    g_catalogLayout = layout;
    return old;
}

qelCatalogLayout* qelView::GetCatalogLayout()
{
    return g_catalogLayout;
}

// Keeps the order of the URLs and leaves out those that are not local files. Null data or data
// without URLs gives an empty list, which the callers take as nothing to drop.
std::vector<CString> qelView::DroppedFiles(const QMimeData* data)
{
    std::vector<CString> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // A name code page 932 cannot hold could only be read as another one.
        std::string name;
        if (Utf8ToCp932Exact(url.toLocalFile().toStdString(), name))
            files.emplace_back(std::move(name));
    }
    return files;
}

// --- the drag -------------------------------------------------------------------------

UINT qelView::OnDragEnter(const QMimeData* data, CPoint point)
{
    // What an earlier drag left must go first: OnDragOver and OnDrop tell a record from files by
    // these two members, and a stale list would be opened in place of the new one.
    m_bCatalogDrag = FALSE;
    m_dragFiles.clear();
    // A record takes precedence: data that also carries URLs is not looked at as files, even when
    // the record is refused.
    if (data && data->hasFormat(kCatalogRecordMime)) {
        if (!g_catalogLayout)
            return DROPEFFECT_NONE;
        const QByteArray bytes = data->data(kCatalogRecordMime);
        if (!ParseCatalogRecord(bytes.constData(), size_t(bytes.size()), m_dragRecord))
            return DROPEFFECT_NONE;
        CWaitCursor wait;
        m_dragPreview.DeleteAll();
        m_pPreviewPool.reset();
        m_bCatalogDrag = TRUE;
        // Pending means that no figure is on the screen. Without it the first OnDragOver would
        // begin by erasing a figure never drawn, and so leave one behind.
        m_bFeedbackPending = TRUE;
        // If the layout makes nothing, the preview list stays empty; OnDragOver then still accepts
        // the drag but draws no figure.
        if (kvoGraphicObject* group = g_catalogLayout->CreateObjects(m_dragRecord, this)) {
            m_dragPreview.Add(group);
            RECT all, picture{0, 0, 0, 0};
            group->GetBoundRect(&all);
            if (group->GetKind() & KVO_KIND_GROUP_BIT) {
                auto* g = static_cast<kvoGroup*>(group);
                // Each match overwrites the rectangle, so the last picture among the direct
                // children counts. Without one it stays at zero size.
                for (int i = 0; i < g->GetChildCount(); ++i)
                    if (g->GetChild(i)->GetKind() == kPictureKind)
                        g->GetChild(i)->GetBoundRect(&picture);
            }
            SetDragRects(picture, all);
        }
        return OnDragOver(data, point);
    }
    const std::vector<CString> files = DroppedFiles(data);
    if (files.empty())
        return DROPEFFECT_NONE;
    m_dragFiles = files;
    // The preview objects go before the pool they were loaded with; OnDrop keeps the same order.
    m_dragPreview.DeleteAll();
    m_pPreviewPool.reset();
    // Several files are accepted without a figure, since OnDragOver draws one only when the
    // preview list holds exactly one object.
    if (files.size() == 1) {
        m_bFeedbackPending = TRUE;
        BuildDropPreview(files);
    }
    return OnDragOver(data, point);
}

// Loads into a pool that lives only as long as the preview; the drop loads the files anew without
// it. A file that has no preview or fails to load is skipped, which does not refuse the drag.
void qelView::BuildDropPreview(const std::vector<CString>& files)
{
    if (!m_pPreviewPool)
        m_pPreviewPool = std::make_unique<kvoImagePool>();
    POINT at{0, 0};
    for (const CString& path : files) {
        kvoGraphicObject* made = nullptr;
        if (EndsIn(path, kPreviewPictures))
            made = LoadPictureObject(path, m_pPreviewPool.get());
        else if (KindOfDrop(path) == DropKind::FloorPlan)
            made = LoadFloorPlanObject(path, m_pPreviewPool.get());
        else if (KindOfDrop(path) == DropKind::Symbol)
            made = NewDroppedSymbol(path);
        if (!made)
            continue;
        made->MoveTo(&at, 1);
        m_dragPreview.Add(made);
        Offset(at);
    }
}

void qelView::DrawDragFeedback(BOOL erase)
{
    // Before a new figure, whatever waits to be repainted is drawn, so that
    // the figure is not painted over and its second drawing erases it.
    if (!erase)
        GetClientImage();
    // Erasing is the same drawing a second time, so m_rcFeedback and the preview's place must not
    // change between the two calls. OnDragOver therefore erases before it moves either.
    CClientDC dc(GetWindowSurface());
    OnPrepareDC(&dc);
    if (m_bCatalogDrag)
        kvoFeedbackLine.DrawRect(&dc, &m_rcFeedback);
    else if (m_dragPreview.GetCount() == 1)
        m_dragPreview.GetAt(0)->DrawLine(&dc, &kvoFeedbackLine);
    viewport()->update();
}

UINT qelView::OnDragOver(const QMimeData* data, CPoint point)
{
    POINT p = point;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    // A record refused in OnDragEnter left m_bCatalogDrag FALSE, so it is refused at each later
    // move as well, although the data still has the format.
    const BOOL catalog = m_bCatalogDrag && data && data->hasFormat(kCatalogRecordMime);
    // The list read when the drag came in: reading it again at every move
    // would ask the other program each time.
    const BOOL files = !catalog && data && data->hasUrls() && !m_dragFiles.empty();
    if (!catalog && !files)
        return DROPEFFECT_NONE;
    // Scrolling comes before the test for a figure, so a drag of several files scrolls the page
    // too.
    DragScroll(point);
    m_ptLastDrag = logical;
    if (m_dragPreview.GetCount() != 1)
        return DROPEFFECT_COPY;
    if (!m_bFeedbackPending)
        DrawDragFeedback(TRUE);
    if (catalog) {
        // Read at each move, so pressing or releasing Ctrl changes the figure during the drag.
        // OnDrop tests the same key to choose between the picture alone and the whole record.
        const RECT& shape = IsKeyDownNow(VK_CONTROL) ? m_rcCataloguePicture : m_rcCatalogue;
        const LONG w = shape.right - shape.left, h = shape.bottom - shape.top;
        // Centred on the mouse with halves rounded down: a shape 101 wide is drawn from x - 50 to
        // x + 50.
        m_rcFeedback = RECT{logical.x - w / 2, logical.y - h / 2, logical.x + w / 2, logical.y + h / 2};
    } else {
        kvoGraphicObject* preview = m_dragPreview.GetAt(0);
        const POINT target = logical;
        // Anchor 1 is the centre, so the object hangs by its middle, as AddCentred places it on
        // the drop.
        preview->MoveTo(&target, 1);
        preview->GetBoundRect(&m_rcFeedback);
    }
    DrawDragFeedback(FALSE);
    m_bFeedbackPending = FALSE;
    return DROPEFFECT_COPY;
}

void qelView::DragScroll(CPoint point)
{
    const CSize client(viewport()->width(), viewport()->height());
    // In a view 800 wide, x from 0 to 10 scrolls left and x from 789 on scrolls right; between
    // them nothing moves sideways.
    const int dx = point.x < kScrollInset ? -1 : point.x >= client.cx - kScrollInset ? 1 : 0;
    const int dy = point.y < kScrollInset ? -1 : point.y >= client.cy - kScrollInset ? 1 : 0;
    if (!dx && !dy) {
        if (m_pDragScrollTimer)
            m_pDragScrollTimer->stop();
        return;
    }
    // Stored even while the timer runs, because each tick works out its direction from this point
    // and not from the one that started it.
    m_ptDragClient = point;
    if (!m_pDragScrollTimer) {
        m_pDragScrollTimer = new QTimer(this);
        m_pDragScrollTimer->setInterval(kScrollIntervalMs);
        // The timer goes on scrolling while the mouse rests in the band and no move arrives. The
        // size is read again at each tick, so a resized view keeps correct bands.
        connect(m_pDragScrollTimer, &QTimer::timeout, this, [this] {
            const CSize size(viewport()->width(), viewport()->height());
            const CPoint at = m_ptDragClient;
            const int sx = at.x < kScrollInset ? -1 : at.x >= size.cx - kScrollInset ? 1 : 0;
            const int sy = at.y < kScrollInset ? -1 : at.y >= size.cy - kScrollInset ? 1 : 0;
            const auto step = [](QScrollBar* bar, int dir) {
                if (bar && dir)
                    bar->triggerAction(dir < 0 ? QAbstractSlider::SliderSingleStepSub
                                               : QAbstractSlider::SliderSingleStepAdd);
            };
            // The page moves under the figure: it is drawn anew at the next move.
            if (!m_bFeedbackPending && m_dragPreview.GetCount() == 1)
                DrawDragFeedback(TRUE);
            // The figure was erased above, before the page shifts beneath it. Setting this keeps
            // the next OnDragOver, or the next tick, from drawing it a second time and making it
            // reappear.
            m_bFeedbackPending = TRUE;
            step(GetScrollBarCtrl(0), sx);
            step(GetScrollBarCtrl(1), sy);
        });
    }
    // Starting a running QTimer begins its interval again, so a mouse that keeps moving would hold
    // off the scrolling.
    if (!m_pDragScrollTimer->isActive())
        m_pDragScrollTimer->start();
}

// --- the drop -------------------------------------------------------------------------

BOOL qelView::OnDrop(const QMimeData* data, CPoint point)
{
    // Stopped before the preview is cleared, so that no tick scrolls the page once the objects are
    // being inserted.
    if (m_pDragScrollTimer)
        m_pDragScrollTimer->stop();
    m_dragPreview.DeleteAll();
    m_pPreviewPool.reset();
    DeselectAll();
    // What the drag brought in stands for the data, which cannot have
    // changed: under X11 the other program may have ended its drag and no
    // longer answer, and asking it again would hold the window until the
    // selection times out, the page unpainted.
    if (data && data->hasFormat(kCatalogRecordMime)) {
        if (!g_catalogLayout)
            return FALSE;
        qelCatalogRecord record = m_dragRecord;
        // Reached when the drop was not preceded by an accepted record drag; only then are the
        // bytes taken from the data itself.
        if (!m_bCatalogDrag) {
            const QByteArray bytes = data->data(kCatalogRecordMime);
            if (!ParseCatalogRecord(bytes.constData(), size_t(bytes.size()), record))
                return FALSE;
        }
        if (IsKeyDownNow(VK_CONTROL))
            InsertCatalogPicture(record, point);
        else
            InsertCatalogRecord(record, point);
    } else {
        // Copied before the member is cleared, since the list is still needed for opening. An
        // empty member means the drag left no names, and the data is read instead.
        std::vector<CString> files = m_dragFiles.empty() ? DroppedFiles(data) : m_dragFiles;
        m_dragFiles.clear();
        if (files.empty())
            return FALSE;
        OpenDroppedFiles(files, point);
    }
    m_bCatalogDrag = FALSE;
    m_pHost->ShowPropertyBar();
    OnDragLeave();
    m_bFeedbackPending = TRUE;
    // A drop from another program leaves that program in front.
    if (QWidget* frame = window()) {
        frame->show();
        frame->raise();
        frame->activateWindow();
    }
    setFocus();
    AfterInsert();
    return TRUE;
}

void qelView::InsertCatalogRecord(const qelCatalogRecord& record, CPoint point)
{
    POINT p = point;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    if (g_catalogLayout)
        g_catalogLayout->InsertProductData(record, this, logical);
}

void qelView::InsertCatalogPicture(const qelCatalogRecord& record, CPoint point)
{
    POINT p = point;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    // The first field is the path. A record without fields gives an empty path, which EndsIn
    // rejects for its length, so nothing is loaded.
    const CString path = record.fields.empty() ? CString() : record.fields[0];
    if (GetCurrentPage() && EndsIn(path, kRecordPictures))
        if (kvoImage* picture = LoadPictureObject(path)) {
            AddCentred(picture, logical, FALSE);
            SelectObject(picture, FALSE);
        }
    DeselectAll();
}

// The result alone cannot tell why there is no object. opened is FALSE only when the file could
// not be read, which ends the whole drop in OpenDroppedFiles; a missing prototype or page leaves
// it TRUE, and the next file follows.
kvoGraphicObject* qelView::NewDroppedText(const char* path, BOOL* opened)
{
    *opened = FALSE;
    CString content;
    if (!ReadDroppedText(path, content))
        return nullptr;
    *opened = TRUE;
    kvoGraphicObject* prototype = kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_TEXT);
    kvoPaper* page = GetCurrentPage();
    if (!prototype || !page)
        return nullptr;
    std::unique_ptr<kvoText> text(static_cast<kvoText*>(prototype->Clone()));
    // Laid out no wider than the page, then no higher either.
    const CSize paper = page->GetPaperSize();
    const RECT frame{0, 0, paper.cx, paper.cy};
    // The page-sized frame has to be set before the text, as AutoSize works from it.
    text->SetRect(&frame, GetViewport(), 0x311);
    text->SetText(content);
    text->AutoSize(TRUE);
    RECT r;
    text->GetBoundRect(&r);
    // The automatic size is cut to the page in both directions: on paper of 2100 by 2970, a text
    // that came out 1500 by 4000 gets a frame of 1500 by 2970.
    const RECT sized{0, 0, std::min<LONG>(r.right - r.left, paper.cx), std::min<LONG>(r.bottom - r.top, paper.cy)};
    text->SetRect(&sized, GetViewport(), 0x311);
    return text.release();
}

// The symbol is loaded before any object is made, so a file that fails costs nothing more than the
// painter, which its unique_ptr frees.
kvoGraphicObject* qelView::NewDroppedSymbol(const char* path)
{
    auto painter = std::make_unique<kvoSymbolDraw>();
    if (!painter->LoadSymbol(path) || !painter->GetSymbol())
        return nullptr;
    // The size must be read before the painter is released below, after which the pointer is null.
    // Dividing by ten drops the remainder: 255 becomes 25.
    const CSize size = painter->GetSymbol()->GetSize();
    const RECT r{0, 0, size.cx / 10, size.cy / 10};
    auto symbol = std::make_unique<kvoSymbol>(&r, GetViewport(), 0x311);
    symbol->SetFillDraw(painter.release());
    // PS_NULL draws no outline, so only the symbol itself shows and not the rectangle that carries
    // it.
    symbol->GetLineDraw()->SetStyle(PS_NULL);
    return symbol.release();
}

// Takes the files in the order given, the first at the drop point. Whatever was added before an
// early return stays on the page.
void qelView::OpenDroppedFiles(const std::vector<CString>& files, CPoint point)
{
    POINT p = point;
    CPoint logical;
    DeviceToLogical(&logical, &p);
    POINT at = logical;
    if (!GetCurrentPage())
        return;
    for (const CString& path : files) {
        switch (KindOfDrop(path)) {
        case DropKind::Text: {
            BOOL opened = FALSE;
            kvoGraphicObject* text = NewDroppedText(path, &opened);
            // An unreadable text file ends the drop for the files after it too, whereas a picture,
            // plan or symbol that fails to load is merely skipped.
            if (!opened)
                return;
            if (text) {
                AddCentred(text, at, FALSE);
                SelectObject(text, FALSE);
            }
            break;
        }
        case DropKind::Picture:
            if (kvoImage* picture = LoadPictureObject(path)) {
                AddCentred(picture, at, FALSE);
                SelectObject(picture, FALSE);
                // Only an object that was really added moves the point on. Three pictures dropped
                // at x = 1000, the second unreadable, land at 1000 and 1050.
                Offset(at);
            }
            break;
        case DropKind::FloorPlan:
            if (kvoGraphicObject* plan = LoadFloorPlanObject(path)) {
                AddCentred(plan, at, FALSE);
                SelectObject(plan, FALSE);
                Offset(at);
            }
            break;
        case DropKind::Symbol:
            if (kvoGraphicObject* symbol = NewDroppedSymbol(path)) {
                AddCentred(symbol, at, FALSE);
                SelectObject(symbol, FALSE);
                Offset(at);
            }
            break;
        case DropKind::Document:
            // Shown once at most, since the return leaves the rest of the list unopened.
            AfxMessageBox(CStringFromUtf8(kDocumentRefused), MB_ICONEXCLAMATION);
            return;
        case DropKind::Other:
            // This system has no object server to embed other files: they
            // are skipped like a picture that does not load.
            break;
        }
    }
}

// --- the window's drag events ------------------------------------------------------------

void qelView::dragEnterEvent(QDragEnterEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (OnDragEnter(event->mimeData(), CPoint(at.x(), at.y())) == DROPEFFECT_COPY) {
        // Forces a copy even if the source proposed a move; after a move the source would be
        // expected to remove its original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void qelView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Asked again at every move, so acceptance follows the latest answer and not the one given on
    // entering.
    if (OnDragOver(event->mimeData(), CPoint(at.x(), at.y())) == DROPEFFECT_COPY) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void qelView::dropEvent(QDropEvent* event)
{
    const QPoint at = event->position().toPoint();
    // TRUE means the data was usable, not that something was inserted: a list of files of unknown
    // kinds is accepted as well, because OpenDroppedFiles reports nothing back.
    if (OnDrop(event->mimeData(), CPoint(at.x(), at.y()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
