// Times the main window's page work on a page of 2,000 generated objects:
// copying the page, switching pages by their tabs, and one idle update pass
// of the menus' entries and the tool bar with every object selected, each
// beside a 16 ms frame.

#include "BenchMainWindow.h"

#include "controls/CFolderFrame.h"
#include "controls/nqToolBar.h"
#include "drawing/model/kvoCanvas.h"
#include "resources/MainMenu.h"
#include "resources/ViewMenus.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr double kFrameMs = 16.0;

void Report(const char* what, double seconds, int rounds)
{
    const double ms = seconds * 1000.0 / rounds;
    std::printf("%-40s %9.2f ms  (%s a 16 ms frame)\n", what, ms, ms <= kFrameMs ? "within" : "over");
}

// Every command entry's state, as the menus ask when they open.
void UpdateMenus(qelMainFrame* frame)
{
    CCmdUI ui;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                walk(a->menu());
            } else if (const UINT id = a->data().toUInt()) {
                ui.m_nID = id;
                frame->GetRoute().RouteUpdateCmdUI(&ui);
            }
        }
    };
    for (QAction* popup : frame->GetMainMenu()->actions())
        walk(popup->menu());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!PrepareBenchRoot(dir))
        return 1;
    QApplication qapp(argc, argv);
    qelApp app;
    qelMainFrame* frame = OpenMainFrame(app);
    if (!frame)
        return 1;
    const int made = ShowGeneratedPages(frame, 2000, 1);
    qelDocument* doc = frame->GetAppDocument();

    const int copies = 5;
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i)
        frame->OnCommand(ID_PAGE_ADD_COPY);
    Report("copy a page of 2,000 objects", Seconds(t), copies);

    CFolderFrame* folder = frame->findChild<CFolderFrame*>();
    const int switches = 20;
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < switches; ++i) {
        folder->OnTabChanged(i % 2);
        QApplication::processEvents();
    }
    Report("switch pages by tab, with repaint", Seconds(t), switches);

    frame->OnCommand(ID_EDIT_SELECT_ALL);
    const int passes = 50;
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) {
        UpdateMenus(frame);
        frame->GetMainToolBar()->OnUpdateCmdUI(&frame->GetRoute(), TRUE);
    }
    Report("idle update pass, all selected", Seconds(t), passes);
    std::printf("%d objects on the first page, %d pages\n", made, doc->GetCanvas()->GetPageCount());
    // Nothing asks to be saved on the way out.
    doc->SetModifiedFlag(FALSE);
    return 0;
}
