// ヘルプ > 操作ガイダンスを全て表示: once a guide was told not to show again,
// this entry is the way back. Its tick follows the setting the guides read.
#include "app/qelMainFrame.h"

#include "app/qelApp.h"
#include "resources/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* FindEntry(QMenuBar* bar, UINT id)
{
    if (!bar)
        return nullptr;
    for (QAction* popup : bar->actions())
        if (QMenu* menu = popup->menu())
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->data().toUInt() == id)
                    return a;
    return nullptr;
}

} // namespace

void qelMainFrame::MapGuidanceCommand()
{
    MapCommand(ID_HELP_GUIDANCE, [this](UINT) { OnToggleGuidance(); });
    MapUpdate(ID_HELP_GUIDANCE, [](CCmdUI* ui) {
        const qelApp* app = AfxGetApp();
        ui->Enable(TRUE);
        ui->SetCheck(app && app->m_bShowGuidance ? 1 : 0);
    });
}

void qelMainFrame::OnToggleGuidance()
{
    qelApp* app = AfxGetApp();
    if (!app)
        return;
    // The tick shows the setting; the entry's own checked state has already
    // flipped when a click reaches us, so the setting is what counts.
    app->m_bShowGuidance = app->m_bShowGuidance ? FALSE : TRUE;
    app->SaveGuidanceFlag();
    UpdateGuidanceMenu();
}

void qelMainFrame::UpdateGuidanceMenu()
{
    const qelApp* app = AfxGetApp();
    if (QAction* entry = FindEntry(GetMainMenu(), ID_HELP_GUIDANCE); entry && app) {
        entry->setCheckable(true);
        entry->setChecked(app->m_bShowGuidance);
    }
}
