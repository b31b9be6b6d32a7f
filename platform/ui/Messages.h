#pragma once

// Window messages as posted Qt events: a window that handles them derives
// from qelMessageTarget and gets each posted message on its own thread's
// event loop, in the order posted.

#include "platform/base/Types.h"

#include <QEvent>

class QObject;

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_COMMAND = 0x0111;
// The window menu's commands: wParam SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE.
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
// Restore a minimised window and bring it to the front; what another
// process asks of a window it cannot reach itself.
constexpr UINT WM_QEL_BRINGTOFRONT = WM_APP + 1;

class qelMessageEvent : public QEvent {
public:
    qelMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type EventType();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What a window that takes posted messages implements.
class qelMessageTarget {
public:
    virtual ~qelMessageTarget() = default;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Queues the message for the receiver; FALSE without a receiver. The
// receiver's event() hands qelMessageEvent to its WindowProc.
BOOL PostMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam);

// For a target's event(): hands a posted message to its WindowProc; false
// for any other event, which the caller passes on.
bool DeliverPostedMessage(qelMessageTarget* target, QEvent* event);
