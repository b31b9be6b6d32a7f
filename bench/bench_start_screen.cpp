// The own-template page and the gallery of the start screen over a folder of
// generated templates of 1 to 5 MB (every tenth too old to carry a
// picture), the gallery with a filter file of one line per template:
//  - the time until the grid stands with its placeholders;
//  - the time until the last thumbnail has been taken over;
//  - the longest stall of the UI thread meanwhile, as the largest gap
//    between the ticks of a 5 ms timer; in the gallery while its lists are
//    switched every 200 ms, with the longest list switch itself;
// beside `gsf cat FILE Contents`, the plain reading of every document's
// stream by libgsf's own tool, over the same files.
//
//   bench_start_screen [count]    (500 by default; needs about 1.5 GB)

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "library/dlgMainMenu.h"
#include "library/dlgMainMenuHost.h"
#include "library/dlgMainMenuPictures.h"
#include "library/dlgMainmenuTab1.h"
#include "library/dlgMainmenuTab1Ex.h"
#include "resources/StartScreenIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

CString Cp(const QString& path)
{
    return FromOsPath(path.toUtf8().toStdString());
}

// A document of about `megabytes` MB: its stored picture takes about half
// a megabyte, every generated object about 400 bytes more.
bool WriteTemplate(const QString& path, int megabytes, int version)
{
    kvoDocument doc;
    doc.Initialize();
    kzb::GenerateOptions options;
    options.objects = std::max(200, (megabytes * (1 << 20) - 580000) / 400);
    options.seed = uint32_t(megabytes * 7 + version);
    kzb::Generate(doc, options);
    doc.GetFileHeader()->SetVersion(version);
    return doc.OnSaveDocument(Cp(path));
}

class BenchHost : public dlgMainMenuHost {
public:
    CString folder;
    CString GetCommonDataFolder() override { return folder; }
    CString GetRecentFile() override { return {}; }
    void OpenTemplate(const char*) override {}
    void OpenDocumentFile(const char*) override {}
    BOOL PromptForDocument(CString&) override { return FALSE; }
    void SetStartState(int) override {}
    QWidget* GetMainWindow() override { return nullptr; }
    BOOL RunOnlineUpdate() override { return FALSE; }
    void OnSupportPage() override {}
    void CloseNimbrel() override {}
    void LaunchNimbrel() override {}
    void SendParentWindow(QWidget*) override {}
    void FirstLogin(BOOL) override {}
    void SetSingleInstanceWindow(DWORD) override {}
};

