#pragma once

// The templates of one folder and their thumbnails, each file read on a
// worker thread of its own, several at once. The page that shows them holds
// one list: it takes each finished thumbnail over on the UI thread, then
// starts the next files.
//
// Hand-over: each worker stores its result through its own atomic pointer
// with release order as its last access to the list; the UI thread reads it
// with acquire order and takes ownership. Everything else is touched by the
// UI thread alone; a worker reads only its own path.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CBaseImage;
class CDibImage;

class dlgMainmenuTemplateList {
public:
    // Loaded marks.
    static constexpr int kPlaceholder = 0;
    // The file gave no picture (unreadable or damaged): it keeps the
    // placeholder and is not tried again in this build of the list.
    static constexpr int kFailed = 1;
    static constexpr int kLoaded = 2;

    // Reads one file's thumbnail on the worker thread; NULL when it has none.
    using Reader = std::function<std::unique_ptr<CDibImage>(const CString& path)>;
    // Called on the worker thread once its result is stored.
    using Wake = std::function<void()>;

    // `workers`: how many files are read at once; 0 for the machine's share.
    explicit dlgMainmenuTemplateList(Reader reader = {}, Wake wake = {}, int workers = 0);
    ~dlgMainmenuTemplateList();
    dlgMainmenuTemplateList(const dlgMainmenuTemplateList&) = delete;
    dlgMainmenuTemplateList& operator=(const dlgMainmenuTemplateList&) = delete;

    // The document reader of the open dialog.
    static std::unique_ptr<CDibImage> ReadThumbnail(const CString& path);

    // The *.KZB and *.WQZ files of the folder (case of the extension
    // ignored, hidden files and folders left out), sorted by the bytes of
    // their paths; every entry starts on the shared placeholder. FALSE when
    // none is found. A running worker is stopped first.
    BOOL BuildTemplateList(const char* folder, const CBaseImage* placeholder);
    void Clear();
    // Whether the folder holds a template BuildTemplateList would list.
    static BOOL HasTemplates(const char* folder);

    int GetCount() const { return int(m_paths.size()); }
    const CString& GetPath(int i) const { return m_paths[size_t(i)]; }
    int GetMark(int i) const { return m_marks[size_t(i)]; }
    // The entry's thumbnail, else the placeholder; NULL out of range.
    CBaseImage* GetThumbnail(int i) const;
    // Position of the first entry equal to the text, -1 when absent.
    int FindStringIndex(const char* path) const;

    // Starts workers, as many as are free, for the entries from index
    // `from` on that still show the placeholder and are not being read.
    // FALSE when no file is being read.
    BOOL StartNextThumbnail(int from);
    // Starts a worker for entry i unless it is being read; FALSE when every
    // worker is busy or i is out of range.
    BOOL StartThumbnail(int i);
    BOOL IsReading(int i) const;
    // Waits for every started worker to finish its file; results not taken
    // over are dropped.
    void StopThumbnailWorker();
    // The idle step: one finished worker's picture becomes its entry's (or
    // the entry is marked failed) and its index is returned; -1 while none
    // has finished.
    int TakeOverThumbnail();

    BOOL IsRunning() const { return !m_readings.empty(); }
    // The file of the earliest started worker still unclaimed; empty when none.
    const CString& GetLoadingPath() const;

private:
    struct Result {
        std::unique_ptr<CDibImage> picture;
    };
    struct Reading {
        CString path;
        std::atomic<Result*> delivered{nullptr};
        std::thread worker;
    };
    void Work(Reading* reading);

    Reader m_reader;
    Wake m_wake;
    int m_workers;
    std::vector<CString> m_paths;
    std::vector<std::unique_ptr<CBaseImage>> m_thumbnails;
    std::vector<int> m_marks;
    std::unique_ptr<CBaseImage> m_placeholder;

    // In the order started.
    std::vector<std::unique_ptr<Reading>> m_readings;
};
