// Reading a Windows metafile: its headers, the walk over its records, the
// mapping, objects, palettes and saved states. The drawing records are in
// WmfPicture_Draw.cpp.

#include "platform/image/WmfPicture.h"

#include "platform/image/EmfPlayer.h"
#include "platform/image/ImageIO.h"
#include "platform/image/WmfConversion.h"
#include "platform/text/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>

namespace Wmf {

namespace {

// Converts a 16-bit Windows metafile into an enhanced one. ToMetafile checks the headers and runs
// a Converter, which walks the records twice: first to test their lengths, then, once PreScan has
// fixed the picture's size and first mapping, to pass them to Dispatch. Grid applies the current
// mapping to a point and widens the drawn area, which becomes the frame when no window is known.
// Pens, brushes and fonts wait in numbered slots until selected and are then written at the scale
// of that moment. m_state, saved and restored as a whole, holds what later records depend on;
// output beyond m_budget ends the conversion empty.
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(Get16(p)) | uint32_t(Get16(p + 2)) << 16;
}

bool IsMetaHeader(const uint8_t* p)
{
    const uint16_t type = Get16(p), words = Get16(p + 2), version = Get16(p + 4);
    return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

// More objects than this is no picture; the enhanced table has 16 bits and
// two entries of ours.
constexpr size_t kMaxObjects = 65532;
// Saved states a metafile may stack up; a picture needs a handful.
constexpr size_t kMaxSaved = 1024;
// Entries of a palette.
constexpr size_t kMaxPalette = 1024;

// The one enhanced object our own fills use, set aside from the file's.
uint32_t HandleOf(size_t slot)
{
    return uint32_t(slot) + 2;
}

int32_t ClampGrid(double v)
{
    // Damaged or extreme mappings can give NaN, infinity or values beyond 32 bits; clamping comes
    // before rounding so that the conversion stays in range.
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::lround(std::clamp(v, -double(1 << 30), double(1 << 30))));
}

} // namespace

bool LooksLikeWmf(const uint8_t* data, size_t size)
{
    if (!data)
        return false;
    if (size >= kPlaceableSize + kHeaderSize && Get32(data) == kPlaceableKey)
        return IsMetaHeader(data + kPlaceableSize);
    return size >= kHeaderSize && IsMetaHeader(data);
}

std::vector<uint8_t> ToMetafile(const uint8_t* data, size_t size)
{
    // ReadHeaders relies on this test for its bounds, as it reads both headers without checking
    // the size again.
    if (!LooksLikeWmf(data, size) || size > ImageIO::kMaxFileSize)
        return {};
    Converter converter(data, size);
    return converter.Run();
}

// A file of 100,000 bytes may produce up to 1,600,000 + 1,048,576 bytes; Emit enforces this limit.
// data is kept as a pointer, so it must stay valid until Run returns.
Converter::Converter(const uint8_t* data, size_t size) : m_data(data), m_size(size)
{
    // Every record we write stays within a few times the bytes it came from.
    m_budget = std::min<size_t>(ImageIO::kMaxFileSize, size * 16 + (size_t(1) << 20));
}

bool Converter::ReadHeaders()
{
    size_t at = 0;
    // The box starts at byte 6 and the units an inch at byte 14. A box with no width or height is
    // disregarded, but its header is still skipped.
    if (Get32(m_data) == kPlaceableKey) {
        for (int i = 0; i < 4; ++i)
            m_bbox[i] = int16_t(Get16(m_data + 6 + i * 2));
        m_inch = Get16(m_data + 14);
        m_placeable = m_bbox[2] != m_bbox[0] && m_bbox[3] != m_bbox[1];
        at = kPlaceableSize;
    }
    m_declaredObjects = Get16(m_data + at + 10);
    m_recordsAt = at + kHeaderSize;
    return true;
}

