/*
 * Answers the tool-tip events of one widget for rectangles inside it. The constructor hooks an
 * event filter onto the widget and the destructor takes it off, so the widget has to outlive this
 * object. The filter asks TextAt for the text under the pointer, which is either stored with the
 * tool or fetched through the callback at that moment.
 */
#include "drawing/view/kvoRectToolTip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

kvoRectToolTip::kvoRectToolTip(QWidget* window, TextCallback callback)
    : m_window(window), m_callback(std::move(callback))
{
    if (m_window)
        m_window->installEventFilter(this);
}

kvoRectToolTip::~kvoRectToolTip()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void kvoRectToolTip::AddTool(UINT id, const RECT& rect, const char* text)
{
    // A RECT excludes its right and bottom edge while a QRect built from two points includes both:
    // left 10 and right 19 become pixels 10 to 18.
    Tool t{id, QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)),
           text == LPSTR_TEXTCALLBACK, {}};
    if (!t.callback && text)
        t.text = text;
    m_tools.push_back(std::move(t));
}

BOOL kvoRectToolTip::DelTool(UINT id, const RECT& rect)
{
    const QRect r(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    // Id and rectangle must both match; duplicates go together.
    const auto removed = std::erase_if(m_tools, [&](const Tool& t) { return t.id == id && t.rect == r; });
    return removed ? TRUE : FALSE;
}

BOOL kvoRectToolTip::TextAt(QPoint p, CString* text) const
{
    for (const Tool& t : m_tools) {
        if (!t.rect.contains(p))
            continue;
        if (text)
            *text = t.callback ? (m_callback ? m_callback(t.id) : CString()) : t.text;
        return TRUE;
    }
    return FALSE;
}

bool kvoRectToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        CString text;
        if (TextAt(help->pos(), &text) && !text.IsEmpty())
            QToolTip::showText(help->globalPos(), ToQString(text), m_window);
        else
            QToolTip::hideText();
        // Handled even without a text, so the widget's own tip does not appear.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

BOOL AddToolTipForRect(kvoRectToolTip* tip, QWidget* window, const char* text, const RECT& rect, UINT id)
{
    if (!tip || !window)
        return FALSE;
    tip->AddTool(id, rect, text);
    return TRUE;
}

BOOL RemoveToolTipForRect(kvoRectToolTip* tip, QWidget* window, const char*, const RECT& rect, UINT id)
{
    if (!tip || !window)
        return FALSE;
    return tip->DelTool(id, rect);
}
