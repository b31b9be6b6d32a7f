#pragma once

// The open dialog's folder tree: the desktop at its root with the documents
// folder, the computer (the file-system root) and the network mounts first,
// then the desktop's own folders. Folders only, hidden ones left out;
// children are read when an item is first expanded. The owner hears of every
// newly selected item through folderNotify.

#include "platform/text/CString.h"

#include <QFileIconProvider>
#include <QIcon>
#include <QTreeWidget>

class qelFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    // Kinds of a notification: the text is a folder path, or only a name.
    static constexpr int kNotifyPath = 200;
    static constexpr int kNotifyName = 100;

    static const QString kDesktopName;
    static const QString kDocumentsName;
    static const QString kComputerName;
    static const QString kNetworkName;

    explicit qelFolderTree(QWidget* parent = nullptr);
    ~qelFolderTree() override;

    // Where the network mounts are read from; the system's table by default.
    void SetMountTable(const QString& path) { m_mountTable = path; }

    // Builds the desktop root with its children and expands it; always TRUE.
    BOOL InitTree();
    // Opens the tree down to an absolute folder path and selects it; FALSE
    // for a relative path, one starting with "//", or a path not in the tree.
    BOOL SelectPath(const CString& path);
    // The folder of an item, code page 932, without a trailing separator;
    // empty for an item without one (the network entry).
    static CString PathOf(const QTreeWidgetItem* item);
    // Reads the item's sub-folders once, without expanding it on screen.
    void FillChildren(QTreeWidgetItem* item);

    QTreeWidgetItem* GetRootItem() const { return m_root; }
    QTreeWidgetItem* GetDocumentsItem() const { return m_documents; }
    QTreeWidgetItem* GetComputerItem() const { return m_computer; }
    QTreeWidgetItem* GetNetworkItem() const { return m_network; }

signals:
    // The tree's control id, kNotifyPath or kNotifyName, and the text.
    void folderNotify(int id, int type, const CString& text);

private:
    QTreeWidgetItem* MakeItem(const QString& name, const QString& osPath, const QIcon& icon);
    void AddChildren(QTreeWidgetItem* parent, const QList<QTreeWidgetItem*>& items);
    void OnSelectionChanged(QTreeWidgetItem* item);
    QTreeWidgetItem* FindBelow(QTreeWidgetItem* item, const QStringList& parts, int level);

    QString m_mountTable;
    QTreeWidgetItem* m_root = nullptr;
    QTreeWidgetItem* m_documents = nullptr;
    QTreeWidgetItem* m_computer = nullptr;
    QTreeWidgetItem* m_network = nullptr;
    // Set while the items go away: no notification then.
    bool m_bDestroying = true;

    // Made once: asking the provider per item made crowded folders slow.
    QFileIconProvider m_icons;
    QIcon m_folderIcon;
};

// The name the program's other parts know the tree by.
using CDirectoryTreeCtrl = qelFolderTree;