std::vector<uint8_t> Converter::Run()
{
    ReadHeaders();
    // The records must all be sound before anything is made of them.
    if (!WalkRecords(false))
        return {};
    PreScan();
    if (!std::isfinite(m_width) || !std::isfinite(m_height) || m_width > 1e6 || m_height > 1e6)
        return {};
    // The table grows as objects are made; a header may claim any number.
    m_objects.resize(std::clamp<size_t>(m_declaredObjects, 1, 256));

    // One fixed space for everything we write: kGrid units a pixel.
    Emit(Emf::SETMAPMODE, {MM_ANISOTROPIC});
    Emit(Emf::SETWINDOWEXTEX, {kGrid * 1000, kGrid * 1000});
    Emit(Emf::SETVIEWPORTEXTEX, {1000, 1000});
    if (!WalkRecords(true) || m_failed || !m_drewAnything)
        return {};

    QRectF frame(m_left, m_top, m_width, m_height);
    // The margin of one pixel lets a lone horizontal line, whose drawn height is 0, pass the size
    // test below with a height of 2.
    if (!m_haveWindow) {
        // Without a window the picture is what was drawn.
        frame = m_drawn.adjusted(-1, -1, 1, 1);
    }
    if (!(frame.width() >= 1) || !(frame.height() >= 1) || frame.width() > 1e6 || frame.height() > 1e6 ||
        std::abs(frame.left()) > 1e6 || std::abs(frame.top()) > 1e6)
        return {};
    Emf::Builder::Header h;
    const auto px = [](double v) { return LONG(std::lround(v)); };
    const auto hundredths = [](double v) { return LONG(std::lround(v * 2540.0 / 96.0)); };
    // Bounds are whole pixels with the last one included, hence the - 1; the frame is in
    // hundredths of a millimetre. A frame from 0 to 96 gives a right bound of 95 and a right edge
    // of 2540.
    h.bounds = RECT{px(frame.left()), px(frame.top()), px(frame.right()) - 1, px(frame.bottom()) - 1};
    h.frame = RECT{hundredths(frame.left()), hundredths(frame.top()), hundredths(frame.right()),
                   hundredths(frame.bottom())};
    h.handles = uint16_t(std::min<size_t>(m_objects.size() + 2, 65535));
    // 9600 pixels over 2540 mm, which is 100 inches, state the 96 dots an inch of the picture.
    h.device = SIZE{9600, 9600};
    h.millimeters = SIZE{2540, 2540};
    return m_out.Finish(h);
}

// With convert false it just tests the record lengths, so PreScan and Dispatch can rely on them;
// with convert true it also stops at the first failure raised while a record is handled.
bool Converter::WalkRecords(bool convert)
{
    size_t at = m_recordsAt;
    while (at < m_size) {
        if (m_size - at < 6)
            return false;
        // The size counts 16-bit words. In 64 bits 0x80000003 doubles to 0x100000006 and is
        // refused; in 32 bits it would wrap to a plausible 6.
        const uint64_t bytes = uint64_t(Get32(m_data + at)) * 2;
        // Below 6 bytes the walk might not advance, and Record::Words would wrap below 0.
        if (bytes < 6 || bytes > m_size - at)
            return false;
        Record r;
        r.p = m_data + at;
        r.bytes = size_t(bytes);
        r.function = Get16(m_data + at + 4);
        if (r.function == META_EOF)
            return true;
        if (convert) {
            Dispatch(r);
            if (m_failed)
                return false;
        }
        at += r.bytes;
    }
    // Ending at a record's end without the end record: what was there is read.
    return true;
}

void Converter::PreScan()
{
    Mapping& m = m_state.map;
    if (m_placeable) {
        // A box 2880 by 1440 units at 1440 an inch makes 192 x 96 pixels, a scale of 1/15. The
        // extents keep their sign while the pixel sizes lose it, so a flipped box still mirrors.
        const double inch = m_inch ? m_inch : 1440;
        m.mode = MM_ANISOTROPIC;
        m.winOrgX = m_bbox[0];
        m.winOrgY = m_bbox[1];
        m.winExtX = double(m_bbox[2]) - m_bbox[0];
        m.winExtY = double(m_bbox[3]) - m_bbox[1];
        m_width = std::abs(m.winExtX) / inch * 96;
        m_height = std::abs(m.winExtY) / inch * 96;
        m.vpExtX = m_width;
        m.vpExtY = m_height;
        m_haveWindow = true;
        Recompute();
        return;
    }
    // A standard metafile names its window in its first records: that is
    // the picture, at twips unless the file gives a viewport in pixels.
    int mode = 0;
    bool haveExt = false, haveOrg = false, haveViewport = false;
    double ex = 0, ey = 0, ox = 0, oy = 0, vx = 0, vy = 0;
    size_t at = m_recordsAt;
    while (m_size - at >= 6) {
        const size_t bytes = size_t(Get32(m_data + at)) * 2;
        const uint16_t function = Get16(m_data + at + 4);
        if (function == META_EOF || bytes < 6 || bytes > m_size - at)
            break;
        const uint8_t* p = m_data + at + 6;
        // The first map mode, window and viewport count; records of later changes are not looked
        // at here. Parameters are stored last one first, so y comes before x.
        if (bytes >= 8 && function == META_SETMAPMODE && !mode)
            mode = Get16(p);
        if (bytes >= 10 && function == META_SETWINDOWEXT && !haveExt) {
            ey = int16_t(Get16(p));
            ex = int16_t(Get16(p + 2));
            haveExt = ex != 0 && ey != 0;
        }
        if (bytes >= 10 && function == META_SETWINDOWORG && !haveOrg) {
            oy = int16_t(Get16(p));
            ox = int16_t(Get16(p + 2));
            haveOrg = true;
        }
        if (bytes >= 10 && function == META_SETVIEWPORTEXT && !haveViewport) {
            vy = int16_t(Get16(p));
            vx = int16_t(Get16(p + 2));
            haveViewport = vx != 0 && vy != 0;
        }
        at += bytes;
    }
    // A window of 14400 x 7200 units without a viewport gives 960 x 480 pixels. In the other modes
    // m_haveWindow stays false and Run frames what was drawn.
    if ((mode == 7 || mode == MM_ANISOTROPIC) && haveExt) {
        m_width = haveViewport ? std::abs(vx) : std::abs(ex) / 1440 * 96;
        m_height = haveViewport ? std::abs(vy) : std::abs(ey) / 1440 * 96;
        m.winOrgX = ox;
        m.winOrgY = oy;
        m.winExtX = ex;
        m.winExtY = ey;
        m.vpExtX = m_width;
        m.vpExtY = m_height;
        m_haveWindow = true;
    }
    Recompute();
}

