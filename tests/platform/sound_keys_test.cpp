// Sound without a device stays silent and never waits; wave lists take only waves; key routing
// brings every key press to the scene wherever the focus is, until the routing goes away; the
// presenting widget shows the surface.
#include "ZlbTestUtil.h"
#include "common/SoundOutput.h"
#include "platform/DrawView.h"
#include "platform/KeyRouting.h"
#include "platform/Sound.h"
#include "support/FuzzReplay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray Wave(int samples) {
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        pcm[i * 2 + 1] = char((i % 40) < 20 ? 0x20 : 0xE0);
    auto le32 = [](uint32_t v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    auto le16 = [](uint16_t v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    return "RIFF" + le32(uint32_t(36 + pcm.size())) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) +
           le32(22050) + le32(44100) + le16(2) + le16(16) + "data" + le32(uint32_t(pcm.size())) + pcm;
}

TEST(Sound, WavesFromArchivesPlayWithoutWaitingOrSilently) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.zlb");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(zlbtest::Plain(
        {zlbtest::M("exp0.wav", Wave(4000).toStdString()), zlbtest::M("bad.wav", "RIFF but not a wave")})));
    f.close();
    TZLBArchive archive;
    archive.OpenFile(path);

    // The audio output comes from the sound module beside the executable.
    TSoundOutput* output = SoundOutput();
    ASSERT_NE(output, nullptr);
    TSoundDevice device;
    EXPECT_EQ(device.Initialize(), output->HasOutput());
    TWaveList waves(device);
    EXPECT_TRUE(waves.LoadFromArchive(archive, "exp0.wav"));
    EXPECT_FALSE(waves.LoadFromArchive(archive, "bad.wav"));
    EXPECT_FALSE(waves.LoadFromArchive(archive, "missing.wav"));
    EXPECT_EQ(waves.Count(), 1);

    // Many plays at once, with or without a device: none waits for a sound (a hang ends the case
    // at the test's timeout; what a play costs is sound_bench's "play call max"), and out-of-range
    // indexes do nothing.
    for (int i = 0; i < 20; ++i)
        waves.Play(i % 3 - 1);
    EXPECT_EQ(waves.Count(), 1);
    device.Finalize();
    waves.Play(0); // silent
    waves.Clear();
    EXPECT_EQ(waves.Count(), 0);
}

// A RIFF/WAVE file of `frames` frames whose channel 0 holds `sample(i)` (in [-1, 1]) and the
// other channels silence, in the given format.
QByteArray WaveOf(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, int frames,
                  const std::function<double(int)>& sample) {
    auto le = [](uint32_t v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    QByteArray pcm;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double v = c == 0 ? sample(i) : 0.0;
            if (format == 3) {
                const float f = float(v);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                pcm += le(u, 4);
            } else if (bits == 8) {
                pcm += char(uint8_t(std::lrint(v * 127) + 128));
            } else {
                const double scale = std::ldexp(1.0, bits - 1) - 1;
                pcm += le(uint32_t(int32_t(std::lrint(v * scale))), bits / 8);
            }
        }
    const uint16_t block = uint16_t(channels * bits / 8);
    // A "LIST" chunk before the samples, as many editors write one.
    return "RIFF" + le(uint32_t(4 + 24 + 12 + 8 + pcm.size()), 4) + "WAVE" + "fmt " + le(16, 4) +
           le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * block, 4) + le(block, 2) + le(bits, 2) +
           "LIST" + le(3, 4) + "abc" + '\0' + "data" + le(uint32_t(pcm.size()), 4) + pcm;
}

