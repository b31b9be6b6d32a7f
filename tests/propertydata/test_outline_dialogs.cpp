// The small dialogs around the outlines: how to make it (701), the rule
// choice (702), the display options (703) and the rename of an imported
// rule (713), and the automatic rule's note in the import dialog.
#include "PropertyDataTestSupport.h"

#include "DialogTestSupport.h"
#include "platform/ui/ControlId.h"
#include "propertydata/CdlgThingSampleCsvExMain.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/OutlineIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture that answers message boxes without showing them: each text is appended to messages, and
// the reply is taken from the front of answers or, when that is empty, is the default for the box
// type. A test fills answers in the order in which it expects the boxes.
class OutlineDialogs : public CommonDataFolderTest {
protected:
    void SetUp() override
    {
        CommonDataFolderTest::SetUp();
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return answers.empty() ? DefaultMessageBoxAnswer(call.type) : answers.takeFirst();
        });
    }
    // The hook holds a pointer to this fixture, so it has to go before the fixture does; otherwise
    // a later box would write into a dead object.
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        CommonDataFolderTest::TearDown();
    }
    // The RuleName inside is the same "x" for every file, so names that show up in a list must
    // come from the file name. A failed write ends this helper but not the calling test.
    void Rule(const QString& name)
    {
        ASSERT_TRUE(WriteBytes(m_root.filePath("表示ルール/" + name + ".xml"), "<Rule><RuleName>x</RuleName></Rule>"));
    }
    QStringList messages;
    QList<int> answers;
};

} // namespace

TEST_F(OutlineDialogs, TheStartChoiceGivesOneTwoOrNothing)
{
    // DoModal gives the number of the choice and not the id of the button; cancelling gives 0.
    const struct {
        int button;
        int choice;
    } cases[] = {{IDC_OPEN_BY_SAMPLE, 1}, {IDC_OPEN_FROM_LIST, 2}, {IDCANCEL, 0}};
    for (const auto& c : cases) {
        dlgThingSampleOpen dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("物件概要枠の作成"));
        QTimer::singleShot(0, &dialog, [&] { FindItem<QPushButton>(dialog, c.button)->click(); });
        EXPECT_EQ(dialog.DoModal(), c.choice) << c.button;
    }
}

TEST_F(OutlineDialogs, TheRuleChoiceSortsItsListAndPresetsTheLastOrTheAutomaticRule)
{
    for (const char* name : {"参考ルール1（売買戸建）", "自動作成", "Aマイルール"})
        Rule(QString::fromUtf8(name));
    // No preset selects the automatic rule, a known name selects itself, and an unknown one falls
    // back to the first entry of the sorted list.
    const struct {
        const char* preset;
        const char* chosen;
    } cases[] = {{"", "自動作成"}, {"Aマイルール", "Aマイルール"}, {"ない名前", "Aマイルール"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        dlgThingSampleRuleSelect dialog;
        dialog.SetPresetName(CStringFromUtf8(c.preset));
        QStringList entries;
        // The script reads the list and touches nothing, so the name returned after OK is the one
        // the dialog preselected.
        const int answer = RunScripted<dlgThingSampleRuleSelect>(dialog, [&](dlgThingSampleRuleSelect& d) {
            auto* box = FindItem<QComboBox>(d, IDC_RULE_SELECT_COMBO);
            for (int i = 0; i < box->count(); ++i)
                entries << box->itemText(i);
        });
        EXPECT_EQ(answer, IDOK);
        EXPECT_FALSE(dialog.IsCancelled());
        EXPECT_EQ(entries, (QStringList{"Aマイルール", "参考ルール1（売買戸建）", "自動作成"}));
        EXPECT_EQ(dialog.GetRuleName(), CStringFromUtf8(c.chosen));
    }
    dlgThingSampleRuleSelect cancelled;
    EXPECT_EQ(RunScripted<dlgThingSampleRuleSelect>(cancelled, [](dlgThingSampleRuleSelect&) {}, IDCANCEL), IDCANCEL);
    EXPECT_TRUE(cancelled.IsCancelled());
}

TEST_F(OutlineDialogs, TheRenameRefusesBadNamesAndAsksBeforeCancelling)
{
    dlgThingSampleRuleInport dialog;
    dialog.m_strName = "参考ルール1（売買戸建）"_sj;
    // One answer for each expected box: the empty name, the forbidden characters, then the
    // question on cancelling, where IDCANCEL means staying in the dialog.
    answers = {IDOK, IDOK, IDCANCEL};
    const int answer = RunScripted<dlgThingSampleRuleInport>(dialog, [&](dlgThingSampleRuleInport& d) {
        auto* name = FindItem<QLineEdit>(d, IDC_RULE_INPORT_NAME);
        EXPECT_EQ(name->text(), QStringLiteral("参考ルール1（売買戸建）"));
        name->clear();
        FindItem<QPushButton>(d, IDOK)->click();
        // The angle brackets are the forbidden part. The dialog must stay open after both
        // refusals, or the later steps would act on a closed one.
        name->setText(QStringLiteral("新<ルール>"));
        FindItem<QPushButton>(d, IDOK)->click();
        ASSERT_TRUE(d.isVisible());
        FindItem<QPushButton>(d, IDCANCEL)->click();
        EXPECT_TRUE(d.isVisible()) << "the question was answered Cancel";
        // The script ends with a valid name and no click of its own; the run then finishes with
        // OK, and the count of three messages shows that this name raised no further box.
        name->setText(QStringLiteral("新ルール"));
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dialog.m_strName, "新ルール"_sj);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], QStringLiteral("ルール名を記入してください"));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("ルール名に使えない文字が含まれています。")));
    EXPECT_EQ(messages[2], QStringLiteral("読み込みルールの作成を終了してよろしいですか？"));
}

