// The relation pages of the first CSV outline import and the small dialogs
// around them, offscreen: item lists and presets, rows matched to items,
// the replacement editor, the rule name, the CSV file and the start choice.
#include "PropertyDataTestSupport.h"

#include "DialogTestSupport.h"
#include "platform/ui/FileDialog.h"
#include "propertydata/CdlgRelatePage.h"
#include "propertydata/RelationDialogs.h"
#include "resources/RelationIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Stands in for the window that holds the page and counts how often the page asks for an update.
class CountingOwner : public RelatePageOwner {
public:
    void UpdatePreview() override { ++previews; }
    void UpdateButtons() override { ++buttons; }
    int previews = 0;
    int buttons = 0;
};

QStringList Rows(const CdlgRelatePage& page, int column = 0)
{
    QStringList rows;
    for (int r = 0; r < page.GetRowCount(); ++r)
        rows << ToQString(page.GetRowItemText(r, column));
    return rows;
}

// Gives -1 for an item the current preset hides, which the tests use to check that it is hidden.
// The name must match the whole text of the row.
int RowOf(const CdlgRelatePage& page, const char* name)
{
    return int(Rows(page).indexOf(QString::fromUtf8(name)));
}

class MessageScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each message is kept and answered at once, so no box waits for a user. The hook points
        // to this fixture, so TearDown has to clear it.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages << ToQString(call.text);
            return DefaultMessageBoxAnswer(call.type);
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
    }
    QStringList messages;
};

} // namespace

TEST(RelatePage, TheLandPresetHidesTheAddressTailAndRowsStillMatchTheirItems)
{
    CountingOwner owner;
    CdlgRelatePage page(nullptr, &owner);
    page.Init(0);
    EXPECT_EQ(page.GetRowCount(), 40) << "戸建て";
    // Drops the calls made while the page was set up, so that the count of 1 belongs to OnLand.
    owner.previews = 0;
    page.OnLand();
    EXPECT_EQ(owner.previews, 1);
    const QStringList rows = Rows(page);
    EXPECT_EQ(rows.mid(0, 5), (QStringList{"取引態様", "所在地1", "所在地2", "所在地3", "交通1(沿線)"}));
    for (const char* hidden : {"所在地4", "所在地7", "構造", "販売戸数"})
        EXPECT_EQ(RowOf(page, hidden), -1) << hidden;
    EXPECT_GE(RowOf(page, "販売区画数"), 0);

    // A row stands for the item counted among the shown ones.
    page.SelectRow(RowOf(page, "交通1(沿線)"));
    // The row is 4 but the item is 8, as the land preset hides the items 4 to 7, 所在地4 to 所在地7.
    EXPECT_EQ(page.FindSelectedItem(), 8);
    page.SetSelectedValue("JR線"_sj);
    page.SetSelectedColumn("AB");
    EXPECT_EQ(page.GetItemValue(8), "JR線"_sj);
    EXPECT_EQ(page.GetItemColumn(8), "AB");
    // Item 4 would hold the value if the row number had been used as the item number.
    EXPECT_TRUE(page.GetItemValue(4).IsEmpty());
    page.SelectRow(RowOf(page, "販売区画数"));
    EXPECT_EQ(page.FindSelectedItem(), 21);
    page.SelectRow(RowOf(page, "その他設備など"));
    EXPECT_EQ(page.FindSelectedItem(), 60);

    page.OnMansion();
    EXPECT_GE(RowOf(page, "所在地7"), 0);
    EXPECT_EQ(RowOf(page, "販売区画数"), -1);
    page.SelectRow(RowOf(page, "交通1(沿線)"));
    // The row has moved down by the address items now shown again, and the item is still 8.
    EXPECT_EQ(page.FindSelectedItem(), 8);
    EXPECT_EQ(page.GetSelectedItemText(1), "[AB]") << "the item keeps its column across presets";
}

TEST(RelatePage, ARowShowsTheColumnInBracketsAndTheValueWithItsUnit)
{
    // The page also works without an owner; it then has nobody to notify.
    CdlgRelatePage page(nullptr, nullptr);
    page.Init(0);
    // An empty column shows nothing, not an empty pair of brackets. The unit follows the value and
    // stays when there is none, as in the last case.
    const struct {
        const char* item;
        const char* column;
        const char* value;
        const char* shownColumn;
        const char* shownValue;
    } cases[] = {
        {"土地面積", "C", "120.5", "[C]", "120.5㎡"},
        {"取引態様", "", "売主", "", "売主"},
        {"交通2(駅)", "AB", "", "[AB]", "駅"},
    };
    for (const auto& c : cases) {
        page.SelectRow(RowOf(page, c.item));
        page.SetSelectedColumn(CStringFromUtf8(c.column));
        page.SetSelectedValue(CStringFromUtf8(c.value));
        EXPECT_EQ(ToQString(page.GetSelectedItemText(1)), QString::fromUtf8(c.shownColumn)) << c.item;
        EXPECT_EQ(ToQString(page.GetSelectedItemText(2)), QString::fromUtf8(c.shownValue)) << c.item;
    }
}

