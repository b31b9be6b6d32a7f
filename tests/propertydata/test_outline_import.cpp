// The property-list import dialog offscreen: the record list and its column
// titles, the options kept in the registry, the rule box with delete,
// import and export, the preview and the paste through its host.
#include "PropertyDataTestSupport.h"

#include "DialogTestSupport.h"
#include "platform/system/Registry.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "propertydata/CdlgThingSampleCsvExMain.h"
#include "propertydata/ThingSampleDialogs.h"
#include "resources/OutlineIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Records what the dialog tells its host, so a test can check which texts and file names arrived
// and how often. It accepts each paste, so the dialog in these tests takes the path of a
// successful one.
class FakeHost : public COutlineHost {
public:
    BOOL PasteOutlineText(const CString& text, int offset) override
    {
        pasted.emplace_back(text, offset);
        return TRUE;
    }
    void RuleFileSaved(const CString& name) override { saved.push_back(name); }
    void RuleFileDeleted(const CString& name) override
    {
        deleted.push_back(name);
        // The disk is checked during the call itself. A check after the click would also pass if
        // the host were told first and the file removed afterwards.
        fileGoneWhenTold = !QFile::exists(ToQString(GetRuleFolder() + name));
    }
    std::vector<std::pair<CString, int>> pasted;
    std::vector<CString> saved;
    std::vector<CString> deleted;
    // Starts false, so a test that expects true also fails when RuleFileDeleted is never called.
    bool fileGoneWhenTold = false;
};

QString Utf8(const CString& s)
{
    return ToQString(s);
}

// Gives each test a fresh dialog over a fake host, with message boxes and file dialogs answered by
// hooks instead of a user. A test sets answer, nextFile or onMessage before the click that needs
// them, then reads messages, fileCalls and host.
class OutlineImport : public CommonDataFolderTest {
protected:
    void SetUp() override
    {
        CommonDataFolderTest::SetUp();
        // Options saved by an earlier test would otherwise be read back as this test's starting
        // state, and the defaults could not be checked.
        QFile::remove(ToQString(RegistryFileOf(HKEY_CURRENT_USER)));
        // The text is stored before onMessage runs, so the callback can look at messages.last() to
        // see which box is open.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            if (onMessage)
                onMessage();
            // An answer of 0 means the test chose none, and the box then gets the default for its
            // type.
            return answer ? answer : DefaultMessageBoxAnswer(call.type);
        });
        // The call is recorded even when nextFile is empty. An empty nextFile plays a cancelled
        // dialog: the hook returns false and leaves chosen alone.
        SetFileDialogHook([this](const FileDialogCall& call, CString& chosen) {
            fileCalls.push_back(call);
            if (nextFile.isEmpty())
                return false;
            chosen = FromQString(nextFile);
            return true;
        });
        CopyOurRules();
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they have to go before it is destroyed; a later
        // message box would otherwise call into a dead object.
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
        CommonDataFolderTest::TearDown();
    }
    // Puts the starter rules into the test's own folder, where tests can add and delete rules
    // without touching the source tree. QFile::copy does not overwrite, so a file already at the
    // target fails the assertion.
    void CopyOurRules()
    {
        const QDir ours(QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata/表示ルール"));
        QDir().mkpath(m_root.filePath("表示ルール"));
        for (const QString& name : ours.entryList({"*.xml"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(ours.filePath(name), m_root.filePath("表示ルール/" + name)));
    }
    // Writes the bytes unchanged and reads them into the dialog, but leaves OnInitDialog to the
    // caller, who may first set a rule name. A failed ASSERT here ends only this helper, and the
    // calling test goes on.
    void WriteList(const QString& name, const QByteArray& sjis)
    {
        ASSERT_TRUE(WriteBytes(m_root.filePath(name), sjis));
        dialog.SetFilePath(FromQString(m_root.filePath(name)));
        ASSERT_TRUE(dialog.ReadCsvFile());
    }
    QStringList RuleBox()
    {
        QStringList names;
        auto* box = FindItem<QComboBox>(dialog, IDC_CSVEX_RULE);
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    }
    // Answers the next modal dialog of ours that opens with act.
    void AnswerModal(std::function<void(QWidget*)> act)
    {
        // The zero timer fires in the event loop that the modal dialog runs, so it must be queued
        // before that dialog opens. act is captured by copy because AnswerModal has returned by
        // then.
        QTimer::singleShot(0, [act] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_TRUE(modal);
            act(modal);
        });
    }

    // Declared before dialog, which keeps its address: members are destroyed in reverse order, so
    // the host outlives the dialog.
    FakeHost host;
    CdlgThingSampleCsvExMain dialog{nullptr, &host};
    QStringList messages;
    // Button id returned for the message boxes that follow; it stays in force until the test
    // changes it.
    int answer = 0;
    std::function<void()> onMessage;
    std::vector<FileDialogCall> fileCalls;
    QString nextFile;
};

// One heading line and ten records. Record i has the price 1000 + i, so the first reads
// 物件1,1001,市1 and the last 物件10,1010,市10, which lets a test tell from a value which record was
// used.
QByteArray ElevenLines()
{
    QByteArray csv = Sjis("名前,価格,所在地\r\n");
    for (int i = 1; i <= 10; ++i)
        csv += Sjis(QStringLiteral("物件%1,%2,市%1\r\n").arg(i).arg(1000 + i).toUtf8().constData());
    return csv;
}

} // namespace