TEST_F(OutlineDialogs, TheOptionsLinkSetsTheHiddenBoxesOnOKOnly)
{
    Rule(QStringLiteral("自動作成"));
    ASSERT_TRUE(WriteBytes(m_root.filePath("list.csv"), Sjis("価格\r\n1\r\n")));
    CdlgThingSampleCsvExMain dialog(nullptr, nullptr);
    dialog.SetFilePath(FromQString(m_root.filePath("list.csv")));
    ASSERT_TRUE(dialog.ReadCsvFile());
    dialog.OnInitDialog();
    auto* lineBreak = FindItem<QCheckBox>(dialog, IDC_CSVEX_BREAK);
    auto* nonValue = FindItem<QCheckBox>(dialog, IDC_CSVEX_NONVALUE);
    // The state before is recorded because the test does not assume the defaults of the boxes.
    const bool before[2] = {lineBreak->isChecked(), nonValue->isChecked()};
    // Cancel has to come first: its check needs the boxes still in their original state, which the
    // OK round changes.
    for (const int button : {IDCANCEL, IDOK}) {
        // OnOptions creates its dialog itself and blocks, so the test has no pointer to it. The
        // timer is queued first, fires inside that dialog's loop and finds it as the active modal
        // widget.
        QTimer::singleShot(0, [button] {
            QWidget* options = QApplication::activeModalWidget();
            ASSERT_TRUE(options);
            EXPECT_EQ(options->windowTitle(), QStringLiteral("表示オプション"));
            auto* box = qobject_cast<QCheckBox*>(GetDlgItem(options, IDC_OPTION_NONVALUE));
            // Toggling makes a change certain whatever the starting state, so the OK round can
            // check for a difference from before.
            box->setChecked(!box->isChecked());
            qobject_cast<QCheckBox*>(GetDlgItem(options, IDC_OPTION_BREAK))->setChecked(false);
            qobject_cast<QPushButton*>(GetDlgItem(options, button))->click();
        });
        dialog.OnOptions();
        if (button == IDCANCEL) {
            EXPECT_EQ(lineBreak->isChecked(), before[0]);
            EXPECT_EQ(nonValue->isChecked(), before[1]);
        } else {
            EXPECT_FALSE(lineBreak->isChecked());
            EXPECT_NE(nonValue->isChecked(), before[1]);
        }
    }
}

TEST_F(OutlineDialogs, TheAutomaticRuleIsExplainedOnceWhenTheDialogShows)
{
    // A rule that reads the list's one column: an outline comes of it.
    ASSERT_TRUE(WriteBytes(m_root.filePath("表示ルール/自動作成.xml"),
                           "<Rule><RuleName>x</RuleName><ItemName1>◆価格／<ItemOrder>0</ItemOrder><ColumnIndex1>価格</ColumnIndex1></ItemName1></Rule>"));
    ASSERT_TRUE(WriteBytes(m_root.filePath("list.csv"), Sjis("価格\r\n1\r\n")));
    CdlgThingSampleCsvExMain dialog(nullptr, nullptr);
    dialog.SetFilePath(FromQString(m_root.filePath("list.csv")));
    dialog.SetRuleName("自動作成"_sj);
    ASSERT_TRUE(dialog.ReadCsvFile());
    dialog.OnInitDialog();
    EXPECT_TRUE(messages.isEmpty()) << "not before it shows";
    // Shows the dialog twice, since the note belongs to the first showing alone; a count of 1
    // afterwards excludes both a missing and a repeated note.
    for (int i = 0; i < 2; ++i) {
        dialog.show();
        QEventLoop loop;
        // Spinning the event loop for 50 ms lets work that the dialog queues on being shown run
        // before it is hidden again.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        dialog.hide();
    }
    EXPECT_EQ(messages.count(QStringLiteral(
                  "物件概要を自動作成しました。物件情報が正しくない場合は「新規」ボタンから新しいルールを作成してください。")),
              1)
        << messages.join('|').toStdString();
}
