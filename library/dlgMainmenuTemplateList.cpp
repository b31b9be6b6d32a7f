#include "library/dlgMainmenuTemplateList.h"

#include "library/qelDocumentPreview.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDibImage.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

BOOL IsTemplateName(const CString& name)
{
    if (name.GetLength() < 4 || name[0] == '.')
        return FALSE;
    CString ext = name.Right(4);
    ext.MakeUpper();
    return ext == ".KZB" || ext == ".WQZ";
}

} // namespace

dlgMainmenuTemplateList::dlgMainmenuTemplateList(Reader reader, Wake wake)
    : m_reader(reader ? std::move(reader) : Reader(&ReadThumbnail)), m_wake(std::move(wake))
{
}

dlgMainmenuTemplateList::~dlgMainmenuTemplateList()
{
    StopThumbnailWorker();
}

std::unique_ptr<CDibImage> dlgMainmenuTemplateList::ReadThumbnail(const CString& path)
{
    return qelDocumentPreview::ReadFileThumbnail(path, nullptr);
}

BOOL dlgMainmenuTemplateList::BuildTemplateList(const char* folder, const CBaseImage* placeholder)
{
    if (!folder)
        return FALSE;
    Clear();
    CString base(folder);
    if (base.IsEmpty() || base[base.GetLength() - 1] != '/')
        base += "/";
    std::vector<CString> names = ListFolderFiles(base);
    names.erase(std::remove_if(names.begin(), names.end(), [](const CString& n) { return !IsTemplateName(n); }),
                names.end());
    if (names.empty())
        return FALSE;
    for (const CString& name : names)
        m_paths.push_back(base + name);
    std::sort(m_paths.begin(), m_paths.end(),
              [](const CString& a, const CString& b) { return std::strcmp(a.GetString(), b.GetString()) < 0; });
    m_thumbnails.resize(m_paths.size());
    m_marks.assign(m_paths.size(), kPlaceholder);
    if (placeholder)
        m_placeholder.reset(placeholder->Clone());
    return TRUE;
}

BOOL dlgMainmenuTemplateList::HasTemplates(const char* folder)
{
    if (!folder || !*folder)
        return FALSE;
    CString base(folder);
    if (base[base.GetLength() - 1] != '/')
        base += "/";
    const std::vector<CString> names = ListFolderFiles(base);
    return std::any_of(names.begin(), names.end(), [](const CString& n) { return IsTemplateName(n); });
}

void dlgMainmenuTemplateList::Clear()
{
    StopThumbnailWorker();
    m_paths.clear();
    m_thumbnails.clear();
    m_marks.clear();
    m_placeholder.reset();
}

CBaseImage* dlgMainmenuTemplateList::GetThumbnail(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    CBaseImage* own = m_thumbnails[size_t(i)].get();
    return own ? own : m_placeholder.get();
}

int dlgMainmenuTemplateList::FindStringIndex(const char* path) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_paths[size_t(i)] == path)
            return i;
    return -1;
}

BOOL dlgMainmenuTemplateList::StartNextThumbnail(int from)
{
    StopThumbnailWorker();
    int next = -1;
    for (int i = std::max(from, 0); i < GetCount() && next < 0; ++i)
        if (m_marks[size_t(i)] == kPlaceholder)
            next = i;
    if (next < 0)
        return FALSE;
    StartThumbnail(next);
    return TRUE;
}

void dlgMainmenuTemplateList::StartThumbnail(int i)
{
    StopThumbnailWorker();
    if (i < 0 || i >= GetCount())
        return;
    m_strLoadingPath = m_paths[size_t(i)];
    m_delivered.store(nullptr, std::memory_order_relaxed);
    m_bRunning = TRUE;
    m_worker = std::thread(&dlgMainmenuTemplateList::Work, this);
}

void dlgMainmenuTemplateList::Work()
{
    const CString path = m_strLoadingPath;
    auto result = std::make_unique<Result>();
    // A file that throws is one without a picture; nothing may leave a
    // thread, or the whole program ends.
    try {
        if (!path.IsEmpty())
            result->picture = m_reader(path);
    } catch (...) {
        result->picture.reset();
    }
    m_delivered.store(result.release(), std::memory_order_release);
    if (m_wake)
        m_wake();
}

void dlgMainmenuTemplateList::StopThumbnailWorker()
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_bRunning)
        delete m_delivered.exchange(nullptr, std::memory_order_acquire);
    m_bRunning = FALSE;
}

int dlgMainmenuTemplateList::TakeOverThumbnail()
{
    if (!m_bRunning)
        return -1;
    std::unique_ptr<Result> result(m_delivered.exchange(nullptr, std::memory_order_acquire));
    if (!result)
        return -1;
    // The worker may still be on its way out after the store.
    if (m_worker.joinable())
        m_worker.join();
    m_bRunning = FALSE;
    const int i = FindStringIndex(m_strLoadingPath);
    if (i < 0)
        return -1;
    if (result->picture) {
        m_thumbnails[size_t(i)] = std::move(result->picture);
        m_marks[size_t(i)] = kLoaded;
    } else {
        m_marks[size_t(i)] = kFailed;
    }
    return i;
}
