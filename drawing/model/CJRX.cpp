/*
 * Stores, lays out and draws the symbol. Layout derives m_work from m_points, and Draw takes its
 * corners from m_work through GetPoint. Draw lays out again only when the rectangle, the angle or
 * m_bLaidOut shows the last result to be stale, so code that changes points, polygons or the
 * mirror state has to clear that flag. WriteBlock and ReadBlock handle the common part and leave
 * the end of the block to the virtual WriteTail and ReadTail, where the newer class keeps its
 * extension. SaveFile and LoadFile go through the virtual Write and Read, so one implementation
 * serves both classes.
 */
#include "drawing/model/CJRX.h"

#include "drawing/model/FloatToInt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/io/CFile.h"
#include "platform/io/CMemFile.h"
#include "platform/io/SafeSave.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr char kMagic[3] = {'j', 'r', 'x'};
constexpr int kVersion = 1000;
// A polygon record without its indices.
constexpr ULONGLONG kPolygonHead = 44;

// Low byte first whatever the host's byte order: 1000 is stored as E8 03 00 00.
void PutWord(CFile* file, int32_t v)
{
    BYTE b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = BYTE(uint32_t(v) >> (8 * i));
    file->Write(b, 4);
}

bool GetWord(CFile* file, int32_t* v)
{
    BYTE b[4];
    // A short read leaves *v untouched, so the result has to be tested before the value is used.
    if (file->Read(b, 4) != 4)
        return false;
    *v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

ULONGLONG BytesAfter(CFile* file, ULONGLONG at)
{
    const ULONGLONG length = file->GetLength();
    // A position at or past the end gives 0; the unsigned difference would otherwise wrap to a
    // huge count.
    return length > at ? length - at : 0;
}

// A section offset inside the block that leaves room for need bytes.
bool SectionFits(CFile* file, ULONGLONG start, int32_t offset, ULONGLONG need)
{
    // The sign is tested before the offset is widened to unsigned. With 200 bytes after start, an
    // offset of 150 leaves 50, so a need of 48 passes and one of 56 fails.
    return offset >= 0 && BytesAfter(file, start) >= ULONGLONG(offset) &&
           BytesAfter(file, start + ULONGLONG(offset)) >= need;
}

// Saving goes through a memory file, so a failed write leaves the target.
BOOL SaveThroughTemporary(CJRX& symbol, const char* path)
{
    if (!path)
        return FALSE;
    // The whole block is built in memory before the target is touched. Write is virtual, so a
    // CJRXEx adds its extension here too.
    CMemFile mem;
    if (!symbol.Write(&mem))
        return FALSE;
    CSafeSaveFile out{CString(path)};
    if (!out.IsOpen() || !out.Write(mem.GetData(), size_t(mem.GetLength())))
        return FALSE;
    return out.Commit() ? TRUE : FALSE;
}

} // namespace

// --- polygons ---------------------------------------------------------------------------------

CJRXPolygon::CJRXPolygon(const CJRXPolygon& other) : _JRXPOLYGON(other)
{
    // The base copy has brought over the other polygon's pointer. It is dropped first because
    // SetIndices deletes whatever indices holds and would free the other's array.
    indices = nullptr;
    count = 0;
    SetIndices(other.indices, other.count);
}

CJRXPolygon::~CJRXPolygon()
{
    delete[] indices;
}

void CJRXPolygon::SetIndices(const int* values, int n)
{
    // The old array goes before the copy is made, so values must not point into it. A null pointer
    // or an n of 0 or less leaves the polygon without indices.
    delete[] indices;
    indices = nullptr;
    count = 0;
    if (!values || n <= 0)
        return;
    indices = new int[size_t(n)];
    std::copy(values, values + n, indices);
    count = n;
}

// --- the symbol -------------------------------------------------------------------------------