// --- mapping ---

void Converter::Recompute()
{
    // Derives pixels per logical unit from the mapping; it must run after each change to mode or
    // extents.
    const Mapping& m = m_state.map;
    double perUnit = 0;
    // Each fixed mode's unit is turned into pixels through the inch: 254 tenths of a millimetre
    // are 96 pixels. y grows upwards in these modes, so m_sy is negative.
    switch (m.mode) {
    case 2: perUnit = 96 / 254.0; break;   // MM_LOMETRIC
    case 3: perUnit = 96 / 2540.0; break;  // MM_HIMETRIC
    case 4: perUnit = 0.96; break;         // MM_LOENGLISH
    case 5: perUnit = 0.096; break;        // MM_HIENGLISH
    case 6: perUnit = 96 / 1440.0; break;  // MM_TWIPS
    default: break;
    }
    if (perUnit) {
        m_sx = perUnit;
        m_sy = -perUnit;
    } else if (m.mode == 7 || m.mode == MM_ANISOTROPIC) {
        m_sx = m.winExtX ? m.vpExtX / m.winExtX : 1;
        m_sy = m.winExtY ? m.vpExtY / m.winExtY : 1;
        // The isotropic mode takes the smaller scale for both axes and keeps each sign: a 1000 x
        // 1000 window in a 200 x 100 viewport gives 0.2 and 0.1, so both become 0.1.
        if (m.mode == 7) {
            const double s = std::min(std::abs(m_sx), std::abs(m_sy));
            m_sx = std::copysign(s, m_sx);
            m_sy = std::copysign(s, m_sy);
        }
    } else {
        m_sx = m_sy = 1;
    }
    // A scale of 0 or one that is not finite would collapse or lose every point, so the mapping
    // falls back to one pixel a unit.
    if (!std::isfinite(m_sx) || !std::isfinite(m_sy) || m_sx == 0 || m_sy == 0)
        m_sx = m_sy = 1;
}

QPointF Converter::Device(double x, double y) const
{
    const Mapping& m = m_state.map;
    // With a window origin of 1000, a scale of 0.1 and a viewport origin of 5, x = 1500 lands on
    // (1500 - 1000) * 0.1 + 5 = 55.
    return QPointF((x - m.winOrgX) * m_sx + m.vpOrgX, (y - m.winOrgY) * m_sy + m.vpOrgY);
}

void Converter::Touch(const QPointF& d)
{
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()))
        return;
    // By corners: a rectangle of no size is no rectangle to Qt's union.
    if (!m_drewAnything)
        m_drawn = QRectF(d, d);
    m_drawn.setLeft(std::min(m_drawn.left(), d.x()));
    m_drawn.setTop(std::min(m_drawn.top(), d.y()));
    m_drawn.setRight(std::max(m_drawn.right(), d.x()));
    m_drawn.setBottom(std::max(m_drawn.bottom(), d.y()));
    m_drewAnything = true;
}

