/*
 * Shares one job between the calling thread and a pool of sleeping helpers. Run publishes the job
 * and a new generation under m_lock, wakes the helpers and works too. In Serve each helper claims
 * a run while m_taken is below m_wanted, and m_done tells Run when the claimed runs have ended.
 */
#include "platform/base/HelperThreads.h"

#include <algorithm>

namespace {

thread_local int t_slot = 0;

} // namespace

HelperThreads::HelperThreads(int count)
{
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this, i] {
            t_slot = i + 1;
            Serve();
        });
}

int HelperThreads::Slot()
{
    return t_slot;
}

void HelperThreads::Run(int helpers, const std::function<void()>& work)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_job = &work;
        m_wanted = std::clamp(helpers, 0, int(m_threads.size()));
        m_taken = 0;
        m_done = 0;
        ++m_generation;
    }
    m_wake.notify_all();
    work();
    std::unique_lock<std::mutex> hold(m_lock);
    // A helper that wakes late finds the runs taken and leaves the job.
    m_finished.wait(hold, [&] { return m_done == m_taken; });
    // With nothing wanted, a helper first waking now goes back to sleep instead of calling the
    // cleared job.
    m_wanted = 0;
    m_job = nullptr;
}

void HelperThreads::Serve()
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [&] { return m_generation != seen; });
        seen = m_generation;
        if (m_taken >= m_wanted)
            continue;
        ++m_taken;
        const std::function<void()>* job = m_job;
        // Unlocked, so that the runs overlap.
        hold.unlock();
        (*job)();
        hold.lock();
        ++m_done;
        m_finished.notify_all();
    }
}
