// The first CSV outline import offscreen: the CSV file in its two lists,
// the rule box, relating columns to outline items, value replacements,
// saving, deleting and closing with an edited rule, the preview and pastes.
#include "PropertyDataTestSupport.h"

#include "DialogTestSupport.h"
#include "propertydata/CdlgThingSampleCsv.h"
#include "propertydata/RelationDialogs.h"
#include "resources/RelationIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Takes the place of the page that receives the pastes. It keeps each text with its offset in the
// order of the calls and returns TRUE, so the dialog sees a paste that worked.
class FakeHost : public COutlineHost {
public:
    BOOL PasteOutlineText(const CString& text, int offset) override
    {
        pasted.emplace_back(text, offset);
        return TRUE;
    }
    std::vector<std::pair<CString, int>> pasted;
};

QByteArray ThreeColumns()
{
    // The tests name the columns by index: 0 is 種別, 1 is 所在地 and 2 is 駅. Both 種別 values are
    // digits, so a replacement can apply to one record and leave the other alone.
    return Sjis("種別,所在地,駅\r\n1,東京都港区,品川\r\n2,横浜市,新横浜\r\n");
}

// A test writes its rule files first, then calls Open, which fills the dialog from a CSV, and
// works on it through Relate and the buttons. Questions are answered from the answers queue and
// logged in messages; the dialogs for names and replacements are answered by timers, since they
// run event loops of their own.
class ThingSampleCsv : public CommonDataFolderTest {
protected:
    void SetUp() override
    {
        CommonDataFolderTest::SetUp();
        // Each message is logged before it is answered. With the queue empty the box gets the
        // default answer for its type, so a test queues an answer just where the choice matters.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages << ToQString(call.text);
            if (answers.empty())
                return DefaultMessageBoxAnswer(call.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // The rule files are written into this folder, which must exist before SaveRelationRule
        // runs.
        QDir().mkpath(m_root.filePath("表示ルール"));
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        SetMessageBoxHook(nullptr);
        CommonDataFolderTest::TearDown();
    }
    QString ruleFile(const QString& name) const { return m_root.filePath("表示ルール/" + name + ".xml"); }
    void SaveRelationRule(const char* name, int item, int column)
    {
        RelationRuleSet set;
        // One item is related to one column, both counted from 0, and the rest stay as a new set
        // has them. SaveRelationRule("自分用", 1, 1) relates 所在地1 to column B.
        set.Items()[size_t(item)].column = column;
        ASSERT_TRUE(set.WriteFile(CStringFromUtf8(name)));
    }
    // Opens the dialog on the CSV as the program would show it.
    void Open(const QByteArray& csv = ThreeColumns(), const char* rule = "新規ルール")
    {
        // The file, its path and the rule name must be in place before OnInitDialog. The dialog is
        // not run modally here, so its two opening steps are called by hand, in this order.
        ASSERT_TRUE(WriteBytes(m_root.filePath("list.csv"), csv));
        dialog.SetCsvPath(FromQString(m_root.filePath("list.csv")));
        dialog.SetRuleName(CStringFromUtf8(rule));
        dialog.OnInitDialog();
        dialog.OnShowWindow();
    }
    QStringList RuleBox()
    {
        QStringList names;
        auto* box = FindItem<QComboBox>(dialog, IDC_TSCSV_RULE);
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }
    QString RuleText() { return FindItem<QComboBox>(dialog, IDC_TSCSV_RULE)->currentText(); }
    bool Enabled(int id) { return FindItem<QWidget>(dialog, id)->isEnabled(); }
    void SelectItem(const char* name)
    {
        // Rows are found by their text, so the tests do not depend on where an item stands on the
        // page.
        CdlgRelatePage* page = dialog.GetCurrentPage();
        for (int r = 0; r < page->GetRowCount(); ++r)
            if (page->GetRowItemText(r) == CStringFromUtf8(name)) {
                page->SelectRow(r);
                return;
            }
        // Records the failure but does not stop the test, which goes on with the selection as it
        // was.
        ADD_FAILURE() << "no row " << name;
    }
    void Relate(const char* item, int header)
    {
        // The item and the column are both chosen before the click, as the button joins the two
        // selections. It works in edit mode only, since the button is off otherwise.
        SelectItem(item);
        dialog.SelectHeader(header);
        FindItem<QPushButton>(dialog, IDC_TSCSV_RELATE)->click();
    }
    QString Preview() { return FindItem<QPlainTextEdit>(dialog, IDC_TSCSV_PREVIEW)->toPlainText(); }
    // Names the rule in the save dialogs that open next, one name each.
    void AnswerSaveNames(QStringList names)
    {
        // The timer fires in the event loop of the save dialog, so this must be called before the
        // click that opens it. The names are captured by value because the parameter is gone by
        // then.
        QTimer::singleShot(0, [this, names] {
            auto* save = qobject_cast<CdlgSaveRuleName*>(QApplication::activeModalWidget());
            ASSERT_TRUE(save);
            // The next name is queued before OK is pressed: a refused name leads to another round
            // of the dialog, and the click may not return until that round is answered too.
            if (names.size() > 1)
                AnswerSaveNames(names.mid(1));
            FindItem<QLineEdit>(*save, IDC_SAVE_RULE_NAME)->setText(names.first());
            FindItem<QPushButton>(*save, IDOK)->click();
        });
    }

    // Declared before the dialog, which keeps a pointer to it. Members are destroyed in reverse
    // order, so the host outlives the dialog.
    FakeHost host;
    CdlgThingSampleCsv dialog{nullptr, &host};
    QStringList messages;
    std::deque<int> answers;
};

} // namespace

