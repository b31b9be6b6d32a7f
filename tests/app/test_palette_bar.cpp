// The palette bar against a data root of our own: which categories each
// palette tool lists, the tiles of a category in their listed order, the
// remembered category of each palette, and the order file the bar leaves.
#include "propbars/PropBarsTestSupport.h"

#include "app/qelApp.h"
#include "app/qelSymbolToolBar.h"
#include "app/qelView.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/CJRX.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/view/kvoShapeTool.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// Japanese names and paths in the tests pass through here, so GetString() on the result gives the
// CString's own bytes and not UTF-8. The order file checks rely on that when they compare with
// FileText.
CString U(const char* utf8) { return FromQString(QString::fromUtf8(utf8)); }

// The way back from U, so that gtest compares and prints readable UTF-8 text.
std::string Utf8(const CString& s) { return ToQString(s).toStdString(); }

// True for a folder as well as a file, since only INVALID_FILE_ATTRIBUTES counts as absent.
bool FileExistsAt(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Raw bytes with nothing converted, so a comparison also covers the \r\n line ends and the
// encoding of an order file.
std::string FileText(const CString& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// Fixture giving each test an empty temporary data root. A test first writes its folders and parts
// below common, then calls Open with a palette tool, Choose with a category index, and reads the
// outcome through Categories, Tiles and Shown. Parts must be on disk before the category is
// opened, because the helpers read the preview as it stands and do not reload it.
class PaletteBar : public BarSession {
protected:
    void SetUp() override
    {
        BarSession::SetUp();
        ASSERT_TRUE(dir.isValid());
        common = FromQString(dir.path()) + "/common/";
        app.m_strCommonDataFolder = common;
        app.m_nFavoriteLastSelect = 0;
        // These indexes are set through a free function and not through a member of the fixture,
        // so a choice made by one test could reach the next without this reset. The favourites are
        // not in the list because their index is app.m_nFavoriteLastSelect, cleared just before.
        for (int kind : {KVO_TOOL_SHAPE, KVO_TOOL_SYMBOL, KVO_TOOL_MAP, KVO_TOOL_PORTRAIT, KVO_TOOL_COMPANY})
            SetRememberedPaletteIndex(kind, 0);
        RegisterSymbolToolBar();
    }
    void TearDown() override
    {
        // The maker registered in SetUp is taken out before the base class ends its session, the
        // reverse of the order in which they were set up.
        SetDialogBarMaker("qelSymbolToolBar", nullptr);
        BarSession::TearDown();
    }

    // One rectangle per name, written as the palettes' object files.
    void WriteParts(const CString& folder, std::initializer_list<const char*> names)
    {
        // A fatal assertion in a helper leaves only the helper, and the calling test goes on; a
        // failure here therefore shows up again as missing tiles.
        ASSERT_TRUE(CreateFolderTree(folder));
        int left = 0;
        for (const char* name : names) {
            // Three names give rectangles starting at 0, 100 and 200, each 300 wide and 200 high.
            // The drag test counts on the 300. No order file is written here; a test that needs
            // one writes its own.
            const RECT r{left, 0, left + 300, 200};
            kvoRect rect(&r, nullptr, 0x311);
            ASSERT_TRUE(WriteObjectFile(JoinPath(folder, U(name) + ".dmv"), &rect, doc.get(), U(name), U(name),
                                        nullptr));
            left += 100;
        }
    }

    // The palette tool made current and the bar shown, as the view does it.
    void Open(kvoMouseTool* tool)
    {
        // The old tool is dropped before the new one is set, then the bar is shown, and only then
        // is the palette switched. The tool is still read after the view has received it, as its
        // id tells SwitchPalette which palette to fill.
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(tool);
        ShowBar();
        owner->SwitchPalette(tool->GetToolId());
    }
    void Open(int kind) { Open(MakeTool(kind)); }
    // Builds a new tool on each call and passes it on as a raw pointer; the fixture itself never
    // deletes it. KVO_TOOL_SHAPE has no case of its own and falls to the default, as would a kind
    // not listed here.
    kvoMouseTool* MakeTool(int kind)
    {
        switch (kind) {
        case KVO_TOOL_FAVORITE: return new kvoFavoriteTool(view.get());
        case KVO_TOOL_MAP: return new kvoMapTool(view.get());
        case KVO_TOOL_PORTRAIT: return new kvoLikenessTool(view.get());
        case KVO_TOOL_COMPANY: return new kvoCompanyTool(view.get());
        case KVO_TOOL_SYMBOL: return new kvoSymbolTool(view.get());
        default: return new kvoShapeTool(view.get());
        }
    }

    // Null when the bar now shown is not a symbol bar, for example after Close. The helpers below
    // use the result unchecked, so they may be called only while a palette is open.
    qelSymbolToolBar* Palette() { return dynamic_cast<qelSymbolToolBar*>(Bar()); }
    QComboBox* Combo() { return Palette()->GetCategoryCombo(); }
    std::vector<std::string> Categories()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Combo()->count(); ++i)
            out.push_back(Combo()->itemText(i).toStdString());
        return out;
    }
    // Names in the order of the preview's items, which is what the order file tests compare.
    std::vector<std::string> Tiles()
    {
        std::vector<std::string> out;
        qelObjectPreviewView* preview = Palette()->GetPreview();
        for (int i = 0; i < preview->GetItemCount(); ++i)
            out.push_back(Utf8(preview->GetItem(i)->m_strName));
        return out;
    }
    // QComboBox does not emit activated for an index set in code, so the bar's handler is called
    // directly. The index must be set first, because the handler takes no argument and has to find
    // the choice in the combo.
    void Choose(int index)
    {
        Combo()->setCurrentIndex(index);
        Palette()->OnSelectCategory();
    }
    // Uses isHidden and not isVisible: it tells the control's own state, whether or not its
    // parents are on screen. A control that does not exist counts as not shown.
    bool Shown(int id)
    {
        QWidget* w = GetDlgItem(Palette(), id);
        return w && !w->isHidden();
    }
    // Another tool's bar replaces the palette, which closes it.
    void Close()
    {
        // TilesFollowTheOrderFileAndClosingKeepsUnreadableParts needs this step before it reads
        // info.txt, since the list it expects is the one left by closing.
        Pick('S');
        ShowBar();
    }

    // Declared before app, so it is destroyed after it: the folder stays on disk for as long as
    // app exists.
    QTemporaryDir dir;
    qelApp app;
    CString common;
};

