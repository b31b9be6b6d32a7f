// Saving: the save query, save and save as through a temporary file copied
// over the target, templates, and timed autosave into stamped files.
#include "app/qelDocument.h"

#include "app/qelApp.h"
#include "app/qelLog.h"
#include "app/qelQuerySaveDialog.h"
#include "platform/io/SafeSave.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "drawing/model/kvoCanvas.h"
#include "propertydata/PropertyDataRecords.h"
#include "resources/DocumentIds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

// Saves in two steps: the library writes the document to a temporary file, and CopyFileSafely then
// brings that over the target, so a failed write leaves the old file whole. User commands and
// autosave meet in DoSave, which settles the name and hands it to OnSaveDocument.
// m_bBackgroundSave tells DoSave to ask nothing and to leave the document's path alone. m_bSaving
// and m_bInSaveQuery keep autosave out while a save or its question is running. OnSaveDocument
// stops the autosave timer and starts it again on each way out.
constexpr int kAutoSaveKeep = 5;
const char* const kAutoSavePrefix = "自動保存_";
const char* const kUntitled = "無題";

// Ends the wait, enables the window and clears the save flag on every way
// out of a save.
class SaveScope {
public:
    // Both pointers must outlive the scope. The flag is raised before anything else, so a timer
    // that fires while the file dialog is open finds the save in progress.
    SaveScope(qelDocumentHost* host, BOOL* saving) : m_host(host), m_saving(saving)
    {
        *m_saving = TRUE;
        BeginWaitCursor();
        m_host->EnableMainWindow(FALSE);
    }
    ~SaveScope()
    {
        m_host->EnableMainWindow(TRUE);
        EndWaitCursor();
        *m_saving = FALSE;
    }
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

private:
    qelDocumentHost* m_host;
    BOOL* m_saving;
};

// Sets a flag for as long as it lives.
class FlagScope {
public:
    // The end sets FALSE, not the former value. When two scopes hold the same flag, the inner
    // one's end already clears it, so the outer one must have nothing left to protect.
    explicit FlagScope(BOOL* flag) : m_flag(flag) { *m_flag = TRUE; }
    ~FlagScope() { *m_flag = FALSE; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    BOOL* m_flag;
};

// Read-only as the user set it (the owner's write right taken away), even
// for an account that could write it anyway.
BOOL IsReadOnlyFile(const CString& path)
{
    struct stat st {};
    // A missing file and a folder both give FALSE; OnSaveDocument tests for folders separately.
    return !path.IsEmpty() && stat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
           !(st.st_mode & S_IWUSR);
}

BOOL FolderExists(const CString& folder)
{
    // An empty folder means the root: for "/plan.kzb" the part before the slash is empty.
    const DWORD a = GetFileAttributes(folder.IsEmpty() ? CString("/") : folder);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int LastSeparator(const CString& path)
{
    return std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
}

// A name in a folder that is gone goes to the user's documents folder, as a
// ".kzb" file.
CString CheckSaveFolder(const CString& name)
{
    const int slash = LastSeparator(name);
    const CString folder = slash >= 0 ? name.Left(slash) : CString();
    // A bare name without a folder is moved to the documents folder too.
    if (slash >= 0 && FolderExists(folder))
        return name;
    CString file = slash >= 0 ? name.Mid(slash + 1) : name;
    CString ext;
    if (const int dot = file.ReverseFind('.'); dot >= 0) {
        ext = file.Mid(dot);
        file = file.Left(dot);
    }
    if (file.IsEmpty())
        file = CStringFromUtf8(kUntitled);
    // In the fallback folder another extension is replaced, not kept: "/gone/plan.txt" ends as
    // "plan.kzb". Case is ignored, so ".KZB" stays.
    if (ext.CompareNoCase(".kzb") != 0)
        ext = ".kzb";
    const qelApp* app = AfxGetApp();
    return (app ? app->m_strMyDocuments : CString()) + "/" + file + ext;
}

// "自動保存_" + 14 digits + ".kzb": only files of this form are autosaves.
BOOL IsAutoSaveName(const CString& name)
{
    const CString prefix = CStringFromUtf8(kAutoSavePrefix);
    // Lengths are bytes in code page 932: the prefix has 9, so a full name has 9 + 14 + 4 = 27.
    // The exact length makes the index access in the loop valid.
    if (name.GetLength() != prefix.GetLength() + 14 + 4 || name.Left(prefix.GetLength()) != prefix)
        return FALSE;
    for (int i = prefix.GetLength(); i < prefix.GetLength() + 14; ++i)
        if (name[i] < '0' || name[i] > '9')
            return FALSE;
    return name.Right(4).CompareNoCase(".kzb") == 0;
}

void ReportSaveFailure(const char* path, const CString& detail)
{
    CString text;
    // The path goes into the text as code page 932 bytes, the same encoding as the converted
    // format.
    text.Format(CStringFromUtf8("ファイル\"%s\"を保存できませんでした。"), path);
    if (!detail.IsEmpty())
        text += "\n" + detail;
    WriteLog(text);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

} // namespace

BOOL CopyFileSafely(const char* from, const char* to, CString* error)
{
    // Gives FALSE so that callers can return it directly; error may be null when the reason is not
    // wanted.
    auto fail = [&](const char* what, int err) {
        if (error)
            error->Format("%s: %s", what, std::strerror(err));
        return FALSE;
    };
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(NativePath(from).c_str(), "rb"), &std::fclose);
    if (!in)
        return fail("read", errno);
    // Until Commit the target keeps its old contents, so each early return below leaves it as it
    // was.
    CSafeSaveFile out{CString(to)};
    if (!out.IsOpen())
        return fail("write", out.Error());
    char buffer[1 << 16];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in.get());
        // Error code 0 would be worded as a success, so EIO stands in for it.
        if (n > 0 && !out.Write(buffer, n))
            return fail("write", out.Error() ? out.Error() : EIO);
        // A short read means the end or an error, and only ferror tells them apart. A file of
        // exactly 65536 bytes takes a second read, which returns 0 and ends the loop.
        if (n < sizeof buffer) {
            if (std::ferror(in.get()))
                return fail("read", EIO);
            break;
        }
    }
    if (!out.Commit())
        return fail("write", out.Error() ? out.Error() : EIO);
    return TRUE;
}

