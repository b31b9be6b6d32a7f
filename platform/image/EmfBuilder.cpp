/*
 * Puts together an enhanced metafile in memory. RecordBody collects the fields of one record as
 * little-endian bytes; Raw and Lying put a type and a length in front of such a body, append it to
 * one shared byte stream and count it. Finish writes the header from the caller's figures and that
 * count, copies the stream behind it and closes with an end record. It leaves the builder
 * unchanged, so more records can follow and Finish can run again.
 */
#include "platform/image/EmfBuilder.h"

#include "platform/image/EmfPlayer.h"

#include <cstring>

namespace Emf {

namespace {

void Append32(std::vector<uint8_t>& b, uint32_t v)
{
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    b.insert(b.end(), bytes, bytes + 4);
}

void Put32At(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

RecordBody& RecordBody::U32(uint32_t v)
{
    Append32(m_bytes, v);
    return *this;
}

RecordBody& RecordBody::U16(uint16_t v)
{
    m_bytes.push_back(uint8_t(v));
    m_bytes.push_back(uint8_t(v >> 8));
    return *this;
}

RecordBody& RecordBody::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

RecordBody& RecordBody::Bytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
    return *this;
}

RecordBody& RecordBody::Zeros(size_t count)
{
    m_bytes.resize(m_bytes.size() + count, 0);
    return *this;
}

RecordBody& RecordBody::Align()
{
    m_bytes.resize((m_bytes.size() + 3) & ~size_t(3), 0);
    return *this;
}

void RecordBody::Put32(size_t at, uint32_t v)
{
    Put32At(m_bytes, at, v);
}

Builder& Builder::Raw(uint32_t type, const std::vector<uint8_t>& body)
{
    // Rounds up to a multiple of four: a body of 5 bytes takes 8, and the length written is 16, as
    // it includes the type and length fields.
    const size_t padded = (body.size() + 3) & ~size_t(3);
    Append32(m_records, type);
    Append32(m_records, uint32_t(8 + padded));
    m_records.insert(m_records.end(), body.begin(), body.end());
    m_records.resize(m_records.size() + (padded - body.size()), 0);
    ++m_count;
    return *this;
}

Builder& Builder::Lying(uint32_t type, uint32_t statedSize, const std::vector<uint8_t>& body)
{
    Append32(m_records, type);
    Append32(m_records, statedSize);
    m_records.insert(m_records.end(), body.begin(), body.end());
    ++m_count;
    return *this;
}

std::vector<uint8_t> Builder::Finish(const Header& h) const
{
    std::vector<uint8_t> out(kHeaderSize, 0);
    Put32At(out, 0, HEADER);
    Put32At(out, 4, uint32_t(kHeaderSize));
    const LONG fields[8] = {h.bounds.left, h.bounds.top, h.bounds.right, h.bounds.bottom,
                            h.frame.left,  h.frame.top,  h.frame.right,  h.frame.bottom};
    for (int i = 0; i < 8; ++i)
        Put32At(out, 8 + size_t(i) * 4, uint32_t(fields[i]));
    Put32At(out, 40, kSignature);
    Put32At(out, 44, 0x10000);
    // The header and the end record count too, but m_count leaves them out.
    Put32At(out, 52, m_count + 2);
    out[56] = uint8_t(h.handles);
    out[57] = uint8_t(h.handles >> 8);
    Put32At(out, 72, uint32_t(h.device.cx));
    Put32At(out, 76, uint32_t(h.device.cy));
    Put32At(out, 80, uint32_t(h.millimeters.cx));
    Put32At(out, 84, uint32_t(h.millimeters.cy));
    out.insert(out.end(), m_records.begin(), m_records.end());
    // An end record without a palette; its last field repeats its length, 20.
    for (uint32_t v : {uint32_t(END_OF_FILE), 20u, 0u, 16u, 20u})
        Append32(out, v);
    // Filled in last, once the end record is part of the size.
    Put32At(out, 48, uint32_t(out.size()));
    return out;
}

} // namespace Emf
