#pragma once

// The least folder tree of the open dialog: the file system from its root,
// folders only, children read when an item is first expanded. Selecting an
// item reports its folder to the owner.

#include "platform/text/CString.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>

class qelFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit qelFolderTree(QWidget* parent = nullptr);

    // The root item, collapsed.
    void InitTree();
    // Expands the path's folders down to it and selects it; FALSE when the
    // path is no folder under the root.
    BOOL SelectPath(const CString& path);
    // The folder of an item, code page 932, without a trailing separator.
    static CString PathOf(const QTreeWidgetItem* item);
    // Reads the item's sub-folders once, without expanding it on screen.
    void FillChildren(QTreeWidgetItem* item);

    // Called with the folder of every newly selected item.
    std::function<void(const CString& folder)> m_onFolderChanged;

private:
    QTreeWidgetItem* MakeItem(const QString& name, const QString& osPath);

    // Made once: asking the style for it per item made crowded folders slow.
    QIcon m_folderIcon;
};