POINT Converter::Grid(double x, double y)
{
    // Each call counts as drawing: a finite point widens m_drawn and sets m_drewAnything, also for
    // MOVETO and clip rectangles. Device maps a point without that effect.
    const QPointF d = Device(x, y);
    Touch(d);
    return POINT{ClampGrid(d.x() * kGrid), ClampGrid(d.y() * kGrid)};
}

// --- records written ---

void Converter::Emit(uint32_t type, const Emf::RecordBody& body)
{
    // The size is checked after the record is added, and WalkRecords sees the failure once the
    // current Dispatch returns, so the output can run somewhat past the budget before the walk
    // stops.
    m_out.Raw(type, body);
    if (m_out.Size() > m_budget)
        Fail();
}

void Converter::Emit(uint32_t type, std::initializer_list<int32_t> fields)
{
    Emf::RecordBody body;
    for (int32_t f : fields)
        body.I32(f);
    Emit(type, body);
}

void Converter::EmitPolyline(uint32_t type, const std::vector<POINT>& points)
{
    Emf::RecordBody body;
    body.Rect(RECT{0, 0, -1, -1}).U32(uint32_t(points.size()));
    for (const POINT& p : points)
        body.I32(p.x).I32(p.y);
    Emit(type, body);
}

void Converter::SaveDC()
{
    // Past the limit neither the state nor the record is added, which keeps m_saved and the saved
    // states of the enhanced metafile at the same depth.
    if (m_saved.size() >= kMaxSaved)
        return;
    m_saved.push_back(m_state);
    Emit(Emf::SAVEDC, {});
}

void Converter::RestoreDC(int16_t which)
{
    // A negative number counts back from the last state, a positive one
    // names a state from the first.
    const int64_t depth = int64_t(m_saved.size());
    // With three states saved, -1 gives back = 1 and the last state, while 1 gives back = 3 and
    // the first. 0 gives 4, more than the depth, and is ignored.
    const int64_t back = which < 0 ? -int64_t(which) : depth - which + 1;
    if (back < 1 || back > depth)
        return;
    // The restored state leaves the stack together with those above it. The scales are not part of
    // State, so Recompute has to rebuild them.
    m_state = m_saved[size_t(depth - back)];
    m_saved.resize(size_t(depth - back));
    Recompute();
    Emit(Emf::RESTOREDC, {int32_t(-back)});
}

// --- objects ---

void Converter::EmitBrush(uint32_t handle, const BrushObject& brush)
{
    Emf::RecordBody body;
    body.U32(handle);
    if (!brush.dib.empty()) {
        // Both parts of the bitmap are found by offsets from the record's start: 8 bytes of type
        // and size plus six fields of 4 bytes make 32. With a front of 40 the rows start at 72.
        const uint32_t front = uint32_t(DibFront(brush.dib));
        body.U32(0).U32(32).U32(front).U32(32 + front).U32(uint32_t(brush.dib.size()) - front);
        body.Bytes(brush.dib.data(), brush.dib.size());
        Emit(Emf::CREATEDIBPATTERNBRUSHPT, body);
        return;
    }
    body.U32(brush.style).U32(Color(brush.color)).U32(brush.hatch);
    Emit(Emf::CREATEBRUSHINDIRECT, body);
}

// No entry below m_firstFree is free, so the search can start there. The table grows when all are
// taken, and -1 means it may not grow further.
int Converter::FreeSlot()
{
    // The lowest free entry, as the format numbers its objects.
    for (size_t i = m_firstFree; i < m_objects.size(); ++i)
        if (m_objects[i].kind == Object::None)
            return int(i);
    if (m_objects.size() >= kMaxObjects)
        return -1;
    m_objects.emplace_back();
    return int(m_objects.size() - 1);
}

void Converter::Create(Object&& object)
{
    // Nothing is written yet; WriteObject does that at the first selection. The slot taken here is
    // the number by which the file's later records name the object.
    const int slot = FreeSlot();
    if (slot < 0)
        return;
    m_objects[size_t(slot)] = std::move(object);
    m_firstFree = size_t(slot) + 1;
}

uint32_t Converter::Color(uint32_t c) const
{
    // The top byte tells how to read the rest: 0x01000003 means entry 3 of the palette, and an
    // index beyond it gives black. Otherwise the low 24 bits are the colour itself.
    switch (c >> 24) {
    case 1: {
        const PaletteObject& palette = CurrentPalette();
        const size_t index = c & 0xFFFF;
        return index < palette.entries.size() ? palette.entries[index] : 0;
    }
    default: return c & 0xFFFFFF;
    }
}

const PaletteObject& Converter::CurrentPalette() const
{
    // A copy in the state, so the colours stay available after the palette object is deleted and
    // return with RestoreDC.
    return m_state.paletteCopy;
}

