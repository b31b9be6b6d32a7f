#pragma once

// Window messages between processes of the same user: a local socket in the
// user's private temporary folder carries (message, wParam, lParam, data).
// Both ends check that the peer runs as the same user.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

struct ChannelMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string data;
};

// The socket path of a channel name, inside the private temporary folder;
// empty when there is no such folder.
CString ChannelAddress(const char* name);

// Receives messages on the user-private socket of a name and hands each one
// to the handler, on the thread that owns the server.
class MessageChannelServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const ChannelMessage&)>;

    explicit MessageChannelServer(Handler handler, QObject* parent = nullptr);
    ~MessageChannelServer() override;

    // FALSE when the socket cannot be made. A socket file of an earlier run
    // that nobody serves any more is replaced.
    BOOL Listen(const char* name);
    void Close();

private:
    void onNewConnection();

    Handler m_handler;
    QLocalServer* m_server = nullptr;
};

// Delivers the messages to the channel in one connection, in order; FALSE
// when nobody of this user serves it or a write fails.
BOOL SendChannelMessages(const char* name, const std::vector<ChannelMessage>& messages, int timeoutMs = 5000);

// Largest data part a message may carry.
constexpr size_t kChannelMaxData = 64 * 1024;
