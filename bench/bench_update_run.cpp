// The update run receiving 100 floor plans from the group, each rebuilt by
// a floor-plan program that exits at once, beside the component's
// synchronisation of the same plans alone: what the run adds per plan
// (the progress dialog, the rebuild of each plan). Starts its own Apache
// from the office's kit in a folder under /tmp and stops it at the end.
#include "BenchCloud.h"
#include "BenchSupport.h"

#include "cloudsync/CProgressDlg.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncLog.h"
#include "platform/cloud/WebDavSynchronizer.h"
#include "platform/system/Registry.h"
#include "resources/NimbrelMessages.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kPlans = 100;

void setDirectory(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Directories", KEY_ALL_ACCESS, &key);
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(key);
}

// A computer of the group whose folders are the common data folder `common`.
std::unique_ptr<WebDavSynchronizer> join(const std::string& common, const std::string& url, bool registerGroup)
{
    setDirectory("CommonDataDir", common);
    std::filesystem::create_directories(common + "/Share");
    WebDavConfig config;
    config.dav.baseUrl = url;
    config.stateFile = common + "/state.db";
    auto sync = std::make_unique<WebDavSynchronizer>(config);
    auto sink = std::make_shared<BenchSink>();
    sync->AdviseSink(sink);
    if (registerGroup) {
        sync->AddGroup(CStringW::FromUtf8(kBenchGroup), CStringW::FromUtf8(kBenchPassword), CStringW(u"bench@example.jp"));
        sink->Next();
    }
    sync->Login(CStringW::FromUtf8(kBenchGroup), CStringW::FromUtf8(kBenchPassword));
    sink->Next();
    for (int type : {1, 2}) {
        QDir().mkpath(GetDataTypeFolder(type).ToQString());
        sync->OpenFolder(type, GetDataTypeFolder(type));
    }
    return sync;
}

} // namespace

int main(int argc, char** argv)
{
    char rootTempl[] = "/tmp/nimbrel-bench-root-XXXXXX";
    const std::string root = mkdtemp(rootTempl);
    setenv("BRINKELT_ROOT", root.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    BenchDavServer server;
    if (!server.Running())
        return 1;
    const std::string& url = server.url;

    // The stand-in floor-plan program of the test tree, installed.
    const std::string install = root + "/install";
    std::filesystem::create_directories(install + "/Vorlan/Program");
    setDirectory("InstallDir", install);
    std::filesystem::copy_file(std::string(BRINKELT_SOURCE_DIR) + "/tests/cloudsync/stub/fvorlan",
                               GetVorlanProgramPath().ToUtf8());

    {
        auto first = join(root + "/first", url, true);
        std::string plan(200 * 1024, '\0');
        for (int i = 0; i < kPlans; ++i) {
            plan[0] = char(i);
            const std::string name = "plan" + std::to_string(i);
            WriteBenchFile(GetDataTypeFolder(1).ToUtf8() + "/" + name + "/" + name + ".rpz", plan);
            first->SaveFile(1, CStringW::FromUtf8(name));
        }
        auto sink = std::make_shared<BenchSink>();
        first->AdviseSink(sink);
        first->Synchronize(1);
        sink->Next();

        // The component alone on a computer that has none of them.
        auto alone = join(root + "/alone", url, false);
        alone->AdviseSink(sink);
        auto t0 = std::chrono::steady_clock::now();
        alone->Synchronize(1);
        const HRESULT hrAlone = sink->Next();
        const double componentSeconds = Seconds(t0);

        // The update run on another such computer.
        auto second = join(root + "/second", url, false);
        auto notify = std::make_shared<CSynchronizerNotify>(nullptr, WM_NIMBREL_NOTIFY);
        second->AdviseSink(notify);
        t0 = std::chrono::steady_clock::now();
        CProgressDlg dlg(nullptr, second.get(), notify, [](bool, HRESULT hr, const CStringW&) { return hr >= 0; });
        dlg.DoModal();
        const double runSeconds = Seconds(t0);
        second->UnadviseSink(notify);
        int rebuilt = 0;
        for (int i = 0; i < kPlans; ++i)
            rebuilt += std::filesystem::exists(GetDataTypeFolder(1).ToUtf8() + "/plan" + std::to_string(i) + "/1階.qvt");

        // The floor-plan program started on each plan one after the other,
        // without the run around it.
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPlans; ++i) {
            const std::string name = "plan" + std::to_string(i);
            QProcess::execute(GetVorlanProgramPath().ToQString(),
                              {"-m", QString::fromStdString(GetDataTypeFolder(1).ToUtf8() + "/" + name + "/" + name + ".rpz")});
        }
        const double programSeconds = Seconds(t0);

        printf("component alone, %d plans:        %8.3f s  %6.1f ms per plan (answer %x)\n", kPlans,
               componentSeconds, 1000 * componentSeconds / kPlans, unsigned(hrAlone));
        printf("update run with rebuild, %d plans: %8.3f s  %6.1f ms per plan (%d rebuilt)\n", kPlans, runSeconds,
               1000 * runSeconds / kPlans, rebuilt);
        printf("floor-plan program alone, %d runs:  %8.3f s  %6.1f ms per plan\n", kPlans, programSeconds,
               1000 * programSeconds / kPlans);
        printf("the run's own share:                          %6.1f ms per plan\n",
               1000 * (runSeconds - componentSeconds - programSeconds) / kPlans);
        first->UnadviseSink(sink);
        alone->UnadviseSink(sink);
    }
    FreeSyncLog();
    QDir(QString::fromStdString(root)).removeRecursively();
    return 0;
}
