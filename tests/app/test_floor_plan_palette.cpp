// The floor-plan palette against a data root of our own and a fake
// floor-plan program: the plan list and its order, the plans' pictures as
// tiles, plans dropped onto the page, and plans made, edited, copied,
// deleted, exported and imported.

#include "propbars/PropBarsTestSupport.h"

#include "AppTestSupport.h"
#include "FloorPlanFixture.h"

#include "app/qelApp.h"
#include "app/qelInputVorlanNameDlg.h"
#include "app/qelSettingsRegistry.h"
#include "app/qelSymbolToolBar.h"
#include "app/qelView.h"
#include "drawing/model/qelQVTObject.h"
#include "drawing/view/kvoShapeTool.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/Registry.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/NimbrelMessages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>
#include <vector>

namespace {

// Expectations are written as UTF-8 literals. U takes one into the program's CString by way of
// QString and Utf8 brings a result back, so strings with Japanese text can be compared as
// std::string.
CString U(const char* utf8) { return FromQString(QString::fromUtf8(utf8)); }
std::string Utf8(const CString& s) { return ToQString(s).toStdString(); }

// A file that cannot be opened and an empty file both give an empty list, and blank lines are
// dropped. A test that must tell the first two apart has to ask QFile::exists as well.
QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Every test works on real folders below root: MakePlan writes the plans, Open shows the palette
// on them, and the palette's own command handlers are then called directly. The floor-plan program
// is a separate process, told what to do through environment variables, and it answers through a
// record file. Message boxes do not wait for a user; their texts gather in boxes and their answers
// come from the answers queue.
class FloorPlanPalette : public BarSession {
protected:
    void SetUp() override
    {
        BarSession::SetUp();
        common = root.path() + "/common/";
        app.m_strCommonDataFolder = common;
        app.m_strUserDataFolder = root.path() + "/user/";
        CreateFolderTree(app.m_strUserDataFolder);
        // With both sort settings at 0 the plans come in ascending name order, which the expected
        // lists and the combo indexes in the tests count on.
        app.m_nSelectSort = 0;
        app.m_nSortType = 0;
        // Starts palette 1023 at its first entry, so the plan shown after Open does not depend on
        // what was selected before.
        SetRememberedPaletteIndex(1023, 0);
        RegisterSymbolToolBar();
        plans = JoinPath(common, U("間取り図"));
        CreateFolderTree(plans);
        record = QString::fromStdString(NativePath(root.path())) + "/fvorlan.txt";
        // A started process takes over the environment as it is at that moment, so these variables
        // have to be set before a handler launches the program.
        qputenv("FAKE_FVORLAN_RECORD", record.toLocal8Bit());
        qputenv("FAKE_FVORLAN_PLANS", QByteArray::fromStdString(NativePath(plans)));
        answers.clear();
        boxes.clear();
        // Answers are used up from the front, one for each box; once the queue is empty a box gets
        // the default answer of its type. A test therefore fills the queue just before the action
        // that asks. The text is recorded either way, and boxes keeps growing until a test clears
        // it.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(Utf8(call.text));
            if (answers.empty())
                return DefaultMessageBoxAnswer(call.type);
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    // The message box hook holds this, and the file dialog hook of the archive test refers to that
    // test's locals, so the hooks are taken out before the fixture goes away. The variables belong
    // to the whole test process and would otherwise reach programs started by later tests. The
    // base class is torn down last, after what was set up on top of it.
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        qelView::SetDialogRunner(nullptr);
        SetFileDialogHook(nullptr);
        for (const char* v : {"FAKE_FVORLAN_RECORD", "FAKE_FVORLAN_PLANS", "FAKE_FVORLAN_SAVE", "FAKE_FVORLAN_QVT"})
            qunsetenv(v);
        SetDialogBarMaker("qelSymbolToolBar", nullptr);
        BarSession::TearDown();
    }

