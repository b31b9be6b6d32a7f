/*
 * Looks up, edits and streams the header of a document file. Pairs live on the heap in an owning
 * array and are searched in order, so the first of several equal keys wins. Serialize handles both
 * directions, and its two branches must keep the same field order.
 */
#include "drawing/model/kvoFileHeader.h"

#include <cstring>

kvoFileHeader::kvoFileHeader() : m_signature("vrel"), m_version(KVO_VERSION_CURRENT) {}

const char* kvoFileHeader::GetValue(const char* key) const
{
    for (const kvoHeaderPair* pair : m_pairs)
        if (pair && pair->key.Compare(key) == 0)
            return pair->value.GetString();
    return nullptr;
}

void kvoFileHeader::SetValue(const char* key, const char* value)
{
    for (kvoHeaderPair* pair : m_pairs) {
        if (pair && pair->key.Compare(key) == 0) {
            pair->value = value;
            return;
        }
    }
    AddValue(key, value);
}

void kvoFileHeader::AddValue(const char* key, const char* value)
{
    m_pairs.Add(new kvoHeaderPair{CString(key), CString(value)});
}

void kvoFileHeader::RemoveGuideValues()
{
    // Walks backwards because a removal shifts the later pairs down; going forwards, the second of
    // two adjacent Guide pairs would be skipped.
    for (int i = m_pairs.GetCount() - 1; i >= 0; --i) {
        kvoHeaderPair* pair = m_pairs.GetAt(i);
        if (pair && pair->key.Left(5) == "Guide")
            m_pairs.Remove(pair, TRUE);
    }
}

int kvoFileHeader::GetApplicationFlag() const
{
    int32_t flag;
    // Block A is a plain byte array, so memcpy avoids an unaligned or wrongly typed access.
    std::memcpy(&flag, m_blockA, sizeof flag);
    return flag;
}

void kvoFileHeader::SetApplicationFlag(int flag)
{
    const int32_t v = flag;
    std::memcpy(m_blockA, &v, sizeof v);
}

void kvoFileHeader::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_signature << int32_t(m_version) << int32_t(m_pageCount);
        ar.Write(m_blockA, kBlockASize);
        ar.Write(m_blockB, kBlockBSize);
        ar.Flush();
        ar << int32_t(m_pairs.GetCount());
        for (const kvoHeaderPair* pair : m_pairs) {
            ar << pair->key << pair->value;
            ar.Flush();
        }
        return;
    }

    int32_t version = 0, pages = 0;
    ar >> m_signature >> version >> pages;
    m_version = version;
    m_pageCount = pages;
    // By now signature, version and page count are replaced, while the blocks and pairs still hold
    // their former contents.
    if (!IsValidSignature())
        return;
    ar.ReadExact(m_blockA, kBlockASize);
    ar.ReadExact(m_blockB, kBlockBSize);
    ar.Flush();
    m_pairs.RemoveAll(TRUE);
    int32_t count = 0;
    ar >> count;
    // The bound below uses the CFile's own position, so the archive must not be holding bytes read
    // ahead of it.
    ar.Flush();
    // Each pair takes at least its two one-byte length prefixes.
    CFile* file = ar.GetFile();
    const ULONGLONG left = file->GetLength() > file->GetPosition() ? file->GetLength() - file->GetPosition() : 0;
    // With 10 bytes left, 5 pairs pass and 6 are refused, since they need at least 12. The 64-bit
    // product cannot overflow for a positive count.
    if (count < 0 || ULONGLONG(count) * 2 > left)
        throw CArchiveException(CArchiveException::badIndex, file->GetFilePath());
    for (int32_t i = 0; i < count; ++i) {
        auto* pair = new kvoHeaderPair;
        try {
            ar >> pair->key >> pair->value;
        } catch (...) {
            // The pair is not in the owning array yet, so it must be freed here; pairs already
            // added stay.
            delete pair;
            throw;
        }
        ar.Flush();
        m_pairs.Add(pair);
    }
}
