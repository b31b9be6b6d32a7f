// The handles of the drawing library ask the control kit for the active page
// view, to draw the rotate tool's look: the program answers with its window's.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "app/qelProgramServices.h"
#include "drawing/model/kvoControlKitServices.h"
#include "drawing/model/kvoRect.h"
#include "drawing/view/kvoToolPicker.h"
#include "drawing/view/kvoView.h"

#include <gtest/gtest.h>

TEST(AppFrame, HandlesSeeTheWindowsViewAndItsTool)
{
    GuiApp();
    FreshDataRoot root;
    qelApp app;
    app.m_bShowStartScreen = FALSE;
    InstallProgramServices(app);
    EXPECT_EQ(GetControlKitServices()->GetActiveKvoView(), nullptr);
    app.ShowMainMenu(TRUE);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    kvoView* view = app.GetMainWnd()->GetPageView();
    ASSERT_TRUE(kvoPickToolForKey(view, 'T'));
    kvoViewInterface* active = GetControlKitServices()->GetActiveKvoView();
    EXPECT_EQ(active, static_cast<kvoViewInterface*>(view));
    ASSERT_TRUE(active);
    EXPECT_EQ(active->GetCurrentToolId(), KVO_TOOL_ROTATE);
    RemoveProgramServices();
    EXPECT_EQ(GetControlKitServices()->GetActiveKvoView(), nullptr);
}
