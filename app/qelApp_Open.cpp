// Opening documents: through a temporary copy of the file, the open
// command, the recent-file list without templates and samples, and the
// file-name prompts of open, save as and template save.
#include "app/qelApp.h"

#include "app/qelDocument.h"
#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "app/qelTemplateSaveDialog.h"
#include "app/qelView.h"
#include "library/qelFileOpenDialog.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "resources/DocumentIds.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The entries of this section have the keys File1 to File10, with the latest file in File1.
const char* const kRecentSection = "Recent File List";
constexpr int kRecentCount = 10;
// The nine characters a file name may not hold.
const char* const kInvalidNameChars = "\\/:*?\"<>|";

CString OpenLogLine(const char* path, const char* end)
{
    return "qelApp::OpenDocumentFile(): ["_sj + CString(path) + "]" + end;
}

// Takes its argument by value, so the caller's string keeps its case. The results serve as keys
// for comparing paths and extensions without regard to case.
CString Upper(CString s)
{
    s.MakeUpper();
    return s;
}

CString FolderOf(const CString& path)
{
    // Whichever separator comes last ends the folder, so "/docs/a\b.kzb" gives "/docs/a". A name
    // without either of them gives an empty string.
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash >= 0 ? path.Left(slash) : CString();
}

} // namespace

qelDocument* qelApp::GetActiveDocument() const
{
    // Null as long as there is no main window, which the callers here test for.
    return m_pMainWnd ? m_pMainWnd->GetAppDocument() : nullptr;
}

