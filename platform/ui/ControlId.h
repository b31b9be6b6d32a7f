#pragma once

// Control ids of child windows, as dialogs and bars find their items by.

#include "platform/base/Types.h"

class QWidget;

void SetDlgCtrlID(QWidget* w, int id);
// 0 for a window without one.
int GetDlgCtrlID(const QWidget* w);
// The first direct child of parent with the id, NULL when none.
QWidget* GetDlgItem(const QWidget* parent, int id);
