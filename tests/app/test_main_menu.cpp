// The main window's menu bar: its popups in order, each entry's text and
// command id, the greyed entries nobody handles, and a chosen entry reaching
// its handler along the command route.
#include "AppTestSupport.h"
#include "GuiApp.h"

#include "app/qelApp.h"
#include "app/qelMainFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoRect.h"
#include "drawing/view/kvoView.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

struct MainMenu : ::testing::Test {
    void SetUp() override
    {
        GuiApp();
        app = std::make_unique<qelApp>();
        app->PrepareFolders();
        app->UseUserSettingsFile();
        app->m_bShowStartScreen = FALSE;
        app->ShowMainMenu(TRUE);
        frame = app->GetMainWnd();
        ASSERT_NE(frame, nullptr);
        bar = frame->GetMainMenu();
        ASSERT_NE(bar, nullptr);
    }
    QMenu* Popup(int index) const { return bar->actions().value(index) ? bar->actions()[index]->menu() : nullptr; }
    // Every command entry of the bar by id, with the title of its top popup.
    std::map<UINT, std::pair<QAction*, QString>> Entries() const
    {
        std::map<UINT, std::pair<QAction*, QString>> out;
        std::function<void(QMenu*, const QString&)> walk = [&](QMenu* m, const QString& top) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu(), top);
                else if (!a->isSeparator())
                    out[a->data().toUInt()] = {a, top};
            }
        };
        for (QAction* p : bar->actions())
            walk(p->menu(), p->text());
        return out;
    }
    // Opens the popup holding id as a person would, so that its entries are
    // brought up to date, and closes it again.
    QAction* Open(UINT id)
    {
        auto entries = Entries();
        QAction* a = entries.count(id) ? entries[id].first : nullptr;
        if (!a)
            return nullptr;
        for (QAction* p : bar->actions())
            if (p->text() == entries[id].second) {
                p->menu()->popup(QPoint(0, 0));
                p->menu()->hide();
            }
        return a;
    }

    FreshDataRoot root;
    std::unique_ptr<qelApp> app;
    qelMainFrame* frame = nullptr;
    QMenuBar* bar = nullptr;
};

TEST_F(MainMenu, PopupsStandInTheirOrderWithoutADebugPopup)
{
    const QStringList titles{"ファイル(&F)", "編集(&E)", "表示(&V)", "挿入(&I)",
                             "配置(&A)",     "設定(&O)", "ページ(&P)", "ヘルプ(&H)"};
    ASSERT_EQ(bar->actions().size(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        ASSERT_NE(Popup(i), nullptr) << i;
        EXPECT_EQ(bar->actions()[i]->text(), titles[i]);
        EXPECT_EQ(Popup(i)->accessibleName(), titles[i]);
    }
    const auto entries = Entries();
    for (UINT debug : {33021u, 33022u, 33036u})
        EXPECT_EQ(entries.count(debug), 0u) << debug;
    // Every entry carries its id and a text of its own.
    for (const auto& [id, entry] : entries) {
        EXPECT_NE(id, 0u) << entry.first->text().toStdString();
        EXPECT_FALSE(entry.first->text().isEmpty()) << id;
        EXPECT_EQ(entry.first->objectName(), QString::number(id));
    }
}

TEST_F(MainMenu, EntriesCarryTheirTextsAndIdsInTheirPopups)
{
    const struct {
        UINT id;
        const char* popup;
        const char* text;
    } cases[] = {
        {57600, "ファイル(&F)", "新規作成(&N)\tCtrl+N"},
        {57601, "ファイル(&F)", "開く(&O)...\tCtrl+O"},
        {57603, "ファイル(&F)", "上書き保存(&S)\tCtrl+S"},
        {57604, "ファイル(&F)", "名前を付けて保存(&A)..."},
        {57607, "ファイル(&F)", "印刷(&P)...\tCtrl+P"},
        {32987, "ファイル(&F)", "TRONVEXで送る(&F)..."},
        {33042, "ファイル(&F)", "2色・単色出力(&L)...\tCtrl+L"},
        {57606, "ファイル(&F)", "プリンタの設定(&R)..."},
        {57665, "ファイル(&F)", "ブリンケルトデザイナー3の終了(&X)"},
        {57643, "編集(&E)", "元に戻す(&U)\tCtrl+Z"},
        {802, "編集(&E)", "選択解除(&R)\tCtrl+U"},
        {32876, "表示(&V)", "拡大(&I)\tPageUp"},
        {32875, "表示(&V)", "縮小(&O)\tPageDown"},
        {32906, "表示(&V)", "全体表示(&W)\tHome"},
        {1188, "表示(&V)", "ページ一覧(&B)"},
        {1178, "表示(&V)", "ルーラー(&R)"},
        {32843, "表示(&V)", "ガイド(&H)"},
        {32841, "表示(&V)", "ガイドをすべて削除(&D)"},
        {781, "表示(&V)", "グリッド(&G)"},
        {1181, "表示(&V)", "グリッドに吸着(&G)\tF8"},
        {32931, "表示(&V)", "通常表示(&N)"},
        {32932, "表示(&V)", "サムネイル表示(&T)"},
        {32933, "表示(&V)", "グレー表示(&G)"},
        {59393, "表示(&V)", "ステータス バー(&S)"},
        {32847, "挿入(&I)", "選択(&B)\tCtrl+B"},
        {1195, "配置(&A)", "左を揃える(&L)"},
        {32945, "設定(&O)", "ダミー"},
        {1187, "ページ(&P)", "白紙ページを追加(&N)"},
        {32889, "ページ(&P)", "このページをすべてコピーして追加(&C)"},
        {1217, "ページ(&P)", "ページ削除(&G)..."},
        {57664, "ヘルプ(&H)", "バージョン情報(&A)..."},
    };
    const auto entries = Entries();
    for (const auto& c : cases) {
        auto it = entries.find(c.id);
        ASSERT_NE(it, entries.end()) << c.id;
        EXPECT_EQ(it->second.first->text(), QString::fromUtf8(c.text)) << c.id;
        EXPECT_EQ(it->second.second, QString::fromUtf8(c.popup)) << c.id;
    }
    // The favourites submenu of the settings popup is found by its text.
    QMenu* settings = Popup(5);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->actions().value(0), nullptr);
    EXPECT_EQ(settings->actions()[0]->text(), QStringLiteral("お気に入りの登録(&R)"));
    EXPECT_NE(settings->actions()[0]->menu(), nullptr);
}

