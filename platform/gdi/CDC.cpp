// Device context: targets, the painter underneath, saved states, selected
// objects and attributes.
#include "platform/gdi/CDC.h"
#include "platform/gdi/RegionOutline.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cstring>

CDC::CDC()
{
    ResetState();
}

CDC::~CDC()
{
    DeleteDC();
}

// Fills the pen, brush, font and palette slots with stock objects, so that CurPen and its like
// have data to point at. The bitmap slot stays empty until a memory DC fills it. The painter and
// the target are not touched here; DeleteDC clears those, and the Create functions call it first.
void CDC::ResetState()
{
    m_state = State();
    m_state.pen = GetStockObjectData(BLACK_PEN);
    m_state.brush = GetStockObjectData(WHITE_BRUSH);
    m_state.font = GetStockObjectData(SYSTEM_FONT);
    m_state.palette = GetStockObjectData(DEFAULT_PALETTE);
    m_saved.clear();
    m_pathState = PathState::None;
    m_path = QPainterPath();
    m_clipApplied = false;
}

BOOL CDC::DeleteDC()
{
    // The painter must end while its device still exists, so this comes before the bitmap is
    // released. The image, surface and printer pointers are only forgotten, never deleted.
    EndPainter();
    m_kind = Kind::None;
    m_image = nullptr;
    m_surface = nullptr;
    m_paged = nullptr;
    m_printing = false;
    m_pageOpen = false;
    m_pageEnded = false;
    m_state.bitmap.reset();
    m_saved.clear();
    // Temporary wrappers die here, so a pointer that SelectObject or GetCurrentPen returned for an
    // object without a wrapper of its own is invalid afterwards.
    m_temporaries.clear();
    return TRUE;
}

// The argument is checked before DeleteDC, so a refused call leaves the present target in place.
// The image is borrowed and must outlive its use here.
BOOL CDC::CreateForImage(QImage* image)
{
    if (!image || image->isNull())
        return FALSE;
    DeleteDC();
    ResetState();
    m_kind = Kind::Image;
    m_image = image;
    m_caps = ScreenDeviceCaps();
    return TRUE;
}

BOOL CDC::CreateForWindow(GdiWindowSurface* surface)
{
    if (!surface)
        return FALSE;
    DeleteDC();
    ResetState();
    m_kind = Kind::Window;
    m_surface = surface;
    m_caps = ScreenDeviceCaps();
    return TRUE;
}

BOOL CDC::CreateForPrinter(QPrinter* printer)
{
    if (!printer)
        return FALSE;
    DeleteDC();
    ResetState();
    // Leaving full-page mode puts the origin at the corner of the printable area. It comes before
    // the caps are read because it changes the page size the printer reports.
    printer->setFullPage(false);
    m_kind = Kind::Paged;
    m_paged = printer;
    m_printing = true;
    m_caps = PagedDeviceCaps(*printer, printer->resolution());
    return TRUE;
}

BOOL CDC::CreateForPdf(QPdfWriter* writer)
{
    if (!writer)
        return FALSE;
    DeleteDC();
    ResetState();
    m_kind = Kind::Paged;
    m_paged = writer;
    m_printing = true;
    // Taken once, so the page layout and resolution of the writer should be settled before this
    // call.
    m_caps = PagedDeviceCaps(*writer, writer->resolution());
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    DeleteDC();
    ResetState();
    m_kind = Kind::Memory;
    // DeleteDC leaves m_caps alone, so a DC may even be passed to itself.
    m_caps = dc ? dc->m_caps : ScreenDeviceCaps();
    // Memory pixels are screen pixels, even when compatible with a printer.
    m_caps.technology = DT_RASDISPLAY;
    // As on Windows, a new memory DC starts with a bitmap of one monochrome pixel, so drawing
    // before a bitmap is selected has somewhere to go. The pixel is stored as RGB32 all the same;
    // only bitsPixel marks it as monochrome.
    auto mono = std::make_shared<BitmapData>();
    mono->image = QImage(1, 1, QImage::Format_RGB32);
    mono->image.fill(Qt::black);
    mono->bitsPixel = 1;
    m_state.bitmap = mono;
    return TRUE;
}