TEST_F(PaletteBar, EachPaletteToolListsItsCategoriesAndControls)
{
    for (const char* name : {"住宅", "店舗", "季節"})
        ASSERT_TRUE(CreateFolderTree(JoinPath(FavoritesRoot(common), U(name))));
    // All 21 picture categories in combo order. Other tests pick from this list by index:
    // Choose(1) is 看板 and Choose(20) is the last, コーナー.
    const std::vector<std::string> pictures = {
        "設備マーク", "看板", "アイコン", "交通", "季節", "文具", "手・マウス・検索", "スタンプ", "吹き出し1", "吹き出し2",
        "人物・ペット", "方位", "円", "四角", "多角", "星", "矢印1", "矢印2", "装飾", "タイトル", "コーナー"};
    // What one palette must look like. A null first skips the check of the first category, as for
    // the favourites, whose order is compared after the loop. A control id found in neither list
    // is not checked: 33044 and 33069 are left out for the portrait and company palettes.
    struct Row {
        int tool;
        const char* root;
        size_t count;
        const char* first;
        std::vector<int> shown, hidden;
    };
    const Row rows[] = {
        {KVO_TOOL_SHAPE, "図形", 21, "設備マーク", {726, 692, 32968, 693, 33044, 33069}, {1080, 1241, 1242}},
        {KVO_TOOL_FAVORITE, "お気に入り", 3, nullptr, {726, 692}, {32968, 693, 1080, 1241, 1242, 33044, 33069}},
        {KVO_TOOL_MAP, "地図", 1, "デフォルト", {32968, 1080, 1242}, {726, 692, 693, 1241, 33044, 33069}},
        {KVO_TOOL_PORTRAIT, "似顔絵", 16, "男性顔カラー普通", {726, 692}, {32968, 693, 1080, 1241, 1242}},
        {KVO_TOOL_COMPANY, "自社情報", 1, "デフォルト", {1241}, {726, 692, 32968, 693, 1080, 1242}},
    };
    // The palettes follow one another in one session, so a control left over from the row before
    // would be caught by the hidden list of the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root);
        Open(row.tool);
        ASSERT_NE(Palette(), nullptr);
        EXPECT_TRUE(Palette()->isVisible());
        // common already ends in a slash, so the root is simply appended: ".../common/" and "図形"
        // give ".../common/図形/".
        EXPECT_EQ(Utf8(Palette()->GetRootFolder()), Utf8(common) + row.root + "/");
        EXPECT_EQ(Categories().size(), row.count);
        if (row.first)
            EXPECT_EQ(Categories()[0], row.first);
        for (int id : row.shown)
            EXPECT_TRUE(Shown(id)) << id;
        for (int id : row.hidden)
            EXPECT_FALSE(Shown(id)) << id;
        // Each button shows its whole text: "QRコード" beside "スキャナ" too.
        for (QPushButton* button : Palette()->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            int widest = 0;
            for (const QString& line : button->text().split(QLatin1Char('\n')))
                widest = std::max(widest, QFontMetrics(button->font()).horizontalAdvance(line));
            EXPECT_LE(widest + 12, button->width()) << button->text().toStdString();
        }
    }
    // The loop ended on the company palette, so this also checks that the pictures come back in
    // full after other palettes were shown.
    Open(KVO_TOOL_SHAPE);
    EXPECT_EQ(Categories(), pictures);
    // The favourites list the manager's order: the folders by name here.
    Open(KVO_TOOL_FAVORITE);
    // The expected order is taken from LoadFavoriteCategories and not spelled out, so the palette
    // and the favourites manager are held to the same order.
    std::vector<std::string> favourites;
    for (const CString& name : LoadFavoriteCategories(FavoritesRoot(common)))
        favourites.push_back(Utf8(name));
    EXPECT_EQ(Categories(), favourites);
}

