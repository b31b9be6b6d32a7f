// Every test of this program starts on a computer of its own: a fresh data
// root (folders, ini files, registry), so that what one test shared, logged
// or switched on is not there for the next when the binary runs whole.
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <string>

namespace {

class FreshRootPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        if (m_base.empty()) {
            const char* root = std::getenv("BRINKELT_ROOT");
            m_base = root ? root : "";
        }
        if (m_base.empty())
            return;
        const std::string fresh = m_base + "/test-" + std::to_string(++m_count);
        QDir().mkpath(QString::fromStdString(fresh));
        setenv("BRINKELT_ROOT", fresh.c_str(), 1);
    }

private:
    std::string m_base;
    int m_count = 0;
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshRootPerTest);
    return true;
}();

} // namespace
