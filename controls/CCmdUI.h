#pragma once

// What an update handler sees of a menu entry or a bar item: one command id
// at a time, with the calls that state whether it is enabled, checked or
// named. The bars give their own kinds; the command route asks its update
// handlers through CCmdUIRoute.

#include "platform/base/Types.h"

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