TEST_F(PaletteBar, TilesFollowTheOrderFileAndClosingKeepsUnreadableParts)
{
    const CString signs = JoinPath(common, U("図形/看板"));
    WriteParts(signs, {"売地", "賃貸", "新築"});
    // A damaged part listed between the others.
    {
        // The inner block ends the QFile's life, which flushes and closes it before the palette
        // reads the folder.
        QFile damaged(ToQString(JoinPath(signs, U("壊れ.dmv"))));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not an object file");
    }
    // Five names in an order unlike the one the parts were written in. 壊れ has a file that cannot
    // be read and 消えた has no file at all, which separates the two cases when the list is written
    // again.
    ASSERT_TRUE(WriteOrderFile(JoinPath(signs, "info.txt"), {U("新築"), U("壊れ"), U("売地"), U("消えた"), U("賃貸")}));

    // The remembered index was reset to 0, so the palette opens on the first category.
    Open(KVO_TOOL_SHAPE);
    EXPECT_TRUE(Tiles().empty());  // 設備マーク has no folder
    EXPECT_TRUE(Palette()->GetPreview()->isVisible());
    Choose(1);
    // Five listed names leave three tiles. The unreadable and the absent part are both passed over
    // without disturbing the order of the others.
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"新築", "売地", "賃貸"}));
    EXPECT_EQ(Palette()->GetPreview()->GetSelectedIndex(), 0);
    EXPECT_EQ(Utf8(Palette()->GetCurrentFolder()), Utf8(signs) + "/");
    EXPECT_EQ(GetRememberedPaletteIndex(KVO_TOOL_SHAPE), 1);

    Close();
    // Tiles in their order, then the listed part that could not be read; the
    // name whose file is gone is dropped.
    const CString expected = U("新築\r\n売地\r\n賃貸\r\n壊れ\r\n");
    // 壊れ stood second in the list and now stands last: the three tiles come first, then the part
    // that exists but has no tile. It must stay listed, or a part that cannot be read today would
    // lose its entry for good.
    EXPECT_EQ(FileText(JoinPath(signs, "info.txt")), std::string(expected.GetString()));
}

TEST_F(PaletteBar, EachPaletteRemembersItsCategory)
{
    // The test gives each of three palettes a different index, 5, 1 and 20, and then opens them
    // again in the same order. Had two palettes shared one memory, the later choice would appear
    // in the earlier palette.
    for (const char* name : {"住宅", "店舗", "季節"})
        ASSERT_TRUE(CreateFolderTree(JoinPath(FavoritesRoot(common), U(name))));
    Open(KVO_TOOL_PORTRAIT);
    Choose(5);
    Open(KVO_TOOL_FAVORITE);
    Choose(1);
    Open(KVO_TOOL_SHAPE);
    Choose(20);
    Open(KVO_TOOL_PORTRAIT);
    EXPECT_EQ(Combo()->currentIndex(), 5);
    Open(KVO_TOOL_FAVORITE);
    EXPECT_EQ(Combo()->currentIndex(), 1);
    Open(KVO_TOOL_SHAPE);
    EXPECT_EQ(Combo()->currentIndex(), 20);

    // A favourites index past the list picks its last category.
    Close();
    app.m_nFavoriteLastSelect = 7;
    Open(KVO_TOOL_FAVORITE);
    // Three folders have the indexes 0 to 2, so the stored 7 ends up as 2.
    EXPECT_EQ(Combo()->currentIndex(), 2);
}

