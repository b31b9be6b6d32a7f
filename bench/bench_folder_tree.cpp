// The open dialog's folder tree beside the plain listing it cannot do
// without:
//  - expanding a folder of 5,000 sub-folders, against
//    `find DIR -mindepth 1 -maxdepth 1 -type d` on the same folder;
//  - selecting a path ten levels deep below it from a fresh tree.

#include "BenchSupport.h"

#include "library/qelFolderTree.h"
#include "platform/io/CFile.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

CString Cp(const QString& path)
{
    return FromOsPath(path.toUtf8().toStdString());
}

// The item of an absolute folder path, expanding the way down.
QTreeWidgetItem* ItemOf(qelFolderTree& tree, const QString& path)
{
    if (!tree.SelectPath(Cp(path)))
        return nullptr;
    return tree.currentItem();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString wide = QDir(dir.path()).filePath("wide");
    QDir().mkpath(wide);
    for (int i = 0; i < 5000; ++i)
        QDir(wide).mkdir(QString("folder%1").arg(i, 4, 10, QChar('0')));
    QString deep = QDir(dir.path()).filePath("deep");
    for (int i = 0; i < 10; ++i)
        deep = QDir(deep).filePath(QString("level%1").arg(i));
    QDir().mkpath(deep);

    const double expand = Best(5, [&] {
        qelFolderTree tree;
        tree.InitTree();
        QTreeWidgetItem* item = ItemOf(tree, wide);
        if (!item || item->childCount() != 5000)
            std::fprintf(stderr, "the wide folder was not listed whole\n");
    });
    const double find = Best(5, [&] {
        QProcess p;
        p.start("find", {wide, "-mindepth", "1", "-maxdepth", "1", "-type", "d"});
        p.waitForFinished(-1);
    });
    const double select = Best(5, [&] {
        qelFolderTree tree;
        tree.InitTree();
        if (!tree.SelectPath(Cp(deep)))
            std::fprintf(stderr, "the deep path was not found\n");
    });
    std::printf("expand 5,000 sub-folders: %8.3f ms (find: %8.3f ms)\n", expand * 1000, find * 1000);
    std::printf("select 10 levels deep:    %8.3f ms\n", select * 1000);
    return 0;
}
