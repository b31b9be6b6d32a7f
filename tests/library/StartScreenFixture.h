/*
 * Builds the surroundings a start screen needs in a test: a folder of numbered template files, and
 * an application object that answers from preset fields. A test fills the answers first, hands the
 * host to the screen, drives the screen and then reads what was kept. Commands are logged by name
 * in one shared list, while paths, the start state and the instance window go to fields of their
 * own.
 */
#pragma once

// Template folders and a recording application for the start screen's tests.

#include "OpenDialogFixture.h"

#include "library/dlgMainMenuHost.h"

#include <QDir>
#include <QString>

#include <string>
#include <vector>

namespace startfixture {

// n current templates "t01.kzb" on, copies of one written document.
inline bool WriteTemplates(const QString& dir, int n, int first = 1)
{
    QDir().mkpath(dir);
    // The model is written once and reused, so a second call with a higher first adds files to the
    // same folder cheaply. The leading dot makes it a hidden file on Unix.
    const QString model = QDir(dir).filePath(".model.kzb");
    if (!QFile::exists(model) && !openfixture::WriteDocument(model))
        return false;
    // With n 3 and first 5 this makes t05, t06 and t07. QFile::copy does not overwrite, so a
    // number already present ends the call with false and leaves the earlier copies in place.
    for (int i = first; i < first + n; ++i)
        if (!QFile::copy(model, QDir(dir).filePath(QString::asprintf("t%02d.kzb", i))))
            return false;
    return true;
}

// What the screen asked of the application, in order.
class RecordingHost : public dlgMainMenuHost {
public:
    CString commonData;
    CString recent;
    BOOL promptAnswer = FALSE;
    CString promptPath;
    BOOL updateStarts = FALSE;
    std::vector<std::string> calls;
    std::vector<CString> openedTemplates;
    std::vector<CString> openedDocuments;
    QWidget* parentWindow = nullptr;
    DWORD instanceWindow = 0;
    // A call that passes 1 cannot be told from no call at all, and SetStartState leaves no entry
    // in calls either.
    int startState = 1;

    CString GetCommonDataFolder() override { return commonData; }
    CString GetRecentFile() override { return recent; }
    void OpenTemplate(const char* path) override
    {
        calls.push_back("OpenTemplate");
        openedTemplates.emplace_back(path);
    }
    void OpenDocumentFile(const char* path) override
    {
        calls.push_back("OpenDocumentFile");
        openedDocuments.emplace_back(path);
    }
    BOOL PromptForDocument(CString& path) override
    {
        calls.push_back("PromptForDocument");
        // A refused prompt leaves the caller's path as it was.
        if (promptAnswer)
            path = promptPath;
        return promptAnswer;
    }
    void SetStartState(int state) override { startState = state; }
    QWidget* GetMainWindow() override { return nullptr; }
    BOOL RunOnlineUpdate() override
    {
        calls.push_back("RunOnlineUpdate");
        return updateStarts;
    }
    void OnSupportPage() override { calls.push_back("OnSupportPage"); }
    void CloseNimbrel() override { calls.push_back("CloseNimbrel"); }
    void LaunchNimbrel() override { calls.push_back("LaunchNimbrel"); }
    void SendParentWindow(QWidget* window) override
    {
        calls.push_back("SendParentWindow");
        parentWindow = window;
    }
    void FirstLogin(BOOL automatic) override { calls.push_back(automatic ? "FirstLogin(auto)" : "FirstLogin"); }
    void SetSingleInstanceWindow(DWORD window) override { instanceWindow = window; }
};

} // namespace startfixture
