#pragma once

// The picture-file open dialog "画像ファイルを開く": Qt's own file dialog
// with an area below its controls, "プレビュー表示", a progress bar and a
// grid of thumbnails of the pictures of the folder that the type chosen
// accepts. Whether the area shows is kept for the run of the program.

#include "platform/text/CString.h"
#include "platform/ui/FileDialog.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>
#include <vector>

class COwnerDrawListBox;
class QCheckBox;
class QFileSystemWatcher;
class QProgressBar;
class QWidget;

// The file dialog run of the picture dialogs: never a sizing frame,
// whatever flags its caller set (the flags as run stay in its call).
class CViewFileDialog {
public:
    explicit CViewFileDialog(const FileDialogCall& call);
    virtual ~CViewFileDialog();
    CViewFileDialog(const CViewFileDialog&) = delete;
    CViewFileDialog& operator=(const CViewFileDialog&) = delete;

    // IDOK with the path in GetPathName, else IDCANCEL.
    int DoModal();
    const FileDialogCall& GetOFN() const;
    FileDialogCall& GetOFN();
    CString GetPathName() const { return m_strPath; }

protected:
    // Qt's dialog before it shows; a subclass adds its area here.
    virtual void OnPrepare(QFileDialog&) {}

private:
    std::unique_ptr<FileDialogCall> m_pCall;
    CString m_strPath;
};

class CExtFileDialog : public CViewFileDialog {
public:
    enum {
        IDD = 1018,
        IDC_THUMBNAILS = 1062,
        IDC_PREVIEW = 1069,
        IDC_PROGRESS = 1071,
    };

    // filter: pairs of description and patterns, each ended by '|'.
    CExtFileDialog(BOOL open, const char* defaultExtension, const char* fileName, DWORD flags, const char* filter,
                   QWidget* parent, const char* initialFolder, int mode);
    ~CExtFileDialog() override;

    // Builds the area on explorer and brings it to its first state, as a
    // run does before the dialog shows.
    void Attach(QFileDialog* explorer);
    void OnInitDialog();
    void OnInitDone();
    void OnFolderChange(const CString& folder);
    void OnTypeChange(int filterIndex);
    void OnFileNameChange(const CString& name);
    void OnPreviewClicked();
    void ShowPreviewArea(bool show);
    void RebuildThumbnails();
    BOOL FolderHasMatchingFile() const;
    int CollectMatchingFiles(const CString& folder, std::vector<CString>& names) const;

    // Whether a file whose name ends in extension (its last four characters)
    // is one of the patterns of the filter's pair number index (from 1).
    static BOOL MatchesFilter(int index, const char* filter, const CString& extension);
    // Names sorted without regard to case, each before the first equal or greater one.
    static void SortNames(std::vector<CString>& names);
    // The state of "プレビュー表示" when the last dialog closed.
    static bool GetPreviewFlag();
    static void SetPreviewFlag(bool on);

    QWidget* GetTemplate() const { return m_pTemplate; }
    QCheckBox* GetPreviewBox() const { return m_pPreview; }
    QProgressBar* GetProgress() const { return m_pProgress; }
    COwnerDrawListBox* GetList() const { return m_pList; }
    const CString& GetFolder() const { return m_strFolder; }
    int GetFilterIndex() const { return m_nFilterIndex; }
    int GetRebuildCount() const { return m_nRebuilds; }
    int GetPreviewHeight() const { return m_nPreviewHeight; }

protected:
    void OnPrepare(QFileDialog& explorer) override { Attach(&explorer); }

private:
    void OnFolderContentsChanged();
    void OnDestroy();
    void WatchFolder();

    CString m_strFilter;
    int m_nMode;
    int m_nLastFilter = 1;
    int m_nFilterIndex = 1;
    int m_nPreviewHeight = 0;
    int m_nRebuilds = 0;
    CString m_strFolder;
    QPointer<QFileDialog> m_pExplorer;
    QPointer<QWidget> m_pTemplate;
    QCheckBox* m_pPreview = nullptr;
    QProgressBar* m_pProgress = nullptr;
    COwnerDrawListBox* m_pList = nullptr;
    QFileSystemWatcher* m_pWatcher = nullptr;
};