CJRX::CJRX(const CJRX& other)
    : m_points(other.m_points), m_work(other.m_work), m_dScaleX(other.m_dScaleX), m_dScaleY(other.m_dScaleY),
      m_cachedRect(other.m_cachedRect), m_nCachedAngle(other.m_nCachedAngle), m_bLaidOut(other.m_bLaidOut)
{
    // Each polygon is copied with an index array of its own, so the two symbols can be destroyed
    // independently.
    for (const auto& p : other.m_polygons)
        m_polygons.push_back(std::make_unique<CJRXPolygon>(*p));
    std::copy(std::begin(other.m_header), std::end(other.m_header), m_header);
}

CJRX::~CJRX() = default;

void CJRX::InitHeader()
{
    m_header[0] = kVersion;
}

void CJRX::Reserved1() {}
void CJRX::Reserved2() {}

// Drops the contents and the layout; the header words and the scales stay as they were.
void CJRX::Clear()
{
    m_polygons.clear();
    m_points.clear();
    m_work.clear();
    m_cachedRect = RECT{0, 0, 0, 0};
    m_nCachedAngle = 0;
    m_bLaidOut = false;
}

void CJRX::SetHeaderWord(int word, int value)
{
    // Words count from 1, so word 7 is m_header[6]. Numbers outside 1 to 18 are ignored.
    if (word >= 1 && word <= kHeaderWords)
        m_header[word - 1] = value;
}

const CJRXPolygon* CJRX::GetPolygon(int i) const
{
    return i >= 0 && i < GetPolygonCount() ? m_polygons[size_t(i)].get() : nullptr;
}

void CJRX::SetPoints(const POINT* points, int n)
{
    // A negative n counts as 0 and empties the list.
    m_points.assign(points, points + std::max(n, 0));
    // Until Layout has run, GetPoint answers with the unscaled source points.
    m_work = m_points;
    m_bLaidOut = false;
}

void CJRX::AddPolygon(CJRXPolygon* polygon)
{
    // The pointer must come from new, since a unique_ptr deletes it later. Null adds nothing.
    if (polygon)
        m_polygons.emplace_back(polygon);
    m_bLaidOut = false;
}

POINT CJRX::GetPoint(int index)
{
    return index >= 0 && index < int(m_work.size()) ? m_work[size_t(index)] : POINT{0, 0};
}

// --- the block --------------------------------------------------------------------------------