void qelDocument::RestartAutoSaveTimer()
{
    const qelApp* app = AfxGetApp();
    // Stopped first, so a restart does not leave two timers; an interval of 0 or less leaves
    // autosave off.
    m_pHost->KillAutoSaveTimer();
    if (app && app->m_nAutoSaveInterval > 0)
        m_pHost->StartAutoSaveTimer(app->m_nAutoSaveInterval);
}

BOOL qelDocument::SaveModified()
{
    FlagScope query(&m_bInSaveQuery);
    return CDocument_SaveModified();
}

BOOL qelDocument::CDocument_SaveModified()
{
    // Set here as well because this method can be called directly, without SaveModified.
    FlagScope query(&m_bInSaveQuery);
    qelApp* app = AfxGetApp();
    // Runs before the test for changes, so the settings are stored even when the document needs no
    // saving.
    if (app && app->m_bSettingsLoaded)
        app->SaveSettings();
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOfPath(m_strPathName);
    if (name.IsEmpty())
        name = CStringFromUtf8(kUntitled);
    int answer;
    if (app && app->m_bStartScreenRunning) {
        qelQuerySaveDialog dialog(name);
        answer = dialog.DoModal();
    } else {
        CString text;
        text.Format(CStringFromUtf8("%s への変更を保存しますか?"), name.GetString());
        // Cancel is the default button, so a hasty Enter neither saves nor discards the changes.
        answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3);
    }
    switch (answer) {
    case IDYES: {
        // FALSE also covers a cancelled file dialog: the caller must then keep the document open.
        const BOOL saved = OnFileSave();
        if (app)
            app->m_bSaveQueryAnswered = saved;
        return saved;
    }
    case IDNO:
        if (app)
            app->m_bSaveQueryAnswered = TRUE;
        return TRUE;
    // Cancel and any other answer stop the close.
    default:
        if (app)
            app->m_bSaveQueryAnswered = FALSE;
        return FALSE;
    }
}

BOOL qelDocument::OnFileSave()
{
    // A file the user may not write is saved under a new name.
    if (IsReadOnlyFile(m_strPathName))
        return DoSave(nullptr);
    // An empty path is fine here: DoSave then asks for a name.
    return DoSave(m_strPathName);
}

BOOL qelDocument::OnFileSaveAs()
{
    return DoSave(nullptr, TRUE);
}

