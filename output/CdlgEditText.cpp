/*
 * Runs a modal prompt for editing one string over several lines. m_strText carries the text both
 * ways: showEvent loads it into the edit box with bare line feeds, and accept stores it back with
 * CR LF before the dialog closes. RunEditTextDialog works on a copy, so the caller's string
 * changes only on IDOK.
 */
#include "output/CdlgEditText.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CdlgEditText::CdlgEditText(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("文字の編集"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_EDIT_TEXT));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("文字列"), this);
    label->setAccessibleName(label->text());
    m_pEdit = new QPlainTextEdit(this);
    SetDlgCtrlID(m_pEdit, IDC_EDITTEXT_TEXT);
    m_pEdit->setAccessibleName(QStringLiteral("文字列"));
    label->setBuddy(m_pEdit);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    layout->addLayout(AddOkCancelButtons(this));
    resize(320, 160);
}

int CdlgEditText::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CdlgEditText::showEvent(QShowEvent* event)
{
    QString shown = ToQString(m_strText);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pEdit->setPlainText(shown);
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    QDialog::showEvent(event);
}

void CdlgEditText::accept()
{
    QString typed = m_pEdit->toPlainText();
    // The edit box hands back bare line feeds, so "A", newline, "B" grows from three characters to
    // four here. showEvent took the CRs out beforehand, which keeps them from doubling.
    typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_strText = FromQString(typed);
    QDialog::accept();
}

int RunEditTextDialog(CWnd*, CString* text)
{
    if (!text)
        return IDCANCEL;
    CdlgEditText dialog(QApplication::activeWindow());
    dialog.m_strText = *text;
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    *text = dialog.m_strText;
    return IDOK;
}
