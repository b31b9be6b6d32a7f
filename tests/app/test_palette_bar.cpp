// The palette bar against a data root of our own: which categories each
// palette tool lists, the tiles of a category in their listed order, the
// remembered category of each palette, and the order file the bar leaves.
#include "propbars/PropBarsTestSupport.h"

#include "app/qelApp.h"
#include "app/qelSymbolToolBar.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoRect.h"
#include "drawing/view/kvoShapeTool.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

CString U(const char* utf8) { return FromQString(QString::fromUtf8(utf8)); }

std::string Utf8(const CString& s) { return ToQString(s).toStdString(); }

std::string FileText(const CString& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

class PaletteBar : public BarSession {
protected:
    void SetUp() override
    {
        BarSession::SetUp();
        ASSERT_TRUE(dir.isValid());
        common = FromQString(dir.path()) + "/common/";
        app.m_strCommonDataFolder = common;
        app.m_nFavoriteLastSelect = 0;
        for (int kind : {KVO_TOOL_SHAPE, KVO_TOOL_SYMBOL, KVO_TOOL_MAP, KVO_TOOL_PORTRAIT, KVO_TOOL_COMPANY})
            SetRememberedPaletteIndex(kind, 0);
        RegisterSymbolToolBar();
    }
    void TearDown() override
    {
        SetDialogBarMaker("qelSymbolToolBar", nullptr);
        BarSession::TearDown();
    }

    // One rectangle per name, written as the palettes' object files.
    void WriteParts(const CString& folder, std::initializer_list<const char*> names)
    {
        ASSERT_TRUE(CreateFolderTree(folder));
        int left = 0;
        for (const char* name : names) {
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
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(tool);
        ShowBar();
        owner->SwitchPalette(tool->GetToolId());
    }
    void Open(int kind) { Open(MakeTool(kind)); }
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

    qelSymbolToolBar* Palette() { return dynamic_cast<qelSymbolToolBar*>(Bar()); }
    QComboBox* Combo() { return Palette()->GetCategoryCombo(); }
    std::vector<std::string> Categories()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Combo()->count(); ++i)
            out.push_back(Combo()->itemText(i).toStdString());
        return out;
    }
    std::vector<std::string> Tiles()
    {
        std::vector<std::string> out;
        qelObjectPreviewView* preview = Palette()->GetPreview();
        for (int i = 0; i < preview->GetItemCount(); ++i)
            out.push_back(Utf8(preview->GetItem(i)->m_strName));
        return out;
    }
    void Choose(int index)
    {
        Combo()->setCurrentIndex(index);
        Palette()->OnSelectCategory();
    }
    bool Shown(int id)
    {
        QWidget* w = GetDlgItem(Palette(), id);
        return w && !w->isHidden();
    }
    // Another tool's bar replaces the palette, which closes it.
    void Close()
    {
        Pick('S');
        ShowBar();
    }

    QTemporaryDir dir;
    qelApp app;
    CString common;
};

TEST_F(PaletteBar, EachPaletteToolListsItsCategoriesAndControls)
{
    for (const char* name : {"住宅", "店舗", "季節"})
        ASSERT_TRUE(CreateFolderTree(JoinPath(FavoritesRoot(common), U(name))));
    const std::vector<std::string> pictures = {
        "設備マーク", "看板", "アイコン", "交通", "季節", "文具", "手・マウス・検索", "スタンプ", "吹き出し1", "吹き出し2",
        "人物・ペット", "方位", "円", "四角", "多角", "星", "矢印1", "矢印2", "装飾", "タイトル", "コーナー"};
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root);
        Open(row.tool);
        ASSERT_NE(Palette(), nullptr);
        EXPECT_TRUE(Palette()->isVisible());
        EXPECT_EQ(Utf8(Palette()->GetRootFolder()), Utf8(common) + row.root + "/");
        EXPECT_EQ(Categories().size(), row.count);
        if (row.first)
            EXPECT_EQ(Categories()[0], row.first);
        for (int id : row.shown)
            EXPECT_TRUE(Shown(id)) << id;
        for (int id : row.hidden)
            EXPECT_FALSE(Shown(id)) << id;
        // Buttons whose work lives elsewhere are greyed, never dead.
        for (int id : {32968, 693, 1080, 1241, 1242, 33044, 33069})
            EXPECT_FALSE(GetDlgItem(Palette(), id)->isEnabled()) << id;
    }
    Open(KVO_TOOL_SHAPE);
    EXPECT_EQ(Categories(), pictures);
    // The favourites list the manager's order: the folders by name here.
    Open(KVO_TOOL_FAVORITE);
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
        QFile damaged(ToQString(JoinPath(signs, U("壊れ.dmv"))));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not an object file");
    }
    ASSERT_TRUE(WriteOrderFile(JoinPath(signs, "info.txt"), {U("新築"), U("壊れ"), U("売地"), U("消えた"), U("賃貸")}));

    Open(KVO_TOOL_SHAPE);
    EXPECT_TRUE(Tiles().empty());  // 設備マーク has no folder
    EXPECT_TRUE(Palette()->GetPreview()->isVisible());
    Choose(1);
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"新築", "売地", "賃貸"}));
    EXPECT_EQ(Palette()->GetPreview()->GetSelectedIndex(), 0);
    EXPECT_EQ(Utf8(Palette()->GetCurrentFolder()), Utf8(signs) + "/");
    EXPECT_EQ(GetRememberedPaletteIndex(KVO_TOOL_SHAPE), 1);

    Close();
    // Tiles in their order, then the listed part that could not be read; the
    // name whose file is gone is dropped.
    const CString expected = U("新築\r\n売地\r\n賃貸\r\n壊れ\r\n");
    EXPECT_EQ(FileText(JoinPath(signs, "info.txt")), std::string(expected.GetString()));
}