TEST_F(OutlineImport, ElevenLinesWithNamesGiveTenTitledRecords)
{
    // The list is read before OnInitDialog, which then fills the table and the file name from it.
    WriteList("list.csv", ElevenLines());
    dialog.OnInitDialog();
    auto* list = FindItem<QTableView>(dialog, IDC_CSVEX_LIST);
    auto* header = FindItem<QCheckBox>(dialog, IDC_CSVEX_HEADER);
    ASSERT_TRUE(header->isChecked());
    QAbstractItemModel* model = list->model();
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->columnCount(), 4) << "the number column and the list's three";
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("[A列] 名前"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("[C列] 所在地"));
    // Column 0 counts from 1, so row 0 shows "1", and the list's own columns start at model column
    // 1.
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("1"));
    EXPECT_EQ(model->data(model->index(9, 1)).toString(), QStringLiteral("物件10"));
    EXPECT_EQ(dialog.GetCurrentRecord(), 0);
    EXPECT_EQ(FindItem<QLabel>(dialog, IDC_CSVEX_FILENAME)->text(), QStringLiteral("list.csv"));
    // Unticking the box turns the heading line into the first record: ten rows become eleven and
    // the titles keep only their letters. The model pointer fetched earlier is used again, so the
    // dialog has to update that model in place.
    header->click();
    EXPECT_EQ(model->rowCount(), 11);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("[A列] "));
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("名前"));
}

// A longer line further down widens the list to its own last column.
TEST_F(OutlineImport, TheListIsAsWideAsItsWidestLine)
{
    QByteArray csv = Sjis("名前\r\n短い\r\n");
    // Builds 27 fields: the first is a word and the other 26 are "x". The last has index 26, which
    // is column AA, and the number column in front makes 28 model columns.
    for (int i = 0; i < 27; ++i)
        csv += i ? ",x" : "長い";
    WriteList("wide.csv", csv + "\r\n");
    dialog.OnInitDialog();
    QAbstractItemModel* model = FindItem<QTableView>(dialog, IDC_CSVEX_LIST)->model();
    EXPECT_EQ(model->columnCount(), 28);
    // The first line has a single field, so this column has a letter but no name after it.
    EXPECT_EQ(model->headerData(27, Qt::Horizontal).toString(), QStringLiteral("[AA列] "));
    EXPECT_EQ(model->data(model->index(0, 27)).toString(), QString()) << "past the short line";
    EXPECT_EQ(model->data(model->index(1, 27)).toString(), QStringLiteral("x"));
}

