#include "cloudsync/CNimbrelApp.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/SyncLog.h"
#include "resources/NimbrelMessages.h"

#include <QApplication>

int CNimbrelApp::InitInstance()
{
    BOOL existed = FALSE;
    // A block we cannot have is as good as a running instance: two of us
    // would fight over the channel and the shared files.
    if (!m_instance.Create(kNimbrelInstanceBlock, 16, &existed) || existed)
        return 0;
    GetSyncLog().SetEnabled(ReadLoggingSwitch());
    {
        CNimbrelDlg dlg;
        dlg.DoModal();
    }
    m_instance.Close();
    return 0;
}

int NimbrelMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    CNimbrelApp theApp;
    return theApp.InitInstance();
}
