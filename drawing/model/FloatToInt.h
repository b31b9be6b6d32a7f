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

// Sums and differences of coordinates of damaged files saturate at the
// limits of int instead of wrapping.
inline int SaturateToInt(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