TEST_F(PaletteBar, APaletteWithoutCategoriesShowsNothingAndWritesNothing)
{
    // The symbol palette has no categories; its root is the program's.
    Open(KVO_TOOL_SYMBOL);
    // The bar itself must exist even with nothing to list; the checks below use it unchecked.
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_TRUE(Tiles().empty());
    EXPECT_STREQ(Palette()->GetCurrentFolder(), "");
    // Favourites without a category folder: likewise.
    Open(KVO_TOOL_FAVORITE);
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_STREQ(Palette()->GetCurrentFolder(), "");
    Close();
    // An empty category name joined to the root would give the root itself, so this is where a
    // careless write on closing would leave an order file.
    EXPECT_EQ(GetFileAttributes(JoinPath(FavoritesRoot(common), "info.txt")), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PaletteBar, ThePictureLayoutLeavesRoomForItsButtons)
{
    Open(KVO_TOOL_SHAPE);
    qelSymbolToolBar* bar = Palette();
    // The bar reaches down to 20 pixels above the area's bottom.
    EXPECT_EQ(bar->height(), host.area.height() - 20);
    // The two upper buttons share the width with margins of 10 and a gap of 5. With W = 325 each
    // is (325 - 25) / 2 = 150 wide; the first covers 10 to 160, the second starts at 10 + 310 / 2
    // = 165 and ends at 315, 10 short of the edge.
    const int W = bar->width();
    const QRect preview = bar->GetPreview()->geometry();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1 here and below.
    EXPECT_EQ(preview.bottom() + 1, bar->height() - 150);
    const int b = preview.bottom() + 1;
    EXPECT_EQ(GetDlgItem(bar, 32968)->geometry(), QRect(10, b + 5, (W - 25) / 2, 28));
    EXPECT_EQ(GetDlgItem(bar, 693)->geometry(), QRect(10 + (W - 15) / 2, b + 5, (W - 25) / 2, 28));
    // Rows below the preview: the upper pair takes b + 5 to b + 33, this button b + 38 to b + 84
    // and the next b + 89 to b + 135. Five pixels lie between the rows, and 15 of the 150 remain
    // at the bottom.
    EXPECT_EQ(GetDlgItem(bar, 33044)->geometry(), QRect(10, b + 38, 119, 46));
    EXPECT_EQ(GetDlgItem(bar, 33069)->geometry(), QRect(10, b + 89, 119, 46));
    Open(KVO_TOOL_MAP);
    // The map palette has fewer controls under its preview and so keeps 81 pixels for them instead
    // of 150.
    EXPECT_EQ(Palette()->GetPreview()->geometry().top(), 0);
    EXPECT_EQ(Palette()->GetPreview()->geometry().bottom() + 1, Palette()->height() - 81);
}

TEST_F(PaletteBar, ATileDraggedOntoThePageLeavesOneSelectedCopyAtThePoint)
{
    WriteParts(JoinPath(common, U("図形/看板")), {"売地"});
    // The bar beside the view, not over it.
    host.area.move(view->geometry().right() + 50, 0);
    Open(KVO_TOOL_SHAPE);
    Choose(1);
    qelSymbolToolBar* bar = Palette();
    qelObjectPreviewView* preview = bar->GetPreview();
    ASSERT_EQ(preview->GetItemCount(), 1);
    // DragFeedback and EndDrag take points in the bar's own coordinates, so a pixel of the page
    // goes by way of the screen. The result usually lies outside the bar's rectangle, which is
    // normal for a drag.
    auto barPointAt = [&](QPoint pixel) { return bar->mapFromGlobal(view->viewport()->mapToGlobal(pixel)); };
    // Where the drop lands on the page.
    POINT target{300, 200};
    CPoint logical;
    // The same pixel as in the last case below, turned into page units for the check of the copy's
    // centre.
    view->DeviceToLogical(&logical, &target);
    const size_t before = Objects().size();
    const int steps = UndoSteps();

    // added is the expected growth of both the object count and the undo steps. Each case is
    // compared with the counts from before the loop and not with the case before it, so the case
    // that adds an object must stay last.
    struct Case {
        const char* what;
        std::function<QPoint()> point;
        size_t added;
    };
    const Case cases[] = {
        {"on the bar", [&] { return QPoint(5, 5); }, 0},
        {"beside the view",
         [&] { return bar->mapFromGlobal(view->viewport()->mapToGlobal(QPoint(-40, 10))); }, 0},
        {"on the page", [&] { return barPointAt(QPoint(300, 200)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(bar->BeginDrag(preview->GetItem(0)->m_pObject, 1));
        EXPECT_TRUE(bar->IsDragging());
        // The drag passes over the page in every case, so the drops on the bar and beside the view
        // also show that an earlier visit to the page leaves nothing behind.
        bar->DragFeedback(barPointAt(QPoint(100, 100)));
        bar->EndDrag(c.point());
        EXPECT_FALSE(bar->IsDragging());
        EXPECT_EQ(Objects().size(), before + c.added);
        EXPECT_EQ(UndoSteps(), steps + int(c.added));
    }
    // New objects go to the end of the list, so the last one is the dropped copy.
    kvoGraphicObject* copy = Objects().back();
    // The tile's object stays with the preview; the page must receive an object of its own.
    EXPECT_NE(copy, preview->GetItem(0)->m_pObject);
    EXPECT_EQ(view->GetSelectedCount(), 1);
    EXPECT_EQ(view->GetSelected(0), copy);
    const RECT r = Bounds(copy);
    // The copy is centred on the drop point. A tolerance of 2 allows for rounding between pixels
    // and page units and for the halved sums.
    EXPECT_NEAR((r.left + r.right) / 2, logical.x, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, logical.y, 2);
    // The width from WriteParts, so the drop moves the part without scaling it.
    EXPECT_EQ(r.right - r.left, 300);
    // One undo takes it away again.
    GetCareTaker().Undo();
    EXPECT_EQ(Objects().size(), before);
}

TEST_F(PaletteBar, ADragShowsItsOutlineAndItsCursorUntilItEnds)
{
    WriteParts(JoinPath(common, U("図形/看板")), {"売地"});
    host.area.move(view->geometry().right() + 50, 0);
    Open(KVO_TOOL_SHAPE);
    Choose(1);
    qelSymbolToolBar* bar = Palette();
    const Qt::CursorShape idle = bar->cursor().shape();
    // Pending painting is finished before the first picture is taken, or it could later pass for a
    // drag outline. copy() gives the test pixels of its own, which later drawing in the view
    // cannot change.
    view->Redraw();
    QCoreApplication::processEvents();
    const QImage before = view->GetClientImage().copy();
    ASSERT_TRUE(bar->BeginDrag(bar->GetPreview()->GetItem(0)->m_pObject, 1));
    // Qt reports BitmapCursor for a cursor made from a picture, so this only tells that the drag
    // has set one, not which.
    EXPECT_EQ(bar->cursor().shape(), Qt::BitmapCursor);
    const auto at = [&](QPoint pixel) { return bar->mapFromGlobal(view->viewport()->mapToGlobal(pixel)); };
    bar->DragFeedback(at(QPoint(200, 150)));
    const QImage first = view->GetClientImage().copy();
    EXPECT_NE(first, before) << "no outline drawn";
    bar->DragFeedback(at(QPoint(260, 190)));
    const QImage second = view->GetClientImage().copy();
    EXPECT_NE(second, first) << "the outline did not follow";
    // Back where it was drawn first: the second outline is taken away again.
    bar->DragFeedback(at(QPoint(200, 150)));
    EXPECT_EQ(view->GetClientImage(), first);
    // Cancelled on the bar: the page as it was, the cursor back.
    bar->EndDrag(QPoint(5, 5));
    // Repaints queued by the end of the drag are carried out before the picture is compared with
    // the one from the start.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->GetClientImage(), before);
    EXPECT_EQ(bar->cursor().shape(), idle);
}

TEST_F(PaletteBar, ASymbolFromThePicturePaletteIsMarked)
{
    // A symbol of one triangle, kept as a part in a picture and a favourites category.
    auto* design = new CJRXEx;
    // One triangle is enough: the test is about the extension word, not the drawing.
    const POINT pts[3] = {{0, 100}, {50, 0}, {100, 100}};
    design->SetPoints(pts, 3);
    design->SetHeaderWord(5, 1000);
    design->SetHeaderWord(6, 1000);
    design->SetHeaderWord(7, 100);
    design->SetHeaderWord(8, 100);
    auto* polygon = new CJRXPolygon;
    const int idx[3] = {0, 1, 2};
    polygon->SetIndices(idx, 3);
    polygon->brush = LOGBRUSH{BS_SOLID, RGB(0, 0, 200), 0};
    design->AddPolygon(polygon);
    const RECT r{0, 0, 400, 400};
    // The symbol is a local, while its parts are made with new and handed upward: the polygon to
    // the design, the design to the fill, the fill to the symbol. None of them is deleted in this
    // test.
    kvoSymbol symbol(&r, nullptr, 0x311);
    auto* fill = new kvoSymbolDraw;
    fill->SetSymbol(design);
    symbol.SetFillDraw(fill);
    ASSERT_TRUE(CreateFolderTree(JoinPath(FavoritesRoot(common), U("住宅"))));
    // Both folders receive the same symbol, so a difference after the drop comes from the palette
    // it was dragged from and not from the stored part.
    for (const char* folder : {"図形/看板", "お気に入り/住宅"}) {
        ASSERT_TRUE(CreateFolderTree(JoinPath(common, U(folder))));
        ASSERT_TRUE(WriteObjectFile(JoinPath(JoinPath(common, U(folder)), "mark.dmv"), &symbol, doc.get(), "mark",
                                    "mark", nullptr));
    }
    host.area.move(view->geometry().right() + 50, 0);
    // word is the extension word expected on the dropped symbol: 2 from the picture palette, 0
    // from the favourites. Category 1 is 看板 among the pictures; category 0 is the single
    // favourites folder 住宅.
    struct Row {
        int tool;
        int category;
        int word;
    };
    for (const Row& row : {Row{KVO_TOOL_SHAPE, 1, 2}, Row{KVO_TOOL_FAVORITE, 0, 0}}) {
        SCOPED_TRACE(row.tool);
        Open(row.tool);
        Choose(row.category);
        qelSymbolToolBar* bar = Palette();
        ASSERT_EQ(bar->GetPreview()->GetItemCount(), 1);
        ASSERT_TRUE(bar->BeginDrag(bar->GetPreview()->GetItem(0)->m_pObject, 1));
        bar->EndDrag(bar->mapFromGlobal(view->viewport()->mapToGlobal(QPoint(300, 200))));
        // The copy dropped for the first row is still on the page during the second; the newest
        // object is at the end.
        auto* dropped = dynamic_cast<kvoSymbol*>(Objects().back());
        ASSERT_NE(dropped, nullptr);
        ASSERT_NE(dropped->GetJRX(), nullptr);
        EXPECT_EQ(dropped->GetJRX()->GetExtensionWord(), row.word);
        // The mark is stored with the object.
        const CString saved = JoinPath(FromQString(dir.path()), "saved.dmv");
        ASSERT_TRUE(WriteObjectFile(saved, dropped, doc.get(), "s", "s", nullptr));
        kvoGraphicObject* read = nullptr;
        ASSERT_TRUE(ReadObjectFile(saved, &read, doc.get(), nullptr, nullptr, nullptr));
        // ReadObjectFile hands over a new object through a raw pointer. Taking ownership at once
        // frees it also when one of the assertions below leaves the test.
        std::unique_ptr<kvoGraphicObject> owned(read);
        auto* back = dynamic_cast<kvoSymbol*>(read);
        ASSERT_TRUE(back && back->GetJRX());
        EXPECT_EQ(back->GetJRX()->GetExtensionWord(), row.word);
    }
}

// The catalogue's layout as a stand-in: one rectangle per record.
class OneRectLayout : public qelCatalogLayout {
public:
    // Ignores the record and builds a new group around one rectangle, counting the call, so the
    // test can tell whether an object was asked for at all.
    kvoGraphicObject* CreateObjects(const qelCatalogRecord&, kvoView*) override
    {
        ++made;
        const RECT r{0, 0, 500, 300};
        auto* group = new kvoGroup(&r, nullptr, 0);
        group->AddChild(new kvoRect(&r, nullptr, 0x311));
        return group;
    }
    void InsertProductData(const qelCatalogRecord&, qelView*, POINT) override {}
    // Expected to be 0 after the drop on the picture palette, 2 after the two good drops, still 2
    // after the refused names, and 4 after the same name was dropped twice more.
    int made = 0;
};

TEST_F(PaletteBar, ACatalogueRecordDroppedOnTheFavouritesBecomesAPart)
{
    const CString folder = JoinPath(FavoritesRoot(common), U("住宅"));
    ASSERT_TRUE(CreateFolderTree(folder));
    ASSERT_TRUE(CreateFolderTree(JoinPath(common, U("図形/看板"))));
    OneRectLayout layout;
    // The layout is a local but is installed through a static function, so the earlier one is kept
    // and put back at the end of the test.
    qelCatalogLayout* old = qelView::SetCatalogLayout(&layout);
    std::vector<std::string> asked;
    int answer = IDNO;
    // The hook answers instead of a message box on screen. It refers to answer and asked, so a
    // later change of answer steers the next reply, and asked collects each text and caption
    // joined by a bar.
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        asked.push_back(Utf8(call.text) + "|" + Utf8(call.caption));
        return answer;
    });
    // Zero-ended texts in code page 932, the third the name.
    auto record = [](const char* name) {
        // Each zero is added as a single char, because a zero inside a plain literal would end the
        // text there. An empty name leaves just its closing zero, so the record still holds three
        // texts.
        return QByteArray("/pictures/p.jpg") + '\0' + "A-1" + '\0' + QByteArray(U(name).GetString()) + '\0';
    };
    // Not on another palette.
    Open(KVO_TOOL_SHAPE);
    Choose(1);
    Palette()->OnExplorerDrop(record("南町の家"), QPoint(5, 5));
    EXPECT_EQ(layout.made, 0);

    Open(KVO_TOOL_FAVORITE);
    // The first record gives a part under its own name; the second has an empty name and becomes
    // 無題.
    Palette()->OnExplorerDrop(record("南町の家"), QPoint(5, 5));
    Palette()->OnExplorerDrop(record(""), QPoint(5, 5));
    EXPECT_TRUE(FileExistsAt(JoinPath(folder, U("南町の家.dmv"))));
    EXPECT_TRUE(FileExistsAt(JoinPath(folder, U("無題.dmv"))));
    // The list is already on disk here, although the palette has not been closed.
    EXPECT_EQ(FileText(JoinPath(folder, "info.txt")), std::string(U("南町の家\r\n無題\r\n").GetString()));
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"南町の家", "無題"}));
    // The part added last is the selected one.
    EXPECT_EQ(Palette()->GetPreview()->GetSelectedIndex(), 1);
    EXPECT_TRUE(asked.empty());
    // A name from outside that could lead out of the category, or that no
    // file may carry, is refused before anything is built or written.
    for (const char* bad : {"../../外", "..", "a/b", "a\\b", "a:b", "a..b"}) {
        SCOPED_TRACE(bad);
        // Cleared for each name, so the count below belongs to this drop alone.
        asked.clear();
        Palette()->OnExplorerDrop(record(bad), QPoint(5, 5));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], std::string(bad) + "はお気に入りの名前に使えないため、登録できません。|お気に入りへの登録");
    }
    EXPECT_FALSE(FileExistsAt(JoinPath(FavoritesRoot(common), U("外.dmv"))));
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"南町の家", "無題"}));
    // Unchanged from the two good drops: the layout was not called for a refused name.
    EXPECT_EQ(layout.made, 2);

    // The same name again: asked; No keeps the old part, Yes replaces it
    // without listing it twice.
    const std::string before = FileText(JoinPath(folder, U("南町の家.dmv")));
    for (int reply : {IDNO, IDYES}) {
        answer = reply;
        asked.clear();
        Palette()->OnExplorerDrop(record("南町の家"), QPoint(5, 5));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "南町の家は既に住宅に存在します。上書きしますか?|お気に入りへの登録");
    }
    // After one No and one Yes the name is still listed once and in its old place.
    EXPECT_EQ(FileText(JoinPath(folder, "info.txt")), std::string(U("南町の家\r\n無題\r\n").GetString()));
    // Both repeats called the layout, so the object is built even when the answer is No.
    EXPECT_EQ(layout.made, 4);
    // The hook holds references to locals of this test and must be gone before they are.
    SetMessageBoxHook(nullptr);
    qelView::SetCatalogLayout(old);
}

