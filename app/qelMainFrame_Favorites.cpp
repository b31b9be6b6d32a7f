// お気に入りの整理: the category manager, after which the favourites palette,
// when it is the one shown, lists the categories again.
#include "app/qelMainFrame.h"

#include "app/qelFavoriteDialogs.h"
#include "app/qelView.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoMouseTool.h"
#include "resources/MainMenu.h"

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
}