TEST(RelatePage, TheSaleListFormatsAndLineStarts)
{
    CdlgRelatePage page(nullptr, nullptr);
    page.Init(0);
    // The three asterisks mark the place of the value in the format. The unit is kept apart from
    // it and may be empty even where the format ends in one: 礼金 has 円 in its format but no unit.
    const struct {
        int item;
        const char* name;
        const char* format;
        const char* unit;
    } cases[] = {
        {0, "取引態様", "●取引態様:***", ""},         {1, "所在地1", "●所在地:***", ""},
        {14, "交通7(バス停)", "(***)停留所", ""},     {16, "交通9(バス停より)", "***m", "m"},
        {32, "建蔽率", "●建ぺい率:***%", "%"},        {46, "礼金", "●礼金:***円", ""},
        {49, "損害保険料", "●損害保証金:***円", ""}, {60, "その他設備など", "●その他設備など:***", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page.GetItemName(c.item), CStringFromUtf8(c.name)) << c.item;
        EXPECT_EQ(page.GetItemFormat(c.item), CStringFromUtf8(c.format)) << c.item;
        EXPECT_EQ(page.GetItemUnit(c.item), CStringFromUtf8(c.unit)) << c.item;
    }
    // Items 2 to 7 continue the address line begun by item 1, and items 9 to 17 the transport line
    // begun by item 8. The other items each start a line.
    for (int i = 0; i < kSaleItemCount; ++i)
        EXPECT_EQ(page.IsLineStart(i), !((i >= 2 && i <= 7) || (i >= 9 && i <= 17))) << i;
}

TEST(RelatePage, ARentPageShowsExactlyItsOwnItemsWhateverPresetRuns)
{
    CdlgRelatePage page(nullptr, nullptr);
    // A preset run before Init must leave no trace in the rent list.
    page.OnLand();
    page.Init(1);
    EXPECT_EQ(page.GetRowCount(), kRentItemCount);
    EXPECT_EQ(Rows(page).last(), QStringLiteral("特記"));
    EXPECT_EQ(page.GetItemFormat(16), "***mm");
    EXPECT_TRUE(page.GetItemUnit(16).IsEmpty());
    EXPECT_EQ(page.GetItemName(18), "専有面積"_sj);
    EXPECT_EQ(page.GetItemFormat(18), "専有面積:***㎡"_sj);
    EXPECT_EQ(page.GetItemName(32), "駐車場 あり/なし"_sj);
    // 35 is past the last rent item, which is 34.
    EXPECT_FALSE(page.IsItemShown(35));
    // The type buttons choose between kinds of sale, so a rent page hides them.
    for (int id : {IDC_RELATE_HOUSE, IDC_RELATE_MANSION, IDC_RELATE_LAND})
        EXPECT_TRUE(FindItem<QRadioButton>(page, id)->isHidden());
    // All four presets run on the same page one after the other, and none may change the number of
    // rows.
    for (auto preset : {&CdlgRelatePage::OnHouse, &CdlgRelatePage::OnMansion, &CdlgRelatePage::OnLand,
                        &CdlgRelatePage::ApplyRentPreset}) {
        (page.*preset)();
        EXPECT_EQ(page.GetRowCount(), kRentItemCount);
    }
    // No rent item is hidden, so row and item numbers are the same.
    page.SelectRow(34);
    EXPECT_EQ(page.FindSelectedItem(), 34);
}

TEST(RelatePage, TheRentPresetOfASalePageAndTheTypeButtons)
{
    CdlgRelatePage page(nullptr, nullptr);
    page.Init(0);
    // Checks the land button. It stays checked while the rent preset runs, which matters for the
    // end of the test.
    FindItem<QRadioButton>(page, IDC_RELATE_LAND)->click();
    page.ApplyRentPreset();
    // The rent preset shows the whole address again, so 所在地4 stands at row 4, behind 取引態様 and
    // three address rows.
    EXPECT_EQ(RowOf(page, "所在地4"), 4);
    EXPECT_GE(RowOf(page, "礼金"), 0);
    EXPECT_EQ(RowOf(page, "地目"), -1);
    page.ShowTypeButtons(false);
    EXPECT_TRUE(FindItem<QRadioButton>(page, IDC_RELATE_HOUSE)->isHidden());
    // Showing the buttons also runs the preset of the checked one, so the rent preset is lost at
    // this point.
    page.ShowTypeButtons(true);
    EXPECT_FALSE(FindItem<QRadioButton>(page, IDC_RELATE_HOUSE)->isHidden());
    EXPECT_EQ(RowOf(page, "所在地4"), -1) << "showing the buttons brings back the checked 土地";
}

