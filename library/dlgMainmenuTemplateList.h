#pragma once

// The templates of one folder and their thumbnails, read one file at a time
// on a worker thread. The page that shows them holds one list: it takes
// each finished thumbnail over on the UI thread, then starts the next file.
//
// Hand-over: the worker stores its result through one atomic pointer with
// release order as its last access to the list; the UI thread reads it with
// acquire order and takes ownership. Everything else is touched by the UI
// thread alone, and only while no worker runs.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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

    explicit dlgMainmenuTemplateList(Reader reader = {}, Wake wake = {});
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

    // Stops the worker, then starts one for the first entry from index
    // `from` on that still shows the placeholder; FALSE when none is left.
    BOOL StartNextThumbnail(int from);
    // Stops the worker, then starts one for entry i.
    void StartThumbnail(int i);
    // Waits for a started worker to finish its file; a result not taken
    // over is dropped. The read-ahead threads stop too.
    void StopThumbnailWorker();
    // With the default reader: up to `threads` threads read the stored
    // pictures of the entries after the one being loaded while its worker
    // runs, so that the worker finds them read. Old documents, which must
    // be drawn, are left to the worker: drawing goes one file at a time.
    // 0 (the default) reads ahead nothing. Takes effect at the next start.
    void SetReadAhead(int threads) { m_nReadAhead = std::max(0, threads); }
    // The idle step: when the worker has finished, its picture becomes the
    // entry's (or the entry is marked failed) and its index is returned;
    // -1 while nothing is finished.
    int TakeOverThumbnail();

    BOOL IsRunning() const { return m_bRunning; }
    const CString& GetLoadingPath() const { return m_strLoadingPath; }

private:
    struct Result {
        std::unique_ptr<CDibImage> picture;
    };
    // A read-ahead entry: not started, being read, read (its picture, or
    // none), found to need drawing, or the worker's own.
    enum class Ahead : unsigned char { None, Reading, Read, Draw, Taken };
    void Work();
    void StopWorker();
    void StartReadAhead();
    void StopReadAhead();
    void ReadAheadLoop();
    // The worker's read of path i: what a read-ahead thread got, else its own.
    std::unique_ptr<CDibImage> ReadEntry(int i, const CString& path);

    Reader m_reader;
    Wake m_wake;
    std::vector<CString> m_paths;
    std::vector<std::unique_ptr<CBaseImage>> m_thumbnails;
    std::vector<int> m_marks;
    std::unique_ptr<CBaseImage> m_placeholder;

    CString m_strLoadingPath;
    std::atomic<Result*> m_delivered{nullptr};
    BOOL m_bRunning = FALSE;
    int m_nLoadingIndex = -1;
    std::thread m_worker;

    // Read-ahead: m_ahead, m_aheadPictures, m_aheadFrom and m_bAheadStop are
    // shared under m_aheadLock; the threads are started and joined by the
    // UI thread alone.
    BOOL m_bDefaultReader = FALSE;
    int m_nReadAhead = 0;
    std::mutex m_aheadLock;
    std::condition_variable m_aheadDone;
    std::condition_variable m_aheadWork;
    std::vector<Ahead> m_ahead;
    std::vector<std::unique_ptr<CDibImage>> m_aheadPictures;
    int m_aheadFrom = 0;
    bool m_bAheadStop = false;
    std::vector<std::thread> m_aheadThreads;
};
