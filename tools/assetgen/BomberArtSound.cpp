// The bomber's sounds, "bomber\sound.zlb": "exp0.wav" a small pop (a bomb shot in the air),
// "exp1.wav" a blast on a roof, "exp2.wav" a big, deep blast on the ground and "error0.wav" a
// short buzz for a wrong key. Synthesised from noise and sines with fixed seeds.
#include "AssetKit.h"

#include <cmath>

namespace {

using namespace assets;

constexpr double kPi = 3.14159265358979323846;

// Noise through a one-pole low-pass whose cut-off falls with time: blasts darken as they fade.
// The output is scaled back to the loudness of the raw noise, whatever the cut-off.
class TRumble {
public:
    explicit TRumble(uint32_t seed) : Noise_(seed) {}
    double Next(double cutoffHz) {
        const double a = 1.0 - std::exp(-2 * kPi * cutoffHz / kSampleRate);
        State_ += a * (Noise_.Next() - State_);
        return State_ / std::sqrt(a / (2 - a));
    }

private:
    TNoise Noise_;
    double State_ = 0;
};

// A shot bomb: a bright crack and a short puff.
Samples Exp0() {
    TRumble puff(101);
    TNoise crack(102);
    return Render(0.35, [&](double t, int) {
        return 0.5 * crack.Next() * Env(t, 0.0004, 0.01) +
               0.8 * puff.Next(2500 * std::exp(-t / 0.08) + 300) * Env(t, 0.002, 0.06) +
               0.3 * std::sin(2 * kPi * (220 - 260 * t) * t) * Env(t, 0.001, 0.05);
    });
}

// A bomb on a roof: a thump, the blast, and rubble rattling after it.
Samples Exp1() {
    TRumble body(201);
    TRumble rubble(202);
    TNoise clatter(203);
    return Render(0.9, [&](double t, int) {
        const double thump = std::sin(2 * kPi * (95 - 40 * t) * t) * Env(t, 0.003, 0.12);
        const double blast = body.Next(1800 * std::exp(-t / 0.12) + 160) * Env(t, 0.002, 0.2);
        double rattle = 0;
        if (t > 0.12)
            rattle = rubble.Next(3000) * (clatter.Next() > 0.9 ? 1.0 : 0.15) * Env(t - 0.12, 0.02, 0.2);
        return 0.8 * thump + 0.7 * blast + 0.4 * rattle;
    });
}

// A bomb on the ground: a deep boom that rolls on.
Samples Exp2() {
    TRumble low(301);
    TRumble roll(302);
    TNoise crack(303);
    return Render(1.8, [&](double t, int) {
        const double boom = std::sin(2 * kPi * (58 - 22 * t) * t) * Env(t, 0.006, 0.35);
        const double sub = std::sin(2 * kPi * 34 * t) * Env(t, 0.02, 0.5);
        const double blast = low.Next(520 * std::exp(-t / 0.25) + 70) * Env(t, 0.004, 0.45);
        const double rumble = roll.Next(160) * Env(t, 0.25, 0.55);
        return 0.8 * boom + 0.5 * sub + 0.8 * blast + 0.5 * rumble +
               0.15 * crack.Next() * Env(t, 0.0005, 0.01);
    });
}

// A wrong key: a short, low, slightly rough buzz.
Samples Error0() {
    return Render(0.18, [&](double t, int) {
        const double saw = std::fmod(150 * t, 1.0) * 2 - 1;
        const double square = std::sin(2 * kPi * 151.5 * t) > 0 ? 0.5 : -0.5;
        return (0.55 * saw + 0.35 * square) * Env(t, 0.004, 0.09) * (t < 0.16 ? 1.0 : 0.0);
    });
}

void DrawBomberSounds(const QString& root) {
    const QString dir = root + QStringLiteral("/bomber/sound/");
    WriteWav(dir + QStringLiteral("exp0.wav"), Exp0(), 0.6);
    WriteWav(dir + QStringLiteral("exp1.wav"), Exp1(), 0.75);
    WriteWav(dir + QStringLiteral("exp2.wav"), Exp2(), 0.9);
    WriteWav(dir + QStringLiteral("error0.wav"), Error0(), 0.45);
}

const bool Registered = assets::RegisterDrawer("bomber-sounds", &DrawBomberSounds);

} // namespace