// The driver name must match "DISPLAY" exactly, including case; null or any other name fails.
BOOL CDC::CreateDC(const char* driver, const char*, const char*, const void*)
{
    if (!driver || std::strcmp(driver, "DISPLAY") != 0)
        return FALSE;
    // A screen DC without pixels of its own: it only answers questions and
    // makes compatible DCs and bitmaps.
    if (!CreateCompatibleDC(nullptr))
        return FALSE;
    // Takes the place of the bitmap just made, which is marked as one bit per pixel.
    auto screen = std::make_shared<BitmapData>();
    screen->image = QImage(1, 1, QImage::Format_RGB32);
    screen->image.fill(Qt::white);
    m_state.bitmap = screen;
    return TRUE;
}

// Beginning the painter is what starts the document in Qt, and it opens the first page as well. A
// device that cannot be started, such as a file that cannot be written, gives -1.
int CDC::StartDoc(const char*)
{
    if (m_kind != Kind::Paged)
        return -1;
    return Painter() ? 1 : -1;
}

int CDC::StartPage()
{
    if (m_kind != Kind::Paged)
        return -1;
    // Only a page after an ended one needs newPage, since the first came with the painter. Three
    // pages make two calls, at the second and third StartPage.
    if (m_pageEnded) {
        if (!m_paged->newPage())
            return -1;
        m_pageEnded = false;
    }
    m_pageOpen = true;
    return Painter() ? 1 : -1;
}

// Only notes that the page is over. Asking for the next one here would leave a blank page at the
// end of every document.
int CDC::EndPage()
{
    if (m_kind != Kind::Paged || !m_pageOpen)
        return -1;
    m_pageOpen = false;
    m_pageEnded = true;
    return 1;
}

int CDC::EndDoc()
{
    if (m_kind != Kind::Paged)
        return -1;
    // Ending the painter completes the file or the print job.
    EndPainter();
    m_pageOpen = m_pageEnded = false;
    return 1;
}

int CDC::AbortDoc()
{
    if (m_kind != Kind::Paged)
        return -1;
    // Only a QPrinter can abort; a PDF is simply ended. The abort must come first, because ending
    // the painter would complete the job.
    if (auto* printer = dynamic_cast<QPrinter*>(m_paged))
        printer->abort();
    EndPainter();
    return 1;
}

// Null means there are no pixels to work on, which other methods use to tell a page from an image.
// The window's buffer is asked for at each call and not kept, since it may have been replaced.
QImage* CDC::RasterTarget() const
{
    switch (m_kind) {
    case Kind::Image:
        return m_image;
    case Kind::Memory:
        // The cast relies on SelectObject, which puts nothing but bitmap data into this slot.
        return m_state.bitmap ? &static_cast<BitmapData*>(m_state.bitmap.get())->image : nullptr;
    case Kind::Window:
        return m_surface->BackBuffer();
    default:
        return nullptr;
    }
}

// An empty kept area means no limit, and pages ignore it. On a 100 by 100 image, a kept area at
// (10, 10) of size 200 by 20 leaves 90 by 20.
QRect CDC::WritableRect() const
{
    const QRect surface = SurfaceRect();
    return m_keptArea.isEmpty() || !RasterTarget() ? surface : surface & m_keptArea;
}

QRect CDC::SurfaceRect() const
{
    if (QImage* img = RasterTarget())
        return img->rect();
    if (m_kind == Kind::Paged)
        return QRect(0, 0, m_caps.horzRes, m_caps.vertRes);
    return QRect();
}

// ApplyRop falls back to ordinary painting when this is false, as it is for pages and for images
// in other pixel formats.
bool CDC::RasterOpsWork() const
{
    QImage* img = RasterTarget();
    return img && (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32_Premultiplied);
}