TEST_F(PaletteBar, CommandButtonsFollowTheRouteAndSendTheirCommands)
{
    Open(KVO_TOOL_SHAPE);
    qelSymbolToolBar* bar = Palette();
    // The buttons whose state depends on the host's commands. 1241 and 1242 are hidden on this
    // palette but exist, so their state can be checked here too.
    const int routed[] = {32968, 693, 1241, 1242, 33044, 33069};
    // Nobody runs any of them yet: all greyed, never dead.
    bar->UpdateCommandButtons();
    for (int id : routed)
        EXPECT_FALSE(GetDlgItem(bar, id)->isEnabled()) << id;
    host.enabledCommands = {693, 32968};
    bar->UpdateCommandButtons();
    for (int id : routed)
        EXPECT_EQ(GetDlgItem(bar, id)->isEnabled(), id == 693 || id == 32968) << id;
    // The map palette's 追加 is the bar's own work.
    EXPECT_TRUE(GetDlgItem(bar, 1080)->isEnabled());
    // click() does nothing on a disabled button, so a posted command also proves that the button
    // was live. The host only records the id.
    qobject_cast<QPushButton*>(GetDlgItem(bar, 693))->click();
    EXPECT_EQ(host.posted, std::vector<UINT>{693});
    // Going greyed again once the route stops running it.
    host.enabledCommands.clear();
    // The state changes when this is called, not when the host's list does.
    bar->UpdateCommandButtons();
    EXPECT_FALSE(GetDlgItem(bar, 693)->isEnabled());
}