TEST_F(ThingSampleCsv, AThreeColumnFileStillGives256ColumnsAndHeaderRowsFromModels)
{
    Open();
    auto* records = FindItem<QTableView>(dialog, IDC_TSCSV_RECORDS);
    auto* headers = FindItem<QTableView>(dialog, IDC_TSCSV_HEADERS);
    EXPECT_FALSE(qobject_cast<QTableWidget*>(records)) << "a view on a model, not an item per cell";
    QAbstractItemModel* r = records->model();
    QAbstractItemModel* h = headers->model();
    // The 256 columns and one more in front, which moves the file's columns by one: A is model
    // column 1 and 所在地, column B, is model column 2.
    EXPECT_EQ(r->columnCount(), 257);
    EXPECT_EQ(r->rowCount(), 2);
    EXPECT_EQ(r->headerData(1, Qt::Horizontal).toString(), QStringLiteral("[A]種別"));
    EXPECT_EQ(r->headerData(4, Qt::Horizontal).toString(), QStringLiteral("[D]"));
    EXPECT_EQ(r->headerData(256, Qt::Horizontal).toString(), QStringLiteral("[IV]"));
    EXPECT_EQ(r->index(1, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(r->index(1, 2).data().toString(), QStringLiteral("横浜市"));
    // A cell past the file's three columns reads as empty instead of being an error.
    EXPECT_EQ(r->index(1, 200).data().toString(), QString());
    EXPECT_EQ(h->rowCount(), 256);
    EXPECT_EQ(h->columnCount(), 1);
    EXPECT_EQ(h->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CSVのヘッダ(先頭の行)"));
    EXPECT_EQ(h->index(1, 0).data().toString(), QStringLiteral("[B]所在地"));
    // This list has no extra entry in front, so row 27 is the 28th column: 26 + 2, hence AB.
    EXPECT_EQ(h->index(27, 0).data().toString(), QStringLiteral("[AB]"));
    EXPECT_EQ(dialog.GetChosenRecord(), 0);
    EXPECT_EQ(dialog.GetChosenHeader(), 0);
}

TEST_F(ThingSampleCsv, AFileThatCannotBeReadLeavesTheListsEmpty)
{
    // Open is not used here, because it would write the file that has to be missing.
    dialog.SetCsvPath(FromQString(m_root.filePath("missing.csv")));
    dialog.OnInitDialog();
    dialog.OnShowWindow();
    EXPECT_EQ(messages, QStringList{"CSVが読み込めませんでした。"});
    EXPECT_EQ(FindItem<QTableView>(dialog, IDC_TSCSV_RECORDS)->model()->rowCount(), 0);
    // Not even the 256 lettered rows, which any file that can be read would give.
    EXPECT_EQ(FindItem<QTableView>(dialog, IDC_TSCSV_HEADERS)->model()->rowCount(), 0);
}

TEST_F(ThingSampleCsv, TheRuleBoxListsFixedRulesOnlyWhenTheirFilesExist)
{
    // Three files in the rule folder: a user's rule, one of the fixed reference rules, and a
    // reading rule, which is of another kind.
    SaveRelationRule("自分用", 0, 1);
    SaveRelationRule("参考ルール2（賃貸）", 1, 1);
    ReadingRule reading;
    reading.name = "読込用"_sj;
    ASSERT_TRUE(WriteRuleFile(reading, TRUE));
    Open(ThreeColumns(), "");
    // 参考ルール1 has no file and is not listed, while 新規ルール needs none. The reading rule is left out
    // although its file is in the same folder. The fixed names stand before the user's own.
    EXPECT_EQ(RuleBox(), (QStringList{"参考ルール2（賃貸）", "新規ルール", "自分用"}));
    EXPECT_EQ(RuleText(), QStringLiteral("参考ルール2（賃貸）"));
    // A saved rule opens for reading only, so relating is off until the edit button is pressed.
    EXPECT_FALSE(dialog.IsEditMode());
    EXPECT_FALSE(Enabled(IDC_TSCSV_RELATE));
    EXPECT_EQ(dialog.GetSalePage()->GetItemValue(1), "東京都港区"_sj) << "the rule relates 所在地1 to column B";
    EXPECT_EQ(dialog.GetSalePage()->GetItemColumn(1), "B");
}

TEST_F(ThingSampleCsv, RelateReleaseAndReplaceOnANewRuleThenSaveIt)
{
    Open();
    EXPECT_EQ(RuleText(), QStringLiteral("新規ルール"));
    ASSERT_TRUE(dialog.IsEditMode()) << "a new rule is always edited";
    EXPECT_TRUE(FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->isChecked());
    // There is nothing to save until something is related, and a new rule has no file to delete.
    EXPECT_FALSE(Enabled(IDC_TSCSV_SAVE));
    EXPECT_FALSE(Enabled(IDC_TSCSV_DELETE));

    Relate("所在地1", 1);
    CdlgRelatePage* page = dialog.GetCurrentPage();
    // Header 1 is column B, and record 0 is the chosen one, so the value comes from the first line
    // after the headers.
    EXPECT_EQ(page->GetItemValue(1), "東京都港区"_sj);
    EXPECT_EQ(page->GetSelectedItemText(1), "[B]");
    EXPECT_EQ(dialog.GetRules().Items()[1].column, 1);
    // The first change adds an entry with the suffix at the end of the box and selects it; the
    // unchanged rule keeps its own entry.
    EXPECT_EQ(RuleBox().last(), QStringLiteral("新規ルール(変更あり)"));
    EXPECT_EQ(RuleText(), QStringLiteral("新規ルール(変更あり)"));
    EXPECT_TRUE(Enabled(IDC_TSCSV_SAVE));
    EXPECT_TRUE(Preview().contains(QStringLiteral("●所在地:東京都港区")));

    // The replacement of 取引態様 applies to what is related next.
    SelectItem("取引態様");
    // Set before the click on the replace button, which opens the pair editor modally and does not
    // return until it is closed.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<CdlgPairItemEdit*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        FindItem<QLineEdit>(*editor->GetRow(0), IDC_PAIR_SEARCH)->setText("2");
        FindItem<QLineEdit>(*editor->GetRow(0), IDC_PAIR_REPLACE)->setText(QStringLiteral("代理"));
        FindItem<QPushButton>(*editor, IDOK)->click();
    });
    FindItem<QPushButton>(dialog, IDC_TSCSV_REPLACE)->click();
    Relate("取引態様", 0);
    // Record 0 has "1" in column A, which matches no pair and stays. Record 1 has "2", which
    // becomes 代理.
    EXPECT_EQ(page->GetItemValue(0), "1");
    dialog.SelectRecord(1);
    EXPECT_EQ(page->GetItemValue(0), "代理"_sj);
    EXPECT_EQ(page->GetItemValue(1), "横浜市"_sj);
    // Further changes go into the same marked entry and do not add another.
    EXPECT_EQ(RuleBox().count(QStringLiteral("新規ルール(変更あり)")), 1);

    Relate("交通2(駅)", 2);
    SelectItem("交通2(駅)");
    FindItem<QPushButton>(dialog, IDC_TSCSV_RELEASE)->click();
    // Releasing empties the value and sets the column back to -1, the mark of an item without a
    // column.
    EXPECT_TRUE(page->GetItemValue(9).IsEmpty());
    EXPECT_EQ(page->GetSelectedItemText(1), "");
    EXPECT_EQ(dialog.GetRules().Items()[9].column, -1);

    // The first three names are refused, one message each, and the save goes on with the fourth. A
    // name also becomes a file name, which a slash would break.
    AnswerSaveNames({"新規ルール", "自動作成", "a/b", "売買用"});
    FindItem<QPushButton>(dialog, IDC_TSCSV_SAVE)->click();
    EXPECT_EQ(messages.count("指定した名前は無効です。"), 3);
    ASSERT_TRUE(QFile::exists(ruleFile("売買用")));
    // The marked entry is replaced by the saved name, and 新規ルール stays for the next new rule.
    EXPECT_EQ(RuleBox(), (QStringList{"新規ルール", "売買用"}));
    EXPECT_EQ(RuleText(), QStringLiteral("売買用"));
    EXPECT_EQ(dialog.GetRuleName(), "売買用"_sj);
    EXPECT_FALSE(dialog.IsEditMode());
    EXPECT_FALSE(Enabled(IDC_TSCSV_SAVE));

    // A new set that scans the folder, so the checks below see what was written to the file and
    // not what the dialog holds.
    RelationRuleSet saved;
    saved.ScanFolder();
    saved.Select("売買用"_sj);
    EXPECT_EQ(saved.Items()[0].column, 0);
    EXPECT_EQ(saved.Items()[0].name, "取引態様"_sj);
    EXPECT_EQ(saved.Items()[0].pairs[0], (ReplaceRulePair{"2", "代理"_sj, 1}));
    EXPECT_EQ(saved.Items()[1].column, 1);
    EXPECT_EQ(saved.Items()[9].column, -1);
}

TEST_F(ThingSampleCsv, SavingOverAnExistingNameAsksAndAReadingRuleIsNeverReplaced)
{
    SaveRelationRule("既存", 0, 2);
    ReadingRule reading;
    reading.name = "読込用"_sj;
    ASSERT_TRUE(WriteRuleFile(reading, TRUE));
    // Both files are kept as bytes, so any rewriting shows, even one with the same rules in it.
    const QByteArray readingBytes = ReadBytes(ruleFile("読込用"));
    const QByteArray existingBytes = ReadBytes(ruleFile("既存"));
    Open();
    Relate("所在地1", 1);

    // Cancel at the overwrite question: the file stays and the edit goes on, so the same rule can
    // be saved again below.
    answers = {IDCANCEL};
    AnswerSaveNames({"既存"});
    FindItem<QPushButton>(dialog, IDC_TSCSV_SAVE)->click();
    EXPECT_EQ(messages.last(), QStringLiteral("その名前は既に存在します。上書きしますか？"));
    EXPECT_EQ(ReadBytes(ruleFile("既存")), existingBytes);

    // No answer is queued because this name is not open to a question: the save is refused
    // outright.
    AnswerSaveNames({"読込用"});
    FindItem<QPushButton>(dialog, IDC_TSCSV_SAVE)->click();
    EXPECT_EQ(messages.last(), QStringLiteral("同じ名前の読み込みルールがあるため保存できません。別の名前を指定してください。"));
    EXPECT_EQ(ReadBytes(ruleFile("読込用")), readingBytes);
    EXPECT_FALSE(dialog.GetRules().Exists("読込用"_sj));
    EXPECT_EQ(RuleText(), QStringLiteral("新規ルール(変更あり)")) << "the edit is kept for another try";

    // The edit has come through both refusals and is now written over 既存, whose entry in the box
    // stays a single one.
    answers = {IDOK};
    AnswerSaveNames({"既存"});
    FindItem<QPushButton>(dialog, IDC_TSCSV_SAVE)->click();
    EXPECT_NE(ReadBytes(ruleFile("既存")), existingBytes);
    EXPECT_EQ(RuleBox(), (QStringList{"新規ルール", "既存"}));
}

TEST_F(ThingSampleCsv, DeleteTakesTheRuleAwayAndFixedRulesCannotBeDeleted)
{
    SaveRelationRule("参考ルール1（売買）", 0, 0);
    SaveRelationRule("消す", 1, 1);
    Open(ThreeColumns(), "消す");
    EXPECT_EQ(RuleText(), QStringLiteral("消す"));
    EXPECT_FALSE(Enabled(IDC_TSCSV_DELETE)) << "only in edit mode";
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    ASSERT_TRUE(dialog.IsEditMode());
    EXPECT_TRUE(Enabled(IDC_TSCSV_DELETE));

    // The question is asked each time: Cancel leaves the file, and OK on the second click removes
    // it.
    answers = {IDCANCEL};
    FindItem<QPushButton>(dialog, IDC_TSCSV_DELETE)->click();
    EXPECT_TRUE(QFile::exists(ruleFile("消す")));
    answers = {IDOK};
    FindItem<QPushButton>(dialog, IDC_TSCSV_DELETE)->click();
    EXPECT_EQ(messages.last(), QStringLiteral("関連付けルールを削除しますか？"));
    EXPECT_FALSE(QFile::exists(ruleFile("消す")));
    EXPECT_EQ(RuleBox(), (QStringList{"参考ルール1（売買）", "新規ルール"}));
    // With its rule gone the dialog falls back to the new rule, which has no relations, so the
    // item that was on column B has none now.
    EXPECT_EQ(RuleText(), QStringLiteral("新規ルール"));
    EXPECT_EQ(dialog.GetRuleName(), "新規ルール"_sj);
    EXPECT_TRUE(dialog.GetCurrentPage()->GetItemColumn(1).IsEmpty());
    EXPECT_FALSE(Enabled(IDC_TSCSV_DELETE));

    auto* box = FindItem<QComboBox>(dialog, IDC_TSCSV_RULE);
    // Choosing a saved rule leaves the edit mode that the new rule had brought; the click on the
    // edit button then turns it on again.
    box->setCurrentIndex(0);
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    ASSERT_TRUE(dialog.IsEditMode());
    EXPECT_FALSE(Enabled(IDC_TSCSV_DELETE)) << "a reference rule stays";
}

TEST_F(ThingSampleCsv, AnEditedRuleDeletedIsTheRuleItWasMadeFrom)
{
    SaveRelationRule("消す", 1, 1);
    Open(ThreeColumns(), "消す");
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    // This makes the marked entry beside 消す, so the delete below acts on an edit and not on the
    // plain rule.
    Relate("所在地2", 2);
    ASSERT_EQ(RuleText(), QStringLiteral("消す(変更あり)"));
    answers = {IDOK};
    FindItem<QPushButton>(dialog, IDC_TSCSV_DELETE)->click();
    EXPECT_FALSE(QFile::exists(ruleFile("消す")));
    // One question and one delete take both entries away, the rule with its file and the edit made
    // from it.
    EXPECT_EQ(RuleBox(), QStringList{"新規ルール"});
}

TEST_F(ThingSampleCsv, ClosingWithAnEditedRuleAndNoKeepsTheFileAndGivesThePlainName)
{
    SaveRelationRule("自分用", 1, 1);
    const QByteArray before = ReadBytes(ruleFile("自分用"));
    Open(ThreeColumns(), "自分用");
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    Relate("所在地1", 2);
    ASSERT_EQ(RuleText(), QStringLiteral("自分用(変更あり)"));
    // No means close without saving; the dialog is still accepted.
    answers = {IDNO};
    FindItem<QPushButton>(dialog, IDOK)->click();
    EXPECT_EQ(messages.last(), QStringLiteral("ルールが編集されています。閉じる前に保存しますか？"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The caller gets the name without the suffix, since no rule is saved under the marked one.
    EXPECT_EQ(dialog.GetRuleName(), "自分用"_sj);
    EXPECT_EQ(ReadBytes(ruleFile("自分用")), before);
}

TEST_F(ThingSampleCsv, LeavingAnEditAsksWhetherToDiscardIt)
{
    // The two rules relate the same item to different columns, B and C, so the value on the page
    // tells which one is in force.
    SaveRelationRule("自分用", 1, 1);
    SaveRelationRule("他", 1, 2);
    Open(ThreeColumns(), "自分用");
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    Relate("所在地1", 2);
    auto* box = FindItem<QComboBox>(dialog, IDC_TSCSV_RULE);

    // Another rule chosen: Cancel goes back to the edit.
    answers = {IDCANCEL};
    // Changing the index from code signals the dialog as a user's choice would, so it asks, and on
    // Cancel it has to set the box back itself.
    box->setCurrentIndex(box->findText(QStringLiteral("他")));
    EXPECT_EQ(RuleText(), QStringLiteral("自分用(変更あり)"));
    EXPECT_EQ(dialog.GetRules().Items()[1].column, 2);

    // Edit mode off: Cancel keeps it on, OK reads the rule again.
    answers = {IDCANCEL};
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    EXPECT_TRUE(dialog.IsEditMode());
    // The click has already unchecked the button when the question comes up, so Cancel must check
    // it again to match the mode.
    EXPECT_TRUE(FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->isChecked());
    answers = {IDOK};
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    EXPECT_EQ(messages.last(), QStringLiteral("ルールが編集されています。ルールを破棄しますか？"));
    EXPECT_FALSE(dialog.IsEditMode());
    EXPECT_EQ(RuleBox(), (QStringList{"新規ルール", "自分用", "他"}));
    EXPECT_EQ(RuleText(), QStringLiteral("自分用"));
    // Read from the file again: column 1 as saved, not the 2 of the dropped edit.
    EXPECT_EQ(dialog.GetRules().Items()[1].column, 1);
    EXPECT_EQ(dialog.GetCurrentPage()->GetItemValue(1), "東京都港区"_sj);

    // Another rule chosen with OK to the question: that rule, unedited.
    FindItem<QPushButton>(dialog, IDC_TSCSV_EDIT)->click();
    Relate("所在地1", 0);
    answers = {IDOK};
    box->setCurrentIndex(box->findText(QStringLiteral("他")));
    EXPECT_EQ(RuleText(), QStringLiteral("他"));
    EXPECT_EQ(RuleBox(), (QStringList{"新規ルール", "自分用", "他"}));
    // 他 relates the item to column C, so neither the saved B of 自分用 nor the A of the dropped edit
    // is left over.
    EXPECT_EQ(dialog.GetCurrentPage()->GetItemValue(1), "品川"_sj);
}

TEST_F(ThingSampleCsv, ThePreviewGroupsAddressAndAccessAndFollowsItsTwoBoxes)
{
    Open(Sjis("a,b,c,d\r\n売主,港区,芝,5\r\n"));
    auto* lineBreak = FindItem<QCheckBox>(dialog, IDC_TSCSV_BREAK);
    auto* showEmpty = FindItem<QCheckBox>(dialog, IDC_TSCSV_NONVALUE);
    EXPECT_TRUE(lineBreak->isChecked());
    EXPECT_TRUE(showEmpty->isChecked());
    FindItem<QRadioButton>(*dialog.GetCurrentPage(), IDC_RELATE_LAND)->click();
    Relate("取引態様", 0);
    Relate("所在地2", 1);
    Relate("所在地3", 2);
    Relate("交通3(徒歩)", 3);
    // From here on, items without a value give no line, so the whole text can be compared.
    showEmpty->setChecked(false);
    // Items of a group join into one line: 港区 and 芝 become 港区芝. The walking time gets its own
    // words around the number, so 5 reads 徒歩5分.
    EXPECT_EQ(Preview(), QStringLiteral("●取引態様:売主\n●所在地:港区芝\n●交通:徒歩5分"))
        << "a group without its first item gets the caption in front";
    // Two items may share a column: 所在地1 and 所在地2 both read B, so 港区 stands twice.
    Relate("所在地1", 1);
    EXPECT_EQ(Preview(), QStringLiteral("●取引態様:売主\n●所在地:港区港区芝\n●交通:徒歩5分"));
    lineBreak->setChecked(false);
    // Without line breaks the lines follow each other with nothing in between; the ● alone parts
    // them.
    EXPECT_EQ(Preview(), QStringLiteral("●取引態様:売主●所在地:港区港区芝●交通:徒歩5分"));
    lineBreak->setChecked(true);
    showEmpty->setChecked(true);
    const QStringList lines = Preview().split('\n');
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"●取引態様:売主", "●所在地:港区港区芝", "●交通:徒歩5分"}));
    // The related items come first here, and the fourth line is a caption with nothing behind it.
    EXPECT_EQ(lines.value(3), QStringLiteral("●販売区画数:")) << "an item without a column, shown empty";
    EXPECT_EQ(lines.last(), QStringLiteral("●その他設備など:"));
}

