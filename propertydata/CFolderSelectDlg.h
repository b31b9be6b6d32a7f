#pragma once

// "フォルダの選択": the picture folders of the link file by label; the chosen
// folder, or the last image-import folder when the chosen one is gone.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

class CLinkFileData;
class QListWidget;

class CFolderSelectDlg : public QDialog {
    Q_OBJECT
public:
    CFolderSelectDlg(const CLinkFileData& linkFile, const CString& lastImageImportFolder, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // The result of "選択".
    const CString& GetFolder() const { return m_folder; }

    void OnOK();
    void OnCancel();

private:
    const CLinkFileData& m_linkFile;
    CString m_lastImageImportFolder;
    CString m_folder;
    QListWidget* m_list = nullptr;
};
