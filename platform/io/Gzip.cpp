#include "platform/io/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace Gzip {

namespace {

// zlib counts in uInt; larger buffers go through in pieces.
constexpr size_t kPiece = size_t(1) << 30;

} // namespace

bool Compress(const BYTE* data, size_t size, std::vector<BYTE>& out)
{
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<BYTE> result(deflateBound(&z, uLong(std::min(size, kPiece))) + 64);
    size_t done = 0, written = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && done < size) {
            const size_t n = std::min(size - done, kPiece);
            z.next_in = const_cast<Bytef*>(data + done);
            z.avail_in = uInt(n);
            done += n;
        }
        if (written == result.size())
            result.resize(result.size() * 2);
        z.next_out = result.data() + written;
        z.avail_out = uInt(std::min(result.size() - written, kPiece));
        const uInt before = z.avail_out;
        rc = deflate(&z, done == size ? Z_FINISH : Z_NO_FLUSH);
        written += before - z.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&z);
            return false;
        }
    }
    deflateEnd(&z);
    result.resize(written);
    out = std::move(result);
    return true;
}

bool Decompress(const BYTE* data, size_t size, std::vector<BYTE>& out, size_t limit)
{
    if (!data || size == 0)
        return false;
    std::vector<BYTE> result;
    size_t pos = 0;
    // Every member; trailing zero bytes (padding some writers leave) end the file.
    while (pos < size) {
        if (data[pos] != 0x1F) {
            if (std::all_of(data + pos, data + size, [](BYTE b) { return b == 0; }) && !result.empty())
                break;
            return false;
        }
        z_stream z{};
        if (inflateInit2(&z, 15 + 16) != Z_OK)
            return false;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0) {
                if (pos >= size) {
                    inflateEnd(&z);
                    return false; // the member ends early
                }
                const size_t n = std::min(size - pos, kPiece);
                z.next_in = const_cast<Bytef*>(data + pos);
                z.avail_in = uInt(n);
                pos += n;
            }
            BYTE buffer[65536];
            z.next_out = buffer;
            z.avail_out = sizeof(buffer);
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                inflateEnd(&z);
                return false;
            }
            const size_t got = sizeof(buffer) - z.avail_out;
            if (result.size() + got > limit) {
                inflateEnd(&z);
                return false;
            }
            result.insert(result.end(), buffer, buffer + got);
        }
        // What the member did not use starts the next one.
        pos -= z.avail_in;
        inflateEnd(&z);
    }
    out = std::move(result);
    return true;
}

bool DecompressHead(const BYTE* data, size_t size, std::vector<BYTE>& out, size_t count)
{
    if (!data || size == 0 || data[0] != 0x1F)
        return false;
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        return false;
    std::vector<BYTE> result(count);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(std::min(size, kPiece));
    z.next_out = result.data();
    z.avail_out = uInt(count);
    size_t pos = z.avail_in;
    int rc = Z_OK;
    while (z.avail_out > 0 && rc == Z_OK) {
        if (z.avail_in == 0) {
            if (pos >= size)
                break;
            const size_t n = std::min(size - pos, kPiece);
            z.next_in = const_cast<Bytef*>(data + pos);
            z.avail_in = uInt(n);
            pos += n;
        }
        rc = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    if (rc != Z_OK && rc != Z_STREAM_END)
        return false;
    result.resize(count - z.avail_out);
    out = std::move(result);
    return true;
}

} // namespace Gzip