TEST_F(OutlineImport, WithoutRegistryKeyTheDefaultsStandAndClosingWritesThem)
{
    WriteList("list.csv", ElevenLines());
    dialog.OnInitDialog();
    EXPECT_TRUE(FindItem<QCheckBox>(dialog, IDC_CSVEX_HEADER)->isChecked());
    EXPECT_TRUE(FindItem<QCheckBox>(dialog, IDC_CSVEX_BREAK)->isChecked());
    EXPECT_FALSE(FindItem<QCheckBox>(dialog, IDC_CSVEX_NONVALUE)->isChecked());
    HKEY key = nullptr;
    // Showing the dialog must not create the key. It is still missing here and appears only after
    // the click on OK below.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kCsvExKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    FindItem<QCheckBox>(dialog, IDC_CSVEX_HEADER)->click();
    FindItem<QPushButton>(dialog, IDOK)->click();
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kCsvExKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const auto& [name, expected] : {std::pair{"HEADER_CHECK", 0u}, {"BREAK_CHECK", 1u}, {"NONVALUE_CHECK", 0u}}) {
        // The value starts at 9, which no option uses, so a query that wrote nothing cannot pass
        // for a stored 0 or 1.
        DWORD value = 9, type = 0, size = sizeof(value);
        EXPECT_EQ(RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS) << name;
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_EQ(value, expected) << name;
    }
    RegCloseKey(key);
    // A second dialog has no state in common with the first except the registry, so the unticked
    // heading box can only come from there.
    CdlgThingSampleCsvExMain again(nullptr, &host);
    again.SetFilePath(FromQString(m_root.filePath("list.csv")));
    ASSERT_TRUE(again.ReadCsvFile());
    again.OnInitDialog();
    EXPECT_FALSE(FindItem<QCheckBox>(again, IDC_CSVEX_HEADER)->isChecked()) << "read back";
}

TEST_F(OutlineImport, TheRuleBoxListsReferenceRulesFirstAndPreviewsTheChosenRecord)
{
    // The RuleName inside is x, yet the box is expected to show あ私のルール: the listed name comes from
    // the file name. ColumnIndex1 of 0 points at the list's first column.
    ASSERT_TRUE(WriteBytes(m_root.filePath("表示ルール/あ私のルール.xml"),
                           "<Rule><RuleName>x</RuleName><ItemName1>◆名／<ColumnIndex1>0</ColumnIndex1></ItemName1></Rule>"));
    // This XML ends before its tags are closed. Such a file is left out of the box and does not
    // stop the other rules from loading.
    ASSERT_TRUE(WriteBytes(m_root.filePath("表示ルール/壊れた.xml"), "<Rule><RuleName>"));
    WriteList("list.csv", ElevenLines());
    dialog.OnInitDialog();
    EXPECT_EQ(RuleBox(), (QStringList{"参考ルール1（売買戸建）", "参考ルール2（売買マンション）", "参考ルール3（売買土地）",
                                      "自動作成", "あ私のルール"}));
    EXPECT_EQ(FindItem<QComboBox>(dialog, IDC_CSVEX_RULE)->currentText(), QStringLiteral("参考ルール1（売買戸建）"));
    // A reference rule cannot be deleted, so the button is off until a rule of the user's own is
    // chosen at index 4.
    EXPECT_FALSE(FindItem<QPushButton>(dialog, IDC_CSVEX_DELETE_RULE)->isEnabled());
    FindItem<QComboBox>(dialog, IDC_CSVEX_RULE)->setCurrentIndex(4);
    EXPECT_TRUE(FindItem<QPushButton>(dialog, IDC_CSVEX_DELETE_RULE)->isEnabled());
    auto* preview = FindItem<QPlainTextEdit>(dialog, IDC_CSVEX_PREVIEW);
    // An item is padded with full-width spaces to seven places: one value is followed by six
    // spaces. The text edit reports its line break as a plain "\n".
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("◆名／物件1　　　　　　\n"));
    dialog.SelectRecord(1);
    EXPECT_EQ(dialog.GetCurrentRecord(), 1);
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("◆名／物件2　　　　　　\n"));
    FindItem<QCheckBox>(dialog, IDC_CSVEX_HEADER)->click();
    // Record 1 was selected before the click. With the heading line counted as a record, index 1
    // would be 物件1, so seeing 名前 shows that the selection went back to record 0.
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("◆名／名前　　　　　　\n"));
}

TEST_F(OutlineImport, PastesStepFiftyUnitsAndEachSaysSo)
{
    WriteList("list.csv", ElevenLines());
    // Set before OnInitDialog, so the dialog opens with this rule instead of the first in the box.
    dialog.SetRuleName("自動作成"_sj);
    dialog.OnInitDialog();
    for (int i = 0; i < 3; ++i)
        FindItem<QPushButton>(dialog, IDC_CSVEX_PASTE)->click();
    ASSERT_EQ(host.pasted.size(), 3u);
    // The dialog itself counts the offset: paste number n goes to 50 * (n - 1), so repeated pastes
    // do not land on top of each other.
    EXPECT_EQ(host.pasted[0].second, 0);
    EXPECT_EQ(host.pasted[1].second, 50);
    EXPECT_EQ(host.pasted[2].second, 100);
    // The automatic rule knows the headings 価格 and 所在地 but not 名前, so the name is missing from the
    // text. It also adds 万円 to the bare number 1001, and lines end in "\r\n" here, unlike in the
    // preview.
    EXPECT_EQ(host.pasted[0].first, "◆価格／1001万円　　　　　　\r\n◆所在地／市1　　　　　　\r\n"_sj);
    // Only this text is counted, so other notes the dialog may show do not disturb the check.
    EXPECT_EQ(messages.count(QStringLiteral("物件概要をチラシ作成画面に貼り付けました。")), 3);
}

