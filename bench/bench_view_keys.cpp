// Times one arrow-key press on the editing view with every object of a
// generated page selected: the move as one undo step and the redraw that
// follows, for 1,000 and 5,000 objects.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "app/qelView.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoInput.h"
#include "platform/gdi/DeviceCaps.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);

    constexpr int kPresses = 20;
    std::printf("%8s %10s %14s %16s %18s\n", "objects", "selected", "ms per press", "ms per redraw",
                "children at end");
    for (int objects : {1000, 5000}) {
        qelView view;
        view.resize(1280, 900);
        view.show();
        kvoDocument doc;
        doc.Initialize();
        kzb::Generate(doc, {objects, 1, 1});
        view.OnInitialUpdate(&doc);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        kvoPaper* page = doc.GetCanvas()->GetCurrentPage();
        int selected = 0;
        for (int i = 0; i < page->GetChildCount(); ++i) {
            kvoGraphicObject* o = page->GetChild(i);
            o->SetFlags((o->GetFlags() | KVO_SELECTED) & ~KVO_LOCKED);
            ++selected;
        }
        view.GetClientImage();
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kPresses; ++i) {
            view.DispatchKeyDown(i % 2 ? VK_LEFT : VK_RIGHT, 1, 0);
            view.GetClientImage();
        }
        const double ms = Seconds(t) * 1000.0 / kPresses;
        // The redraw on its own, on the page as the presses left it.
        constexpr int kRedraws = 5;
        t = std::chrono::steady_clock::now();
        for (int i = 0; i < kRedraws; ++i)
            view.Redraw();
        const double redraw = Seconds(t) * 1000.0 / kRedraws;
        std::printf("%8d %10d %14.2f %16.2f %18d\n", objects, selected, ms, redraw, page->GetChildCount());
        view.SetDocument(nullptr);
    }
    return 0;
}
