// The drawing records of the metafile player: lines, curves and shapes in
// both point sizes, text and bitmaps.

#include "platform/image/EmfPlayback.h"

#include "platform/image/CDib.h"
#include "platform/image/ImageIO.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace Emf {

namespace {

constexpr UINT ETO_PDY = 0x2000;
constexpr UINT ETO_GLYPH_INDEX = 0x10;

// Walks the ellipse's parametric angle, in radians, and returns steps + 1 points, both ends
// included. On a y-down page growing angles run clockwise. A full turn in 72 steps gives 73 points
// 5 degrees apart, the last falling on the first.
std::vector<QPointF> EllipsePoints(const QRectF& box, double from, double sweep, int steps)
{
    std::vector<QPointF> points;
    QPointF c = box.center();
    double rx = box.width() / 2, ry = box.height() / 2;
    for (int i = 0; i <= steps; ++i) {
        double a = from + sweep * i / steps;
        points.emplace_back(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
    }
    return points;
}

// The source rectangle of a block transfer, clipped to the bitmap. Its
// corners are worked out in 64 bits: a record's offsets and extents near
// 2^31 overflow a QRect's own arithmetic.
QRect SourceWithin(const QRect& bitmap, int64_t x, int64_t y, int64_t cx, int64_t cy)
{
    // An extent may be negative, so the smaller corner becomes left or top. QRect's right and
    // bottom are inclusive, hence the + 1. In a bitmap 100 pixels wide, x = 90 and cx = 20 give 90
    // to 100, a width of 10.
    const int64_t left = std::max<int64_t>(std::min(x, x + cx), bitmap.left());
    const int64_t right = std::min<int64_t>(std::max(x, x + cx), int64_t(bitmap.right()) + 1);
    const int64_t top = std::max<int64_t>(std::min(y, y + cy), bitmap.top());
    const int64_t bottom = std::min<int64_t>(std::max(y, y + cy), int64_t(bitmap.bottom()) + 1);
    if (left >= right || top >= bottom)
        return QRect();
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace

// Shape and ArcShape come here under a turned world, where an upright device box cannot hold their
// outline. The points are mapped one by one; a polygon painted with the brush needs both closed
// and fill, otherwise an open line is drawn.
void Player::OutlineAsPolygon(const std::vector<QPointF>& logical, bool closed, bool fill)
{
    std::vector<POINT> points;
    points.reserve(logical.size());
    for (const QPointF& p : logical)
        points.push_back(Map(p.x(), p.y()));
    if (points.size() < 2)
        return;
    if (closed && fill)
        m_dc->Polygon(points.data(), int(points.size()));
    else
        m_dc->Polyline(points.data(), int(points.size()));
}

void Player::Poly(const Record& r, bool shortPoints)
{
    // bounds, count, points
    if (!r.Has(24, 4))
        return;
    size_t pointSize = shortPoints ? 4 : 8;
    uint32_t count = r.U32(24);
    // Dividing the room after the 28 fixed bytes, rather than multiplying the count, keeps a huge
    // count from overflowing. A record of 60 bytes has room for 32 / 4 = 8 short points.
    if (count == 0 || count > (r.size - 28) / pointSize)
        return;
    std::vector<POINT> points(count);
    for (uint32_t i = 0; i < count; ++i) {
        size_t o = 28 + i * pointSize;
        points[i] = shortPoints ? Map(r.I16(o), r.I16(o + 2)) : Map(r.I32(o), r.I32(o + 4));
    }
    int n = int(count);
    switch (r.type) {
    case POLYBEZIER:
    case POLYBEZIER16:
        // A Bezier chain is a start point and three more for each curve: 4, 7, 10 points. The "to"
        // form below starts at the current position, so its count is a plain multiple of three.
        if (n >= 4 && (n - 1) % 3 == 0)
            m_dc->PolyBezier(points.data(), n);
        break;
    case POLYBEZIERTO:
    case POLYBEZIERTO16:
        if (n % 3 == 0)
            m_dc->PolyBezierTo(points.data(), n);
        break;
    case POLYGON:
    case POLYGON16:
        if (n >= 2)
            m_dc->Polygon(points.data(), n);
        break;
    case POLYLINE:
    case POLYLINE16:
        if (n >= 2)
            m_dc->Polyline(points.data(), n);
        break;
    default: m_dc->PolylineTo(points.data(), n); break;
    }
}

void Player::PolyPoly(const Record& r, bool shortPoints)
{
    // bounds, number of polygons, number of points, the counts, the points
    if (!r.Has(24, 8))
        return;
    size_t pointSize = shortPoints ? 4 : 8;
    uint64_t polys = r.U32(24), total = r.U32(28);
    // The sum is made in 64 bits, so 32-bit counts cannot wrap it. Two polygons with 7 short
    // points between them need 32 + 8 + 28 = 68 bytes.
    if (polys == 0 || total == 0 || 32 + polys * 4 + total * pointSize > r.size)
        return;
    std::vector<int> counts(polys);
    uint64_t sum = 0;
    for (size_t i = 0; i < polys; ++i) {
        uint32_t c = r.U32(32 + i * 4);
        sum += c;
        // The single counts may disagree with the stated total. Holding the running sum to it
        // keeps the points read below within the length tested above.
        if (c > total || sum > total)
            return;
        counts[i] = int(c);
    }
    size_t base = 32 + size_t(polys) * 4;
    std::vector<POINT> points(static_cast<size_t>(sum));
    for (size_t i = 0; i < points.size(); ++i) {
        size_t o = base + i * pointSize;
        points[i] = shortPoints ? Map(r.I16(o), r.I16(o + 2)) : Map(r.I32(o), r.I32(o + 4));
    }
    bool polygon = r.type == POLYPOLYGON || r.type == POLYPOLYGON16;
    if (polygon) {
        m_dc->PolyPolygon(points.data(), counts.data(), int(counts.size()));
        return;
    }
    // The lines go out one at a time, and at moves on even past one too short to draw: counts of
    // 3, 1 and 2 start at points 0, 3 and 4.
    size_t at = 0;
    for (int c : counts) {
        if (c >= 2)
            m_dc->Polyline(points.data() + at, c);
        at += size_t(c);
    }
}

void Player::Shape(const Record& r)
{
    // box, and for rounded rectangles the corner size
    if (!r.Has(8, r.type == ROUNDRECT ? 24 : 16))
        return;
    int32_t l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
    // An unturned box is still upright once mapped, so the DC's own shapes can draw it. The corner
    // size drops its sign, which a mirroring scale would make negative.
    if (!Rotates()) {
        RECT d = MapRect(l, t, rt, b);
        if (r.type == RECTANGLE)
            m_dc->Rectangle(&d);
        else if (r.type == ELLIPSE)
            m_dc->Ellipse(&d);
        else
            m_dc->RoundRect(d.left, d.top, d.right, d.bottom, Clamp(std::abs(r.I32(24) * ScaleX())),
                            Clamp(std::abs(r.I32(28) * ScaleY())));
        return;
    }
    // A turned world: the outline as a polygon.
    QRectF box(QPointF(l, t), QPointF(rt, b));
    if (r.type == ELLIPSE)
        OutlineAsPolygon(EllipsePoints(box, 0, 2 * M_PI, 72), true, true);
    else
        OutlineAsPolygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, true, true);
}

void Player::ArcShape(const Record& r)
{
    // box, start point, end point
    if (!r.Has(8, 32))
        return;
    int32_t l = r.I32(8), t = r.I32(12), rt = r.I32(16), b = r.I32(20);
    int32_t x1 = r.I32(24), y1 = r.I32(28), x2 = r.I32(32), y2 = r.I32(36);
    if (!Rotates()) {
        RECT d = MapRect(l, t, rt, b);
        POINT s = Map(x1, y1), e = Map(x2, y2);
        switch (r.type) {
        case ARC: m_dc->Arc(d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
        case ARCTO: m_dc->ArcTo(d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
        case CHORD: m_dc->Chord(d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
        default: m_dc->Pie(d.left, d.top, d.right, d.bottom, s.x, s.y, e.x, e.y); break;
        }
        return;
    }
    // Ordering the corners makes both radii positive, and a box without width or height is left
    // out because the radii are divisors below.
    QRectF box = QRectF(QPointF(l, t), QPointF(rt, b)).normalized();
    if (box.width() <= 0 || box.height() <= 0)
        return;
    QPointF c = box.center();
    double rx = box.width() / 2, ry = box.height() / 2;
    // Dividing by the radii gives the parametric angle that EllipsePoints takes, so the two points
    // need not lie on the curve. With radii 100 and 50, a point 100 right of and 50 below the
    // centre gives atan2(1, 1), 45 degrees.
    double a0 = std::atan2((y1 - c.y()) / ry, (x1 - c.x()) / rx);
    double a1 = std::atan2((y2 - c.y()) / ry, (x2 - c.x()) / rx);
    // Counter-clockwise on a y-down page is towards smaller angles.
    double sweep = a1 - a0;
    // The sweep is brought to the sign of the drawing direction. From 0 to 90 degrees it is +90
    // clockwise and -270 counter-clockwise. Equal angles give a full turn, because a sweep of zero
    // enters either loop.
    if (m_map.arcDirection == AD_CLOCKWISE) {
        while (sweep <= 0)
            sweep += 2 * M_PI;
    } else {
        while (sweep >= 0)
            sweep -= 2 * M_PI;
    }
    std::vector<QPointF> points = EllipsePoints(box, a0, sweep, 72);
    // With the centre as last point, the polygon's closing edges are the two radii. A chord needs
    // no extra point: its closing edge is the chord itself.
    if (r.type == PIE)
        points.push_back(c);
    if (r.type == ARCTO) {
        std::vector<POINT> mapped;
        for (const QPointF& p : points)
            mapped.push_back(Map(p.x(), p.y()));
        // Joins the current position to the start of the arc and leaves it at the arc's end, as
        // ArcTo does in the unturned case.
        m_dc->LineTo(mapped.front());
        m_dc->PolylineTo(mapped.data(), int(mapped.size()));
        return;
    }
    OutlineAsPolygon(points, r.type != ARC, r.type != ARC);
}

void Player::Text(const Record& r, bool wide)
{
    // bounds, graphics mode, two scales, then the text record: reference
    // point, characters, offset of the string, options, rectangle, offset
    // of the advances. Offsets count from the record's start.
    if (!r.Has(8, 68))
        return;
    POINT ref = Map(r.I32(36), r.I32(40));
    uint32_t chars = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
    // Glyph indexes belong to the font of the machine that wrote the record:
    // read as characters of ours they would be neither its text nor glyph
    // data any font here can vouch for.
    if (options & ETO_GLYPH_INDEX)
        return;
    size_t unit = wide ? 2 : 1;
    if (chars == 0 || chars > 16384 || !r.Has(offString, size_t(chars) * unit))
        return;
    size_t perChar = options & ETO_PDY ? 2 : 1;
    // Advances that are absent or do not fit in the record do not stop the text: it is drawn with
    // a null dx, which leaves the spacing to the DC.
    bool haveDx = offDx != 0 && r.Has(offDx, size_t(chars) * perChar * 4);
    // When advances come as x and y pairs, the x part is read and perChar steps over the other.
    auto advance = [&](size_t i) {
        return haveDx ? std::clamp(Clamp(r.I32(offDx + i * perChar * 4) * ScaleX()), -4 * kMaxSize, 4 * kMaxSize) : 0;
    };

    std::string bytes;
    std::vector<int> dx;
    // The DC is given bytes, so wide text is converted character by character while dx keeps one
    // entry per byte. Advances of 7 and 14 for a one-byte and a two-byte character become 7, 14,
    // 0.
    if (wide) {
        for (size_t i = 0; i < chars; ++i) {
            std::u16string ch(1, char16_t(r.p[offString + i * 2] | r.p[offString + i * 2 + 1] << 8));
            int a = advance(i);
            // A high surrogate takes the next unit with it, since half a pair cannot be converted,
            // and the two advances are added.
            if (ch[0] >= 0xD800 && ch[0] < 0xDC00 && i + 1 < chars) {
                ch.push_back(char16_t(r.p[offString + (i + 1) * 2] | r.p[offString + (i + 1) * 2 + 1] << 8));
                a += advance(++i);
            }
            std::string b = Utf16ToCp932(ch);
            if (b.empty())
                continue;
            bytes += b;
            // The whole advance on the first byte of the character.
            dx.push_back(a);
            dx.insert(dx.end(), b.size() - 1, 0);
        }
    } else {
        bytes.assign(reinterpret_cast<const char*>(r.p + offString), chars);
        for (size_t i = 0; i < chars; ++i)
            dx.push_back(advance(i));
    }
    RECT clip = MapRect(r.I32(56), r.I32(60), r.I32(64), r.I32(68));
    UINT eto = options & (ETO_OPAQUE | ETO_CLIPPED);
    m_dc->ExtTextOut(ref.x, ref.y, eto, eto ? &clip : nullptr, bytes.data(), int(bytes.size()),
                     haveDx ? dx.data() : nullptr);
}

// Joins the header with its colour table and the pixel bits, which the record keeps at two
// separate offsets, into one packed DIB for CDib.
bool Player::MakeDib(const Record& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                     QImage& out) const
{
    if (cbBmi < sizeof(BITMAPINFOHEADER) || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits))
        return false;
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, r.p + offBmi, sizeof(bi));
    // The height is widened before abs, because -2^31 has no positive 32-bit counterpart. The size
    // is judged before the bits are copied and decoded.
    if (bi.biSize != sizeof(BITMAPINFOHEADER) || bi.biClrUsed > 256 ||
        !ImageIO::SizeAcceptable(bi.biWidth, std::abs(int64_t(bi.biHeight))))
        return false;
    // The bits follow the colour table in the packed form, whatever the
    // record puts between them.
    uint64_t table = bi.biBitCount <= 8 ? (bi.biClrUsed ? bi.biClrUsed : (1u << (bi.biBitCount & 15))) * 4
                                        : uint64_t(bi.biClrUsed) * 4;
    if (bi.biCompression == BI_BITFIELDS)
        table += 12;
    // An 8-bit bitmap with biClrUsed 0 has a full table of 256 * 4 = 1024 bytes, so front is 40 +
    // 1024 = 1064.
    uint64_t front = sizeof(bi) + table;
    if (front > cbBmi)
        return false;
    std::vector<BYTE> packed(r.p + offBmi, r.p + offBmi + front);
    packed.insert(packed.end(), r.p + offBits, r.p + offBits + cbBits);
    CDib dib;
    if (!dib.CreateFromPacked(packed.data(), packed.size()))
        return false;
    out = dib.ToImage();
    return !out.isNull();
}

void Player::Bitmap(const Record& r)
{
    int32_t x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc;
    uint32_t offBmi, cbBmi, offBits, cbBits;
    DWORD rop;
    if (r.type == STRETCHDIBITS) {
        if (!r.Has(8, 72))
            return;
        x = r.I32(24), y = r.I32(28), xSrc = r.I32(32), ySrc = r.I32(36), cxSrc = r.I32(40), cySrc = r.I32(44);
        offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
        rop = r.U32(68), cx = r.I32(72), cy = r.I32(76);
    } else {
        if (!r.Has(8, r.type == STRETCHBLT ? 100 : 92))
            return;
        x = r.I32(24), y = r.I32(28), cx = r.I32(32), cy = r.I32(36), rop = r.U32(40);
        xSrc = r.I32(44), ySrc = r.I32(48);
        offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
        // A BITBLT record does not scale and has no source extent, so the destination's serves for
        // both.
        cxSrc = r.type == STRETCHBLT ? r.I32(100) : cx;
        cySrc = r.type == STRETCHBLT ? r.I32(104) : cy;
    }
    // Adding in double keeps x + cx from overflowing 32 bits.
    POINT a = Map(x, y), b = Map(double(x) + cx, double(y) + cy);
    if (a.x == b.x || a.y == b.y)
        return;
    // A block transfer without a source paints with the brush.
    if (r.type != STRETCHDIBITS && cbBmi == 0) {
        // Painting is cut to the clip box, so a rectangle mapped far past the surface stays cheap.
        RECT box;
        m_dc->GetClipBox(&box);
        QRect visible = QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized().adjusted(0, 0, -1, -1) &
                        QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
        if (!visible.isEmpty())
            m_dc->PatBlt(visible.x(), visible.y(), visible.width(), visible.height(), rop);
        return;
    }
    QImage image;
    if (!MakeDib(r, offBmi, cbBmi, offBits, cbBits, image))
        return;
    QRect source;
    if (r.type == STRETCHDIBITS) {
        // MakeDib has checked the header at offBmi, so biHeight, 8 bytes into it, can be read from
        // the record. A height of 100 with ySrc 10 and cySrc 20 puts the top row at 70.
        int32_t biHeight = r.I32(offBmi + 8);
        // Source rows of a bottom-up bitmap count from its bottom.
        const int64_t top = biHeight > 0 ? int64_t(image.height()) - ySrc - cySrc : int64_t(ySrc);
        source = SourceWithin(image.rect(), xSrc, top, cxSrc, cySrc);
    } else {
        // A source reaching past the bitmap is replaced by the whole bitmap, not clipped: 8
        // columns from column 60 of a bitmap 64 wide would end at 68.
        const int64_t left = xSrc, top = ySrc, right = left + cxSrc, bottom = top + cySrc;
        const bool inside = std::min(left, right) >= 0 && std::min(top, bottom) >= 0 &&
                            std::max(left, right) <= image.width() && std::max(top, bottom) <= image.height();
        source = inside ? SourceWithin(image.rect(), left, top, cxSrc, cySrc) : image.rect();
    }
    if (source.isEmpty())
        return;
    ImageIO::StretchVisible(m_dc, a, b, image, source, rop);
}

} // namespace Emf
