// Times the property-bar owner: the selection switched between a rectangle
// and an ellipse 1,000 times (the bar destroyed and built each time), and the
// line width of 1,000 and 5,000 selected rectangles changed and undone,
// beside a 16 ms frame; with the peak memory of the process.

#include "BarBenchSupport.h"
#include "BenchSupport.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelDialogBars.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

kvoGraphicObject* AddObject(kvoPaper* page, DWORD kind, int i)
{
    const RECT r{100 + (i % 50) * 35, 100 + (i / 50 % 80) * 35, 130 + (i % 50) * 35, 130 + (i / 50 % 80) * 35};
    kvoGraphicObject* o = kvoObjectFactory::GetInstance()->CreateObject(kind, &r);
    kvoObjectFactory::GetInstance()->ApplyPrototype(o);
    o->SetFlags(o->GetFlags() | KVO_VISIBLE | KVO_LIVE);
    page->AddChild(o);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BarBench bench;
    kvoView& view = bench.view;
    qelDialogBars& owner = *bench.owner;

    kvoPaper* page = view.GetCurrentPage();
    kvoGraphicObject* rect = AddObject(page, 0x3, 0);
    kvoGraphicObject* ellipse = AddObject(page, 0x11003, 1);
    constexpr int kSwitches = 1000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSwitches; ++i) {
        view.DeselectAll();
        view.SelectObject(i % 2 ? ellipse : rect, FALSE);
        owner.ShowBar(owner.GetCurrentBar(), FALSE);
    }
    const double perShow = Seconds(start) / kSwitches * 1000.0;
    std::printf("%-44s %10.3f ms  (frame 16 ms)\n", "ShowBar, rectangle <-> ellipse, new bar each", perShow);

    for (int count : {1000, 5000}) {
        view.DeselectAll();
        for (int i = 0; i < page->GetChildCount(); ++i)
            page->GetChild(i)->SetFlags(page->GetChild(i)->GetFlags() & ~KVO_LIVE);
        GetCareTaker().Initialize(nullptr, nullptr, nullptr);
        for (int i = 0; i < count; ++i)
            view.SelectObject(AddObject(page, 0x3, i), FALSE);
        owner.ShowBar(owner.GetCurrentBar(), FALSE);
        auto* bar = dynamic_cast<qelDrawToolBar*>(owner.GetCurrentBar());
        if (!bar) {
            std::printf("no rectangle bar\n");
            return 1;
        }
        constexpr int kChanges = 5;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kChanges; ++i) {
            bar->OnNumberCommitted(1063, i % 2 ? CString("0.5mm") : CString("1mm"));
            GetCareTaker().Undo();
            owner.UpdateBar();
        }
        const double perChange = Seconds(start) / kChanges * 1000.0;
        char label[64];
        std::snprintf(label, sizeof label, "width of %d rectangles, with its undo", count);
        std::printf("%-44s %10.3f ms  (frame 16 ms)\n", label, perChange);
    }
    std::printf("%-44s %10ld KiB\n", "peak memory", PeakKiB());
    SetPropertyBarServices(nullptr);
    return 0;
}
