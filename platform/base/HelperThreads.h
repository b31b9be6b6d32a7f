#pragma once

// Helper threads kept for the program's life, for drawing a page in bands
// (the view has its pool, the exports theirs): the text drawing makes and
// keeps its fonts per thread, so the same few threads serve every run. One
// caller at a time per pool. Plain standard threads and locks, so a thread
// checker sees every hand-over.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class HelperThreads {
public:
    // The most helpers a run can have.
    static constexpr int kHelpers = 7;

    // Made once and never destroyed: helpers may still sleep in their wait
    // at exit.
    explicit HelperThreads(int count = kHelpers);

    // Runs work on the calling thread and on up to `helpers` threads at
    // once, and returns when every run has ended.
    void Run(int helpers, const std::function<void()>& work);

    // The calling thread's place in its pool, the same at every run: 1 to
    // the pool's count on a helper, 0 on any other thread. Work that gives
    // each thread the same share at every run finds what that thread keeps
    // of its own (fonts, glyphs) ready from the last one.
    static int Slot();

private:
    void Serve();

    std::mutex m_lock;
    std::condition_variable m_wake, m_finished;
    std::vector<std::thread> m_threads;
    const std::function<void()>* m_job = nullptr;
    uint64_t m_generation = 0;
    int m_wanted = 0, m_taken = 0, m_done = 0;
};
