// The property-list import dialog opened on a list of 10,000 rows and 30
// columns: the time until its list is shown (read, rule box, records,
// preview, first paint), beside the CSV reader alone on the same file.

#include "BenchSupport.h"

#include "platform/text/CString.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CdlgThingSampleCsvExMain.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/PropertyListReader.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const kScript = BRINKELT_SOURCE_DIR "/tests/propertydata/data/make_workbooks.py";

class NoHost : public COutlineHost {
public:
    BOOL PasteOutlineText(const CString&, int) override { return FALSE; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxCall& call) {
        std::fprintf(stderr, "message: %s\n", ToQString(call.text).toUtf8().constData());
        return IDOK;
    });
    QTemporaryDir dir;
    QProcess make;
    make.start("/usr/bin/python3", {kScript, "big", dir.path(), "10000", "30"});
    if (!make.waitForFinished(600000) || make.exitCode() != 0) {
        std::fprintf(stderr, "the list could not be made (python3-openpyxl, python3-xlwt)\n");
        return 1;
    }
    // The rules of the starter set, in a common data folder of the run's own.
    SetCommonDataFolder(FromQString(dir.path()));
    QProcess::execute("cp", {"-r", BRINKELT_SOURCE_DIR "/resources/commondata/表示ルール", dir.path()});
    const CString path = FromQString(dir.filePath("big.csv"));

    const double reader = Best(3, [&] {
        CPropertyListReader r;
        r.m_strFilePath = path;
        r.ReadCsvFile();
    });
    NoHost host;
    const double shown = Best(3, [&] {
        CdlgThingSampleCsvExMain dialog(nullptr, &host);
        dialog.SetFilePath(path);
        dialog.SetRuleName("自動作成"_sj);
        dialog.ReadCsvFile();
        dialog.OnInitDialog();
        dialog.show();
        QApplication::processEvents();
        dialog.repaint();
        dialog.hide();
    });
    std::printf("10,000 x 30 list: reader alone %7.3f s   dialog shown %7.3f s\n", reader, shown);
    return 0;
}
