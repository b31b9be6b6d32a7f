/*
 * Lets document code run without a window or a user. FakeHost answers for the main window from
 * plain fields that a test sets and reads back, while TestClock, MessageRecorder and
 * FileDialogScript hook themselves in when constructed and clear the hook when destroyed. They
 * must therefore live as long as the code that uses them, and two of one kind must not overlap.
 * DocumentAppSetup keeps nothing itself: it fills in the application object and creates folders.
 */
#pragma once

// A document without a window: guides in two lists, the window's enabled
// state and the autosave timer as plain fields; an application object with
// its folders under a fresh data root.

#include "AppTestSupport.h"

#include "app/qelApp.h"
#include "app/qelDocument.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "drawing/view/kvoGuideSource.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QFile>

#include <utility>
#include <vector>

class FakeGuides : public kvoGuideSource {
public:
    int GetGuideCount() override { return int(guides.size()); }
    int GetGuidePosition(int i) override { return guides[size_t(i)].first; }
    kvoGraphicObject* GetGuidePage(int) override { return nullptr; }
    BOOL IsRulerVisible() override { return TRUE; }
    void DrawGuides(CDC*) override {}
    void AddGuide(int pos, int page) override { guides.emplace_back(pos, page); }
    int GetPageIndex(int i) override { return guides[size_t(i)].second; }

    // Position first, page index second. The getters index this directly, so i must lie below
    // GetGuideCount().
    std::vector<std::pair<int, int>> guides;
};

class FakeHost : public qelDocumentHost {
public:
    kvoGuideSource* GetHorzGuides() override { return &horz; }
    kvoGuideSource* GetVertGuides() override { return &vert; }
    void DeleteAllGuides() override
    {
        horz.guides.clear();
        vert.guides.clear();
    }
    // modalOpen is separate from enabled, so a test can block the window as an open dialog does
    // and EnableMainWindow(TRUE) does not undo it.
    BOOL IsMainWindowEnabled() override { return enabled && !modalOpen; }
    void EnableMainWindow(BOOL on) override { enabled = on; }
    // The interval stays, so a test can still see the last one asked for; -1 means the timer was
    // never started.
    void KillAutoSaveTimer() override { timerRunning = false; }
    void StartAutoSaveTimer(int ms) override
    {
        timerRunning = true;
        timerInterval = ms;
    }
    void SetStatusText(const CString& text) override { status.push_back(text); }

    FakeGuides horz;
    FakeGuides vert;
    BOOL enabled = TRUE;
    bool modalOpen = false;
    bool timerRunning = false;
    int timerInterval = -1;
    std::vector<CString> status;
};

// A clock the tests set to the second.
class TestClock : public ISystemClock {
public:
    TestClock() { SetSystemClock(this); }
    ~TestClock() override { SetSystemClock(nullptr); }
    DWORD TickCount() const override { return 0; }
    SYSTEMTIME LocalTime() const override { return now; }
    // In SYSTEMTIME the day of the week comes third, before the day of the month. Neither follows
    // the other, so a test that moves the day sets both.
    SYSTEMTIME now{2026, 12, 2, 15, 9, 30, 0, 0};
};

// Answers every message box with its default button and keeps what it said.
class MessageRecorder {
public:
    MessageRecorder()
    {
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            texts.push_back(call.text);
            // Queued answers go first, one for each box; the default button serves only when the
            // list is empty.
            return answers.empty() ? DefaultMessageBoxAnswer(call.type) : next();
        });
    }
    ~MessageRecorder() { SetMessageBoxHook(nullptr); }
    int next()
    {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<CString> texts;
    std::vector<int> answers;
};

// Answers the file dialogs from a list; an empty entry cancels.
class FileDialogScript {
public:
    FileDialogScript()
    {
        SetFileDialogHook([this](const FileDialogCall& call, CString& chosen) {
            calls.push_back(call);
            // With the list used up the dialog is cancelled and chosen keeps its value; an empty
            // entry cancels too, but clears chosen.
            if (answers.empty())
                return false;
            chosen = answers.front();
            answers.erase(answers.begin());
            return !chosen.IsEmpty();
        });
    }
    ~FileDialogScript() { SetFileDialogHook(nullptr); }
    std::vector<CString> answers;
    std::vector<FileDialogCall> calls;
};

// The application's folders under the data root, autosave every 5 minutes.
struct DocumentAppSetup {
    explicit DocumentAppSetup(qelApp& app, const CString& root)
    {
        app.m_strUserDataFolder = root + "/";
        app.UseUserSettingsFile();
        app.m_strMyDocuments = root + "/docs";
        app.m_strDocFolder = root + "/docs/brinkelt";
        app.m_strMainDocFolder = root + "/docs/brinkelt";
        app.m_strCommonDataFolder = root + "/common/";
        CreateFolderTree(app.m_strDocFolder);
        CreateFolderTree(root + "/autosave");
        // A folder plus the start of a file name, so only the folder part is created above.
        app.m_strAutoSavePath = root + "/autosave/" + "自動保存_"_sj;
        app.m_nAutoSaveInterval = 300000;
    }
};

inline bool FileExistsAt(const CString& path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadBytes(const CString& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// A rectangle on the current page.
inline void AddRect(kvoDocument& doc, int left)
{
    // Only left varies: 100 and 500 give spans of 100 to 400 and 500 to 800, which do not overlap.
    const RECT r{left, 100, left + 300, 400};
    doc.GetCanvas()->GetCurrentPage()->AddChild(new kvoRect(&r, nullptr, 0x311));
}