    // A plan folder with its work file and the pictures given, each a square
    // plan of that side in millimetres (0: a damaged picture).
    CString MakePlan(const char* name, std::vector<std::pair<const char*, double>> pictures = {{"1F", 10000}},
                     double heightMM = 0)
    {
        const CString folder = JoinPath(plans, U(name));
        CreateFolderTree(folder);
        // The work file has the name of its folder: plan B is B/B.rpz. The edit and copy tests
        // check for exactly this pairing, so a plan made here must keep it.
        floorplan::WriteBytes(NativePath(JoinPath(folder, U(name) + ".rpz")), {'w'});
        for (const auto& [picture, size] : pictures) {
            const std::string path = NativePath(JoinPath(folder, U(picture) + ".qvt"));
            // One height serves all pictures of the plan, and 0 makes them square. A size of 42000
            // with a height of 14850 writes a picture 42000 by 14850; a size of 10000 without a
            // height writes 10000 by 10000.
            if (size > 0)
                floorplan::WriteBytes(path, floorplan::QvtBytes(size, heightMM > 0 ? heightMM : size));
            else
                floorplan::WriteBytes(path, {'b', 'a', 'd'});
        }
        return folder;
    }
    // Stores the program's folder as InstallDir below the product's Directories key. A test that
    // leaves this call out sees the launch fail, which is how the failure messages are provoked. A
    // failed assertion in here leaves just this helper and not the calling test.
    void UseFakeProgram(const char* installDir = FAKE_FVORLAN_INSTALL_DIR)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, CString(kProductKey) + "\\Directories", KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        const CString dir = PathFromNative(installDir);
        // The stored size counts the terminating zero as well, as REG_SZ data requires, hence the
        // length plus one.
        RegSetValueEx(key, "InstallDir", REG_SZ, reinterpret_cast<const BYTE*>(dir.GetString()), DWORD(dir.GetLength() + 1));
        RegCloseKey(key);
    }
    // The current tool is cleared first, so the new one is set as a real change of tool. Make the
    // plans before this call; folders changed on disk afterwards show up through ReloadPalette, as
    // the list test does it.
    void Open()
    {
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new kvoVorlanzuTool(view.get()));
        ShowBar();
        owner->SwitchPalette(1023);
    }
    // The cast gives null when another bar or none is shown, and the helpers below use the result
    // without asking. Call them after Open.
    qelSymbolToolBar* Palette() { return dynamic_cast<qelSymbolToolBar*>(Bar()); }
    QComboBox* Combo() { return Palette()->GetCategoryCombo(); }
    std::vector<std::string> Plans()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Combo()->count(); ++i)
            out.push_back(Combo()->itemText(i).toStdString());
        return out;
    }
    std::string Selected() { return Combo()->currentText().toStdString(); }
    int Tiles() { return Palette()->GetPreview()->GetItemCount(); }
    // A control that does not exist counts as disabled.
    bool Enabled(int id)
    {
        QWidget* w = GetDlgItem(Palette(), id);
        return w && w->isEnabled();
    }
    // The name dialog of copy-and-edit answered with a name.
    void AnswerName(const char* name)
    {
        // The runner takes the place of the dialog's own event loop and stays in force until it is
        // replaced or torn down. A dialog of another kind is cancelled. accept may turn the name
        // down, so the outcome is read from result: a refused name such as nul reaches the caller
        // as IDCANCEL.
        qelView::SetDialogRunner([name](QDialog* d) {
            auto* dialog = dynamic_cast<qelInputVorlanNameDlg*>(d);
            if (!dialog)
                return int(IDCANCEL);
            dialog->NameEdit()->setText(QString::fromUtf8(name));
            dialog->accept();
            return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        });
    }
    // Gives "(none)" when the MainFrm key itself is missing. A key without the path value leaves
    // the zeroed buffer as it is and gives an empty string, the same as an empty value.
    CString HandOver()
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, CString(kProductKey) + "\\MainFrm", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "(none)";
        char buffer[512] = {};
        DWORD type = 0, size = sizeof buffer;
        RegQueryValueEx(key, "path", &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return buffer;
    }

    // Members are built in the order they are declared and destroyed in reverse, so the data root
    // is there before app is constructed and outlives it.
    FreshDataRoot root;
    qelApp app;
    CString common, plans;
    QString record;
    std::vector<int> answers;
    std::vector<std::string> boxes;
};

