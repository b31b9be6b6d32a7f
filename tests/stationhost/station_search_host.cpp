// station_search_host SHOTS: opens "自社情報の登録 - 駅名検索" as page 1 would,
// with a full-width postal code, on a data root of its own, and saves the
// screen as SHOTS/station_search-opened.png, then after the postal-code
// look-up and a station chosen as SHOTS/station_search-looked-up.png.
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/dlgUserInputLineName.h"
#include "resources/StationSearchIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer calls this function by name and ignores leaks whose stack matches one of the
// listed patterns, here system libraries.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libxcb\nleak:libX11\n";
}
#endif

namespace {

// Handles events for at least half a second, 20 rounds of 25 ms, so that the window is mapped and
// painted before the screen is captured.
void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

bool Shoot(const QString& path)
{
    Settle();
    // This captures the whole screen, so it needs a running X display. A program that cannot be
    // started gives a negative code and counts as a failure too.
    const int code = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    if (code != 0)
        std::fprintf(stderr, "import failed (%d) for %s\n", code, qPrintable(path));
    return code == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid() || argc < 2)
        return 2;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    const QString shots = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(shots);
    QStringList boxes;
    // Answering every box at once keeps the run from waiting for a click. The hook refers to the
    // local list, so it is taken out before main returns.
    SetMessageBoxHook([&boxes](const MessageBoxCall& call) {
        boxes << ToQString(call.text);
        return IDOK;
    });

    dlgUserInputLineName dialog;
    dialog.m_strZip = "１２３－４５６７"_sj;
    dialog.OnInitDialog();
    dialog.move(16, 16);
    dialog.show();
    bool ok = Shoot(shots + QStringLiteral("/station_search-opened.png"));

    static_cast<QPushButton*>(GetDlgItem(&dialog, IDC_LN_ZIP_LOOKUP))->click();
    auto* station = static_cast<QComboBox*>(GetDlgItem(&dialog, IDC_LN_STATION));
    station->setCurrentIndex(1);
    // The capture stands left of the operator so that it is taken even if the first one failed.
    ok = Shoot(shots + QStringLiteral("/station_search-looked-up.png")) && ok;

    const bool built = QFile::exists(ToQString(GetCommonDataFolder()) + QStringLiteral("自社情報/LineName.sqlite"));
    for (const QString& b : boxes)
        std::fprintf(stderr, "message: %s\n", qPrintable(b));
    SetMessageBoxHook({});
    // Any message box counts as a failure, as does a missing station database.
    return ok && built && boxes.isEmpty() ? 0 : 1;
}
