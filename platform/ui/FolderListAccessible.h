#pragma once

// The file dialogs' list of a folder to assistive technology. Qt counts a
// list view's items at its model's top level, not under the view's root:
// the file dialog's list, whose root is the folder shown, was given the
// wrong items, and Qt printed "QAccessibleTable::child: Invalid index" for
// a folder still being read. With this installed, such a list holds the
// items of its root.
void InstallFolderListAccessible();
