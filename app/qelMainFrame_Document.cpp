// The main frame's side of the document: the rulers' guides, the window's
// enabled state, the autosave timer 114 and the open and save commands.
#include "app/qelMainFrame.h"

#include "app/qelApp.h"
#include "drawing/view/kvoRulerBar.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/Messages.h"
#include "resources/AppIds.h"
#include "resources/DocumentIds.h"

#include <QApplication>
#include <QStatusBar>
#include <QTimer>

void qelMainFrame::SetupDocumentCommands()
{
    m_pAutoSaveTimer = new QTimer(this);
    m_pAutoSaveTimer->setObjectName(QStringLiteral("autosave-114"));
    // The timer posts its message, as the window's timer would, so that a
    // save never starts inside another handler.
    connect(m_pAutoSaveTimer, &QTimer::timeout, this, [this] { PostMessage(this, WM_QEL_AUTOSAVE, 0, 0); });
    if (const qelApp* app = AfxGetApp(); app && app->m_nAutoSaveInterval > 0)
        StartAutoSaveTimer(app->m_nAutoSaveInterval);
}

BOOL qelMainFrame::OnDocumentCommand(UINT id)
{
    switch (id) {
    case ID_FILE_OPEN:
        if (qelApp* app = AfxGetApp())
            app->OnFileOpen();
        return TRUE;
    case ID_FILE_SAVE:
        m_pDocument->OnFileSave();
        return TRUE;
    case ID_FILE_SAVE_AS:
        m_pDocument->OnFileSaveAs();
        return TRUE;
    default:
        return FALSE;
    }
}

kvoGuideSource* qelMainFrame::GetHorzGuides()
{
    return GetTopGuides();
}

kvoGuideSource* qelMainFrame::GetVertGuides()
{
    return GetLeftGuides();
}

void qelMainFrame::DeleteAllGuides()
{
    for (QWidget* w : {GetTopRuler(), GetLeftRuler()})
        if (auto* ruler = qobject_cast<kvoRulerBar*>(w)) {
            ruler->DeleteAllGuides();
            ruler->UpdateToolTips();
            ruler->update();
        }
}

void qelMainFrame::RepaintRulers()
{
    for (QWidget* w : {GetTopRuler(), GetLeftRuler()})
        if (w)
            w->update();
}

kvoView* qelMainFrame::GetDocumentView()
{
    return m_pView;
}

BOOL qelMainFrame::IsMainWindowEnabled()
{
    // A modal dialog of Qt leaves this window enabled: it counts as disabled.
    return isEnabled() && !QApplication::activeModalWidget();
}

void qelMainFrame::EnableMainWindow(BOOL enable)
{
    setEnabled(enable);
}

void qelMainFrame::KillAutoSaveTimer()
{
    if (m_pAutoSaveTimer)
        m_pAutoSaveTimer->stop();
}

void qelMainFrame::StartAutoSaveTimer(int ms)
{
    if (m_pAutoSaveTimer && ms > 0)
        m_pAutoSaveTimer->start(ms);
}

BOOL qelMainFrame::IsAutoSaveTimerRunning() const
{
    return m_pAutoSaveTimer && m_pAutoSaveTimer->isActive();
}

int qelMainFrame::GetAutoSaveTimerInterval() const
{
    return m_pAutoSaveTimer ? m_pAutoSaveTimer->interval() : 0;
}

void qelMainFrame::SetStatusText(const CString& text)
{
    m_strStatus = text;
    if (auto* bar = findChild<QStatusBar*>())
        bar->showMessage(ToQString(text));
}

void qelMainFrame::OnDocumentTitleChanged(const CString& title)
{
    SetDocumentTitle(title);
}

void qelMainFrame::ShowLoadingWindow(BOOL show)
{
    // "ファイルを読み込んでいます。" stands while the file is read; the
    // object reader keeps it painted.
    qelApp* app = AfxGetApp();
    if (!app)
        return;
    if (!show) {
        app->m_waitDialog.DestroyWindow();
        return;
    }
    if (app->m_waitDialog.Create() == 0)
        app->m_waitDialog.Refresh();
}

void qelMainFrame::OnDocumentLoaded()
{
    FillPageTabs();
}

void qelMainFrame::ApplyGridAndPrintSettings()
{
    // The view shows the document only once it is read; the settings follow then.
    if (m_pView && m_pView->GetDocument() == m_pDocument.get())
        ApplySettingsToDocument();
}
