/*
 * Passes messages between processes of one user over a local socket whose file lies in the private
 * temporary folder. The sender encodes each message as a length-prefixed frame and blocks until
 * the bytes are written. The server gathers what arrives in one buffer per connection, cuts
 * complete frames off its front and hands them to the handler in order. Both ends compare the
 * peer's user id with their own before any message data is exchanged.
 */
#include "platform/system/MessageChannel.h"

#include "platform/system/FileSystem.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Frame: message (u32), wParam (u64), lParam (i64), data length (u32), data;
// little-endian.
constexpr int kHeaderSize = 4 + 8 + 8 + 4;

void putLE(QByteArray& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Reads from the highest byte down, shifting each time: 34 12 gives 0x12, then 0x1234.
uint64_t getLE(const char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(p[i]);
    return v;
}

QByteArray encode(const ChannelMessage& m)
{
    QByteArray out;
    putLE(out, m.message, 4);
    putLE(out, uint64_t(m.wParam), 8);
    putLE(out, uint64_t(m.lParam), 8);
    putLE(out, m.data.size(), 4);
    out.append(m.data.data(), qsizetype(m.data.size()));
    return out;
}

// The kernel supplies the peer's credentials, so they don't depend on anything the peer sends. An
// invalid descriptor or a failed query counts as a different user.
bool peerIsSameUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return fd >= 0 && getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred
           && cred.uid == geteuid();
}

// Takes the complete frames off the front of the buffer; false on a frame
// that cannot be one of ours.
bool takeFrames(QByteArray& buffer, const MessageChannelServer::Handler& handler)
{
    while (buffer.size() >= kHeaderSize) {
        const char* p = buffer.constData();
        // The fields start at 0, 4, 12 and 20, and the data at 24.
        uint64_t length = getLE(p + 20, 4);
        // Checked before waiting for the data, so an impossible length ends the connection at
        // once.
        if (length > kChannelMaxData)
            return false;
        // The frame is still incomplete and stays in the buffer until more arrives: with 10 data
        // bytes it needs 34, so 30 are left alone.
        if (uint64_t(buffer.size()) < kHeaderSize + length)
            return true;
        ChannelMessage m;
        m.message = UINT(getLE(p, 4));
        m.wParam = WPARAM(getLE(p + 4, 8));
        m.lParam = LPARAM(getLE(p + 12, 8));
        m.data.assign(p + kHeaderSize, size_t(length));
        // The message has its own copy of the data by now. Removing the frame before the handler
        // runs keeps it from being delivered twice if the handler lets further events in. It also
        // invalidates p, which the next round fetches again.
        buffer.remove(0, qsizetype(kHeaderSize + length));
        if (handler)
            handler(m);
    }
    return true;
}

} // namespace

CString ChannelAddress(const char* name)
{
    CString folder = GetTempPath();
    // A '/' in the name would lead out of the private folder.
    if (folder.IsEmpty() || !name || !*name || CString(name).Find('/') >= 0)
        return CString();
    return folder + name;
}

MessageChannelServer::MessageChannelServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

MessageChannelServer::~MessageChannelServer()
{
    Close();
}

BOOL MessageChannelServer::Listen(const char* name)
{
    Close();
    CString address = ChannelAddress(name);
    if (address.IsEmpty())
        return FALSE;
    const QString path = QString::fromStdString(NativePath(address));
    // The private folder keeps others out. No socket options: with them the
    // server would rename its socket over a live one of the same name.
    m_server = new QLocalServer(this);
    if (!m_server->listen(path)) {
        // A socket file left by a process that ended without closing it.
        QLocalSocket probe;
        // A probe that connects means a live server owns the name, and this one gives up. If
        // nothing answers within a second, the file is treated as a leftover, removed, and
        // listening is tried once more.
        probe.connectToServer(path);
        if (probe.waitForConnected(1000)) {
            Close();
            return FALSE;
        }
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) {
            Close();
            return FALSE;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &MessageChannelServer::onNewConnection);
    return TRUE;
}

void MessageChannelServer::Close()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

void MessageChannelServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The lambda shares ownership of the buffer, so a partial frame survives from one
        // readyRead to the next.
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, guard] {
            buffer->append(socket->readAll());
            // The total is limited to 16 frames of the largest size before any parsing. Going over
            // it or a bad frame drops the connection, as the frame boundaries are then lost.
            if (buffer->size() > qsizetype(kHeaderSize + kChannelMaxData) * 16 || !takeFrames(*buffer, m_handler)) {
                // The handler may have caused the socket to be deleted, in which case the guard is
                // null.
                if (guard)
                    guard->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

BOOL SendChannelMessages(const char* name, const std::vector<ChannelMessage>& messages, int timeoutMs)
{
    CString address = ChannelAddress(name);
    if (address.IsEmpty())
        return FALSE;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(NativePath(address)));
    if (!socket.waitForConnected(timeoutMs) || !peerIsSameUser(socket.socketDescriptor()))
        return FALSE;
    for (const ChannelMessage& m : messages) {
        // The receiver would drop the connection over such a frame, so it is not sent.
        if (m.data.size() > kChannelMaxData)
            return FALSE;
        socket.write(encode(m));
    }
    // Writes are only queued until this loop pushes them out without needing an event loop. The
    // timeout applies to each wait, not to the whole transfer.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return FALSE;
    }
    socket.disconnectFromServer();
    // The disconnect may already be complete, leaving nothing to wait for. TRUE means the bytes
    // were written; the receiver sends no confirmation that it handled them.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return TRUE;
}
