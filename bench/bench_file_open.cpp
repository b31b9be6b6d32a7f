// The open dialog and the page overview, each beside the plain work it
// cannot do without:
//  - a folder of 200 documents (10 of them too old to carry a picture)
//    scanned by the dialog and its first page of tiles shown, against
//    reading only the header of each file through the compound file;
//  - entering the overview of 50 pages of 200 objects, against drawing the
//    50 pages at 300 x 300.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "library/qelAllPageView.h"
#include "library/qelDocumentPreview.h"
#include "library/qelFileOpenDialog.h"
#include "platform/image/CDibImage.h"
#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"
#include "platform/io/CompoundFile.h"
#include "resources/OpenDialogIds.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

CString Cp(const QString& path)
{
    return FromOsPath(path.toUtf8().toStdString());
}

bool WriteGenerated(const QString& path, int version, int objects, int pages)
{
    kvoDocument doc;
    doc.Initialize();
    kzb::GenerateOptions options;
    options.objects = objects;
    options.pages = pages;
    kzb::Generate(doc, options);
    doc.GetFileHeader()->SetValue("用紙幅"_sj, "2100");
    doc.GetFileHeader()->SetValue("用紙高さ"_sj, "2970");
    doc.GetFileHeader()->SetVersion(version);
    return doc.OnSaveDocument(Cp(path));
}

int HeaderOnly(const QStringList& files)
{
    int read = 0;
    for (const QString& path : files) {
        std::unique_ptr<CRootStorage> root;
        if (FAILED(StgOpenStorage(Cp(path), STGM_READ | STGM_SHARE_DENY_NONE | STGM_TRANSACTED, root)) || !root)
            continue;
        std::unique_ptr<CFile> stream = root->OpenStream("Contents");
        if (!stream)
            continue;
        kvoFileHeader header;
        CArchive ar(stream.get(), CArchive::load);
        header.Serialize(ar);
        read += header.IsValidSignature();
    }
    return read;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString current = dir.filePath("current.src"), old = dir.filePath("old.src");
    if (!WriteGenerated(current, KVO_VERSION_CURRENT, 60, 1) || !WriteGenerated(old, 91300, 60, 1)) {
        std::fprintf(stderr, "could not write the documents\n");
        return 1;
    }
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        const QString name = dir.filePath(QString("doc%1.kzb").arg(i, 3, 10, QChar('0')));
        QFile::copy(i % 20 == 0 ? old : current, name);
        files << name;
    }
    QFile::remove(current);
    QFile::remove(old);

    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Cp(dir.path()));
    // The whole change of folder: the scan, then the first page of tiles,
    // whose old documents are drawn only as they are shown.
    const double scan = Best(3, [&] { dlg.OnFolderChanged(IDC_OPEN_TREE, Cp(dir.path())); });
    const double headers = Best(3, [&] { HeaderOnly(files); });
    std::printf("%-44s %8.3f s (%d entries)\n", "dialog scan of 200 documents (10 old), page 1", scan, dlg.GetEntryCount());
    std::printf("%-44s %8.3f s\n", "plain header reads of the same files", headers);
    std::printf("%-44s %8.1f x\n", "scan / header reads", scan / std::max(headers, 1e-9));

    kvoDocument doc;
    doc.Initialize();
    kzb::GenerateOptions options;
    options.objects = 50 * 200;
    options.pages = 50;
    kzb::Generate(doc, options);
    kvoCanvas* canvas = doc.GetCanvas();
    qelAllPageView view;
    view.resize(1280, 900);
    view.show();
    view.SetCanvas(canvas);
    const double enter = Best(3, [&] { view.OnInitialUpdate(); });
    const double renders = Best(3, [&] {
        for (int i = 0; i < canvas->GetPageCount(); ++i)
            std::unique_ptr<CDib>(kvoDocument::MakePrintedThumbnail(canvas->GetPage(i), 300, 300));
    });
    std::printf("%-44s %8.3f s (%d items)\n", "entering the overview of 50 x 200 objects", enter, view.GetItemCount());
    std::printf("%-44s %8.3f s\n", "50 page renders at 300 x 300", renders);
    std::printf("%-44s %8.2f x\n", "overview / renders", enter / std::max(renders, 1e-9));
    return 0;
}
