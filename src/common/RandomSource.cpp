// The program's pseudo-random source.
#include "common/RandomSource.h"

#include "common/Clock.h"

void TRandomSource::SeedFromClock() {
    const int64_t wall = Clock().Now().toMSecsSinceEpoch();
    const int64_t steady = Clock().MonotonicMs();
    std::seed_seq seq{uint32_t(wall), uint32_t(uint64_t(wall) >> 32), uint32_t(steady),
                      uint32_t(uint64_t(steady) >> 32)};
    Engine_.seed(seq);
}

int TRandomSource::Random(int n) {
    if (n < 1)
        return 0;
    // Rejection sampling: draws above the last whole multiple of n would favour small values.
    const uint32_t range = uint32_t(n);
    const uint32_t limit = uint32_t(0xFFFFFFFFu - (0xFFFFFFFFu % range + 1) % range);
    uint32_t draw;
    do
        draw = uint32_t(Engine_());
    while (draw > limit);
    return int(draw % range);
}

TRandomSource& ProgramRandom() {
    static TRandomSource source;
    return source;
}