// The document is loaded from a temporary copy and is given the real path only afterwards. FALSE
// means the loading was never reached. TRUE means it was tried, which includes a damaged file that
// left a blank document, so TRUE alone does not prove that the file was read.
BOOL qelApp::OpenDocumentFile(const char* path)
{
    const CString real(path);
    WriteLog(OpenLogLine(real, "Start"));
    qelDocument* active = GetActiveDocument();
    if (active && active->IsBusy()) {
        WriteLog(OpenLogLine(real, "End"));
        AfxMessageBox("保存中です。\nしばらくしてからやり直してください。"_sj, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Turns away a second call made while the first is still at work, for instance from the event
    // loop of one of its message boxes. The flag is cleared by `finish`.
    if (m_bOpening) {
        WriteLog(OpenLogLine(real, "End"));
        return FALSE;
    }
    // ShowMainMenu has to leave a main window behind, as the frame is used right after it. The
    // start screen flag is switched off for this one call and then put back, so the user's choice
    // is not lost.
    if (!m_pMainWnd) {
        const BOOL showStart = m_bShowStartScreen;
        m_bShowStartScreen = FALSE;
        ShowMainMenu(FALSE);
        m_bShowStartScreen = showStart;
    }
    qelMainFrame* frame = m_pMainWnd.get();
    qelDocument* doc = frame->GetAppDocument();
    m_bOpening = TRUE;
    BeginWaitCursor();
    // Disabling the window and stopping the timer keep user input and autosave away from the
    // document while it is being replaced.
    frame->setEnabled(false);
    frame->KillAutoSaveTimer();
    // Every way out gives the window back and, but for a refused copy,
    // starts autosave again.
    auto finish = [&](BOOL restartTimer) {
        // Each call below passes TRUE, so the timer starts again whenever the interval is above
        // zero.
        if (restartTimer && m_nAutoSaveInterval > 0)
            frame->StartAutoSaveTimer(m_nAutoSaveInterval);
        m_bOpening = FALSE;
        frame->setEnabled(true);
        EndWaitCursor();
        WriteLog(OpenLogLine(real, "End"));
    };

    // The changes of the document in the window are asked about first.
    if (!doc->SaveModified()) {
        finish(TRUE);
        return FALSE;
    }
    // The member is overwritten before the new copy is known to work, so the old name is kept for
    // putting it back.
    const CString previousCopy = m_szOpenCopy;
    CString copy;
    if (!GetTempFileName(GetTempPath(), "qelopen", 0, copy)) {
        AfxMessageBox("一時ファイルを作成できません。"_sj, MB_ICONEXCLAMATION);
        finish(TRUE);
        return FALSE;
    }
    DeleteFile(copy);
    m_szOpenCopy = copy;
    m_strOpenedPath = real;
    CString error;
    if (!CopyFileSafely(real, copy, &error)) {
        // Removes what a broken-off copy may have left. The document in the window has not been
        // touched yet, so the name of its own copy goes back into the member.
        DeleteFile(copy);
        m_szOpenCopy = previousCopy;
        CString text;
        text.Format("ファイル\"%s\"を開けませんでした。"_sj, real.GetString());
        WriteLog(text + " " + error);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        finish(TRUE);
        return FALSE;
    }
    // The copy must last as long as its document. Its name stays in this list even if a later open
    // deletes the file sooner.
    m_lstDeleteAtExit.push_back(copy);

    if (!frame->OpenDocument(copy)) {
        // A damaged file has given its message and left a blank, untitled
        // document: it never keeps the file's path for a save to write over.
        DeleteFile(copy);
        // With the earlier name back in the member, the next successful open still finds that copy
        // and deletes it.
        m_szOpenCopy = previousCopy;
        finish(TRUE);
        return TRUE;
    }
    // Takes out the temporary name in case loading has entered it in the list.
    RemoveFromRecentFileList(copy);
    // The earlier copy goes only now that its successor is loaded. The comparison keeps the file
    // just opened from being deleted if both names are the same.
    if (!previousCopy.IsEmpty() && previousCopy != copy)
        DeleteFile(previousCopy);

    const CString autoSavePrefix = m_strAutoSavePath;
    // The path is a prefix that, by default, reaches into the file name, not just a folder. An
    // empty one would match every file, since the first zero characters of any path equal it,
    // hence the first test.
    if (!autoSavePrefix.IsEmpty() &&
        Upper(real.Left(autoSavePrefix.GetLength())) == Upper(autoSavePrefix)) {
        // An autosave opens as an untitled document in the document folder.
        SetMainDocFolder(m_strDocFolder + "/", FALSE);
        doc->SetUntitledPath();
    } else {
        doc->SetUntitledPlaceholder(FALSE);
        // Replaces the temporary copy's path by the user's own, so that a save goes to the real
        // file. With a link file loaded, that file's save path takes its place in turn.
        doc->SetPathName(real, TRUE);
        if (m_linkFile.IsLoaded())
            doc->SetPathName(m_linkFile.GetSaveFilePath(), FALSE);
    }
    finish(TRUE);
    return TRUE;
}

void qelApp::OnFileOpen()
{
    qelDocument* doc = GetActiveDocument();
    // OpenDocumentFile makes the same tests, but only after a name is known. Making them here
    // spares the user a prompt whose answer would be refused.
    if ((doc && doc->IsBusy()) || m_bOpening)
        return;
    CString name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, 0, TRUE, nullptr))
        return;
    OpenDocumentFile(name);
}

void qelApp::OnOpenSample()
{
    qelDocument* doc = GetActiveDocument();
    if ((doc && doc->IsBusy()) || m_bOpening)
        return;
    // The samples are no folder of the user's: the documents folder stays.
    CString name;
    if (!PromptForDocumentIn(m_strCommonDataFolder + "サンプル"_sj, name))
        return;
    OpenDocumentFile(name);
}

