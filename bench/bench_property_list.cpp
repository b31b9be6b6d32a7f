// Reads a property list of 10,000 rows and 30 columns as CSV, .xlsx and .xls
// into the record table, and times xlsx2csv and xlrd on the same files.

#include "BenchSupport.h"

#include "platform/text/CString.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyListReader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const kScript = BRINKELT_SOURCE_DIR "/tests/propertydata/data/make_workbooks.py";
const char* const kPython = "/usr/bin/python3";

double runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const auto t0 = std::chrono::steady_clock::now();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return Seconds(t0);
}

double ours(const QString& path, bool csv, size_t& rows)
{
    CPropertyListReader reader;
    reader.m_strFilePath = FromQString(path);
    const auto t0 = std::chrono::steady_clock::now();
    const BOOL ok = csv ? reader.ReadCsvFile() : reader.ReadExcelFile();
    const double s = Seconds(t0);
    rows = ok ? reader.m_records.size() : 0;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxCall& call) {
        std::fprintf(stderr, "message: %s\n", ToQString(call.text).toUtf8().constData());
        return IDOK;
    });
    QTemporaryDir dir;
    if (runTool(kPython, {kScript, "big", dir.path(), "10000", "30"}) < 0) {
        std::fprintf(stderr, "the workbooks could not be made (python3-openpyxl, python3-xlwt)\n");
        return 1;
    }
    size_t rows = 0;
    double s = ours(dir.filePath("big.csv"), true, rows);
    std::printf("CSV   ours %7.3f s (%zu rows)\n", s, rows);
    s = ours(dir.filePath("big.xlsx"), false, rows);
    std::printf(".xlsx ours %7.3f s (%zu rows)   xlsx2csv %7.3f s\n", s, rows,
                runTool("xlsx2csv", {dir.filePath("big.xlsx")}));
    s = ours(dir.filePath("big.xls"), false, rows);
    std::printf(".xls  ours %7.3f s (%zu rows)   xlrd     %7.3f s\n", s, rows,
                runTool(kPython, {"-c",
                                  "import sys, xlrd\n"
                                  "sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                  "[sh.row_values(r) for r in range(sh.nrows)]\n",
                                  dir.filePath("big.xls")}));
    return 0;
}