TEST_F(PaletteBar, EachPaletteRemembersItsCategory)
{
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
    EXPECT_EQ(Combo()->currentIndex(), 2);
}

TEST_F(PaletteBar, APaletteWithoutCategoriesShowsNothingAndWritesNothing)
{
    // The symbol palette has no categories; its root is the program's.
    Open(KVO_TOOL_SYMBOL);
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_TRUE(Tiles().empty());
    EXPECT_STREQ(Palette()->GetCurrentFolder(), "");
    // Favourites without a category folder: likewise.
    Open(KVO_TOOL_FAVORITE);
    EXPECT_EQ(Combo()->count(), 0);
    EXPECT_STREQ(Palette()->GetCurrentFolder(), "");
    Close();
    EXPECT_EQ(GetFileAttributes(JoinPath(FavoritesRoot(common), "info.txt")), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PaletteBar, ThePictureLayoutLeavesRoomForItsButtons)
{
    Open(KVO_TOOL_SHAPE);
    qelSymbolToolBar* bar = Palette();
    // The bar reaches down to 20 pixels above the area's bottom.
    EXPECT_EQ(bar->height(), host.area.height() - 20);
    const int W = bar->width();
    const QRect preview = bar->GetPreview()->geometry();
    EXPECT_EQ(preview.bottom() + 1, bar->height() - 150);
    const int b = preview.bottom() + 1;
    EXPECT_EQ(GetDlgItem(bar, 32968)->geometry(), QRect(10, b + 5, (W - 25) / 2, 28));
    EXPECT_EQ(GetDlgItem(bar, 693)->geometry(), QRect(10 + (W - 15) / 2, b + 5, (W - 25) / 2, 28));
    EXPECT_EQ(GetDlgItem(bar, 33044)->geometry(), QRect(10, b + 38, 119, 46));
    EXPECT_EQ(GetDlgItem(bar, 33069)->geometry(), QRect(10, b + 89, 119, 46));
    Open(KVO_TOOL_MAP);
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
    auto barPointAt = [&](QPoint pixel) { return bar->mapFromGlobal(view->viewport()->mapToGlobal(pixel)); };
    // Where the drop lands on the page.
    POINT target{300, 200};
    CPoint logical;
    view->DeviceToLogical(&logical, &target);
    const size_t before = Objects().size();
    const int steps = UndoSteps();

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
        bar->DragFeedback(barPointAt(QPoint(100, 100)));
        bar->EndDrag(c.point());
        EXPECT_FALSE(bar->IsDragging());
        EXPECT_EQ(Objects().size(), before + c.added);
        EXPECT_EQ(UndoSteps(), steps + int(c.added));
    }
    kvoGraphicObject* copy = Objects().back();
    EXPECT_NE(copy, preview->GetItem(0)->m_pObject);
    EXPECT_EQ(view->GetSelectedCount(), 1);
    EXPECT_EQ(view->GetSelected(0), copy);
    const RECT r = Bounds(copy);
    EXPECT_NEAR((r.left + r.right) / 2, logical.x, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, logical.y, 2);
    EXPECT_EQ(r.right - r.left, 300);
    // One undo takes it away again.
    GetCareTaker().Undo();
    EXPECT_EQ(Objects().size(), before);
}

} // namespace

namespace {

// Under Xvfb (BRINKELT_SHOTS names a folder) the palette beside the page
// with a dropped part is kept for review.
TEST_F(PaletteBar, PictureForReview)
{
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
    QCoreApplication::processEvents();
    bar->grab().save(QString::fromUtf8(shots) + QStringLiteral("/palette_bar.png"));
    view->grab().save(QString::fromUtf8(shots) + QStringLiteral("/palette_page.png"));
}

} // namespace
