// Checking a metafile, the player's mapping, objects, saved states and
// clipping. The drawing records are in EmfPlayer_Draw.cpp.

#include "platform/image/EmfPlayback.h"

#include "platform/text/Cp932.h"

#include <algorithm>
#include <cmath>

namespace Emf {

namespace {

// Copies the bytes, since a field in the file's data need not lie on a four-byte boundary.
uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

RECT GetRect(const uint8_t* p)
{
    return RECT{int32_t(Get32(p)), int32_t(Get32(p + 4)), int32_t(Get32(p + 8)), int32_t(Get32(p + 12))};
}

} // namespace

// Accepts the data only if the header and the chain of records fit inside it. Run later walks the
// same chain up to the length stated here. The caller's header is written only on success.
bool Parse(const uint8_t* data, size_t size, EmfHeader& header)
{
    if (!data || size < kHeaderSize)
        return false;
    uint32_t headerSize = Get32(data + 4);
    if (Get32(data) != HEADER || headerSize < kHeaderSize || headerSize > size || Get32(data + 40) != kSignature)
        return false;
    EmfHeader h;
    h.bounds = GetRect(data + 8);
    h.frame = GetRect(data + 24);
    h.bytes = Get32(data + 48);
    h.records = Get32(data + 52);
    h.handles = uint16_t(data[56] | data[57] << 8);
    h.device = SIZE{int32_t(Get32(data + 72)), int32_t(Get32(data + 76))};
    h.millimeters = SIZE{int32_t(Get32(data + 80)), int32_t(Get32(data + 84))};
    // A stated length shorter than the data is accepted, and the bytes after it are ignored; a
    // longer one would let the walk below read past the end.
    if (h.bytes < headerSize || h.bytes > size)
        return false;
    // The walk starts at the header, which is itself the first record. It ends at the end record
    // or exactly at the stated length, so a missing end record is tolerated.
    size_t at = 0;
    while (at < h.bytes) {
        if (h.bytes - at < 8)
            return false;
        uint32_t type = Get32(data + at), length = Get32(data + at + 4);
        // A record must at least hold its own type and length; a length of zero would keep the
        // loop in place for ever. The upper limit is a subtraction because at is below h.bytes
        // here, so nothing can wrap whatever length is stated.
        if (length < 8 || length > h.bytes - at)
            return false;
        at += length;
        if (type == END_OF_FILE)
            break;
    }
    header = h;
    return true;
}

// Turns the frame, in 0.01 mm, into reference-device pixels. A frame 2540 wide on a device of 1920
// pixels over 508 mm is 25.4 mm at 3.78 pixels each, so 96 pixels. Without usable device figures
// 96 pixels per inch are assumed.
SIZE PixelSize(const EmfHeader& h)
{
    double mmX = h.millimeters.cx > 0 && h.device.cx > 0 ? double(h.device.cx) / h.millimeters.cx : 96 / 25.4;
    double mmY = h.millimeters.cy > 0 && h.device.cy > 0 ? double(h.device.cy) / h.millimeters.cy : 96 / 25.4;
    double w = (double(h.frame.right) - h.frame.left) / 100.0 * mmX;
    double hgt = (double(h.frame.bottom) - h.frame.top) / 100.0 * mmY;
    // A frame below half a pixel, or with its edges reversed, gives way to the bounds. Those
    // include their last pixel, so 0 to 99 is 100 wide.
    if (!(w >= 0.5) || !(hgt >= 0.5)) {
        w = double(h.bounds.right) - h.bounds.left + 1;
        hgt = double(h.bounds.bottom) - h.bounds.top + 1;
    }
    // Zero by zero stands for no usable size. The upper limit also keeps the rounded values well
    // within an int.
    if (!(w >= 1) || !(hgt >= 1) || w > 1e6 || hgt > 1e6)
        return SIZE{0, 0};
    return SIZE{int(std::lround(w)), int(std::lround(hgt))};
}

bool Play(const uint8_t* data, const EmfHeader& header, CDC* dc, const RECT& dest)
{
    if (!data || !dc)
        return false;
    // Converted while the caller's mapping is still set, because the Player constructor replaces
    // it. A mirrored mapping gives a negative width or height, which the player keeps as a flip.
    POINT corners[2] = {{dest.left, dest.top}, {dest.right, dest.bottom}};
    dc->LPtoDP(corners, 2);
    QRectF device(QPointF(corners[0].x, corners[0].y), QPointF(corners[1].x, corners[1].y));
    // An empty destination is a success with nothing drawn; it would also give a scale of zero.
    if (device.width() == 0 || device.height() == 0)
        return true;
    int saved = dc->SaveDC();
    {
        // The inner block destroys the player, and the metafile's objects with it, before the
        // caller's state is restored. Run has selected stock objects in their place by then.
        Player player(data, header, dc, device);
        player.Run();
    }
    dc->RestoreDC(saved);
    return true;
}

Player::Player(const uint8_t* data, const EmfHeader& header, CDC* dc, const QRectF& destDevice)
    : m_data(data), m_header(header), m_dc(dc)
{
    // A reference device of less than a pixel or more than a thousand per
    // millimetre is no device at all: such a header gets the screen's.
    auto perMm = [](int32_t pixels, int32_t mm) {
        const double v = pixels > 0 && mm > 0 ? double(pixels) / mm : 0;
        return v >= 0.01 && v <= 1000 ? v : 96 / 25.4;
    };
    m_pixelsPerMmX = perMm(header.device.cx, header.millimeters.cx);
    m_pixelsPerMmY = perMm(header.device.cy, header.millimeters.cy);
    // The frame, in reference pixels, lands on the destination.
    QRectF frame(QPointF(header.frame.left / 100.0 * m_pixelsPerMmX, header.frame.top / 100.0 * m_pixelsPerMmY),
                 QPointF(header.frame.right / 100.0 * m_pixelsPerMmX, header.frame.bottom / 100.0 * m_pixelsPerMmY));
    if (frame.width() < 0.5 || frame.height() < 0.5)
        frame = QRectF(QPointF(header.bounds.left, header.bounds.top),
                       QPointF(header.bounds.right + 1.0, header.bounds.bottom + 1.0));
    // The bounds can be empty as well, and the next step divides by the width and height.
    if (frame.width() <= 0 || frame.height() <= 0)
        frame = QRectF(0, 0, 1, 1);
    // Scale and offset take the frame's corners to those of the destination. A frame from 10 to
    // 110 on a destination from 200 to 400 gives a scale of 2 and an offset of 200 - 20 = 180, so
    // 10 lands on 200 and 110 on 400.
    double sx = destDevice.width() / frame.width(), sy = destDevice.height() / frame.height();
    m_refToDest = QTransform(sx, 0, 0, sy, destDevice.left() - frame.left() * sx, destDevice.top() - frame.top() * sy);
    // Mirroring one axis reverses the sense of rotation; mirroring both amounts to a half turn and
    // keeps it.
    m_flipsArcs = (sx < 0) != (sy < 0);
    // Entry 0 is reserved, so the table has at least that one even when the header states no
    // handles.
    m_objects.resize(std::max<size_t>(1, header.handles));

    // Device units from here on, and the state a metafile starts from.
    m_dc->SetMapMode(MM_TEXT);
    // With both origins at zero the points from Map reach the device unchanged. World, page and
    // destination mapping are all held in m_total instead.
    m_dc->SetWindowOrg(0, 0);
    m_dc->SetViewportOrg(0, 0);
    m_dc->SelectStockObject(BLACK_PEN);
    m_dc->SelectStockObject(WHITE_BRUSH);
    m_dc->SelectStockObject(SYSTEM_FONT);
    m_dc->SetTextColor(0);
    m_dc->SetBkColor(0xFFFFFF);
    m_dc->SetBkMode(OPAQUE);
    m_dc->SetROP2(R2_COPYPEN);
    m_dc->SetPolyFillMode(ALTERNATE);
    m_dc->SetTextAlign(0);
    m_dc->SetArcDirection(m_flipsArcs ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
    // Taken before the first record runs, since ConstrainClip and ResetClip go back to it. A
    // result of 1 means the DC has a clip region.
    m_hasInitialClip = m_dc->GetClipRgn(&m_initialClip) == 1;
    Recompute();
}

void Player::Run()
{
    size_t at = 0;
    while (at + 8 <= m_header.bytes) {
        Record r;
        r.p = m_data + at;
        r.type = r.U32(0);
        r.size = r.U32(4);
        // The same test as in Parse: it keeps each record inside the data, so Record::Has need
        // only compare with the record's own size, and it makes every step move forward.
        if (r.size < 8 || r.size > m_header.bytes - at)
            break;
        if (r.type == END_OF_FILE)
            break;
        // The header record passes through here too and falls to the default case.
        Dispatch(r);
        at += r.size;
    }
    // Objects of the metafile leave the DC before they are destroyed.
    m_dc->SelectStockObject(BLACK_PEN);
    m_dc->SelectStockObject(WHITE_BRUSH);
    m_dc->SelectStockObject(SYSTEM_FONT);
}

// --- mapping ---

void Player::SetMapMode(int mode)
{
    // Fixed modes: millimetres of the reference device per unit.
    double mm = 0;
    // Modes 1 to 6 replace the extents, 7 and 8 keep them, and an unknown mode leaves the mapping
    // as it was.
    switch (mode) {
    case MM_TEXT: break;
    case MM_LOMETRIC: mm = 0.1; break;
    case MM_HIMETRIC: mm = 0.01; break;
    case 4: mm = 0.254; break;          // MM_LOENGLISH
    case 5: mm = 0.0254; break;         // MM_HIENGLISH
    case 6: mm = 25.4 / 1440; break;    // MM_TWIPS
    case 7:                             // MM_ISOTROPIC
    case MM_ANISOTROPIC:
        // The extents of the mode before are kept.
        m_map.mapMode = mode;
        Recompute();
        return;
    default: return;
    }
    m_map.mapMode = mode;
    if (mode == MM_TEXT) {
        m_map.winExt = QSizeF(1, 1);
        m_map.vpExt = QSizeF(1, 1);
    } else {
        m_map.winExt = QSizeF(1000, 1000);
        // A thousand units span 1000 * mm millimetres. In MM_LOMETRIC at 4 pixels per millimetre
        // that is 400 pixels, or 0.4 per unit. The height is negative because y points up in the
        // fixed modes.
        m_map.vpExt = QSizeF(1000 * mm * m_pixelsPerMmX, -1000 * mm * m_pixelsPerMmY);
    }
    Recompute();
}

// Rebuilds m_page and m_total from m_map. It has to follow every change to m_map's extents,
// origins or world transform, or Map goes on using the old mapping.
void Player::Recompute()
{
    double sx = m_map.winExt.width() ? m_map.vpExt.width() / m_map.winExt.width() : 1;
    double sy = m_map.winExt.height() ? m_map.vpExt.height() / m_map.winExt.height() : 1;
    // The isotropic mode uses the smaller scale for both axes and keeps each sign: scales of 2 and
    // -0.5 become 0.5 and -0.5.
    if (m_map.mapMode == 7) {
        double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
    }
    // Repeated extent scaling can run to infinity; the page then falls back to one pixel per unit.
    if (!std::isfinite(sx) || !std::isfinite(sy))
        sx = sy = 1;
    // The offset makes the window origin land on the viewport origin: x becomes (x - winOrg) * sx
    // + vpOrg.
    m_page = QTransform(sx, 0, 0, sy, m_map.vpOrg.x() - m_map.winOrg.x() * sx, m_map.vpOrg.y() - m_map.winOrg.y() * sy);
    // Qt applies the left factor first, so a point goes through the world transform, then the
    // page, then on to the destination.
    m_total = m_map.world * m_page * m_refToDest;
}

POINT Player::Map(double x, double y) const
{
    QPointF q = m_total.map(QPointF(x, y));
    return POINT{Clamp(q.x()), Clamp(q.y())};
}

// Leaves out the world and page mapping, for coordinates that are already reference-device pixels.
POINT Player::MapRef(double x, double y) const
{
    QPointF q = m_refToDest.map(QPointF(x, y));
    return POINT{Clamp(q.x()), Clamp(q.y())};
}

// The length of a mapped horizontal unit, so rotation and mirroring do not change it: coefficients
// 3 and 4 give 5. Pen widths and font widths are scaled with it.
double Player::ScaleX() const
{
    return std::hypot(m_total.m11(), m_total.m12());
}

double Player::ScaleY() const
{
    return std::hypot(m_total.m21(), m_total.m22());
}

RECT Player::MapRect(int32_t l, int32_t t, int32_t r, int32_t b) const
{
    // Sorted afterwards, because a mirrored mapping swaps the edges: top 10 and bottom 20 with a y
    // scale of -1 give -10 and -20, returned as -20 and -10.
    POINT a = Map(l, t), c = Map(r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// --- objects ---

std::unique_ptr<CGdiObject>* Player::Slot(uint32_t handle)
{
    // Null for the reserved entry 0 and for handles past the table. A slot that is returned may
    // still be empty, so users of the object test that as well.
    if (handle == 0 || handle >= m_objects.size())
        return nullptr;
    return &m_objects[handle];
}

void Player::CreatePen(const Record& r)
{
    // ihPen, style, width (x, y), colour
    if (!r.Has(8, 20) || !Slot(r.U32(8)))
        return;
    UINT style = r.U32(12);
    int width = r.I32(16);
    auto pen = std::make_unique<CPen>();
    // A width of zero or less becomes 0, the thinnest pen. A positive one stays at least 1 however
    // small the scale: 10 at a scale of 0.02 rounds to 0 and is raised to 1.
    int w = width <= 0 ? 0 : std::clamp(Clamp(width * ScaleX()), 1, kMaxSize);
    pen->CreatePen(int(style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)), w, r.U32(24));
    *Slot(r.U32(8)) = std::move(pen);
}

void Player::ExtCreatePen(const Record& r)
{
    // ihPen, offBmi, cbBmi, offBits, cbBits, then style, width, brush style,
    // colour, hatch, number of dashes, dashes
    if (!r.Has(8, 44) || !Slot(r.U32(8)))
        return;
    UINT style = r.U32(28);
    int width = r.I32(32);
    UINT brushStyle = r.U32(36);
    COLORREF color = r.U32(40);
    uint32_t dashes = r.U32(48);
    auto pen = std::make_unique<CPen>();
    bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    // Only geometric pens have a width in logical units to scale; cosmetic ones stay at 0.
    int w = geometric && width > 0 ? std::clamp(Clamp(width * ScaleX()), 1, kMaxSize) : 0;
    // A pen with a null brush draws nothing. Changing the style first also keeps it out of the
    // dash handling below.
    if (brushStyle == BS_NULL)
        style = (style & ~UINT(PS_STYLE_MASK)) | PS_NULL;
    std::vector<DWORD> entries;
    // The count is limited before it is multiplied and used for reading. With more than 16 dashes,
    // or a list cut short by the end of the record, the pen becomes solid.
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE && dashes <= 16 && r.Has(52, size_t(dashes) * 4)) {
        for (uint32_t i = 0; i < dashes; ++i)
            entries.push_back(DWORD(std::clamp(Clamp(r.U32(52 + i * 4) * ScaleX()), 0, kMaxSize)));
    } else if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
        style = (style & ~UINT(PS_STYLE_MASK)) | PS_SOLID;
    }
    if (geometric) {
        LOGBRUSH lb;
        lb.lbStyle = BS_SOLID;
        lb.lbColor = color;
        pen->CreatePen(int(style), w, &lb, int(entries.size()), entries.empty() ? nullptr : entries.data());
    } else {
        pen->CreatePen(int(style & (PS_STYLE_MASK)), 0, color);
    }
    *Slot(r.U32(8)) = std::move(pen);
}

void Player::CreateBrush(const Record& r)
{
    // ihBrush, style, colour, hatch
    if (!r.Has(8, 16) || !Slot(r.U32(8)))
        return;
    LOGBRUSH lb;
    lb.lbStyle = r.U32(12);
    lb.lbColor = r.U32(16);
    lb.lbHatch = r.U32(20);
    // Other styles, such as patterns, have no data in this record, so they are drawn as a solid
    // brush in the recorded colour.
    if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED)
        lb.lbStyle = BS_SOLID;
    if (lb.lbStyle == BS_HATCHED && (lb.lbHatch < HS_HORIZONTAL || lb.lbHatch > HS_DIAGCROSS))
        lb.lbHatch = HS_CROSS;
    auto brush = std::make_unique<CBrush>();
    brush->CreateBrushIndirect(&lb);
    *Slot(r.U32(8)) = std::move(brush);
}

