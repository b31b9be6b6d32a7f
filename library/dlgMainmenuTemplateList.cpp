/*
 * Keeps a sorted list of template files and has worker threads read their thumbnails. Paths,
 * thumbnails and marks are parallel arrays with one index, and the workers never touch them. Each
 * worker gets its own Reading with a copy of the path, leaves its result in that Reading's atomic
 * pointer and calls the wake function. The owner then calls TakeOverThumbnail to move the result
 * into the arrays, which also frees a place for StartNextThumbnail.
 */
#include "library/dlgMainmenuTemplateList.h"

#include "library/qelDocumentPreview.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDibImage.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// Case does not matter: "a.kzb" is compared as ".KZB". Names that start with a dot are refused, so
// a bare ".kzb" is no template.
BOOL IsTemplateName(const CString& name)
{
    if (name.GetLength() < 4 || name[0] == '.')
        return FALSE;
    CString ext = name.Right(4);
    ext.MakeUpper();
    return ext == ".KZB" || ext == ".WQZ";
}

} // namespace

// Without a given number the workers are the cores less two, held between 1 and 6: 4 cores give 2,
// 16 give 6, and an unknown count of 0 gives 1.
dlgMainmenuTemplateList::dlgMainmenuTemplateList(Reader reader, Wake wake, int workers)
    : m_reader(reader ? std::move(reader) : Reader(&ReadThumbnail)), m_wake(std::move(wake)),
      // An old template is opened and drawn, half a second and tens of
      // megabytes each. Two cores stay with the screen and the rest of the
      // machine: on all of them the screen stalled past a frame.
      m_workers(workers > 0 ? workers : std::clamp(int(std::thread::hardware_concurrency()) - 2, 1, 6))
{
}

// The workers use this object, and destroying a thread that was not joined would end the program.
dlgMainmenuTemplateList::~dlgMainmenuTemplateList()
{
    StopThumbnailWorker();
}

std::unique_ptr<CDibImage> dlgMainmenuTemplateList::ReadThumbnail(const CString& path)
{
    return qelDocumentPreview::ReadFileThumbnail(path, nullptr);
}

// A null folder leaves the old list as it was, while a folder without templates leaves it empty;
// both return FALSE. The placeholder is cloned, so the caller keeps its own.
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
    // Sorted by bytes, not by language rules: "B.kzb" comes before "a.kzb".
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
    // Comes first and waits for the files being read, so no result for the old list is left over.
    StopThumbnailWorker();
    m_paths.clear();
    m_thumbnails.clear();
    m_marks.clear();
    m_placeholder.reset();
}

// The list keeps ownership of the picture. The result is null for an index out of range, or when
// neither a thumbnail nor a placeholder exists.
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

// Goes on until StartThumbnail refuses because all workers are busy. With two workers and file 0
// being read, 0 is passed over, 1 is started and 2 ends the loop. Files marked as failed are not
// tried again.
BOOL dlgMainmenuTemplateList::StartNextThumbnail(int from)
{
    for (int i = std::max(from, 0); i < GetCount(); ++i)
        if (m_marks[size_t(i)] == kPlaceholder && !StartThumbnail(i))
            break;
    return IsRunning();
}

BOOL dlgMainmenuTemplateList::IsReading(int i) const
{
    if (i < 0 || i >= GetCount())
        return FALSE;
    const CString& path = m_paths[size_t(i)];
    return std::any_of(m_readings.begin(), m_readings.end(), [&](const auto& r) { return r->path == path; });
}

BOOL dlgMainmenuTemplateList::StartThumbnail(int i)
{
    // Asked before the limit, so a file already being read counts as started even when no worker
    // is free.
    if (IsReading(i))
        return TRUE;
    if (i < 0 || i >= GetCount() || int(m_readings.size()) >= m_workers)
        return FALSE;
    auto reading = std::make_unique<Reading>();
    reading->path = m_paths[size_t(i)];
    // The thread keeps this raw pointer. It stays valid when m_readings grows, because the vector
    // moves the unique_ptr and not the Reading.
    reading->worker = std::thread(&dlgMainmenuTemplateList::Work, this, reading.get());
    m_readings.push_back(std::move(reading));
    return TRUE;
}

void dlgMainmenuTemplateList::Work(Reading* reading)
{
    auto result = std::make_unique<Result>();
    // A file that throws is one without a picture; nothing may leave a
    // thread, or the whole program ends.
    try {
        if (!reading->path.IsEmpty())
            result->picture = m_reader(reading->path);
    } catch (...) {
        result->picture.reset();
    }
    // The release store pairs with the acquire exchanges, so whoever sees the pointer also sees
    // the finished picture. A result is stored even without a picture: non-null means done. The
    // wake call must follow, or the owner could look too early.
    reading->delivered.store(result.release(), std::memory_order_release);
    if (m_wake)
        m_wake();
}

// A read cannot be broken off, so this lasts until the slowest one ends. Each slot is emptied
// after the join, when the last store is certain to be there, and a result nobody took is deleted.
void dlgMainmenuTemplateList::StopThumbnailWorker()
{
    for (const auto& reading : m_readings) {
        if (reading->worker.joinable())
            reading->worker.join();
        delete reading->delivered.exchange(nullptr, std::memory_order_acquire);
    }
    m_readings.clear();
}

const CString& dlgMainmenuTemplateList::GetLoadingPath() const
{
    static const CString none;
    return m_readings.empty() ? none : m_readings.front()->path;
}

// Takes at most one result per call and returns its index. It returns -1 when none is ready, and
// also when the file is no longer listed. The exchange leaves null behind, so a result cannot be
// taken twice.
int dlgMainmenuTemplateList::TakeOverThumbnail()
{
    for (auto it = m_readings.begin(); it != m_readings.end(); ++it) {
        std::unique_ptr<Result> result((*it)->delivered.exchange(nullptr, std::memory_order_acquire));
        if (!result)
            continue;
        // The worker may still be on its way out after the store.
        if ((*it)->worker.joinable())
            (*it)->worker.join();
        // The path belongs to the Reading, so the index must be found before the erase destroys
        // it.
        const int i = FindStringIndex((*it)->path);
        m_readings.erase(it);
        if (i < 0)
            return -1;
        if (result->picture) {
            m_thumbnails[size_t(i)] = std::move(result->picture);
            m_marks[size_t(i)] = kLoaded;
        } else {
            // The placeholder stays on show, and the mark keeps StartNextThumbnail from reading
            // the file again.
            m_marks[size_t(i)] = kFailed;
        }
        return i;
    }
    return -1;
}
