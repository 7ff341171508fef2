// The lesson sounds of "sounds.zlb": key click, Enter and error for the two typewriter sets
// ("...1.wav" mechanical, "...2.wav" electronic) and the metronome tick, synthesised as short
// 16-bit mono PCM waves from fixed formulas and a fixed-seed noise source (byte-identical runs).
#include "AssetKit.h"

#include <cmath>

namespace {

using namespace assets;

constexpr double kPi = 3.14159265358979323846;

// Mechanical typewriter: a type bar striking the platen (noise crack plus a low body thump).
Samples Key1() {
    TNoise n(11);
    return Render(0.07, [&](double t, int) {
        return 0.9 * n.Next() * Env(t, 0.0005, 0.004) +
               0.6 * std::sin(2 * kPi * 140 * t) * Env(t, 0.001, 0.018) +
               0.25 * std::sin(2 * kPi * 1900 * t) * Env(t, 0, 0.006);
    });
}

// Electronic typewriter: a lighter, higher tick.
Samples Key2() {
    TNoise n(12);
    return Render(0.05, [&](double t, int) {
        return 0.8 * std::sin(2 * kPi * 2600 * t) * Env(t, 0.0004, 0.008) + 0.2 * n.Next() * Env(t, 0, 0.002);
    });
}

// Carriage return: a short ratchet, then the bell.
Samples Enter1() {
    TNoise n(21);
    return Render(0.7, [&](double t, int) {
        double ratchet = 0;
        if (t < 0.09) {
            const double tooth = std::fmod(t, 0.015);
            ratchet = 0.5 * n.Next() * Env(tooth, 0, 0.002);
        }
        const double tb = t - 0.08;
        double bell = 0;
        if (tb > 0)
            bell = (0.7 * std::sin(2 * kPi * 2093 * tb) + 0.3 * std::sin(2 * kPi * 5230 * tb) +
                    0.15 * std::sin(2 * kPi * 3140 * tb)) *
                   Env(tb, 0.001, 0.22);
        return ratchet + bell;
    });
}

// Electronic Enter: two soft rising tones.
Samples Enter2() {
    return Render(0.26, [&](double t, int) {
        const double f = t < 0.12 ? 880 : 1320;
        const double local = t < 0.12 ? t : t - 0.12;
        return std::sin(2 * kPi * f * t) * Env(local, 0.004, 0.06);
    });
}

// Mechanical error: a dull, short buzz.
Samples Error1() {
    return Render(0.16, [&](double t, int) {
        const double s = std::sin(2 * kPi * 180 * t);
        return (0.6 * s + 0.3 * std::sin(2 * kPi * 360 * t) + 0.15 * std::sin(2 * kPi * 540 * t)) *
               Env(t, 0.003, 0.07);
    });
}

// Electronic error: a falling two-step beep.
Samples Error2() {
    return Render(0.22, [&](double t, int) {
        const double f = t < 0.1 ? 440 : 294;
        const double local = t < 0.1 ? t : t - 0.1;
        return std::sin(2 * kPi * f * t) * Env(local, 0.003, 0.05);
    });
}

// Metronome: a wood-block tick.
Samples Metronom() {
    TNoise n(31);
    return Render(0.06, [&](double t, int) {
        return 0.8 * std::sin(2 * kPi * 1250 * t) * Env(t, 0.0005, 0.012) +
               0.4 * std::sin(2 * kPi * 2480 * t) * Env(t, 0, 0.005) + 0.15 * n.Next() * Env(t, 0, 0.0015);
    });
}

void DrawSounds(const QString& root) {
    const QString dir = root + QStringLiteral("/sounds/");
    WriteWav(dir + QStringLiteral("metronom1.wav"), Metronom(), 0.6);
    WriteWav(dir + QStringLiteral("key1.wav"), Key1(), 0.55);
    WriteWav(dir + QStringLiteral("key2.wav"), Key2(), 0.45);
    WriteWav(dir + QStringLiteral("enter1.wav"), Enter1(), 0.5);
    WriteWav(dir + QStringLiteral("enter2.wav"), Enter2(), 0.45);
    WriteWav(dir + QStringLiteral("error1.wav"), Error1(), 0.5);
    WriteWav(dir + QStringLiteral("error2.wav"), Error2(), 0.45);
}

const bool Registered = assets::RegisterDrawer("sounds", &DrawSounds);

} // namespace
