#include "platform/io/Gzip.h"

#include "platform/io/FreshPages.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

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

namespace {

// Every member in turn (trailing zero bytes, padding some writers leave, end
// the file), the output going where room (have) says: a pointer and how
// many bytes fit there, or no room to give up. have counts what came out.
// Without check the checksums are neither made nor compared.
template <typename Room>
bool InflateMembers(const BYTE* data, size_t size, size_t limit, size_t& have, Room&& room, bool check = true)
{
    if (!data || size == 0)
        return false;
    have = 0;
    size_t pos = 0;
    while (pos < size) {
        if (data[pos] != 0x1F) {
            if (std::all_of(data + pos, data + size, [](BYTE b) { return b == 0; }) && have > 0)
                break;
            return false;
        }
        z_stream z{};
        if (inflateInit2(&z, 15 + 16) != Z_OK)
            return false;
        if (!check)
            inflateValidate(&z, 0);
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
            const auto [at, fits] = room(have);
            if (!fits) {
                inflateEnd(&z);
                return false; // more than limit
            }
            z.next_out = at;
            z.avail_out = uInt(std::min(fits, kPiece));
            const uInt before = z.avail_out;
            rc = inflate(&z, Z_NO_FLUSH);
            have += before - z.avail_out;
            if ((rc != Z_OK && rc != Z_STREAM_END) || have > limit) {
                inflateEnd(&z);
                return false;
            }
        }
        // What the member did not use starts the next one.
        pos -= z.avail_in;
        inflateEnd(&z);
    }
    return true;
}

} // namespace

bool Decompress(const BYTE* data, size_t size, std::vector<BYTE>& out, size_t limit, size_t expected)
{
    // Unpacked straight into the result, which grows only when the data
    // unpacks to more than expected; one byte beyond limit shows the excess.
    const size_t cap = limit == SIZE_MAX ? limit : limit + 1;
    std::vector<BYTE> result;
    auto room = [&](size_t have) -> std::pair<BYTE*, size_t> {
        if (have == result.size()) {
            const size_t want = std::min(cap, result.empty() ? std::max<size_t>(expected + 1, 65536)
                                                             : result.size() * 2);
            if (want <= result.size())
                return {nullptr, 0};
            if (result.empty()) {
                result.reserve(want);
                PrepareFreshPages(result.data(), want);
            }
            result.resize(want);
        }
        return {result.data() + have, result.size() - have};
    };
    size_t have = 0;
    if (!InflateMembers(data, size, limit, have, room))
        return false;
    result.resize(have);
    if (result.capacity() - have > have / 8 + 4096)
        result.shrink_to_fit();
    out = std::move(result);
    return true;
}

bool Stream(const BYTE* data, size_t size, size_t limit, size_t piece, const std::function<bool(const BYTE*, size_t)>& take,
            bool check)
{
    std::vector<BYTE> buffer(std::max<size_t>(piece, 1));
    size_t handed = 0; // bytes before the buffer's first
    bool stopped = false;
    auto room = [&](size_t have) -> std::pair<BYTE*, size_t> {
        if (have - handed == buffer.size()) {
            if (!take(buffer.data(), buffer.size())) {
                stopped = true;
                return {nullptr, 0};
            }
            handed = have;
        }
        return {buffer.data() + (have - handed), buffer.size() - (have - handed)};
    };
    size_t have = 0;
    if (!InflateMembers(data, size, limit, have, room, check))
        return false;
    return !stopped && (have == handed || take(buffer.data(), have - handed));
}

bool Measure(const BYTE* data, size_t size, size_t limit, std::vector<BYTE>& head, size_t headCount, size_t& total)
{
    // The head is kept, the rest passes through one small buffer: nothing
    // of the size of the unpacked data is touched.
    std::vector<BYTE> first(headCount);
    // Never read, so never cleared: a document checks thousands of pictures.
    constexpr size_t kScratch = size_t(64) << 10;
    const std::unique_ptr<BYTE[]> scratch(new BYTE[kScratch]);
    auto room = [&](size_t have) -> std::pair<BYTE*, size_t> {
        if (have < headCount)
            return {first.data() + have, headCount - have};
        return {scratch.get(), kScratch};
    };
    size_t have = 0;
    if (!InflateMembers(data, size, limit, have, room))
        return false;
    first.resize(std::min(have, headCount));
    head = std::move(first);
    total = have;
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
