#pragma once

// The file list a synchronisation answers with, over plain entries: the
// component's own runs and the scripted stand-in of the tests make it alike.

#include "platform/cloud/ISynchronizer.h"

#include <string>
#include <vector>

struct SyncFileEntry {
    std::string name; // UTF-8
    int state = SYNC_STATE_UNCHANGED;
    HRESULT result = S_OK;
    int conflict = SYNC_CONFLICT_NONE;
    int revision = 0;
};

class SyncFileList : public ISyncFileList {
public:
    explicit SyncFileList(std::vector<SyncFileEntry> entries) : m_entries(std::move(entries)) {}
    HRESULT GetCount(int* count) const override;
    HRESULT GetFileName(int index, CStringW* name) const override;
    HRESULT GetFileState(int index, int* state) const override;
    HRESULT GetLastResult(int index, HRESULT* result) const override;
    HRESULT GetConflict(int index, int* conflict, int* revision) const override;

private:
    const SyncFileEntry* at(int index) const;
    template <class T>
    HRESULT copyField(int index, T SyncFileEntry::*field, T* out) const
    {
        const SyncFileEntry* e = at(index);
        if (!e)
            return E_INVALIDARG;
        *out = e->*field;
        return S_OK;
    }
    std::vector<SyncFileEntry> m_entries;
};
