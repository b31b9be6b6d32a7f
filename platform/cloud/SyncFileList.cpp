/*
 * Gives out the entries of a synchronisation's file list by index. GetFileName and GetConflict
 * look their entry up through at and write to the caller's variables only when it exists;
 * GetFileState and GetLastResult name the wanted member to copyField.
 */
#include "platform/cloud/SyncFileList.h"

const SyncFileEntry* SyncFileList::at(int index) const
{
    // The pointer leads into m_entries, so it holds only while that vector stays unchanged.
    return index >= 0 && size_t(index) < m_entries.size() ? &m_entries[size_t(index)] : nullptr;
}

HRESULT SyncFileList::GetCount(int* count) const
{
    *count = int(m_entries.size());
    return S_OK;
}

HRESULT SyncFileList::GetFileName(int index, CStringW* name) const
{
    const SyncFileEntry* e = at(index);
    if (!e)
        return E_INVALIDARG;
    *name = CStringW::FromUtf8(e->name);
    return S_OK;
}

HRESULT SyncFileList::GetFileState(int index, int* state) const
{
    return copyField(index, &SyncFileEntry::state, state);
}

HRESULT SyncFileList::GetLastResult(int index, HRESULT* result) const
{
    return copyField(index, &SyncFileEntry::result, result);
}

HRESULT SyncFileList::GetConflict(int index, int* conflict, int* revision) const
{
    const SyncFileEntry* e = at(index);
    if (!e)
        return E_INVALIDARG;
    *conflict = e->conflict;
    *revision = e->revision;
    return S_OK;
}