TEST_F(MainMenu, OpeningAPopupGreysTheEntriesNobodyHandles)
{
    const struct {
        UINT id;
        bool enabled;
    } cases[] = {
        {1187, true},    // a blank page
        {57600, true},   // new, through the start screen
        {57603, true},   // save
        {57604, true},   // save as
        {57607, true},   // print
        {57601, true},   // open, prompting over the document
        {57643, false},  // nothing to undo
        {802, true},     // deselect
    };
    for (const auto& c : cases) {
        QAction* a = Open(c.id);
        ASSERT_NE(a, nullptr) << c.id;
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.id;
    }
}

TEST_F(MainMenu, AChosenEntryReachesItsHandler)
{
    // A handler that turns up later is found when the popup opens next.
    std::vector<UINT> ran;
    frame->MapCommand(1187, [&](UINT id) { ran.push_back(id); });
    QAction* add = Open(1187);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    // The menu's open entry sends the open command, not the start screen's open page.
    frame->MapCommand(57601, [&](UINT id) { ran.push_back(id); });
    QAction* open = Open(57601);
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_EQ(ran, (std::vector<UINT>{1187, 57601}));
    // A command that went greyed under an open popup is swallowed.
    frame->MapUpdate(1187, [](CCmdUI* ui) { ui->Enable(FALSE); });
    Open(1187)->trigger();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(MainMenu, DeselectFromTheMenuClearsTheSelection)
{
    kvoView* view = frame->GetPageView();
    kvoCanvas* canvas = frame->GetAppDocument()->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const RECT r{100, 100, 400, 400};
    auto* rect = new kvoRect(&r, view->GetViewport(), 0x311);
    canvas->GetCurrentPage()->AddChild(rect);
    view->SelectObject(rect, FALSE);
    ASSERT_EQ(view->GetSelectedCount(), 1);
    QAction* deselect = Open(802);
    ASSERT_TRUE(deselect->isEnabled());
    deselect->trigger();
    EXPECT_EQ(view->GetSelectedCount(), 0);
}

TEST_F(MainMenu, TheBarIsLightGrey)
{
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const QImage img = bar->grab().toImage();
    ASSERT_FALSE(img.isNull());
    // Right of the last popup title only the bar's own background shows.
    EXPECT_EQ(img.pixelColor(img.width() - 4, img.height() / 2), QColor(0xE6, 0xE6, 0xE6));
}

// Under a real display: BRINKELT_SHOT_DIR=dir xvfb-run with QT_QPA_PLATFORM=xcb
// keeps pictures of the main window with its file and view popups open.
TEST_F(MainMenu, PictureForReview)
{
    const QByteArray out = qgetenv("BRINKELT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP();
    frame->resize(1100, 760);
    frame->show();
    QTest::qWait(300);
    // The file popup (its save and print entries live) and the view popup.
    for (const auto& [index, name] : {std::pair{0, "file"}, std::pair{2, "view"}}) {
        QMenu* popup = Popup(index);
        ASSERT_NE(popup, nullptr);
        const QRect title = bar->actionGeometry(bar->actions()[index]);
        QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
        QTest::qWait(400);
        EXPECT_TRUE(popup->isVisible());
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(QString::fromLocal8Bit(out) + "/brinkelt-menu-" + name + ".png"));
        // Esc closes the popup and leaves the bar, as a person would.
        QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTest::qWait(200);
    }
}

} // namespace