TEST_F(OutlineImport, DeletingTheLastRuleSelectsTheFirstAndTellsOnlyOnceTheFileIsGone)
{
    for (const char* name : {"私のルールA", "私のルールB"})
        ASSERT_TRUE(WriteBytes(m_root.filePath(QStringLiteral("表示ルール/%1.xml").arg(QString::fromUtf8(name))),
                               "<Rule><RuleName>x</RuleName></Rule>"));
    WriteList("list.csv", ElevenLines());
    dialog.SetRuleName("私のルールB"_sj);
    dialog.OnInitDialog();
    auto* box = FindItem<QComboBox>(dialog, IDC_CSVEX_RULE);
    // The test depends on the deleted rule being last, where no following entry could take over
    // the selection.
    ASSERT_EQ(box->currentIndex(), box->count() - 1);
    // Confirms the question asked before deletion, and stays set for the second deletion below.
    answer = IDOK;
    FindItem<QPushButton>(dialog, IDC_CSVEX_DELETE_RULE)->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("読み込みルール「私のルールB」を削除します。")));
    EXPECT_FALSE(QFile::exists(m_root.filePath("表示ルール/私のルールB.xml")));
    ASSERT_EQ(host.deleted.size(), 1u);
    // The host gets the bare file name with its extension and no folder, which is why FakeHost
    // adds the rule folder itself.
    EXPECT_EQ(host.deleted[0], "私のルールB.xml"_sj);
    EXPECT_TRUE(host.fileGoneWhenTold);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(dialog.GetRuleName(), "参考ルール1（売買戸建）"_sj);
    EXPECT_FALSE(RuleBox().contains("私のルールB"));

    // A file that cannot be removed keeps its rule, and nobody is told.
    box->setCurrentIndex(box->findText("私のルールA"));
    const QString folder = m_root.filePath("表示ルール");
    // On POSIX systems removing a file needs write permission on its folder, not on the file, so
    // the folder is made read-only.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    messages.clear();
    FindItem<QPushButton>(dialog, IDC_CSVEX_DELETE_RULE)->click();
    // Restored before any assertion can leave the test, so that the folder can be cleaned up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A superuser can remove the file despite the permissions. The deletion then succeeds, and the
    // checks for a failed one do not apply.
    if (QFile::exists(m_root.filePath("表示ルール/私のルールA.xml"))) {
        // The confirmation comes first and the failure second. The host's count stays at the one
        // deletion made above.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[1], QStringLiteral("削除できませんでした。"));
        EXPECT_EQ(host.deleted.size(), 1u);
        EXPECT_TRUE(RuleBox().contains("私のルールA"));
    }
}

TEST_F(OutlineImport, ImportingANameOfAReferenceRuleAsksForAnotherName)
{
    WriteList("list.csv", ElevenLines());
    dialog.OnInitDialog();
    const QString source = m_root.filePath("in/参考ルール2（売買マンション）.xml");
    // The same content under the same name as an installed reference rule, but in another folder,
    // so only the name clashes.
    ASSERT_TRUE(WriteBytes(source, ReadBytes(m_root.filePath("表示ルール/参考ルール2（売買マンション）.xml"))));
    nextFile = source;
    // Runs inside the message hook, before the box returns. That is the moment to queue the
    // answer, because the rename dialog opens only after the "name exists" box has closed. Other
    // messages are passed over.
    onMessage = [this] {
        if (messages.last() != QStringLiteral("既に存在するルール名です。"))
            return;
        AnswerModal([this](QWidget* modal) {
            ASSERT_EQ(modal->windowTitle(), QStringLiteral("読込ルールの名称変更"));
            auto* name = qobject_cast<QLineEdit*>(GetDlgItem(modal, IDC_RULE_INPORT_NAME));
            // The clashing name is offered as the starting text, so the user can alter it instead
            // of typing a new one.
            EXPECT_EQ(name->text(), QStringLiteral("参考ルール2（売買マンション）"));
            name->setText(QStringLiteral("うちのマンション"));
            qobject_cast<QPushButton*>(GetDlgItem(modal, IDOK))->click();
        });
    };
    FindItem<QPushButton>(dialog, IDC_CSVEX_IMPORT_RULE)->click();
    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(fileCalls[0].defaultExtension, "xml");
    EXPECT_EQ(messages.count(QStringLiteral("既に存在するルール名です。")), 1);
    EXPECT_TRUE(QFile::exists(m_root.filePath("表示ルール/うちのマンション.xml")));
    // The imported rule goes to the end of the box, becomes the current rule and is reported to
    // the host under its new file name.
    EXPECT_EQ(RuleBox().last(), QStringLiteral("うちのマンション"));
    EXPECT_EQ(dialog.GetRuleName(), "うちのマンション"_sj);
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.saved[0], "うちのマンション.xml"_sj);
    ReadingRule imported;
    ASSERT_TRUE(dialog.GetRules().GetRule("うちのマンション"_sj, imported));
    // Finding the rule by its new name with items in it shows that its content was loaded too, and
    // not only its file copied.
    EXPECT_FALSE(imported.items.empty());
}

