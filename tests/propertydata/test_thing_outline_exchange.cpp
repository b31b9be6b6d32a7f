// The record dialog's CSV export and import: the text outside tools read
// back, the overwrite question, a failed write, the keyword relation of the
// import's columns and a file the loader refuses.
#include "ThingOutlineTestSupport.h"

#include "DialogTestSupport.h"
#include "propertydata/ThingOutlineStore.h"
#include "propertydata/dlgThingOutlineDataBase.h"
#include "propertydata/dlgThingOutlineInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTableWidget>

namespace {

OutlineRecord Filled(const QString& seed)
{
    // Field f gets the text "seed-f", so Filled("a") runs "a-0", "a-1", "a-2" and on. No two cells
    // of a record are equal, so a swapped or shifted column shows up in the comparison.
    OutlineRecord r;
    for (int f = 0; f < kOutlineFieldCount; ++f)
        r << QStringLiteral("%1-%2").arg(seed).arg(f);
    return r;
}

// The CSV through iconv and python's csv module: the rows as python sees them.
QList<QStringList> ReadBackWithPython(const QString& path)
{
    // With check=True, bytes that iconv cannot read as CP932 end the script with nothing printed.
    // The output is decoded by hand and read with newline='' so that a line break inside a quoted
    // cell reaches the csv reader as it was written.
    const QString script = QStringLiteral(
        "import csv, json, subprocess, sys\n"
        "text = subprocess.run(['iconv', '-f', 'CP932', '-t', 'UTF-8', sys.argv[1]], check=True,"
        " capture_output=True).stdout.decode('utf-8')\n"
        "import io\n"
        "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))\n");
    const QByteArray out = RunTool("/usr/bin/python3", {"-c", script, path});
    QList<QStringList> rows;
    // Output that is no JSON array parses to an empty array, so a script that failed gives zero
    // rows and the caller's row count catches it.
    for (const QJsonValue& row : QJsonDocument::fromJson(out).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// Seed puts records into the store, RunExchange drives the dialogs and Stored reads the result
// back. A test fills files and answers before the run; the prompts and messages that came up are
// compared afterwards.
class Exchange : public ThingOutlineTest {
protected:
    void Seed(const std::vector<OutlineRecord>& records)
    {
        ThingOutlineStore store;
        // A failed ASSERT leaves just this helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_TRUE(store.Add(records)) << store.LastError().toStdString();
    }
    std::vector<ThingOutlineRow> Stored()
    {
        std::vector<ThingOutlineRow> rows;
        ThingOutlineStore store;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one. The store is a new one, so the rows come from
        // the database and not from an open dialog.
        EXPECT_TRUE(store.Load(rows));
        return rows;
    }
    // Runs the record dialog and one exchange through the format choice's
    // CSV button; the format dialog's texts come back.
    QStringList RunExchange(bool exporting, const std::function<void(dlgThingOutlineInput&)>& relate = {})
    {
        QStringList formatTexts;
        dlgThingOutlineDataBase dialog;
        RunDialog<dlgThingOutlineDataBase>(dialog, [&](dlgThingOutlineDataBase& d) {
            // Each handler is set before the click that opens its dialog: the format choice before
            // the export or import button, the relation dialog before the CSV button. Set after
            // the click, it would come too late for the modal dialog.
            OnNextModal<dlgThingOutlineInputMode>([&](dlgThingOutlineInputMode& m) {
                formatTexts << m.windowTitle();
                for (int id : {IDC_MODE_CSV, IDC_MODE_EXCEL, IDC_MODE_ACCESS}) {
                    auto* b = FindItem<QPushButton>(m, id);
                    // The button's state goes into its text, so one list comparison checks wording
                    // and availability together.
                    formatTexts << b->text() + (b->isEnabled() ? "" : " (off)");
                }
                if (relate)
                    OnNextModal<dlgThingOutlineInput>(relate);
                FindItem<QPushButton>(m, IDC_MODE_CSV)->click();
            });
            FindItem<QPushButton>(d, exporting ? IDC_DB_EXPORT : IDC_DB_IMPORT)->click();
        });
        return formatTexts;
    }
};

} // namespace

TEST_F(Exchange, ExportedRecordsReadBackTheSameThroughIconvAndPython)
{
    OutlineRecord tricky = Filled("b");
    // The three hard cases of the format in one record: quotes with a comma, a line break inside a
    // cell, and a null string, which compares equal to the empty cell read back.
    tricky[2] = QStringLiteral("メゾン\"桜\",南棟");
    tricky[25] = QStringLiteral("一行目\n二行目、\"引用\"");
    tricky[0] = QString();
    Seed({Filled("a"), tricky});
    const QString target = DataPath("出力/物件.csv");
    // The export does not make a missing folder but reports a failed write, as the next test
    // shows, so the folder is made first.
    QDir().mkpath(QFileInfo(target).path());
    files = {target};
    const QStringList format = RunExchange(true);
    EXPECT_EQ(format, (QStringList {"物件データの書出し", "CSVファイルへの書出し (*.csv)",
                                    "エクセルファイルへの書出し (*.xls) (off)", "アクセスファイルへの書出し (*.mdb) (off)"}));
    EXPECT_EQ(prompts, QStringList {"ファイルの保存"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();

    // The raw bytes are checked as well, since a csv reader strips the enclosing quotes and
    // accepts other line ends.
    const QByteArray bytes = ReadBytes(target);
    EXPECT_TRUE(bytes.startsWith(Sjis("\"No\",\"登録日\",\"名称\"")));
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));
    EXPECT_TRUE(bytes.contains(Sjis("\"メゾン\"\"桜\"\",南棟\""))) << "quotes doubled inside the enclosing ones";
    const QList<QStringList> rows = ReadBackWithPython(target);
    // One header row and two records. ASSERT, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 3);
    QStringList header;
    for (const OutlineField& f : kOutlineFields)
        header << QString::fromUtf8(f.name);
    EXPECT_EQ(rows[0], header);
    EXPECT_EQ(rows[1], Filled("a"));
    EXPECT_EQ(rows[2], tricky);
}

TEST_F(Exchange, AnExistingFileIsAskedForAndAFailedWriteLeavesItWhole)
{
    Seed({Filled("a")});
    const QString target = DataPath("物件.csv");
    const QByteArray before("the user's earlier export\r\n");
    ASSERT_TRUE(WriteBytes(target, before));
    const QString question = QStringLiteral("%1は既に存在します。上書きしますか?").arg(target);

    // No asks for another file; that prompt cancelled, nothing is written.
    files = {target, QString()};
    // One answer serves both prompts: the question comes up for the first path, and the empty
    // second path ends the export.
    answers = {IDNO};
    RunExchange(true);
    EXPECT_EQ(messages, QStringList {question});
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(ReadBytes(target), before);

    // Yes, but the disk is full: the old file stays and the failure is told.
    messages.clear();
    files = {target};
    answers = {IDYES};
    {
        // The braces end the limit's life before the checks and before the later exports, which
        // must be able to write.
        FileSizeLimit limit(16);
        RunExchange(true);
    }
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], question);
    EXPECT_TRUE(messages[1].contains(QStringLiteral("書き込めませんでした"))) << messages[1].toStdString();
    EXPECT_EQ(ReadBytes(target), before);
    // QDir::Files leaves folders out, so the database's own folder does not appear in the list.
    EXPECT_EQ(QDir(m_root.path()).entryList(QDir::Files), QStringList {"物件.csv"}) << "no temporary file left";

