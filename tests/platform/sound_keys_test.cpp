// Sound without a device stays silent and never waits; wave lists take only waves; key routing
// brings every key press to the scene wherever the focus is, until the routing goes away; the
// presenting widget shows the surface.
#include "ZlbTestUtil.h"
#include "common/SoundOutput.h"
#include "platform/DrawView.h"
#include "platform/KeyRouting.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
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
    auto le16 = [](uint16_t v) { return QByteArray{char(v & 0xFF), char(v >> 8)}; };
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

    // Many plays at once, with or without a device: each returns at once (no waiting for a sound,
    // and out-of-range indexes do nothing).
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 20; ++i)
        waves.Play(i % 3 - 1);
    EXPECT_LT(t.elapsed(), 5000);
    device.Finalize();
    waves.Play(0); // silent
    waves.Clear();
    EXPECT_EQ(waves.Count(), 0);
}

TEST(Sound, TheModulesVoicesPlayAtOnceAndADamagedFileIsBroken) {
    TSoundOutput* output = SoundOutput();
    ASSERT_NE(output, nullptr);
    QTemporaryDir dir;
    const QString good = dir.filePath("good.wav"), bad = dir.filePath("bad.wav");
    for (const auto& [file, bytes] :
         {std::pair{good, Wave(4000)}, std::pair{bad, QByteArray("RIFF....WAVEjunk")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const std::unique_ptr<TSoundVoice> voice = output->CreateVoice(good);
    const std::unique_ptr<TSoundVoice> broken = output->CreateVoice(bad);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 10; ++i)
        voice->Play(); // again while still sounding: starts over, never waits
    EXPECT_LT(t.elapsed(), 5000);
    // Without an output every voice fails to start, good or bad: only a real output tells them apart.
    if (!output->HasOutput())
        return;
    EXPECT_TRUE(QTest::qWaitFor([&] { return broken->Broken(); }, 5000));
    EXPECT_FALSE(voice->Broken());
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
