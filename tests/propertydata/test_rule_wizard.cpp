// The reading-rule wizard of the import dialog offscreen: its four pages
// walked by scripted steps, the names it saves under, what it leaves on disk
// and tells the cloud-share program, and the settings, replacement and
// order dialogs on their own.
#include "PropertyDataTestSupport.h"

#include "DialogTestSupport.h"
#include "platform/system/Registry.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ShellOpen.h"
#include "propertydata/CdlgThingSampleCsvExMain.h"
#include "propertydata/CdlgThingSampleCsvExSub.h"
#include "propertydata/OutlineText.h"
#include "propertydata/RuleWizardPages.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/OutlineIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

#include <deque>
#include <map>

namespace {

using Step = std::function<void(QDialog*)>;

// Answers each dialog of ours as it is shown (pages that open again too)
// with the next scripted step.
class ModalScript : public QObject {
public:
    // A filter on the application object sees the events of all widgets, so dialogs created deep
    // inside the wizard are caught without being handed over.
    ModalScript() { qApp->installEventFilter(this); }
    // The filter has to go with the script, as later events would otherwise reach a destroyed
    // object.
    ~ModalScript() override { qApp->removeEventFilter(this); }
    // Steps are matched to dialogs purely by the order in which these are shown, so they must be
    // queued in that order before the dialog runs.
    void Then(Step step) { m_steps.push_back(std::move(step)); }
    bool Done() const { return m_steps.empty(); }
    QStringList shown;   // the captions, in order

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Show events of child widgets and of dialogs embedded in another widget take no step.
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return false;
        shown << dialog->windowTitle();
        // The dialog may be destroyed before the timer fires; the QPointer is null then.
        QPointer<QDialog> guard(dialog);
        // The Show event arrives before the modal loop runs. The zero timer puts the step into
        // that loop, where clicks can close the dialog. Passing this as context drops the call if
        // the script is destroyed first.
        QTimer::singleShot(0, this, [this, guard] {
            if (!guard || !guard->isVisible())
                return;
            // Without a step nobody would close the dialog and the test would hang, so it is
            // reported and ended as cancelled.
            if (m_steps.empty()) {
                ADD_FAILURE() << "no step for " << guard->windowTitle().toStdString();
                guard->done(kPageCancelled);
                return;
            }
            // The step leaves the queue before it runs, because it may itself open a dialog. A
            // click on the add button, for example, does not return until the name dialog's step,
            // the next in the queue, has run inside it.
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step(guard);
        });
        // The event is passed on, so watching changes nothing for the dialog.
        return false;
    }

private:
    std::deque<Step> m_steps;
};

template <typename W>
W* Item(QDialog* dialog, int id)
{
    return FindItem<W>(*dialog, id);
}

void Click(QDialog* dialog, int id)
{
    Item<QPushButton>(dialog, id)->click();
}

Step ClickStep(int id)
{
    // The id is copied, as the step runs long after this function has returned.
    return [id](QDialog* d) { Click(d, id); };
}

class RecordingHost : public COutlineHost {
public:
    BOOL PasteOutlineText(const CString&, int) override { return TRUE; }
    void RuleFileSaved(const CString& name) override
    {
        saved << ToQString(name);
        // Looked up during the call, so it tells whether the file was on disk before the notice
        // went out; a check after the wizard could not.
        fileThereWhenTold = QFile::exists(ToQString(GetRuleFolder() + name));
    }
    QStringList saved;
    bool fileThereWhenTold = false;
};

std::map<QString, QByteArray> FolderBytes(const QString& folder)
{
    // Comparing two of these maps finds added, removed and changed files. Hidden ones are included
    // so that a leftover temporary file with a leading dot shows too.
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        files[name] = ReadBytes(dir.filePath(name));
    return files;
}

// The outline's full-width spaces between an item's slots.
QString Sp(int n)
{
    return QString(n, QChar(0x3000));
}

QByteArray ThreeRecords()
{
    // The third record has an empty price, and the header row gives columns A to C their captions.
    return Sjis("名前,価格,所在地\r\n"
                "物件1,1001,港区\r\n"
                "物件2,1002,北区\r\n"
                "物件3,,南区\r\n");
}

