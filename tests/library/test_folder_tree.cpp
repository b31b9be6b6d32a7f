// The open dialog's folder tree on a temporary home: the desktop root and its
// special entries, lazy children, SelectPath and what the owner hears.
#include "OpenDialogFixture.h"

#include "library/qelFolderTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>

using namespace openfixture;

namespace {

// A home whose desktop and documents folders are named by the XDG file,
// restored afterwards.
class TempHome {
public:
    // The environment changes last, once the folders and the XDG file exist, so a tree built under
    // it finds a complete home. In the tests a TempHome is declared before its trees, which
    // therefore go while it still stands.
    TempHome()
    {
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        QDir home(m_dir.path());
        home.mkpath("Desk");
        home.mkpath("Docs");
        home.mkpath(".config");
        QFile dirs(home.filePath(".config/user-dirs.dirs"));
        dirs.open(QIODevice::WriteOnly);
        // The file holds the literal text $HOME, so both entries follow the variable set below and
        // not the real home.
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
        dirs.close();
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    }
    ~TempHome()
    {
        qputenv("HOME", m_oldHome);
        // qgetenv gives an empty array for an unset variable, so empty is taken as unset. Putting
        // back an empty string would leave the variable defined.
        if (m_oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    QString Path(const QString& rel) const { return QDir(m_dir.path()).filePath(rel); }
    void Mkpath(const QString& rel) const { QDir(m_dir.path()).mkpath(rel); }
    // Opening for writing creates the file, and the QFile's destructor closes it. An existing file
    // would be emptied.
    void Touch(const QString& rel) const
    {
        QFile f(Path(rel));
        f.open(QIODevice::WriteOnly);
    }

private:
    // Deletes the folder with all its contents when it is destroyed. That happens after the
    // destructor body, so the environment no longer points here by then.
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldConfig;
};

// Takes direct children in tree order, so comparing the result checks order, count and absence of
// extras at once.
QStringList ChildNames(const QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

} // namespace

TEST(FolderTree, DesktopRootWithSpecialEntriesFirstThenItsFolders)
{
    TempHome home;
    // A desktop folder carrying a special entry's name appears once.
    for (const char* name : {"zeta", "Alpha", "マイ コンピュータ", ".secret"})
        home.Mkpath(QString("Desk/") + QString::fromUtf8(name));
    // A plain file on the desktop must not turn up among the root's children.
    home.Touch("Desk/note.txt");
    qelFolderTree tree;
    ASSERT_TRUE(tree.InitTree());
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("デスクトップ"));
    EXPECT_TRUE(root->isExpanded());
    // The three special entries keep their fixed places, and the real folders follow sorted,
    // although zeta was made first. The hidden folder, the file and the folder named like the
    // computer entry add nothing.
    EXPECT_EQ(ChildNames(root), (QStringList{QStringLiteral("マイ ドキュメント"), QStringLiteral("マイ コンピュータ"),
                                             QStringLiteral("ネットワーク"), "Alpha", "zeta"}));
    EXPECT_EQ(qelFolderTree::PathOf(tree.GetDocumentsItem()), Local(home.Path("Docs")));
    EXPECT_EQ(qelFolderTree::PathOf(tree.GetComputerItem()), CString("/"));
    // The network entry stands for no folder, so its path is empty. That is why the owner is later
    // told its name instead.
    EXPECT_TRUE(qelFolderTree::PathOf(tree.GetNetworkItem()).IsEmpty());
    // The surviving item of the doubled name is the special entry, with path "/", and not the
    // folder under Desk.
    EXPECT_EQ(tree.GetComputerItem(), root->child(1));

    // Building again starts afresh rather than adding a second root.
    tree.InitTree();
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 5);
}

TEST(FolderTree, ChildrenAreReadAtTheFirstExpansionOnly)
{
    TempHome home;
    home.Mkpath("Docs/full/B");
    // The lower-case "a" beside "B" tells the sort orders apart: by character code B would come
    // first, ignoring case a does.
    home.Mkpath("Docs/full/a");
    home.Mkpath("Docs/full/.hidden");
    home.Mkpath("Docs/files");
    home.Touch("Docs/files/one.kzb");
    home.Mkpath("Docs/locked/inner");
    qelFolderTree tree;
    tree.InitTree();
    QTreeWidgetItem* docs = tree.GetDocumentsItem();
    // Docs already holds three folders on disk, so a count of zero shows that building the tree
    // did not read them.
    EXPECT_EQ(docs->childCount(), 0);
    docs->setExpanded(true);
    ASSERT_EQ(ChildNames(docs), (QStringList{"files", "full", "locked"}));

    QTreeWidgetItem* files = docs->child(0);
    QTreeWidgetItem* full = docs->child(1);
    QTreeWidgetItem* locked = docs->child(2);
    // The button is offered before the contents are known, so even "files", which holds no folder,
    // has one until it is expanded.
    for (QTreeWidgetItem* item : {files, full, locked})
        EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    files->setExpanded(true);
    EXPECT_EQ(files->childCount(), 0);
    EXPECT_EQ(files->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);

    full->setExpanded(true);
    EXPECT_EQ(ChildNames(full), (QStringList{"a", "B"}));
    // A folder made after the first expansion is not read again.
    home.Mkpath("Docs/full/c");
    // The item must be collapsed first, since expanding an already expanded item changes nothing
    // and would not test a second expansion.
    full->setExpanded(false);
    full->setExpanded(true);
    EXPECT_EQ(full->childCount(), 2);

    // A folder that cannot be listed gets no children and no expand button.
    QFile::setPermissions(home.Path("Docs/locked"), QFile::WriteOwner);
    locked->setExpanded(true);
    // Restored straight after the expansion, so that the temporary folder can be removed with what
    // is inside.
    QFile::setPermissions(home.Path("Docs/locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root reads folders whatever their permission bits say, so the two checks hold only for other
    // users.
    if (getuid() != 0) {
        EXPECT_EQ(locked->childCount(), 0);
        EXPECT_EQ(locked->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
}

TEST(FolderTree, NetworkEntryListsTheNetworkMountsOnce)
{
    TempHome home;
    home.Touch("mounts");
    {
        // The inner scope closes the file and so flushes the table before a tree reads it.
        QFile table(home.Path("mounts"));
        table.open(QIODevice::WriteOnly);
        // Fields are source, mount point and type. The ext4 and proc lines are local and drop out,
        // nfs4 and cifs stay, the repeated line counts once and the two-word line is skipped. In a
        // mount table \040 is the octal escape for a blank.
        table.write("/dev/sda1 / ext4 rw 0 0\n"
                    "proc /proc proc rw 0 0\n"
                    "server:/export /mnt/plans nfs4 rw,relatime 0 0\n"
                    "//nas/share /mnt/office\\040share cifs rw 0 0\n"
                    "server:/export /mnt/plans nfs4 rw,relatime 0 0\n"
                    "broken line\n");
    }
    qelFolderTree tree;
    tree.SetMountTable(home.Path("mounts"));
    tree.InitTree();
    QTreeWidgetItem* network = tree.GetNetworkItem();
    network->setExpanded(true);
    // The order is that of the table: sorted by name, "office share" would come before "plans".
    ASSERT_EQ(ChildNames(network), (QStringList{"/mnt/plans", "/mnt/office share"}));
    EXPECT_EQ(qelFolderTree::PathOf(network->child(1)), CString("/mnt/office share"));

    // Without a readable table the entry has nothing and loses its button.
    qelFolderTree bare;
    bare.SetMountTable(home.Path("no-such-table"));
    bare.InitTree();
    bare.GetNetworkItem()->setExpanded(true);
    EXPECT_EQ(bare.GetNetworkItem()->childCount(), 0);
    EXPECT_EQ(bare.GetNetworkItem()->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TEST(FolderTree, SelectPathTakesAbsoluteFolderPathsOnly)
{
    TempHome home;
    home.Mkpath("Docs/sub/deeper/deepest");
    home.Mkpath("Docs/.hidden/inner");
    home.Touch("Docs/sub/file.kzb");
    const QString sub = home.Path("Docs/sub");
    struct Case {
        QString path;
        bool found;
    };
    // The trailing slash is tolerated. Refused are relative and empty paths, "/" although the
    // computer entry has that path, files, missing folders and a name in the wrong case. The
    // folder inside .hidden exists on disk, but the tree lists no hidden folder that could lead to
    // it.
    const Case cases[] = {
        {sub, true},
        {sub + "/", true},
        {home.Path("Docs/sub/deeper/deepest"), true},
        {"Docs/sub", false},
        {"", false},
        {"/", false},
        {"//host/x", false},
        {home.Path("Docs/sub/file.kzb"), false},
        {home.Path("Docs/missing"), false},
        {home.Path("Docs/.hidden/inner"), false},
        {home.Path("Docs/SUB"), false},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, so a null current item after a refusal cannot be confused
        // with an earlier selection.
        qelFolderTree tree;
        tree.InitTree();
        SCOPED_TRACE(c.path.toStdString());
        const BOOL found = tree.SelectPath(Local(c.path));
        EXPECT_EQ(bool(found), c.found);
        if (!c.found) {
            EXPECT_EQ(tree.currentItem(), nullptr);
            continue;
        }
        QTreeWidgetItem* item = tree.currentItem();
        ASSERT_TRUE(item);
        QString expected = c.path;
        // Item paths carry no trailing slash, so the expected path loses it too.
        if (expected.endsWith('/'))
            expected.chop(1);
        EXPECT_EQ(qelFolderTree::PathOf(item), Local(expected));
        // Every folder on the way was opened, the item itself too.
        for (QTreeWidgetItem* up = item; up; up = up->parent())
            EXPECT_TRUE(up->isExpanded()) << up->text(0).toStdString();
    }
}

TEST(FolderTree, OwnerHearsEachNewSelectionAndNothingWhileTheTreeGoes)
{
    TempHome home;
    home.Mkpath("Docs/sub/below");
    // On the heap, because the test itself deletes the tree while listeners are still connected.
    auto* tree = new qelFolderTree;
    // Connected before InitTree, so a notice sent during the build would be counted.
    QSignalSpy heard(tree, &qelFolderTree::folderNotify);
    tree->InitTree();
    EXPECT_EQ(heard.count(), 0);

    ASSERT_TRUE(tree->SelectPath(Local(home.Path("Docs/sub"))));
    ASSERT_EQ(heard.count(), 1);
    // Argument 1 says what argument 2 holds: a folder's path, or the shown name of an entry
    // without one.
    EXPECT_EQ(heard[0][1].toInt(), qelFolderTree::kNotifyPath);
    EXPECT_EQ(heard[0][2].value<CString>(), Local(home.Path("Docs/sub")));

    // The same folder again is no new selection.
    ASSERT_TRUE(tree->SelectPath(Local(home.Path("Docs/sub/"))));
    // The slash leads to the same item, so the current item does not change.
    EXPECT_EQ(heard.count(), 1);

    tree->setCurrentItem(tree->GetNetworkItem());
    ASSERT_EQ(heard.count(), 2);
    EXPECT_EQ(heard[1][1].toInt(), qelFolderTree::kNotifyName);
    EXPECT_EQ(heard[1][2].value<CString>(), FromQString(QStringLiteral("ネットワーク")));

    tree->setCurrentItem(tree->GetRootItem());
    ASSERT_EQ(heard.count(), 3);
    // The root reports the desktop folder's path, not its label.
    EXPECT_EQ(heard[2][2].value<CString>(), Local(home.Path("Desk")));

    // Rebuilding and closing move the selection but report nothing.
    tree->SelectPath(Local(home.Path("Docs/sub/below")));
    const int before = heard.count();
    int afterwards = 0;
    QObject::connect(tree, &qelFolderTree::folderNotify, [&afterwards] { ++afterwards; });
    tree->InitTree();
    tree->SelectPath(Local(home.Path("Docs/sub")));
    // The rebuild adds nothing and the selection after it adds exactly one.
    EXPECT_EQ(heard.count(), before + 1);
    // The selection just made was counted here as well, so the counter restarts to measure the
    // deletion alone.
    afterwards = 0;
    delete tree;
    EXPECT_EQ(afterwards, 0);
}
