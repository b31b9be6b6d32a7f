#pragma once

// What the program's small value dialogs share: labels that carry their
// text as accessible name, the OK and Cancel row with their control ids,
// and the refusal of a value the user typed.

#include "platform/text/CString.h"

class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QWidget;

QLabel* NewDialogLabel(const char* utf8, QWidget* parent);
// "OK" (IDOK) and "キャンセル" (IDCANCEL), wired to the dialog's accept and
// reject.
QDialogButtonBox* NewOkCancelButtons(QDialog* dialog);
// The exclamation box over the dialog with text (code page 932); the
// focus goes back to the edit with its text selected.
void RefuseEntry(QDialog* dialog, QLineEdit* edit, const CString& text);