// Sets the access and the modification time. It has to come after the folder is filled, since
// making a file in a folder renews the folder's modification time; passing MakePlan's result
// straight in keeps that order.
void SetAge(const CString& folder, time_t when)
{
    const utimbuf times{when, when};
    utime(NativePath(folder).c_str(), &times);
}

} // namespace

TEST_F(FloorPlanPalette, PlansAreListedByNameOrDateAndTheSampleOnlyAlone)
{
    // The three times are chosen so that the four orders all differ: by name A B C or C B A, by
    // date B C A with the newest first or A C B with the oldest first. A mix-up of key or
    // direction cannot pass unnoticed.
    SetAge(MakePlan("B"), 2000000000);
    SetAge(MakePlan("A"), 1000000000);
    MakePlan("_DEFAULT_");
    SetAge(MakePlan("C"), 1500000000);
    struct Case {
        int key, direction;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, 0, {"A", "B", "C"}},
        {0, 1, {"C", "B", "A"}},
        {1, 0, {"B", "C", "A"}},
        {1, 1, {"A", "C", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.direction);
        // Starts as TRUE, so the FALSE expected below has to come from the call itself. The sample
        // folder is on disk here, yet it neither appears in the list nor sets the flag while other
        // plans exist.
        BOOL only = TRUE;
        std::vector<std::string> got;
        for (const CString& n : ListFloorPlanNames(plans, c.key, c.direction, &only))
            got.push_back(Utf8(n));
        EXPECT_EQ(got, c.names);
        EXPECT_FALSE(only);
    }

    Open();
    EXPECT_EQ(Plans(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(Palette()->IsOnlyDefault());
    // With plans of the user's own all five controls are on. Once just the sample is left, 1271 is
    // the one of them that stays on.
    for (int id : {1270, 1271, 1076, 1077, 1565})
        EXPECT_TRUE(Enabled(id)) << id;

    for (const char* name : {"A", "B", "C"})
        QDir(QString::fromStdString(NativePath(JoinPath(plans, U(name))))).removeRecursively();
    // The folders were removed behind the palette's back; the reload reads the disk again and
    // falls back to the sample.
    Palette()->ReloadPalette(1023);
    EXPECT_EQ(Plans(), std::vector<std::string>{"_DEFAULT_"});
    EXPECT_TRUE(Palette()->IsOnlyDefault());
    for (int id : {1270, 1076, 1077, 1565})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(1271));
}

TEST_F(FloorPlanPalette, TheInformationBoxAndTilesShowTheSelectedPlan)
{
    // Made out of order: the tiles come in name order all the same.
    const CString a = MakePlan("A", {{"3F", 10000}, {"1F", 10000}, {"B1", 10000}, {"2F", 10000}});
    floorplan::WriteBytes(NativePath(JoinPath(a, "vorlan.ini")),
                          {'[', 'D', 'a', 't', 'a', ']', '\n', 'P', 'r', 'e', 'p', 'a', 'r', 'e', 'd', 'B', 'y', '=',
                           'K', '\n', 'H', 'o', 'u', 's', 'i', 'n', 'g', 'A', 'd', 'd', 'r', 'e', 's', 's', '=', 'Z'});
    const CString b = MakePlan("B", {{"1F", 0}});
    Open();
    auto* info = qobject_cast<QPlainTextEdit*>(GetDlgItem(Palette(), 1566));
    ASSERT_NE(info, nullptr);
    // The box shows PreparedBy and HousingAddress from vorlan.ini on two lines, here K and Z. Plan
    // B has no such file, so further down both are empty and the line break alone remains.
    EXPECT_EQ(info->toPlainText().toStdString(), "K\nZ");
    const auto captions = [this] {
        std::vector<std::string> out;
        for (int i = 0; i < Tiles(); ++i)
            out.push_back(Utf8(Palette()->GetPreview()->GetItem(i)->m_strName));
        return out;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"1F", "2F", "3F", "B1"}));
    EXPECT_TRUE(Palette()->GetPreview()->GetNoticeText().IsEmpty());

    // A broken first picture: no tiles and the notice.
    Combo()->setCurrentIndex(1);
    // Moving the combo and calling the handler are two steps in these tests: the handler then
    // loads the plan that is now current.
    Palette()->OnSelectCategory();
    EXPECT_EQ(info->toPlainText().toStdString(), "\n");
    EXPECT_EQ(Tiles(), 0);
    EXPECT_NE(Utf8(Palette()->GetPreview()->GetNoticeText()).find("間取りの画像データが壊れているため"), std::string::npos);

    // The third picture broken: the two before it stay.
    floorplan::WriteBytes(NativePath(a) + "/3F.qvt", {'x'});
    Combo()->setCurrentIndex(0);
    Palette()->OnSelectCategory();
    // Loading stops at the first broken picture. B1 is sound but sorts after 3F, so it is missing
    // too.
    EXPECT_EQ(captions(), (std::vector<std::string>{"1F", "2F"}));
}

