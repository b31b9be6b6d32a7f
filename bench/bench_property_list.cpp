// Reads a property list of 10,000 rows and 30 columns as CSV, .xlsx and .xls
// into the record table, and times xlsx2csv and xlrd on the same files.
// "bench_property_list letters [LINES]" reads a list of one-letter lines
// (500,000 by default, 1 MB) in five fresh processes and gives the median
// time and peak memory of the read, with the message it ended in.

#include "BenchSupport.h"

#include "platform/text/CString.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyListReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// One read in this process: "seconds peak-MiB rows".
int readOnce(const char* path)
{
    SetMessageBoxHook([](const MessageBoxCall& call) {
        std::fprintf(stderr, "message: %s\n", ToQString(call.text).toUtf8().constData());
        return IDOK;
    });
    size_t rows = 0;
    const double s = ours(QString::fromLocal8Bit(path), true, rows);
    std::printf("%.3f %.1f %zu\n", s, OwnPeakMiB(), rows);
    return 0;
}

int letters(const char* self, long lines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("letters.csv");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray line("a\n");
    for (long i = 0; i < lines; ++i)
        f.write(line);
    f.close();
    std::vector<double> seconds, peaks;
    size_t rows = 0;
    QString message;
    for (int run = 0; run < 5; ++run) {
        QProcess p;
        p.start(QString::fromLocal8Bit(self), {"read-once", path});
        if (!p.waitForFinished(600000))
            return 1;
        double s = 0, peak = 0;
        if (std::sscanf(p.readAllStandardOutput().constData(), "%lf %lf %zu", &s, &peak, &rows) != 3)
            return 1;
        seconds.push_back(s);
        peaks.push_back(peak);
        message = QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(peaks.begin(), peaks.end());
    double load = 0;
    if (FILE* l = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(l, "%lf", &load) != 1)
            load = 0;
        std::fclose(l);
    }
    std::printf("%ld one-letter lines (%.1f MB): median of 5 %.3f s, peak %.1f MiB, %zu rows (load %.1f)\n%s\n",
                lines, lines * 2 / 1e6, seconds[2], peaks[2], rows, load, message.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "read-once") == 0) {
        QCoreApplication app(argc, argv);
        return readOnce(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "letters") == 0) {
        QCoreApplication app(argc, argv);
        return letters(argv[0], argc >= 3 ? std::atol(argv[2]) : 500000);
    }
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