BOOL qelDocument::DoSave(const char* path, BOOL replace)
{
    WriteLog(CString('-', 47) + "::DoSave START");
    qelApp* app = AfxGetApp();
    CString name;
    {
        SaveScope scope(m_pHost, &m_bSaving);
        name = path ? path : "";
        // An untitled document has a placeholder path, so the flag has to be tested beside the
        // empty name.
        const BOOL prompt = name.IsEmpty() || m_bUntitledPath;
        if (!m_bBackgroundSave && prompt) {
            WriteLog("qelDocument::DoSave 保存(1)"_sj);
            if (m_strPathName.IsEmpty()) {
                if (!app || !app->m_linkFile.IsLoaded()) {
                    name = (app ? app->m_strMainDocFolder : CString()) + "/" + CStringFromUtf8(kUntitled) + ".kzb";
                    // Stays set when the user cancels the dialog, so the next save asks again.
                    m_bUntitledPath = TRUE;
                } else if (name.IsEmpty()) {
                    name = app->m_linkFile.GetSaveFilePath();
                }
            } else {
                // Save as, and saving a read-only file, come here with an empty name; the dialog
                // starts from the current path.
                name = m_strPathName;
            }
            // The title serves when neither the path nor the link file gave a name.
            if (replace && name.IsEmpty()) {
                name = m_strTitle;
                for (int i = 0; i < name.GetLength(); ++i)
                    if (std::strchr(" #%;/\\", name[i])) {
                        name = name.Left(i);
                        break;
                    }
                name += ".kzb";
            }
            name = CheckSaveFolder(name);
            CString line;
            line.Format("PreSaveFilePath:%s", name.GetString());
            WriteLog(line);
            // The application object supplies the dialog; without it a save that needs a name ends
            // here as if cancelled.
            const BOOL ok = app && app->DoPromptFileName(name, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                                         0, FALSE, this);
            if (!ok) {
                // The wait and the window end with the scope; the timer runs on.
                return FALSE;
            }
            m_bUntitledPath = FALSE;
        }
        // Checked again because the dialog may have changed the name, and background saves skip
        // the block above.
        name = CheckSaveFolder(name);
        CString line;
        line.Format("SaveFilePath:%s", name.GetString());
        WriteLog(line);
        if (!OnSaveDocument(name, replace)) {
            WriteLog("qelDocument::DoSave 保存(2)"_sj);
            return FALSE;
        }
        // Only a save by the user moves the document to the new file. Autosave and template copies
        // leave path, title and recent files as they are.
        if (!m_bBackgroundSave) {
            m_strUserPath = name;
            SetPathName(name, TRUE);
        }
    }
    WriteLog("::DoSave END");
    WriteLog(CString('-', 47));
    return TRUE;
}

BOOL qelDocument::OnSaveDocument(const char* path, BOOL)
{
    qelApp* app = AfxGetApp();
    m_pHost->KillAutoSaveTimer();
    // Every way out starts the timer again (when autosave is on).
    struct Restart {
        qelDocument* doc;
        ~Restart() { doc->RestartAutoSaveTimer(); }
    } restart{this};

    const DWORD a = GetFileAttributes(path);
    if (IsReadOnlyFile(path) || (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))) {
        ReportSaveFailure(path, CStringFromUtf8("読み取り専用のファイルには保存できません。"));
        return FALSE;
    }
    CString temp;
    if (!GetTempFileName(GetTempPath(), "qelopen", 0, temp)) {
        ReportSaveFailure(path, CStringFromUtf8("一時ファイルを作成できません。"));
        return FALSE;
    }
    // Only the name is needed; the library's save below creates the file.
    DeleteFile(temp);
    // Listed before writing, so the file is known for removal at exit whatever happens next.
    if (app)
        app->m_lstDeleteAtExit.push_back(temp);
    WriteLog("SaveTempFileName:" + temp);

    // On failure here the target has not been touched yet.
    if (!kvoDocument::OnSaveDocument(temp)) {
        DeleteFile(temp);
        ReportSaveFailure(path, GetErrorMessage());
        return FALSE;
    }
    CString error;
    if (!CopyFileSafely(temp, path, &error)) {
        DeleteFile(temp);
        // The library's save has already succeeded on the temporary file, so the document is
        // marked changed again: the user's file does not hold the changes.
        SetModifiedFlag();
        ReportSaveFailure(path, error);
        return FALSE;
    }
    if (app) {
        app->m_strLastSavePath = path;
        // The previous copy goes only after the new save has reached its target; a failed save
        // leaves it alone.
        if (!app->m_szSaveCopy.IsEmpty() && app->m_szSaveCopy != temp)
            DeleteFile(app->m_szSaveCopy);
        app->m_szSaveCopy = temp;
    }
    return TRUE;
}

BOOL qelDocument::SaveAsTemplate(const char* path)
{
    qelApp* app = AfxGetApp();
    BeginWaitCursor();
    m_pHost->EnableMainWindow(FALSE);
    {
        // Must last past the SetPathName calls below, which would otherwise put the document's own
        // path into the recent files.
        FlagScope background(&m_bBackgroundSave);
        m_pHost->KillAutoSaveTimer();
        const BOOL modified = IsModified();
        const CString oldPath = m_strPathName;
        DoSave(path, TRUE);
        // Writing a copy does not save the document under its own path, so the former state comes
        // back.
        SetModifiedFlag(modified);
        if (!oldPath.IsEmpty())
            SetPathName(oldPath, TRUE);
        else
            SetUntitledPath();
        if (app)
            app->RemoveFromRecentFileList(path);
    }
    RestartAutoSaveTimer();
    m_pHost->EnableMainWindow(TRUE);
    EndWaitCursor();
    return TRUE;
}