// Shows the page on a fresh screen and waits until every thumbnail it can
// get is read; the gallery's lists are switched meanwhile. The time to the
// last thumbnail.
qint64 RunPage(BenchHost& host, int pageButton, int count)
{
    dlgMainMenu screen;
    screen.m_pApp = &host;
    screen.resize(dlgMainMenu::kWidth, dlgMainMenu::kHeight);
    screen.show();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestGap = 0, longestSwitch = 0;
    int switches = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticker.start(5);
    lastTick = clock.elapsed();
    screen.SetDlgPage(UINT(pageButton));
    const qint64 grid = clock.elapsed();
    auto* page = dynamic_cast<dlgMainmenuTab1*>(screen.GetCurrentPage());
    auto* gallery = dynamic_cast<dlgMainmenuTab1Ex*>(page);
    QTimer switcher;
    if (gallery) {
        // Sizes, then categories, and back to everything, over and over.
        QObject::connect(&switcher, &QTimer::timeout, [&] {
            QElapsedTimer one;
            one.start();
            const int step = switches++ % 12;
            if (step < 5)
                gallery->GetSizeList()->setCurrentIndex(step);
            else
                gallery->GetCategoryList()->setCurrentIndex(step - 5);
            longestSwitch = std::max(longestSwitch, one.elapsed());
        });
        switcher.start(200);
    }
    while (page && page->GetList().IsRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 last = clock.elapsed();
    switcher.stop();
    ticker.stop();
    int loaded = 0;
    for (int i = 0; page && i < page->GetList().GetCount(); ++i)
        loaded += page->GetList().GetMark(i) == dlgMainmenuTemplateList::kLoaded;

    std::printf("  %-42s %8lld ms\n", "grid with placeholders", static_cast<long long>(grid));
    std::printf("  %-42s %8lld ms (%d of %d pictures)\n", "last thumbnail taken over", static_cast<long long>(last),
                loaded, count);
    std::printf("  %-42s %8lld ms\n", "longest UI stall (gap of a 5 ms timer)", static_cast<long long>(longestGap));
    if (gallery)
        std::printf("  %-42s %8lld ms (%d switches)\n", "longest list switch", static_cast<long long>(longestSwitch),
                    switches);
    return last;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;

    const QString folder = root.path() + "/" + QString::fromUtf8("テンプレート");
    QDir().mkpath(folder);
    QStringList models;
    for (int mb = 1; mb <= 5; ++mb) {
        for (int version : {int(KVO_VERSION_CURRENT), 91300}) {
            const QString model = root.path() + QString("/model%1_%2.src").arg(mb).arg(version);
            if (!WriteTemplate(model, mb, version)) {
                std::fprintf(stderr, "could not write the templates\n");
                return 1;
            }
            models << model;
        }
    }
    QStringList files;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        // Sizes 1 to 5 MB in turn; every tenth an old one.
        const int mb = i % 5;
        const QString& model = models[mb * 2 + (i % 10 == 9 ? 1 : 0)];
        const QString name = folder + QString("/t%1.kzb").arg(i, 4, 10, QChar('0'));
        QFile::copy(model, name);
        files << name;
        bytes += QFileInfo(name).size();
    }
    std::printf("%d templates, %.0f MB in all\n", count, double(bytes) / (1 << 20));

    RegisterStartScreenPictures();
    BenchHost host;
    host.folder = Cp(root.path()) + "/";

    // The gallery reads the same files through hard links, with a filter
    // line for each: categories, sizes and selling points in turn.
    const QString samples = root.path() + "/" + QString::fromUtf8("サンプル");
    QDir().mkpath(samples);
    QDir().mkpath(root.path() + "/" + QString::fromUtf8("絞込み"));
    QFile filter(root.path() + "/" + QString::fromUtf8("絞込み/search.hdb"));
    if (!filter.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "could not write the filter file\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const QString name = QString("t%1.kzb").arg(i, 4, 10, QChar('0'));
        if (::link(QFile::encodeName(files[i]).constData(), QFile::encodeName(samples + "/" + name).constData()) != 0)
            QFile::copy(files[i], samples + "/" + name);
        QByteArray line = name.toLatin1();
        for (int bit = 0; bit < 13; ++bit) {
            const bool on = (bit < 6 && bit == i % 6) || (bit >= 6 && bit < 10 && bit - 6 == i % 4) ||
                            (bit >= 10 && bit - 10 == i % 3);
            line += on ? ",1" : ",0";
        }
        filter.write(line + "\r\n");
    }
    filter.close();

    std::printf("%-44s\n", "own templates:");
    const qint64 ownLast = RunPage(host, IDC_MAINMENU_OWNTEMPLATES, count);
    std::printf("%-44s\n", "gallery (lists switched every 200 ms):");
    const qint64 galleryLast = RunPage(host, IDC_MAINMENU_GALLERY, count);

    const auto start = std::chrono::steady_clock::now();
    for (const QString& file : files) {
        QProcess gsf;
        gsf.setStandardOutputFile(QProcess::nullDevice());
        gsf.start("gsf", {"cat", file, "Contents"});
        gsf.waitForFinished(-1);
    }
    const double gsfSeconds = Seconds(start);
    std::printf("%-44s %8.0f ms\n", "gsf cat FILE Contents over the same files", gsfSeconds * 1000);
    std::printf("%-44s %8.2f x\n", "own templates' last thumbnail / gsf cat",
                double(ownLast) / 1000 / std::max(gsfSeconds, 1e-9));
    std::printf("%-44s %8.2f x\n", "gallery's last thumbnail / gsf cat",
                double(galleryLast) / 1000 / std::max(gsfSeconds, 1e-9));
    return 0;
}
