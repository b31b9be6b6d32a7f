// The main tool bar over the pictures the build renders, and over fixture
// folders made from them with a file missing or damaged.

#include "controls/nqToolBar.h"
#include "drawing/view/kvoRectToolTip.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace {

// The tests set up a bar from a temporary copy of the pictures and compare its items, position by
// position, with a table of these rows. Mouse events are sent straight to the bar, while a test
// subclass supplies the pointer position that the bar asks for by itself. What the bar does to the
// program comes back through a recording main window, captured message boxes and a fake command
// route. The indexes used throughout, such as 2 for undo, 4 for redo, 20 for the combo box and 23
// for the grid button, are positions in that table.
struct Row {
    char kind; // b button, p picture separator, s separator, c combo
    int id;
    const char* tip;
    const char* prefix;
};

// The bar as the user sees it, position by position.
const std::vector<Row> kTable = {
    {'b', 32847, "選択", "mtsl"}, {'p', 0, "", "mtsep"}, {'b', 57643, "元に戻す", "Mtud"}, {'s', 0, "", ""},
    {'b', 57644, "やり直し", "Mtrd"}, {'p', 0, "", ""}, {'b', 57607, "印刷", "mtpr"}, {'s', 0, "", ""},
    {'b', 32987, "ＦＡＸで送信", "Mtfx"}, {'b', 57603, "保存", "Mtsv"}, {'p', 0, "", ""},
    {'b', 33074, "共有設定", "Mtsh"}, {'b', 33076, "更新", "Mtup"}, {'p', 0, "", ""},
    {'b', 32906, "全体表示", "Mtfv"}, {'s', 0, "", ""}, {'b', 32876, "表示の拡大", "Mtzi"}, {'s', 0, "", ""},
    {'b', 32875, "表示の縮小", "Mtzo"}, {'s', 0, "", ""}, {'c', 1006, "表示倍率の変更", "PULDWN"},
    {'s', 0, "", ""}, {'p', 0, "", ""}, {'b', 781, "グリッド表示の切り替え", "Mtgr"}, {'s', 0, "", ""},
    {'b', 1181, "吸着の切り替え", "Mtgf"}, {'s', 0, "", ""}, {'b', 1229, "前面に移動", "mttp"}, {'s', 0, "", ""},
    {'b', 1227, "背面に移動", "mtbm"}, {'p', 0, "", ""}, {'b', 32959, "サポート情報ページ", "mtqa"},
};

// Stands in for the main window and writes commands, log lines and zoom changes into one list, so
// a test can check their order as well as their number. The combo pointer is handed over by the
// bar during setup and is not owned here.
class RecordingMainWindow : public CBarMainWindow {
public:
    void SendCommand(UINT id) override { log.push_back("command " + std::to_string(id)); }
    void WriteLogLine(const char* text) override { log.push_back(std::string("log ") + text); }
    void SetZoomComboBox(_CComboBox* c) override { combo = c; }
    void OnZoomSelChange() override { log.push_back("zoom"); }
    std::vector<std::string> log;
    _CComboBox* combo = nullptr;
};

// The pointer where the test puts it.
class TestBar : public nqToolBar {
public:
    // Bar coordinates, starting off the bar. Mouse events carry their own position and do not
    // change this one, so a test that needs the timer or the update pass to see the pointer must
    // set it as well.
    QPoint cursor{-100, -100};
    bool leftDown = false;

protected:
    QPoint CursorPosition() const override { return cursor; }
    bool LeftButtonDown() const override { return leftDown; }
};