class RuleWizard : public CommonDataFolderTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the paths below rest on the m_root it prepares.
        CommonDataFolderTest::SetUp();
        // The current user's registry file is removed so that settings saved by another test
        // cannot steer the dialog.
        QFile::remove(ToQString(RegistryFileOf(HKEY_CURRENT_USER)));
        // Message boxes are answered here instead of being shown, so they take no step from the
        // script. Text, caption and type are kept in parallel lists with one entry a box.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages << ToQString(call.text);
            captions << ToQString(call.caption);
            types.push_back(call.type);
            // Only the questions take the scripted answers.
            if ((call.type & 0xF) != MB_OK && !answers.empty()) {
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return DefaultMessageBoxAnswer(call.type);
        });
        // The reference rules from the source tree are copied in, so tests start from the same
        // rules and can change the copies freely.
        const QDir ours(QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata/表示ルール"));
        QDir().mkpath(RuleFolder());
        for (const QString& name : ours.entryList({"*.xml"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(ours.filePath(name), RuleFolder() + "/" + name));
        ASSERT_TRUE(WriteBytes(m_root.filePath("list.csv"), ThreeRecords()));
        dialog.SetFilePath(FromQString(m_root.filePath("list.csv")));
        // The CSV is read before the dialog is initialised, since its preview and the wizard's
        // column list need the records.
        ASSERT_TRUE(dialog.ReadCsvFile());
    }
    void TearDown() override
    {
        // The hook captures this fixture and must not outlive it.
        SetMessageBoxHook(nullptr);
        CommonDataFolderTest::TearDown();
    }
    QString RuleFolder() const { return m_root.filePath("表示ルール"); }
    void AddUserRule(const char* name)
    {
        ReadingRule rule;
        rule.name = CStringFromUtf8(name);
        RuleItem item;
        item.name = "価格"_sj;
        // Columns count from 0, so 1 is the 価格 column of the test CSV.
        item.columns[0].column = 1;
        rule.items.push_back(item);
        ASSERT_TRUE(WriteRuleFile(rule, TRUE));
    }
    void Open(const char* rule = nullptr)
    {
        // The name is set before OnInitDialog, so that initialising can pick it. Calling
        // OnInitDialog directly shows no window, and so takes no script step.
        if (rule)
            dialog.SetRuleName(CStringFromUtf8(rule));
        dialog.OnInitDialog();
    }
    QString RuleBoxText() { return FindItem<QComboBox>(dialog, IDC_CSVEX_RULE)->currentText(); }
    QString ImportPreview() { return FindItem<QPlainTextEdit>(dialog, IDC_CSVEX_PREVIEW)->toPlainText(); }
    // The item list, the explanation and the settings passed unchanged.
    void WalkToSavePage()
    {
        // One step for each page before the save page; the settings page moves on with OK where
        // the other two use the next button.
        script.Then(ClickStep(IDC_RULE_NEXT));
        script.Then(ClickStep(IDC_RULE_NEXT));
        script.Then(ClickStep(IDOK));
    }
    // Types a name on the save page and presses OK.
    static Step SaveAs(const QString& name)
    {
        // The name is captured by value because the step runs after this function has ended.
        return [name](QDialog* d) {
            Item<QLineEdit>(d, IDC_RULE_SAVE_NAME)->setText(name);
            Click(d, IDOK);
        };
    }

    RecordingHost host;
    // The host is declared first because the dialog gets its address: members are destroyed in
    // reverse order, so the host outlives the dialog.
    CdlgThingSampleCsvExMain dialog {nullptr, &host};
    ModalScript script;
    QStringList messages;
    QStringList captions;
    std::vector<UINT> types;
    std::deque<int> answers;
};

TEST_F(RuleWizard, NewRuleWalksTheFourPagesAndShowsTheSavedRule)
{
    Open();
    // Item list: an item added with nothing selected goes to the top.
    script.Then([](QDialog* d) {
        // This click returns after the name dialog has closed, so the next step in the queue has
        // already typed 価格 when the list is counted.
        Click(d, IDC_RULE_MAKE_ADD);
        auto* list = Item<QListWidget>(d, IDC_RULE_MAKE_LIST);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("価格"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("◆新しい項目／"));
        // The first page has nothing to go back to.
        EXPECT_FALSE(Item<QPushButton>(d, IDC_RULE_BACK)->isEnabled());
        Click(d, IDC_RULE_NEXT);
    });
    script.Then([](QDialog* d) {
        auto* name = Item<QLineEdit>(d, IDC_ITEMNAME_EDIT);
        EXPECT_EQ(name->text(), QStringLiteral("◆新しい項目／"));
        name->setText(QStringLiteral("価格"));
        Click(d, IDOK);
    });
    script.Then(ClickStep(IDC_RULE_NEXT));
    // Settings: column B tied to slot 1 of 価格 with a unit and a pair.
    script.Then([](QDialog* d) {
        auto* page = static_cast<CdlgThingSampleCsvExSub*>(d);
        EXPECT_EQ(Item<QComboBox>(d, IDC_SUB_ITEM)->currentText(), QStringLiteral("価格"));
        auto* columns = Item<QTreeWidget>(d, IDC_SUB_COLUMNS);
        ASSERT_GE(columns->topLevelItemCount(), 3);
        EXPECT_EQ(columns->topLevelItem(2)->text(0), QStringLiteral("[C列] 所在地"));
        EXPECT_EQ(columns->topLevelItem(2)->text(1), QStringLiteral("港区"));
        // Row 1 is column B; the slot button ties the selected row to its slot and then changes
        // its caption to 解除.
        columns->topLevelItem(1)->setSelected(true);
        Click(d, IDC_SUB_SLOT_BUTTON);
        EXPECT_EQ(Item<QLineEdit>(d, kSubColumnBoxIds[0])->text(), QStringLiteral("[B列] 価格"));
        EXPECT_EQ(Item<QPushButton>(d, IDC_SUB_SLOT_BUTTON)->text(), QStringLiteral("解除"));
        Item<QLineEdit>(d, IDC_SUB_UNIT)->setText(QStringLiteral("万円"));
        // setText does not count as finished editing, so the unit is committed by hand.
        page->CommitUnit(0);
        // Value, unit, then six full-width spaces for the slots after the first. A value in slot 4
        // is followed by three, and empty slots in front of it leave none.
        EXPECT_EQ(page->PreviewText(), QStringLiteral("価格1001万円") + Sp(6));
        // The replacement dialog runs inside this click, so its pair is stored before the record
        // changes.
        Click(d, IDC_SUB_REPLACE);
        // Record 2 has the price 1002, which the pair turns into 応相談; the unit is then added to
        // the replaced text.
        Item<QSpinBox>(d, IDC_SUB_RECORD_SPIN)->setValue(2);
        EXPECT_EQ(page->PreviewText(), QStringLiteral("価格応相談万円") + Sp(6));
        Click(d, IDOK);
    });
    script.Then([](QDialog* d) {
        // The box is ticked first, which enables the two text fields of the line.
        Item<QCheckBox>(d, IDC_REPLACE_CHECK)->setChecked(true);
        Item<QLineEdit>(d, IDC_REPLACE_A)->setText(QStringLiteral("1002"));
        Item<QLineEdit>(d, IDC_REPLACE_B)->setText(QStringLiteral("応相談"));
        Click(d, IDOK);
    });
    script.Then([](QDialog* d) {
        EXPECT_EQ(Item<QLineEdit>(d, IDC_RULE_SAVE_NAME)->text(), QStringLiteral("新しいルール1"));
        Click(d, IDOK);
    });
    dialog.NewRule();

    EXPECT_TRUE(script.Done());
    // Dialogs opened from within a page appear between that page and the next one.
    EXPECT_EQ(script.shown, (QStringList {"読み込みルールの作成（項目の設定）", "項目を追加", "読み込みルールの作成（説明）",
                                          "ルール・項目の設定", "値を置換", "読み込みルールの保存"}));
    const QString file = RuleFolder() + "/新しいルール1.xml";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(XmllintAccepts(file));
    EXPECT_EQ(host.saved, QStringList {"新しいルール1.xml"});
    EXPECT_TRUE(host.fileThereWhenTold);
    EXPECT_EQ(RuleBoxText(), QStringLiteral("新しいルール1"));
    // The import dialog has reloaded the saved rule and shows the first record; the item without a
    // slot adds no line.
    EXPECT_EQ(ImportPreview(), QStringLiteral("価格1001万円") + Sp(6) + "\n");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // Reading the folder again proves what was written, not what the dialog still holds.
    CPairWordRuleEx reread;
    reread.LoadRules();
    ReadingRule rule;
    ASSERT_TRUE(reread.GetRule("新しいルール1"_sj, rule));
    ASSERT_EQ(rule.items.size(), 2u);
    EXPECT_EQ(rule.items[0].columns[0].column, 1);
    EXPECT_EQ(rule.items[0].columns[0].unit, "万円"_sj);
    EXPECT_EQ(rule.items[0].columns[0].pairs[0], (ReplacePair {1, "1002"_sj, "応相談"_sj}));
    EXPECT_EQ(rule.items[1].name, "◆新しい項目／"_sj);
}

TEST_F(RuleWizard, BackFromTheSettingsKeepsTheTiesAndCancelLeavesTheFolderAlone)
{
    Open();
    const auto before = FolderBytes(RuleFolder());
    script.Then(ClickStep(IDC_RULE_NEXT));
    script.Then(ClickStep(IDC_RULE_NEXT));
    script.Then([](QDialog* d) {
        Item<QTreeWidget>(d, IDC_SUB_COLUMNS)->topLevelItem(2)->setSelected(true);
        // The slot buttons have consecutive ids, so + 3 ties column C to slot 4.
        Click(d, IDC_SUB_SLOT_BUTTON + 3);
        Click(d, IDC_SUB_BACK);
    });
    // Back from the settings leads to the explanation, and back from there to the item list; the
    // next two steps walk forward again.
    script.Then(ClickStep(IDC_RULE_BACK));
    script.Then(ClickStep(IDC_RULE_NEXT));
    script.Then(ClickStep(IDC_RULE_NEXT));
    script.Then([](QDialog* d) {
        EXPECT_EQ(Item<QLineEdit>(d, kSubColumnBoxIds[3])->text(), QStringLiteral("[C列] 所在地"));
        EXPECT_EQ(Item<QPushButton>(d, IDC_SUB_SLOT_BUTTON + 3)->text(), QStringLiteral("解除"));
        // Slot 4 carries 港区 from the first record, so the tie survived both ways through the
        // pages.
        EXPECT_EQ(static_cast<CdlgThingSampleCsvExSub*>(d)->PreviewText(), QStringLiteral("◆新しい項目／港区") + Sp(3));
        // Nothing changed since it opened: no question.
        Click(d, IDCANCEL);
    });
    dialog.NewRule();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(messages.isEmpty());
    // The whole folder is compared, so neither a saved rule nor a temporary file may be left
    // behind.
    EXPECT_EQ(FolderBytes(RuleFolder()), before);
    EXPECT_TRUE(host.saved.isEmpty());
}

TEST_F(RuleWizard, ConfirmedCancelOnAnyPageWritesNothing)
{
    const QString endMaking = QStringLiteral("読み込みルール作成を終了してもよろしいでしょうか？");
    const QString endSaving = QStringLiteral("読み込みルールの作成を終了してよろしいですか？");
    struct Case {
        // Counts the pages passed before the cancel, which is also the number of steps forward.
        int page;                  // 0 items … 3 save
        std::vector<int> answers;  // to the cancel questions, in turn
        QStringList asked;
    };
    // Where the answers are No, then Yes, the page must survive the first question and ask the
    // same again.
    const Case cases[] = {
        {0, {IDNO, IDYES}, {endMaking, endMaking}},
        {1, {IDYES}, {endMaking}},
        {2, {IDNO, IDYES}, {endMaking, endMaking}},
        {3, {IDNO, IDYES}, {endSaving, endSaving}},
    };
    Open("参考ルール2（売買マンション）");
    const auto before = FolderBytes(RuleFolder());
    const QString shownBefore = RuleBoxText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        messages.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        // The third page is left with OK, the two before it with the next button. For page 3 the
        // steps are next, next, OK.
        for (int p = 0; p < c.page; ++p)
            script.Then(ClickStep(p == 2 ? IDOK : IDC_RULE_NEXT));
        // Page and count are copied into the step, which runs later inside EditRule.
        script.Then([page = c.page, n = c.answers.size()](QDialog* d) {
            if (page == 2) {
                // A change first, so that the settings page asks.
                auto* columns = Item<QTreeWidget>(d, IDC_SUB_COLUMNS);
                columns->topLevelItem(0)->setSelected(true);
                Click(d, IDC_SUB_SLOT_BUTTON + 6);
            }
            // One cancel an answer. The visibility check stops the clicks if the page closes
            // earlier than planned, and the comparison of the messages then reports it.
            for (size_t i = 0; i < n && d->isVisible(); ++i)
                Click(d, IDCANCEL);
        });
        dialog.EditRule();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(messages, c.asked);
        EXPECT_EQ(FolderBytes(RuleFolder()), before);
        EXPECT_TRUE(host.saved.isEmpty());
        EXPECT_EQ(RuleBoxText(), shownBefore);
    }
}