void Player::CreatePatternBrush(const Record& r)
{
    // ihBrush, usage, offBmi, cbBmi, offBits, cbBits
    if (!r.Has(8, 24) || !Slot(r.U32(8)))
        return;
    QImage tile;
    // If the bitmap cannot be read, or the brush cannot be made from it below, the slot keeps what
    // it held before.
    if (!MakeDib(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), tile))
        return;
    CBitmap bitmap;
    auto brush = std::make_unique<CBrush>();
    if (!bitmap.CreateFromImage(tile) || !brush->CreatePatternBrush(&bitmap))
        return;
    *Slot(r.U32(8)) = std::move(brush);
}

void Player::CreateFont(const Record& r)
{
    // ihFont, then the wide font record: height, width, escapement,
    // orientation, weight, eight flag bytes, 32 UTF-16 face characters.
    if (!r.Has(8, 4 + 92) || !Slot(r.U32(8)))
        return;
    LOGFONTA lf;
    // The sign survives the scaling, since a negative height means character height and a positive
    // one cell height: -100 at a scale of 0.5 becomes -50.
    lf.lfHeight = std::clamp(Clamp(r.I32(12) * ScaleY()), -kMaxSize, kMaxSize);
    lf.lfWidth = std::clamp(Clamp(r.I32(16) * ScaleX()), -kMaxSize, kMaxSize);
    lf.lfEscapement = r.I32(20);
    lf.lfOrientation = r.I32(24);
    lf.lfWeight = r.I32(28);
    lf.lfItalic = r.p[32];
    lf.lfUnderline = r.p[33];
    lf.lfStrikeOut = r.p[34];
    lf.lfCharSet = r.p[35];
    lf.lfOutPrecision = r.p[36];
    lf.lfClipPrecision = r.p[37];
    lf.lfQuality = r.p[38];
    lf.lfPitchAndFamily = r.p[39];
    std::u16string face;
    // The name ends at the first zero or after 32 units, so a face that fills the whole field
    // needs no terminator.
    for (int i = 0; i < 32; ++i) {
        char16_t c = char16_t(r.p[40 + i * 2] | r.p[41 + i * 2] << 8);
        if (!c)
            break;
        face.push_back(c);
    }
    // The font record takes a name in bytes, so the UTF-16 face is converted to code page 932
    // first; the copy leaves room for a final zero.
    std::string bytes = Utf16ToCp932(face);
    std::memcpy(lf.lfFaceName, bytes.data(), std::min<size_t>(bytes.size(), LF_FACESIZE - 1));
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&lf);
    *Slot(r.U32(8)) = std::move(font);
}