// Answers the update pass from two maps. A command without an entry in enabled counts as enabled;
// one without an entry in checked gets no SetCheck call at all.
class Route : public CCmdUIRoute {
public:
    std::map<UINT, bool> enabled;
    std::map<UINT, int> checked;
    BOOL RouteUpdateCmdUI(CCmdUI* ui) override
    {
        const auto e = enabled.find(ui->m_nID);
        ui->Enable(e == enabled.end() || e->second);
        if (auto c = checked.find(ui->m_nID); c != checked.end())
            ui->SetCheck(c->second);
        return TRUE;
    }
};

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetBarMainWindow(&main);
        // Message boxes are recorded and answered with OK at once, so a missing picture cannot
        // stop the run waiting for a user.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return IDOK;
        });
        ASSERT_TRUE(dir.isValid());
        // The tests delete files, so they work on a copy and leave the rendered pictures whole for
        // the others.
        for (const QString& name : QDir(TOOLBAR_PICTURES).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QString(TOOLBAR_PICTURES) + "/" + name, dir.filePath(name)));
    }
    void TearDown() override
    {
        // Both globals refer to members of this fixture and must be cleared before it is
        // destroyed. Bars are locals of the test bodies and are gone by now.
        SetMessageBoxHook({});
        SetBarMainWindow(nullptr);
    }
    CString Folder() const { return FromQString(dir.path() + "/"); }
    void Setup(TestBar& bar)
    {
        ASSERT_TRUE(bar.SetupMainToolBar(nullptr, Folder()));
        // The items end at x 840: 4 for the left edge, 16 buttons of 40, nine spaces of 4, six
        // picture separators of 10 and the combo box of 100. The width of 900 leaves room to point
        // beside them.
        bar.resize(900, 49);
    }
    static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // Qt reports no causing button for a move. The held buttons are a separate argument:
        // presses pass the left one, and the default of none suits releases and plain moves.
        // sendEvent returns after the handling, so the state can be checked on the next line.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static QPoint Centre(TestBar& bar, int i) { return bar.GetItem(i)->GetRect().center(); }

    RecordingMainWindow main;
    QStringList messages;
    QTemporaryDir dir;
};

TEST_F(ToolBarTest, FullSetGivesTheTableWithItsPlaces)
{
    TestBar bar;
    Setup(bar);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    ASSERT_EQ(bar.GetItemCount(), int(kTable.size()));
    int left = 4;
    for (int i = 0; i < bar.GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        const Row& row = kTable[size_t(i)];
        const CBarButton* item = bar.GetItem(i);
        const QRect r = item->GetRect();
        EXPECT_EQ(r.left(), left);
        // Items must join without gaps. QRect::right() is one less than left plus width, so the
        // next left edge is computed: a button at 4 that is 40 wide puts the next item at 44.
        left = r.left() + r.width();
        switch (row.kind) {
        case 'b':
            EXPECT_EQ(item->m_nKind, BAR_KIND_BUTTON);
            EXPECT_EQ(r, QRect(r.left(), 4, 40, 40));
            break;
        case 's':
            EXPECT_EQ(item->m_nKind, BAR_KIND_SEPARATOR);
            EXPECT_EQ(r, QRect(r.left(), 4, 4, 40)); // SPACE1 with no padding, centred
            break;
        case 'p':
            EXPECT_EQ(item->m_nKind, BAR_KIND_SEPARATOR);
            EXPECT_EQ(r, QRect(r.left(), 0, 10, 49)); // paddings 0, as SPACE1 set them
            break;
        case 'c':
            EXPECT_EQ(item->m_nKind, BAR_KIND_COMBO);
            EXPECT_EQ(r, QRect(r.left(), 14, 100, 20));
            break;
        }
        // Separators report -1 as their id, although their table rows hold 0.
        EXPECT_EQ(bar.GetItemID(i), row.kind == 'b' || row.kind == 'c' ? row.id : -1);
        EXPECT_EQ(ToQString(item->m_strTip), QString::fromUtf8(row.tip));
    }
}

TEST_F(ToolBarTest, TipsLieOnTheirButtonsAndTheComboBox)
{
    // With a picture separator gone, later items move one place down; the
    // tips must move with them.
    for (bool withSeparator : {true, false}) {
        SCOPED_TRACE(withSeparator);
        if (!withSeparator)
            QFile::remove(dir.filePath("mtsep.bmp"));
        messages.clear();
        TestBar bar;
        Setup(bar);
        // One message for each of the six picture separators, which are then left out, giving 32 -
        // 6 = 26 items. The full set has to come first in the loop, because the removed file stays
        // removed.
        EXPECT_EQ(messages.size(), withSeparator ? 0 : 6);
        EXPECT_EQ(bar.GetItemCount(), withSeparator ? 32 : 26);
        int row = 0;
        for (int i = 0; i < bar.GetItemCount(); ++i, ++row) {
            // row runs ahead of i by the separators skipped so far: without them item 1 is table
            // row 2, undo. The table ends with a button, so the skipping cannot run past its end.
            while (!withSeparator && kTable[size_t(row)].kind == 'p')
                ++row;
            const Row& want = kTable[size_t(row)];
            EXPECT_EQ(bar.GetItemID(i), want.kind == 'b' || want.kind == 'c' ? want.id : -1) << i;
            if (want.kind == 'b') {
                CString text;
                ASSERT_TRUE(bar.GetToolTip()->TextAt(Centre(bar, i), &text)) << i;
                EXPECT_EQ(ToQString(text), QString::fromUtf8(want.tip)) << i;
            } else if (want.kind == 'c') {
                // The combo box is a widget of its own, so its tip is looked for there and not in
                // the bar's tool tip.
                EXPECT_EQ(main.combo->toolTip(), QString::fromUtf8(want.tip));
                EXPECT_EQ(main.combo->accessibleName(), QString::fromUtf8(want.tip));
            }
        }
    }
}

