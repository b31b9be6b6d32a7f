// お気に入りの整理: the category manager, after which the favourites palette,
// when it is the one shown, lists the categories again.
#include "app/qelMainFrame.h"

#include "app/qelFavoriteDialogs.h"
#include "app/qelView.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoMouseTool.h"
#include "resources/MainMenu.h"

#include <QMenu>
#include <QMenuBar>

void qelMainFrame::MapFavoriteCommands()
{
    MapCommand(ID_ARRANGE_FAVORITES, [this](UINT) {
        {
            qelFavoriteArrangeDialog dialog(this);
            dialog.exec();
        }
        qelView* view = GetPageView();
        if (!view)
            return;
        view->ReloadFavoriteCategories();
        if (view->GetCurrentToolId() == KVO_TOOL_FAVORITE)
            if (kvoPropertyBarServices* bars = GetPropertyBarServices())
                bars->SwitchPalette(KVO_TOOL_FAVORITE);
    });
    // A template's favourites are not the user's to arrange from it.
    MapUpdate(ID_ARRANGE_FAVORITES, [this](CCmdUI* ui) {
        ui->Enable(GetActiveKvoView() && GetActiveKvoView()->GetDocument() && !m_pDocument->IsTemplateDocument());
    });
}

void qelMainFrame::RebuildFavoritesMenu()
{
    QMenuBar* bar = GetMainMenu();
    const QList<QAction*> popups = bar ? bar->actions() : QList<QAction*>();
    QMenu* settings = popups.size() > 5 ? popups[5]->menu() : nullptr;
    if (!settings)
        return;
    QAction* entry = nullptr;
    for (QAction* a : settings->actions())
        if (a->menu() && a->text() == QString::fromUtf8(kMainFavoriteMenuText)) {
            entry = a;
            break;
        }
    if (!entry)
        return;
    QMenu* favorites = entry->menu();
    favorites->clear();
    // Nothing to file from the page list or the two-colour view.
    qelView* view = GetActiveKvoView();
    if (!view || view->IsTwoColourMode()) {
        entry->setEnabled(false);
        return;
    }
    view->FillFavoriteEntries(favorites, "新規分類追加...");
    for (QAction* a : favorites->actions())
        if (!a->isSeparator())
            connect(a, &QAction::triggered, this, [this, a] { OnCommand(a->data().toUInt()); });
    entry->setEnabled(true);
}