void Player::SelectObject(uint32_t handle)
{
    // The top bit marks a stock object, with its index in the bits below: 0x80000007 is index 7,
    // the black pen. The stock fonts from 10 to 16 all become the system font, the palette at 15
    // is left out, and other indexes select nothing.
    if (handle & 0x80000000u) {
        int index = int(handle & 0x7FFFFFFF);
        if (index <= NULL_PEN || index == DEFAULT_GUI_FONT)
            m_dc->SelectStockObject(index);
        else if (index >= 10 && index <= 16 && index != DEFAULT_PALETTE)
            m_dc->SelectStockObject(SYSTEM_FONT);
        DropRetired();
        return;
    }
    auto* slot = Slot(handle);
    if (slot && *slot) {
        // The new selection may have replaced an object that was deleted earlier, so the retired
        // ones are looked through right after it. An empty slot changes nothing.
        m_dc->SelectObject(slot->get());
        DropRetired();
    }
}

void Player::DeleteObject(uint32_t handle)
{
    auto* slot = Slot(handle);
    if (!slot || !*slot)
        return;
    // A selected object stays alive inside the DC until it is replaced: its
    // wrapper waits for that, so the DC never has to make one of its own.
    if (IsSelected(slot->get()))
        m_retired.push_back(std::move(*slot));
    // Frees an object that was not selected. A selected one has already been moved out, leaving
    // the slot empty.
    slot->reset();
}

