/*
 * Keeps a chain of hooks for each hooked window and feeds the window's Qt events through it.
 * HookWindow puts a hook at the head; an event enters at the shared filter, goes to the head's
 * WindowProc and moves along m_pNext until a hook returns true or the chain ends. Hooks are not
 * owned: each leaves on its own destruction, or is let go when its window is destroyed.
 */
#include "controls/CSubclassWnd.h"

#include <QEvent>
#include <QHash>

// One filter for the whole program: it finds the newest hook of a window and
// drops every hook of a window that is being destroyed.
class CSubclassWndMap : public QObject {
public:
    static CSubclassWndMap& Get()
    {
        static CSubclassWndMap map;
        return map;
    }

    // An entry exists only while its window has at least one hook.
    QHash<QWidget*, CSubclassWnd*> m_newest;

    void Add(CSubclassWnd* hook, QWidget* wnd)
    {
        CSubclassWnd*& head = m_newest[wnd];
        hook->m_pNext = head;
        // Filter and destroyed connection are made once per window. Hooking A and then B gives B
        // -> A under a single filter.
        if (!head) {
            wnd->installEventFilter(this);
            connect(wnd, &QObject::destroyed, this, [this, wnd] { Forget(wnd); });
        }
        head = hook;
        hook->m_pWnd = wnd;
    }

    void Remove(CSubclassWnd* hook)
    {
        QWidget* wnd = hook->m_pWnd;
        auto it = m_newest.find(wnd);
        if (it != m_newest.end()) {
            if (it.value() == hook) {
                it.value() = hook->m_pNext;
            } else {
                for (CSubclassWnd* h = it.value(); h; h = h->m_pNext)
                    if (h->m_pNext == hook) {
                        h->m_pNext = hook->m_pNext;
                        break;
                    }
            }
            // With the last hook gone the connection goes too, so a later first hook does not add
            // a second one.
            if (!it.value()) {
                m_newest.erase(it);
                wnd->removeEventFilter(this);
                disconnect(wnd, &QObject::destroyed, this, nullptr);
            }
        }
        hook->m_pWnd = nullptr;
        hook->m_pNext = nullptr;
    }

    // Runs while the window is being destroyed, so the pointer serves only as a key and is not
    // dereferenced.
    void Forget(QWidget* wnd)
    {
        CSubclassWnd* hook = m_newest.take(wnd);
        while (hook) {
            CSubclassWnd* next = hook->m_pNext;
            hook->m_pWnd = nullptr;
            hook->m_pNext = nullptr;
            hook = next;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* wnd = static_cast<QWidget*>(watched);
        if (CSubclassWnd* head = m_newest.value(wnd))
            return head->WindowProc(event);
        return false;
    }
};

CSubclassWnd::~CSubclassWnd()
{
    Unhook();
}

bool CSubclassWnd::HookWindow(QWidget* wnd)
{
    if (!wnd) {
        Unhook();
        return true;
    }
    if (m_pWnd)
        return false;
    CSubclassWndMap::Get().Add(this, wnd);
    return true;
}

void CSubclassWnd::Unhook()
{
    if (m_pWnd)
        CSubclassWndMap::Get().Remove(this);
}

// An override that wants older hooks and the window to see the event must call this base version.
bool CSubclassWnd::WindowProc(QEvent* event)
{
    return m_pNext ? m_pNext->WindowProc(event) : false;
}
