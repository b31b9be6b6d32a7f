#include "library/qelFolderTree.h"

#include "platform/io/CFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

QStringList SubFolders(const QString& osPath)
{
    return QDir(osPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace

qelFolderTree::qelFolderTree(QWidget* parent)
    : QTreeWidget(parent), m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon))
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillChildren(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && m_onFolderChanged)
            m_onFolderChanged(PathOf(item));
    });
}

QTreeWidgetItem* qelFolderTree::MakeItem(const QString& name, const QString& osPath)
{
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, kPathRole, osPath);
    item->setData(0, kFilledRole, false);
    item->setIcon(0, m_folderIcon);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void qelFolderTree::InitTree()
{
    clear();
    addTopLevelItem(MakeItem(QStringLiteral("/"), QStringLiteral("/")));
}

void qelFolderTree::FillChildren(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const QString base = item->data(0, kPathRole).toString();
    const QStringList names = SubFolders(base);
    const QDir dir(base);
    QList<QTreeWidgetItem*> children;
    children.reserve(names.size());
    for (const QString& name : names)
        children << MakeItem(name, dir.filePath(name));
    item->addChildren(children);
    if (names.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

CString qelFolderTree::PathOf(const QTreeWidgetItem* item)
{
    return item ? FromOsPath(item->data(0, kPathRole).toString().toUtf8().toStdString()) : CString();
}

BOOL qelFolderTree::SelectPath(const CString& path)
{
    const QString target = QDir::cleanPath(QFileInfo(QString::fromStdString(OsPath(path))).absoluteFilePath());
    if (!QFileInfo(target).isDir() || topLevelItemCount() == 0)
        return FALSE;
    QTreeWidgetItem* item = topLevelItem(0);
    const QStringList parts = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        FillChildren(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        if (!next)
            return FALSE;
        item->setExpanded(true);
        item = next;
    }
    setCurrentItem(item);
    scrollToItem(item);
    return TRUE;
}