bool Player::IsSelected(const CGdiObject* object) const
{
    // Compares handles rather than wrapper addresses, so another wrapper around the same handle
    // also counts as selected.
    const HGDIOBJ h = object->GetSafeHandle();
    auto is = [h](const CGdiObject* current) { return current && current->GetSafeHandle() == h; };
    return is(m_dc->GetCurrentPen()) || is(m_dc->GetCurrentBrush()) || is(m_dc->GetCurrentFont());
}

void Player::DropRetired()
{
    std::erase_if(m_retired, [this](const std::unique_ptr<CGdiObject>& o) { return !IsSelected(o.get()); });
}

void Player::SaveDC()
{
    // Saved states beyond the limit are only counted; restoring them keeps
    // the current state.
    if (m_saved.size() >= kMaxSavedStates) {
        ++m_unsavedDepth;
        return;
    }
    // The DC's stack and m_saved grow together, one entry each, which lets RestoreDC take the same
    // number from both. The mapping needs its own copy because the DC itself stays in device
    // units.
    m_dc->SaveDC();
    m_saved.push_back(m_map);
}

void Player::RestoreDC(int32_t relative)
{
    // States that were only counted are the newest, so they are used up first. With 2 counted, a
    // restore of -3 consumes both and goes on as -1.
    if (relative < 0 && m_unsavedDepth > 0) {
        const int64_t n = std::min<int64_t>(m_unsavedDepth, -int64_t(relative));
        m_unsavedDepth -= n;
        relative = int32_t(relative + n);
        if (relative == 0)
            return;
    }
    // Only the metafile's own saved states: the caller's stay untouched.
    if (relative >= 0 || -int64_t(relative) > int64_t(m_saved.size()))
        return;
    size_t n = size_t(-int64_t(relative));
    m_dc->RestoreDC(-int(n));
    // The entry n from the end is the state wanted, and it goes along with the newer ones. With 5
    // saved and a restore of -2, entry 3 is taken and 3 remain.
    m_map = m_saved[m_saved.size() - n];
    m_saved.resize(m_saved.size() - n);
    Recompute();
}