TEST_F(PaletteBar, OnlyTheFavouritesAndMapPalettesHaveContextMenus)
{
    for (const char* name : {"住宅", "店舗", "季節"})
        ASSERT_TRUE(CreateFolderTree(JoinPath(FavoritesRoot(common), U(name))));
    std::vector<std::string> categories;
    for (const CString& name : LoadFavoriteCategories(FavoritesRoot(common)))
        categories.push_back(Utf8(name));
    // Two ordinary entries and the first of the move targets. The second and third targets stay
    // out of the list, so they must come up greyed.
    host.enabledCommands = {32946, 32953, 1624};
    // What the presenter saw of the last menu. Inside this test the name hides the fixture's Shown
    // helper.
    struct Shown {
        int calls = 0;
        std::string name;
        std::vector<std::pair<UINT, std::string>> other;  // 別の分類へ移動
        std::vector<UINT> ids;
        std::set<UINT> enabled;
    } shown;
    // Stands in for showing the menu: it records the entries and returns 32946 as if the user had
    // chosen it.
    const auto old = qelView::SetMenuPresenter([&](QMenu* menu, QPoint) -> UINT {
        ++shown.calls;
        // All but the call counter starts afresh, so entries of an earlier menu cannot satisfy a
        // later check.
        shown = Shown{shown.calls, menu->objectName().toStdString(), {}, {}, {}};
        // Goes down into submenus and records their entries, while a submenu's own title and the
        // separators are left out. It is a std::function because a plain lambda cannot call itself
        // by name.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu()) {
                    walk(a->menu());
                } else if (!a->isSeparator()) {
                    shown.ids.push_back(a->data().toUInt());
                    if (a->isEnabled())
                        shown.enabled.insert(a->data().toUInt());
                    if (m->objectName() == QStringLiteral("別の分類へ移動"))
                        shown.other.emplace_back(a->data().toUInt(), a->text().toStdString());
                }
            }
        };
        walk(menu);
        return 32946;
    });
    struct Row {
        int tool;
        const char* menu;  // nullptr: none
        size_t others;
    };
    const Row rows[] = {
        {KVO_TOOL_FAVORITE, "379", 3},
        {KVO_TOOL_MAP, "627", 0},
        {KVO_TOOL_SHAPE, nullptr, 0},
        {KVO_TOOL_PORTRAIT, nullptr, 0},
        {KVO_TOOL_COMPANY, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        Open(row.tool);
        // Reset for each palette, so a row without a menu can demand exactly 0 calls and a row
        // with one exactly 1.
        shown.calls = 0;
        host.posted.clear();
        Palette()->OnPreviewRightClick(QPoint(10, 10));
        if (!row.menu) {
            EXPECT_EQ(shown.calls, 0);
            EXPECT_TRUE(host.posted.empty());
            continue;
        }
        EXPECT_EQ(shown.calls, 1);
        EXPECT_EQ(shown.name, row.menu);
        for (UINT id : {32946u, 32955u, 32948u, 32949u, 32954u, 32953u})
            EXPECT_NE(std::find(shown.ids.begin(), shown.ids.end(), id), shown.ids.end()) << id;
        EXPECT_EQ(std::find(shown.ids.begin(), shown.ids.end(), 32945u), shown.ids.end()) << "the placeholder stays";
        ASSERT_EQ(shown.other.size(), row.others);
        // The targets are numbered from 1624 in category order: three categories give 1624, 1625
        // and 1626.
        for (size_t i = 0; i < shown.other.size(); ++i) {
            EXPECT_EQ(shown.other[i].first, 1624u + i);
            EXPECT_EQ(shown.other[i].second, categories[i]);
        }
        // Each entry follows the route: only those somebody runs are live.
        std::set<UINT> expected = {32946, 32953};
        // The map menu has no move targets, so 1624 cannot appear there although the host would
        // run it.
        if (row.others)
            expected.insert(1624);
        EXPECT_EQ(shown.enabled, expected);
        // The chosen entry goes to the main window.
        EXPECT_EQ(host.posted, std::vector<UINT>{32946});
    }
    // The presenter refers to the local record, so the earlier one is put back before the test
    // ends.
    qelView::SetMenuPresenter(old);
}

} // namespace

