#pragma once

#include "platform/ui/Messages.h"

#include <QMainWindow>

// The main frame window; its bars, palettes and view come with the shell's
// work. Posted messages reach WindowProc; commands the frame does not handle
// go on to the application.
class qelMainFrame : public QMainWindow, public qelMessageTarget {
    Q_OBJECT
public:
    explicit qelMainFrame(QWidget* parent = nullptr);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // TRUE when somebody handled the command.
    BOOL OnCommand(UINT id);

protected:
    bool event(QEvent* event) override;
};