TEST_F(RuleWizard, SaveNamesAreRefusedOrAskedAsTheirCaseWants)
{
    const QString reserved = QStringLiteral("自動作成・参考ルールは変更できません。");
    const QString empty = QStringLiteral("ルール名を記入してください");
    const QString invalid =
        QStringLiteral("ルール名に使えない文字が含まれています。ルール名を変更してください。\n使えない文字：\\ / : * ? \" < > |");
    const QString update = QStringLiteral("既に存在するルールです。更新しますか？");
    const QString overwrite = QStringLiteral("同名ルールが存在します、上書きしますか？");
    const QString endSaving = QStringLiteral("読み込みルールの作成を終了してよろしいですか？");
    // Stays means the same page is still open after OK, Reopens that it is shown anew and needs
    // another step, Ends that the wizard is over.
    enum Then { Stays, Reopens, Ends };
    struct Case {
        QString label;
        bool edit;
        QString typed;
        std::vector<int> answers;
        QStringList asked;
        Then then;               // after OK on the save page
        QStringList notices;     // the cloud-share program's
        // Stays null where nothing is written; it is read just for cases with a notice.
        const char* firstItem = nullptr;   // of the rule written
    };
    // Editing 私のルール and making a new rule of that name lead to different questions, and the first
    // item tells which content ended up in the file.
    std::vector<Case> cases = {
        {"reserved automatic", false, "自動作成", {}, {reserved}, Reopens, {}},
        {"reserved reference", false, "参考ルール3（売買土地）", {}, {reserved}, Reopens, {}},
        {"empty", false, "", {}, {empty}, Stays, {}},
        {"edit own name OK", true, "私のルール", {IDOK}, {update}, Ends, {"私のルール.xml"}, "価格"},
        {"edit own name Cancel", true, "私のルール", {IDCANCEL}, {update}, Reopens, {}},
        {"new taken name Yes", false, "私のルール", {IDYES}, {overwrite}, Ends, {"私のルール.xml"}, "◆新しい項目／"},
        {"new taken name No", false, "私のルール", {IDNO}, {overwrite}, Ends, {}},
        {"new free name", false, "別のルール", {}, {}, Ends, {"別のルール.xml"}, "◆新しい項目／"},
    };
    // Each forbidden character gets a case of its own, so a failure names the one that slipped
    // through.
    for (const char* c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
        cases.push_back({QStringLiteral("forbidden ") + c, false, QStringLiteral("ルール") + c, {}, {invalid}, Stays, {}});

    // The rule must be on disk before the dialog loads the folder.
    AddUserRule("私のルール");
    Open("私のルール");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Taken anew for each case, as earlier cases have changed files in the folder.
        const auto before = FolderBytes(RuleFolder());
        messages.clear();
        types.clear();
        host.saved.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        WalkToSavePage();
        script.Then([&c](QDialog* d) {
            // The step made by SaveAs is called at once, so the checks after it see the page's
            // state right after OK.
            SaveAs(c.typed)(d);
            if (c.then == Stays) {
                EXPECT_TRUE(d->isVisible());
                Click(d, IDCANCEL);
            }
        });
        // A page shown again raises another Show event, which takes a step from the queue.
        if (c.then == Reopens)
            script.Then(ClickStep(IDCANCEL));
        // Placed behind the case's own answers, so that the question asked by the cancel gets it.
        if (c.then != Ends)
            answers.push_back(IDYES);   // to end on the save page
        c.edit ? dialog.EditRule() : dialog.NewRule();
        EXPECT_TRUE(script.Done());
        QStringList asked = c.asked;
        if (c.then != Ends)
            asked << endSaving;
        EXPECT_EQ(messages, asked);
        EXPECT_EQ(host.saved, c.notices);
        // Without a notice nothing may have been written, including the case in which overwriting
        // is declined and the wizard still ends.
        if (c.notices.isEmpty()) {
            EXPECT_EQ(FolderBytes(RuleFolder()), before);
        } else {
            EXPECT_TRUE(XmllintAccepts(RuleFolder() + "/" + c.notices[0]));
            CPairWordRuleEx reread;
            reread.LoadRules();
            ReadingRule written;
            ASSERT_TRUE(reread.GetRule(FromQString(c.typed), written));
            ASSERT_FALSE(written.items.empty());
            EXPECT_EQ(ToQString(written.items[0].name), QString::fromUtf8(c.firstItem));
        }
        // Holds after a declined overwrite too: the box then shows the existing rule of the typed
        // name.
        if (c.then == Ends)
            EXPECT_EQ(RuleBoxText(), c.typed);
        // The message and type lists run in parallel. Comparing the whole value with MB_OK, which
        // is 0, rules out any icon or default-button flag.
        for (size_t i = 0; i < types.size() && i < c.asked.size(); ++i)
            if (c.asked[int(i)] == reserved || c.asked[int(i)] == empty || c.asked[int(i)] == invalid)
                EXPECT_EQ(types[i], MB_OK) << "no icon";
        // Back to the user's rule for the next case.
        FindItem<QComboBox>(dialog, IDC_CSVEX_RULE)->setCurrentText(QStringLiteral("私のルール"));
    }
}

