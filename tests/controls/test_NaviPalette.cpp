// The navigation palette: its buttons as the rendered pictures size them,
// what each click sends and checks, the new-floor-plan question, the busy
// guard around the outline dialog, the picker and the background.

#include "ControlTestSupport.h"

#include "controls/CImageButtonEx.h"
#include "controls/nqNaviPalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceLookup.h"
#include "platform/ui/SysColors.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <functional>
#include <vector>

namespace {

const QString kPictures = QStringLiteral(TOOLBAR_PICTURES "/NAVI");

struct RecordingPicker : nqGraphicsPicker {
    RecordingPicker(QWidget* parent, int* created) : window(new QWidget(parent, Qt::Tool)) { ++*created; }
    ~RecordingPicker() override { delete window.data(); }
    QWidget* GetWindow() override { return window; }
    void SelectToolButton(int toolCommand) override { tools.push_back(toolCommand); }
    QPointer<QWidget> window;
    std::vector<int> tools;
};

struct TestHost : nqNaviHost {
    QWidget* GetMainWindow() override { return main; }
    void SetFocusToMainWindow() override { ++focused; }
    void SendCommand(UINT id) override { commands.push_back(id); }
    int RunOutlineDialog() override
    {
        ++outlines;
        if (insideOutline)
            insideOutline();
        return outlineChoice;
    }
    void StartFloorPlanEditor() override { commands.push_back(kFloorPlanStart); }
    std::unique_ptr<nqGraphicsPicker> CreateGraphicsPicker(QWidget* parent) override
    {
        return std::make_unique<RecordingPicker>(parent, &pickers);
    }
    static constexpr UINT kFloorPlanStart = 1;
    QWidget* main = nullptr;
    int focused = 0;
    int outlines = 0;
    int outlineChoice = 0;
    int pickers = 0;
    std::function<void()> insideOutline;
    std::vector<UINT> commands;
};

struct NaviPalette : ::testing::Test {
    static void SetUpTestSuite() { registered = RegisterNaviPictures(FromQString(kPictures)); }
    void SetUp() override
    {
        host.main = &main;
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return answer;
        });
        Make();
    }
    void TearDown() override { SetMessageBoxHook({}); }
    void Make()
    {
        delete palette.data();
        palette = new nqNaviPalette(&host);
        ASSERT_TRUE(palette->Create(&main, 479, 0x1000 | 0x0F00 | 0x10, 1100));
        palette->resize(138, 420);
        main.resize(300, 420);
        main.show();
        palette->show();
        palette->ResetSelection();
    }
    CImageButtonEx* ButtonOf(UINT id) const { return static_cast<CImageButtonEx*>(GetDlgItem(palette, int(id))); }
    void Click(UINT id)
    {
        CImageButtonEx* b = ButtonOf(id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 10));
    }
    // The ids of the buttons drawn checked.
    std::vector<UINT> Checked() const
    {
        std::vector<UINT> ids;
        for (int i = 0; i < nqNaviPalette::kButtonCount; ++i)
            if (const CImageButtonEx* b = palette->GetButton(i).button; b && b->m_bChecked)
                ids.push_back(palette->GetButton(i).id);
        return ids;
    }

    static inline int registered = 0;
    QWidget main;
    TestHost host;
    QPointer<nqNaviPalette> palette;
    std::vector<MessageBoxCall> boxes;
    int answer = IDOK;
};

struct Place {
    UINT id;
    int y;
    int height;
    const char* label;
};
const Place kPlaces[] = {
    {9999, 0, 30, "メインメニュー"}, {10001, 30, 32, "新規作成"}, {10000, 63, 32, "間取り図"},
    {10002, 95, 32, "画像"},        {10003, 127, 32, "似顔絵"}, {10005, 159, 32, "地図"},
    {10006, 191, 32, "文字図形"},   {10007, 223, 32, "物件概要"}, {10008, 255, 32, "自社情報"},
    {10009, 287, 32, "お気に入り"}, {10010, 319, 32, "2色・単色刷"},
};

} // namespace

