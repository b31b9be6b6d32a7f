#pragma once

// Writes enhanced metafiles record by record: the pictures we make from
// other vector formats at load, which the player then draws like any
// metafile, and the fixtures of the tests.

#include "platform/base/Geometry.h"

#include <cstdint>
#include <vector>

namespace Emf {

// The fields of one record, little-endian as the format wants them.
class RecordBody {
public:
    RecordBody& U32(uint32_t v);
    RecordBody& I32(int32_t v) { return U32(uint32_t(v)); }
    RecordBody& U16(uint16_t v);
    RecordBody& F32(float v);
    RecordBody& Rect(const RECT& r) { return I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }
    RecordBody& Bytes(const void* data, size_t size);
    RecordBody& Zeros(size_t count);
    // Pads to a multiple of four bytes, as every record ends.
    RecordBody& Align();
    void Put32(size_t at, uint32_t v);
    void Clear() { m_bytes.clear(); }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class Builder {
public:
    // Appends a record; the body is padded to four bytes.
    Builder& Raw(uint32_t type, const std::vector<uint8_t>& body);
    Builder& Raw(uint32_t type, const RecordBody& body) { return Raw(type, body.Data()); }
    // A record whose stated length is not what it holds (for tests of the
    // player's checks).
    Builder& Lying(uint32_t type, uint32_t statedSize, const std::vector<uint8_t>& body);

    uint32_t Records() const { return m_count; }
    size_t Size() const { return m_records.size(); }

    struct Header {
        RECT bounds{};       // reference-device pixels, inclusive
        RECT frame{};        // 0.01 mm, inclusive
        uint16_t handles = 1; // object-table entries, entry 0 reserved
        SIZE device{};       // reference device in pixels
        SIZE millimeters{};  // and in millimetres
    };
    // The header, the records so far and the end record.
    std::vector<uint8_t> Finish(const Header& header) const;

private:
    std::vector<uint8_t> m_records;
    uint32_t m_count = 0;
};

} // namespace Emf