TEST_F(RuleWizard, NewAndCopiedRulesTakeTheFirstFreeNumber)
{
    // With number 1 taken for both name patterns, the proposal has to go on to 2.
    AddUserRule("新しいルール1");
    AddUserRule("参考ルール2（売買マンション）のコピー1");
    struct Case {
        const char* current;
        bool edit;
        const char* proposed;
    };
    // A reference rule is proposed as a numbered copy, while a user's own rule keeps its name when
    // edited.
    const Case cases[] = {
        {"参考ルール1（売買戸建）", false, "新しいルール2"},
        {"参考ルール2（売買マンション）", true, "参考ルール2（売買マンション）のコピー2"},
        {"参考ルール3（売買土地）", true, "参考ルール3（売買土地）のコピー1"},
        {"新しいルール1", true, "新しいルール1"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        FindItem<QComboBox>(dialog, IDC_CSVEX_RULE)->setCurrentText(QString::fromUtf8(c.current));
        // setCurrentText leaves the selection as it is when the entry is missing, so the choice is
        // confirmed before the wizard starts from it.
        ASSERT_EQ(RuleBoxText(), QString::fromUtf8(c.current));
        QString proposed;
        script.Then(ClickStep(IDC_RULE_NEXT));
        script.Then(ClickStep(IDC_RULE_NEXT));
        script.Then(ClickStep(IDOK));
        // Capturing by reference works because the step runs before NewRule or EditRule returns.
        script.Then([&proposed](QDialog* d) {
            proposed = Item<QLineEdit>(d, IDC_RULE_SAVE_NAME)->text();
            // No answer is queued, so the question about ending gets the default one.
            Click(d, IDCANCEL);
        });
        c.edit ? dialog.EditRule() : dialog.NewRule();
        EXPECT_EQ(proposed, QString::fromUtf8(c.proposed));
    }
    // "編集" stays greyed for the automatic rule.
    FindItem<QComboBox>(dialog, IDC_CSVEX_RULE)->setCurrentText(QStringLiteral("自動作成"));
    EXPECT_FALSE(FindItem<QPushButton>(dialog, IDC_CSVEX_EDIT_RULE)->isEnabled());
    EXPECT_TRUE(FindItem<QPushButton>(dialog, IDC_CSVEX_NEW_RULE)->isEnabled());
}

TEST_F(RuleWizard, AFailedWriteSaysSoAndTellsTheCloudNothing)
{
    Open();
    const auto before = FolderBytes(RuleFolder());
    WalkToSavePage();
    script.Then(SaveAs(QStringLiteral("書けないルール")));
    {
        // A read-only folder, and no room at all for root, who may write anyway.
        ASSERT_EQ(chmod(QFile::encodeName(RuleFolder()).constData(), 0555), 0);
        FileSizeLimit noRoom(0);
        dialog.NewRule();
        // Given back at once, as the folder must be writable again when it is cleaned up.
        chmod(QFile::encodeName(RuleFolder()).constData(), 0755);
    }
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(messages, QStringList {"読み込みルールを保存できませんでした。"});
    EXPECT_TRUE(host.saved.isEmpty());
    // No notice may go out for a file that does not exist, and no remains of the failed write may
    // lie in the folder.
    EXPECT_EQ(FolderBytes(RuleFolder()), before);
    // The rule stays in the set, shown and previewed.
    EXPECT_EQ(RuleBoxText(), QStringLiteral("書けないルール"));
    EXPECT_TRUE(dialog.GetRules().RuleExists("書けないルール"_sj));
}

TEST_F(RuleWizard, ARelationRuleOfTheSameNameIsNeitherListedNorReplaced)
{
    // The smallest file that counts as a relation rule: a name as the first child and no items.
    ASSERT_TRUE(WriteBytes(RuleFolder() + "/関連ルール.xml",
                           QStringLiteral("<ReplaceRule><RuleName>関連ルール</RuleName></ReplaceRule>").toUtf8()));
    Open();
    EXPECT_FALSE(dialog.GetRules().RuleExists("関連ルール"_sj));
    const auto before = FolderBytes(RuleFolder());
    WalkToSavePage();
    // The name is not among the reading rules, so no overwrite question comes; the writer itself
    // refuses, and the user gets the same message as for a failed write.
    script.Then(SaveAs(QStringLiteral("関連ルール")));
    dialog.NewRule();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(messages, QStringList {"読み込みルールを保存できませんでした。"});
    EXPECT_TRUE(host.saved.isEmpty());
    EXPECT_EQ(FolderBytes(RuleFolder()), before);
}

TEST_F(RuleWizard, TheImportDialogIsHiddenWhileTheWizardRunsModally)
{
    bool hiddenMeanwhile = false;
    // The first Show is the import dialog's own, so this step starts the wizard from its button.
    script.Then(ClickStep(IDC_CSVEX_NEW_RULE));
    script.Then([&](QDialog* d) {
        // Read while the wizard's first page is open, since afterwards the dialog is visible
        // again.
        hiddenMeanwhile = !dialog.isVisible();
        Click(d, IDCANCEL);
    });
    answers = {IDYES};
    // After the wizard the import dialog comes back: close it then.
    script.Then([](QDialog* d) { Click(d, IDOK); });
    dialog.DoModal();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(hiddenMeanwhile);
    // Import dialog, item list page, import dialog again: showing it a second time raises a new
    // Show event.
    EXPECT_EQ(script.shown.size(), 3) << script.shown.join('|').toStdString();
}

// The item list page on its own.
class ItemListPage : public RuleWizard {
protected:
    ReadingRule ThreeItems()
    {
        ReadingRule rule;
        for (const char* name : {"価格", "所在地", "間取り"}) {
            RuleItem item;
            item.name = CStringFromUtf8(name);
            rule.items.push_back(item);
        }
        // An order value and a slot tied by header text give the first item something to lose when
        // it is moved.
        rule.items[0].order = 7;
        rule.items[0].columns[2].column = kRuleHeaderColumns;
        rule.items[0].columns[2].headerText = "価格"_sj;
        return rule;
    }
    QStringList Names(const ReadingRule& rule)
    {
        QStringList names;
        for (const RuleItem& i : rule.items)
            names << ToQString(i.name);
        return names;
    }
    dlgThingSampleRuleMake page {nullptr};
};

TEST_F(ItemListPage, AddRenameDeleteAndMove)
{
    page.SetRule(ThreeItems());
    // A copy from before the moves, compared as a whole at the end.
    const RuleItem first = page.GetRule().items[0];
    // All clicks of the test happen in this one step; the name dialogs they open take the
    // following steps in turn, inside the clicks.
    script.Then([&](QDialog*) {
        // Added after the selection.
        page.SelectItem(1);
        // With 所在地 selected, 面積 goes in behind it at index 2 and 間取り moves to 3.
        Click(&page, IDC_RULE_MAKE_ADD);
        EXPECT_EQ(page.GetSelected(), 2);
        // A taken name, then an empty one.
        Click(&page, IDC_RULE_MAKE_ADD);
        Click(&page, IDC_RULE_MAKE_ADD);
        // Renamed to its own name or another's: refused.
        page.SelectItem(3);
        Click(&page, IDC_RULE_MAKE_EDIT);
        Click(&page, IDC_RULE_MAKE_EDIT);
        Click(&page, IDC_RULE_MAKE_EDIT);
        EXPECT_EQ(page.GetSelected(), 3);
        // The first item moved to the end keeps its slots and order value.
        page.SelectItem(0);
        // Four items allow three moves down from the top; the other two clicks must do nothing.
        // One move up then leaves 所在地, 面積, 価格, 構造.
        for (int i = 0; i < 5; ++i)
            Click(&page, IDC_RULE_MAKE_DOWN);
        EXPECT_EQ(page.GetSelected(), 3);
        Click(&page, IDC_RULE_MAKE_UP);
        EXPECT_EQ(page.GetSelected(), 2);
        // Deleted after OK only.
        page.SelectItem(0);
        // The first delete is answered with Cancel and keeps 所在地, the second with OK and removes
        // it.
        Click(&page, IDC_RULE_MAKE_DELETE);
        Click(&page, IDC_RULE_MAKE_DELETE);
        Click(&page, IDC_RULE_NEXT);
    });
    script.Then([](QDialog* d) {
        Item<QLineEdit>(d, IDC_ITEMNAME_EDIT)->setText(QStringLiteral("面積"));
        Click(d, IDOK);
    });
    script.Then([](QDialog* d) {
        Item<QLineEdit>(d, IDC_ITEMNAME_EDIT)->setText(QStringLiteral("価格"));
        Click(d, IDOK);
    });
    script.Then([](QDialog* d) {
        Item<QLineEdit>(d, IDC_ITEMNAME_EDIT)->clear();
        Click(d, IDOK);
        EXPECT_TRUE(d->isVisible()) << "an empty name keeps the dialog";
        Click(d, IDCANCEL);
    });
    script.Then([](QDialog* d) {
        EXPECT_EQ(Item<QLineEdit>(d, IDC_ITEMEDIT_EDIT)->text(), QStringLiteral("間取り"));
        Click(d, IDOK);
    });
    script.Then([](QDialog* d) {
        Item<QLineEdit>(d, IDC_ITEMEDIT_EDIT)->setText(QStringLiteral("価格"));
        Click(d, IDOK);
    });
    script.Then([](QDialog* d) {
        Item<QLineEdit>(d, IDC_ITEMEDIT_EDIT)->setText(QStringLiteral("構造"));
        Click(d, IDOK);
    });
    // Both answers go to the delete questions; the notices about names before them take none.
    answers = {IDCANCEL, IDOK};
    EXPECT_EQ(page.DoModal(), kPageNext);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(messages, (QStringList {"既に同じ項目名が存在します。項目名を変更してください。", "項目名を入力してください",
                                      "既に登録されている名称のため、変更できませんでした",
                                      "既に登録されている名称のため、変更できませんでした", "項目を削除しますか？",
                                      "項目を削除しますか？"}));
    EXPECT_EQ(captions.mid(0, 4), (QStringList {"項目追加", "項目追加", "項目編集", "項目編集"}));
    EXPECT_EQ(Names(page.GetRule()), (QStringList {"面積", "価格", "構造"}));
    EXPECT_EQ(page.GetRule().items[1], first);
}

TEST_F(ItemListPage, EnterAndEscapeCloseNoPage)
{
    dlgThingSampleRuleGuide guide(nullptr);
    dlgThingSampleRuleSave save(nullptr);
    for (QDialog* d : std::initializer_list<QDialog*> {&page, &guide, &save}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        script.Then([](QDialog* shown) {
            for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                // Sent straight to the page, as if no child widget had used the key. QDialog would
                // otherwise press the default button on Enter and reject on Escape.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(shown, &press);
            }
            EXPECT_TRUE(shown->isVisible());
            // Closed by hand with a code of its own, so that DoModal returning it shows that no
            // key ended the page first.
            shown->done(kPageBack);
        });
        EXPECT_EQ(static_cast<CRuleWizardDialog*>(d)->DoModal(), kPageBack);
        EXPECT_TRUE(messages.isEmpty());
    }
}

