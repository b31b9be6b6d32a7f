#pragma once

// The head of a document file: signature, format version, live page count,
// two fixed blocks and the document's key/value properties. Readers and
// writers of every record are handed the header to consult its version.

#include "platform/base/qelOwnedPtrArray.h"
#include "platform/io/CArchive.h"
#include "platform/text/CString.h"

class kvoDocument;

// Format versions that gate record fields.
constexpr int KVO_VERSION_COLOURS = 91000;      // text and banner colours
constexpr int KVO_VERSION_CLIPBOARD = 91100;    // clipboard data and older files
constexpr int KVO_VERSION_IMAGE_POOL = 91200;   // image pool present
constexpr int KVO_VERSION_POOL_GZIP = 91300;    // compressed pool items
constexpr int KVO_VERSION_THUMBNAIL = 91400;    // document thumbnail present
constexpr int KVO_VERSION_CURRENT = 91530;      // what this program writes

struct kvoHeaderPair {
    CString key;
    CString value;
};

class kvoFileHeader {
public:
    static constexpr int kBlockASize = 40;
    static constexpr int kBlockBSize = 65;

    kvoFileHeader();

    BOOL IsValidSignature() const { return m_signature == "vrel"; }
    // The value of the first pair with that key (compared exactly), NULL for none.
    const char* GetValue(const char* key) const;
    // Replaces the first pair's value, or appends a pair.
    void SetValue(const char* key, const char* value);
    // Appends a pair without looking for an existing key.
    void AddValue(const char* key, const char* value);
    // Deletes every pair whose key begins with "Guide" (case as written).
    void RemoveGuideValues();
    void RemoveAllValues() { m_pairs.RemoveAll(TRUE); }

    // The header fields of the "Contents" stream. Loading a header whose
    // signature is not "vrel" reads only signature, version and page count.
    // A damaged pair count throws CArchiveException before anything is made.
    void Serialize(CArchive& ar);

    const CString& GetSignature() const { return m_signature; }
    int GetVersion() const { return m_version; }
    void SetVersion(int version) { m_version = version; }
    int GetPageCount() const { return m_pageCount; }
    void SetPageCount(int count) { m_pageCount = count; }
    // The first int32 of block A: the application document's own flag.
    int GetApplicationFlag() const;
    void SetApplicationFlag(int flag);
    BYTE* GetBlockA() { return m_blockA; }
    BYTE* GetBlockB() { return m_blockB; }
    int GetPairCount() const { return m_pairs.GetCount(); }
    const kvoHeaderPair* GetPair(int i) const { return m_pairs.GetAt(i); }
    kvoDocument* GetDocument() const { return m_document; }
    void SetDocument(kvoDocument* doc) { m_document = doc; }

private:
    CString m_signature;
    int m_version;
    int m_pageCount = 0;
    BYTE m_blockA[kBlockASize] = {};
    BYTE m_blockB[kBlockBSize] = {};
    qelOwnedPtrArray<kvoHeaderPair> m_pairs;
    kvoDocument* m_document = nullptr;
};

// The version a record reader or writer goes by: the header's, or the
// current format's when there is no header (object files made in memory).
inline int HeaderVersion(const kvoFileHeader* header)
{
    return header ? header->GetVersion() : KVO_VERSION_CURRENT;
}

// Sets the header's version for as long as it lives, then puts the old one
// back (groups write banners in the current form, the clipboard writes 91100).
class kvoScopedHeaderVersion {
public:
    kvoScopedHeaderVersion(kvoFileHeader* header, int version)
        : m_header(header), m_saved(header ? header->GetVersion() : 0)
    {
        if (m_header)
            m_header->SetVersion(version);
    }
    ~kvoScopedHeaderVersion()
    {
        if (m_header)
            m_header->SetVersion(m_saved);
    }
    kvoScopedHeaderVersion(const kvoScopedHeaderVersion&) = delete;
    kvoScopedHeaderVersion& operator=(const kvoScopedHeaderVersion&) = delete;

private:
    kvoFileHeader* m_header;
    int m_saved;
};
