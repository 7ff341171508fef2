// Without any sound server the sound module stays silent: playing returns at once, nothing is
// started in the server's place (no daemon spawned), and the program ends without waiting.
#include "common/SoundOutput.h"
#include "platform/Sound.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

QByteArray Tone() {
    QByteArray pcm(22050, '\0'); // 0.5 s at 22050 Hz, 16-bit
    for (int i = 0; i < pcm.size() / 2; ++i)
        pcm[i * 2 + 1] = char((i % 40) < 20 ? 0x20 : 0xE0);
    auto le = [](uint32_t v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    return "RIFF" + le(uint32_t(36 + pcm.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data" + le(uint32_t(pcm.size()), 4) + pcm;
}

TEST(SoundNoServer, PlayingIsSilentReturnsAtOnceAndStartsNoServer) {
    // Where a sound server would be looked for, and autospawned by libpulse if it were allowed to.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    unsetenv("PULSE_SERVER");
    setenv("XDG_RUNTIME_DIR", qPrintable(home.path()), 1);
    setenv("HOME", qPrintable(home.path()), 1);
    setenv("PULSE_RUNTIME_PATH", qPrintable(home.filePath("pulse")), 1);

    TSoundDevice device;
    ASSERT_TRUE(device.Initialize()); // no server is no failure: silent until one appears
    TWaveList waves(device);
    ASSERT_TRUE(waves.Add(Tone()));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100; ++i)
        waves.Play(0);
    EXPECT_LT(t.elapsed(), 2000); // a hang, not a speed
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("/libtyporia_sound.so"));
    // Long enough for a first connect and a retry: an autospawned daemon would have made its
    // runtime folder and socket by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(QFile::exists(home.filePath("pulse/native")));
    EXPECT_TRUE(QDir(home.filePath("pulse")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    for (int i = 0; i < 10; ++i)
        waves.Play(0);
    EXPECT_LT(t.elapsed(), 5000);
}

} // namespace
