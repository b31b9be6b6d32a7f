/*
 * Serves the tick count and local time through whichever clock an atomic pointer names, the
 * system's own until another is set. The pointer is loaded anew for each reading, so a switch
 * shows at the next one.
 */
#include "platform/system/Clock.h"

#include <atomic>
#include <ctime>

namespace {

class RealClock final : public ISystemClock {
public:
    DWORD TickCount() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // The cast keeps the low 32 bits, so 4294967500 ms comes out as 204.
        return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
    }

    SYSTEMTIME LocalTime() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm t {};
        localtime_r(&ts.tv_sec, &t);
        SYSTEMTIME st;
        // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
        st.wYear = WORD(t.tm_year + 1900);
        st.wMonth = WORD(t.tm_mon + 1);
        st.wDayOfWeek = WORD(t.tm_wday);
        st.wDay = WORD(t.tm_mday);
        st.wHour = WORD(t.tm_hour);
        st.wMinute = WORD(t.tm_min);
        st.wSecond = WORD(t.tm_sec);
        st.wMilliseconds = WORD(ts.tv_nsec / 1000000);
        return st;
    }
};

const RealClock realClock;
std::atomic<const ISystemClock*> currentClock {&realClock};

} // namespace

void SetSystemClock(const ISystemClock* clock)
{
    currentClock.store(clock ? clock : &realClock);
}

DWORD GetTickCount()
{
    return currentClock.load()->TickCount();
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (time)
        *time = currentClock.load()->LocalTime();
}
