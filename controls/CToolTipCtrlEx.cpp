/*
 * Holds a list of tip tools and answers the tool-tip events of their windows through an event
 * filter. Create must come before AddTool, which otherwise returns FALSE. A tool-tip event passes
 * through HitTest, and the text found is shown by Qt's own QToolTip.
 */
#include "controls/CToolTipCtrlEx.h"

#include <QHelpEvent>
#include <QToolTip>

CToolTipCtrlEx::CToolTipCtrlEx(QObject* parent) : QObject(parent) {}

CToolTipCtrlEx::~CToolTipCtrlEx()
{
    // The guarded pointer is null for a window that is already gone, so only living windows lose
    // the filter.
    for (const Tool& t : m_tools)
        if (t.window)
            t.window->removeEventFilter(this);
}

BOOL CToolTipCtrlEx::Create(QWidget* owner)
{
    if (!owner)
        return FALSE;
    m_owner = owner;
    return TRUE;
}

// A whole-window tool matches whatever id is asked for; a rectangle tool needs its exact id. The
// first match in order of registration wins. The pointer goes stale once a tool is added or
// deleted.
CToolTipCtrlEx::Tool* CToolTipCtrlEx::Find(QWidget* window, UINT id)
{
    for (Tool& t : m_tools)
        if (t.window == window && (t.wholeWindow || t.id == id))
            return &t;
    return nullptr;
}

const CToolTipCtrlEx::Tool* CToolTipCtrlEx::Find(QWidget* window, UINT id) const
{
    return const_cast<CToolTipCtrlEx*>(this)->Find(window, id);
}

// Removing first keeps one installation however many tools the window has.
void CToolTipCtrlEx::Watch(QWidget* window)
{
    window->removeEventFilter(this);
    window->installEventFilter(this);
}

BOOL CToolTipCtrlEx::AddTool(QWidget* window, const CString& text)
{
    if (!m_owner || !window)
        return FALSE;
    // Registering again replaces the earlier tool instead of adding a duplicate.
    DelTool(window);
    m_tools.push_back(Tool{window, 0, true, RECT{0, 0, 0, 0}, text});
    // A name the window already has is kept here, while UpdateTipText overwrites it.
    if (window->accessibleName().isEmpty())
        window->setAccessibleName(ToQString(text));
    Watch(window);
    return TRUE;
}

BOOL CToolTipCtrlEx::AddTool(QWidget* window, const CString& text, const RECT& rect, UINT id)
{
    if (!m_owner || !window)
        return FALSE;
    DelTool(window, id);
    m_tools.push_back(Tool{window, id, false, rect, text});
    Watch(window);
    return TRUE;
}

void CToolTipCtrlEx::DelTool(QWidget* window, UINT id)
{
    std::erase_if(m_tools, [&](const Tool& t) { return t.window == window && (t.wholeWindow || t.id == id); });
}

void CToolTipCtrlEx::UpdateTipText(const CString& text, QWidget* window, UINT id)
{
    if (Tool* t = Find(window, id)) {
        t->text = text;
        if (t->wholeWindow && window)
            window->setAccessibleName(ToQString(text));
    }
}

void CToolTipCtrlEx::SetToolRect(QWidget* window, UINT id, const RECT& rect)
{
    // A whole-window tool has no use for a rectangle, as HitTest measures the window's current
    // size.
    if (Tool* t = Find(window, id); t && !t->wholeWindow)
        t->rect = rect;
}

BOOL CToolTipCtrlEx::GetText(CString* text, QWidget* window, UINT id) const
{
    const Tool* t = Find(window, id);
    if (!t)
        return FALSE;
    if (text)
        *text = t->text;
    return TRUE;
}

BOOL CToolTipCtrlEx::HitTest(QWidget* window, POINT p, CString* text) const
{
    // Rectangles first: a window may carry both, and the rectangle is the finer one.
    for (const Tool& t : m_tools)
        if (t.window == window && !t.wholeWindow && PtInRect(t.rect, p)) {
            if (text)
                *text = t.text;
            return TRUE;
        }
    // The edges are half open: in a window 100 wide, x from 0 to 99 hits and 100 misses.
    for (const Tool& t : m_tools)
        if (t.window == window && t.wholeWindow && p.x >= 0 && p.y >= 0 && p.x < window->width() &&
            p.y < window->height()) {
            if (text)
                *text = t.text;
            return TRUE;
        }
    return FALSE;
}

bool CToolTipCtrlEx::eventFilter(QObject* watched, QEvent* event)
{
    // While inactive the event goes on to the window, which may then show its own Qt tip.
    if (event->type() != QEvent::ToolTip || !m_bActive)
        return QObject::eventFilter(watched, event);
    auto* window = qobject_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    CString text;
    if (window && HitTest(window, POINT{help->pos().x(), help->pos().y()}, &text)) {
        QToolTip::showText(help->globalPos(), ToQString(text), window);
        return true;
    }
    // A miss takes down a tip left from another tool, and the event still ends here, so the
    // window's own tip stays out.
    QToolTip::hideText();
    return true;
}

BOOL AddToolTipForWindow(CToolTipCtrlEx* tip, QWidget* child, const CString& text)
{
    return tip ? tip->AddTool(child, text) : FALSE;
}
