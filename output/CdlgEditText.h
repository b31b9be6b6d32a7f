#pragma once

// The plain text editor "文字の編集": one text, typed over several lines.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

class CWnd;
class QPlainTextEdit;

constexpr UINT IDD_EDIT_TEXT = 699;
constexpr int IDC_EDITTEXT_TEXT = 1082;

class CdlgEditText : public QDialog {
    Q_OBJECT
public:
    explicit CdlgEditText(QWidget* parent = nullptr);

    // IDOK with the typed text in m_strText, IDCANCEL with it untouched.
    int DoModal();

    // CP932, line breaks CR LF; set before DoModal.
    CString m_strText;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_pEdit;
};

// The editor as the drawing library's tools run it: text is shown and, on
// IDOK, replaced by what was typed; Cancel leaves it alone.
int RunEditTextDialog(CWnd* parent, CString* text);
