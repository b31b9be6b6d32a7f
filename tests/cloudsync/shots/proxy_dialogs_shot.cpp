// Shows the communication settings and the proxy credentials dialogs on the
// X display and photographs the screen with each one up:
//   proxy_dialogs_shot FOLDER   writes FOLDER/proxy_142.png and proxy_143.png
// Run under tests/with-xvfb with QT_QPA_PLATFORM=xcb. The component is the
// scripted stand-in; the data root is a fresh folder of its own.
#include "cloudsync/ProxyDialogs.h"
#include "standin/ScriptedSynchronizer.h"
#include "resources/NimbrelMessages.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig's caches and the connection libdbus opens on a real X display
// live as long as the process; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

namespace {

bool shoot(const QString& path)
{
    QApplication::processEvents();
    return QProcess::execute("import", {"-window", "root", path}) == 0;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: proxy_dialogs_shot FOLDER\n");
        return 2;
    }
    QTemporaryDir root;
    setenv("BRINKELT_ROOT", root.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    CProxySetting stored;
    stored.m_nUseProxy = 1;
    stored.m_strServer = u"proxy.office.example";
    stored.m_strPort = u"3128";
    stored.m_strUser = u"agent";
    stored.m_strPassword = u"secret";
    if (!stored.Save()) {
        std::fprintf(stderr, "the store could not be written\n");
        return 1;
    }

    ScriptedSynchronizer engine;
    auto sink = std::make_shared<CSynchronizerNotify>(nullptr, WM_NIMBREL_NOTIFY);
    CProxyDlg settings(nullptr, &engine, sink);
    settings.adjustSize();
    settings.move(40, 40);
    settings.show();
    settle(600);
    bool ok = shoot(out + "/proxy_142.png");

    CProxyUserDlg user(&settings, stored.m_strUser, stored.m_strPassword);
    user.adjustSize();
    user.move(120, 120);
    user.show();
    settle(600);
    ok = shoot(out + "/proxy_143.png") && ok;
    return ok ? 0 : 1;
}
