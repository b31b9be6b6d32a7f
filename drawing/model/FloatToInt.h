#pragma once

// Floating results become integers by truncation toward zero. Out-of-range and
// NaN values (a division by zero on degenerate input) saturate instead of
// being undefined.

#include <climits>
#include <cmath>

inline int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}
