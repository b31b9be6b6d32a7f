/*
 * Shows the folders of the disk as a tree that is read from the file system piece by piece, and
 * tells its listener which folder became current. An item carries its system path and a mark
 * saying whether its children were read, so a level is listed when it is first opened or when a
 * path search passes through it. InitTree builds the fixed top entries and has to run before
 * SelectPath can find anything. A selection, by the user or by SelectPath, ends in
 * OnSelectionChanged, which stays silent while m_bDestroying is set.
 */
#include "library/qelFolderTree.h"

#include "platform/io/CFile.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/WaitCursor.h"
#include "propertydata/CStringHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The path is kept as the system spells it and is empty for the network entry; the second role
// turns true once the item's children have been read.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

// Names are in lower case because NetworkMounts lowers the type it looks up.
const QSet<QString>& NetworkFileSystems()
{
    static const QSet<QString> kinds{
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),     QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("sshfs"),    QStringLiteral("fuse.sshfs"),
        QStringLiteral("ncpfs"), QStringLiteral("afs"),      QStringLiteral("9p"),   QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs2"), QStringLiteral("glusterfs"), QStringLiteral("fuse.glusterfs"),
        QStringLiteral("ceph"),  QStringLiteral("fuse.ceph")};
    return kinds;
}

// The mount table escapes blanks and a few others as three octal digits.
QString Unescape(const QByteArray& field)
{
    // Bytes are gathered first and decoded as UTF-8 at the end, since one character may be spread
    // over several escapes. For example "my\040disk" gives octal 040 = 32, a blank, so "my disk";
    // a backslash without three octal digits after it stays as it is.
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

// Mount points of the network file systems in a table of the form of
// /proc/self/mounts, in their order there.
QStringList NetworkMounts(const QString& table)
{
    QStringList mounts;
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return mounts;
    // The table of /proc reports a size of 0; readAll reads on to its end.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line reads device, mount point, type. Blanks inside a field are still escaped here, so
        // splitting comes before Unescape; the empty piece after the last line break has too few
        // fields and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        if (NetworkFileSystems().contains(QString::fromLatin1(fields[2]).toLower()))
            mounts << Unescape(fields[1]);
    }
    return mounts;
}

QStringList SubFolders(const QString& osPath)
{
    // Hidden folders are left out, as a file manager does.
    return QDir(osPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Latin-1 turns each byte into one character, so comparing two such lists compares bytes. The
// parts serve for matching, not for display.
QStringList Parts(const CString& path)
{
    CStringHandler splitter(path);
    splitter.Split('/');
    QStringList parts;
    for (int i = 0; i < splitter.GetTokens().GetCount(); ++i)
        parts << QString::fromLatin1(splitter.GetAt(i));
    return parts;
}

QString OsPathOf(const QTreeWidgetItem* item)
{
    return item->data(0, kPathRole).toString();
}

} // namespace

const QString qelFolderTree::kDesktopName = QStringLiteral("デスクトップ");
const QString qelFolderTree::kDocumentsName = QStringLiteral("マイ ドキュメント");
const QString qelFolderTree::kComputerName = QStringLiteral("マイ コンピュータ");
const QString qelFolderTree::kNetworkName = QStringLiteral("ネットワーク");

qelFolderTree::qelFolderTree(QWidget* parent)
    : QTreeWidget(parent), m_mountTable(QStringLiteral("/proc/self/mounts")),
      m_folderIcon(m_icons.icon(QFileIconProvider::Folder))
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillChildren(item); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { OnSelectionChanged(item); });
}

qelFolderTree::~qelFolderTree()
{
    // Taking the items away moves the selection; the owner is going too.
    m_bDestroying = true;
    clear();
}

// The item has no parent yet and belongs to the caller until it is added. Its expand mark is
// forced on because nobody has looked for children; FillChildren withdraws it when there are none.
QTreeWidgetItem* qelFolderTree::MakeItem(const QString& name, const QString& osPath, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, kPathRole, osPath);
    item->setData(0, kFilledRole, false);
    item->setIcon(0, icon);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// Takes over the items: those dropped are deleted, so callers must not use their pointers
// afterwards. A desktop folder named like one of the special entries is dropped this way, as those
// are already in place.
void qelFolderTree::AddChildren(QTreeWidgetItem* parent, const QList<QTreeWidgetItem*>& items)
{
    // One entry per name: a later one of an earlier name is dropped.
    QSet<QString> names;
    for (int i = 0; i < parent->childCount(); ++i)
        names.insert(parent->child(i)->text(0));
    QList<QTreeWidgetItem*> kept;
    for (QTreeWidgetItem* item : items) {
        if (names.contains(item->text(0))) {
            delete item;
            continue;
        }
        names.insert(item->text(0));
        kept << item;
    }
    parent->addChildren(kept);
}

