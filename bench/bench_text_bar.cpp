// Times the text bars against a 16 ms frame: the selection switched between
// a rectangle and a text 1,000 times with a font list of 600 faces (the text
// bar built, its font list filled and shown each time), the same between two
// texts (the bar kept and shown again), and a bold click on 200 selected
// texts with its undo.

#include "BarBenchSupport.h"
#include "BenchSupport.h"

#include "controls/CFontCombo.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelTextToolBar.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

// Callers pass a fresh i for each object so that no two share a cell. The prototype is applied
// before the text and the flags are set, so neither can be overwritten by it.
kvoGraphicObject* AddObject(kvoPaper* page, DWORD kind, int i)
{
    // Boxes are 80 units square on a pitch of 90, twenty to a row: i = 23 gives column 3, row 1,
    // so left 370 and top 190. Rows wrap after 30, so i = 600 would land on i = 0 again.
    const RECT r{100 + (i % 20) * 90, 100 + (i / 20 % 30) * 90, 180 + (i % 20) * 90, 180 + (i / 20 % 30) * 90};
    kvoGraphicObject* o = kvoObjectFactory::GetInstance()->CreateObject(kind, &r);
    kvoObjectFactory::GetInstance()->ApplyPrototype(o);
    if (kind == 0x403)
        static_cast<kvoText*>(o)->SetText("text");
    o->SetFlags(o->GetFlags() | KVO_VISIBLE | KVO_LIVE);
    page->AddChild(o);
    return o;
}

void Report(const char* what, double ms)
{
    std::printf("%-52s %10.3f ms  (frame 16 ms)\n", what, ms);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering lets each result appear as it is measured, even when the output goes to a
    // pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    constexpr int kFaces = 600;
    std::vector<CString> faces;
    for (int i = 0; i < kFaces; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Face %03d", i);
        faces.emplace_back(name);
    }
    SetApplicationFontList(std::move(faces));

    BarBench bench;
    kvoView& view = bench.view;
    qelDialogBars& owner = *bench.owner;

    kvoPaper* page = view.GetCurrentPage();
    kvoGraphicObject* rect = AddObject(page, 0x3, 0);
    kvoGraphicObject* text = AddObject(page, 0x403, 1);
    kvoGraphicObject* other = AddObject(page, 0x403, 2);
    // Returns the mean milliseconds per switch. Even rounds select a and odd rounds b, so a run
    // ends with b selected.
    auto alternate = [&](kvoGraphicObject* a, kvoGraphicObject* b) {
        constexpr int kSwitches = 1000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSwitches; ++i) {
            view.DeselectAll();
            view.SelectObject(i % 2 ? b : a, FALSE);
            owner.ShowBar(owner.GetCurrentBar(), FALSE);
            // Runs inside the timed loop so that the events queued by showing the bar count
            // towards the switch.
            QCoreApplication::processEvents();
        }
        return Seconds(start) / kSwitches * 1000.0;
    };
    Report("rectangle <-> text, 600 faces, new bar each", alternate(rect, text));
    // The run before ended on round 999 with the text selected, so this one starts from a text.
    Report("text <-> text, same bar shown again", alternate(text, other));
    if (!dynamic_cast<qelTextToolBar*>(owner.GetCurrentBar())) {
        std::printf("no text bar\n");
        return 1;
    }

    view.DeselectAll();
    // Indexes 3 to 202 continue the grid after the three objects above. Nothing is deselected
    // between calls, so the selection grows to all 200.
    for (int i = 0; i < 200; ++i)
        view.SelectObject(AddObject(page, 0x403, i + 3), FALSE);
    owner.ShowBar(owner.GetCurrentBar(), FALSE);
    // Fetched only after ShowBar, which may have changed the current bar.
    auto* bar = dynamic_cast<qelTextToolBar*>(owner.GetCurrentBar());
    if (!bar) {
        std::printf("no text bar for 200 texts\n");
        return 1;
    }
    constexpr int kClicks = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kClicks; ++i) {
        bar->Style().OnBold();
        // Undone within the round, so that every click starts from the same texts; the undo and
        // the bar's update are part of the reported time.
        GetCareTaker().Undo();
        owner.UpdateBar();
    }
    Report("bold on 200 texts, with its undo", Seconds(start) / kClicks * 1000.0);
    return 0;
}