TEST_F(ToolBarTest, MissingOrDamagedPictures)
{
    // The messages differ by picture. The combo box picture is reported three times, the space and
    // the background once, and a button picture not at all, whether it is missing or cut short.
    // The item count stays 32 in every case, unlike with a missing picture separator.
    struct Case {
        const char* file;
        bool truncate;
        int messages;
    } cases[] = {
        {"SPACE1.bmp", false, 1},
        {"PULDWN.BMP", false, 3},
        {"BACK.BMP", false, 1},
        {"Mtud_0.bmp", true, 0},
        {"mtqa_0.bmp", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir fixture;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::copy(dir.filePath(name), fixture.filePath(name));
        // 40 bytes are fewer than the 54 of a bitmap's two headers, so the file exists but cannot
        // be read as a picture.
        if (c.truncate)
            QFile(fixture.filePath(c.file)).resize(40);
        else
            QFile::remove(fixture.filePath(c.file));
        messages.clear();
        TestBar bar;
        ASSERT_TRUE(bar.SetupMainToolBar(nullptr, FromQString(fixture.path() + "/")));
        ASSERT_EQ(messages.size(), c.messages);
        for (const QString& m : messages)
            EXPECT_EQ(m, QStringLiteral("ファイル「%1」が見つかりません").arg(fixture.filePath(c.file)));
        EXPECT_EQ(bar.GetItemCount(), 32);
        // Without its picture the space takes 10 by 10 pixels, centred in the height of 49: (49 -
        // 10) / 2 is 19 in whole numbers.
        if (QString(c.file) == "SPACE1.bmp")
            EXPECT_EQ(bar.GetItem(3)->GetRect(), QRect(bar.GetItem(3)->GetRect().left(), 19, 10, 10));
        if (QString(c.file) == "Mtud_0.bmp")
            EXPECT_EQ(bar.GetItem(2)->GetRect().size(), QSize(20, 20)); // refused, not shown
    }
}

TEST_F(ToolBarTest, PointerStateTable)
{
    TestBar bar;
    Setup(bar);
    const QPoint undo = Centre(bar, 2), redo = Centre(bar, 4), sel = Centre(bar, 0);
    Mouse(&bar, QEvent::MouseMove, undo);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_HOT);
    Mouse(&bar, QEvent::MouseMove, redo);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_NORMAL);
    EXPECT_EQ(bar.GetItem(4)->m_nState, BAR_STATE_HOT);
    Mouse(&bar, QEvent::MouseButtonPress, redo, Qt::LeftButton);
    EXPECT_EQ(bar.GetItem(4)->m_nState, BAR_STATE_PRESSED);
    // Released off every item: no click.
    Mouse(&bar, QEvent::MouseButtonRelease, QPoint(890, 2));
    EXPECT_TRUE(main.log.empty());
    // Released over another item: that item is clicked.
    Mouse(&bar, QEvent::MouseButtonPress, redo, Qt::LeftButton);
    Mouse(&bar, QEvent::MouseButtonRelease, sel);
    // The release decides what is clicked, not the press. Each click writes its log line before
    // the command is sent.
    EXPECT_EQ(main.log, (std::vector<std::string>{"log send save!", "command 32847"}));
    EXPECT_EQ(bar.GetItem(0)->m_nState, BAR_STATE_HOT);
    // A double click is two clicks.
    main.log.clear();
    Mouse(&bar, QEvent::MouseButtonPress, undo, Qt::LeftButton);
    Mouse(&bar, QEvent::MouseButtonRelease, undo);
    Mouse(&bar, QEvent::MouseButtonDblClick, undo, Qt::LeftButton);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_PRESSED);
    Mouse(&bar, QEvent::MouseButtonRelease, undo);
    EXPECT_EQ(main.log, (std::vector<std::string>{"log send save!", "command 57643", "log send save!", "command 57643"}));

    // Disabled and checked through the update pass.
    Route route;
    route.enabled[57643] = false;
    route.checked[781] = 1;
    bar.OnUpdateCmdUI(&route, TRUE);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_DISABLED);
    EXPECT_EQ(bar.GetItemFlags(2), BAR_FLAG_DISABLED);
    // The flags keep what the update pass said, the state is what is drawn: a checked button rests
    // in the pressed state, where an unchecked one rests in the normal state.
    EXPECT_EQ(bar.GetItem(23)->m_nState, BAR_STATE_PRESSED);
    EXPECT_EQ(bar.GetItemFlags(23), BAR_FLAG_CHECKED);
    main.log.clear();
    Mouse(&bar, QEvent::MouseMove, undo);
    Mouse(&bar, QEvent::MouseButtonPress, undo, Qt::LeftButton);
    Mouse(&bar, QEvent::MouseButtonRelease, undo);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_DISABLED);
    EXPECT_TRUE(main.log.empty());
    // A click on the checked grid button leaves it hot; the timer with the
    // pointer off the bar shows it pressed again and cools the others.
    Mouse(&bar, QEvent::MouseButtonRelease, Centre(bar, 23));
    EXPECT_EQ(bar.GetItem(23)->m_nState, BAR_STATE_HOT);
    Mouse(&bar, QEvent::MouseMove, sel);
    EXPECT_EQ(bar.GetItem(0)->m_nState, BAR_STATE_HOT);
    EXPECT_EQ(bar.GetItem(23)->m_nState, BAR_STATE_PRESSED);
    // Leaving the button has already set it back to pressed, so it is made hot by hand to give the
    // timer something to correct.
    bar.GetItem(23)->m_nState = BAR_STATE_HOT;
    bar.cursor = QPoint(-50, -50);
    // The bar's timer does it; a busy machine may be late with it.
    QTest::qWaitFor([&] {
        return bar.GetItem(0)->m_nState == BAR_STATE_NORMAL && bar.GetItem(23)->m_nState == BAR_STATE_PRESSED;
    }, 10000);
    // Checked again after the wait, so that a timeout is reported with the state that is wrong.
    EXPECT_EQ(bar.GetItem(0)->m_nState, BAR_STATE_NORMAL);
    EXPECT_EQ(bar.GetItem(23)->m_nState, BAR_STATE_PRESSED);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_DISABLED);
}

