#pragma once

// The neutral page shown when the screen opens.

#include "library/dlgMainMenu.h"

#include <QBasicTimer>

class QLabel;

class dlgMainmenuTabD : public dlgMainmenuPage {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 100;

    dlgMainmenuTabD(dlgMainMenu* screen, dlgMainMenuHost* app);
    int m_nPending = 0;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
};
