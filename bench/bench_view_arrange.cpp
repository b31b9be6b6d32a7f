// Times the editing view's structural and arrangement commands on a
// generated page of 2,000 mixed objects, each fired by id as the menus fire
// it and each followed by its undo: select all, group, ungroup, left
// alignment, bring to front and delete. Also times the update handlers of
// the four order buttons, which the tool bar asks whenever the program is
// idle. Prints milliseconds beside a 16 ms frame, and the peak memory.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "app/qelCmdTarget.h"
#include "app/qelView.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "platform/gdi/DeviceCaps.h"
#include "resources/ViewMenus.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr double kFrameMs = 16.0;

double TimeMs(const std::function<void()>& run)
{
    const auto t = std::chrono::steady_clock::now();
    run();
    return Seconds(t) * 1000.0;
}

void Row(const char* what, double ms, double undoMs)
{
    if (undoMs < 0)
        std::printf("%-26s %10.2f %10s %8s\n", what, ms, "-", ms <= kFrameMs ? "yes" : "no");
    else
        std::printf("%-26s %10.2f %10.2f %8s\n", what, ms, undoMs, ms <= kFrameMs && undoMs <= kFrameMs ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);

    constexpr int kObjects = 2000;
    qelView view;
    view.resize(1280, 900);
    view.show();
    kvoDocument doc;
    doc.Initialize();
    kzb::Generate(doc, {kObjects, 1, 1});
    view.OnInitialUpdate(&doc);
    GetCareTaker().Initialize(nullptr, nullptr, nullptr);
    kvoPaper* page = doc.GetCanvas()->GetCurrentPage();
    for (int i = 0; i < page->GetChildCount(); ++i) {
        kvoGraphicObject* o = page->GetChild(i);
        o->SetFlags(o->GetFlags() & ~KVO_LOCKED);
    }
    view.GetClientImage();
    qelCommandRoute route([&view] { return std::vector<qelCmdTarget*>{&view}; });
    auto fire = [&route](UINT id) { route.Execute(id); };
    auto selectAll = [&] {
        view.DeselectAll();
        fire(ID_EDIT_SELECT_ALL);
    };

    std::printf("%d objects on the page, times in ms (frame %.0f ms)\n", kObjects, kFrameMs);
    std::printf("%-26s %10s %10s %8s\n", "command", "command", "undo", "in frame");

    view.DeselectAll();
    Row("select all", TimeMs([&] { fire(ID_EDIT_SELECT_ALL); }), -1);
    // Every command ends with a redraw of the page; this is its share.
    Row("redraw, all selected", TimeMs([&] { view.Redraw(); }), -1);

    selectAll();
    double ms = TimeMs([&] { fire(ID_GROUP); });
    Row("group", ms, TimeMs([&] { fire(ID_EDIT_UNDO); }));

    selectAll();
    fire(ID_GROUP);
    ms = TimeMs([&] { fire(ID_UNGROUP); });
    Row("ungroup", ms, TimeMs([&] { fire(ID_EDIT_UNDO); }));
    fire(ID_EDIT_UNDO);

    selectAll();
    ms = TimeMs([&] { fire(ID_ALIGN_LEFT); });
    Row("left alignment", ms, TimeMs([&] { fire(ID_EDIT_UNDO); }));

    // The bottom object, under everything else.
    view.DeselectAll();
    kvoGraphicObject* bottom = nullptr;
    for (int i = 0; i < page->GetChildCount() && !bottom; ++i)
        if (page->GetChild(i)->HasFlags(KVO_VISIBLE | KVO_LIVE))
            bottom = page->GetChild(i);
    view.SelectObject(bottom, FALSE);
    ms = TimeMs([&] { fire(ID_ORDER_TOP); });
    Row("bring to front", ms, TimeMs([&] { fire(ID_EDIT_UNDO); }));

    selectAll();
    ms = TimeMs([&] { fire(ID_EDIT_CLEAR); });
    Row("delete", ms, TimeMs([&] { fire(ID_EDIT_UNDO); }));

    // The order buttons' update handlers with one object selected, the
    // bottom one and then the top one, as the bar asks them when idle.
    constexpr int kScans = 50;
    const UINT orders[] = {ID_ORDER_FORWARD, ID_ORDER_BACKWARD, ID_ORDER_TOP, ID_ORDER_BOTTOM};
    kvoGraphicObject* top = nullptr;
    for (int i = page->GetChildCount() - 1; i >= 0 && !top; --i)
        if (page->GetChild(i)->HasFlags(KVO_VISIBLE | KVO_LIVE))
            top = page->GetChild(i);
    for (auto [what, o] : {std::pair{"order buttons, bottom one", bottom}, std::pair{"order buttons, top one", top}}) {
        view.DeselectAll();
        view.SelectObject(o, FALSE);
        int enabled = 0;
        ms = TimeMs([&] {
                 for (int k = 0; k < kScans; ++k)
                     for (UINT id : orders)
                         enabled += route.IsEnabled(id) ? 1 : 0;
             }) /
             kScans;
        Row(what, ms, -1);
        std::printf("%-26s %d of 4 enabled\n", "", enabled / kScans);
    }
    std::printf("children at end %d, peak memory %.1f MiB\n", page->GetChildCount(), OwnPeakMiB());
    view.SetDocument(nullptr);
    return 0;
}