TEST_F(FloorPlanPalette, APlanLargerThanThePageComesInAt35PercentOfIt)
{
    // Moves the bar's host past the right edge of the view, so that the bar does not lie over the
    // drop point.
    host.area.move(view->geometry().right() + 50, 0);
    // At 1/100 twice the A4 page's width and half its height.
    MakePlan("A", {{"1F", 42000}}, 14850);
    Open();
    ASSERT_EQ(Tiles(), 1);
    qelSymbolToolBar* bar = Palette();
    kvoGraphicObject* tile = bar->GetPreview()->GetItem(0)->m_pObject;
    ASSERT_TRUE(bar->BeginDrag(tile, 1));
    auto* plan = AsFloorPlan(tile);
    ASSERT_NE(plan, nullptr);
    // A scale of 0.01 turns 42000 mm into 420 mm, twice the 210 mm width of A4, and 14850 mm into
    // 148.5 mm, half of its 297 mm height.
    EXPECT_DOUBLE_EQ(plan->GetScale(), 0.01);
    // EndDrag takes a point in the bar's coordinates. The point 200, 200 of the viewport is
    // therefore turned into a screen position first and from there into the bar's own system.
    bar->EndDrag(bar->mapFromGlobal(view->viewport()->mapToGlobal(QPoint(200, 200))));
    ASSERT_FALSE(Objects().empty());
    kvoGraphicObject* copy = Objects().back();
    kvoViewport* page = copy->GetOwnerViewport();
    ASSERT_NE(page, nullptr);
    RECT tileBounds{}, copyBounds{};
    tile->GetFrameHandleBounds(&tileBounds);
    copy->GetFrameHandleBounds(&copyBounds);
    const double rx = double(tileBounds.right - tileBounds.left) / page->m_pageCx;
    const double ry = double(tileBounds.bottom - tileBounds.top) / page->m_pageCy;
    // The larger ratio, 2.0 for the width, decides the factor, and the height is reduced by the
    // same one. The copy keeps its proportions and covers 0.35 of the page's width and 0.0875 of
    // its height.
    EXPECT_NEAR(rx, 2.0, 0.01);
    EXPECT_NEAR(ry, 0.5, 0.01);
    // The factor 0.35 / 2 = 0.175 on both sides.
    EXPECT_NEAR(double(copyBounds.right - copyBounds.left) / (tileBounds.right - tileBounds.left), 0.175, 0.002);
    EXPECT_NEAR(double(copyBounds.bottom - copyBounds.top) / (tileBounds.bottom - tileBounds.top), 0.175, 0.002);
}