void Converter::WriteObject(size_t slot)
{
    Object& o = m_objects[slot];
    // Pens follow the horizontal scale and fonts the vertical one; brushes have a fixed 1 and are
    // written once. Colours are resolved when the object is written, so a later palette change
    // alone does not rewrite it.
    const double scale = o.kind == Object::Pen ? ScaleX() : o.kind == Object::Font ? ScaleY() : 1;
    if (o.writtenScale && *o.writtenScale == scale)
        return;
    const uint32_t handle = HandleOf(slot);
    if (o.writtenScale)
        Emit(Emf::DELETEOBJECT, {int32_t(handle)});
    o.writtenScale = scale;
    Emf::RecordBody body;
    body.U32(handle);
    switch (o.kind) {
    case Object::Pen: {
        // A width of 0 or less stays 0, and a thicker pen never rounds down to it: 20 units at a
        // scale of 1/15 make 20 / 15 * 16, rounded to 21.
        const int width = o.pen.width <= 0 ? 0 : std::max(1, ClampGrid(o.pen.width * scale * kGrid));
        body.U32(o.pen.style).I32(width).I32(0).U32(Color(o.pen.color));
        Emit(Emf::CREATEPEN, body);
        break;
    }
    case Object::Brush: EmitBrush(handle, o.brush); return;
    case Object::Font: {
        const FontObject& f = o.font;
        auto scaled = [&](int16_t v, double s) {
            // 0 asks for a default size and must stay 0; other values keep their sign and at least
            // 1 unit, so -1 at a scale of 0.01 becomes -1 instead of 0.
            if (!v)
                return 0;
            const int32_t g = ClampGrid(v * s * kGrid);
            return g ? g : (v < 0 ? -1 : 1);
        };
        body.I32(scaled(f.height, ScaleY())).I32(scaled(f.width, ScaleX()));
        body.I32(f.escapement).I32(f.orientation).I32(f.weight);
        const uint8_t flags[8] = {f.italic,       f.underline,     f.strikeOut, f.charSet,
                                  f.outPrecision, f.clipPrecision, f.quality,   f.pitchAndFamily};
        body.Bytes(flags, 8);
        for (size_t i = 0; i < 32; ++i)
            body.U16(i < f.face.size() && i < 31 ? uint16_t(f.face[i]) : 0);
        Emit(Emf::EXTCREATEFONTINDIRECTW, body);
        break;
    }
    default: break;
    }
}

void Converter::SelectObject(uint16_t index)
{
    if (index >= m_objects.size())
        return;
    Object& o = m_objects[index];
    // One record type selects every kind of object, so the slot's kind decides what happens.
    // WriteObject runs at each selection of a pen, brush or font, because the mapping may have
    // changed since the last one.
    switch (o.kind) {
    case Object::Pen:
    case Object::Brush:
    case Object::Font:
        WriteObject(index);
        Emit(Emf::SELECTOBJECT, {int32_t(HandleOf(index))});
        if (o.kind == Object::Font) {
            m_state.font = index;
            m_state.fontCopy = o.font;
        }
        break;
    case Object::Palette:
        m_state.palette = index;
        m_state.paletteCopy = o.palette;
        break;
    case Object::Region: SelectClipRegion(index); break;
    default: break;
    }
}

void Converter::DeleteObject(uint16_t index)
{
    if (index >= m_objects.size())
        return;
    if (m_objects[index].writtenScale)
        Emit(Emf::DELETEOBJECT, {int32_t(HandleOf(index))});
    m_objects[index] = Object();
    // Keeps FreeSlot's rule: with slots 0 to 4 taken, deleting 2 makes 2 the next slot handed out.
    m_firstFree = std::min<size_t>(m_firstFree, index);
}

// --- the records ---