TEST_F(OutlineImport, AFileThatIsNoRuleAddsNothingAndSaysSo)
{
    WriteList("list.csv", ElevenLines());
    dialog.OnInitDialog();
    const QStringList before = RuleBox();
    // Well-formed XML with the wrong root element, so the refusal comes from the content and not
    // from a parse error.
    ASSERT_TRUE(WriteBytes(m_root.filePath("in/notes.xml"), "<Notes>hello</Notes>"));
    nextFile = m_root.filePath("in/notes.xml");
    FindItem<QPushButton>(dialog, IDC_CSVEX_IMPORT_RULE)->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(RuleBox(), before);
    EXPECT_FALSE(QFile::exists(m_root.filePath("表示ルール/notes.xml")));
    EXPECT_TRUE(host.saved.empty());
}

TEST_F(OutlineImport, AnExportedRuleIsWellFormedAndAsksBeforeReplacing)
{
    WriteList("list.csv", ElevenLines());
    dialog.OnInitDialog();
    const QString folder = m_root.filePath("out");
    QDir().mkpath(folder);
    // The hook hands back a folder here, not a file. The dialog adds the current rule's name and
    // .xml to it.
    nextFile = folder;
    FindItem<QPushButton>(dialog, IDC_CSVEX_EXPORT_RULE)->click();
    const QString target = folder + "/参考ルール1（売買戸建）.xml";
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_TRUE(XmllintAccepts(target));
    EXPECT_EQ(messages, QStringList{"ルールが出力されました。"});
    EXPECT_EQ(fileCalls[0].title, "ルール保存"_sj);
    // Known content in place of the first export, so the test can tell after answering No whether
    // the file was written again.
    ASSERT_TRUE(WriteBytes(target, "old"));
    messages.clear();
    answer = IDNO;
    FindItem<QPushButton>(dialog, IDC_CSVEX_EXPORT_RULE)->click();
    EXPECT_EQ(messages, QStringList{"既にファイルが存在します。上書きしますか？"});
    EXPECT_EQ(ReadBytes(target), "old");
}

