// The program's pseudo-random source: one generator for the whole run, seeded from the clock at
// start-up and reseeded by the game scenes; generators take it as a parameter so tests can fix the
// seed and get the same text every time.
#pragma once

#include <cstdint>
#include <random>

class TRandomSource {
public:
    explicit TRandomSource(uint32_t seed = 1) : Engine_(seed) {}

    void Seed(uint32_t seed) { Engine_.seed(seed); }
    // Seeds from the program clock's wall time (in milliseconds, so two runs started in the same
    // second still differ) and its monotonic counter together.
    void SeedFromClock();

    // A uniform integer from 0 to n-1; 0 when n < 1. Built on the engine's raw output (which the
    // standard fixes) so a seed gives the same sequence with every standard library.
    int Random(int n);

private:
    std::mt19937 Engine_;
};

// The process's single generator (seed 1 until someone seeds it).
TRandomSource& ProgramRandom();