BOOL qelFolderTree::InitTree()
{
    // Clearing moves the selection, which must not be announced; the member pointers refer to
    // deleted items until they are reset.
    m_bDestroying = true;
    clear();
    m_root = m_documents = m_computer = m_network = nullptr;

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_root = MakeItem(kDesktopName, QDir::cleanPath(desktop), m_icons.icon(QFileIconProvider::Desktop));
    // The root's children are added right here, so expanding it below must not list the desktop a
    // second time.
    m_root->setData(0, kFilledRole, true);
    addTopLevelItem(m_root);

    // The three special entries first, in this order; then the desktop's folders.
    QList<QTreeWidgetItem*> specials;
    if (!documents.isEmpty()) {
        m_documents = MakeItem(kDocumentsName, QDir::cleanPath(documents), m_folderIcon);
        specials << m_documents;
    }
    m_computer = MakeItem(kComputerName, QStringLiteral("/"), m_icons.icon(QFileIconProvider::Computer));
    // Without a path this entry is recognised by its pointer in FillChildren; listing an empty
    // path would show the program's working folder instead.
    m_network = MakeItem(kNetworkName, QString(), m_icons.icon(QFileIconProvider::Network));
    specials << m_computer << m_network;
    m_root->addChildren(specials);

    QList<QTreeWidgetItem*> folders;
    const QDir dir(desktop);
    for (const QString& name : SubFolders(desktop))
        folders << MakeItem(name, dir.filePath(name), m_folderIcon);
    AddChildren(m_root, folders);

    m_bDestroying = false;
    m_root->setExpanded(true);
    return TRUE;
}

// Reads an item's children once. Folders created later are not picked up by opening the item
// again, only by a new InitTree.
void qelFolderTree::FillChildren(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    CWaitCursor wait;
    QList<QTreeWidgetItem*> children;
    if (item == m_network) {
        for (const QString& mount : NetworkMounts(m_mountTable))
            children << MakeItem(mount, QDir::cleanPath(mount), m_icons.icon(QFileIconProvider::Network));
    } else {
        const QString base = OsPathOf(item);
        const QDir dir(base);
        const QStringList names = SubFolders(base);
        children.reserve(names.size());
        for (const QString& name : names)
            children << MakeItem(name, dir.filePath(name), m_folderIcon);
    }
    AddChildren(item, children);
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

CString qelFolderTree::PathOf(const QTreeWidgetItem* item)
{
    return item ? FromOsPath(OsPathOf(item).toUtf8().toStdString()) : CString();
}

// An item with a path is announced by that path, one without by its display name, under a
// different notification code.
void qelFolderTree::OnSelectionChanged(QTreeWidgetItem* item)
{
    if (m_bDestroying || !item)
        return;
    const CString path = PathOf(item);
    if (!path.IsEmpty())
        emit folderNotify(GetDlgCtrlID(this), kNotifyPath, path);
    else if (!item->text(0).isEmpty())
        emit folderNotify(GetDlgCtrlID(this), kNotifyName, FromQString(item->text(0)));
}

// Goes down one matching folder at a time, reading levels as needed; level is the index of the
// part a child must match. For "/srv/plans" level 1 picks "srv" and level 2 "plans", whose parts
// then equal the target. Siblings are not opened. Null means some part is not listed, which
// includes hidden folders.
QTreeWidgetItem* qelFolderTree::FindBelow(QTreeWidgetItem* item, const QStringList& parts, int level)
{
    const QStringList own = Parts(PathOf(item));
    if (own == parts)
        return item;
    FillChildren(item);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const QStringList childParts = Parts(PathOf(child));
        // The file system tells capitals apart, so the parts must match exactly.
        if (level < childParts.size() && level < parts.size() && childParts[level] == parts[level])
            if (QTreeWidgetItem* hit = FindBelow(child, parts, level + 1))
                return hit;
    }
    return nullptr;
}

BOOL qelFolderTree::SelectPath(const CString& path)
{
    if (!m_root || !m_computer || path.GetLength() < 2)
        return FALSE;
    CString target = path;
    if (target.Right(1) == "/")
        target = target.Left(target.GetLength() - 1);
    // Only absolute paths; "//" would name a network host, which no folder here is.
    if (target.Left(1) != "/" || target.Left(2) == "//")
        return FALSE;
    // Below the computer's "/" the first part to compare is the one after the root.
    QTreeWidgetItem* item = FindBelow(m_computer, Parts(target), 1);
    if (!item)
        return FALSE;
    // Expanding the item itself reads its sub-folders through itemExpanded. Making it current
    // emits folderNotify before this method returns, unless it was current already.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    item->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
    return TRUE;
}
