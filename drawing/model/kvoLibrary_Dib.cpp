// Rotation of a packed device-independent bitmap.
#include "drawing/model/kvoLibrary.h"

#include "platform/image/CDib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 40;

// Builds the value byte by byte, least significant first, so p needs no alignment and the host's
// byte order does not matter.
DWORD ReadDword(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

} // namespace

std::vector<BYTE> kvoLibrary::RotateDib(const BITMAPINFOHEADER* dib, size_t size, float angle, COLORREF background)
{
    if (!dib || size < kHeaderBytes)
        return {};
    BITMAPINFOHEADER bi;
    std::memcpy(&bi, dib, kHeaderBytes);
    const BYTE* packed = reinterpret_cast<const BYTE*>(dib);
    const int bits = bi.biBitCount;
    const int64_t w = bi.biWidth, h = bi.biHeight;
    if (h < 0 || (bi.biCompression != BI_RGB && bi.biCompression != BI_BITFIELDS))
        return {};
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) || w < 0)
        return {};

    // A zero biClrUsed means a full table for up to 8 bits: 8 bits give 256 entries, so 1024 table
    // bytes and rows that start at byte 1064. Deeper images have a table only if biClrUsed asks
    // for one, plus 12 bytes when the masks are present.
    const int64_t colours = bi.biClrUsed ? int64_t(bi.biClrUsed) : (bits <= 8 ? int64_t(1) << bits : 0);
    int64_t tableBytes = bits <= 8 ? 4 * colours : 4 * int64_t(bi.biClrUsed);
    if (bits > 8 && bi.biCompression == BI_BITFIELDS)
        tableBytes += 12;
    const int64_t headBytes = int64_t(kHeaderBytes) + tableBytes;
    const int64_t srcStride = DibStride(int(w), bits);
    // Everything the header promises must be there before a byte is read.
    if (w > 0x7FFFFFFF / 32 || headBytes + srcStride * h > int64_t(size))
        return {};

    // The new size is the box round the four turned corners, with corner (0, 0) as the pivot. An
    // image of 100 by 50 given a quarter turn has x from -50 to 0 and y from 0 to 100, so the
    // result is 50 by 100.
    const float c = std::cos(angle), s = std::sin(angle);
    const float fw = float(w), fh = float(h);
    const int xs[4] = {0, int(std::trunc(fw * c)), int(std::trunc(-fh * s)), int(std::trunc(fw * c - fh * s))};
    const int ys[4] = {0, int(std::trunc(fw * s)), int(std::trunc(fh * c)), int(std::trunc(fh * c + fw * s))};
    const int minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const int minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    const int newW = maxX - minX, newH = maxY - minY;
    const int64_t dstStride = DibStride(newW, bits);
    const int64_t imageBytes = dstStride * newH;
    if (imageBytes > int64_t(CDib::kMaxPackedSize))
        return {};

    std::vector<BYTE> out(size_t(headBytes + imageBytes), 0);
    std::memcpy(out.data(), packed, size_t(headBytes));
    bi.biWidth = newW;
    bi.biHeight = newH;
    bi.biSizeImage = DWORD(imageBytes);
    // Goes over the header just copied: width, height and image size change, while the colour
    // table behind it stays, so pixel values keep their meaning.
    std::memcpy(out.data(), &bi, kHeaderBytes);
    const BYTE* src = packed + headBytes;
    BYTE* dst = out.data() + headBytes;

    const BYTE r = GetRValue(background), g = GetGValue(background), b = GetBValue(background);
    BYTE fill[4] = {};
    if (bits == 1) {
        if (background == 0xFFFFFF)
            std::fill(out.begin() + headBytes, out.end(), BYTE(0xFF));
    } else if (bits == 4 || bits == 8) {
        // Only an exact colour match counts, and the first one wins; without one the pixels stay
        // at index 0. With 4 bits, index 3 becomes 0x33, as one byte holds two pixels.
        const BYTE* table = packed + kHeaderBytes;
        for (int64_t i = 0; i < colours; ++i) {
            const BYTE* e = table + 4 * i; // blue, green, red, reserved
            if (e[2] == r && e[1] == g && e[0] == b) {
                const BYTE v = bits == 4 ? BYTE((i & 0xF) | ((i & 0xF) << 4)) : BYTE(i);
                std::fill(out.begin() + headBytes, out.end(), v);
                break;
            }
        }
    } else if (bits == 16) {
        // Pure red gives 31 << 10 = 0x7C00 in the 5-5-5 layout and 31 << 11 = 0xF800 in 5-6-5.
        WORD v = WORD(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        if (bi.biCompression == BI_BITFIELDS && ReadDword(packed + kHeaderBytes + 4 * bi.biClrUsed) != 0x7C00)
            v = WORD(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        fill[0] = BYTE(v);
        fill[1] = BYTE(v >> 8);
    } else {
        fill[0] = b;
        fill[1] = g;
        fill[2] = r;
    }

    const int pixelBytes = bits / 8;
    for (int row = 0; row < newH; ++row) {
        BYTE* dstRow = dst + row * dstStride;
        for (int k = 0; k < newW; ++k) {
            // Works backwards from the target pixel to its source pixel, so the turned image has
            // no holes. After a quarter turn the point (-49, 10) reads source pixel (10, 49).
            const float x = float(k + minX), y = float(row + minY);
            const int64_t sx = int64_t(std::trunc(x * c + y * s));
            const int64_t sy = int64_t(std::trunc(y * c - x * s));
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            if (!inside) {
                // Shallower images got their background from the fill of the whole buffer above.
                if (bits >= 16)
                    std::memcpy(dstRow + k * pixelBytes, fill, size_t(pixelBytes));
                continue;
            }
            const BYTE* srcRow = src + sy * srcStride;
            switch (bits) {
            case 1: {
                // Pixel 0 is the top bit of its byte: sx = 10 is bit 5 of byte 1. The target bit
                // is cleared as well as set, since the background fill may have left it at 1.
                const bool on = (srcRow[sx / 8] >> (7 - sx % 8)) & 1;
                const BYTE mask = BYTE(0x80 >> (k % 8));
                dstRow[k / 8] = on ? BYTE(dstRow[k / 8] | mask) : BYTE(dstRow[k / 8] & ~mask);
                break;
            }
            case 4: {
                const BYTE nibble = (sx % 2 == 0) ? BYTE(srcRow[sx / 2] >> 4) : BYTE(srcRow[sx / 2] & 0xF);
                BYTE& d = dstRow[k / 2];
                d = (k % 2 == 0) ? BYTE((d & 0x0F) | (nibble << 4)) : BYTE((d & 0xF0) | nibble);
                break;
            }
            default:
                std::memcpy(dstRow + k * pixelBytes, srcRow + sx * pixelBytes, size_t(pixelBytes));
                break;
            }
        }
    }
    return out;
}
