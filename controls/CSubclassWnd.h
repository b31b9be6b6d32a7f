#pragma once

// A hook on a window's events: hooks on one window form a chain, the newest
// sees an event first and passes it on to the one before it; after the last
// the window handles it itself. A hook leaves when its window goes.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;

class CSubclassWnd {
public:
    CSubclassWnd() = default;
    virtual ~CSubclassWnd();
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // Puts this hook at the head of the window's chain; nullptr unhooks.
    // FALSE when the hook is on a window already.
    bool HookWindow(QWidget* wnd);
    bool IsHooked() const { return m_pWnd != nullptr; }
    QWidget* GetHookedWindow() const { return m_pWnd; }

    // The window's event as the hook sees it; true when handled here. The
    // default passes it on along the chain.
    virtual bool WindowProc(QEvent* event);

private:
    friend class CSubclassWndMap;
    void Unhook();

    QWidget* m_pWnd = nullptr;
    CSubclassWnd* m_pNext = nullptr;
};
