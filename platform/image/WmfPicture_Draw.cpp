// The drawing records of a Windows metafile turned into enhanced ones:
// lines and shapes, text in its font's character set, bitmaps and regions.

#include "platform/image/EmfPlayer.h"
#include "platform/image/ImageIO.h"
#include "platform/image/WmfConversion.h"

#include <algorithm>
#include <cmath>

namespace Wmf {

namespace {

// Reads the parameter words of drawing records, which store their arguments in reverse order, maps
// the points with Grid and emits the matching enhanced record. A record whose words do not fit
// calls Fail and emits nothing, while a bitmap that cannot be read is merely left out. Bitmaps of
// either kind are rebuilt into one packed form, which WriteBitmap splits again with DibFront.
// Regions are kept in the file's units when created and mapped by DeviceRegion only when a clip or
// fill needs them. The mapping, font and colours come from m_state, so records must be handled in
// file order.
constexpr uint16_t ETO_OPAQUE_ = 2, ETO_CLIPPED_ = 4;
constexpr uint32_t SRCCOPY_ = 0xCC0020;
// Rectangles of one region; far more than any drawing needs.
constexpr size_t kMaxRegionRects = 10000;
// Rectangles of all regions mapped in one file.
constexpr size_t kMaxRegionWork = 100000;

// Puts the bytes together one at a time, so neither the alignment of p nor the machine's byte
// order matters. The caller must have checked that four bytes are there.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Appends a 40-byte BITMAPINFOHEADER with one plane. The colour count must equal the number of
// table entries appended after it, because DibFront works out from it where the pixels begin.
void PutHeader(std::vector<uint8_t>& b, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
               uint32_t sizeImage, int32_t xppm, int32_t yppm, uint32_t colors)
{
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    b.push_back(1), b.push_back(0);
    b.push_back(uint8_t(bits)), b.push_back(uint8_t(bits >> 8));
    Put32(b, compression);
    Put32(b, sizeImage);
    Put32(b, uint32_t(xppm));
    Put32(b, uint32_t(yppm));
    Put32(b, colors);
    Put32(b, 0);
}

// Turns a colour held as 0x00BBGGRR into the blue, green, red, zero order of a bitmap's colour
// table.
void PutQuad(std::vector<uint8_t>& b, uint32_t colorRef)
{
    b.push_back(uint8_t(colorRef >> 16));
    b.push_back(uint8_t(colorRef >> 8));
    b.push_back(uint8_t(colorRef));
    b.push_back(0);
}

// The colours a device-dependent bitmap of 4 or 8 bits meant on the screens
// of its time: the sixteen standard ones, then a cube of the rest.
uint32_t DeviceColor(size_t i)
{
    // The values are 0x00BBGGRR, so entry 9, 0x0000FF, is red.
    static const uint32_t vga[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                     0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    if (i < 16)
        return vga[i];
    // Indexes 16 to 231 walk a cube of six levels per channel, red fastest; 232 to 255 wrap round
    // to its start. For i = 60, c is 44: red 2 * 51 = 102, green 1 * 51, blue 1 * 51.
    const size_t c = (i - 16) % 216;
    return uint32_t((c % 6) * 51) | uint32_t((c / 6 % 6) * 51) << 8 | uint32_t((c / 36) * 51) << 16;
}

} // namespace

// Counts the bytes before the pixels: header, colour table and, for compression 3, three masks. It
// expects the packed form ReadDib and ReadBitmap16 build and checks no sizes. An 8-bit bitmap with
// 16 colours gives 40 + 64 = 104.
size_t DibFront(const std::vector<uint8_t>& packed)
{
    const uint16_t bits = Get16(packed.data() + 14);
    const uint32_t compression = Get32(packed.data() + 16), colors = Get32(packed.data() + 32);
    size_t front = 40 + size_t(colors) * 4;
    if (bits <= 8 && !colors)
        front += (size_t(1) << bits) * 4;
    if (compression == 3)
        front += 12;
    return front;
}

// --- lines and shapes ---

void Converter::Poly(const Record& r)
{
    // The count word has to be proved present before it is read, hence the two steps. Three points
    // need 1 + 3 * 2 = 7 words.
    if (!r.Has(1) || !r.Has(1 + size_t(r.U(0)) * 2)) {
        Fail();
        return;
    }
    const size_t n = r.U(0);
    // Fewer than two points draw nothing; that is no error, and the rest of the file is still
    // converted.
    if (n < 2)
        return;
    std::vector<POINT> points;
    points.reserve(n);
    for (size_t i = 0; i < n; ++i)
        points.push_back(Grid(r.S(1 + i * 2), r.S(2 + i * 2)));
    EmitPolyline(r.function == META_POLYGON ? Emf::POLYGON : Emf::POLYLINE, points);
}

void Converter::PolyPolygon(const Record& r)
{
    // The words are the number of polygons, then one point count for each, then all the points in
    // one run. The counts are checked before they are summed, and the sum before a point is read.
    if (!r.Has(1) || !r.Has(1 + size_t(r.U(0)))) {
        Fail();
        return;
    }
    const size_t polygons = r.U(0);
    size_t total = 0;
    for (size_t i = 0; i < polygons; ++i)
        total += r.U(1 + i);
    const size_t first = 1 + polygons;
    if (!r.Has(first + total * 2)) {
        Fail();
        return;
    }
    if (!polygons || !total)
        return;
    Emf::RecordBody body;
    // The inverted rectangle 0, 0, -1, -1 is the usual way to write empty bounds in an enhanced
    // metafile.
    body.Rect(RECT{0, 0, -1, -1}).U32(uint32_t(polygons)).U32(uint32_t(total));
    for (size_t i = 0; i < polygons; ++i)
        body.U32(r.U(1 + i));
    for (size_t i = 0; i < total; ++i) {
        const POINT p = Grid(r.S(first + i * 2), r.S(first + i * 2 + 1));
        body.I32(p.x).I32(p.y);
    }
    Emit(Emf::POLYPOLYGON, body);
}

void Converter::Box(const Record& r)
{
    const bool round = r.function == META_ROUNDRECT;
    if (!r.Has(round ? 6 : 4)) {
        Fail();
        return;
    }
    // A rounded rectangle has its corner height and width in front, which moves the four edges
    // along by two words. The edges then follow as bottom, right, top, left.
    const size_t o = round ? 2 : 0;
    const POINT a = Grid(r.S(o + 3), r.S(o + 2)), b = Grid(r.S(o + 1), r.S(o));
    Emf::RecordBody body;
    // The mapping may mirror an axis, so the mapped corners are sorted again into left, top,
    // right, bottom.
    body.Rect(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    if (round) {
        // Corner sizes are lengths, not points: they take the scale without the origin, and lose
        // its sign. The cap at 1e9 keeps the rounded value within 32 bits.
        body.I32(int32_t(std::lround(std::min(1e9, std::abs(r.S(1) * m_sx * kGrid)))));
        body.I32(int32_t(std::lround(std::min(1e9, std::abs(r.S(0) * m_sy * kGrid)))));
    }
    Emit(round ? Emf::ROUNDRECT : r.function == META_ELLIPSE ? Emf::ELLIPSE : Emf::RECTANGLE, body);
}

void Converter::ArcShape(const Record& r)
{
    if (!r.Has(8)) {
        Fail();
        return;
    }
    // Arcs go counter-clockwise on the device whatever the mapping, and
    // our space is the device's: the points carry over as they are.
    const POINT a = Grid(r.S(7), r.S(6)), b = Grid(r.S(5), r.S(4));
    // The words run backwards from the call's arguments: end y, end x, start y, start x, then
    // bottom, right, top, left.
    const POINT start = Grid(r.S(3), r.S(2)), end = Grid(r.S(1), r.S(0));
    Emf::RecordBody body;
    body.Rect(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    body.I32(start.x).I32(start.y).I32(end.x).I32(end.y);
    Emit(r.function == META_ARC ? Emf::ARC : r.function == META_CHORD ? Emf::CHORD : Emf::PIE, body);
}

// --- text ---

void Converter::TextOut(const Record& r)
{
    // A negative count is refused before it becomes a size_t, where it would turn huge. The 3
    // stands for the count word and the two words of the position.
    if (!r.Has(1) || r.S(0) < 0 || !r.Has(3 + (size_t(r.S(0)) + 1) / 2)) {
        Fail();
        return;
    }
    // The string is padded to whole words and the position follows it, y before x. Five characters
    // fill words 1 to 3, so y is word 4 and x word 5.
    const size_t count = size_t(r.S(0)), after = 1 + (count + 1) / 2;
    WriteText(r.S(after + 1), r.S(after), r.At(1), count, nullptr, 0, 0, nullptr);
}

void Converter::ExtTextOut(const Record& r)
{
    if (!r.Has(4) || r.S(2) < 0) {
        Fail();
        return;
    }
    const size_t count = size_t(r.S(2)), words = (count + 1) / 2;
    const uint16_t options = r.U(3);
    size_t at = 4;
    QRectF rect;
    // Some writers leave the rectangle out whatever the options say: the
    // record's length tells.
    const bool hasRect = (options & (ETO_OPAQUE_ | ETO_CLIPPED_)) && r.Has(8 + words);
    if (hasRect) {
        rect = QRectF(QPointF(r.S(4), r.S(5)), QPointF(r.S(6), r.S(7)));
        at = 8;
    }
    if (!r.Has(at + words)) {
        Fail();
        return;
    }
    std::vector<int16_t> dx;
    // The spacing is optional and is taken only when there is a word for each byte of the string;
    // otherwise WriteText gets a null pointer and writes no advances.
    if (r.Has(at + words + count))
        for (size_t i = 0; i < count; ++i)
            dx.push_back(r.S(at + words + i));
    // Without a rectangle the opaque and clip flags are dropped, since they would otherwise apply
    // to the all-zero box that WriteText writes.
    WriteText(r.S(1), r.S(0), r.At(at), count, dx.empty() ? nullptr : dx.data(), dx.size(),
              hasRect ? options : uint16_t(options & ~(ETO_OPAQUE_ | ETO_CLIPPED_)), hasRect ? &rect : nullptr);
}

void Converter::WriteText(double x, double y, const uint8_t* bytes, size_t count, const int16_t* dx, size_t dxCount,
                          uint16_t options, const QRectF* rect)
{
    if (!count)
        return;
    // Without a font of the file's own the system's is Shift-JIS.
    const int codePage = m_state.font >= 0 ? CodePageOf(m_state.fontCopy.charSet) : 932;
    std::vector<uint8_t> widths;
    const std::u16string text = Decode(codePage, bytes, count, &widths);
    if (text.empty())
        return;
    std::vector<int32_t> advances;
    // The file spaces bytes, the enhanced record UTF-16 units, so the distances of all bytes
    // behind one unit are added up. A two-byte character with distances 8 and 8 gets 16, before
    // scaling to the grid.
    if (dx && dxCount >= count) {
        size_t at = 0;
        for (uint8_t w : widths) {
            double sum = 0;
            for (size_t i = 0; i < w && at < count; ++i)
                sum += dx[at++];
            advances.push_back(int32_t(std::lround(std::clamp(sum * ScaleX() * kGrid, -1e9, 1e9))));
        }
    }
    const POINT ref = Grid(x, y);
    // What the text covers, roughly, for a picture without a window.
    const double h = std::max(8.0, std::abs(m_state.fontCopy.height * ScaleY()));
    const QPointF at = Device(x, y);
    // The estimate allows 0.6 of the height for each character and reaches one height above and
    // one below the reference point, as the text alignment is not looked at here.
    Touch(at + QPointF(h * 0.6 * double(text.size()), h));
    Touch(at - QPointF(0, h));

    RECT box{0, 0, 0, 0};
    if (rect) {
        const POINT a = Grid(rect->left(), rect->top()), b = Grid(rect->right(), rect->bottom());
        box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Two bytes a character, rounded up to four so that the advances start aligned: 5 characters
    // take 10 bytes, rounded to 12. This must agree with the Align call below, or the offset of
    // the advances would be wrong.
    const uint32_t textBytes = uint32_t((text.size() * 2 + 3) & ~size_t(3));
    Emf::RecordBody body;
    body.Rect(RECT{0, 0, -1, -1}).U32(1).F32(1).F32(1);
    // Offsets count from the start of the record, including its 8 bytes of type and size; with the
    // 68 bytes of fields here the string starts at 76. With 5 characters the advances start at 88.
    body.I32(ref.x).I32(ref.y).U32(uint32_t(text.size())).U32(76).U32(options).Rect(box);
    body.U32(advances.empty() ? 0 : 76 + textBytes);
    for (char16_t c : text)
        body.U16(uint16_t(c));
    body.Align();
    for (int32_t a : advances)
        body.I32(a);
    Emit(Emf::EXTTEXTOUTW, body);
}

// --- bitmaps ---

bool Converter::ReadDib(const uint8_t* data, size_t size, uint16_t usage, std::vector<uint8_t>& out) const
{
    if (size < 12)
        return false;
    const uint32_t headerSize = Get32(data);
    int32_t width, height;
    uint16_t bits;
    uint32_t compression = 0, sizeImage = 0, colors = 0;
    int32_t xppm = 0, yppm = 0;
    size_t entry;
    if (headerSize == 12) {
        width = Get16(data + 4);
        height = int16_t(Get16(data + 6));
        bits = Get16(data + 10);
        // With usage 1 the table holds 16-bit palette indexes instead of colours; otherwise an
        // entry is 3 bytes after the old 12-byte header and 4 after the longer ones.
        entry = usage == 1 ? 2 : 3;
    } else if (headerSize >= 40 && headerSize <= size) {
        width = int32_t(Get32(data + 4));
        height = int32_t(Get32(data + 8));
        bits = Get16(data + 14);
        compression = Get32(data + 16);
        sizeImage = Get32(data + 20);
        xppm = int32_t(Get32(data + 24));
        yppm = int32_t(Get32(data + 28));
        colors = Get32(data + 32);
        entry = usage == 1 ? 2 : 4;
    } else {
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Compression 1 is run-length coding for 8 bits, 2 the same for 4 bits, and 3 means colour
    // masks, which only 16 and 32 bits can have.
    if (compression > 3 || (compression == 3 && bits != 16 && bits != 32) || (compression == 1 && bits != 8) ||
        (compression == 2 && bits != 4))
        return false;
    // A negative height means rows stored top down. It goes into the new header unchanged, so the
    // rows can be copied in the order they have.
    if (width <= 0 || height == 0 || height == INT32_MIN || !ImageIO::SizeAcceptable(width, std::abs(int64_t(height))))
        return false;
    // A count of zero, or one too large for the bit depth, means the full table: 16 entries for 4
    // bits, 256 for 8.
    size_t table = bits <= 8 ? (colors && colors < (1u << bits) ? colors : (1u << bits)) : 0;
    // A table beside high-colour pixels only advises a palette: skipped.
    const size_t skipped = bits > 8 ? std::min<size_t>(colors, 256) : 0;
    size_t at = headerSize;
    // With a 40-byte header the three masks follow it and push the table back by 12 bytes. Headers
    // of 52 bytes and more hold them inside, at offset 40; sizes between have no room for them and
    // are refused.
    const bool fieldsAfter = compression == 3 && headerSize == 40;
    if (compression == 3 && headerSize < 52 && !fieldsAfter)
        return false;
    const size_t masksAt = fieldsAfter ? at : 40;
    if (fieldsAfter)
        at += 12;
    if (at + (table + skipped) * entry > size)
        return false;

    out.clear();
    PutHeader(out, width, height, bits, compression, compression == 1 || compression == 2 ? sizeImage : 0, xppm, yppm,
              uint32_t(table));
    if (compression == 3)
        out.insert(out.end(), data + masksAt, data + masksAt + 12);
    for (size_t i = 0; i < table; ++i) {
        const uint8_t* e = data + at + i * entry;
        // A high byte of 1 marks the value as a palette index for Color to resolve, so the new
        // bitmap no longer depends on a palette.
        if (usage == 1)
            PutQuad(out, Color(0x01000000u | Get16(e)));
        else
            out.insert(out.end(), {e[0], e[1], e[2], 0});
    }
    at += (table + skipped) * entry;
    const size_t rest = size - at;
    if (compression == 1 || compression == 2) {
        // The length of run-length coded data cannot be told from width and height, so the header
        // has to give it.
        if (!sizeImage || sizeImage > rest)
            return false;
        out.insert(out.end(), data + at, data + at + sizeImage);
        return true;
    }
    // Rows are padded to four bytes: 5 pixels of 8 bits give (40 + 31) / 32 = 2, times 4 = 8
    // bytes. The sum is done in 64 bits so that it cannot wrap before the comparison with rest.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    const uint64_t need = stride * uint64_t(std::abs(int64_t(height)));
    if (need > rest)
        return false;
    out.insert(out.end(), data + at, data + at + size_t(need));
    return true;
}

// Turns a device-dependent bitmap, whose pixels start bitsAt bytes into data, into the same packed
// form as ReadDib. It has no colour table of its own, so one is made here, for one bit from the
// current text and background colours.
bool Converter::ReadBitmap16(const uint8_t* data, size_t size, size_t bitsAt, std::vector<uint8_t>& out) const
{
    if (size < 10 || bitsAt > size)
        return false;
    const int width = int16_t(Get16(data + 2)), height = int16_t(Get16(data + 4));
    const size_t widthBytes = Get16(data + 6);
    const uint8_t planes = data[8], bits = data[9];
    if (width <= 0 || height <= 0 || planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return false;
    // The file's rows may be longer than the pixels need, but not shorter. Only rowBytes are
    // copied from each and then padded to four: 10 one-bit pixels take 2 bytes, stored as 4.
    const size_t rowBytes = (size_t(width) * bits + 7) / 8;
    if (widthBytes < rowBytes || widthBytes * size_t(height) > size - bitsAt)
        return false;
    const size_t colors = bits <= 8 ? size_t(1) << bits : 0;
    out.clear();
    PutHeader(out, width, height, bits, 0, 0, 0, 0, uint32_t(colors));
    for (size_t i = 0; i < colors; ++i) {
        // A one-bit bitmap shows the text colour for 0 and the background
        // colour for 1 on a colour device.
        const uint32_t c = bits == 1 ? (i ? m_state.bkColor : m_state.textColor) : DeviceColor(i);
        PutQuad(out, c);
    }
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    // Ours run bottom up.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = data + bitsAt + size_t(y) * widthBytes;
        out.insert(out.end(), row, row + rowBytes);
        out.resize(out.size() + (stride - rowBytes), 0);
    }
    return true;
}

// Places a packed bitmap with either of two records, because they count ySrc differently:
// STRETCHDIBITS from the bottom of the picture, STRETCHBLT from its top.
void Converter::WriteBitmap(double x, double y, double cx, double cy, int xSrc, int ySrc, int cxSrc, int cySrc,
                            const std::vector<uint8_t>& dib, uint32_t rop, bool fromBottom)
{
    // Both corners are mapped and subtracted rather than the size scaled, so that adjoining
    // bitmaps round to the same edge. A mirrored mapping gives a negative size, which flips the
    // picture.
    const POINT a = Grid(x, y), b = Grid(x + cx, y + cy);
    const uint32_t front = uint32_t(DibFront(dib)), rest = uint32_t(dib.size()) - front;
    Emf::RecordBody body;
    body.Rect(RECT{0, 0, -1, -1});
    if (fromBottom) {
        body.I32(a.x).I32(a.y).I32(xSrc).I32(ySrc).I32(cxSrc).I32(cySrc);
        // 80 is the length of the fixed fields with the record's 8 bytes of type and size; header
        // and table come there, the pixels right after them. The other record has 108 such bytes.
        body.U32(80).U32(front).U32(80 + front).U32(rest).U32(0).U32(rop);
        body.I32(b.x - a.x).I32(b.y - a.y);
        body.Bytes(dib.data(), dib.size());
        Emit(Emf::STRETCHDIBITS, body);
        return;
    }
    body.I32(a.x).I32(a.y).I32(b.x - a.x).I32(b.y - a.y).U32(rop).I32(xSrc).I32(ySrc);
    body.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(0);
    body.U32(108).U32(front).U32(108 + front).U32(rest).I32(cxSrc).I32(cySrc);
    body.Bytes(dib.data(), dib.size());
    Emit(Emf::STRETCHBLT, body);
}

void Converter::PatBlt(const Record& r)
{
    if (!r.Has(6)) {
        Fail();
        return;
    }
    const POINT a = Grid(r.S(5), r.S(4)), b = Grid(double(r.S(5)) + r.S(3), double(r.S(4)) + r.S(2));
    Emf::RecordBody body;
    body.Rect(RECT{0, 0, -1, -1}).I32(a.x).I32(a.y).I32(b.x - a.x).I32(b.y - a.y).U32(r.L(0)).I32(0).I32(0);
    // The 24 zero bytes cover the background colour, the usage and the offsets and sizes of a
    // source bitmap; zeros there say that there is none.
    body.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).Zeros(24);
    Emit(Emf::BITBLT, body);
}

void Converter::Blit(const Record& r)
{
    const bool stretch = r.function == META_STRETCHBLT || r.function == META_DIBSTRETCHBLT;
    // Without a source the record is as long as its function's high byte
    // says, plus the three words of size and function.
    const bool noSource =
        r.function != META_STRETCHDIB && r.bytes / 2 == size_t(r.function >> 8) + 3;
    if (noSource) {
        // Here a reserved word stands where the bitmap would be, so the target begins one word
        // later than in a record with a source: word 5 instead of 4, or 7 instead of 6.
        if (!r.Has(stretch ? 11 : 9)) {
            Fail();
            return;
        }
        const size_t d = stretch ? 7 : 5; // height, width, y, x
        const double x = r.S(d + 3), y = r.S(d + 2), w = r.S(d + 1), h = r.S(d);
        const POINT a = Grid(x, y), b = Grid(x + w, y + h);
        Emf::RecordBody body;
        body.Rect(RECT{0, 0, -1, -1}).I32(a.x).I32(a.y).I32(b.x - a.x).I32(b.y - a.y).U32(r.L(0)).I32(0).I32(0);
        body.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).Zeros(24);
        Emit(Emf::BITBLT, body);
        return;
    }
    std::vector<uint8_t> dib;
    const bool fromBottom = r.function == META_STRETCHDIB;
    // Where the fields start after the raster operation, and the bitmap.
    const size_t first = fromBottom ? 3 : 2;
    const size_t bitmapAt = fromBottom ? 11 : stretch ? 10 : 8;
    if (!r.Has(bitmapAt)) {
        Fail();
        return;
    }
    bool read;
    if (r.function == META_BITBLT || r.function == META_STRETCHBLT)
        read = ReadBitmap16(r.At(bitmapAt), r.BytesFrom(bitmapAt), 10, dib);
    else
        read = ReadDib(r.At(bitmapAt), r.BytesFrom(bitmapAt), fromBottom ? r.U(2) : 0, dib);
    // An unreadable bitmap costs only its own record; the conversion goes on.
    if (!read)
        return;
    int srcH, srcW, ySrc, xSrc;
    size_t d;
    if (stretch || fromBottom) {
        srcH = r.S(first), srcW = r.S(first + 1), ySrc = r.S(first + 2), xSrc = r.S(first + 3);
        d = first + 4;
    } else {
        // A plain blit has no source size, so the target's size, in the file's units, serves for
        // both.
        ySrc = r.S(2), xSrc = r.S(3);
        d = 4;
        srcH = r.S(d), srcW = r.S(d + 1);
    }
    const double h = r.S(d), w = r.S(d + 1), y = r.S(d + 2), x = r.S(d + 3);
    WriteBitmap(x, y, w, h, xSrc, ySrc, srcW, srcH, dib, r.L(0), fromBottom);
}

void Converter::SetDibToDev(const Record& r)
{
    if (!r.Has(9)) {
        Fail();
        return;
    }
    std::vector<uint8_t> dib;
    if (!ReadDib(r.At(9), r.BytesFrom(9), r.U(0), dib))
        return;
    const int yDib = r.S(3), xDib = r.S(4), height = r.S(5), width = r.S(6);
    WriteBitmap(r.S(8), r.S(7), width, height, xDib, yDib, width, height, dib, SRCCOPY_, true);
}

// --- regions ---

void Converter::CreateRegion(const Record& r)
{
    // Eleven words come before the scans; word 5 is the number of scans and words 7 to 10 are the
    // bounding rectangle.
    if (!r.Has(11)) {
        Fail();
        return;
    }
    Object o;
    o.kind = Object::Region;
    const size_t scans = r.U(5);
    size_t at = 11;
    for (size_t s = 0; s < scans; ++s) {
        if (!r.Has(at + 3)) {
            Fail();
            return;
        }
        const size_t count = r.U(at);
        const int top = r.S(at + 1), bottom = r.S(at + 2);
        // A scan is its count, top, bottom, count left and right edges, and the count again: 4 +
        // count words. A count of 4 gives two rectangles and takes 8 words. An odd count would
        // leave an edge without its partner.
        if (count % 2 || !r.Has(at + 4 + count) || o.region.rects.size() + count / 2 > kMaxRegionRects) {
            Fail();
            return;
        }
        // The file's right and bottom lie just outside the rectangle, while QRect counts its last
        // column and row as inside, hence the - 1.
        for (size_t i = 0; i < count; i += 2)
            o.region.rects.emplace_back(QPoint(r.S(at + 3 + i), top), QPoint(r.S(at + 4 + i) - 1, bottom - 1));
        at += 4 + count;
    }
    if (!scans)
        o.region.rects.emplace_back(QPoint(r.S(7), r.S(8)), QPoint(r.S(9) - 1, r.S(10) - 1));
    Create(std::move(o));
}

// Maps a region to device pixels with the mapping now in force and keeps the result until that
// mapping changes. The slot must hold a region, which both callers check first. After Fail the
// returned region is empty.
QRegion Converter::DeviceRegion(size_t slot)
{
    Object& o = m_objects[slot];
    const Mapping& m = m_state.map;
    const std::vector<double> mapping = {m_sx, m_sy, m.winOrgX, m.winOrgY, m.vpOrgX, m.vpOrgY};
    if (o.device && o.deviceMapping == mapping)
        return *o.device;
    // A file that maps its regions anew again and again is refused before
    // the merging of their rectangles takes more than a moment.
    m_regionWork += o.region.rects.size();
    if (m_regionWork > kMaxRegionWork) {
        Fail();
        return QRegion();
    }
    const RegionObject& region = o.region;
    std::vector<QRegion> parts;
    for (const QRect& rect : region.rects) {
        if (rect.isEmpty())
            continue;
        // Adding 1 restores the outer edges before scaling, so that rectangles which touch in the
        // file still touch after rounding.
        const QPointF a = Device(rect.left(), rect.top()), b = Device(rect.right() + 1.0, rect.bottom() + 1.0);
        Touch(a);
        Touch(b);
        const auto px = [](double v) { return int(std::lround(std::clamp(v, -1e7, 1e7))); };
        const QRect d = QRect(QPoint(px(std::min(a.x(), b.x())), px(std::min(a.y(), b.y()))),
                              QPoint(px(std::max(a.x(), b.x())) - 1, px(std::max(a.y(), b.y())) - 1));
        if (!d.isEmpty())
            parts.emplace_back(d);
    }
    // Merged two by two, so that many rectangles cost no more than sorting.
    while (parts.size() > 1) {
        std::vector<QRegion> merged;
        // Five parts become three, then two, then one; an odd one out moves on to the next round
        // unmerged.
        for (size_t i = 0; i + 1 < parts.size(); i += 2)
            merged.push_back(parts[i] | parts[i + 1]);
        if (parts.size() % 2)
            merged.push_back(parts.back());
        parts.swap(merged);
    }
    o.device = parts.empty() ? QRegion() : parts.front();
    o.deviceMapping = mapping;
    return *o.device;
}

void Converter::SelectClipRegion(int slot)
{
    Emf::RecordBody body;
    if (slot < 0 || size_t(slot) >= m_objects.size() || m_objects[size_t(slot)].kind != Object::Region) {
        // No region: the clip of the caller again.
        body.U32(0).U32(RGN_COPY);
        Emit(Emf::EXTSELECTCLIPRGN, body);
        return;
    }
    const QRegion region = DeviceRegion(size_t(slot));
    const QRect bound = region.boundingRect();
    const int n = region.rectCount();
    // The size is a 32-byte region header plus 16 bytes for each rectangle, 64 for two. The
    // coordinates stay in device pixels, without kGrid, because clip regions are not subject to
    // the mapping.
    body.U32(uint32_t(32 + 16 * n)).U32(RGN_COPY);
    body.U32(32).U32(1).U32(uint32_t(n)).U32(uint32_t(16 * n));
    body.Rect(RECT{bound.left(), bound.top(), bound.right() + 1, bound.bottom() + 1});
    for (const QRect& rc : region)
        body.Rect(RECT{rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1});
    Emit(Emf::EXTSELECTCLIPRGN, body);
}

// Fills, inverts or frames a region. A negative brushSlot keeps the brush now selected, and a
// frame width or height other than zero leaves only the border. A wrong slot or an empty region
// emits nothing.
void Converter::FillRegion(int regionSlot, int brushSlot, bool invert, int frameW, int frameH)
{
    if (regionSlot < 0 || size_t(regionSlot) >= m_objects.size() ||
        m_objects[size_t(regionSlot)].kind != Object::Region)
        return;
    const bool ownBrush = brushSlot >= 0;
    if (ownBrush && (size_t(brushSlot) >= m_objects.size() || m_objects[size_t(brushSlot)].kind != Object::Brush))
        return;
    QRegion region = DeviceRegion(size_t(regionSlot));
    if (frameW || frameH) {
        // The frame is what lies within its width of the region's edge.
        const int fw = std::max(1, int(std::lround(std::min(1e6, frameW * ScaleX())))),
                  fh = std::max(1, int(std::lround(std::min(1e6, frameH * ScaleY()))));
        // A pixel is inner when the pixels fw to either side and fh above and below are in the
        // region too. For a square of 100 and a width of 3 the inner part is 94 wide, leaving a
        // border of 3.
        const QRegion inner = region & region.translated(fw, 0) & region.translated(-fw, 0) &
                              region.translated(0, fh) & region.translated(0, -fh);
        region -= inner;
    }
    if (region.isEmpty())
        return;
    Emit(Emf::SAVEDC, {});
    if (ownBrush) {
        EmitBrush(kScratchHandle, m_objects[size_t(brushSlot)].brush);
        Emit(Emf::SELECTOBJECT, {int32_t(kScratchHandle)});
    }
    if (invert)
        Emit(Emf::SETROP2, {R2_NOT});
    // The rectangles are drawn into a path and then filled, as a polygon drawn directly would also
    // be outlined with the current pen. They do not overlap, so R2_NOT inverts each pixel once.
    Emit(Emf::BEGINPATH, {});
    Emf::RecordBody body;
    const int n = region.rectCount();
    body.Rect(RECT{0, 0, -1, -1}).U32(uint32_t(n)).U32(uint32_t(n) * 4);
    for (int i = 0; i < n; ++i)
        body.U32(4);
    for (const QRect& rc : region) {
        // Region rectangles are device pixels, but points in drawing records are on the finer
        // grid, so they are multiplied by kGrid here.
        const int32_t l = rc.left() * kGrid, t = rc.top() * kGrid, r = (rc.right() + 1) * kGrid,
                      b = (rc.bottom() + 1) * kGrid;
        body.I32(l).I32(t).I32(r).I32(t).I32(r).I32(b).I32(l).I32(b);
    }
    Emit(Emf::POLYPOLYGON, body);
    Emit(Emf::ENDPATH, {});
    Emit(Emf::FILLPATH, {0, 0, -1, -1});
    // This brings back the earlier brush and raster operation. It has to come before the deletion,
    // since a brush must not be deleted while it is selected.
    Emit(Emf::RESTOREDC, {-1});
    if (ownBrush)
        Emit(Emf::DELETEOBJECT, {int32_t(kScratchHandle)});
}

} // namespace Wmf
