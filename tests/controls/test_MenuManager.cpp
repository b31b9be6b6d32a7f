// The menu manager's two log lines, and the event-hook chain it sits on.
#include "controls/CCoolMenuManager.h"
#include "controls/CSubclassWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
void Collect(const char* line)
{
    g_log.emplace_back(line);
}

// Records the events it sees under its tag and swallows the chosen kind.
class RecordingHook : public CSubclassWnd {
public:
    RecordingHook(std::string tag, std::vector<std::string>* seen, QEvent::Type swallow = QEvent::None)
        : m_tag(std::move(tag)), m_seen(seen), m_swallow(swallow)
    {
    }
    bool WindowProc(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            m_seen->push_back(m_tag);
        if (event->type() == m_swallow)
            return true;
        return CSubclassWnd::WindowProc(event);
    }

private:
    std::string m_tag;
    std::vector<std::string>* m_seen;
    QEvent::Type m_swallow;
};

// Counts what reaches the window itself.
class Target : public QWidget {
public:
    int reached = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            ++reached;
        return QWidget::event(e);
    }
};

void Send(QWidget* w)
{
    QEvent e(QEvent::User);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(MenuManager, ConstructorLogsItsLineTwiceAndHooksNothing)
{
    g_log.clear();
    {
        CCoolMenuManager manager(&Collect);
        EXPECT_FALSE(manager.IsHooked());
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"CCoolMenuManager::CCoolMenuManager 0",
                                               "CCoolMenuManager::CCoolMenuManager 0"}));
}

TEST(MenuManager, HooksChainNewestFirstAndLeaveInAnyOrder)
{
    std::vector<std::string> seen;
    Target window;
    RecordingHook a("a", &seen), b("b", &seen);
    ASSERT_TRUE(a.HookWindow(&window));
    ASSERT_TRUE(b.HookWindow(&window));
    EXPECT_FALSE(b.HookWindow(&window));
    Send(&window);
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(window.reached, 1);

    // The older hook leaves from the middle of the chain; the newer still passes on.
    a.HookWindow(nullptr);
    seen.clear();
    Send(&window);
    EXPECT_EQ(seen, (std::vector<std::string>{"b"}));
    EXPECT_EQ(window.reached, 2);

    b.HookWindow(nullptr);
    seen.clear();
    Send(&window);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(window.reached, 3);

    // A hook that handles an event keeps it from the window.
    RecordingHook eater("e", &seen, QEvent::User);
    eater.HookWindow(&window);
    Send(&window);
    EXPECT_EQ(window.reached, 3);
}

TEST(MenuManager, HooksLetGoOfAWindowThatIsDestroyed)
{
    std::vector<std::string> seen;
    RecordingHook a("a", &seen), b("b", &seen);
    {
        Target window;
        a.HookWindow(&window);
        b.HookWindow(&window);
    }
    EXPECT_FALSE(a.IsHooked());
    EXPECT_FALSE(b.IsHooked());
    // Free again for another window.
    Target other;
    EXPECT_TRUE(a.HookWindow(&other));
    Send(&other);
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
}
