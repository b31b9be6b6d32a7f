// Messages between processes of one user over the private local socket.
#include "platform/system/MessageChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// QCoreApplication keeps references to argc and argv, so they are static and live as long as the
// object. It is created on the first call, shared by the tests because a process may have just
// one, and never deleted.
QCoreApplication& coreApp()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Sends on another thread while this one serves the channel.
BOOL sendWhileServing(const char* name, std::vector<ChannelMessage> messages, std::vector<ChannelMessage>& received,
                      size_t expected)
{
    // The lambda uses name and messages by reference. That holds because sent.get() waits for the
    // thread before this function returns.
    auto sent = std::async(std::launch::async, [&] { return SendChannelMessages(name, messages); });
    QElapsedTimer timer;
    timer.start();
    // The server's handler runs from this thread's event loop, so the loop has to turn while the
    // other thread sends. It ends once the expected messages are in and the sender has finished,
    // or after 10 seconds. With expected 0 it waits just for the sender.
    while ((received.size() < expected || sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
           && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return sent.get();
}

TEST(MessageChannel, DeliversMessagesInOrderWithTheirData)
{
    coreApp();
    std::vector<ChannelMessage> received;
    // The handler writes into received, which is declared first and so outlives the server.
    MessageChannelServer server([&](const ChannelMessage& m) { received.push_back(m); });
    ASSERT_TRUE(server.Listen("channel-test"));

    // The second message has a wParam of 40 bits, a negative lParam and a zero byte in its data.
    // The length 14 is given because a string built from the literal alone would end at that zero.
    const std::vector<ChannelMessage> messages = {
        {0x111, 32985, 0, {}},
        {0x400 + 103, WPARAM(0xFFFFFFFFFFull), LPARAM(-7), std::string("data\0with zero", 14)},
    };
    EXPECT_TRUE(sendWhileServing("channel-test", messages, received, 2));
    ASSERT_EQ(received.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(received[i].message, messages[i].message);
        EXPECT_EQ(received[i].wParam, messages[i].wParam);
        EXPECT_EQ(received[i].lParam, messages[i].lParam);
        EXPECT_EQ(received[i].data, messages[i].data);
    }
}

TEST(MessageChannel, RefusesWhatCannotBeDelivered)
{
    coreApp();
    // Nobody serves it.
    EXPECT_FALSE(SendChannelMessages("channel-nobody", {{0x111, 1, 0, {}}}, 500));
    // Names are plain names inside the private folder.
    EXPECT_TRUE(ChannelAddress("../elsewhere").IsEmpty());
    EXPECT_TRUE(ChannelAddress("").IsEmpty());

    std::vector<ChannelMessage> received;
    MessageChannelServer server([&](const ChannelMessage& m) { received.push_back(m); });
    ASSERT_TRUE(server.Listen("channel-big"));
    // One byte above the limit, the smallest size that must be refused.
    ChannelMessage big {0x111, 1, 0, std::string(kChannelMaxData + 1, 'x')};
    EXPECT_FALSE(sendWhileServing("channel-big", {big}, received, 0));
    EXPECT_TRUE(received.empty());
}

TEST(MessageChannel, SocketOfAnEndedServerIsReplaced)
{
    coreApp();
    {
        // No message is sent to these two servers, so they get no handler.
        MessageChannelServer first(nullptr);
        ASSERT_TRUE(first.Listen("channel-again"));
        // A live server keeps its name.
        MessageChannelServer rival(nullptr);
        EXPECT_FALSE(rival.Listen("channel-again"));
    }
    std::vector<ChannelMessage> received;
    MessageChannelServer second([&](const ChannelMessage& m) { received.push_back(m); });
    // The name is free again once first has been destroyed at the end of the block.
    ASSERT_TRUE(second.Listen("channel-again"));
    EXPECT_TRUE(sendWhileServing("channel-again", {{0x111, 5, 0, {}}}, received, 1));
    ASSERT_EQ(received.size(), 1u);
}

} // namespace
