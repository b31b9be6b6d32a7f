#pragma once

// A page as one baseline JPEG encoded in bands on several threads, and the
// PDF of one such picture a page. Header-only: the TIFF module writes its
// PDF from page records with it, the program from bands of rows drawn one
// after another, without a picture of the whole page.
//
// The JPEG has the quality and sampling Qt's PDF writer used (94, 4:2:0).
// Each band is a JPEG of its own with a restart marker after every row of
// blocks; their coded data joined with the markers between them is one
// picture whose pixels are those of one encoder: restarts only reset the
// coder. Bands start on a multiple of eight block rows, so a band's own
// markers already carry the numbers they have in the whole.

#include <QPageSize>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <setjmp.h>
#include <system_error>
#include <thread>
#include <vector>

namespace quarrix {

constexpr int kPdfJpegQuality = 94;
constexpr uint32_t kJpegBlockRows = 16;                // 4:2:0
constexpr uint32_t kJpegBandRows = 8 * kJpegBlockRows; // restart numbers go round in eight

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

inline void OnJpegError(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Rows from .. to-1 of a picture compressed by libjpeg into the destination
// dest sets; rgbRow(y, out) puts row y's pixels into out as RGB bytes.
// restarts puts a restart marker after every row of blocks.
template <typename Row, typename Destination>
bool CompressRows(uint32_t width, uint32_t from, uint32_t to, int xDpi, int yDpi, int quality, bool restarts,
                  Row&& rgbRow, Destination&& dest)
{
    jpeg_compress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    uint8_t* row = static_cast<uint8_t*>(std::malloc(size_t(width) * 3));
    if (!row || setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(row);
        return false;
    }
    jpeg_create_compress(&c);
    dest(&c);
    c.image_width = width;
    c.image_height = to - from;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (restarts)
        c.restart_in_rows = 1;
    c.density_unit = 1; // dots per inch
    c.X_density = UINT16(xDpi);
    c.Y_density = UINT16(yDpi);
    jpeg_start_compress(&c, TRUE);
    for (uint32_t y = from; y < to; ++y) {
        rgbRow(y, row);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::free(row);
    return true;
}

// One band of the page's JPEG: rows first .. first+count-1.
struct JpegBand {
    uint32_t first = 0;
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    bool ok = false;

    JpegBand() = default;
    JpegBand(JpegBand&& o) noexcept : first(o.first), bytes(o.bytes), size(o.size), ok(o.ok) { o.bytes = nullptr; }
    JpegBand& operator=(JpegBand&& o) noexcept
    {
        std::swap(first, o.first);
        std::swap(bytes, o.bytes);
        std::swap(size, o.size);
        std::swap(ok, o.ok);
        return *this;
    }
    ~JpegBand() { std::free(bytes); }

    // Rows from .. to-1 (from a multiple of kJpegBandRows) as a JPEG of their own.
    template <typename Row>
    bool Encode(uint32_t width, uint32_t from, uint32_t to, int xDpi, int yDpi, Row&& rgbRow)
    {
        first = from;
        ok = from % kJpegBandRows == 0 && to > from &&
             CompressRows(width, from, to, xDpi, yDpi, kPdfJpegQuality, true, rgbRow,
                          [this](j_compress_ptr c) { jpeg_mem_dest(c, &bytes, &size); });
        return ok;
    }
};

// Where a band's coded data starts (after its scan header), with the offset
// of the frame header's height; 0 for a stream not as libjpeg writes it.
inline size_t ScanDataOf(const JpegBand& band, size_t* heightAt)
{
    const unsigned char* b = band.bytes;
    size_t at = 2;
    while (b && at + 4 <= band.size && b[at] == 0xFF) {
        const uint8_t marker = b[at + 1];
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (length < 2 || at + 2 + length > band.size)
            return 0;
        if (marker == 0xC0 && heightAt && length >= 7)
            *heightAt = at + 5;
        if (marker == 0xDA)
            return at + 2 + length;
        at += 2 + length;
    }
    return 0;
}

// The bands, in any order, as one JPEG of height rows; false unless they
// cover the rows one after the other.
inline bool JoinJpegBands(std::vector<JpegBand>& bands, uint32_t height, std::vector<uint8_t>& out)
{
    std::sort(bands.begin(), bands.end(), [](const JpegBand& a, const JpegBand& b) { return a.first < b.first; });
    out.clear();
    if (bands.empty() || bands[0].first != 0)
        return false;
    size_t total = 0;
    for (const JpegBand& band : bands) {
        if (!band.ok || band.size < 4)
            return false;
        total += band.size;
    }
    out.reserve(total);
    for (size_t i = 0; i < bands.size(); ++i) {
        const JpegBand& band = bands[i];
        size_t heightAt = 0;
        const size_t data = ScanDataOf(band, i == 0 ? &heightAt : nullptr);
        if (data == 0 || (i == 0 && heightAt == 0) || (i > 0 && band.first <= bands[i - 1].first))
            return false;
        if (i == 0) {
            out.insert(out.end(), band.bytes, band.bytes + data);
            out[heightAt] = uint8_t(height >> 8);
            out[heightAt + 1] = uint8_t(height);
        } else {
            // The marker after the previous band's last row of blocks.
            const uint32_t lastRow = band.first / kJpegBlockRows - 1;
            out.push_back(0xFF);
            out.push_back(uint8_t(0xD0 + lastRow % 8));
        }
        // Everything up to the band's end-of-image marker.
        out.insert(out.end(), band.bytes + data, band.bytes + band.size - 2);
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return true;
}

// A picture of width x height as one JPEG, its bands encoded on up to eight
// threads (this one among them).
template <typename Row>
bool EncodeJpegInBands(uint32_t width, uint32_t height, int xDpi, int yDpi, Row&& rgbRow, std::vector<uint8_t>& out)
{
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    const uint32_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Two bands a thread, so that one slow band leaves the rest to the others.
    const uint32_t units = (height + kJpegBandRows - 1) / kJpegBandRows;
    const uint32_t rowsEach = std::max(1u, (units + 2 * threads - 1) / (2 * threads)) * kJpegBandRows;
    const uint32_t count = (height + rowsEach - 1) / rowsEach;
    std::vector<JpegBand> bands(count);
    std::atomic<uint32_t> next{0};
    auto work = [&] {
        for (uint32_t i = next++; i < count; i = next++)
            bands[i].Encode(width, i * rowsEach, std::min(height, (i + 1) * rowsEach), xDpi, yDpi, rgbRow);
    };
    std::vector<std::thread> helpers;
    for (uint32_t t = 1; t < std::min(threads, count); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // this thread does the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return JoinJpegBands(bands, height, out);
}

// The paper of a page of width x height pixels at its resolution, in points:
// a hair off a standard size is that size.
inline QSize PagePoints(uint32_t width, uint32_t height, int xDpi, int yDpi)
{
    return QPageSize(QSizeF(double(width) / std::max(xDpi, 1), double(height) / std::max(yDpi, 1)), QPageSize::Inch,
                     QString(), QPageSize::FuzzyMatch)
        .sizePoints();
}

// A PDF of one JPEG picture a page, each filling its page, written as the
// pages come.
class JpegPdf {
public:
    explicit JpegPdf(FILE* f) : m_file(f)
    {
        Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        // Objects: 1 catalog, 2 page tree, 3 information, then three a page.
        Begin(3);
        Put("<< /Creator (Tolbreck Brinkelt 3) >>\nendobj\n");
    }

    void AddPage(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height, QSize points)
    {
        const int page = 4 + 3 * m_pages++;
        Begin(page);
        Printf("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /XObject << /Im0 %d 0 R >> >> "
               "/Contents %d 0 R >>\nendobj\n",
               points.width(), points.height(), page + 1, page + 2);
        Begin(page + 1);
        Printf("<< /Type /XObject /Subtype /Image /Width %u /Height %u /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               "/Filter /DCTDecode /Length %zu >>\nstream\n",
               width, height, jpeg.size());
        PutBytes(jpeg.data(), jpeg.size());
        Put("\nendstream\nendobj\n");
        char content[96];
        const int length =
            std::snprintf(content, sizeof content, "q %d 0 0 %d 0 0 cm /Im0 Do Q\n", points.width(), points.height());
        Begin(page + 2);
        Printf("<< /Length %d >>\nstream\n", length);
        PutBytes(content, size_t(length));
        Put("endstream\nendobj\n");
    }

    // The page tree and the cross-reference table; false when anything
    // failed to be written.
    bool Finish()
    {
        Begin(1);
        Put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        Begin(2);
        Put("<< /Type /Pages /Kids [");
        for (int i = 0; i < m_pages; ++i)
            Printf(" %d 0 R", 4 + 3 * i);
        Printf(" ] /Count %d >>\nendobj\n", m_pages);
        const long xref = m_at;
        Printf("xref\n0 %zu\n0000000000 65535 f \n", m_offsets.size());
        for (size_t n = 1; n < m_offsets.size(); ++n)
            Printf("%010ld 00000 n \n", m_offsets[n]);
        Printf("trailer\n<< /Size %zu /Root 1 0 R /Info 3 0 R >>\nstartxref\n%ld\n%%%%EOF\n", m_offsets.size(), xref);
        return m_ok && m_pages > 0;
    }

private:
    void Begin(int object)
    {
        if (m_offsets.size() <= size_t(object))
            m_offsets.resize(size_t(object) + 1, 0);
        m_offsets[size_t(object)] = m_at;
        Printf("%d 0 obj\n", object);
    }
    void PutBytes(const void* data, size_t size)
    {
        m_ok = m_ok && std::fwrite(data, 1, size, m_file) == size;
        m_at += long(size);
    }
    void Put(const char* text) { PutBytes(text, std::strlen(text)); }
    template <typename... Args>
    void Printf(const char* format, Args... args)
    {
        char text[256];
        const int n = std::snprintf(text, sizeof text, format, args...);
        m_ok = m_ok && n > 0 && size_t(n) < sizeof text;
        if (m_ok)
            PutBytes(text, size_t(n));
    }

    FILE* m_file;
    bool m_ok = true;
    long m_at = 0;
    int m_pages = 0;
    std::vector<long> m_offsets{0};
};

} // namespace quarrix
