#pragma once

// A bar that latches the bitmap buttons among its children by command id.
// The page tabs build on it; no bar of the program hosts buttons at the
// places of tool-bar items, so that part of a tool bar is not here.

#include "platform/base/Types.h"

#include <QWidget>

class CDibToolBarButton;

class CDibToolBar : public QWidget {
    Q_OBJECT
public:
    explicit CDibToolBar(QWidget* parent = nullptr);

    // Latches the child button with that id when its state differs.
    virtual void SetButtonCheck(UINT id, BOOL check);
    // A hosted button's drop-down arrow was pressed; nothing here.
    virtual void OnDropDown(CDibToolBarButton* button, int x, int y);
    // FALSE when no child button has the id.
    BOOL GetButtonCheck(UINT id) const;

protected:
    CDibToolBarButton* ButtonOf(UINT id) const;
};
