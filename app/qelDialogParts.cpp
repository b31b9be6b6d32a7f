/*
 * Builds the label and button row that dialogs share and reports an entry that cannot be accepted.
 * Texts are also set as accessible names, and the buttons get the usual command ids.
 */
#include "app/qelDialogParts.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLabel* NewDialogLabel(const char* utf8, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setAccessibleName(label->text());
    return label;
}

QDialogButtonBox* NewOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setAccessibleName(ok->text());
    // The ids let the buttons be found as IDOK and IDCANCEL.
    SetDlgCtrlID(ok, IDOK);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("キャンセル"));
    cancel->setAccessibleName(cancel->text());
    SetDlgCtrlID(cancel, IDCANCEL);
    // QDialog::accept is virtual, so a dialog that overrides it has its own checks run when OK is
    // pressed.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Only tells the user and prepares the field; the caller must return without closing the dialog.
void RefuseEntry(QDialog* dialog, QLineEdit* edit, const CString& text)
{
    MessageBoxCall call;
    call.owner = dialog;
    call.text = text;
    call.caption = AfxGetAppTitle();
    call.type = MB_OK | MB_ICONEXCLAMATION;
    ShowMessageBox(call);
    // Done after the message box, which takes the focus while it is open. With the whole text
    // selected, the next key typed replaces the refused entry.
    edit->setFocus();
    edit->selectAll();
}
