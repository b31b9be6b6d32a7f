#pragma once

// The in-memory list of pictures the application loads at start-up for the
// texture and pattern fills: each item holds an id, a name, a file path and
// the loaded picture, which it keeps until the list goes.

#include "platform/base/qelOwnedPtrArray.h"
#include "platform/text/CString.h"

class CBaseImage;

class _kvoImageListItem {
public:
    // Loads the picture from path; an item whose picture cannot be read
    // keeps none.
    _kvoImageListItem(int id, const char* name, const char* path);
    _kvoImageListItem(const _kvoImageListItem&) = delete;
    _kvoImageListItem& operator=(const _kvoImageListItem&) = delete;
    virtual ~_kvoImageListItem();

    int GetId() const { return m_nId; }
    // NULL when the file could not be read.
    CBaseImage* GetImage() const { return m_pImage; }
    const CString& GetName() const { return m_strName; }
    const CString& GetPath() const { return m_strPath; }

private:
    CBaseImage* m_pImage = nullptr;
    int m_nId = 0;
    CString m_strName;
    CString m_strPath;
};

class kvoImageList {
public:
    kvoImageList() = default;
    kvoImageList(const kvoImageList&) = delete;
    kvoImageList& operator=(const kvoImageList&) = delete;
    virtual ~kvoImageList();

    // NULL outside 0 .. count - 1.
    _kvoImageListItem* GetAt(int i) const;
    int GetCount() const { return m_items.GetCount(); }
    // The list takes the item.
    void Add(_kvoImageListItem* item);
    // By path, byte by byte as the code page stores it (upper case before
    // lower case); items of equal paths keep their order.
    void Sort();

private:
    qelOwnedPtrArray<_kvoImageListItem> m_items{TRUE};
};

// Reads an index file (folder, a backslash, indexName, one "name/file" a line) into
// list: the last slash of a line (not a double-byte character's trail byte,
// not its first character) parts the display name from the picture's file in
// the same folder; other lines are skipped. Ids count the accepted lines
// from 1. FALSE, with nothing added, when the file cannot be read.
BOOL LoadIndexFile(const char* folder, kvoImageList* list, const char* indexName);
