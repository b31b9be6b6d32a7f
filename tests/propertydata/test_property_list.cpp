// Property lists read into the record table: CSV files through the CSV
// loader, workbooks made by openpyxl and xlwt compared with what xlsx2csv and
// xlrd read from them, and bad files refused with their messages.
#include "PropertyDataTestSupport.h"

#include "platform/sheet/SheetReader.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyListReader.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace {

// One script does both jobs: "make" writes the workbooks, and "table" prints what the independent
// readers find in one of them.
const char* const kScript = BRINKELT_TEST_DATA_DIR "/make_workbooks.py";
// The system's python, which has the Debian packages of the workbook modules.
const char* const kPython = "/usr/bin/python3";

// Message boxes answered at once and kept.
class BoxRecorder {
public:
    // The hook keeps a pointer to this object, so a recorder must stay where it was built. Its
    // destructor clears the hook instead of restoring an earlier one, so two recorders must not
    // overlap.
    BoxRecorder()
    {
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return DefaultMessageBoxAnswer(call.type);
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(nullptr); }
    std::vector<MessageBoxCall> boxes;
};

// Gives the table the same form as the script's output. Rows are not padded, so a row of the wrong
// width shows up as a difference.
QJsonArray TableAsJson(const PropertyRecordTable& table)
{
    QJsonArray rows;
    for (const auto& row : table) {
        QJsonArray cells;
        for (const CString& cell : row)
            cells.append(QString::fromStdString(Cp932ToUtf8(cell.str())));
        rows.append(cells);
    }
    return rows;
}

class WorkbookTest : public ::testing::Test {
protected:
    // The workbooks are made once for all tests of the suite. Tests add files of their own to the
    // folder but must leave the made ones unchanged, since test order should not matter.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QByteArray made = RunTool(kPython, {kScript, "make", s_dir->path()});
        // RunTool returns the script's output, so the script has to print something when it
        // succeeds.
        ASSERT_FALSE(made.isEmpty()) << "openpyxl and xlwt make the workbooks";
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with everything the tests put there.
        delete s_dir;
        s_dir = nullptr;
    }
    static QString Path(const char* name) { return s_dir->filePath(name); }

    static QTemporaryDir* s_dir;
};

QTemporaryDir* WorkbookTest::s_dir = nullptr;

} // namespace

TEST(PropertyListCsv, RowsAsWideAsTheirLinesAndTheLoadersMessages)
{
    // The three lines have 3, 3 and 1 cells. The empty middle cell of "1,,港区" must stay as a cell,
    // and the last row must not be filled up to the width of the first.
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBytes(dir.filePath("three.csv"), Sjis("価格,面積,所在地\r\n1,,港区\r\n単独\r\n")));
    ASSERT_TRUE(WriteBytes(dir.filePath("empty.csv"), ""));
    QByteArray wide;
    // The first cell has no comma before it, so 257 rounds give 257 cells, one more than the
    // loader takes.
    for (int i = 0; i < 257; ++i)
        wide += i ? ",x" : "x";
    ASSERT_TRUE(WriteBytes(dir.filePath("wide.csv"), wide + "\r\n"));
    // Half a million one-letter lines (1 MB): 256 cells a row took 5 GB.
    QByteArray letters;
    for (int i = 0; i < 500000; ++i)
        letters += "a\n";
    ASSERT_TRUE(WriteBytes(dir.filePath("letters.csv"), letters));

    BoxRecorder boxes;
    CPropertyListReader three;
    three.m_strFilePath = FromQString(dir.filePath("three.csv"));
    ASSERT_TRUE(three.ReadCsvFile());
    ASSERT_EQ(three.m_records.size(), 3u);
    EXPECT_EQ(three.m_records[0].size(), 3u);
    EXPECT_EQ(three.m_records[1].size(), 3u);
    EXPECT_EQ(three.m_records[2], std::vector<CString>{"単独"_sj});
    EXPECT_EQ(three.m_records[0][2], "所在地"_sj);
    EXPECT_EQ(three.m_records[1][1], "");

    CPropertyListReader empty;
    empty.m_strFilePath = FromQString(dir.filePath("empty.csv"));
    // An empty file is a success without rows, and no message is shown for it.
    EXPECT_TRUE(empty.ReadCsvFile());
    EXPECT_TRUE(empty.m_records.empty());
    EXPECT_TRUE(boxes.boxes.empty());

    // A missing file gets the message about a CSV open in another application; there is no
    // separate text for it.
    const struct {
        QString file;
        const char* message;
    } failures[] = {
        {dir.filePath("wide.csv"), "読み込める項目数は最大256項目です。CSVを修正してください。"},
        {dir.filePath("missing.csv"), "他のアプリケーションでCSVが開いています。閉じてから再度読み込んでください。"},
        {dir.filePath("letters.csv"), "読み込める行数は最大30000行です。CSVを修正してください。"},
    };
    for (const auto& f : failures) {
        // Clears the previous file's box so that the count below is for this file alone.
        boxes.boxes.clear();
        CPropertyListReader reader;
        reader.m_strFilePath = FromQString(f.file);
        EXPECT_FALSE(reader.ReadCsvFile()) << f.message;
        ASSERT_EQ(boxes.boxes.size(), 1u) << f.message;
        EXPECT_EQ(boxes.boxes[0].text, CStringFromUtf8(f.message));
        EXPECT_EQ(boxes.boxes[0].type, MB_OK);
    }
}