    // A folder that does not exist is told about too.
    messages.clear();
    files = {DataPath("ない/物件.csv")};
    // No answer is queued, as there is no file to ask about; the failure is the one message.
    RunExchange(true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("書き込めませんでした")));

    files = {target};
    answers = {IDYES};
    RunExchange(true);
    // The same target can be written once the limit is gone: a header and one record.
    EXPECT_EQ(ReadBackWithPython(target).size(), 2);
}

TEST(ThingOutlineImport, ColumnHeadersPreselectTheFirstFreeFieldOfTheirKeyword)
{
    // An entry is the column's index plus one, entry 0 being the empty choice. In the third case
    // 名前 is column 1 and takes field 2 with entry 2, so 名称 after it finds the field taken and gets
    // nothing.
    const struct {
        QStringList columns;
        std::vector<std::pair<int, int>> chosen; // field, entry
    } cases[] = {
        // 駅 takes 交通 only while it is free; No matches nothing (the keyword is NO).
        {{"No", "物件名称", "最寄駅", "交通", "住所"}, {{2, 2}, {4, 3}, {3, 5}}},
        {{"交通", "最寄駅"}, {{4, 1}}},
        {{"NO.", "名前", "名称"}, {{0, 1}, {2, 2}}},
        {{"取引態様", "バルコニー面積", "建築年月日"}, {{8, 1}, {11, 2}, {5, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns.join(",").toStdString());
        // Fields without a column must stay at -1, so a preselection too many fails as well as a
        // missing one.
        std::vector<int> expected(kOutlineFieldCount, -1);
        for (auto [field, entry] : c.chosen)
            expected[size_t(field)] = entry;
        EXPECT_EQ(OutlinePreselection(c.columns), expected);
    }
}

TEST(ThingOutlineImport, ColumnLabelsRunFromOneLetterToTwoToNumbers)
{
    // Column 51 is 26 + 25, hence AZ, and 675 is 25 * 26 + 25, hence YZ. From 676 on the label is
    // the index plus one. Each label is padded to six characters.
    const std::pair<int, const char*> cases[] = {{0, "[列 A] "},  {25, "[列 Z] "},  {26, "[列AA] "},
                                                 {51, "[列AZ] "}, {675, "[列YZ] "}, {676, "[列677]"}};
    for (auto [j, label] : cases)
        EXPECT_EQ(OutlineColumnLabel(j), QString::fromUtf8(label)) << j;
}

TEST_F(Exchange, AnImportRelatesColumnsByKeywordWithAndWithoutTheFirstRow)
{
    const QString source = DataPath("取込.csv");
    ASSERT_TRUE(WriteBytes(source, Sjis("No,物件名称,最寄駅,交通\r\n1,桜ヶ丘ハイツ,桜ヶ丘駅,\"バス,10分\"\r\n"
                                        "2,\"二行\r\nの名前\",緑町駅\r\n")));
    for (bool firstRow : {false, true}) {
        SCOPED_TRACE(firstRow);
        // Each pass starts from a new database with one record; otherwise the second pass would
        // also find the rows of the first.
        QFile::remove(DataPath("物件情報/db.sqlite"));
        Seed({Filled("x")});
        files = {source};
        QStringList texts, boxes;
        RunExchange(false, [&](dlgThingOutlineInput& in) {
            EXPECT_EQ(in.windowTitle(), QStringLiteral("物件概要 取り込み"));
            texts << FindItem<QLabel>(in, kInputTextIds[0])->text();
            // The choices are read before anything is set by hand, so they are the preselection.
            // Field 0 stays empty because the header No is not the keyword NO.
            for (int field : {0, 2, 4})
                boxes << FindItem<QComboBox>(in, kOutlineFields[field].importBoxId)->currentText();
            FindItem<QCheckBox>(in, IDC_INPUT_FIRST_ROW)->setChecked(firstRow);
            FindItem<QPushButton>(in, IDOK)->click();
        });
        EXPECT_EQ(prompts.takeLast(), QStringLiteral("ファイルの選択"));
        EXPECT_TRUE(texts.value(0).contains(QStringLiteral("CSVデータ")));
        EXPECT_EQ(boxes, (QStringList {"", "[列 B] 物件名称", "[列 C] 最寄駅"}));
        const std::vector<ThingOutlineRow> rows = Stored();
        QStringList names, stations, numbers;
        // Row 0 is the seeded record, so the imported ones start at 1. With the first row
        // included, the header line itself becomes a record and there are three instead of two.
        for (size_t i = 1; i < rows.size(); ++i) {
            names << rows[i].values[2];
            stations << rows[i].values[4];
            numbers << rows[i].values[0];
        }
        const QStringList expectedNames = firstRow ? QStringList {"物件名称", "桜ヶ丘ハイツ", "二行\r\nの名前"}
                                                   : QStringList {"桜ヶ丘ハイツ", "二行\r\nの名前"};
        EXPECT_EQ(names, expectedNames);
        const QStringList expectedStations =
            firstRow ? QStringList {"最寄駅", "桜ヶ丘駅", "緑町駅"} : QStringList {"桜ヶ丘駅", "緑町駅"};
        EXPECT_EQ(stations, expectedStations);
        EXPECT_EQ(numbers.join(""), "") << "No relates to nothing";
        EXPECT_EQ(rows[0].values, Filled("x")) << "the records already there stay first";
    }
}

TEST_F(Exchange, AFileTheLoaderRefusesImportsNothing)
{
    Seed({Filled("x")});
    const QString source = DataPath("壊れ.csv");
    ASSERT_TRUE(WriteBytes(source, QByteArray("No,名称\r\n1,bad\x01value\r\n")));
    files = {source};
    // Stays false if the relation dialog never opens. The handler rejects the dialog, so one that
    // did open would close again and not block the test.
    bool related = false;
    RunExchange(false, [&](dlgThingOutlineInput& in) {
        related = true;
        in.reject();
    });
    EXPECT_FALSE(related);
    EXPECT_EQ(messages, QStringList {"ファイルの読み込みに失敗しました。"});
    EXPECT_EQ(Stored().size(), 1u);
}