TEST(OutlineImportHelpers, NamesPathsAndColumnLetters)
{
    const struct {
        int column;
        const char* letters;
    } columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}};
    for (const auto& c : columns)
        EXPECT_EQ(ColumnLetters(c.column), c.letters) << c.column;

    // Only the last extension of the file name decides, in either case of letters. A .csv in a
    // folder name or before another extension does not count.
    const struct {
        const char* path;
        bool csv;
    } lists[] = {{"/a/list.csv", true}, {"/a/LIST.CSV", true}, {"/a/list.xlsx", false},
                 {"/a.csv/list", false}, {"/a/list", false}, {"/a/list.csv.xls", false}};
    for (const auto& c : lists)
        EXPECT_EQ(IsCsvListPath(c.path), c.csv) << c.path;

    // A name longer than 60 bytes is cut to 60 and gets three dots; a short one comes back whole
    // and without its folder.
    const std::string seventy(70, 'a');
    EXPECT_EQ(ListFileNameForDisplay(("/x/" + seventy).c_str()).str(), std::string(60, 'a') + "...");
    // 59 single bytes and then a double-byte character: the character does
    // not fit whole and is left out.
    const CString wide = CString(("/x/" + std::string(59, 'b')).c_str()) + "漢字"_sj;
    // The next character would take the name to 61 bytes. Half of it would be a broken character,
    // so the cut falls at 59.
    EXPECT_EQ(ListFileNameForDisplay(wide).str(), std::string(59, 'b') + "...");
    EXPECT_EQ(ListFileNameForDisplay("/x/short.csv"), "short.csv");

    // 表 ends in the byte 0x5C in code page 932, the same value as a backslash. A check that went
    // byte by byte would refuse 表示, so the name has to be read by whole characters.
    const struct {
        const char* name;
        bool refused;
    } names[] = {{"", true},  {"良い名前", false}, {"a/b", true}, {"a\\b", true}, {"a:b", true}, {"a*b", true},
                 {"a?b", true}, {"a\"b", true},     {"a<b", true}, {"a>b", true},  {"a|b", true}, {"表示", false}};
    // An empty result means the name is accepted; otherwise the result is the message to show.
    for (const auto& c : names)
        EXPECT_EQ(!CheckRuleName(CStringFromUtf8(c.name)).IsEmpty(), c.refused) << c.name;
    EXPECT_EQ(CheckRuleName("a|b").str(), CStringFromUtf8("ルール名に使えない文字が含まれています。ルール名を変更してください。\n"
                                                          "使えない文字：\\ / : * ? \" < > |")
                                              .str());
}

