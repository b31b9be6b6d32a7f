/*
 * Carries window messages through Qt's event queue: PostMessage wraps one in an event, and
 * DeliverPostedMessage, called from the receiver's event(), unwraps it for WindowProc and drops
 * the result.
 */
#include "platform/ui/Messages.h"

#include <QCoreApplication>

qelMessageEvent::qelMessageEvent(UINT msg, WPARAM w, LPARAM l)
    : QEvent(EventType())
    , message(msg)
    , wParam(w)
    , lParam(l)
{
}

QEvent::Type qelMessageEvent::EventType()
{
    // Registered once, since sender and receiver must compare the same number.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

BOOL PostMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return FALSE;
    // The queue takes ownership and deletes the event after delivery, so it must be on the heap.
    QCoreApplication::postEvent(receiver, new qelMessageEvent(message, wParam, lParam));
    return TRUE;
}

bool DeliverPostedMessage(qelMessageTarget* target, QEvent* event)
{
    if (!target || event->type() != qelMessageEvent::EventType())
        return false;
    auto* m = static_cast<qelMessageEvent*>(event);
    target->WindowProc(m->message, m->wParam, m->lParam);
    return true;
}
