// Integer arithmetic on values read from data files: the result is held to the int range instead
// of overflowing, whatever the file says.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int SaturatedInt(long long v) {
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

inline int SaturatedAdd(int a, int b) {
    return SaturatedInt(static_cast<long long>(a) + b);
}

inline int SaturatedMul(int a, int b) {
    return SaturatedInt(static_cast<long long>(a) * b);
}

// Rounds halves to even; beyond the int range gives its nearest end, NaN gives 0.
inline int SaturatedRoundEven(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return int(std::nearbyint(v));
}
