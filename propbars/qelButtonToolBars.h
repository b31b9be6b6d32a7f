#pragma once

// Two bars that edit nothing and offer a column of command buttons: the
// new-document bar and the picture-insertion bar. A click sends the button's
// command to the frame, which routes it on.

#include "propbars/qelDialogBar.h"

class qelCommandButtonBar : public qelDialogBar {
    Q_OBJECT
public:
    BOOL Create(QWidget* parent, UINT id) override;
};

class qelNewDocToolBar : public qelCommandButtonBar {
    Q_OBJECT
public:
    const char* GetClassName() const override { return "qelNewDocToolBar"; }
};

class qelInsertImageToolBar : public qelCommandButtonBar {
    Q_OBJECT
public:
    const char* GetClassName() const override { return "qelInsertImageToolBar"; }
};