// Gives back the painter in use while it is active on the current device, or begins a new one.
// Callers must be ready for null. On a page this starts the document, even if StartDoc was never
// called.
QPainter* CDC::Painter()
{
    QPaintDevice* dev = nullptr;
    if (QImage* img = RasterTarget()) {
        if (img->isNull())
            return nullptr;
        dev = img;
    } else if (m_kind == Kind::Paged) {
        dev = m_paged;
    }
    if (!dev)
        return nullptr;
    if (m_painter && m_painterDevice == dev && m_painter->isActive())
        return m_painter.get();
    // Qt allows one active painter per device, so the old one goes before the new one begins.
    EndPainter();
    auto p = std::make_unique<QPainter>();
    if (!p->begin(dev))
        return nullptr;
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    m_painter = std::move(p);
    m_painterDevice = dev;
    // A fresh painter knows nothing of the DC's clip, so ApplyClip has to set it again.
    m_clipApplied = false;
    return m_painter.get();
}

void CDC::EndPainter()
{
    // Ending an inactive painter would make Qt print a warning.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_painterDevice = nullptr;
    m_clipApplied = false;
}

void CDC::Flush()
{
    // A printer's painter lives from StartDoc to EndDoc: ending it would end the document.
    if (m_kind != Kind::Paged)
        EndPainter();
}

void CDC::Touched()
{
    if (m_kind == Kind::Window) {
        // The window may replace its buffer when it is resized: let go of it.
        EndPainter();
        m_surface->ScheduleRepaint(QRect());
    }
}

void CDC::ApplyClip(QPainter* p)
{
    // The clip is set once per painter and then left. Code that changes the state's clip or the
    // kept area must clear this flag, or drawing goes on under the old clip.
    if (m_clipApplied)
        return;
    if (m_state.clip && !RasterTarget() && m_state.clip->rectCount() > 1 && TakesRegionOutlines(m_paged))
        // On a page of vector graphics, the outline rather than a rectangle per row.
        p->setClipPath(RegionOutline(*m_state.clip));
    else if (m_state.clip)
        p->setClipRegion(WritableRect() == SurfaceRect() ? *m_state.clip : m_state.clip->intersected(WritableRect()));
    else if (RasterTarget())
        // The raster painter, handed NoClip after a clip, keeps clip data
        // made for the old clip and draws outside its image with it; the
        // surface's own rectangle clips nothing and leaves no such state.
        // (Qt 6.4's raster painter also ignores a clip region set after
        // setClipping(false).)
        p->setClipRect(WritableRect());
    else
        p->setClipRegion(QRegion(), Qt::NoClip);
    m_clipApplied = true;
}

void CDC::ApplyRop(QPainter* p, bool forText)
{
    // The mode is set on every call because the painter is kept between calls: an XOR from the
    // last shape would otherwise carry over. Text always uses ordinary painting, whatever the ROP2
    // mode.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (!forText && RasterOpsWork()) {
        switch (m_state.rop2) {
        case R2_BLACK: mode = QPainter::RasterOp_ClearDestination; break;
        case R2_NOTMERGEPEN: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
        case R2_MASKNOTPEN: mode = QPainter::RasterOp_NotSourceAndDestination; break;
        case R2_NOTCOPYPEN: mode = QPainter::RasterOp_NotSource; break;
        case R2_MASKPENNOT: mode = QPainter::RasterOp_SourceAndNotDestination; break;
        case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
        // A red pen, 0xFF0000, over white gives 0x00FFFF, and drawing the same shape again brings
        // the white back.
        case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
        case R2_NOTMASKPEN: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
        case R2_MASKPEN: mode = QPainter::RasterOp_SourceAndDestination; break;
        case R2_NOTXORPEN: mode = QPainter::RasterOp_NotSourceXorDestination; break;
        case R2_MERGENOTPEN: mode = QPainter::RasterOp_NotSourceOrDestination; break;
        case R2_MERGEPENNOT: mode = QPainter::RasterOp_SourceOrNotDestination; break;
        case R2_MERGEPEN: mode = QPainter::RasterOp_SourceOrDestination; break;
        case R2_WHITE: mode = QPainter::RasterOp_SetDestination; break;
        default: break;
        }
    }
    p->setCompositionMode(mode);
}

// --- saved states ---

