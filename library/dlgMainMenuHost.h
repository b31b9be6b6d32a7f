#pragma once

// What the start screen and its pages ask of the application. The program
// hands in its application object through an adapter; tests hand in a
// recorder.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

class QWidget;
class kvoView;

class dlgMainMenuHost {
public:
    virtual ~dlgMainMenuHost() = default;

    // The common data folder, with a trailing separator.
    virtual CString GetCommonDataFolder() = 0;
    // "File1" of the settings' recent-file list; empty when there is none.
    virtual CString GetRecentFile() = 0;
    // The template as a new untitled document in the main window.
    virtual void OpenTemplate(const char* path) = 0;
    virtual void OpenDocumentFile(const char* path) = 0;
    // The application's open prompt; FALSE when cancelled.
    virtual BOOL PromptForDocument(CString& path) = 0;
    // 3: a document is ready.
    virtual void SetStartState(int state) = 0;
    virtual QWidget* GetMainWindow() = 0;
    // FALSE when the updater did not start (the application has said so).
    virtual BOOL RunOnlineUpdate() = 0;
    virtual void OnSupportPage() = 0;
    // The cloud-share program: close a running one, start it, give it the
    // screen as the parent of its windows, log in.
    virtual void CloseNimbrel() = 0;
    virtual void LaunchNimbrel() = 0;
    virtual void SendParentWindow(QWidget* window) = 0;
    virtual void FirstLogin(BOOL automatic) = 0;
    // The first word of the single-instance block.
    virtual void SetSingleInstanceWindow(DWORD window) = 0;
    // The editing view of the document made before the screen; NULL when
    // there is none.
    virtual kvoView* GetActiveView() { return nullptr; }
    // The colour the views show outside the paper, as the settings keep it.
    virtual COLORREF GetOutsideColor() { return 0xFFFFFF; }
    virtual void SetOutsideColor(COLORREF) {}
};
