#pragma once

// The two ways of naming a MY template: qelTemplateSaveDialog asks for a
// name and a description when a template document is saved again, and
// qelTemplateSaveDlg is the file dialog of "MYテンプレートとして保存". Both
// keep the name to the same rules and the file to the templates folder.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

constexpr UINT IDD_TEMPLATE_SAVE = 1050;
constexpr int IDC_TEMPLATE_NAME = 765;
constexpr int IDC_TEMPLATE_DESCRIPTION = 1087;
// Longest description, in bytes of code page 932.
constexpr int kTemplateDescriptionMax = 1024;

// The common data folder's "テンプレート", without a trailing separator.
CString TemplateFolder();
// Whether the name holds one of \ / : , ; * ? " < > |.
BOOL HasForbiddenTemplateChar(const CString& name);
// "ひな型の名前には次の文字(\/:,;*?"<>|)を含むことはできません。"
CString ForbiddenTemplateCharMessage();

class qelTemplateSaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelTemplateSaveDialog(QWidget* parent = nullptr);

    // IDOK once a valid name was confirmed; then m_strName and
    // m_strDescription hold what the user typed.
    int DoModal();
    // TRUE when the file does not exist or the user lets it be overwritten.
    BOOL ConfirmOverwrite(const CString& path);

    CString m_strDescription;
    CString m_strName;
    char m_szDescription[kTemplateDescriptionMax + 1] = {};

public slots:
    // Checks the name, the folder and an existing file before closing.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_editName;
    QPlainTextEdit* m_editDescription;
};

// The save dialog of a new MY template: a non-native file dialog whose OK
// checks the name; Return does not close it.
class qelTemplateSaveDlg {
public:
    qelTemplateSaveDlg();

    // TRUE with the chosen path; FALSE when cancelled.
    BOOL DoModal(QWidget* owner, CString& chosen);
    // 0 accepts the path, non-zero keeps the dialog open. A path outside the
    // templates folder is accepted but clears m_bInTemplateFolder.
    int OnFileNameOK(const CString& path);

    BOOL m_bInTemplateFolder = TRUE;
};

// The path a MY template is saved under: ".kzb" appended unless the name
// already ends in it (without regard to case).
CString TemplatePathWithExtension(const CString& path);
