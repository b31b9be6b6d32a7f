// The locked-object guide in the running program: a click on a locked object
// shows "操作説明ガイド" until the user ticks its box; ヘルプ >
// 操作ガイダンスを全て表示 carries the setting's tick and brings the guide back.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "app/qelProgramServices.h"
#include "app/qelView.h"
#include "controls/CCmdUI.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "drawing/view/kvoMouseTool.h"
#include "drawing/view/kvoRectToolTip.h"
#include "drawing/view/kvoView.h"
#include "output/GuideDialogs.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QAction* GuidanceEntry(qelMainFrame* frame)
{
    for (QAction* popup : frame->GetMainMenu()->actions()) {
        QMenu* menu = popup->menu();
        if (!menu)
            continue;
        UpdateMenuCmdUI(menu, &frame->GetRoute());
        for (QAction* a : menu->actions())
            if (a->data().toUInt() == ID_HELP_GUIDANCE)
                return a;
    }
    return nullptr;
}

TEST(Guidance, ALockedObjectShowsTheGuideUntilTickedAndTheHelpEntryBringsItBack)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    app.m_bShowStartScreen = FALSE;
    InstallProgramServices(app);
    app.ShowMainMenu(TRUE);
    qelMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(frame, nullptr);
    frame->resize(1024, 768);
    frame->show();
    qelView* view = frame->GetPageView();
    const RECT rc{200, 200, 500, 400};
    auto* locked = new kvoRect(&rc, view->GetViewport(), 0x311 | KVO_LOCKED);
    view->GetDocument()->GetCanvas()->GetCurrentPage()->AddChild(locked);
    view->Redraw();
    // As at the program's start.
    app.LoadGuidanceFlag();

    int shown = 0;
    bool tick = false;
    auto clickLocked = [&] {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<dlgItemLockedMsg*>(QApplication::activeModalWidget());
            if (!d)
                return;
            ++shown;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("操作説明ガイド"));
            qobject_cast<QCheckBox*>(GetDlgItem(d, IDC_GUIDE_DONT_SHOW))->setChecked(tick);
            qobject_cast<QPushButton*>(GetDlgItem(d, IDOK))->click();
        });
        // On its outline: the rectangle has no fill to be hit inside.
        POINT logical{200, 300};
        CPoint at;
        view->LogicalToDevice(&at, &logical);
        kvoMouseTool* tool = view->GetCurrentTool();
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(view->GetCurrentToolId(), KVO_TOOL_SELECT);
        // The guide comes with choosing the object, not with pressing it again.
        view->DeselectAll();
        qelView* page = frame->GetPageView();
        page->OnLButtonDown(MK_LBUTTON, at);
        page->OnLButtonUp(0, at);
        EXPECT_TRUE(locked->GetFlags() & KVO_SELECTED);
        // A timer that found no guide is spent before the next click.
        QApplication::processEvents();
    };
    auto stored = [&] {
        app.LoadGuidanceFlag();
        return bool(app.m_bShowGuidance);
    };

    QAction* entry = GuidanceEntry(frame);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("操作ガイダンスを全て表示"));
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_TRUE(entry->isChecked());

    clickLocked();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(stored()) << "OK without the tick keeps the guide";

    tick = true;
    clickLocked();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(stored());
    EXPECT_FALSE(entry->isChecked()) << "the entry follows at once";
    clickLocked();
    EXPECT_EQ(shown, 2) << "not shown again";

    // Chosen as a click chooses it.
    GuidanceEntry(frame)->trigger();
    EXPECT_TRUE(stored());
    EXPECT_TRUE(GuidanceEntry(frame)->isChecked());
    tick = false;
    clickLocked();
    EXPECT_EQ(shown, 3);
    // Chosen again while ticked: off, as the box does.
    GuidanceEntry(frame)->trigger();
    EXPECT_FALSE(stored());
    EXPECT_FALSE(GuidanceEntry(frame)->isChecked());
    RemoveProgramServices();
}

// The drawing library's tip entry reaches its rectangle tips.
TEST(Guidance, TheToolTipEntryAddsATipForTheRectangle)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    InstallProgramServices(app);
    QWidget window;
    kvoRectToolTip tip(&window, [](UINT) { return CString(); });
    const RECT rect{10, 10, 60, 30};
    GetOutputServices()->AddToolTipForRect(reinterpret_cast<CWnd*>(&tip), reinterpret_cast<CWnd*>(&window), "tip",
                                           &rect, 7);
    EXPECT_EQ(tip.GetToolCount(), 1);
    CString text;
    EXPECT_TRUE(tip.TextAt(QPoint(20, 20), &text));
    EXPECT_EQ(text, CString("tip"));
    EXPECT_FALSE(tip.TextAt(QPoint(70, 20), &text));
    RemoveProgramServices();
}

} // namespace
