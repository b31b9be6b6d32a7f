/*
 * Moves bytes between callers and a CFile through one buffer, in the single direction fixed at
 * construction. Typed values and strings all pass through Write or ReadExact, so the buffering
 * lives in one place. When storing, m_cur counts bytes waiting to be written; when loading, the
 * unread bytes lie between m_cur and m_max. While a loading archive holds read-ahead, the file's
 * own position is ahead of what callers have consumed, so call Flush or Close before using the
 * file directly.
 */
#include "platform/io/CArchive.h"

#include "platform/text/Cp932.h"

#include <bit>
#include <cstring>

CString CArchiveException::GetErrorMessage() const
{
    if (m_cause == endOfFile)
        return "ファイルの終わりを超えて読み込もうとしました。"_sj;
    return "ファイルの形式が正しくありません。"_sj;
}

// A requested size below 16, including zero or a negative one, gives a 16-byte buffer.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buf(size_t(bufferSize > 16 ? bufferSize : 16))
{
}

CArchive::~CArchive()
{
    // Only a storing archive flushes here. A loading one leaves the file position after its
    // read-ahead unless Flush or Close was called.
    if (m_mode == store && m_file) {
        try {
            Flush();
        } catch (const CException&) {
        }
    }
}

void CArchive::Flush()
{
    if (!m_file)
        return;
    if (m_mode == store) {
        if (m_cur > 0) {
            // The count is cleared before the write, so if Write throws, the destructor's Flush
            // does not send the same bytes again.
            size_t n = m_cur;
            m_cur = 0;
            m_file->Write(m_buf.data(), UINT(n));
        }
    } else if (m_max > m_cur) {
        // Give back what was read ahead.
        m_file->Seek(-LONGLONG(m_max - m_cur), CFile::current);
        m_cur = m_max = 0;
    } else {
        m_cur = m_max = 0;
    }
}

void CArchive::Close()
{
    // Must run while m_file is still set. If it throws, the archive stays attached to the file.
    Flush();
    m_file = nullptr;
}

// Drops pending bytes unwritten; with m_file null the destructor has nothing left to flush.
void CArchive::Abort()
{
    m_cur = m_max = 0;
    m_file = nullptr;
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (m_mode != store)
        throw CArchiveException(CArchiveException::readOnly);
    const BYTE* p = static_cast<const BYTE*>(buffer);
    if (count >= m_buf.size()) {
        // Held bytes must go out first, or the large block would land ahead of them in the file.
        Flush();
        m_file->Write(p, count);
        return;
    }
    // count is below the buffer size here, so it fits once the buffer is empty: with 4096 bytes,
    // 4000 held and 200 arriving, the 4000 are written and the 200 start at offset 0.
    if (m_cur + count > m_buf.size())
        Flush();
    std::memcpy(m_buf.data() + m_cur, p, count);
    m_cur += count;
}

void CArchive::fillBuffer()
{
    m_cur = m_max = 0;
    m_max = m_file->Read(m_buf.data(), UINT(m_buf.size()));
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (m_mode != load)
        throw CArchiveException(CArchiveException::writeOnly);
    BYTE* p = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_cur == m_max) {
            // Large reads go straight to the file.
            if (count - done >= m_buf.size()) {
                m_cur = m_max = 0;
                // CFile::Read keeps going until the count is met or the file ends, so one call
                // settles the rest.
                UINT n = m_file->Read(p + done, count - done);
                done += n;
                break;
            }
            fillBuffer();
            // An empty refill means end of file; the caller gets the short count.
            if (m_max == 0)
                break;
        }
        size_t n = std::min<size_t>(count - done, m_max - m_cur);
        std::memcpy(p + done, m_buf.data() + m_cur, n);
        m_cur += n;
        done += UINT(n);
    }
    return done;
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        throw CArchiveException(CArchiveException::endOfFile, m_file ? m_file->GetFilePath() : CString());
}

// Builds the value from the highest byte down, so host byte order does not matter: bytes 34 12
// give 0x12, then 0x1234. n may be at most 8.
uint64_t CArchive::getLE(int n)
{
    BYTE b[8];
    ReadExact(b, UINT(n));
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

CArchive& CArchive::operator<<(float v) { return putLE(std::bit_cast<uint32_t>(v)); }
CArchive& CArchive::operator<<(double v) { return putLE(std::bit_cast<uint64_t>(v)); }

CArchive& CArchive::operator>>(float& v)
{
    v = std::bit_cast<float>(uint32_t(getLE(4)));
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    v = std::bit_cast<double>(getLE(8));
    return *this;
}

void CArchive::WriteString(const CString& s)
{
    const uint32_t len = uint32_t(s.GetLength());
    // Length 254 is written as FE, 255 as FF FF 00. Length 0xFFFE already takes the DWORD form,
    // because as a WORD it would read back as the wide-string marker.
    if (len < 0xFF) {
        *this << BYTE(len);
    } else if (len < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(len);
    } else {
        *this << BYTE(0xFF) << WORD(0xFFFF) << len;
    }
    Write(s.GetString(), len);
}

ULONGLONG CArchive::remainingBytes()
{
    ULONGLONG fileLeft = 0;
    ULONGLONG len = m_file->GetLength(), pos = m_file->GetPosition();
    if (len > pos)
        fileLeft = len - pos;
    // Read-ahead bytes are already behind the file position, so they are added back: at the end of
    // a 1000-byte file with 600 unread in the buffer, the result is 600.
    return fileLeft + (m_max - m_cur);
}

CString CArchive::ReadCString()
{
    bool wide = false;
    uint64_t len = 0;
    // Goes round again only after a wide marker: FF FE FF 03 sets wide, then reads 03 as the
    // length.
    for (;;) {
        BYTE b;
        *this >> b;
        if (b < 0xFF) {
            len = b;
            break;
        }
        WORD w;
        *this >> w;
        if (w == 0xFFFE) {
            // Wide-string marker: the real prefix follows.
            wide = true;
            continue;
        }
        if (w < 0xFFFF) {
            len = w;
            break;
        }
        uint32_t d;
        *this >> d;
        len = d;
        break;
    }
    // A wide length counts 16-bit units, so 3 means 6 bytes.
    const uint64_t bytes = wide ? len * 2 : len;
    // A damaged length must not make us allocate what the file cannot hold.
    if (bytes > remainingBytes())
        throw CArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
    std::string data(size_t(bytes), '\0');
    ReadExact(data.data(), UINT(bytes));
    if (!wide)
        return CString(std::move(data));
    std::u16string u(size_t(len), u'\0');
    // Units are stored low byte first: 42 30 becomes 0x3042. The BYTE casts stop a negative char
    // from spreading its sign into the upper bits.
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = char16_t(BYTE(data[2 * i]) | (BYTE(data[2 * i + 1]) << 8));
    return CString(Utf16ToCp932(u));
}
