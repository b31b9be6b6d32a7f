/*
 * Shows one picture over the whole page and, 100 ms after the page is made, posts WM_MAINMENU_PAGE
 * with 1 to the screen, once.
 */
#include "library/dlgMainmenuTabD.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ResourceLookup.h"
#include "resources/StartScreenIds.h"

#include <QLabel>
#include <QPixmap>
#include <QTimerEvent>

dlgMainmenuTabD::dlgMainmenuTabD(dlgMainMenu* screen, dlgMainMenuHost* app)
    : dlgMainmenuPage(screen, app, IDD_MAINMENU_NEUTRAL)
{
    auto* picture = new QLabel(this);
    SetDlgCtrlID(picture, IDC_NEUTRAL_PICTURE);
    picture->setGeometry(0, 0, kWidth, kHeight);
    // If the bitmap cannot be loaded the label stays blank, but the timer below still starts and
    // the screen gets its message.
    CBitmap bitmap;
    if (LoadBitmapResource(IDB_MAINMENU_NEUTRAL, &bitmap) && bitmap.Bitmap())
        picture->setPixmap(QPixmap::fromImage(bitmap.Bitmap()->image));
    m_nPending = 1;
    m_timer.start(kDelayMs, this);
}

void dlgMainmenuTabD::timerEvent(QTimerEvent* event)
{
    // The timer keeps running with the page; only its first tick counts.
    if (event->timerId() == m_timer.timerId() && m_nPending == 1) {
        // Cleared before posting, so later ticks of the repeating timer find 0 and post nothing.
        m_nPending = 0;
        PostMessage(m_pScreen, WM_MAINMENU_PAGE, 1, 0);
    }
    dlgMainmenuPage::timerEvent(event);
}
