#pragma once

// What an update handler sees of a menu entry or a bar item: one command id
// at a time, with the calls that state whether it is enabled, checked or
// named. The bars give their own kinds; the command route asks its update
// handlers through CCmdUIRoute.

#include "platform/base/Types.h"

#include <string>

class QAction;

class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE) { m_bEnableChanged = TRUE; }
    virtual void SetCheck(int check = 1) {}
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* text) {}

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    void* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
};

// Whoever routes commands: offers ui to the update handler of its id, TRUE
// when one handled it.
class CCmdUIRoute {
public:
    virtual ~CCmdUIRoute() = default;
    virtual BOOL RouteUpdateCmdUI(CCmdUI* ui) = 0;
};

// Keeps what the update handlers said, for the route's own enabled test
// before a command runs and for tests.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL on = TRUE) override
    {
        CCmdUI::Enable(on);
        m_bEnabled = on;
    }
    void SetCheck(int check = 1) override { m_nCheck = check; }
    void SetRadio(BOOL on = TRUE) override
    {
        m_bRadio = TRUE;
        m_nCheck = on ? 1 : 0;
    }
    void SetText(const char* text) override { m_strText = text ? text : ""; }

    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bRadio = FALSE;
    std::string m_strText;  // code page 932
};

// A menu entry: enabled, checked (radio entries too) and its text.
class CMenuCmdUI : public CCmdUI {
public:
    explicit CMenuCmdUI(QAction* action) : m_pAction(action) {}
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetText(const char* text) override;

private:
    QAction* m_pAction;
};

// Asks route about every entry of the menu that carries a command id (its
// data), as the menu opens; an entry nobody handles is greyed.
class QMenu;
void UpdateMenuCmdUI(QMenu* menu, CCmdUIRoute* route);
