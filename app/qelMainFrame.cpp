#include "app/qelMainFrame.h"

#include "app/qelApp.h"

qelMainFrame::qelMainFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("ブリンケルトデザイナー3"));
    resize(1024, 768);
}

bool qelMainFrame::event(QEvent* event)
{
    if (event->type() == qelMessageEvent::EventType()) {
        auto* m = static_cast<qelMessageEvent*>(event);
        WindowProc(m->message, m->wParam, m->lParam);
        return true;
    }
    return QMainWindow::event(event);
}

LRESULT qelMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        return OnCommand(LOWORD(DWORD(wParam)));
    case WM_QEL_BRINGTOFRONT:
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    default:
        return 0;
    }
}

BOOL qelMainFrame::OnCommand(UINT id)
{
    qelApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id);
}