TEST_F(FloorPlanPalette, ANewPlanFromTheFloorPlanProgramIsSelectedAndShared)
{
    MakePlan("A");
    Open();
    // Without the program: the message, nothing else.
    Palette()->OnStartFloorPlanEditor();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "間取り作成画面の起動に失敗しました");

    // A fake cloud-share program records what it is told.
    const QString nimbrel = QString::fromStdString(NativePath(root.path())) + "/nimbrel.txt";
    qputenv("FAKE_NIMBREL_RECORD", nimbrel.toLocal8Bit());
    // The cloud-share program is looked for in the application's folder, so that is pointed at the
    // fake before the launch, and the record variable is set before it as well.
    app.m_strAppFolder = FAKE_NIMBREL_DIR;
    app.LaunchNimbrel();
    ASSERT_TRUE(app.m_hNimbrelWnd);

    UseFakeProgram();
    // SAVE names the plan the fake program makes and QVT the picture it puts in, which is why X
    // appears below with one tile.
    qputenv("FAKE_FVORLAN_SAVE", "X");
    const QString picture = QString::fromStdString(NativePath(root.path())) + "/plan.qvt";
    floorplan::WriteBytes(picture.toStdString(), floorplan::QvtBytes(5000, 5000));
    qputenv("FAKE_FVORLAN_QVT", picture.toLocal8Bit());
    boxes.clear();
    Palette()->OnStartFloorPlanEditor();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadLines(record), QStringList{});  // started with no argument at all
    // The empty list above would also come from a missing file; this shows that the program really
    // ran.
    EXPECT_TRUE(QFile::exists(record));
    EXPECT_EQ(Plans(), (std::vector<std::string>{"A", "X"}));
    EXPECT_EQ(Selected(), "X");
    EXPECT_EQ(Tiles(), 1);
    // An empty string and not "(none)": the key must exist, and its path value must no longer hold
    // a plan once the palette has taken X over.
    EXPECT_EQ(Utf8(HandOver()), "");
    EXPECT_EQ(Utf8(GetPrivateProfileString("Cloud", "UpdateFileName", "", app.m_strUserDataFolder + kSettingsFileName)),
              "X");
    // The bar's host has to be visible and usable again after the other program has ended.
    EXPECT_TRUE(host.area.isVisible());
    EXPECT_TRUE(host.area.isEnabled());

    // The cloud-share program got the plan with its type, then the update request.
    QStringList got;
    QElapsedTimer timer;
    timer.start();
    // The record is written by another process at its own pace, so it is read again until two
    // lines are there or ten seconds have passed. qWait keeps events running meanwhile.
    while (timer.elapsed() < 10000 && (got = ReadLines(nimbrel)).size() < 2)
        QTest::qWait(20);
    ASSERT_EQ(got.size(), 2);
    // A recorded line is split at tabs: field 1 is the message number, field 2 the type and field
    // 4 the plan's name. value gives an empty string for a field that is not there, so a short
    // line fails the comparison instead of stopping the test program.
    const QStringList save = got[0].split('\t'), update = got[1].split('\t');
    EXPECT_EQ(save.value(1).toUInt(), WM_NIMBREL_SAVEFILE);
    EXPECT_EQ(save.value(2), "1");
    EXPECT_EQ(save.value(4), "X");
    EXPECT_EQ(update.value(1).toUInt(), WM_NIMBREL_UPDATE);
    SendChannelMessages(kNimbrelChannel, {{WM_NIMBREL_CLOSE, 0, 0, {}}});
    // Waits up to five seconds, 250 times 20 ms, for the fake's window to go, so that the process
    // does not run on into the next test.
    for (int i = 0; i < 250 && app.FindNimbrelWindow(); ++i)
        QTest::qWait(20);
    // TearDown's list does not hold this variable, so the test clears it itself.
    qunsetenv("FAKE_NIMBREL_RECORD");
}

