#pragma once

// The two modeless "please wait" dialogs of the application object. The
// objects live as long as the application; their windows are made by
// Create and removed by DestroyWindow around each long operation.

#include "platform/base/Types.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QWidget;

class qelWaitDialogBase {
public:
    virtual ~qelWaitDialogBase();

    // 0 when the window was made (or is there), -1 when it could not be.
    int Create(QWidget* parent = nullptr);
    BOOL DestroyWindow();
    // Takes the focus and paints at once, for callers that process no
    // messages while they work.
    void Refresh();

    QDialog* GetWindow() const { return m_dialog.data(); }

protected:
    virtual unsigned DialogId() const = 0;
    // The lines of text (UTF-8: they go straight to the widgets).
    virtual std::vector<const char*> Lines() const = 0;

private:
    QPointer<QDialog> m_dialog;
};

// Shown while a document file is read.
class qelWaitDialog : public qelWaitDialogBase {
protected:
    unsigned DialogId() const override;
    std::vector<const char*> Lines() const override;
};

// Shown around other long operations.
class qelWaiInfotDialog : public qelWaitDialogBase {
protected:
    unsigned DialogId() const override;
    std::vector<const char*> Lines() const override;
};