// Stores nothing itself. A caller that wants the chosen folder remembered does so afterwards, as
// DoPromptFileName does and OnOpenSample does not.
BOOL qelApp::PromptForDocumentIn(const CString& folder, CString& fileName, DWORD flags)
{
    FileDialogCall call;
    call.owner = m_pMainWnd.get();
    call.flags = flags;
    call.open = true;
    call.title = "開く"_sj;
    call.folder = folder;
    call.filters = {{"ブリンケルトデザイナー3ファイル(*.kzb)"_sj, "*.kzb"},
                    {"クレモスファイル(*.wqz)"_sj, "*.wqz"},
                    {"すべてのファイル(*.*)"_sj, "*.*"}};
    return qelFileOpenDialog::PromptForDocument(call, fileName);
}

BOOL qelApp::OpenTemplate(const char* path, int width, int height)
{
    qelDocument* doc = GetActiveDocument();
    if (!doc)
        return FALSE;
    // The view lets go of the pages the template replaces and takes the new ones.
    qelView* view = GetActiveKvoView();
    if (view)
        view->SetDocument(nullptr);
    const BOOL opened = doc->OpenAsTemplate(path, width, height);
    // Runs before the result is tested, so that the view gets its document back even when the
    // template could not be opened.
    if (view)
        view->OnInitialUpdate(doc);
    if (!opened)
        return FALSE;
    // From here on this is an ordinary document. With the mark still set, DoPromptFileName would
    // offer the template dialog for it instead of the file dialog.
    doc->SetTemplateDocument(FALSE);
    if (m_pMainWnd) {
        // The printer's paper and the select bar follow the template's page.
        m_pMainWnd->OnCurrentPageChanged();
        // Stopping first makes the interval count from the new document. An interval of zero
        // leaves autosave off.
        m_pMainWnd->KillAutoSaveTimer();
        if (m_nAutoSaveInterval > 0)
            m_pMainWnd->StartAutoSaveTimer(m_nAutoSaveInterval);
    }
    return TRUE;
}

std::vector<CString> qelApp::GetRecentFileList() const
{
    std::vector<CString> files;
    for (int i = 1; i <= kRecentCount; ++i) {
        CString key;
        key.Format("File%d", i);
        const CString value = GetProfileString(kRecentSection, key, "");
        // Gaps are closed up: with only File1 and File3 filled, the result has two entries, and
        // the next write puts them in File1 and File2.
        if (!value.IsEmpty())
            files.push_back(value);
    }
    return files;
}

void qelApp::WriteRecentFileList(const std::vector<CString>& files)
{
    for (int i = 1; i <= kRecentCount; ++i) {
        CString key;
        key.Format("File%d", i);
        // All ten keys are written each time, with null for those past the end of the list, so a
        // list that has become shorter also reaches the keys it no longer fills.
        WriteProfileString(kRecentSection, key, size_t(i) <= files.size() ? files[size_t(i - 1)].GetString() : nullptr);
    }
}

void qelApp::AddToRecentFileList(const char* path)
{
    const CString p(path);
    const CString ext = Upper(p.Right(4));
    if (ext != ".KZB" && ext != ".WQZ")
        return;
    const CString upper = Upper(p);
    for (const char* folder : {"テンプレート", "サンプル"}) {
        const CString kept = Upper(m_strCommonDataFolder + CStringFromUtf8(folder));
        if (upper.Left(kept.GetLength()) == kept)
            return;
    }
    std::vector<CString> files = GetRecentFileList();
    // Removing the old entry before the insertion moves a reopened file to the front instead of
    // listing it twice.
    std::erase_if(files, [&](const CString& f) { return Upper(f) == upper; });
    files.insert(files.begin(), p);
    // Ten entries and a new one make eleven, so the oldest at the end is dropped.
    if (files.size() > size_t(kRecentCount))
        files.resize(size_t(kRecentCount));
    WriteRecentFileList(files);
}

void qelApp::RemoveFromRecentFileList(const char* path)
{
    std::vector<CString> files = GetRecentFileList();
    const CString upper = Upper(CString(path));
    const size_t before = files.size();
    std::erase_if(files, [&](const CString& f) { return Upper(f) == upper; });
    // Nothing is written when the path was not in the list.
    if (files.size() != before)
        WriteRecentFileList(files);
}