TEST(RelatePage, TheFocusedRowIsWhiteOnBlueOnlyWhileThePageIsActive)
{
    CdlgRelatePage page(nullptr, nullptr);
    page.resize(420, 400);
    page.Init(0);
    // The page has to be visible, since the test looks at the pixels that were painted.
    page.show();
    page.SelectRow(1);
    auto* list = FindItem<QTreeWidget>(page, IDC_RELATE_LIST);
    // Lets pending repaints run first, then reads one pixel near the right end of the row at half
    // its height, where the background is expected.
    const auto rowColour = [&](int row) {
        QApplication::processEvents();
        const QImage shot = list->viewport()->grab().toImage();
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return shot.pixelColor(r.right() - 10, r.center().y());
    };
    // The row is already selected, so the page's active state alone makes the difference between
    // this check and the next.
    EXPECT_NE(rowColour(1), QColor(0, 0, 255)) << "an inactive page shows no selection";
    page.SetActive(true);
    EXPECT_EQ(rowColour(1), QColor(0, 0, 255));
    EXPECT_NE(rowColour(0), QColor(0, 0, 255));
}

TEST(RelatePage, TheReplacementEditorOpensOnTheSelectedItemAndStoresItOnOk)
{
    CdlgRelatePage page(nullptr, nullptr);
    page.Init(0);
    RelationRuleItems items;
    // Here a pair holds the search text, the replacement and then the flag, unlike the pairs of a
    // reading rule, where the flag comes first. Both pairs are stored as inactive.
    items[1].pairs[0] = {"13", "東京都"_sj, 0};
    items[1].pairs[4] = {"x", "y", 0};
    page.SelectRow(RowOf(page, "所在地1"));
    QString heading;
    bool firstOn = false, fifthOn = true, fifthEditable = true;
    // EditReplaceRules returns when the dialog closes, so the timer is set before it and fires
    // inside the dialog's own event loop. The locals taken by reference are still alive then.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CdlgPairItemEdit*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        heading = FindItem<QLabel>(*editor, IDC_PAIR_HEADING)->text();
        // The states are read before the clicks below change them.
        firstOn = FindItem<QCheckBox>(*editor->GetRow(0), IDC_PAIR_ACTIVE)->isChecked();
        fifthOn = FindItem<QCheckBox>(*editor->GetRow(4), IDC_PAIR_ACTIVE)->isChecked();
        fifthEditable = FindItem<QLineEdit>(*editor->GetRow(4), IDC_PAIR_SEARCH)->isEnabled();
        // Switching the row on makes the pair active, which is why it comes back with 1 although
        // it was stored with 0.
        FindItem<QCheckBox>(*editor->GetRow(4), IDC_PAIR_ACTIVE)->click();
        FindItem<QLineEdit>(*editor->GetRow(4), IDC_PAIR_REPLACE)->setText(QStringLiteral("ゼット"));
        FindItem<QPushButton>(*editor, IDOK)->click();
    });
    // The result is 1 after OK and 0 after Cancel.
    EXPECT_EQ(page.EditReplaceRules(items), 1);
    EXPECT_EQ(heading, QStringLiteral("項目「所在地1」の置換ルール"));
    EXPECT_TRUE(firstOn) << "the first row opens active whatever was stored";
    EXPECT_FALSE(fifthOn);
    EXPECT_FALSE(fifthEditable);
    // The item had no name before; the editor's OK stores the one shown on the page.
    EXPECT_EQ(items[1].name, "所在地1"_sj);
    EXPECT_EQ(items[1].pairs[0], (ReplaceRulePair{"13", "東京都"_sj, 1}));
    EXPECT_EQ(items[1].pairs[4], (ReplaceRulePair{"x", "ゼット"_sj, 1}));

    const RelationRuleItems before = items;
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<CdlgPairItemEdit*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        FindItem<QLineEdit>(*editor->GetRow(0), IDC_PAIR_SEARCH)->setText("changed");
        // Enter in a row closes nothing; Cancel then drops the edit.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor->GetRow(0), &enter);
        EXPECT_TRUE(editor->isVisible());
        FindItem<QPushButton>(*editor, IDCANCEL)->click();
    });
    // After Cancel the rules must equal the copy taken before, although the first search field was
    // changed.
    EXPECT_EQ(page.EditReplaceRules(items), 0);
    EXPECT_EQ(items, before);
}