int CDC::SaveDC()
{
    // The copy shares the selected objects, so they stay alive even if their wrappers are
    // destroyed meanwhile. A path under construction is not part of the state and is not saved.
    m_saved.push_back(m_state);
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    int count = int(m_saved.size());
    // Negative numbers count back from the newest. With three saved states, -1 gives 3 + 1 - 1 = 3
    // and -3 gives 1, while -4 gives 0 and is refused, as is a plain 0.
    int level = savedDC < 0 ? count + 1 + savedDC : savedDC;
    if (level < 1 || level > count)
        return FALSE;
    // The painter is open on the bitmap about to leave the DC, so it must end before the switch.
    if (m_kind == Kind::Memory && m_saved[size_t(level - 1)].bitmap != m_state.bitmap)
        EndPainter();
    m_state = m_saved[size_t(level - 1)];
    // The restored state is dropped along with all newer ones: restoring level 1 of three leaves
    // none.
    m_saved.resize(size_t(level - 1));
    m_clipApplied = false;
    return TRUE;
}

// --- objects ---

CGdiObject* CDC::WrapperFor(const std::shared_ptr<GdiObjectData>& data) const
{
    if (!data)
        return nullptr;
    // A living wrapper comes first, so callers get back the very pointer they selected.
    if (data->owner)
        return data->owner;
    // Its wrapper is gone: hand out one of ours that shares the data.
    if (auto it = m_temporaries.find(data.get()); it != m_temporaries.end())
        return it->second.get();
    std::unique_ptr<CGdiObject> w;
    switch (data->Kind()) {
    case OBJ_PEN: w = std::make_unique<CPen>(); break;
    case OBJ_BRUSH: w = std::make_unique<CBrush>(); break;
    case OBJ_FONT: w = std::make_unique<CFont>(); break;
    case OBJ_BITMAP: w = std::make_unique<CBitmap>(); break;
    case OBJ_PAL: w = std::make_unique<CPalette>(); break;
    default: return nullptr;
    }
    w->m_data = data; // shares without owning, so the data keeps its missing owner
    // The wrapper holds the data until DeleteDC, so the address used as key cannot pass to another
    // object, and asking again for the same data gives the same pointer.
    return m_temporaries.emplace(data.get(), std::move(w)).first->second.get();
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    // Turns the raw handle into shared ownership, so the object lives on while selected. The data
    // must already be held by a shared pointer, or this throws.
    auto data = object->shared_from_this();
    // Pointing at the slot lets one exchange below serve all kinds of object.
    std::shared_ptr<GdiObjectData>* slot = nullptr;
    switch (data->Kind()) {
    case OBJ_PEN: slot = &m_state.pen; break;
    case OBJ_BRUSH: slot = &m_state.brush; break;
    case OBJ_FONT: slot = &m_state.font; break;
    case OBJ_PAL: slot = &m_state.palette; break;
    case OBJ_BITMAP:
        // Only a memory DC takes a bitmap.
        if (m_kind != Kind::Memory)
            return nullptr;
        // An image with an active painter could not be painted on by another DC, so the old bitmap
        // is released before it is handed back.
        EndPainter();
        slot = &m_state.bitmap;
        break;
    default: return nullptr;
    }
    std::shared_ptr<GdiObjectData> old = *slot;
    *slot = data;
    // The returned handle must stay valid for re-selection, so the data of a
    // handle whose wrapper is gone is kept by a temporary wrapper.
    WrapperFor(old);
    return old.get();
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object || !object->GetSafeHandle())
        return nullptr;
    HGDIOBJ h = object->GetSafeHandle();
    UINT kind = h->Kind();
    // Copied before the exchange, because the other overload returns only a raw handle and
    // WrapperFor needs the shared pointer.
    std::shared_ptr<GdiObjectData> old;
    switch (kind) {
    case OBJ_PEN: old = m_state.pen; break;
    case OBJ_BRUSH: old = m_state.brush; break;
    case OBJ_FONT: old = m_state.font; break;
    case OBJ_PAL: old = m_state.palette; break;
    case OBJ_BITMAP: old = m_state.bitmap; break;
    default: return nullptr;
    }
    if (!SelectObject(h))
        return nullptr;
    return WrapperFor(old);
}