TEST_F(NaviPalette, ElevenButtonsStandInTheirRowsSizedByTheirPicturesNoneChecked)
{
    // The palette's 45, the 50 of the picker and the guides beside them, and
    // the 37 of the picture palette's buttons, the picture editor and the
    // outline start.
    EXPECT_EQ(registered, 45 + 50 + 37);
    int buttons = 0;
    for (QObject* child : palette->children())
        buttons += qobject_cast<CImageButtonEx*>(child) != nullptr;
    EXPECT_EQ(buttons, 11);
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.id);
        CImageButtonEx* b = ButtonOf(p.id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->geometry(), QRect(0, p.y, 138, p.height));
        EXPECT_EQ(b->accessibleName(), QString::fromUtf8(p.label));
        EXPECT_TRUE(b->isVisible());
    }
    EXPECT_TRUE(Checked().empty());
    EXPECT_EQ(palette->GetSubMode(), 0);
    EXPECT_EQ(palette->accessibleName(), QStringLiteral("ナビパレット"));
    // The bar keeps no borders and is as wide as its client area.
    EXPECT_EQ(palette->GetBarStyle(), DWORD(0x1010));
    EXPECT_EQ(palette->width(), 138);
    EXPECT_EQ(GetDlgItem(&main, 1100), palette.data());
}

// One click per row, each from a fresh selection: what reaches the main
// window, the page chosen, and whether the buttons were laid out again
// (a relayout clears the marks of the plain buttons).
TEST_F(NaviPalette, EachButtonSendsItsCommandAndChecksItsPage)
{
    struct Row {
        UINT id;
        std::vector<UINT> sent;
        int subMode;
        bool relaid;
        std::vector<UINT> checked;
    } rows[] = {
        {9999, {32974}, 0, true, {}},
        {10000, {92}, 2, true, {10000}},
        {10001, {92, TestHost::kFloorPlanStart}, 1, false, {}},
        {10002, {32892}, 3, true, {10002}},
        {10003, {1216}, 4, true, {10003}},
        {10005, {124}, 6, true, {10005}},
        {10006, {}, 7, true, {}},
        {10007, {}, 8, true, {}},
        {10008, {32997}, 9, true, {10008}},
        {10009, {32944}, 10, true, {10009}},
        {10010, {33042}, 11, true, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        palette->ResetSelection();
        host.commands.clear();
        host.focused = 0;
        CImageButtonEx* marker = ButtonOf(r.id == 10007 ? 10010 : 10007);
        marker->m_bChecked = TRUE;
        Click(r.id);
        EXPECT_EQ(host.commands, r.sent);
        EXPECT_EQ(palette->GetSubMode(), r.subMode);
        EXPECT_EQ(palette->GetMode(), 0);
        EXPECT_EQ(!marker->m_bChecked, r.relaid);
        EXPECT_EQ(Checked(), r.relaid ? r.checked : std::vector<UINT>{10007 == r.id ? 10010u : 10007u});
        EXPECT_EQ(host.focused, 2);
    }
    EXPECT_EQ(host.outlines, 1);
}

TEST_F(NaviPalette, CheckedButtonsKeepTheirCheckedPictureUnderThePointer)
{
    Click(10002);
    CImageButtonEx* b = ButtonOf(10002);
    // Hot: the checked look stays, not a hot one. The checked-pressed role is
    // dropped too, so a press borrows the plain pressed look.
    QTest::mouseMove(b, QPoint(20, 10));
    ASSERT_TRUE(b->IsHot());
    EXPECT_EQ(b->CurrentRole(), CImageButtonEx::CheckedNormal);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(b->CurrentRole(), CImageButtonEx::Pressed);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(500, 10));
    // The main-menu button's checked and hot pictures are one and the same.
    EXPECT_EQ(ButtonOf(9999)->StateBitmap(CImageButtonEx::CheckedNormal),
              ButtonOf(9999)->StateBitmap(CImageButtonEx::Hot));
}

TEST_F(NaviPalette, TheOutlineChoiceDecidesTheCommand)
{
    const struct {
        int choice;
        std::vector<UINT> sent;
    } rows[] = {{0, {}}, {1, {151}}, {2, {33039}}};
    for (const auto& r : rows) {
        host.commands.clear();
        host.outlineChoice = r.choice;
        Click(10007);
        EXPECT_EQ(host.commands, r.sent) << r.choice;
    }
}

