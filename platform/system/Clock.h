#pragma once

// The tick count and the local time, read through one replaceable clock so
// that tests can set the day and the milliseconds.

#include "platform/base/Types.h"

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

class ISystemClock {
public:
    virtual ~ISystemClock() = default;
    // Milliseconds since an arbitrary start; wraps after 49.7 days.
    virtual DWORD TickCount() const = 0;
    virtual SYSTEMTIME LocalTime() const = 0;
};

// nullptr puts the real clock back. The caller keeps the clock alive while set.
void SetSystemClock(const ISystemClock* clock);

DWORD GetTickCount();
void GetLocalTime(SYSTEMTIME* time);