void qelDocument::AutoSave()
{
    WriteLog("qelDocument::AutoSave()");
    if (m_bIgnoreAutoSave) {
        WriteLog("AutoSave() End-IsIgnoreAutoSave");
        return;
    }
    // A disabled main window means that a modal dialog is open or other work is running, and the
    // document may be in the middle of a change.
    if (!m_pHost->IsMainWindowEnabled() || m_bSaving || m_bInSaveQuery) {
        WriteLog("AutoSave() End-IsWindowEnabled");
        return;
    }
    qelApp* app = AfxGetApp();
    if (!app)
        return;
    FlagScope background(&m_bBackgroundSave);
    BeginWaitCursor();
    SYSTEMTIME t;
    GetLocalTime(&t);
    CString stamp;
    // Zero-padded fields give 14 digits, the form IsAutoSaveName expects, and make text order the
    // same as time order.
    stamp.Format("%04d%02d%02d%02d%02d%02d.kzb", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const CString prefix = CStringFromUtf8(kAutoSavePrefix);

    CString base = app->m_strAutoSavePath;
    CString fileName;
    if (base.Right(4).CompareNoCase(".kzb") == 0) {
        // The older setting named a file: its folder takes the stamped files,
        // and the files the older form left there go.
        const int slash = LastSeparator(base);
        const CString folder = slash >= 0 ? base.Left(slash + 1) : CString();
        fileName = folder + prefix + stamp;
        const CString old = CStringFromUtf8("自動保存.kzb");
        // Stamped files are spared: after the same four characters they have "_", not ".".
        for (const CString& f : ListFolderFiles(folder.IsEmpty() ? CString(".") : folder))
            if (f.Left(old.GetLength()) == old && f.Right(4) == ".kzb")
                DeleteFile(folder + f);
        // The setting no longer ends in ".kzb", so the next autosave takes the other branch.
        app->m_strAutoSavePath = folder;
    } else {
        // The default setting already ends in the prefix: it is not doubled.
        if (base.Right(prefix.GetLength()) == prefix)
            base = base.Left(base.GetLength() - prefix.GetLength());
        else if (FolderExists(base) && base.Right(1) != "/")
            base += "/";
        // A base of "/d" that exists, "/d/" and "/d/自動保存_" all lead to the same folder and name
        // form.
        fileName = base + prefix + stamp;
    }
    fileName = CheckSaveFolder(fileName);

    CString status;
    status.Format(CStringFromUtf8("ファイル名”%s”で自動保存実行中．．． "), (prefix + stamp).GetString());
    m_pHost->SetStatusText(status);
    const BOOL modified = IsModified();
    // Path and change state are noted before the save. Without restoring the latter, closing after
    // an autosave could skip the save query although the user's own file is out of date.
    const CString oldPath = m_strPathName;
    const BOOL saved = DoSave(fileName, TRUE);
    SetModifiedFlag(modified);
    m_pHost->SetStatusText(CStringFromUtf8("ﾚﾃﾞｨ"));
    EndWaitCursor();
    if (!app->m_linkFile.IsLoaded()) {
        if (!oldPath.IsEmpty())
            SetPathName(oldPath, TRUE);
        else
            SetUntitledPath();
    }
    app->RemoveFromRecentFileList(fileName);
    // Older autosaves are deleted only after a new one has been written, so failing saves do not
    // use up the good copies.
    if (saved) {
        const int slash = LastSeparator(fileName);
        // Taken from the final name, since CheckSaveFolder may have sent the file to the documents
        // folder.
        DeleteAutoSaveSurplus(slash >= 0 ? fileName.Left(slash + 1) : CString("./"));
    }
    WriteLog("AutoSave() End");
}

// The folder must end in a separator, because file names are appended to it directly.
void qelDocument::DeleteAutoSaveSurplus(const CString& folder)
{
    std::vector<CString> names;
    for (const CString& f : ListFolderFiles(folder))
        if (IsAutoSaveName(f))
            names.push_back(f);
    if (int(names.size()) <= kAutoSaveKeep)
        return;
    // The stamps sort by time: the oldest come first.
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return std::strcmp(a.GetString(), b.GetString()) < 0; });
    // With 7 names, i takes 0 and 1 and the two oldest go. Adding on the left avoids subtracting
    // from an unsigned size.
    for (size_t i = 0; i + kAutoSaveKeep < names.size(); ++i)
        DeleteFile(folder + names[i]);
}
