#pragma once

#include <QMainWindow>

// The main frame window; its bars, palettes and view come with the shell's work.
class qelMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit qelMainFrame(QWidget* parent = nullptr);
};