TEST_F(FloorPlanPalette, EditCopyAndDeleteWorkOnTheSelectedPlan)
{
    UseFakeProgram();
    MakePlan("A");
    MakePlan("B");
    Open();
    Combo()->setCurrentIndex(1);
    Palette()->OnSelectCategory();
    Palette()->OnEditFloorPlan();
    const QString workB = QString::fromStdString(NativePath(JoinPath(JoinPath(plans, "B"), "B.rpz")));
    EXPECT_EQ(ReadLines(record), QStringList{"-e\t" + workB});
    // The fake program adds its mark to the file it is given, which shows that the plan's real
    // work file was edited and not a copy of it.
    EXPECT_TRUE(ReadLines(workB).last().endsWith("edited"));
    EXPECT_EQ(Selected(), "B");
    EXPECT_EQ(Utf8(GetPrivateProfileString("Cloud", "UpdateFileName", "", app.m_strUserDataFolder + kSettingsFileName)),
              "B");

    // A copy named nul in any case is refused, with nothing made.
    for (const char* name : {"nul", "NuL"}) {
        boxes.clear();
        AnswerName(name);
        Palette()->OnCopyAndEditFloorPlan();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_NE(boxes[0].find("物件名に使用できない文字"), std::string::npos);
    }
    EXPECT_EQ(Plans(), (std::vector<std::string>{"A", "B"}));

    // The copy gets its own work file and is edited.
    QFile::remove(record);
    AnswerName("C");
    Palette()->OnCopyAndEditFloorPlan();
    const CString c = JoinPath(plans, "C");
    EXPECT_EQ(Plans(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Selected(), "C");
    EXPECT_TRUE(GetFileAttributes(JoinPath(c, "C.rpz")) != INVALID_FILE_ATTRIBUTES);
    // The source is B, still selected from the edit above. Its work file must have been renamed in
    // the copy, not kept beside a new one.
    EXPECT_TRUE(GetFileAttributes(JoinPath(c, "B.rpz")) == INVALID_FILE_ATTRIBUTES);
    // The record was removed before the copy, so this one line belongs to the copy's own launch
    // and names C's file, not B's.
    EXPECT_EQ(ReadLines(record), QStringList{"-e\t" + QString::fromStdString(NativePath(JoinPath(c, "C.rpz")))});

    // A copy that fails (a pipe is no file to copy) stops with a message and
    // leaves no plan.
    const std::string pipe = NativePath(JoinPath(JoinPath(plans, "B"), "pipe"));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The copy before left C selected; B, which holds the pipe, has to be chosen again as the
    // source.
    Combo()->setCurrentIndex(1);
    Palette()->OnSelectCategory();
    boxes.clear();
    QFile::remove(record);
    AnswerName("D");
    Palette()->OnCopyAndEditFloorPlan();
    EXPECT_EQ(boxes, std::vector<std::string>{"間取り図をコピーできませんでした。"});
    EXPECT_FALSE(QFile::exists(record)) << "nothing is edited";
    EXPECT_EQ(Plans(), (std::vector<std::string>{"A", "B", "C"}));
    // Makes B an ordinary plan folder again before the deletions.
    unlink(pipe.c_str());

    // Deleting the first plan selects the new first; another, the one before it.
    Combo()->setCurrentIndex(0);
    Palette()->OnSelectCategory();
    answers = {IDYES};
    Palette()->OnDeleteFloorPlan();
    EXPECT_EQ(Plans(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(Selected(), "B");
    // A deletion is noted for the cloud share just as an edit is, under the name of the plan that
    // is gone.
    EXPECT_EQ(Utf8(GetPrivateProfileString("Cloud", "UpdateFileName", "", app.m_strUserDataFolder + kSettingsFileName)),
              "A");
    Combo()->setCurrentIndex(1);
    Palette()->OnSelectCategory();
    answers = {IDNO};
    Palette()->OnDeleteFloorPlan();
    EXPECT_EQ(Plans(), (std::vector<std::string>{"B", "C"}));
    // After the No the plan C is still selected, so the second deletion needs no new selection.
    answers = {IDYES};
    Palette()->OnDeleteFloorPlan();
    EXPECT_EQ(Plans(), std::vector<std::string>{"B"});
    EXPECT_EQ(Selected(), "B");
}

TEST_F(FloorPlanPalette, WithoutTheProgramEditAndCopyTellSoAndLeaveThePaletteAsItWas)
{
    MakePlan("A", {{"1F", 10000}, {"2F", 10000}});
    MakePlan("B");
    Open();
    const std::vector<std::string> plansBefore = Plans();
    const std::string selected = Selected();
    const int tiles = Tiles();

    // UseFakeProgram is not called in this test, so both commands fail at the launch. The copy is
    // already on disk by then and has to be taken back.
    Palette()->OnEditFloorPlan();
    AnswerName("C");
    Palette()->OnCopyAndEditFloorPlan();
    EXPECT_EQ(boxes, (std::vector<std::string>{"間取り作成画面の起動に失敗しました", "間取り作成画面の起動に失敗しました"}));
    EXPECT_EQ(GetFileAttributes(JoinPath(plans, "C")), INVALID_FILE_ATTRIBUTES) << "the copy is removed";
    EXPECT_EQ(Plans(), plansBefore);
    EXPECT_EQ(Selected(), selected);
    // A has two pictures and B one, so the tile count tells as well that A is still the plan on
    // show.
    EXPECT_EQ(Tiles(), tiles);
}

TEST_F(FloorPlanPalette, ExportAndImportGoThroughAnArchiveBesideThePlans)
{
    MakePlan("Sample");
    Open();
    const QString out = QString::fromStdString(NativePath(root.path())) + "/out";
    QDir().mkpath(out);
    // One hook serves both commands. The export's dialog, known by its title, gets the target
    // folder; the import's gets the archive in it, which the export has named after the plan.
    SetFileDialogHook([&](const FileDialogCall& call, CString& chosen) {
        chosen = call.title == U("間取り保存") ? PathFromNative(out.toStdString())
                                                 : PathFromNative((out + "/Sample.fqvt").toStdString());
        return true;
    });
    Palette()->OnExportFloorPlan();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "間取り図が出力されました。");
    QProcess gzip;
    // gzip -t reads the whole archive and checks it without unpacking, so an exit code of 0 means
    // a complete gzip file.
    gzip.start("gzip", {"-t", out + "/Sample.fqvt"});
    ASSERT_TRUE(gzip.waitForFinished(60000));
    EXPECT_EQ(gzip.exitCode(), 0);

    Palette()->OnImportFloorPlan();
    // Sample is taken, so the imported plan gets the number 2, and the work file inside is renamed
    // to match its new folder.
    EXPECT_EQ(Plans(), (std::vector<std::string>{"Sample", "Sample(2)"}));
    EXPECT_EQ(Selected(), "Sample(2)");
    EXPECT_TRUE(GetFileAttributes(JoinPath(JoinPath(plans, "Sample(2)"), "Sample(2).rpz")) != INVALID_FILE_ATTRIBUTES);

    // A damaged archive: the message, and no plan folder is left.
    floorplan::WriteBytes((out + "/Sample.fqvt").toStdString(), {'n', 'o'});
    boxes.clear();
    Palette()->OnImportFloorPlan();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "正常に取り込めませんでした。");
    // Sample(3) would be the next free name, so this is where the remains of a failed import would
    // lie.
    EXPECT_EQ(GetFileAttributes(JoinPath(plans, "Sample(3)")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Plans(), (std::vector<std::string>{"Sample", "Sample(2)"}));
}