TEST_F(ToolBarTest, UndoAndRedoAreRestatedEveryPass)
{
    TestBar bar;
    Setup(bar);
    // An empty route enables everything and checks nothing, so the pass brings no change of its
    // own.
    Route route;
    // Hot pictures left behind with the pointer gone: only positions 2 and
    // 4 are brought back by a pass that changes no enabled state.
    for (int i : {2, 4, 6})
        bar.GetItem(i)->m_nState = BAR_STATE_HOT;
    bar.OnUpdateCmdUI(&route, TRUE);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_NORMAL);
    EXPECT_EQ(bar.GetItem(4)->m_nState, BAR_STATE_NORMAL);
    EXPECT_EQ(bar.GetItem(6)->m_nState, BAR_STATE_HOT);
    // With the pointer over undo, the restatement makes it hot.
    bar.cursor = Centre(bar, 2);
    bar.OnUpdateCmdUI(&route, TRUE);
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_HOT);
}

TEST_F(ToolBarTest, IdleLoopRunsThePassAndTheDisabledPictureShows)
{
    TestBar bar;
    Setup(bar);
    Route route;
    route.enabled[57643] = false;
    bar.SetUpdateRoute(&route);
    bar.show();
    // Nothing but the event loop's idle pass disables undo: waits that block
    // (qWaitFor's do not), woken by a timer, until it has run.
    QTimer wake;
    // WaitForMoreEvents blocks until something arrives. The 20 ms timer makes it return, so the
    // loop can look at the state and at its limit of 10 seconds.
    wake.start(20);
    QElapsedTimer clock;
    clock.start();
    while (bar.GetItem(2)->m_nState != BAR_STATE_DISABLED && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wake.stop();
    EXPECT_EQ(bar.GetItem(2)->m_nState, BAR_STATE_DISABLED);
    EXPECT_EQ(bar.GetItemFlags(0), 0);
    const QImage shot = bar.grab().toImage();
    const QImage disabled(dir.filePath("Mtud_2.bmp"));
    const QImage normal(dir.filePath("Mtud_0.bmp"));
    const QRect r = bar.GetItem(2)->GetRect();
    int same = 0, differs = 0;
    // Every third pixel from 0 to 39 gives 14 samples each way, 196 in all. Each must equal the
    // picture with suffix 2.
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3) {
            const QRgb got = shot.pixel(r.left() + x, r.top() + y);
            same += got == disabled.pixel(x, y);
            differs += got != normal.pixel(x, y);
        }
    EXPECT_EQ(same, 14 * 14);
    // Shows that the two pictures really differ at the sampled places; otherwise the comparison
    // above would also pass with the normal picture drawn.
    EXPECT_GT(differs, 10);
}

