/*
 * Checks the CSV reader by writing byte strings to temporary files, loading them with CsvFileLoad
 * and turning the result into UTF-8 rows that can be compared with plain lists. A fixture file is
 * also read through iconv and python's csv module as a second opinion. The remaining tests cover
 * limits and error codes, progress calls, line splitting, UTF-8 input, hex text and time-stamped
 * names. A loaded record owns its rows and buffer, so the tests copy what they need before they
 * call CsvFileFree.
 */
#include "propertydata/CsvFile.h"

#include "platform/text/Cp932.h"
#include "propertydata/DynArray.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The folder comes from the build as a string literal macro, which the compiler joins with the
// file name.
const char* const kFixture = BRINKELT_TEST_DATA_DIR "/property_list.csv";

// The rows of a loaded file as UTF-8, each cut after its last non-empty field.
Rows rowsOf(const CCsvFile& f)
{
    Rows rows;
    for (int i = 0; i < int(f.rowCount); ++i) {
        const CsvRow* row = CsvFileGetRow(&f, i);
        EXPECT_EQ(row->rowNumber, i);
        // Empty fields come back as null. Cutting those at the end lets a line such as a,, compare
        // equal to a, and a line with nothing but a comma become an empty row.
        int n = row->fieldCount;
        while (n > 0 && !CsvRowField(row, n - 1))
            --n;
        EXPECT_EQ(CsvRowField(row, row->fieldCount), nullptr) << "nothing past the line's last field";
        std::vector<std::string> fields;
        // An empty field between filled ones is null as well; it is kept as an empty string so
        // that later fields stay in their columns.
        for (int k = 0; k < n; ++k)
            fields.push_back(CsvRowField(row, k) ? Cp932ToUtf8(CsvRowField(row, k)) : std::string());
        rows.push_back(fields);
    }
    return rows;
}

// The folder and its files are removed with the object, so it has to outlive each load from a path
// it returned.
class TempCsv {
public:
    TempCsv() { EXPECT_TRUE(m_dir.isValid()); }
    // Writes the exact bytes, NULs included. Files written under the same name replace each other,
    // so a test that needs several at once has to name them.
    std::string write(const std::string& bytes, const char* name = "list.csv")
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

private:
    QTemporaryDir m_dir;
};

Rows load(const std::string& bytes)
{
    TempCsv tmp;
    CCsvFile f;
    int error = -1;
    EXPECT_TRUE(CsvFileLoad(&f, tmp.write(bytes).c_str(), &error));
    EXPECT_EQ(error, CSV_ERR_NONE);
    // rowsOf copies the fields into strings; the free below takes away the memory the record's own
    // pointers refer to.
    Rows rows = rowsOf(f);
    CsvFileFree(&f, &error);
    return rows;
}

// Converts literals of this UTF-8 source to the code page 932 bytes the reader expects.
std::string sj(const char* utf8) { return CStringFromUtf8(utf8).str(); }

// The same file read by iconv and python's csv module. Their reader keeps
// blank lines and trailing empty fields, and we skip spaces before a field as
// skipinitialspace does; the script evens out those known differences only.
const char* const kPythonReader = R"(
import csv, io, json, sys
rows = []
for r in csv.reader(io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', newline=''), skipinitialspace=True):
    if not r or (len(r) == 1 and not r[0].strip(' \t')):
        continue
    while r and r[-1] == '':
        r.pop()
    rows.append(r)
json.dump(rows, sys.stdout)
)";

Rows readWithPython(const char* path)
{
    // A missing tool counts as a failure and not as a skip, so the comparison cannot drop out of a
    // run unnoticed.
    const QString iconv = QStandardPaths::findExecutable("iconv");
    const QString python = QStandardPaths::findExecutable("python3");
    if (iconv.isEmpty() || python.isEmpty()) {
        ADD_FAILURE() << "iconv and python3 are needed on PATH";
        return {};
    }
    QProcess decode, reader;
    // Joins the two processes like a shell pipe; this has to be set before either is started.
    decode.setStandardOutputProcess(&reader);
    decode.start(iconv, {"-f", "CP932", "-t", "UTF-8", QString::fromLocal8Bit(path)});
    reader.start(python, {"-c", kPythonReader});
    EXPECT_TRUE(decode.waitForFinished(30000));
    EXPECT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().toStdString();
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();

    Rows rows;
    // Output that is no valid JSON gives an empty array here and so no rows, which the caller's
    // row count catches.
    const QJsonDocument doc = QJsonDocument::fromJson(reader.readAllStandardOutput());
    for (const QJsonValue& r : doc.array()) {
        std::vector<std::string> fields;
        for (const QJsonValue& v : r.toArray())
            fields.push_back(v.toString().toStdString());
        rows.push_back(fields);
    }
    return rows;
}

} // namespace