namespace {

// Under Xvfb (BRINKELT_SHOTS names a folder) the palette beside the page
// with a dropped part is kept for review.
TEST_F(PaletteBar, PictureForReview)
{
    // Makes pictures for a person to look at and compares nothing, so without the variable it is
    // skipped and not counted as passed.
    const QByteArray shots = qgetenv("BRINKELT_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "BRINKELT_SHOTS is not set";
    WriteParts(JoinPath(common, U("図形/看板")), {"売地", "賃貸", "新築"});
    host.area.move(view->geometry().right() + 50, 0);
    Open(KVO_TOOL_SHAPE);
    Choose(1);
    qelSymbolToolBar* bar = Palette();
    ASSERT_TRUE(bar->BeginDrag(bar->GetPreview()->GetItem(1)->m_pObject, 1));
    bar->EndDrag(bar->mapFromGlobal(view->viewport()->mapToGlobal(QPoint(300, 200))));
    // Painting caused by the drop is finished first, so that it appears in both pictures.
    QCoreApplication::processEvents();
    // QPixmap::save creates no folders, so the one named in the variable must exist already.
    bar->grab().save(QString::fromUtf8(shots) + QStringLiteral("/palette_bar.png"));
    view->grab().save(QString::fromUtf8(shots) + QStringLiteral("/palette_page.png"));
}

} // namespace