// The settings page on its own.
class SettingsPage : public RuleWizard {
protected:
    ReadingRule TwoItems()
    {
        ReadingRule rule;
        rule.name = "r"_sj;
        RuleItem price;
        price.name = "価格"_sj;
        price.columns[0].column = 1;
        price.columns[1].column = kRuleHeaderColumns;
        // Shorter than the caption 所在地, yet the preview finds 港区 through it, so a part of the
        // caption is enough to match.
        price.columns[1].headerText = "所在"_sj;
        RuleItem place;
        place.name = "所在地"_sj;
        rule.items = {price, place};
        return rule;
    }
    PropertyRecordTable Table()
    {
        // The first row is the header. Record 2 has a text without digits and an empty place.
        return {{"名前"_sj, "価格"_sj, "所在地"_sj}, {"A"_sj, "1001"_sj, "港区"_sj}, {"B"_sj, "abc"_sj, ""_sj}};
    }
    CdlgThingSampleCsvExSub page {nullptr};
};

TEST_F(SettingsPage, OpeningShowsTheFirstItemsSlotsAndTheRecord)
{
    // Table and rule are handed over before OnInitDialog, which fills the controls from them.
    page.SetTable(Table(), TRUE);
    // Index 5 lies beyond the two items, so the page falls back to the first.
    page.SetRule(TwoItems(), 5);
    page.OnInitDialog();
    EXPECT_EQ(Item<QComboBox>(&page, IDC_SUB_ITEM)->currentText(), QStringLiteral("価格"));
    EXPECT_EQ(Item<QLineEdit>(&page, kSubColumnBoxIds[0])->text(), QStringLiteral("[B列] 価格"));
    EXPECT_EQ(Item<QLineEdit>(&page, kSubColumnBoxIds[1])->text(), QStringLiteral("自動割り付け"));
    EXPECT_EQ(Item<QPushButton>(&page, IDC_SUB_SLOT_BUTTON + 1)->text(), QStringLiteral("解除"));
    EXPECT_EQ(Item<QPushButton>(&page, IDC_SUB_SLOT_BUTTON + 2)->text(), QStringLiteral("→設定"));
    // A slot tied to nothing has no value to replace or to follow with a unit, so both controls
    // stay disabled.
    EXPECT_FALSE(Item<QPushButton>(&page, IDC_SUB_REPLACE + 2)->isEnabled());
    EXPECT_FALSE(Item<QLineEdit>(&page, IDC_SUB_UNIT + 2)->isEnabled());
    EXPECT_TRUE(Item<QLineEdit>(&page, IDC_SUB_UNIT + 1)->isEnabled());
    auto* spin = Item<QSpinBox>(&page, IDC_SUB_RECORD_SPIN);
    EXPECT_EQ(spin->minimum(), 1);
    // Three rows less the header leave records 1 and 2.
    EXPECT_EQ(spin->maximum(), 2);
    // One space between the slots and five behind the second make up the same six as with a single
    // value in slot 1.
    EXPECT_EQ(page.PreviewText(), QStringLiteral("価格1001　港区") + Sp(5));

    // A typed record out of range falls back to the spinner's position.
    auto* record = Item<QLineEdit>(&page, IDC_SUB_RECORD);
    // Below the range, above it and not a number: the box takes the spinner's 1 back in all three
    // cases.
    for (const char* typed : {"0", "3", "x"}) {
        record->setText(QString::fromUtf8(typed));
        page.OnRecordEntered();
        EXPECT_EQ(record->text(), QStringLiteral("1")) << typed;
    }
    record->setText(QStringLiteral("2"));
    page.OnRecordEntered();
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(Item<QTreeWidget>(&page, IDC_SUB_COLUMNS)->topLevelItem(1)->text(1), QStringLiteral("abc"));

    // No record: the record box is greyed and no value shows.
    CdlgThingSampleCsvExSub empty(nullptr);
    // A table of just the header still lists its three columns, but there is no value to show
    // beside them.
    empty.SetTable({Table()[0]}, TRUE);
    empty.SetRule(TwoItems(), -1);
    empty.OnInitDialog();
    EXPECT_FALSE(Item<QLineEdit>(&empty, IDC_SUB_RECORD)->isEnabled());
    auto* columns = Item<QTreeWidget>(&empty, IDC_SUB_COLUMNS);
    ASSERT_EQ(columns->topLevelItemCount(), 3);
    EXPECT_EQ(columns->topLevelItem(2)->text(0), QStringLiteral("[C列] 所在地"));
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(columns->topLevelItem(c)->text(1).isEmpty());
    EXPECT_EQ(empty.PreviewText(), QStringLiteral("価格"));
}