// The inner cast picks the general overload; without it each of these would call itself for ever.
// The outer one holds because the slot is chosen by kind, so a pen always replaces a pen.
CPen* CDC::SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }
CBrush* CDC::SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush))); }
CFont* CDC::SelectObject(CFont* font) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font))); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(bitmap))); }

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(GetStockWrapper(index));
}

// The handle is not kept alive by this call; it may go once another object is selected. No wrapper
// is made, unlike in GetCurrentPen.
HGDIOBJ CDC::GetCurrentObject(UINT kind) const
{
    switch (kind) {
    case OBJ_PEN: return m_state.pen.get();
    case OBJ_BRUSH: return m_state.brush.get();
    case OBJ_FONT: return m_state.font.get();
    case OBJ_PAL: return m_state.palette.get();
    case OBJ_BITMAP: return m_state.bitmap.get();
    default: return nullptr;
    }
}

CPen* CDC::GetCurrentPen() const { return static_cast<CPen*>(WrapperFor(m_state.pen)); }
CBrush* CDC::GetCurrentBrush() const { return static_cast<CBrush*>(WrapperFor(m_state.brush)); }
CFont* CDC::GetCurrentFont() const { return static_cast<CFont*>(WrapperFor(m_state.font)); }
CBitmap* CDC::GetCurrentBitmap() const { return static_cast<CBitmap*>(WrapperFor(m_state.bitmap)); }

// The background flag is ignored, since no colours are mapped.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL)
{
    return static_cast<CPalette*>(SelectObject(static_cast<CGdiObject*>(palette)));
}

UINT CDC::RealizePalette()
{
    // Every target has true colour: nothing to map.
    return 0;
}

// These casts rest on SelectObject sorting objects by kind. The pointers hold only until something
// else is selected.
const PenData* CDC::CurPen() const { return static_cast<const PenData*>(m_state.pen.get()); }
const BrushData* CDC::CurBrush() const { return static_cast<const BrushData*>(m_state.brush.get()); }
const FontData* CDC::CurFont() const { return static_cast<const FontData*>(m_state.font.get()); }

// --- attributes ---

COLORREF CDC::SetTextColor(COLORREF c) { COLORREF o = m_state.textColor; m_state.textColor = c & 0xFFFFFF; return o; }
// The mask drops the top byte, where Windows marks palette colours: 0x02123456 is kept as
// 0x123456.
COLORREF CDC::SetBkColor(COLORREF c) { COLORREF o = m_state.bkColor; m_state.bkColor = c & 0xFFFFFF; return o; }

// A mode outside the allowed values changes nothing and returns 0, which no valid mode uses, so
// callers can tell it from the previous mode. The other mode setters below work the same way.
int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int o = m_state.bkMode;
    m_state.bkMode = mode;
    return o;
}

int CDC::SetROP2(int rop)
{
    if (rop < R2_BLACK || rop > R2_WHITE)
        return 0;
    int o = m_state.rop2;
    m_state.rop2 = rop;
    return o;
}

int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    int o = m_state.polyFillMode;
    m_state.polyFillMode = mode;
    return o;
}

// Flags are stored unchecked, and 0 is a valid alignment (left and top), so a result of 0 does not
// mean failure here.
UINT CDC::SetTextAlign(UINT flags) { UINT o = m_state.textAlign; m_state.textAlign = flags; return o; }

int CDC::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int o = m_state.stretchMode;
    m_state.stretchMode = mode;
    return o;
}

int CDC::SetArcDirection(int dir)
{
    if (dir != AD_COUNTERCLOCKWISE && dir != AD_CLOCKWISE)
        return 0;
    int o = m_state.arcDirection;
    m_state.arcDirection = dir;
    return o;
}

// The origin is part of the saved state, so RestoreDC brings it back too.
CPoint CDC::SetBrushOrg(int x, int y)
{
    CPoint o = m_state.brushOrg;
    m_state.brushOrg = CPoint(x, y);
    return o;
}

// Answers from the values taken when the DC was created; later changes to the printer's settings
// do not show.
int CDC::GetDeviceCaps(int index) const
{
    return m_caps.Get(index);
}
