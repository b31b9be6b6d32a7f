/*
 * Holds one process-wide maker function behind a mutex and runs it on request.
 */
#include "cloudsync/SynchronizerMaker.h"

#include <mutex>

namespace {
std::mutex g_makerLock;
SynchronizerMaker g_maker;
} // namespace

void SetSynchronizerMaker(SynchronizerMaker maker)
{
    std::lock_guard lock(g_makerLock);
    g_maker = std::move(maker);
}

std::shared_ptr<ISynchronizer> CreateSynchronizer()
{
    SynchronizerMaker maker;
    {
        std::lock_guard lock(g_makerLock);
        maker = g_maker;
    }
    // Runs a copy outside the lock, so a maker may itself call SetSynchronizerMaker.
    return maker ? maker() : nullptr;
}