// --- clipping ---

void Player::ConstrainClip()
{
    // The metafile's clipping never reaches outside the caller's.
    if (!m_hasInitialClip)
        return;
    CRgn current;
    // Without a current clip region drawing would be unlimited, so the caller's region is then
    // selected as it is.
    if (m_dc->GetClipRgn(&current) == 1) {
        current.CombineRgn(&current, &m_initialClip, RGN_AND);
        m_dc->SelectClipRgn(&current);
    } else {
        m_dc->SelectClipRgn(&m_initialClip);
    }
}

void Player::ResetClip()
{
    m_dc->SelectClipRgn(m_hasInitialClip ? &m_initialClip : nullptr);
}

void Player::ExtSelectClipRgn(const Record& r)
{
    // cbRgnData, mode, then the region: a 32-byte header with the number of
    // rectangles, and the rectangles in reference-device pixels.
    if (!r.Has(8, 8))
        return;
    uint32_t cb = r.U32(8);
    int mode = r.I32(12);
    if (mode < RGN_AND || mode > RGN_COPY)
        return;
    // No region data means going back to the starting clip. A copy also starts from there and is
    // then applied below as an intersection, which keeps it within the caller's clip.
    if (cb == 0 || mode == RGN_COPY) {
        ResetClip();
        if (cb == 0)
            return;
    }
    if (cb < 32 || !r.Has(16, cb))
        return;
    uint32_t count = r.U32(16 + 8);
    // Divides the space instead of multiplying the count, which could overflow. A cb of 64 leaves
    // 32 bytes after the header, enough for 2 rectangles.
    if (count > (cb - 32) / 16)
        return;
    QRegion region;
    for (uint32_t i = 0; i < count; ++i) {
        size_t o = 16 + 32 + size_t(i) * 16;
        POINT a = MapRef(r.I32(o), r.I32(o + 4)), b = MapRef(r.I32(o + 8), r.I32(o + 12));
        // Corners are sorted in case the destination is mirrored. QRect includes its second point
        // while the right and bottom edges here are exclusive, hence the -1: 10 to 20 covers
        // pixels 10 to 19.
        region += QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
    }
    CRgn rgn;
    rgn.CreateFromQRegion(region);
    m_dc->SelectClipRgn(&rgn, mode == RGN_COPY ? RGN_AND : mode);
    // Modes such as RGN_OR can enlarge the clip, so it is cut back to the caller's.
    ConstrainClip();
}