TEST(CsvFile, PropertyListReadsAsAnIndependentReaderReadsIt)
{
    CCsvFile f;
    int error = -1;
    ASSERT_TRUE(CsvFileLoad(&f, kFixture, &error));
    const Rows ours = rowsOf(f);
    CsvFileFree(&f, &error);

    const Rows theirs = readWithPython(kFixture);
    // The fixed count keeps two empty results from passing as equal.
    ASSERT_EQ(theirs.size(), 8u);
    EXPECT_EQ(ours, theirs);
    // The cases the fixture is there for, spelled out.
    EXPECT_EQ(ours[2][0], "サンハイツ 能見台");
    // A doubled quote inside a quoted field stands for one quote mark.
    EXPECT_EQ(ours[3][0], "表\"特選\"物件");
    // The break lies inside quotes, so it belongs to the field and its CR LF is kept as it is.
    EXPECT_EQ(ours[3][1], "十条\r\n予定地");
    // The second bytes of these characters are 7Ch and 5Ch, the codes of the bar and the
    // backslash. A reader that went byte by byte could take them for characters of their own.
    EXPECT_EQ(ours[4][1], "ポ表ソ能");
    EXPECT_EQ(ours[7], (std::vector<std::string>{"最終行", "改行なし"}));
}

TEST(CsvFile, RecordsAndFields)
{
    struct Case {
        const char* name;
        const char* utf8;
        Rows rows;
    };
    // Lines that are blank or hold nothing but spaces and tabs give no record, and the next record
    // takes the next number, which rowsOf checks. A lone comma does give a record, shown as {}
    // once its empty fields are cut. Half-width kana lie between A1h and DFh; taking ｿ for a lead
    // byte would swallow the comma after it.
    const Case cases[] = {
        // Regression: a plain field lost everything after its first space.
        {"inner space", "a b  c ,  d\r\n", {{"a b  c", "d"}}},
        // Regression: the line break split the record in two.
        {"line break in quotes", "\"x\r\ny\",z\r\nnext\r\n", {{"x\r\ny", "z"}, {"next"}}},
        {"quoted keeps spaces and commas", "\" a, b \",c\r\n", {{" a, b ", "c"}}},
        {"doubled quote", "\"a\"\"b\"\r\n", {{"a\"b"}}},
        {"text after closing quote dropped", "\"a\"bc,d\r\n", {{"a", "d"}}},
        {"plain field keeps its quote marks", "12\",a\"\"b\r\n", {{"12\"", "a\"\"b"}}},
        {"no final line break", "a,b\r\nc", {{"a", "b"}, {"c"}}},
        {"LF only", "a\nb\n", {{"a"}, {"b"}}},
        {"end-of-file mark", "a\r\n\x1A", {{"a"}}},
        {"blank and space lines numbered on", "a\r\n\r\n  \t \r\nb\r\n,\r\n", {{"a"}, {"b"}, {}}},
        {"trail bytes 5Ch and 9Fh", "表,\"ソ\",亜,能\"\r\n", {{"表", "ソ", "亜", "能\""}}},
        {"half-width kana are single bytes", "ｿ,ﾊ\r\n", {{"ｿ", "ﾊ"}}},
        {"escape and tab allowed", "a\x1B\tb\r\n", {{"a\x1B\tb"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(sj(c.utf8)), c.rows) << c.name;
}

TEST(CsvFile, StrayLeadByteDoesNotSwallowAQuoteOrLineBreak)
{
    // 81h followed by a byte that no character has as its trail byte: a
    // damaged file must still keep its record and field structure.
    EXPECT_EQ(load("\"a\x81\",b\r\nc\x81\r\nd\x81,e\r\n").size(), 3u);
    const Rows rows = load("x\x81,y\r\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 2u);
}

TEST(CsvFile, ErrorCodes)
{
    TempCsv tmp;
    std::string fields256, fields257;
    // Gives 0,1,...,255, which is 256 fields and the most a line may have; the appended ,256 makes
    // the first line that is too long.
    for (int i = 0; i < 256; ++i)
        fields256 += (i ? "," : "") + std::to_string(i);
    fields257 = fields256 + ",256";
    // A folder with a .csv name exists but cannot be read as a file, and has to report the same
    // error as a missing one.
    QDir().mkpath(QString::fromStdString(tmp.path("folder.csv")));
    std::string rowsAtLimit;
    for (int i = 0; i < CSV_MAX_ROWS; ++i)
        rowsAtLimit += "a\n";
    // Past the size limit nothing is read: a file of zeros, mostly a hole.
    const std::string large = tmp.write("a\r\n", "large.csv");
    ASSERT_TRUE(QFile::resize(QString::fromStdString(large), qint64(CSV_MAX_BYTES) + 1));

    struct Case {
        const char* name;
        std::string path;
        bool ok;
        int error;
        uint32_t rows;
    };
    // All files are written while this table is built, before the first load, hence a name for
    // each. Texts with a NUL pass their length explicitly, since a plain literal would end there:
    // a,b CR LF c NUL d CR LF is 10 bytes. In the failing cases a good first line does not count
    // either; rowCount is 0.
    const Case cases[] = {
        {"256 fields", tmp.write("a\r\n" + fields256 + "\r\n", "256.csv"), true, CSV_ERR_NONE, 2},
        {"257 fields", tmp.write("a\r\n" + fields257 + "\r\n", "257.csv"), false, CSV_ERR_FIELDS, 0},
        // Was a memory failure after gigabytes of field entries.
        {"a million commas", tmp.write("a\r\n" + std::string(1000000, ',') + "\r\n", "commas.csv"), false,
         CSV_ERR_FIELDS, 0},
        {"NUL byte", tmp.write(std::string("a,b\r\nc\0d\r\n", 10), "nul.csv"), false, CSV_ERR_CONTROL, 0},
        {"NUL after a lead byte", tmp.write(sj("表") + std::string("\x81\0", 2), "nul2.csv"), false,
         CSV_ERR_CONTROL, 0},
        {"NUL in quotes", tmp.write(std::string("\"a\0\"\r\n", 6), "nul3.csv"), false, CSV_ERR_CONTROL, 0},
        {"control byte", tmp.write("a\x01\r\n", "ctl.csv"), false, CSV_ERR_CONTROL, 0},
        {"missing file", tmp.path("missing.csv"), false, CSV_ERR_OPEN, 0},
        {"a folder", tmp.path("folder.csv"), false, CSV_ERR_OPEN, 0},
        {"empty file", tmp.write("", "empty.csv"), true, CSV_ERR_NONE, 0},
        {"rows at the limit", tmp.write(rowsAtLimit, "rows.csv"), true, CSV_ERR_NONE, uint32_t(CSV_MAX_ROWS)},
        {"one row more", tmp.write(rowsAtLimit + "b\n", "rows1.csv"), false, CSV_ERR_ROWS, 0},
        {"larger than the limit", large, false, CSV_ERR_SIZE, 0},
    };
    for (const Case& c : cases) {
        CCsvFile f;
        int error = -1;
        EXPECT_EQ(bool(CsvFileLoad(&f, c.path.c_str(), &error)), c.ok) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(f.rowCount, c.rows) << c.name;
        if (!c.ok) {
            // Nothing of the file stays loaded.
            EXPECT_EQ(f.buffer, nullptr) << c.name;
            EXPECT_EQ(f.rows, nullptr) << c.name;
            EXPECT_EQ(f.size, 0u) << c.name;
        }
        // Freeing has to succeed after a failed load too, when the record holds nothing.
        EXPECT_EQ(CsvFileFree(&f, &error), 1);
        EXPECT_EQ(error, CSV_ERR_NONE);
    }
}

TEST(CsvFile, ProgressAndReload)
{
    std::string bytes;
    // With 250 lines and a report at every hundredth, the progress function is called at the
    // start, at 100, at 200 and at the end.
    for (int i = 0; i < 250; ++i)
        bytes += std::to_string(i) + ",x\r\n";
    TempCsv tmp;
    const std::string path = tmp.write(bytes);

    std::vector<int> seen;
    // The callback is a plain function pointer, so the lambda captures nothing and gets the vector
    // through the context pointer.
    const CsvProgress progress{[](int percent, void* ctx) { static_cast<std::vector<int>*>(ctx)->push_back(percent); },
                               &seen};
    CCsvFile f;
    int error = -1;
    ASSERT_TRUE(CsvFileLoad(&f, path.c_str(), &error, &progress));
    ASSERT_EQ(seen.size(), 4u); // start, lines 100 and 200, end
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    // The values in between depend on the file, so just their rising order is fixed.
    EXPECT_LT(seen[1], seen[2]);

    // Loading into a record that holds a file frees the old one first.
    ASSERT_TRUE(CsvFileLoad(&f, path.c_str(), &error));
    EXPECT_EQ(f.rowCount, 250u);
    EXPECT_STREQ(CsvFileGetRow(&f, 249)->fields[0], "249");
    // Rows run from 0 to 249; an index equal to the count gives null.
    EXPECT_EQ(CsvFileGetRow(&f, 250), nullptr);

    seen.clear();
    // Freeing reports once, with 100, whatever the number of rows.
    CsvFileFree(&f, &error, &progress);
    EXPECT_EQ(seen, std::vector<int>{100});
    EXPECT_EQ(f.rows, nullptr);
    EXPECT_EQ(f.buffer, nullptr);
}

TEST(CsvFile, SplitLineAndFieldHelpers)
{
    CsvFieldList* list = CsvFieldListCreate();
    const std::string line = "  a , \"b\"\"c\" ,,\r\n";
    int recordLength = 0;
    // The commas part a, b""c and an empty field. The last comma has nothing after it and opens no
    // fourth field, so the count is 3 and index 3 is out of range below.
    ASSERT_EQ(CsvSplitLine(list, line.data(), int(line.size()), &recordLength), 3);
    // The record's length takes in the CR LF, so a caller can add it to its position to reach the
    // next record.
    EXPECT_EQ(recordLength, int(line.size()));
    const char* start = nullptr;
    int length = 0;
    ASSERT_EQ(CsvGetField(list, 1, &start, &length), 0);
    // The field points into the line and is not terminated, so start and length belong together.
    // Its doubled quote is still there; CsvUnquoteField removes it in a separate step.
    EXPECT_EQ(std::string(start, size_t(length)), "b\"\"c");
    ASSERT_EQ(CsvGetField(list, 2, &start, &length), 0);
    // An empty field succeeds with a null start, whereas an index past the end fails with -2.
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(CsvGetField(list, 3, &start, &length), -2);
    EXPECT_EQ(CsvGetField(nullptr, 0, &start, &length), -2);

    // A shorter line leaves no entry of the longer one behind.
    EXPECT_EQ(CsvSplitLine(list, "x", 1), 1);
    EXPECT_EQ(CsvGetField(list, 1, &start, &length), -2);
    EXPECT_EQ(CsvSplitLine(list, "   \r\n", 5), 0);
    CsvFieldListDestroy(list);

    // An array and not a literal, because the text is changed in place. The pair of quotes becomes
    // one and the lone quote is dropped, which leaves the four characters a"bc.
    char text[] = "a\"\"b\"c";
    EXPECT_EQ(CsvUnquoteField(text), 4);
    EXPECT_STREQ(text, "a\"bc");
    CString quoted;
    // Doubles the inner quotes but puts none around the text; that is left to the caller.
    CsvQuoteField("say \"hi\"", quoted);
    EXPECT_EQ(quoted, "say \"\"hi\"\"");

    TempCsv tmp;
    const std::string path = tmp.write("abc");
    uint32_t size = 0;
    EXPECT_TRUE(CsvGetFileSize(path.c_str(), &size));
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(CsvPathExists(path.c_str()));
    EXPECT_FALSE(CsvPathExists(tmp.path("none").c_str()));
    EXPECT_FALSE(CsvGetFileSize(tmp.path("none").c_str(), &size));
}

// Lists as offices write them on Linux: UTF-8 with or without a byte-order
// mark reads exactly as the same list in code page 932, and a character code
// page 932 lacks becomes '?' with its row and column remembered.
TEST(CsvFile, Utf8ListsReadAsTheirCodePage932Twin)
{
    const char* const list = "物件名,価格\r\n\"サンハイツ \"\"能見台\"\"\",２，９８０万円\r\nｿﾌｧ付き,￥100\r\n";
    const Rows expected = load(sj(list));
    // Makes sure the twin list was really read, so that the comparisons below are not between
    // empty results.
    ASSERT_EQ(expected.size(), 3u);
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {{"UTF-8", list}, {"UTF-8 with its mark", std::string("\xEF\xBB\xBF") + list}};
    // The three bytes EF BB BF of the mark must not end up in the first field, which the
    // comparison with the twin would show.
    for (const auto& form : forms) {
        TempCsv tmp;
        CCsvFile f;
        int error = -1;
        ASSERT_TRUE(CsvFileLoad(&f, tmp.write(form.bytes).c_str(), &error)) << form.name;
        EXPECT_TRUE(f.utf8) << form.name;
        EXPECT_EQ(rowsOf(f), expected) << form.name;
        EXPECT_EQ(f.replacedRow, -1) << form.name;
        EXPECT_TRUE(CsvReplacedMessage(f).IsEmpty()) << form.name;
        CsvFileFree(&f, &error);
    }

    // Code page 932 bytes that are no UTF-8, and plain ASCII, stay as they are.
    for (const std::string& bytes : {sj("表,能\r\n"), std::string("a,b\r\n")}) {
        TempCsv tmp;
        CCsvFile f;
        int error = -1;
        ASSERT_TRUE(CsvFileLoad(&f, tmp.write(bytes).c_str(), &error));
        // ASCII text is valid UTF-8 as well, yet it needs no conversion and must not set the flag.
        EXPECT_FALSE(f.utf8);
        CsvFileFree(&f, &error);
    }

    TempCsv tmp;
    CCsvFile f;
    int error = -1;
    // "©" and "𠮷" have no code page 932 form: the first is in row 2, column C.
    ASSERT_TRUE(CsvFileLoad(&f, tmp.write("a\r\nb,c,x©y,𠮷\r\n").c_str(), &error));
    // One question mark stands for one character and not for one byte: 𠮷 takes four bytes in UTF-8
    // and still becomes a single mark.
    EXPECT_EQ(rowsOf(f), (Rows{{"a"}, {"b", "c", "x?y", "?"}}));
    // Row and column count from 0 in the record and refer to the first replaced character; the
    // later 𠮷 in column 3 does not change them. The message counts rows from 1 and gives the
    // column as a letter, so 1 and 2 read as row 2, column C.
    EXPECT_EQ(f.replacedRow, 1);
    EXPECT_EQ(f.replacedColumn, 2);
    EXPECT_EQ(CsvReplacedMessage(f),
              CStringFromUtf8("2行目のC列に、読み込めない文字がありました。その文字は「?」に置き換えて読み込みます。"));
    CsvFileFree(&f, &error);
    EXPECT_EQ(f.replacedRow, -1) << "freed with the file";
}

TEST(CsvFile, HexAndTimeStampedNames)
{
    const BYTE bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
    CString hex;
    CsvHexEncode(bytes, hex, 4);
    EXPECT_EQ(hex, "001FA0FF");
    // A length of 0 has to clear the text left by the previous call.
    CsvHexEncode(bytes, hex, 0);
    EXPECT_EQ(hex, "");

    // Decoding does not simply reverse CsvHexEncode: the first two bytes are swapped and the rest
    // keep their places. With a single byte there is nothing to swap. In 1234Z6 the Z ends the
    // text after two bytes, and in 123 the last digit has no partner and is dropped.
    const struct {
        const char* text;
        std::vector<BYTE> bytes;
    } decoded[] = {
        // The first two bytes change places.
        {"001FA0FF", {0x1F, 0x00, 0xA0, 0xFF}},
        {"AB", {0xAB}},
        // Lower case and odd digits end the text.
        {"12ab", {0x12}},
        {"1234Z6", {0x34, 0x12}},
        {"123", {0x12}},
        {"", {}},
    };
    for (const auto& d : decoded) {
        BYTE out[8] = {};
        const int n = CsvHexDecode(d.text, out, int(sizeof out));
        EXPECT_EQ(std::vector<BYTE>(out, out + n), d.bytes) << d.text;
    }
    // The text holds four bytes but there is room for two, and the return value counts the bytes
    // written.
    BYTE small[2] = {};
    EXPECT_EQ(CsvHexDecode("11223344", small, 2), 2) << "never past the room given";

    TempCsv tmp;
    // The file is written just to learn the temporary folder's path.
    const QString folder = QFileInfo(QString::fromStdString(tmp.write("x"))).path();
    const CString base = CString(folder.toStdString());
    CString first, second;
    // The format takes year, month, day, hour, minute, second and milliseconds, 17 digits in all.
    // The pattern below checks them as 20 followed by 15 more.
    ASSERT_TRUE(CsvMakeTimeStampedPath(base, "%04d%02d%02d%02d%02d%02d%03d.csv", first));
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(folder) +
                                                                       "/20\\d{15}\\.csv"))
                    .match(QString::fromStdString(first.str()))
                    .hasMatch())
        << first.GetString();
    // A taken name waits for the next time.
    ASSERT_TRUE(QFile(QString::fromStdString(first.str())).open(QIODevice::WriteOnly));
    ASSERT_TRUE(CsvMakeTimeStampedPath(base, "%04d%02d%02d%02d%02d%02d%03d.csv", second));
    EXPECT_NE(first, second);
    // Every try of a name without the time in it is taken.
    ASSERT_TRUE(QFile(folder + "/fixed.csv").open(QIODevice::WriteOnly));
    // The name comes out the same on each try, so the function has to give up and return false and
    // not wait forever.
    EXPECT_FALSE(CsvMakeTimeStampedPath(base, "fixed.csv", second));
    // A format that asks for more than the time gives none.
    EXPECT_FALSE(CsvMakeTimeStampedPath(base, "%s.csv", second));
}