TEST_F(SettingsPage, ThePreviewFollowsTheOutlinesSlotRule)
{
    struct Case {
        const char* label;
        std::vector<ReplacePair> pairs;
        const char* unit;
        int record;
        const char* shown;
    };
    // Record 2 has the price abc. ABC does not match it, a pair that is off is skipped, and of two
    // active matches the first one counts. A value replaced by nothing takes its unit and the
    // spaces with it.
    const Case cases[] = {
        {"case matters", {{1, "ABC"_sj, "x"_sj}}, "", 2, "価格abc　　　　　　"},
        {"first active pair", {{0, "abc"_sj, "no"_sj}, {1, "abc"_sj, "one"_sj}, {1, "abc"_sj, "two"_sj}}, "", 2,
         "価格one　　　　　　"},
        {"unit on a value", {}, "円", 1, "価格1001円　　　　　　"},
        {"no unit on nothing", {{1, "abc"_sj, ""_sj}}, "円", 2, "価格"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReadingRule rule = TwoItems();
        // The slot tied by header text is cleared so that its value cannot mix into the expected
        // text.
        rule.items[0].columns[1].Reset();
        for (size_t j = 0; j < c.pairs.size(); ++j)
            rule.items[0].columns[0].pairs[j] = c.pairs[j];
        rule.items[0].columns[0].unit = CStringFromUtf8(c.unit);
        page.SetTable(Table(), TRUE);
        page.SetRule(rule, 0);
        page.OnInitDialog();
        Item<QSpinBox>(&page, IDC_SUB_RECORD_SPIN)->setValue(c.record);
        EXPECT_EQ(page.PreviewText(), QString::fromUtf8(c.shown));
        // The same as the import dialog's outline of that record.
        ReadingRule one;
        one.items = {rule.items[0]};
        CString outline;
        OutlineOptions options;
        options.lineBreak = false;
        // The spinner counts records from 1 and the outline builder from 0.
        BuildOutlineText(one, Table(), c.record - 1, options, outline);
        // An item without a value is left out of the outline, while the preview still shows its
        // name.
        if (outline.IsEmpty())
            EXPECT_EQ(page.PreviewText(), QStringLiteral("価格"));
        else
            EXPECT_EQ(page.PreviewText() + " ", ToQString(outline)) << "as pasted";
    }
}

TEST_F(SettingsPage, SlotsUnitsRenamesAndCancel)
{
    page.SetTable(Table(), TRUE);
    page.SetRule(TwoItems(), -1);
    script.Then([&](QDialog*) {
        // "→設定" with no column chosen.
        Click(&page, IDC_SUB_SLOT_BUTTON + 2);
        // Untying the header slot empties it.
        Click(&page, IDC_SUB_SLOT_BUTTON + 1);
        EXPECT_TRUE(Item<QLineEdit>(&page, kSubColumnBoxIds[1])->text().isEmpty());
        EXPECT_FALSE(Item<QLineEdit>(&page, IDC_SUB_UNIT + 1)->isEnabled());
        // Enter in a unit box commits it and closes nothing.
        auto* unit = Item<QLineEdit>(&page, IDC_SUB_UNIT);
        // The unit box has the focus and the key goes to it directly, as when a user types there.
        unit->setFocus();
        unit->setText(QStringLiteral("万円"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(unit, &enter);
        EXPECT_TRUE(page.isVisible());
        EXPECT_EQ(page.GetRule().items[0].columns[0].unit, "万円"_sj);
        EXPECT_EQ(page.PreviewText(), QStringLiteral("価格1001万円") + Sp(6));
        // Renames: another item's name refused, empty put back, a new one kept.
        auto* box = Item<QComboBox>(&page, IDC_SUB_ITEM);
        // Three attempts in one go: the taken name brings a message, the empty one is put back
        // silently, and the last is kept.
        for (const char* typed : {"所在地", "", "販売価格"}) {
            box->setEditText(QString::fromUtf8(typed));
            page.CommitItemName();
        }
        // The list entry has to follow the rename too, and stay the selected one.
        EXPECT_EQ(box->itemText(0), QStringLiteral("販売価格"));
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_EQ(page.PreviewText(), QStringLiteral("販売価格1001万円") + Sp(6));
        // Replacement on a name that is no item.
        box->setEditText(QStringLiteral("無い項目"));
        Click(&page, IDC_SUB_REPLACE);
        box->setEditText(QStringLiteral("販売価格"));
        // Changed: cancel asks, No stays, Yes ends.
        Click(&page, IDCANCEL);
        EXPECT_TRUE(page.isVisible());
        Click(&page, IDCANCEL);
    });
    answers = {IDNO, IDYES};
    EXPECT_EQ(page.DoModal(), kPageCancelled);
    EXPECT_TRUE(script.Done());
    // Untying a slot, committing the unit and the two accepted or restored names add no message,
    // so five remain.
    EXPECT_EQ(messages, (QStringList {"設定したいCSVの列を選択してください", "同じ項目が存在します。",
                                      "表示されている項目は登録されていません",
                                      "読み込みルール作成を終了してもよろしいでしょうか？",
                                      "読み込みルール作成を終了してもよろしいでしょうか？"}));
    EXPECT_EQ(captions[0], QStringLiteral("ルール・項目の設定"));
    // The replacement notice has its own caption, unlike the page's other messages.
    EXPECT_EQ(captions[2], QStringLiteral("列内の文字を置換"));
    EXPECT_EQ(page.GetRule().items[1].name, "所在地"_sj);
}

TEST_F(SettingsPage, HiddenOrderAddAndDeleteHandlers)
{
    ReadingRule rule = TwoItems();
    // Different order values show whether the number moves along with its item or stays with the
    // position.
    rule.items[0].order = 4;
    rule.items[1].order = 9;
    page.SetTable(Table(), TRUE);
    page.SetRule(rule, -1);
    // The page is not shown; its handlers are called directly, and the dialogs they open still
    // take steps from the script.
    page.OnInitDialog();
    // Order: the second item up, then OK; a Cancel after changes nothing.
    script.Then([](QDialog* d) {
        auto* list = Item<QListWidget>(d, IDC_SORT_LIST);
        Click(d, IDC_SORT_UP);   // nothing chosen
        list->setCurrentRow(1);
        Click(d, IDC_SORT_UP);
        Click(d, IDC_SORT_UP);   // already first
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("所在地"));
        Click(d, IDOK);
    });
    script.Then([](QDialog* d) {
        Item<QListWidget>(d, IDC_SORT_LIST)->setCurrentRow(0);
        Click(d, IDC_SORT_DOWN);
        Click(d, IDCANCEL);
    });
    // The first call takes the step that ends with OK, the second the one that ends with Cancel.
    page.OnOrder();
    page.OnOrder();
    ASSERT_EQ(page.GetRule().items.size(), 2u);
    EXPECT_EQ(page.GetRule().items[0].name, "所在地"_sj);
    EXPECT_EQ(page.GetRule().items[0].order, 9) << "the order value stays";
    // The price item now comes second and still has its tie to column B.
    EXPECT_EQ(page.GetRule().items[1].columns[0].column, 1);
    EXPECT_EQ(Item<QComboBox>(&page, IDC_SUB_ITEM)->itemText(0), QStringLiteral("所在地"));

    // Add refuses a taken name; delete needs more than one item.
    script.Then([](QDialog* d) {
        Item<QLineEdit>(d, IDC_ITEMNAME_EDIT)->setText(QStringLiteral("価格"));
        Click(d, IDOK);
    });
    page.OnAddItem();
    EXPECT_EQ(messages.value(0), QStringLiteral("既に同じ項目名が存在します。項目名を変更してください。"));
    // Taken by the first deletion. The second finds a single item left and returns without a
    // question, so the messages stay at two.
    answers = {IDOK};
    page.OnDeleteItem();
    ASSERT_EQ(page.GetRule().items.size(), 1u);
    page.OnDeleteItem();
    EXPECT_EQ(page.GetRule().items.size(), 1u);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(script.Done());
}

TEST_F(SettingsPage, HiddenRuleFileAndGuideHandlers)
{
    class FolderHost : public RecordingHost {
    public:
        // The export folder is kept in memory, so the page can read back what it stored.
        CString GetRuleExportFolder() override { return exportFolder; }
        void SetRuleExportFolder(const CString& path) override { exportFolder = path; }
        CString exportFolder;
    } folders;
    QString chosen;
    std::vector<FileDialogCall> calls;
    // The chosen path is read at the time of the call, so changing the variable steers the next
    // dialog; an empty path stands for a cancelled one.
    SetFileDialogHook([&](const FileDialogCall& call, CString& out) {
        calls.push_back(call);
        out = FromQString(chosen);
        return !chosen.isEmpty();
    });
    QString opened;
    SetShellOpenHook([&](const CString& target) {
        opened = ToQString(target);
        return TRUE;
    });
    page.SetHost(&folders);
    page.SetTable(Table(), TRUE);
    page.SetRule(TwoItems(), -1);
    page.OnInitDialog();

    // 出力: a name is needed; the file goes into the chosen folder, asked
    // about when it is there already.
    page.SetRuleNameText(""_sj);
    page.OnRuleOut();
    // The missing name is reported before the user is asked for a folder.
    EXPECT_TRUE(calls.empty());
    const QString out = m_root.filePath("出力先");
    QDir().mkpath(out);
    chosen = out;
    page.SetRuleNameText("出力ルール"_sj);
    page.OnRuleOut();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(ToQString(calls[0].title), QStringLiteral("ルール保存"));
    const QString file = out + "/出力ルール.xml";
    EXPECT_TRUE(XmllintAccepts(file));
    const QByteArray first = ReadBytes(file);
    // The target exists now, so the question comes; after No the bytes must be those of the first
    // export.
    answers = {IDNO};
    page.OnRuleOut();
    EXPECT_EQ(ReadBytes(file), first);
    EXPECT_EQ(messages, (QStringList {"ルール名を記入してください", "ルールが出力されました。",
                                      "既にファイルが存在します。上書きしますか？"}));

    // 入力: a rule file replaces the edited rule; any other file changes nothing.
    ReadingRule other;
    other.name = "他"_sj;
    // With FALSE as second argument the rule goes to this path and not into the rule folder.
    other.path = FromQString(m_root.filePath("他.xml"));
    RuleItem item;
    item.name = "面積"_sj;
    other.items = {item};
    ASSERT_TRUE(WriteRuleFile(other, FALSE));
    // Well-formed XML, so it has to be refused for its content and not by the parser.
    ASSERT_TRUE(WriteBytes(m_root.filePath("not-a-rule.xml"), "<html/>"));
    messages.clear();
    chosen = m_root.filePath("not-a-rule.xml");
    page.OnRuleIn();
    EXPECT_EQ(page.GetRule().items.size(), 2u);
    EXPECT_EQ(messages.size(), 1);
    chosen = m_root.filePath("他.xml");
    page.OnRuleIn();
    ASSERT_EQ(page.GetRule().items.size(), 1u);
    EXPECT_EQ(Item<QComboBox>(&page, IDC_SUB_ITEM)->currentText(), QStringLiteral("面積"));

    // 使い方をみる: the page below the installation folder.
    HKEY key = nullptr;
    // The help page's path is built from the installation folder in the registry, so the value is
    // put there first.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Directories", KEY_WRITE,
                             &key),
              ERROR_SUCCESS);
    const char dir[] = "/opt/brinkelt";
    // sizeof counts the terminating zero, which a REG_SZ value includes in its length.
    RegSetValueEx(key, "InstallDir", REG_SZ, reinterpret_cast<const BYTE*>(dir), sizeof(dir));
    RegCloseKey(key);
    page.OnHowTo();
    EXPECT_EQ(opened, QStringLiteral("/opt/brinkelt/help/ruleguide/ruleguide.html"));
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Directories", 0, KEY_WRITE, &key) ==
        ERROR_SUCCESS) {
        // The value is removed again so that later tests do not find an installation folder.
        RegDeleteValue(key, "InstallDir");
        RegCloseKey(key);
    }
    // Both hooks refer to local variables of this test and must be gone before it returns.
    SetFileDialogHook(nullptr);
    SetShellOpenHook(nullptr);
}