TEST_F(ToolBarTest, EveryCloseOfTheZoomListAppliesTheZoom)
{
    TestBar bar;
    Setup(bar);
    ASSERT_TRUE(main.combo);
    // Position 20 is the combo box in the table.
    for (const char* z : {"50%", "100%"})
        bar.AddComboString(20, z);
    bar.show();
    main.combo->showPopup();
    main.combo->hidePopup();
    main.combo->showPopup();
    main.combo->setCurrentIndex(1);
    main.combo->hidePopup();
    // Two closes give two entries: the first counts although nothing was chosen, and
    // setCurrentIndex adds none of its own.
    EXPECT_EQ(main.log, (std::vector<std::string>{"zoom", "zoom"}));
}

TEST_F(ToolBarTest, RenderedPicturesAreBitmapsOfTheirSizeUnderTheirExactNames)
{
    QStringList names = QDir(TOOLBAR_PICTURES).entryList(QDir::Files);
    struct Want {
        QString name;
        QString size;
    };
    std::vector<Want> wanted = {{"BACK.BMP", "16x49"}, {"SPACE1.bmp", "4x40"}, {"mtsep.bmp", "10x49"},
                                {"PULDWN.BMP", "100x20"}};
    // Every button has four pictures, numbered 0 to 3, so the 16 buttons bring 64 names to the
    // four listed above.
    for (const Row& row : kTable)
        if (row.kind == 'b')
            for (int s = 0; s < 4; ++s)
                wanted.push_back({QStringLiteral("%1_%2.bmp").arg(row.prefix).arg(s), "40x40"});
    for (const Want& w : wanted) {
        SCOPED_TRACE(w.name.toStdString());
        EXPECT_TRUE(names.contains(w.name, Qt::CaseSensitive));
        QProcess identify;
        // Runs ImageMagick's identify, which must be on the path: if it cannot start,
        // waitForFinished returns false and the test fails. The output is format, size and bit
        // depth, for a button "BMP3 40x40 8".
        identify.start("identify", {"-format", "%m %wx%h %z", QString(TOOLBAR_PICTURES) + "/" + w.name});
        ASSERT_TRUE(identify.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()).trimmed(), "BMP3 " + w.size + " 8");
    }
}

// Under a real display: BRINKELT_SHOT_DIR=dir xvfb-run with QT_QPA_PLATFORM=xcb
// keeps a picture of the bar with undo disabled and zoom-in hot for review.
TEST_F(ToolBarTest, PictureForReview)
{
    const QByteArray out = qgetenv("BRINKELT_SHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP();
    TestBar bar;
    Setup(bar);
    Route route;
    route.enabled[57643] = false;
    bar.OnUpdateCmdUI(&route, TRUE);
    bar.show();
    bar.resize(bar.sizeHint());
    // The stored pointer and the event get the same place. Were the pointer left off the bar, the
    // timer could cool the button during the wait.
    bar.cursor = Centre(bar, 16);
    Mouse(&bar, QEvent::MouseMove, bar.cursor);
    QTest::qWait(100);
    EXPECT_TRUE(bar.grab().save(QString::fromLocal8Bit(out) + "/toolbar_bar.png"));
}

TEST(ToolBarFolder, ProgramFolderIsCutByCharacters)
{
    // Both kinds of slash separate, the folder comes back without its last one, and a name without
    // any gives an empty folder. In the third path a search by bytes would take 0x5C for a
    // separator and return the lone byte 0x95. Its literal is in two pieces because the b after
    // \x5C would otherwise be read as another hex digit.
    struct Case {
        CString path;
        CString folder;
    } cases[] = {
        {"/usr/lib/brinkelt/brinkelt", "/usr/lib/brinkelt"},
        // 0x95 0x5C is one character whose second byte is a backslash.
        {"C:\\\x95\x5C\\b.exe", "C:\\\x95\x5C"},
        {"\x95\x5C" "b.exe", ""},
        {"brinkelt", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(GetModuleFolder(c.path)), std::string(c.folder)) << c.path;
}

} // namespace