// Takes one of three ways: the open dialog, the template dialog for a template document, or the
// save dialog. For the save dialog fileName is also the suggested name; it is changed only when
// TRUE is returned.
BOOL qelApp::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openDialog, qelDocument* doc)
{
    FileDialogCall call;
    call.owner = m_pMainWnd.get();
    call.flags = flags;
    if (openDialog) {
        CString chosen;
        if (!PromptForDocumentIn(m_strMainDocFolder, chosen, flags))
            return FALSE;
        fileName = chosen;
        SetMainDocFolder(chosen, TRUE);
        return TRUE;
    }
    call.open = false;
    if (doc && doc->IsTemplateDocument()) {
        qelTemplateSaveDialog dialog(m_pMainWnd.get());
        dialog.setWindowTitle(ToQString(titleId == AFX_IDS_SAVEFILECOPY ? "コピーの保存"_sj : "名前を付けて保存"_sj));
        dialog.m_strDescription = doc->GetHeaderValue("ひながた説明"_sj);
        // The title ends in "[ひな型]", " - " and the program's name: 34
        // bytes; what stands before them is the template's own name.
        const CString title = m_pMainWnd ? m_pMainWnd->GetDocumentTitle() : CString();
        // A title of 46 bytes leaves 12 for the name, and one of 34 or fewer leaves the name
        // empty.
        dialog.m_strName = title.GetLength() > 34 ? LeftSafe(title, title.GetLength() - 34) : CString();
        if (dialog.DoModal() != IDOK)
            return FALSE;
        fileName = TemplateFolder() + "/" + dialog.m_strName + ".KZB";
        // The old header values are dropped as soon as the dialog is confirmed, and the
        // description is the only one put back.
        if (kvoFileHeader* header = doc->GetFileHeader()) {
            header->RemoveAllValues();
            header->AddValue("ひながた説明"_sj, dialog.m_strDescription);
        }
        return TRUE;
    }
    call.title = titleId == AFX_IDS_SAVEFILECOPY ? "コピーの保存"_sj : "名前を付けて保存"_sj;
    call.filters = {{"ブリンケルトデザイナー3ファイル(*.kzb)"_sj, "*.kzb"},
                    {"クレモスファイル(*.wqz)"_sj, "*.wqz"},
                    {"すべてのファイル(*.*)"_sj, "*.*"}};
    call.defaultExtension = "kzb";
    const BOOL hasFolder = fileName.Find('/') >= 0 || fileName.Find('\\') >= 0;
    // A bare name such as "plan.kzb" starts the dialog in the last document folder, while
    // "/work/plan.kzb" starts it in "/work". The template word is looked for in the whole path, so
    // a match in a folder name counts too.
    if (!hasFolder || fileName.Find("ひな型"_sj) >= 0) {
        call.folder = m_strMainDocFolder;
        call.fileName = FileNameOfPath(fileName);
    } else {
        call.folder = FolderOf(fileName);
        call.fileName = FileNameOfPath(fileName);
    }
    CString chosen;
    if (!ShowFileDialog(call, chosen))
        return FALSE;
    // Only '/' parts folders here: a backslash stays in the name and is refused.
    const int slash = chosen.ReverseFind('/');
    const CString name = slash >= 0 ? chosen.Mid(slash + 1) : chosen;
    // Remembered before the name is checked, so after a refused name the next prompt still starts
    // in the folder just chosen.
    SetMainDocFolder(chosen, TRUE);
    for (const char* c = kInvalidNameChars; *c; ++c) {
        // The first forbidden character ends the prompt with FALSE and leaves the caller's
        // fileName as it was.
        if (name.Find(*c) >= 0) {
            CString text;
            text.Format("%s\n上記のファイル名は無効です"_sj, name.GetString());
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    fileName = chosen;
    return TRUE;
}
