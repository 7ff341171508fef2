// What the student hears: sounds played through the sound module reach a private sound server's
// null sink, overlapping each other (the same wave too), and come back after the server was gone.
// Skipped where no PulseAudio server can be started.
#include "common/SoundOutput.h"
#include "platform/Sound.h"
#include "support/NullSink.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A click as the lesson's are made: a 2 kHz tone dying away within a few milliseconds, 120 ms
// long, at the archives' 22050 Hz.
QByteArray Click() {
    constexpr int kRate = 22050, kFrames = kRate * 120 / 1000;
    auto le = [](uint32_t v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    QByteArray pcm;
    for (int i = 0; i < kFrames; ++i) {
        const double t = double(i) / kRate;
        pcm += le(uint16_t(int16_t(std::lrint(12000 * std::sin(2 * M_PI * 2000 * t) * std::exp(-t / 0.006)))),
                  2);
    }
    return "RIFF" + le(uint32_t(36 + pcm.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(uint32_t(pcm.size()), 4) +
           pcm;
}

// One server for the whole binary: the sound module reads PULSE_SERVER when it connects, on its
// own thread, so the address is set once, before the first sound, and the server is restarted at
// the same address when a test takes it away.
class SoundNullSink : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server_ = std::make_unique<nullsink::TServer>();
        if (!Server_->Start(&Why_))
            return;
        setenv("PULSE_SERVER", Server_->Address().c_str(), 1);
        Started_ = true;
    }
    static void TearDownTestSuite() { Server_.reset(); }

    void SetUp() override {
        if (!Started_)
            GTEST_SKIP() << "no private sound server: " << Why_;
        ASSERT_TRUE(Device_.Initialize());
        ASSERT_TRUE(Waves_.Add(Click()));
    }

    // Plays the click until the recording hears it (the module connects on its first sound, and
    // again about a second after the server came back); false after `seconds`.
    bool HeardWithin(double seconds) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < seconds * 1000) {
            if (!Server_->StartRecording())
                return false;
            Waves_.Play(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!nullsink::Onsets(Server_->StopRecording()).empty())
                return true;
        }
        return false;
    }

    static std::unique_ptr<nullsink::TServer> Server_;
    static std::string Why_;
    static bool Started_;
    TSoundDevice Device_;
    TWaveList Waves_{Device_};
};

std::unique_ptr<nullsink::TServer> SoundNullSink::Server_;
std::string SoundNullSink::Why_;
bool SoundNullSink::Started_ = false;

// 20 requests 25 ms apart, each still sounding when the next starts: every one is heard, in order.
TEST_F(SoundNullSink, OverlappingRequestsAreAllHeard) {
    ASSERT_TRUE(HeardWithin(10)) << "the first sound never reached the server";
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the probe's click dies away
    ASSERT_TRUE(Server_->StartRecording());
    std::vector<nullsink::TClock::time_point> at;
    for (int i = 0; i < 20; ++i) {
        at.push_back(nullsink::TClock::now());
        Waves_.Play(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Recorded until the last request's whole search window (200 ms) is in, with room for the
    // recording's own delay.
    ASSERT_TRUE(Server_->RecordedUpTo(at.back() + std::chrono::milliseconds(300)));
    const std::vector<int16_t> recording = Server_->StopRecording();
    std::vector<double> requests;
    for (const auto& t : at)
        requests.push_back(std::chrono::duration<double>(t - Server_->RecordingStart()).count());
    const std::vector<double> onsets = nullsink::Onsets(recording);
    // The window is wide (a loaded machine running tests in parallel delays a sound, which is no
    // fault here); sound_bench measures how soon they start.
    EXPECT_EQ(nullsink::Match(requests, onsets, 0.2).size(), 20u) << onsets.size() << " onsets";
}

// The server going away mid-lesson: sounds are silent and return at once; when a server is back
// at the address they are heard again, without anything done by the program.
TEST_F(SoundNullSink, SilentWhileTheServerIsGoneAndHeardAgainWhenItIsBack) {
    ASSERT_TRUE(HeardWithin(10));
    Server_->Kill();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 50; ++i)
        Waves_.Play(0);
    EXPECT_LT(t.elapsed(), 2000); // a hang, not a speed: nothing here waits for the server
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the module finds it gone
    std::string why;
    ASSERT_TRUE(Server_->Start(&why)) << why;
    EXPECT_TRUE(HeardWithin(15));
}

} // namespace