TEST_F(NaviPalette, NewFloorPlanAsksAndCancelSendsNothing)
{
    answer = IDCANCEL;
    Click(10002);
    host.commands.clear();
    host.focused = 0;
    Click(10001);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CStringFromUtf8("間取り図作成画面に移りますか？"));
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(palette->GetSubMode(), 3);
    // The focus went to the main window once and was not given back.
    EXPECT_EQ(host.focused, 1);

    // OK: the page is chosen but its check mark waits for the next layout.
    answer = IDOK;
    Click(10001);
    EXPECT_EQ(palette->GetSubMode(), 1);
    EXPECT_EQ(Checked(), std::vector<UINT>{10002});
    palette->LayoutButtons();
    EXPECT_EQ(Checked(), std::vector<UINT>{10001});
    // Also when only selected, the question comes.
    palette->UpdateSelectButton(10001);
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(NaviPalette, AClickWhileTheOutlineDialogRunsIsDropped)
{
    host.outlineChoice = 1;
    host.insideOutline = [this] { Click(10002); };
    Click(10007);
    EXPECT_EQ(host.commands, std::vector<UINT>{151});
    EXPECT_EQ(palette->GetSubMode(), 8);
    // Once the dialog is gone, clicks count again.
    host.insideOutline = nullptr;
    Click(10002);
    EXPECT_EQ(palette->GetSubMode(), 3);
}

TEST_F(NaviPalette, SelectingAPageSendsNothing)
{
    palette->UpdateSelectButton(10007);
    EXPECT_EQ(palette->GetSubMode(), 8);
    EXPECT_EQ(host.outlines, 0);
    palette->UpdateSelectButton(10002);
    EXPECT_EQ(Checked(), std::vector<UINT>{10002});
    palette->UpdateSelectButton(9999);
    EXPECT_TRUE(Checked().empty());
    EXPECT_TRUE(host.commands.empty());
    // An id of no button only moves the focus.
    host.focused = 0;
    palette->UpdateSelectButton(10004);
    EXPECT_EQ(palette->GetSubMode(), 0);
    EXPECT_EQ(host.focused, 2);
}

TEST_F(NaviPalette, WithoutAMainWindowNothingHappens)
{
    host.main = nullptr;
    Click(10002);
    palette->UpdateSelectButton(10005);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(palette->GetSubMode(), 0);
    EXPECT_EQ(host.focused, 0);
}

TEST_F(NaviPalette, ThePickerOpensBesideThePaletteAndFollowsTheTool)
{
    palette->SetGraphicsTool(32849);
    palette->ShowGraphicsPicker(1);
    EXPECT_EQ(palette->GetGraphicsPicker(), nullptr);
    Click(10006);
    auto* picker = static_cast<RecordingPicker*>(palette->GetGraphicsPicker());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->window->isVisible());
    EXPECT_EQ(picker->window->pos(), palette->mapToGlobal(QPoint(138, 186)));
    palette->SetGraphicsTool(32851);
    palette->ResetSelection();
    EXPECT_EQ(picker->tools, (std::vector<int>{32851, -1}));
    // The main-menu and two-colour buttons hide it; it is made only once.
    for (UINT hides : {9999u, 10010u}) {
        Click(10006);
        EXPECT_TRUE(picker->window->isVisible());
        Click(hides);
        EXPECT_FALSE(picker->window->isVisible()) << hides;
    }
    palette->UpdateSelectButton(10006);
    EXPECT_TRUE(picker->window->isVisible());
    palette->ShowGraphicsPicker(0);
    EXPECT_FALSE(picker->window->isVisible());
    EXPECT_EQ(host.pickers, 1);
    // The palette takes its buttons and the picker with it.
    QPointer<QWidget> window = picker->window;
    QPointer<CImageButtonEx> button = ButtonOf(10002);
    delete palette.data();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(button.isNull());
}

TEST_F(NaviPalette, TheDefaultPickerIsAToolWindowOfItsOwn)
{
    nqNaviHost& plain = host;
    auto picker = plain.nqNaviHost::CreateGraphicsPicker(palette);
    ASSERT_NE(picker->GetWindow(), nullptr);
    EXPECT_TRUE(picker->GetWindow()->isWindow());
    // Not a popup, which assistive tools would not find among the windows.
    EXPECT_EQ(picker->GetWindow()->windowType(), Qt::Tool);
    EXPECT_EQ(picker->GetWindow()->accessibleName(), QStringLiteral("文字・図形"));
}