TEST_F(OutlineImport, OurSampleListsReadThroughEveryRuleOfTheStarterSet)
{
    const QString folder = QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata/物件情報CSV/");
    for (const char* name : {"物件一覧サンプル.csv", "物件一覧サンプル.xlsx"}) {
        SCOPED_TRACE(name);
        const CString path = FromQString(folder + QString::fromUtf8(name));
        CdlgThingSampleCsvExMain d(nullptr, &host);
        d.SetFilePath(path);
        // The extension picks the reader. The same expectations then hold for both files, so the
        // workbook must give the same records as the text list.
        ASSERT_TRUE(IsCsvListPath(path) ? d.ReadCsvFile() : d.ReadExcelFile());
        d.OnInitDialog();
        EXPECT_EQ(FindItem<QTableView>(d, IDC_CSVEX_LIST)->model()->rowCount(), 10);
        auto* box = FindItem<QComboBox>(d, IDC_CSVEX_RULE);
        // Three reference rules and 自動作成, as SetUp copied no others.
        ASSERT_EQ(box->count(), 4);
        for (int i = 0; i < box->count(); ++i) {
            // On the first pass index 0 is already current and the box signals no change, so the
            // preview checked then is the one OnInitDialog made.
            box->setCurrentIndex(i);
            SCOPED_TRACE(box->currentText().toStdString());
            const QString text = FindItem<QPlainTextEdit>(d, IDC_CSVEX_PREVIEW)->toPlainText();
            EXPECT_TRUE(text.startsWith(QStringLiteral("◆物件名／港南台ガーデンハウス"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("◆価格／4280万円　"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("◆所在地／神奈川県横浜市港南区港南台3丁目"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("◆備考／駐車2台可"))) << text.toStdString();
        }
    }
}

// An agent's list writes its units into the values, or only into its first
// line: through every rule of the starter set both give one outline, each
// unit once, each area an item of its own, the name and the remarks kept.
TEST_F(OutlineImport, ListsWithAndWithoutUnitsGiveOneOutlineThroughOurRules)
{
    // A house, a flat and a plot of land, in that order. Fields that do not apply are empty, such
    // as 専有面積 for the house and both building columns for the land.
    const QByteArray withUnits = Sjis(
        "物件種別,物件名,価格,所在地,交通,最寄駅,駅徒歩,土地面積,建物面積,専有面積,間取り,築年月,構造,用途地域,"
        "建ぺい率,容積率,取引態様,備考\r\n"
        "戸建,桜ヶ丘三丁目 新築戸建て①,4280万円,東京都多摩市桜ヶ丘3丁目,京王線,聖蹟桜ヶ丘駅,8分,120.15㎡,98.82㎡,,"
        "4LDK,2024年11月,木造2階建,第一種低層住居専用地域,50％,100％,仲介,南道路\r\n"
        "マンション,グランフォルテ本町,3650万円,大阪府大阪市中央区本町2丁目,大阪メトロ御堂筋線,本町駅,4分,,,68.12㎡,"
        "3LDK,2009年11月,RC造14階建の7階,商業地域,80％,600％,売主,\r\n"
        "土地,緑が丘分譲地 区画A,2380万円,愛知県名古屋市名東区緑が丘,地下鉄東山線,一社駅,15分,165.30㎡,,,,,,"
        "第一種中高層住居専用地域,60％,200％,仲介,建築条件なし\r\n");
    // The same three records with bare numbers. The units stand in the headings, and the station
    // names lack their 駅, which the rules have to add.
    const QByteArray withoutUnits = Sjis(
        "物件種別,物件名,価格(万円),所在地,交通,最寄駅,駅徒歩(分),土地面積(㎡),建物面積(㎡),専有面積(㎡),間取り,築年月,"
        "構造,用途地域,建ぺい率(％),容積率(％),取引態様,備考\r\n"
        "戸建,桜ヶ丘三丁目 新築戸建て①,4280,東京都多摩市桜ヶ丘3丁目,京王線,聖蹟桜ヶ丘,8,120.15,98.82,,"
        "4LDK,2024年11月,木造2階建,第一種低層住居専用地域,50,100,仲介,南道路\r\n"
        "マンション,グランフォルテ本町,3650,大阪府大阪市中央区本町2丁目,大阪メトロ御堂筋線,本町,4,,,68.12,"
        "3LDK,2009年11月,RC造14階建の7階,商業地域,80,600,売主,\r\n"
        "土地,緑が丘分譲地 区画A,2380,愛知県名古屋市名東区緑が丘,地下鉄東山線,一社,15,165.30,,,,,,"
        "第一種中高層住居専用地域,60,200,仲介,建築条件なし\r\n");
    // Builds the outlines straight from the records without opening the dialog. The result maps a
    // rule's name to its texts by row, so at(0) is the house, at(1) the flat and at(2) the land.
    const auto outlines = [&](const char* name, const QByteArray& list) {
        WriteList(QString::fromUtf8(name), list);
        std::map<CString, std::vector<std::string>> out;
        CPairWordRuleEx rules;
        rules.LoadRules();
        for (const auto& [key, rule] : rules.GetRules())
            for (int row = 0; row < 3; ++row) {
                CString text;
                EXPECT_EQ(BuildOutlineText(rule, dialog.GetRecords(), row, OutlineOptions{}, text), OutlineResult::Text);
                out[rule.name].push_back(ToQString(text).toStdString());
            }
        return out;
    };
    const auto with = outlines("with.csv", withUnits);
    const auto without = outlines("without.csv", withoutUnits);
    // Without this count two empty maps would compare equal and the next check would prove
    // nothing.
    ASSERT_EQ(with.size(), 4u);
    EXPECT_EQ(with, without);

    // Every item of the automatic rule, on its own line, as it reads the house.
    const auto line = [](const char* item, std::initializer_list<const char*> values) {
        std::string l = item;
        int n = 0;
        for (const char* v : values)
            l += (n++ ? std::string("　") : std::string()) + v;
        for (; n < 7; ++n)
            l += "　";
        return l + "\r\n";
    };
    // The list says 仲介 but the outline is expected to say 媒介, so the rule translates this value.
    // 建ぺい率 and 容積率 share one item, and 専有面積 is absent because the house has none.
    const std::string house = line("◆物件名／", {"桜ヶ丘三丁目 新築戸建て①"}) + line("◆価格／", {"4280万円"}) +
                          line("◆所在地／", {"東京都多摩市桜ヶ丘3丁目"}) +
                          line("◆交通／", {"京王線", "聖蹟桜ヶ丘駅", "8分"}) + line("◆土地面積／", {"120.15㎡"}) +
                          line("◆建物面積／", {"98.82㎡"}) + line("◆間取り／", {"4LDK"}) +
                          line("◆築年月／", {"2024年11月"}) + line("◆構造／", {"木造2階建"}) +
                          line("◆用途地域／", {"第一種低層住居専用地域"}) + line("◆建ぺい率／容積率／", {"50％", "100％"}) +
                          line("◆取引態様／", {"媒介"}) + line("◆備考／", {"南道路"});
    EXPECT_EQ(with.at("自動作成"_sj).at(0), house);
    // The land has no building: its outline leaves the building's items out.
    const std::string land = with.at("参考ルール3（売買土地）"_sj).at(2);
    // The search is for the whole padded line, so a unit written twice or a second value in the
    // item would not match.
    EXPECT_NE(land.find(line("◆土地面積／", {"165.30㎡"})), std::string::npos) << land;
    EXPECT_EQ(land.find("建物面積"), std::string::npos) << land;
    const std::string flat = with.at("参考ルール2（売買マンション）"_sj).at(1);
    EXPECT_NE(flat.find(line("◆専有面積／", {"68.12㎡"})), std::string::npos) << flat;
}

// The sample list as code page 932, UTF-8 and UTF-8 with a byte-order mark
// gives the very same outline bytes through every rule.
TEST_F(OutlineImport, Utf8ListsGiveTheOutlinesOfTheirCodePage932Twin)
{
    QFile sample(QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata/物件情報CSV/物件一覧サンプル.csv"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray cp932 = sample.readAll();
    const QByteArray utf8 = QString::fromStdString(Cp932ToUtf8(cp932.toStdString())).toUtf8();
    // A sample of plain ASCII would have the same bytes in both encodings, and the test would
    // compare a list with itself.
    ASSERT_NE(utf8, cp932);
    const std::pair<const char*, QByteArray> forms[] = {
        {"cp932.csv", cp932}, {"utf8.csv", utf8}, {"mark.csv", QByteArray("\xEF\xBB\xBF") + utf8}};
    std::vector<std::vector<CString>> outlines;
    for (const auto& [name, bytes] : forms) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteBytes(m_root.filePath(name), bytes));
        CdlgThingSampleCsvExMain d(nullptr, &host);
        d.SetFilePath(FromQString(m_root.filePath(name)));
        ASSERT_TRUE(d.ReadCsvFile());
        d.OnInitDialog();
        std::vector<CString> texts;
        CPairWordRuleEx rules;
        rules.LoadRules();
        for (const auto& [key, r] : rules.GetRules())
            for (int row = 0; row < 10; ++row) {
                CString text;
                OutlineOptions options;
                // The first line is taken as names, so rows 0 to 9 are the ten records below it.
                options.firstLineNames = TRUE;
                ASSERT_EQ(BuildOutlineText(r, d.GetRecords(), row, options, text), OutlineResult::Text);
                texts.push_back(text);
            }
        outlines.push_back(texts);
    }
    EXPECT_EQ(outlines[0].size(), 40u) << "four rules, ten records";
    // Checks the code page 932 result against known text first. Three outlines garbled in the same
    // way would otherwise pass as equal.
    EXPECT_TRUE(ToQString(outlines[0][0]).contains(QStringLiteral("神奈川県横浜市港南区港南台3丁目")));
    EXPECT_EQ(outlines[1], outlines[0]);
    EXPECT_EQ(outlines[2], outlines[0]);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// 自動作成 over a list whose headings it does not know reads nothing: the
// dialog says so, where a list it reads gets the usual note.
TEST_F(OutlineImport, AnAutomaticOutlineThatComesOutEmptySaysSo)
{
    // The third list has known headings but no record under them, so there is nothing to read and
    // it gets the same message as the unknown headings.
    const struct {
        const char* name;
        QByteArray list;
        const char* said;
    } cases[] = {
        {"known.csv", Sjis("価格,所在地\r\n4280,港南台\r\n"),
         "物件概要を自動作成しました。物件情報が正しくない場合は「新規」ボタンから新しいルールを作成してください。"},
        {"unknown.csv", Sjis("列1,列2\r\nあ,い\r\n"),
         "物件概要を自動作成できませんでした。この物件情報から読み取れる項目がありません。「新規」ボタンから新しいルールを作成してください。"},
        {"headings only.csv", Sjis("価格,所在地\r\n"),
         "物件概要を自動作成できませんでした。この物件情報から読み取れる項目がありません。「新規」ボタンから新しいルールを作成してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        ASSERT_TRUE(WriteBytes(m_root.filePath(c.name), c.list));
        CdlgThingSampleCsvExMain d(nullptr, &host);
        d.SetFilePath(FromQString(m_root.filePath(c.name)));
        d.SetRuleName("自動作成"_sj);
        ASSERT_TRUE(d.ReadCsvFile());
        d.OnInitDialog();
        d.show();
        // The events are run after show() so that work queued by the opening dialog is done before
        // the messages are compared.
        QApplication::processEvents();
        QApplication::processEvents();
        d.hide();
        // Compares the whole list, so a second message or a repeated one fails as well.
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.said)});
    }
}
