#pragma once

// What the picture editor's windows share: a modal run that initialises
// first (a window whose initialisation fails ends with 0 before it shows),
// a result set by EndDialog, Enter and Esc that close nothing, and the
// 9-point Japanese face of their controls. Tests and the program's own
// scripts play a window through the runner instead of the event loop.

#include "platform/base/Types.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QWidget;

// Plays an initialised window; whatever it ends the window with is the
// result of DoModal. Returns the runner it replaces.
using PictureEditRunner = std::function<void(QDialog* dialog)>;
PictureEditRunner SetPictureEditRunner(PictureEditRunner runner);

class CPictureEditModal : public QDialog {
    Q_OBJECT
public:
    explicit CPictureEditModal(QWidget* parent = nullptr);

    // Initialises, then runs until EndDialog; 0 when initialisation failed.
    int DoModal();
    void EndDialog(int result);
    int GetResult() const { return m_nResult; }
    // Whether the modal run is still going.
    bool IsRunning() const { return m_bRunning; }

    // The face the controls use: 9 points at 96 dpi.
    static QFont PaneFont();

public slots:
    // Esc and the window manager's close reach these; subclasses decide.
    void reject() override;
    void accept() override;

protected:
    virtual bool OnInitDialog() = 0;
    // The caption's close box.
    virtual void OnCloseBox() {}
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int m_nResult = 0;
    bool m_bRunning = false;
    bool m_bEnded = false;
};

// Swallows Enter and Esc on a pane and on everything in it.
void SwallowDialogKeys(QWidget* pane);

// The question every way out of the editor asks; true for Yes.
bool AskLeavePictureEdit(QWidget* owner);
bool AskDropPictureEdits(QWidget* owner);