// Every PCM layout becomes the output's 16-bit mono at its rate, the shape kept: a square wave of
// 100 Hz with amplitude 0.5 in channel 0 comes out at half that (the channels are averaged), its
// length and its sign changes where they belong.
TEST(Sound, WavesOfEveryPcmLayoutAreDecodedToTheStreamsFormat) {
    struct TCase {
        uint16_t Format, Channels;
        uint32_t Rate;
        uint16_t Bits;
    };
    for (const TCase c : {TCase{1, 1, 22050, 16}, TCase{1, 2, 44100, 16}, TCase{1, 1, 11025, 8},
                          TCase{1, 1, 48000, 24}, TCase{1, 2, 8000, 32}, TCase{3, 1, 22050, 32}}) {
        SCOPED_TRACE(testing::Message() << c.Format << " " << c.Channels << " " << c.Rate << " " << c.Bits);
        const int frames = int(c.Rate / 10); // 100 ms
        const uint32_t half = c.Rate / 200;  // half a period of 100 Hz
        const QByteArray wav = WaveOf(c.Format, c.Channels, c.Rate, c.Bits, frames,
                                      [&](int i) { return (i / half) % 2 ? -0.5 : 0.5; });
        const TSoundClip clip = DecodeWave(wav.constData(), size_t(wav.size()));
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(double(clip->size()), TSoundOutput::kRate / 10.0, 2);
        const double expected = 0.5 / c.Channels * 32767;
        EXPECT_NEAR((*clip)[10], expected, 300);
        EXPECT_NEAR((*clip)[TSoundOutput::kRate / 200 + 10], -expected, 300); // after the first half period
    }
    // Not waves, or nothing to play: refused.
    const QByteArray good = WaveOf(1, 1, 22050, 16, 100, [](int) { return 0.1; });
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("RIFF....WAVEjunk"), good.left(44 + 12),
          WaveOf(2, 1, 22050, 16, 100, [](int) { return 0.1; }),
          WaveOf(1, 1, 22050, 12, 100, [](int) { return 0.1; }),
          WaveOf(1, 0, 22050, 16, 100, [](int) { return 0.1; }), QByteArray(good).replace(0, 4, "RIFX")})
        EXPECT_EQ(DecodeWave(bad.constData(), size_t(bad.size())), nullptr)
            << bad.left(60).toHex().constData();
    // A data chunk cut short plays as far as it goes.
    const QByteArray cut = good.left(good.size() - 100);
    const TSoundClip part = DecodeWave(cut.constData(), size_t(cut.size()));
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(double(part->size()), 2.0 * 50, 3);
}

TEST(KeyRouting, EveryKeyPressReachesTheSceneAndTheFocusedControlUntilDestroyed) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    layout->addWidget(edit);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus();

    QString seen;
    std::vector<int> keys;
    {
        TKeyRouting routing([&](const QKeyEvent& e) {
            keys.push_back(e.key());
            seen += e.text();
        });
        QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::NoModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape, Qt::NoModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_F2, Qt::NoModifier);
        EXPECT_EQ(seen, QString("a\x1b"));
        EXPECT_EQ(keys, (std::vector<int>{Qt::Key_A, Qt::Key_Escape, Qt::Key_F2})); // each once
        EXPECT_EQ(edit->text(), "a"); // the focused control still got its key
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(keys.size(), 3u); // routing gone
    EXPECT_EQ(edit->text(), "ab");
}

TEST(DrawView, ShowsTheSurfaceCentredOnBlack) {
    TDrawSurface surface(80, 60);
    surface.Fill(qRgb(200, 10, 10));
    TDrawView view(surface);
    view.resize(100, 100);
    EXPECT_EQ(view.sizeHint(), QSize(80, 60));
    EXPECT_EQ(view.SurfaceOrigin(), QPoint(10, 20));
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixel(50, 50), qRgb(200, 10, 10));
    EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 0, 0));
    surface.Flip(); // asks for a repaint, never paints synchronously
}

} // namespace

TYPORIA_FUZZ_ENTRY(WaveFuzzInput);

TEST(Sound, WaveInputsKeptFromFuzzingKeepTheDecodersRules) {
    ReplayFuzzCorpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_WAVE), WaveFuzzInput);
}