TEST_F(RuleWizard, ReplacementLinesOnOk)
{
    struct Line {
        bool checked;
        const char* a;
        const char* b;
    };
    struct Case {
        const char* label;
        std::vector<Line> lines;
        bool refused;
        // Compared from the first line on; it stays empty for refused cases.
        std::vector<ReplacePair> stored;   // the first lines after OK
    };
    // Two ticked lines with the same A are refused, even if that A is empty, as long as B has a
    // text. A ticked line with both texts empty is stored as unticked instead.
    const Case cases[] = {
        {"two checked empty A are duplicates", {{true, "", "x"}, {true, "", "y"}}, true, {}},
        {"checked duplicates", {{true, "1", "売主"}, {false, "", ""}, {true, "1", "代理"}}, true, {}},
        {"an unchecked duplicate is fine", {{true, "1", "売主"}, {false, "1", "代理"}}, false,
         {{1, "1"_sj, "売主"_sj}, {0, "1"_sj, "代理"_sj}}},
        {"an empty checked line is unchecked", {{true, "", ""}, {true, "2", "媒介"}}, false,
         {{0, ""_sj, ""_sj}, {1, "2"_sj, "媒介"_sj}}},
        {"an unchecked line keeps its texts", {{false, "3", "仲介"}}, false, {{0, "3"_sj, "仲介"_sj}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        messages.clear();
        RuleColumn slot;
        slot.column = 0;
        slot.pairs[12] = {1, "z"_sj, "last"_sj};
        const RuleColumn before = slot;
        CdlgThingSampleCsvExReplace replace(nullptr);
        // The dialog gets the slot's address and writes to it on OK, so the slot has to outlive
        // it; a refused or cancelled dialog must leave it as it was.
        replace.SetColumn(&slot);
        bool stayed = false;
        script.Then([&](QDialog* d) {
            for (size_t j = 0; j < c.lines.size(); ++j) {
                // Ticking comes before typing, because the text fields are enabled by it; the next
                // check relies on that.
                Item<QCheckBox>(d, IDC_REPLACE_CHECK + int(j))->setChecked(c.lines[j].checked);
                EXPECT_EQ(Item<QLineEdit>(d, IDC_REPLACE_A + int(j))->isEnabled(), c.lines[j].checked);
                Item<QLineEdit>(d, IDC_REPLACE_A + int(j))->setText(QString::fromUtf8(c.lines[j].a));
                Item<QLineEdit>(d, IDC_REPLACE_B + int(j))->setText(QString::fromUtf8(c.lines[j].b));
            }
            Click(d, IDOK);
            // Noted inside the step: after a refusal the dialog is still open and has to be
            // cancelled, or DoModal would not return.
            stayed = d->isVisible();
            if (stayed)
                Click(d, IDCANCEL);
        });
        const int result = replace.DoModal();
        EXPECT_EQ(stayed, c.refused);
        if (c.refused) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(messages, QStringList {"置換元に重複する文字が存在します。"});
            EXPECT_EQ(slot, before);
            continue;
        }
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(messages.isEmpty());
        for (size_t j = 0; j < c.stored.size(); ++j)
            EXPECT_EQ(slot.pairs[j], c.stored[j]) << j;
        EXPECT_EQ(slot.pairs[12], before.pairs[12]);
    }
}

} // namespace