// The background tiles picture 2141 from the top-left corner and 2180 runs
// along the bottom; without them, the button face.
TEST_F(NaviPalette, BackgroundTilesAndRunsTheStripAlongTheBottom)
{
    CBitmap back, bottom;
    ASSERT_TRUE(LoadBitmapResource(2141, &back));
    ASSERT_TRUE(LoadBitmapResource(2180, &bottom));
    const QImage& tile = back.Bitmap()->image;
    const QImage& strip = bottom.Bitmap()->image;
    const QImage shot = Grab(palette);
    const int h = palette->height();
    EXPECT_EQ(PixelOf(shot, 60, 360), PixelOf(tile, 60, 360 % tile.height()));
    EXPECT_EQ(PixelOf(shot, 137, 380), PixelOf(tile, 137, 380 % tile.height()));
    EXPECT_EQ(PixelOf(shot, 20, h - 1), PixelOf(strip, 20 % strip.width(), strip.height() - 1));
    EXPECT_EQ(PixelOf(shot, 100, h - strip.height()), PixelOf(strip, 100 % strip.width(), 0));

    RegisterBitmapResource(2141, QImage());
    RegisterBitmapResource(2180, QImage());
    Make();
    const QImage plain = Grab(palette);
    RegisterNaviPictures(FromQString(kPictures));
    EXPECT_EQ(PixelOf(plain, 60, 360), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelOf(plain, 60, palette->height() - 1), GetSysColor(COLOR_BTNFACE));
}

TEST_F(NaviPalette, AButtonWithoutItsPictureIsLeftOut)
{
    RegisterBitmapResource(2065, QImage());
    Make();
    RegisterNaviPictures(FromQString(kPictures));
    EXPECT_EQ(ButtonOf(10002), nullptr);
    EXPECT_NE(ButtonOf(10003), nullptr);
}

TEST(NaviPictures, RenderedAtTheirSizesUnderTheirIds)
{
    std::vector<std::pair<int, QString>> wanted = {{2141, "138x8"}, {2180, "16x20"}};
    for (int id : {2089, 2090, 2091})
        wanted.push_back({id, "138x30"});
    for (int first : {673, 2061, 2065, 2069, 2077, 2081, 2085, 2176, 805, 809}) {
        const int step = first == 673 ? 1 : 0;
        for (int id : {first, first + 1 + step, first + 2 + step, first + 3 + step})
            wanted.push_back({id, "138x32"});
    }
    // Beside them: the text-and-shape picker's buttons and the guides' pictures.
    for (int id = 2093; id <= 2140; ++id)
        wanted.push_back({id, "36x36"});
    wanted.push_back({34041, "480x130"});
    wanted.push_back({2172, "710x560"});
    // The picture palette's two picture buttons, the picture editor's
    // buttons and the outline start's two pictures.
    for (int id : {2193, 2194, 2195, 2197, 2198, 2199})
        wanted.push_back({id, "119x46"});
    for (int id : {2181, 2182, 2184, 2185, 2186, 2188, 2189, 2190, 2192, 2204, 2205, 2206, 2207, 2208, 2209, 2210, 2211})
        wanted.push_back({id, "24x24"});
    for (int id = 2212; id <= 2219; ++id)
        wanted.push_back({id, "35x23"});
    for (int id = 2220; id <= 2223; ++id)
        wanted.push_back({id, "90x25"});
    wanted.push_back({2300, "160x100"});
    wanted.push_back({2301, "160x100"});
    for (const auto& [id, size] : wanted) {
        SCOPED_TRACE(id);
        QProcess identify;
        identify.start("identify", {"-format", "%m %wx%h %z", kPictures + QStringLiteral("/%1.bmp").arg(id)});
        ASSERT_TRUE(identify.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), "BMP3 " + size + " 8");
    }
    EXPECT_EQ(QDir(kPictures).entryList({"*.bmp"}, QDir::Files).size(), qsizetype(wanted.size()));
}

// Under a real display: BRINKELT_SHOT_DIR=dir xvfb-run with QT_QPA_PLATFORM=xcb
// keeps a picture of the palette with 画像 checked and 地図 hot.
TEST_F(NaviPalette, PictureForReview)
{
    const QByteArray out = qgetenv("BRINKELT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP();
    Click(10002);
    QEnterEvent enter(QPointF(20, 10), QPointF(20, 10), QPointF(20, 10));
    QCoreApplication::sendEvent(ButtonOf(10005), &enter);
    QTest::qWait(200);
    EXPECT_TRUE(Grab(palette).save(QString::fromLocal8Bit(out) + "/navi-palette.png"));
}