TEST_F(ThingSampleCsv, ThreePastesLandFiftyUnitsApartAndAnEmptyPreviewIsPastedToo)
{
    Open();
    for (int i = 0; i < 3; ++i)
        FindItem<QPushButton>(dialog, IDC_TSCSV_PASTE)->click();
    // The box is emptied by hand while the rule stays, so the last paste shows that the text in
    // the box is what is sent.
    FindItem<QPlainTextEdit>(dialog, IDC_TSCSV_PREVIEW)->setPlainText(QString());
    FindItem<QPushButton>(dialog, IDC_TSCSV_PASTE)->click();
    ASSERT_EQ(host.pasted.size(), 4u);
    EXPECT_EQ(host.pasted[0].second, 0);
    EXPECT_EQ(host.pasted[1].second, 50);
    EXPECT_EQ(host.pasted[2].second, 100);
    // The offset grows by 50 with each paste, from 0 to 150, and the empty one counts like the
    // others.
    EXPECT_EQ(host.pasted[3].second, 150);
    // The text box gives bare line feeds, so the dialog has to turn them into CR LF before it
    // hands the text over.
    EXPECT_TRUE(host.pasted[0].first.Find("\r\n") > 0) << "lines as the page keeps them";
    EXPECT_TRUE(host.pasted[3].first.IsEmpty());
    EXPECT_EQ(messages.count("物件概要をチラシ作成画面に貼り付けました。"), 4);
}

TEST_F(ThingSampleCsv, TheRentTabAppliesTheRentPresetToTheSalePage)
{
    Open();
    auto* tabs = FindItem<QTabBar>(dialog, IDC_TSCSV_TAB);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("賃貸"));
    tabs->setCurrentIndex(1);
    CdlgRelatePage* page = dialog.GetCurrentPage();
    // Both tabs share one page; changing the tab changes which items and buttons it shows, not the
    // page itself.
    EXPECT_EQ(page, dialog.GetSalePage());
    // isHidden tells the widget's own state, whether or not the window is on screen. isVisible
    // would be false for every widget of a dialog that is not shown.
    EXPECT_TRUE(FindItem<QRadioButton>(*page, IDC_RELATE_HOUSE)->isHidden());
    EXPECT_TRUE(page->IsItemShown(46)) << "礼金";
    EXPECT_FALSE(page->IsItemShown(29)) << "地目";
    // Going back must undo the rent preset, with the button and the item 地目 shown again.
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(FindItem<QRadioButton>(*page, IDC_RELATE_HOUSE)->isHidden());
    EXPECT_TRUE(page->IsItemShown(29));
}