TEST(RelatePage, PairIndexesOutsideTheTenAreIgnored)
{
    CdlgPairItemEdit editor;
    // Index -1 and 10 lie just outside the rows 0 to 9, and 9 is the last one that takes a pair.
    editor.SetPairAt(-1, "a", "b", 1);
    editor.SetPairAt(10, "a", "b", 1);
    editor.SetPairAt(9, "c", "d", 1);
    // Texts and a flag that the editor would not give by itself, so any write by the refused call
    // would show.
    CString a = "keep", b = "keep";
    int active = 7;
    editor.GetPairAt(10, a, b, active);
    EXPECT_EQ(a, "keep");
    EXPECT_EQ(active, 7);
    editor.GetPairAt(9, a, b, active);
    EXPECT_EQ(a, "c");
    EXPECT_EQ(active, 1);
}

TEST_F(MessageScript, TheRuleNameIsAskedForAgainWhenEmpty)
{
    CdlgSaveRuleName dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("設定を保存"));
    // OK on the empty field must show the message and keep the dialog open. The script then fills
    // in the name, and the closing that follows gives IDOK.
    const int result = RunScripted<CdlgSaveRuleName>(dialog, [](CdlgSaveRuleName& d) {
        FindItem<QPushButton>(d, IDOK)->click();
        EXPECT_TRUE(d.isVisible());
        FindItem<QLineEdit>(d, IDC_SAVE_RULE_NAME)->setText(QStringLiteral("賃貸用"));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(messages, QStringList{"保存名を入力してください"});
    EXPECT_EQ(dialog.GetName(), "賃貸用"_sj);
}

TEST_F(MessageScript, TheChosenCsvFileIsKeptForTheNextOpeningOnlyAfterOpen)
{
    // LastPath gives a reference to a path shared by all dialogs of this class, so the test can
    // set it and a later dialog sees it.
    CdlgSelectCsvFile::LastPath() = "/data/old.csv";
    std::vector<FileDialogCall> calls;
    // Answers the file dialog with a fixed path and keeps the call, so the title, folder and
    // filter can be checked afterwards.
    SetFileDialogHook([&](const FileDialogCall& call, CString& chosen) {
        calls.push_back(call);
        chosen = "/data/物件.csv"_sj;
        return true;
    });
    {
        CdlgSelectCsvFile dialog;
        RunScripted<CdlgSelectCsvFile>(
            dialog,
            [](CdlgSelectCsvFile& d) {
                EXPECT_EQ(FindItem<QLineEdit>(d, IDC_SELECT_CSV_PATH)->text(), QStringLiteral("/data/old.csv"));
                FindItem<QPushButton>(d, IDC_SELECT_CSV_BROWSE)->click();
            },
            IDCANCEL);
        // The browsed file was in the dialog's field, but Cancel leaves the shared path as it was.
        EXPECT_EQ(CdlgSelectCsvFile::LastPath(), "/data/old.csv");
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(ToQString(calls[0].title), QStringLiteral("CSVファイルを開く"));
    // The file dialog is given the whole last path, with the file name, as its starting folder.
    EXPECT_EQ(calls[0].folder, "/data/old.csv");
    ASSERT_EQ(calls[0].filters.size(), 1u);
    EXPECT_EQ(calls[0].filters[0].second, "*.CSV");
    CdlgSelectCsvFile dialog;
    EXPECT_EQ(RunScripted<CdlgSelectCsvFile>(dialog,
                                             [](CdlgSelectCsvFile& d) {
                                                 FindItem<QPushButton>(d, IDC_SELECT_CSV_BROWSE)->click();
                                                 EXPECT_EQ(FindItem<QLineEdit>(d, IDC_SELECT_CSV_PATH)->text(),
                                                           QStringLiteral("/data/物件.csv"));
                                             }),
              IDOK);
    EXPECT_EQ(CdlgSelectCsvFile::LastPath(), "/data/物件.csv"_sj);
    // The shared path outlives this test, so it is emptied for those that follow.
    CdlgSelectCsvFile::LastPath().Empty();
}

TEST(SelectThingSample, EachButtonGivesItsChoice)
{
    for (const auto& [id, choice] : {std::pair{IDC_SELECT_SAMPLE_INPUT, 1}, {IDC_SELECT_SAMPLE_CSV, 2}, {IDCANCEL, 0}}) {
        CdlgSelectThingSample dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("物件概要枠の作成"));
        // The timer fires once DoModal runs its loop. A structured binding cannot be captured by
        // name in C++17, so its value is copied into the lambda.
        QTimer::singleShot(0, &dialog, [&dialog, id = id] { FindItem<QPushButton>(dialog, id)->click(); });
        // DoModal returns the choice, 1 for input, 2 for CSV and 0 for Cancel, not the id of the
        // button.
        EXPECT_EQ(dialog.DoModal(), choice) << id;
    }
}
