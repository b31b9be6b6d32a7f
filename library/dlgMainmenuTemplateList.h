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
    // over is dropped.
    void StopThumbnailWorker();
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
    void Work();

    Reader m_reader;
    Wake m_wake;
    std::vector<CString> m_paths;
    std::vector<std::unique_ptr<CBaseImage>> m_thumbnails;
    std::vector<int> m_marks;
    std::unique_ptr<CBaseImage> m_placeholder;

    CString m_strLoadingPath;
    std::atomic<Result*> m_delivered{nullptr};
    BOOL m_bRunning = FALSE;
    std::thread m_worker;
};