BOOL CJRX::WriteBlock(CFile* file)
{
    InitHeader();
    if (!file || m_points.empty())
        return FALSE;
    try {
        const ULONGLONG start = file->GetPosition();
        file->Write(kMagic, 3);
        // Twelve words are taken from the header as it stands. The two counts after them come from
        // the lists themselves, so they match the sections that follow.
        for (int w = 1; w <= 12; ++w)
            PutWord(file, m_header[w - 1]);
        PutWord(file, int32_t(m_polygons.size()));
        PutWord(file, int32_t(m_points.size()));
        // Words 15 to 17 hold positions that are not known yet; zeros keep their place until they
        // are filled in below.
        for (int w = 15; w <= 17; ++w)
            PutWord(file, 0);
        PutWord(file, TailSize());
        // This is 3 + 18 * 4 = 75, the length of magic and header. A single polygon with three
        // corners takes 44 + 12 bytes, which puts the points at 131.
        const int32_t polygonsAt = int32_t(file->GetPosition() - start);
        for (const auto& p : m_polygons) {
            // Eleven words, the 44 bytes of kPolygonHead. Their order has to match f[0] to f[10]
            // in ReadBlock.
            for (int32_t v : {int32_t(p->brush.lbStyle), int32_t(p->brush.lbColor), int32_t(p->brush.lbHatch),
                              int32_t(p->fillMode), int32_t(p->pen.lopnStyle), int32_t(p->pen.lopnWidth.x),
                              int32_t(p->pen.lopnWidth.y), int32_t(p->pen.lopnColor), int32_t(p->reserved),
                              int32_t(p->drawFlags), int32_t(p->count)})
                PutWord(file, v);
            for (int i = 0; i < p->count; ++i)
                PutWord(file, p->indices[i]);
        }
        const int32_t pointsAt = int32_t(file->GetPosition() - start);
        for (const POINT& p : m_points) {
            PutWord(file, p.x);
            PutWord(file, p.y);
        }
        // The plain block names its end by its absolute position.
        const int32_t tailWord = TailSize() ? int32_t(file->GetPosition() - start) : int32_t(file->GetPosition());
        // The tail must follow the points directly, because tailWord has just recorded this
        // position for it.
        if (!WriteTail(file, start))
            return FALSE;
        const ULONGLONG end = file->GetPosition();
        // Word 15 lies behind the three magic bytes and 14 words: 3 + 14 * 4 = 59.
        file->Seek(LONGLONG(start + 59), CFile::begin);
        PutWord(file, polygonsAt);
        PutWord(file, pointsAt);
        PutWord(file, tailWord);
        // Back to the end, so that a caller who embeds the block goes on writing behind it and not
        // over its first polygon.
        file->Seek(LONGLONG(end), CFile::begin);
        // The header takes these values only after the file writes have succeeded; GetHeaderWord
        // then reports what was stored.
        m_header[14] = polygonsAt;
        m_header[15] = pointsAt;
        m_header[16] = tailWord;
        m_header[17] = TailSize();
        m_header[12] = int(m_polygons.size());
        m_header[13] = int(m_points.size());
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CJRX::ReadBlock(CFile* file)
{
    Clear();
    if (!file)
        return FALSE;
    try {
        const ULONGLONG start = file->GetPosition();
        char magic[3];
        if (file->Read(magic, 3) != 3 || std::memcmp(magic, kMagic, 3) != 0)
            return FALSE;
        int32_t h[kHeaderWords];
        for (int32_t& w : h)
            if (!GetWord(file, &w))
                return FALSE;
        // Header words 13 and 14; the array counts from 0.
        const int32_t polygons = h[12], points = h[13];
        // Nothing to scale by: a design size of 0 would divide by it.
        if (h[6] == 0 || h[7] == 0 || polygons < 0 || points < 0)
            return FALSE;
        // Tested before anything is allocated, so a damaged count cannot ask for more than the
        // remaining bytes could hold. Three polygons need at least 3 * 44 = 132 bytes, their
        // indices not included.
        if (!SectionFits(file, start, h[14], ULONGLONG(polygons) * kPolygonHead) ||
            !SectionFits(file, start, h[15], ULONGLONG(points) * 8))
            return FALSE;
        // Polygons and points gather in locals and move into the symbol at the very end, so a
        // return halfway leaves no partial contents.
        std::vector<std::unique_ptr<CJRXPolygon>> read;
        file->Seek(LONGLONG(start + ULONGLONG(h[14])), CFile::begin);
        for (int32_t i = 0; i < polygons; ++i) {
            int32_t f[11];
            for (int32_t& v : f)
                if (!GetWord(file, &v))
                    return FALSE;
            const int32_t n = f[10];
            // Bounds n by the bytes left before the vector is sized from it.
            if (n < 0 || ULONGLONG(n) * 4 > BytesAfter(file, file->GetPosition()))
                return FALSE;
            std::vector<int> indices(static_cast<size_t>(n));
            for (int& index : indices) {
                int32_t v;
                // An index must name an existing point: with 4 points, 0 to 3 pass and a 4 refuses
                // the whole block.
                if (!GetWord(file, &v) || v < 0 || v >= points)
                    return FALSE;
                index = v;
            }
            auto p = std::make_unique<CJRXPolygon>();
            p->brush = LOGBRUSH{UINT(f[0]), COLORREF(f[1]), intptr_t(f[2])};
            p->fillMode = f[3];
            p->pen = LOGPEN{UINT(f[4]), POINT{f[5], f[6]}, COLORREF(f[7])};
            p->reserved = f[8];
            p->drawFlags = f[9];
            p->SetIndices(indices.data(), n);
            read.push_back(std::move(p));
        }
        std::vector<POINT> pts(static_cast<size_t>(points));
        file->Seek(LONGLONG(start + ULONGLONG(h[15])), CFile::begin);
        for (POINT& p : pts) {
            int32_t x, y;
            if (!GetWord(file, &x) || !GetWord(file, &y))
                return FALSE;
            p = POINT{x, y};
        }
        // ReadTail takes its offset and size from m_header[16] and m_header[17], so the header has
        // to be in place before the call.
        std::copy(std::begin(h), std::end(h), m_header);
        if (!ReadTail(file, start)) {
            Clear();
            return FALSE;
        }
        m_polygons = std::move(read);
        m_points = std::move(pts);
        m_work = m_points;
    } catch (CException&) {
        Clear();
        return FALSE;
    }
    return TRUE;
}

BOOL CJRX::WriteTail(CFile*, ULONGLONG)
{
    return TRUE;
}

BOOL CJRX::ReadTail(CFile*, ULONGLONG)
{
    return TRUE;
}

BOOL CJRX::Write(CFile* file)
{
    return WriteBlock(file);
}

BOOL CJRX::Read(CFile* file)
{
    return ReadBlock(file);
}

BOOL CJRX::SaveFile(const char* path)
{
    return SaveThroughTemporary(*this, path);
}

BOOL CJRX::LoadFile(const char* path)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return FALSE;
    return Read(&file);
}

// --- layout and drawing -----------------------------------------------------------------------

BOOL CJRX::Layout(const RECT* rect, int angle)
{
    if (m_polygons.empty() || !rect)
        return FALSE;
    // Rectangle and angle are the key by which Draw later decides whether m_work is still valid.
    m_cachedRect = *rect;
    m_nCachedAngle = angle;
    m_bLaidOut = true;
    // Starts again from the source points; mirroring and scaling an earlier result would add up
    // from one layout to the next.
    m_work = m_points;
    const double w = double(uint32_t(m_header[6])), h = double(uint32_t(m_header[7]));
    // A rectangle 300 wide and a design width of 150 give a scale of 2. A design size of 0 gives
    // 0, which puts the points on the rectangle's edge.
    m_dScaleX = w ? double(int64_t(rect->right) - rect->left) / w : 0.0;
    m_dScaleY = h ? double(int64_t(rect->bottom) - rect->top) / h : 0.0;
    // Done in design units, before the scaling below.
    Mirror();
    if (angle % 360 != 0) {
        // The points are scaled, taken relative to the rectangle's centre, turned and moved back.
        // With y counting downward, as Draw sets it up, a positive angle turns clockwise.
        const float a = float(angle) * 3.14159265358979f / 180.0f;
        const double c = std::cos(a), s = std::sin(a);
        const int64_t cx = (int64_t(rect->left) + rect->right) / 2, cy = (int64_t(rect->top) + rect->bottom) / 2;
        for (POINT& p : m_work) {
            const double x = TruncToInt(p.x * m_dScaleX + double(rect->left) - double(cx));
            const double y = TruncToInt(p.y * m_dScaleY + double(rect->top) - double(cy));
            p = POINT{TruncToInt(x * c - y * s + double(cx)), TruncToInt(x * s + y * c + double(cy))};
        }
    } else {
        // Truncated before the edge is added, so the rounding does not depend on where the symbol
        // lies: 15 at scale 0.5 lands 7 units from the left edge wherever that is.
        for (POINT& p : m_work)
            p = POINT{TruncToInt(TruncToInt(p.x * m_dScaleX) + double(rect->left)),
                      TruncToInt(TruncToInt(p.y * m_dScaleY) + double(rect->top))};
    }
    return TRUE;
}

BOOL CJRX::Draw(CDC* dc, const RECT* rect, int angle)
{
    if (m_polygons.empty() || !dc || !rect)
        return 0;
    const int mode = dc->GetMapMode();
    const CPoint winOrg = dc->GetWindowOrg(), vpOrg = dc->GetViewportOrg();
    const CSize winExt = dc->GetWindowExt(), vpExt = dc->GetViewportExt();
    RECT device = *rect;
    // The caller's mapping is replaced below, so the rectangle is carried across the change in
    // device units.
    dc->LPtoDP(&device);

    // One unit the same on both axes, whatever the DC's own mapping: a
    // hundredth of a millimetre, as fine as the device needs. In units of
    // 2 mm every corner of a small symbol fell onto a grid of the symbol's
    // own size, and its pens onto whole units.
    dc->SetMapMode(MM_LOMETRIC);
    const CSize we = dc->GetWindowExt(), ve = dc->GetViewportExt();
    dc->SetMapMode(MM_ANISOTROPIC);
    const double rx = we.cx ? std::fabs(double(ve.cx) / we.cx) : 0.0;
    const double ry = we.cy ? std::fabs(double(ve.cy) / we.cy) : 0.0;
    const auto fine = [](int n) {
        // Takes the larger factor whose product stays below 2^30: 100 becomes 20000, while
        // 10000000 would reach 2000000000 with 200 and so becomes 200000000 with 20. If neither
        // fits, n stays as it is.
        for (int k : {200, 20})
            if (std::abs(int64_t(n) * k) < (int64_t(1) << 30))
                return n * k;
        return n;
    };
    // The axis with fewer device units per logical unit sets the scale for both.
    if (ry > rx) {
        const int n = fine(TruncToInt(0.05 * we.cx));
        dc->SetWindowExt(n, n);
        dc->SetViewportExt(ve.cx, ve.cx);
    } else {
        const int n = fine(TruncToInt(0.05 * we.cy));
        dc->SetWindowExt(n, n);
        // The y axis of MM_LOMETRIC points up, which makes its viewport extent negative. Negated,
        // it serves both axes and y runs downward.
        dc->SetViewportExt(-ve.cy, -ve.cy);
    }
    RECT r = device;
    dc->DPtoLP(&r);
    // The caller's axes may run the other way and bring the edges back in reverse order. Unsorted
    // they would give negative scales and flip the symbol.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (!m_bLaidOut || angle != m_nCachedAngle || std::memcmp(&r, &m_cachedRect, sizeof r) != 0)
        Layout(&r, angle);

    for (const auto& p : m_polygons) {
        CBrush brush;
        brush.CreateBrushIndirect(&p->brush);
        LOGPEN scaled = p->pen;
        // Pen widths follow the drawing. A width of 3 at scale 0.25 truncates to 0, which GDI
        // draws one pixel wide.
        scaled.lopnWidth = POINT{TruncToInt(p->pen.lopnWidth.x * m_dScaleX), TruncToInt(p->pen.lopnWidth.y * m_dScaleY)};
        CPen pen;
        pen.CreatePenIndirect(&scaled);
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = dc->SelectObject(&pen);
        int oldFill = 0;
        // Bit 0 wins when both are set. With neither, oldFill stays 0 and the DC keeps its own
        // mode.
        if (p->fillMode & 1)
            oldFill = dc->SetPolyFillMode(ALTERNATE);
        else if (p->fillMode & 2)
            oldFill = dc->SetPolyFillMode(WINDING);
        std::vector<POINT> corners;
        for (int i = 0; i < p->count; ++i)
            corners.push_back(GetPoint(p->indices[i]));
        if (!corners.empty()) {
            if (p->drawFlags & 8)
                dc->Polygon(corners.data(), int(corners.size()));
            if (p->drawFlags & 4)
                dc->Polyline(corners.data(), int(corners.size()));
        }
        if (oldFill)
            dc->SetPolyFillMode(oldFill);
        // Both are selected out before brush and pen are destroyed at the end of this pass; GDI
        // objects must not be deleted while selected.
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    // The mode comes first, because setting a mapping mode can reset the extents and would undo
    // values restored before it.
    dc->SetMapMode(mode);
    dc->SetWindowOrg(winOrg);
    dc->SetWindowExt(winExt);
    dc->SetViewportOrg(vpOrg);
    dc->SetViewportExt(vpExt);
    return 1;
}

// --- the newer block --------------------------------------------------------------------------

CJRXEx::CJRXEx(const CJRXEx& other) : CJRX(other), m_nMirror(other.m_nMirror)
{
    std::memcpy(m_extension, other.m_extension, sizeof m_extension);
}

CJRXEx::~CJRXEx() = default;

void CJRXEx::SetMirror(int flags)
{
    // Keeps the two mirror bits. The flag is cleared because Draw compares only rectangle and
    // angle and would go on using the old layout.
    m_nMirror = flags & 3;
    m_bLaidOut = false;
}

BOOL CJRXEx::Write(CFile* file)
{
    return WriteBlock(file);
}

BOOL CJRXEx::Read(CFile* file)
{
    // Reset first, because ReadTail leaves both alone when the block has no extension.
    m_nMirror = 0;
    std::memset(m_extension, 0, sizeof m_extension);
    return ReadBlock(file);
}

BOOL CJRXEx::SaveFile(const char* path)
{
    return CJRX::SaveFile(path);
}

BOOL CJRXEx::LoadFile(const char* path)
{
    return CJRX::LoadFile(path);
}

BOOL CJRXEx::WriteTail(CFile* file, ULONGLONG)
{
    // Byte 2 of the extension carries the mirror bits; the other bytes go out as they were read or
    // set.
    m_extension[2] = BYTE(m_nMirror);
    file->Write(m_extension, kExtensionSize);
    return TRUE;
}

BOOL CJRXEx::ReadTail(CFile* file, ULONGLONG start)
{
    const int32_t at = m_header[16], size = m_header[17];
    // Must come before at is used: a plain block stores an absolute position there, not an offset
    // from start.
    if (size == 0)
        return TRUE;
    if (size < 0 || size > kExtensionSize || !SectionFits(file, start, at, ULONGLONG(size)))
        return FALSE;
    file->Seek(LONGLONG(start + ULONGLONG(at)), CFile::begin);
    // Zeroed so that an extension shorter than 64 bytes is filled up with zeros. m_extension
    // changes only after a complete read.
    BYTE ext[kExtensionSize] = {};
    if (file->Read(ext, UINT(size)) != UINT(size))
        return FALSE;
    std::memcpy(m_extension, ext, sizeof ext);
    m_nMirror = size > 2 ? m_extension[2] & 3 : 0;
    return TRUE;
}

BOOL CJRXEx::Layout(const RECT* rect, int angle)
{
    return CJRX::Layout(rect, angle);
}

void CJRXEx::Mirror()
{
    if (!m_nMirror || m_work.empty())
        return;
    // Mirrored about its own box, which it keeps: a point at v goes to
    // min + max - v, worked out wide so that no coordinate overflows.
    auto mirror = [this](LONG POINT::*axis) {
        // The sum is taken before any point moves. For x values 10, 20 and 50 it is 60, and they
        // become 50, 40 and 10.
        const auto [lo, hi] = std::minmax_element(m_work.begin(), m_work.end(),
                                                  [axis](const POINT& a, const POINT& b) { return a.*axis < b.*axis; });
        const int64_t sum = int64_t((*lo).*axis) + (*hi).*axis;
        for (POINT& p : m_work)
            p.*axis = LONG(sum - p.*axis);
    };
    if (m_nMirror & kMirrorHorizontal)
        mirror(&POINT::x);
    if (m_nMirror & kMirrorVertical)
        mirror(&POINT::y);
}
