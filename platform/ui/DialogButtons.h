#pragma once

// Pieces every dialog of ours builds its items with: the "OK" and
// "キャンセル" pair as direct children of the dialog with the ids IDOK and
// IDCANCEL (so that GetDlgItem finds them, OK the default button), and
// items that carry their id and their Japanese text as accessible name.

#include "platform/ui/ControlId.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

// The two buttons right-aligned in a row the caller places.
QHBoxLayout* AddOkCancelButtons(QDialog* dialog);

// A label of UTF-8 text, named by it.
QLabel* NamedLabel(const char* utf8, QWidget* parent);

template <typename W>
W* NamedItem(W* w, int id, const char* utf8Name)
{
    SetDlgCtrlID(w, id);
    w->setAccessibleName(QString::fromUtf8(utf8Name));
    return w;
}