TEST_F(WorkbookTest, SheetsReadAsTheIndependentReadersReadThem)
{
    const struct {
        const char* file;
        const char* sheet;   // the active sheet, by number, for the reference reader
    } cases[] = {
        {"range_b3.xlsx", "1"}, {"shared.xlsx", "1"}, {"single.xlsx", "1"},
        {"empty.xlsx", "1"},    {"second_active.xlsx", "2"}, {"listing.xls", "1"},
    };
    BoxRecorder boxes;
    for (const auto& c : cases) {
        // The sheet number goes to the reference reader alone. The reader under test has to find
        // the active sheet itself, which matters for second_active.xlsx, where it is the second
        // one.
        const QByteArray reference = RunTool(kPython, {kScript, "table", Path(c.file), c.sheet});
        ASSERT_FALSE(reference.isEmpty()) << c.file;
        CPropertyListReader reader;
        reader.m_strFilePath = FromQString(Path(c.file));
        // A row from an earlier read must be gone afterwards, so the reader has to replace the
        // records, not add to them.
        reader.m_records.push_back({"left over"});
        ASSERT_TRUE(reader.ReadExcelFile()) << c.file;
        // The script's output is parsed and written again in the same compact form, so spacing and
        // escapes in it cannot cause a difference.
        EXPECT_EQ(QJsonDocument(TableAsJson(reader.m_records)).toJson(QJsonDocument::Compact),
                  QJsonDocument::fromJson(reference).toJson(QJsonDocument::Compact))
            << c.file << "\n" << QJsonDocument(TableAsJson(reader.m_records)).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WorkbookTest, BadWorkbooksGetTheirMessageAndAnEmptyTable)
{
    const QByteArray good = ReadBytes(Path("range_b3.xlsx"));
    // Copies range_b3.xlsx part by part and lets the caller's line decide what is written. That
    // line becomes the end of the loop body, so it needs its four leading spaces; n is the part's
    // name, b its bytes.
    const auto rewritten = [&](const char* name, const char* python) {
        const QString out = Path(name);
        RunTool(kPython, {"-c", QString("import sys, zipfile\n"
                                        "src = zipfile.ZipFile(sys.argv[1])\n"
                                        "dst = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                                        "for n in src.namelist():\n"
                                        "    b = src.read(n)\n") +
                                    python + "\n",
                          Path("range_b3.xlsx"), out});
        return out;
    };
    // A ZIP archive keeps its directory at the end, so the first half alone cannot be opened as
    // one.
    ASSERT_TRUE(WriteBytes(Path("truncated.xlsx"), good.left(good.size() / 2)));
    ASSERT_TRUE(WriteBytes(Path("text.xlsx"), "価格,面積\r\n"));
    // A password-protected workbook is a compound file holding the encrypted package.
    QByteArray protectedFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    protectedFile += QByteArray(4096, '\0');
    ASSERT_TRUE(WriteBytes(Path("protected.xlsx"), protectedFile));
    // Leaves out the sheet part but keeps the workbook part that refers to it, so the failure
    // comes at the sheet and not at opening.
    const QString noSheet = rewritten("nosheet.xlsx", "    if n != 'xl/worksheets/sheet1.xml': dst.writestr(n, b)");
    const QString badSheet = rewritten(
        "badsheet.xlsx", "    dst.writestr(n, b'<worksheet><sheetData><row' if n == 'xl/worksheets/sheet1.xml' else b)");
    const QString badBook =
        rewritten("badbook.xlsx", "    dst.writestr(n, b'<workbook><sheets>' if n == 'xl/workbook.xml' else b)");
    // Moves one cell to row 99999999, far past the 1,048,576 rows a sheet can have. The XML stays
    // well formed, so it is the reference itself that must be refused.
    const QString badIndex = rewritten(
        "badindex.xlsx", "    dst.writestr(n, b.replace(b'r=\"B3\"', b'r=\"B99999999\"') if 'sheet1' in n else b)");

    // There are two messages: this one when the file or its workbook part cannot be read, the
    // other when the workbook opens but its sheet does not.
    const char* const cannotOpen = "ファイルを開けません。\r\n他のプログラムで開いていないかご確認ください。";
    const char* const noSheetText =
        "Excelのシートを開けません。\r\nメモリ不足などが考えられますので、他のプログラムを閉じてから再度お試しください。";
    const struct {
        QString file;
        const char* message;
    } cases[] = {
        {Path("truncated.xlsx"), cannotOpen}, {Path("text.xlsx"), cannotOpen},
        {Path("protected.xlsx"), cannotOpen}, {Path("missing.xlsx"), cannotOpen},
        {badBook, cannotOpen},                {noSheet, noSheetText},
        {badSheet, noSheetText},              {badIndex, noSheetText},
    };
    BoxRecorder boxes;
    for (const auto& c : cases) {
        boxes.boxes.clear();
        CPropertyListReader reader;
        reader.m_strFilePath = FromQString(c.file);
        reader.m_records.push_back({"left over"});
        EXPECT_FALSE(reader.ReadExcelFile()) << c.file.toStdString();
        // A failed read also drops the old rows, so a caller cannot mistake them for the contents
        // of the bad file.
        EXPECT_TRUE(reader.m_records.empty()) << c.file.toStdString();
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.file.toStdString();
        EXPECT_EQ(boxes.boxes[0].text, CStringFromUtf8(c.message)) << c.file.toStdString();
        EXPECT_EQ(boxes.boxes[0].caption, "");
        EXPECT_EQ(boxes.boxes[0].type, MB_ICONQUESTION);
    }
}

TEST_F(WorkbookTest, PartsPastTheLimitsAreRefusedBeforeTheyAreUnpacked)
{
    SheetTable table;
    SheetError error = SheetError::None;
    SheetLimits small;
    small.partBytes = 512;   // the sheet and styles parts are larger
    // Calls the xlsx reader directly with a limit on the size of a part; the calls below go
    // through the entry point that takes both formats.
    EXPECT_FALSE(ReadXlsxActiveSheet(FromQString(Path("range_b3.xlsx")), table, error, small));
    EXPECT_EQ(error, SheetError::TooLarge);
    SheetLimits fewCells;
    // Four cells are too few for either workbook, so the cell limit is checked for xlsx and xls
    // alike.
    fewCells.cells = 4;
    EXPECT_FALSE(ReadActiveSheet(FromQString(Path("range_b3.xlsx")), table, error, fewCells));
    EXPECT_EQ(error, SheetError::TooLarge);
    EXPECT_FALSE(ReadActiveSheet(FromQString(Path("listing.xls")), table, error, fewCells));
    EXPECT_EQ(error, SheetError::TooLarge);
    // The same file reads well under the default limits, which shows that the limits caused the
    // refusals above.
    EXPECT_TRUE(ReadActiveSheet(FromQString(Path("range_b3.xlsx")), table, error));
    EXPECT_EQ(table.rows, 5);
    EXPECT_EQ(table.columns, 5);
}

TEST(SheetReader, DateFormatsAreToldFromNumberFormats)
{
    // Ids with an empty code are judged by number, the others by their code. Letters in quotes or
    // in a colour do not count, so "d" in quotes and [Red] are no dates, while [h] is and a locale
    // prefix such as [$-411] does not hide the ge.m.d after it.
    const struct {
        int id;
        const char* code;
        bool date;
    } cases[] = {
        {0, "", false},         {2, "", false},       {14, "", true},          {22, "", true},
        {31, "", true},         {57, "", true},       {164, "yyyy/mm/dd", true}, {164, "#,##0\"円\"", false},
        {165, "[Red]0.00", false}, {166, "[h]:mm", true}, {167, "0.00E+00", false}, {168, "\"d\"0", false},
        {169, "[$-411]ge.m.d", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDateNumberFormat(c.id, c.code), c.date) << c.id << " " << c.code;
}
