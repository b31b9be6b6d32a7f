// Times copying 1,000 generated objects of every kind (groups, balloons,
// leaders, pictures, symbols, OLE objects among them) to the clipboard and
// pasting them back, and the size of the clipboard's records.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoClipboard.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "platform/base/qelOwnedPtrArray.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <chrono>
#include <cstdio>

// For each size, a new document is generated, its first page's objects are copied to the clipboard
// and pasted back through the same document, and one row is printed. A count that does not survive
// the round trip ends the run with 1.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kvoViewport viewport;
    // The factory is given the address of a local, so the instance is destroyed at the end of main
    // while the viewport still exists.
    kvoObjectFactory::GetInstance()->SetOwnerViewport(&viewport);
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);

    std::printf("%8s %10s %10s %10s %10s\n", "objects", "copy s", "paste s", "pasted", "KiB");
    for (int objects : {1000, 5000}) {
        kvoDocument doc;
        doc.Initialize();
        kzb::GenerateOptions options;
        options.objects = objects;
        options.seed = 5;
        kzb::Generate(doc, options);
        kvoPaper* page = doc.GetCanvas()->GetPage(0);
        // FALSE leaves the objects with the page, which still holds them; the pasted list below
        // takes TRUE because nothing else holds its objects.
        qelOwnedPtrArray<kvoGraphicObject> selection(FALSE);
        for (int i = 0; i < page->GetChildCount(); ++i)
            selection.Add(page->GetChild(i));

        auto t = std::chrono::steady_clock::now();
        doc.CopyToClipboard(selection);
        const double copy = Seconds(t);
        // Read between the two timed spans, so fetching the record counts towards neither copy nor
        // paste.
        const qsizetype bytes = QGuiApplication::clipboard()->mimeData()->data(KVO_CLIPBOARD_MIME).size();

        qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
        t = std::chrono::steady_clock::now();
        doc.PasteFromClipboard(pasted);
        const double paste = Seconds(t);
        if (pasted.GetCount() != selection.GetCount()) {
            std::fprintf(stderr, "paste gave %d of %d objects\n", pasted.GetCount(), selection.GetCount());
            return 1;
        }
        std::printf("%8d %10.3f %10.3f %10d %10.1f\n", selection.GetCount(), copy, paste, pasted.GetCount(),
                    double(bytes) / 1024.0);
    }
    kvoObjectFactory::DestroyInstance();
    return 0;
}
