#include "platform/base/Types.h"

#include <cstdlib>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t num = int64_t(a) * int64_t(b);
    int64_t den = c;
    // Moving the sign to the numerator leaves one rounding choice: 7 * 1 / -2 becomes (-7 - 1) / 2
    // = -4.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    int64_t half = den / 2;
    int64_t r = num >= 0 ? (num + half) / den : (num - half) / den;
    if (r > 2147483647LL || r < -2147483647LL)
        return -1;
    return int(r);
}
