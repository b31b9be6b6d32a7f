// A stand-in for the cloud-share program in the link tests: it serves the
// nimbrel channel, appends every message it gets to the file named by
// FAKE_NIMBREL_RECORD (with the ini key [Cloud] UpdateFileName of
// FAKE_NIMBREL_INI as it reads at that moment), answers the main window
// with the update button when asked, and ends on the close message.
#include "platform/system/MessageChannel.h"
#include "platform/system/Profile.h"
#include "resources/NimbrelMessages.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

// Test-only: wParam is posted to the main window as WM_NIMBREL_UPDATEBUTTON.
constexpr UINT kFakePostUpdateButton = 0x0400 + 300;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray record = qgetenv("FAKE_NIMBREL_RECORD");
    const QByteArray ini = qgetenv("FAKE_NIMBREL_INI");
    DWORD parent = 0;
    MessageChannelServer* server = nullptr;
    server = new MessageChannelServer([&](const ChannelMessage& m) {
        CString key;
        if (!ini.isEmpty())
            key = GetPrivateProfileString("Cloud", "UpdateFileName", "", ini.constData());
        QFile f(QString::fromLocal8Bit(record));
        if (!record.isEmpty() && f.open(QIODevice::Append)) {
            const QByteArray line = QByteArray::number(getpid()) + '\t' + QByteArray::number(m.message) + '\t'
                                    + QByteArray::number(qulonglong(m.wParam)) + '\t'
                                    + QByteArray::number(qlonglong(m.lParam)) + '\t'
                                    + QByteArray(m.data.data(), qsizetype(m.data.size())) + '\t'
                                    + QByteArray(key.GetString(), key.GetLength()) + '\n';
            f.write(line);
        }
        if (m.message == WM_NIMBREL_SETPARENT)
            parent = DWORD(m.lParam);
        if (m.message == kFakePostUpdateButton && parent)
            SendChannelMessages(MainWindowChannel(parent), {{WM_NIMBREL_UPDATEBUTTON, m.wParam, 0, {}}});
        if (m.message == WM_NIMBREL_CLOSE) {
            server->Close();
            app.quit();
        }
    });
    if (!server->Listen(kNimbrelChannel))
        return 1;
    const int code = app.exec();
    delete server;
    return code;
}
