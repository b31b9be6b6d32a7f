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
    // Only the program's own reader is known to be safe on several threads.
    auto* const plain = m_reader.target<std::unique_ptr<CDibImage> (*)(const CString&)>();
    m_bDefaultReader = plain && *plain == &ReadThumbnail;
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
    m_ahead.assign(m_paths.size(), Ahead::None);
    m_aheadPictures.resize(m_paths.size());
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
    m_ahead.clear();
    m_aheadPictures.clear();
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
    StopWorker();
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
    StopWorker();
    if (i < 0 || i >= GetCount())
        return;
    m_strLoadingPath = m_paths[size_t(i)];
    m_nLoadingIndex = i;
    StartReadAhead();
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
            result->picture = ReadEntry(m_nLoadingIndex, path);
    } catch (...) {
        result->picture.reset();
    }
    m_delivered.store(result.release(), std::memory_order_release);
    if (m_wake)
        m_wake();
}

std::unique_ptr<CDibImage> dlgMainmenuTemplateList::ReadEntry(int i, const CString& path)
{
    if (m_aheadThreads.empty() || i < 0 || size_t(i) >= m_ahead.size())
        return m_reader(path);
    std::unique_lock<std::mutex> hold(m_aheadLock);
    // A file being read ahead is waited for, not read a second time.
    m_aheadDone.wait(hold, [&] { return m_ahead[size_t(i)] != Ahead::Reading; });
    const Ahead state = m_ahead[size_t(i)];
    m_ahead[size_t(i)] = Ahead::Taken;
    if (state == Ahead::Read)
        return std::move(m_aheadPictures[size_t(i)]);
    hold.unlock();
    // Drawing stays with this one worker: the drawing library's state is
    // shared by every document.
    if (state == Ahead::Draw)
        return qelDocumentPreview::DrawOldThumbnail(path, nullptr);
    return m_reader(path);
}

void dlgMainmenuTemplateList::StartReadAhead()
{
    if (!m_bDefaultReader || m_nReadAhead <= 0 || m_ahead.size() != m_paths.size())
        return;
    {
        const std::lock_guard<std::mutex> hold(m_aheadLock);
        m_aheadFrom = m_nLoadingIndex + 1;
        m_bAheadStop = false;
    }
    m_aheadWork.notify_all();
    while (int(m_aheadThreads.size()) < m_nReadAhead)
        m_aheadThreads.emplace_back(&dlgMainmenuTemplateList::ReadAheadLoop, this);
}

void dlgMainmenuTemplateList::StopReadAhead()
{
    if (m_aheadThreads.empty())
        return;
    {
        const std::lock_guard<std::mutex> hold(m_aheadLock);
        m_bAheadStop = true;
    }
    m_aheadWork.notify_all();
    // Each thread finishes the file it reads first.
    for (std::thread& thread : m_aheadThreads)
        thread.join();
    m_aheadThreads.clear();
}

void dlgMainmenuTemplateList::ReadAheadLoop()
{
    for (;;) {
        size_t j = 0;
        {
            std::unique_lock<std::mutex> hold(m_aheadLock);
            // The first entry from the one after the worker's on that nobody
            // has taken up; earlier ones wait until the worker goes there.
            auto found = [&] {
                for (j = size_t(std::max(m_aheadFrom, 0)); j < m_ahead.size(); ++j)
                    if (m_ahead[j] == Ahead::None)
                        return true;
                return false;
            };
            m_aheadWork.wait(hold, [&] { return m_bAheadStop || found(); });
            if (m_bAheadStop)
                return;
            m_ahead[j] = Ahead::Reading;
        }
        std::unique_ptr<CDibImage> picture;
        BOOL needsDrawing = FALSE;
        try {
            picture = qelDocumentPreview::ReadStoredThumbnail(m_paths[j], nullptr, &needsDrawing);
        } catch (...) {
            picture.reset();
            needsDrawing = FALSE;
        }
        {
            const std::lock_guard<std::mutex> hold(m_aheadLock);
            m_aheadPictures[j] = std::move(picture);
            m_ahead[j] = needsDrawing ? Ahead::Draw : Ahead::Read;
        }
        m_aheadDone.notify_all();
    }
}

void dlgMainmenuTemplateList::StopWorker()
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_bRunning)
        delete m_delivered.exchange(nullptr, std::memory_order_acquire);
    m_bRunning = FALSE;
}

void dlgMainmenuTemplateList::StopThumbnailWorker()
{
    StopWorker();
    StopReadAhead();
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