void Converter::Dispatch(const Record& r)
{
    // Records too short for their parameters are mostly skipped, but a short pen, plain brush,
    // font or palette record fails the conversion: without its slot, later objects would get other
    // numbers than the file uses.
    Mapping& m = m_state.map;
    switch (r.function) {
    case META_SETMAPMODE:
        if (r.Has(1)) {
            const int mode = r.S(0);
            // A placeable file's box is its mapping: only the two scalable
            // modes may stand.
            if (mode >= 1 && mode <= 8 && (!m_placeable || mode == 7 || mode == MM_ANISOTROPIC)) {
                m.mode = mode;
                Recompute();
            }
        }
        break;
    case META_SETWINDOWORG:
    case META_SETVIEWPORTORG:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTEXT:
        if (r.Has(2)) {
            const double y = r.S(0), x = r.S(1);
            switch (r.function) {
            case META_SETWINDOWORG: m.winOrgX = x, m.winOrgY = y; break;
            case META_SETVIEWPORTORG: m.vpOrgX = x, m.vpOrgY = y; break;
            case META_OFFSETWINDOWORG: m.winOrgX += x, m.winOrgY += y; break;
            case META_OFFSETVIEWPORTORG: m.vpOrgX += x, m.vpOrgY += y; break;
            case META_SETWINDOWEXT:
                if (x && y)
                    m.winExtX = x, m.winExtY = y;
                break;
            default:
                if (x && y)
                    m.vpExtX = x, m.vpExtY = y;
                break;
            }
            Recompute();
        }
        break;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
        if (r.Has(4) && r.S(0) && r.S(1) && r.S(2) && r.S(3)) {
            double& ex = r.function == META_SCALEWINDOWEXT ? m.winExtX : m.vpExtX;
            double& ey = r.function == META_SCALEWINDOWEXT ? m.winExtY : m.vpExtY;
            // The words are y divisor, y factor, x divisor, x factor: 2, 1, 4, 3 scales x by 3/4
            // and y by 1/2.
            ex = ex * r.S(3) / r.S(2);
            ey = ey * r.S(1) / r.S(0);
            Recompute();
        }
        break;
    case META_SAVEDC: SaveDC(); break;
    case META_RESTOREDC:
        if (r.Has(1))
            RestoreDC(r.S(0));
        break;
    case META_SETBKMODE:
        if (r.Has(1))
            Emit(Emf::SETBKMODE, {r.S(0)});
        break;
    case META_SETPOLYFILLMODE:
        if (r.Has(1))
            Emit(Emf::SETPOLYFILLMODE, {r.S(0)});
        break;
    case META_SETROP2:
        if (r.Has(1))
            Emit(Emf::SETROP2, {r.S(0)});
        break;
    case META_SETSTRETCHBLTMODE:
        if (r.Has(1))
            Emit(Emf::SETSTRETCHBLTMODE, {r.S(0)});
        break;
    case META_SETTEXTALIGN:
        if (r.Has(1)) {
            m_state.textAlign = r.U(0);
            Emit(Emf::SETTEXTALIGN, {int32_t(r.U(0))});
        }
        break;
    case META_SETTEXTCOLOR:
    case META_SETBKCOLOR:
        if (r.Has(2)) {
            const uint32_t c = Color(r.L(0));
            (r.function == META_SETTEXTCOLOR ? m_state.textColor : m_state.bkColor) = c;
            Emit(r.function == META_SETTEXTCOLOR ? Emf::SETTEXTCOLOR : Emf::SETBKCOLOR, {int32_t(c)});
        }
        break;
    case META_CREATEPENINDIRECT:
        if (r.Has(5)) {
            Object o;
            o.kind = Object::Pen;
            o.pen.style = r.U(0);
            o.pen.width = r.S(1);
            o.pen.color = r.L(3);
            Create(std::move(o));
        } else {
            Fail();
        }
        break;
    case META_CREATEBRUSHINDIRECT:
        if (r.Has(4)) {
            Object o;
            o.kind = Object::Brush;
            o.brush.style = r.U(0);
            o.brush.color = r.L(1);
            o.brush.hatch = r.U(3);
            Create(std::move(o));
        } else {
            Fail();
        }
        break;
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH: {
        Object o;
        o.kind = Object::Brush;
        bool read = false;
        if (r.function == META_DIBCREATEPATTERNBRUSH)
            read = r.Has(2) && ReadDib(r.At(2), r.BytesFrom(2), r.U(0) == 3 ? 0 : r.U(1), o.brush.dib);
        else
            read = r.Has(16) && ReadBitmap16(r.At(0), r.BytesFrom(0), 32, o.brush.dib);
        // A pattern we cannot read paints as a solid black brush.
        if (!read)
            o.brush.dib.clear();
        // Created even when unreadable, so that the slot numbering holds.
        Create(std::move(o));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        if (!r.Has(9)) {
            Fail();
            break;
        }
        Object o;
        o.kind = Object::Font;
        FontObject& f = o.font;
        f.height = r.S(0), f.width = r.S(1), f.escapement = r.S(2), f.orientation = r.S(3), f.weight = r.S(4);
        const uint8_t* b = r.At(5);
        f.italic = b[0], f.underline = b[1], f.strikeOut = b[2], f.charSet = b[3];
        f.outPrecision = b[4], f.clipPrecision = b[5], f.quality = b[6], f.pitchAndFamily = b[7];
        const uint8_t* face = r.At(9);
        const size_t room = std::min<size_t>(32, r.BytesFrom(9));
        const size_t length = size_t(std::find(face, face + room, 0) - face);
        // A symbol font's name is plain Latin, whatever its letters draw.
        const int codePage = CodePageOf(f.charSet);
        f.face = Decode(codePage ? codePage : 1252, face, length, nullptr);
        Create(std::move(o));
        break;
    }
    case META_CREATEPALETTE: {
        if (!r.Has(2) || r.U(1) > kMaxPalette || !r.Has(2 + size_t(r.U(1)) * 2)) {
            Fail();
            break;
        }
        Object o;
        o.kind = Object::Palette;
        for (size_t i = 0; i < r.U(1); ++i) {
            // The fourth byte holds flags and is dropped; bytes 10 20 30 in hex become 0x302010.
            const uint8_t* e = r.At(2 + i * 2);
            o.palette.entries.push_back(uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16);
        }
        Create(std::move(o));
        break;
    }
    case META_SETPALENTRIES:
    case META_ANIMATEPALETTE: {
        if (!r.Has(2) || !r.Has(2 + size_t(r.U(1)) * 2)) {
            Fail();
            break;
        }
        const size_t start = r.U(0);
        auto apply = [&](PaletteObject& p) {
            for (size_t i = 0; i < r.U(1) && start + i < p.entries.size(); ++i) {
                const uint8_t* e = r.At(2 + i * 2);
                p.entries[start + i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16;
            }
        };
        // Both the copy that Color reads and the selected object change, so selecting the palette
        // again brings the same colours. The kind is checked because the slot may have been
        // deleted and reused.
        apply(m_state.paletteCopy);
        if (m_state.palette >= 0 && size_t(m_state.palette) < m_objects.size() &&
            m_objects[size_t(m_state.palette)].kind == Object::Palette)
            apply(m_objects[size_t(m_state.palette)].palette);
        break;
    }
    case META_RESIZEPALETTE:
        if (r.Has(1)) {
            const size_t n = std::min<size_t>(r.U(0), kMaxPalette);
            m_state.paletteCopy.entries.resize(n, 0);
            if (m_state.palette >= 0 && size_t(m_state.palette) < m_objects.size() &&
                m_objects[size_t(m_state.palette)].kind == Object::Palette)
                m_objects[size_t(m_state.palette)].palette.entries.resize(n, 0);
        }
        break;
    case META_SELECTPALETTE:
        if (r.Has(1) && r.U(0) < m_objects.size() && m_objects[r.U(0)].kind == Object::Palette) {
            m_state.palette = r.U(0);
            m_state.paletteCopy = m_objects[r.U(0)].palette;
        }
        break;
    case META_CREATEREGION: CreateRegion(r); break;
    case META_SELECTOBJECT:
        if (r.Has(1))
            SelectObject(r.U(0));
        break;
    case META_DELETEOBJECT:
        if (r.Has(1))
            DeleteObject(r.U(0));
        break;
    case META_SELECTCLIPREGION:
        if (r.Has(1))
            SelectClipRegion(r.U(0));
        break;
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT:
        if (r.Has(4)) {
            // The words run bottom, right, top, left. A negative scale swaps the edges, so min and
            // max put them in order again.
            const POINT a = Grid(r.S(3), r.S(2)), b = Grid(r.S(1), r.S(0));
            Emit(r.function == META_INTERSECTCLIPRECT ? Emf::INTERSECTCLIPRECT : Emf::EXCLUDECLIPRECT,
                 {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        }
        break;
    case META_OFFSETCLIPRGN:
        // An offset is a distance: the scales apply with their signs but the origins do not, so
        // Device is not used.
        if (r.Has(2))
            Emit(Emf::OFFSETCLIPRGN, {ClampGrid(r.S(1) * m_sx * kGrid), ClampGrid(r.S(0) * m_sy * kGrid)});
        break;
    case META_FILLREGION:
        if (r.Has(2))
            FillRegion(r.U(0), r.U(1), false, 0, 0);
        break;
    case META_FRAMEREGION:
        if (r.Has(4))
            FillRegion(r.U(0), r.U(1), false, std::abs(r.S(3)), std::abs(r.S(2)));
        break;
    case META_PAINTREGION:
    case META_INVERTREGION:
        if (r.Has(1))
            FillRegion(r.U(0), -1, r.function == META_INVERTREGION, 0, 0);
        break;
    case META_MOVETO:
    case META_LINETO:
        if (r.Has(2)) {
            const POINT p = Grid(r.S(1), r.S(0));
            Emit(r.function == META_MOVETO ? Emf::MOVETOEX : Emf::LINETO, {p.x, p.y});
            m_state.hasCurrent = true;
        }
        break;
    case META_SETPIXEL:
        if (r.Has(4)) {
            const POINT p = Grid(r.S(3), r.S(2));
            Emit(Emf::SETPIXELV, {p.x, p.y, int32_t(Color(r.L(0)))});
        }
        break;
    case META_POLYGON:
    case META_POLYLINE: Poly(r); break;
    case META_POLYPOLYGON: PolyPolygon(r); break;
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_ROUNDRECT: Box(r); break;
    case META_ARC:
    case META_CHORD:
    case META_PIE: ArcShape(r); break;
    case META_TEXTOUT: TextOut(r); break;
    case META_EXTTEXTOUT: ExtTextOut(r); break;
    case META_PATBLT: PatBlt(r); break;
    case META_BITBLT:
    case META_STRETCHBLT:
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB: Blit(r); break;
    case META_SETDIBTODEV: SetDibToDev(r); break;
    // Escapes, flood fills (they need the pixels already drawn), text
    // spacing, layout and palette realising change nothing we draw.
    default: break;
    }
}

// --- text of a character set ---

int CodePageOf(uint8_t charSet)
{
    switch (charSet) {
    case 0: return 1252;
    case 2: return 0; // symbol fonts
    case 77: return 10000;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 932; // Shift-JIS, the default and the OEM set here
    }
}

namespace {

const char* IconvName(int codePage)
{
    switch (codePage) {
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    case 874: return "CP874";
    case 10000: return "MACINTOSH";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return "CP1252";
    }
}

bool IsLeadByte(int codePage, uint8_t b)
{
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return false;
    }
}

// The symbol font's letters where Unicode has them: Greek for Latin.
char16_t SymbolChar(uint8_t b)
{
    // Indexed by Latin letter: G is entry 6 and gives gamma. Bytes from 0x80 up move to the
    // private use area, 0xB7 to U+F0B7.
    static const char16_t upper[26] = {u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ', u'Λ', u'Μ',
                                       u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};
    static const char16_t lower[26] = {u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'ϕ', u'κ', u'λ', u'μ',
                                       u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
    if (b >= 'A' && b <= 'Z')
        return upper[b - 'A'];
    if (b >= 'a' && b <= 'z')
        return lower[b - 'a'];
    return b < 0x80 ? char16_t(b) : char16_t(0xF000 + b);
}

std::u16string DecodeOne(iconv_t cd, const uint8_t* bytes, size_t count)
{
    char16_t out[8];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = count, outLeft = sizeof(out);
    char* o = reinterpret_cast<char*>(out);
    // Resets the converter, so that a state left by a character that failed does not affect this
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1) || inLeft)
        return u"?";
    return std::u16string(out, (sizeof(out) - outLeft) / 2);
}

} // namespace

std::u16string Decode(int codePage, const uint8_t* bytes, size_t count, std::vector<uint8_t>* widths)
{
    // Going character by character lets a bad one turn into ? without losing the rest, and gives
    // widths an entry for each UTF-16 unit. CP932 bytes 41 83 41 give two units with widths 1 and
    // 2.
    std::u16string text;
    if (widths)
        widths->clear();
    if (codePage == 932 && !widths) {
        return Cp932ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), count));
    }
    // If the converter cannot be opened, each character becomes ?, and the widths still add up to
    // count.
    iconv_t cd = codePage ? iconv_open("UTF-16LE", IconvName(codePage)) : iconv_t(-1);
    for (size_t i = 0; i < count;) {
        const size_t n = i + 1 < count && IsLeadByte(codePage, bytes[i]) ? 2 : 1;
        std::u16string ch;
        if (!codePage)
            ch = std::u16string(1, SymbolChar(bytes[i]));
        else if (cd != iconv_t(-1))
            ch = DecodeOne(cd, bytes + i, n);
        if (ch.empty())
            ch = u"?";
        text += ch;
        if (widths) {
            widths->push_back(uint8_t(n));
            // Further units of the same character get 0, so that the sum stays the byte count; ch
            // is never empty here, which keeps size() - 1 from wrapping.
            widths->insert(widths->end(), ch.size() - 1, 0);
        }
        i += n;
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return text;
}

} // namespace Wmf
