/*
 * Checks the insertion tools of a view. The first test builds each tool in turn on one view and
 * holds its id, drag mode, captions and flags against a table. The other tests send real clicks at
 * a filled box on a shown page: a click selects the box and hands over to the select tool, unless
 * the keep-once flag in the shell services is set, which a single click uses up.
 */
#include "ViewTestSupport.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoShapeTool.h"
#include "drawing/view/kvoToolPicker.h"

#include <QTest>

#include <functional>

TEST(kvoShapeTool, EveryInsertionToolNamesItsPalette)
{
    struct Case {
        // A factory rather than a finished tool, because each tool must be built after the loop
        // has cleared the one before it.
        std::function<kvoMouseTool*(kvoView*)> make;
        // Only the first row has an id that differs from its drag mode, 3009 against 1012.
        int id, dragMode;
        const char* caption;
        BOOL barControlsOff;
    } cases[] = {
        {[](kvoView* v) { return new kvoShapeTool(v); }, 3009, 1012, "画像の挿入", FALSE},
        {[](kvoView* v) { return new kvoSymbolTool(v); }, 1021, 1021, "シンボルの挿入", TRUE},
        {[](kvoView* v) { return new kvoFavoriteTool(v); }, 1022, 1022, "お気に入りの挿入", FALSE},
        {[](kvoView* v) { return new kvoVorlanzuTool(v); }, 1023, 1023, "間取り図の挿入", TRUE},
        {[](kvoView* v) { return new kvoPerszuTool(v); }, 1024, 1024, "パース図の挿入", TRUE},
        {[](kvoView* v) { return new kvoPartsTool(v); }, 1025, 1025, "シンボルの挿入", TRUE},
        {[](kvoView* v) { return new kvoNewDocTool(v); }, 1026, 1026, "作成開始", TRUE},
        {[](kvoView* v) { return new kvoInsertImageTool(v); }, 1027, 1027, "画像読み込み", TRUE},
        {[](kvoView* v) { return new kvoMapTool(v); }, 1028, 1028, "地図の挿入", FALSE},
        {[](kvoView* v) { return new kvoLikenessTool(v); }, 1029, 1029, "似顔絵の挿入", FALSE},
        {[](kvoView* v) { return new kvoCompanyTool(v); }, 1030, 1030, "自社情報の挿入", FALSE},
    };
    UseTestScreen();
    kvoView view;
    for (const Case& c : cases) {
        // The tool before resets the drag mode as it goes.
        view.SetCurrentTool(nullptr);
        kvoMouseTool* tool = c.make(&view);
        view.SetCurrentTool(tool);
        EXPECT_EQ(tool->GetToolId(), c.id);
        EXPECT_EQ(view.GetDragMode(), c.dragMode) << c.id;
        EXPECT_EQ(tool->GetCaption(), CStringFromUtf8(c.caption)) << c.id;
        EXPECT_EQ(tool->GetRestingCaption(), "選択・移動・サイズ変更"_sj);
        EXPECT_EQ(tool->IsBarControlsOff(), c.barControlsOff) << c.id;
        EXPECT_TRUE(tool->IsOneShot());
        EXPECT_TRUE(tool->IsFirstFeedback());
        EXPECT_NE(dynamic_cast<kvoSelectTool*>(tool), nullptr);
    }
    view.SetCurrentTool(nullptr);
    // The metrics do not belong to this view, so default ones are put back for the tests that
    // follow.
    SetScreenMetrics(ScreenMetrics{});
}

class InsertionToolSession : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        Show(600, 500, 2100, 2970);
        kvoInstallToolPicker(view.get());
        RECT r{800, 800, 1400, 1400};
        box = new kvoRect(&r, view->GetViewport(), KVO_VISIBLE | KVO_LIVE | KVO_DRAW_FILL);
        box->SetFillDraw(new kvoBrushDraw(RGB(0, 0, 0)));
        view->GetCurrentPage()->AddChild(box);
    }
    void TearDown() override
    {
        // The flag lives in the shell services, not in the view: a test that ends before a click
        // has used it up would otherwise pass it on to the next.
        GetShellServices()->SetKeepToolOnce(FALSE);
        ViewFixture::TearDown();
    }
    void ClickOnBox()
    {
        CPoint d;
        // The middle of the box in logical units, (800 + 1400) / 2 = 1100 on both axes, turned
        // into pixels by the view so that the click lands there at any zoom.
        POINT centre{1100, 1100};
        view->LogicalToDevice(&d, &centre);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(d.x, d.y));
    }
    kvoRect* box = nullptr;
};

TEST_F(InsertionToolSession, AClickSelectsAndEndsTheTool)
{
    view->SetCurrentTool(new kvoSymbolTool(view.get()));
    ClickOnBox();
    EXPECT_EQ(view->GetSelectedCount(), 1);
    EXPECT_EQ(view->GetSelected(0), box);
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), KVO_TOOL_SELECT);
}

TEST_F(InsertionToolSession, ADropOnTheFavouritesPaletteKeepsTheToolOnce)
{
    view->SetCurrentTool(new kvoMapTool(view.get()));
    kvoMouseTool* tool = view->GetCurrentTool();
    // What the select tool does when its drag ends over the favourites palette.
    GetShellServices()->SetKeepToolOnce(TRUE);
    ClickOnBox();
    // Comparing pointers shows that the very same tool stayed, which an equal id would not.
    EXPECT_EQ(view->GetCurrentTool(), tool);
    EXPECT_FALSE(GetShellServices()->GetKeepToolOnce());
    ClickOnBox();
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), KVO_TOOL_SELECT);
}