// --- records ---

void Player::Dispatch(const Record& r)
{
    // Offsets count from the start of the record, so its fields begin at 8, after type and length.
    // A record too short for its fields is skipped and playing goes on.
    switch (r.type) {
    case SETWINDOWEXTEX:
    case SETVIEWPORTEXTEX:
        // Extents can be set only in the isotropic (7) and anisotropic modes. A zero in either
        // direction is refused, as it would collapse the mapping or divide by zero.
        if (r.Has(8, 8) && (m_map.mapMode == 7 || m_map.mapMode == MM_ANISOTROPIC) && r.I32(8) && r.I32(12)) {
            (r.type == SETWINDOWEXTEX ? m_map.winExt : m_map.vpExt) = QSizeF(r.I32(8), r.I32(12));
            Recompute();
        }
        break;
    case SETWINDOWORGEX:
    case SETVIEWPORTORGEX:
        if (r.Has(8, 8)) {
            (r.type == SETWINDOWORGEX ? m_map.winOrg : m_map.vpOrg) = QPointF(r.I32(8), r.I32(12));
            Recompute();
        }
        break;
    case SCALEVIEWPORTEXTEX:
    case SCALEWINDOWEXTEX:
        if (r.Has(8, 16) && (m_map.mapMode == 7 || m_map.mapMode == MM_ANISOTROPIC) && r.I32(12) && r.I32(20) &&
            r.I32(8) && r.I32(16)) {
            QSizeF& ext = r.type == SCALEWINDOWEXTEX ? m_map.winExt : m_map.vpExt;
            // Each axis has a multiplier and a divisor: a width of 200 with 3 and 2 becomes 300.
            // The extents are floating point, so the product does not overflow an integer.
            ext = QSizeF(ext.width() * r.I32(8) / r.I32(12), ext.height() * r.I32(16) / r.I32(20));
            Recompute();
        }
        break;
    case SETMAPMODE:
        if (r.Has(8, 4))
            SetMapMode(r.I32(8));
        break;
    case SETWORLDTRANSFORM:
    case MODIFYWORLDTRANSFORM: {
        if (!r.Has(8, 24))
            break;
        float f[6];
        for (int i = 0; i < 6; ++i)
            f[i] = r.F32(8 + size_t(i) * 4);
        QTransform x(f[0], f[1], f[2], f[3], f[4], f[5]);
        bool finite = std::all_of(f, f + 6, [](float v) { return std::isfinite(v) && std::abs(v) < 1e7f; });
        // Setting is treated as mode 4 of modifying. A modify record without its mode field gets
        // 0, which matches no branch and leaves the world transform alone.
        int mode = r.type == SETWORLDTRANSFORM ? 4 : r.Has(32, 4) ? r.I32(32) : 0;
        // Mode 1 resets to identity and ignores the matrix, so it comes before the checks on it.
        // Mode 2 applies the new matrix before the present transform, mode 3 after it. A matrix
        // with a zero determinant would flatten the picture and is skipped.
        if (mode == 1)
            m_map.world = QTransform();
        else if (!finite || x.determinant() == 0)
            break;
        else if (mode == 2)
            m_map.world = x * m_map.world;
        else if (mode == 3)
            m_map.world = m_map.world * x;
        else if (mode == 4)
            m_map.world = x;
        Recompute();
        break;
    }
    case SETBKMODE:
        if (r.Has(8, 4) && (r.I32(8) == TRANSPARENT || r.I32(8) == OPAQUE))
            m_dc->SetBkMode(r.I32(8));
        break;
    case SETPOLYFILLMODE:
        if (r.Has(8, 4) && (r.I32(8) == ALTERNATE || r.I32(8) == WINDING))
            m_dc->SetPolyFillMode(r.I32(8));
        break;
    case SETROP2:
        if (r.Has(8, 4) && r.I32(8) >= R2_BLACK && r.I32(8) <= R2_WHITE)
            m_dc->SetROP2(r.I32(8));
        break;
    case SETSTRETCHBLTMODE:
        if (r.Has(8, 4) && r.I32(8) >= BLACKONWHITE && r.I32(8) <= HALFTONE)
            m_dc->SetStretchBltMode(r.I32(8));
        break;
    case SETTEXTALIGN:
        if (r.Has(8, 4))
            m_dc->SetTextAlign(r.U32(8) & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
        break;
    case SETTEXTCOLOR:
        if (r.Has(8, 4))
            m_dc->SetTextColor(r.U32(8) & 0xFFFFFF);
        break;
    case SETBKCOLOR:
        if (r.Has(8, 4))
            m_dc->SetBkColor(r.U32(8) & 0xFFFFFF);
        break;
    case SETARCDIRECTION:
        if (r.Has(8, 4) && (r.I32(8) == AD_COUNTERCLOCKWISE || r.I32(8) == AD_CLOCKWISE)) {
            m_map.arcDirection = r.I32(8);
            // m_map keeps the direction as recorded, while the DC gets the opposite one when the
            // destination is mirrored along one axis.
            bool clockwise = (m_map.arcDirection == AD_CLOCKWISE) != m_flipsArcs;
            m_dc->SetArcDirection(clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
        }
        break;
    case MOVETOEX:
        // The DC keeps the current position in device pixels, so a later change of mapping does
        // not move it.
        if (r.Has(8, 8))
            m_dc->MoveTo(Map(r.I32(8), r.I32(12)));
        break;
    case LINETO:
        if (r.Has(8, 8))
            m_dc->LineTo(Map(r.I32(8), r.I32(12)));
        break;
    case SETPIXELV:
        if (r.Has(8, 12)) {
            POINT p = Map(r.I32(8), r.I32(12));
            m_dc->SetPixelV(p, r.U32(16) & 0xFFFFFF);
        }
        break;
    case SAVEDC: SaveDC(); break;
    case RESTOREDC:
        if (r.Has(8, 4))
            RestoreDC(r.I32(8));
        break;
    case CREATEPEN: CreatePen(r); break;
    case EXTCREATEPEN: ExtCreatePen(r); break;
    case CREATEBRUSHINDIRECT: CreateBrush(r); break;
    case CREATEMONOBRUSH:
    case CREATEDIBPATTERNBRUSHPT: CreatePatternBrush(r); break;
    case EXTCREATEFONTINDIRECTW: CreateFont(r); break;
    case SELECTOBJECT:
        if (r.Has(8, 4))
            SelectObject(r.U32(8));
        break;
    case DELETEOBJECT:
        if (r.Has(8, 4))
            DeleteObject(r.U32(8));
        break;
    case INTERSECTCLIPRECT:
    case EXCLUDECLIPRECT:
        if (r.Has(8, 16)) {
            RECT c = MapRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            // Both operations can only shrink the clip, so ConstrainClip is not needed after them.
            if (r.type == INTERSECTCLIPRECT)
                m_dc->IntersectClipRect(&c);
            else
                m_dc->ExcludeClipRect(&c);
        }
        break;
    case OFFSETCLIPRGN:
        if (r.Has(8, 8)) {
            // An offset is a distance, so the translation is left out: at a scale of 2, an offset
            // of 5 moves the clip by 10 wherever the picture lies.
            QPointF d = QTransform(m_total.m11(), m_total.m12(), m_total.m21(), m_total.m22(), 0, 0)
                            .map(QPointF(r.I32(8), r.I32(12)));
            m_dc->OffsetClipRgn(Clamp(d.x()), Clamp(d.y()));
            // The shifted region may now reach past the caller's clip.
            ConstrainClip();
        }
        break;
    case EXTSELECTCLIPRGN: ExtSelectClipRgn(r); break;
    case BEGINPATH: m_dc->BeginPath(); break;
    case ENDPATH: m_dc->EndPath(); break;
    case CLOSEFIGURE: m_dc->CloseFigure(); break;
    case ABORTPATH: m_dc->AbortPath(); break;
    case FILLPATH: m_dc->FillPath(); break;
    case STROKEPATH: m_dc->StrokePath(); break;
    case STROKEANDFILLPATH: m_dc->StrokeAndFillPath(); break;
    case SELECTCLIPPATH:
        if (r.Has(8, 4) && r.I32(8) >= RGN_AND && r.I32(8) <= RGN_COPY) {
            m_dc->SelectClipPath(r.I32(8));
            // Combining with the path can replace or enlarge the clip, so the caller's limit is
            // applied again.
            ConstrainClip();
        }
        break;
    case POLYBEZIER:
    case POLYGON:
    case POLYLINE:
    case POLYBEZIERTO:
    case POLYLINETO: Poly(r, false); break;
    // These carry 16-bit coordinates, which the second argument tells Poly.
    case POLYBEZIER16:
    case POLYGON16:
    case POLYLINE16:
    case POLYBEZIERTO16:
    case POLYLINETO16: Poly(r, true); break;
    case POLYPOLYLINE:
    case POLYPOLYGON: PolyPoly(r, false); break;
    case POLYPOLYLINE16:
    case POLYPOLYGON16: PolyPoly(r, true); break;
    case RECTANGLE:
    case ELLIPSE:
    case ROUNDRECT: Shape(r); break;
    case ARC:
    case ARCTO:
    case CHORD:
    case PIE: ArcShape(r); break;
    case EXTTEXTOUTW: Text(r, true); break;
    case EXTTEXTOUTA: Text(r, false); break;
    case BITBLT:
    case STRETCHBLT:
    case STRETCHDIBITS: Bitmap(r); break;
    default: break; // comments, palettes and everything else we do not draw
    }
}

} // namespace Emf
