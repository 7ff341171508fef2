// A gallery scene on a temporary interface archive and theme archive, a fake clock, a fixed
// random seed and recording services: whole games run in microseconds.
#pragma once

#include "ZlbWriter.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "games/GalleryScene.h"
#include "platform/Sprites.h"
#include "support/FakeClock.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gallerytest {

inline std::string BmpOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

inline std::string Bmp(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return BmpOf(image);
}

inline void WriteArchive(const QString& path,
                         const std::vector<std::pair<std::string, std::string>>& members) {
    std::vector<zlbwrite::Member> list;
    for (const auto& [name, data] : members) {
        zlbwrite::Member m;
        m.Name = name;
        m.Data = data;
        list.push_back(m);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string bytes = zlbwrite::WriteArchive(list);
    file.write(bytes.data(), qint64(bytes.size()));
}

// Plays a running scene to its end as a student would: each word typed as it comes, 100 ms a
// letter on `clock`, through the application (`window`) as the frame's keys go.
inline void PlayToTheEnd(TGalleryScene& scene, TFakeClock& clock, QWindow* window) {
    while (scene.State == TGalleryState::Running) {
        for (int i = 0; i < 10 && scene.CurrentWord.empty(); ++i) {
            clock.Advance(100);
            scene.GameClock();
        }
        for (char ch : std::string(scene.CurrentWord)) {
            clock.Advance(100);
            const QString text(QChar(cp1250::ToUnicode(static_cast<unsigned char>(ch))));
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, text, Qt::NoModifier);
        }
    }
}

class GalleryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // The frame: black with a green (see-through) play area.
        QImage frame(800, 600, QImage::Format_RGB32);
        frame.fill(Qt::black);
        for (int y = 38; y < 38 + 486; ++y)
            for (int x = 36; x < 36 + 728; ++x)
                frame.setPixel(x, y, qRgb(0, 255, 0));
        QByteArray frameBytes;
        QBuffer buffer(&frameBytes);
        buffer.open(QIODevice::WriteOnly);
        frame.save(&buffer, "BMP");
        WriteArchive(Dir.filePath("interface.zlb"),
                     {{"obrazytlo.bmp", frameBytes.toStdString()}, {"bar.bmp", Bmp(60, 24, Qt::darkBlue)}});
        WriteArchive(Dir.filePath("theme.zlb"), {{"titles.txt", "#ThemeName=Próba\r\n# a comment\r\n"
                                                                "p1.bmp=Pierwszy obraz=ignored\r\n"},
                                                 {"p1.bmp", Bmp(728, 486, QColor(200, 180, 40))}});
    }

    TGalleryServices Services() {
        TGalleryServices s;
        s.GenerateWords = [this](std::vector<std::string>& words, const std::string&, const std::string&,
                                 int) {
            for (int i = 0; i < WordsGiven; ++i)
                words.push_back(i % 2 ? "kot" : "lama");
            return int(words.size());
        };
        s.ShowInformation = [this](const QString& key) { Messages.push_back(key); };
        s.ShowError = [this](const QString& text) { Messages.push_back(text); };
        s.SaveScore = [this](int score) { Saved.push_back(score); };
        s.Closed = [this](bool finished, int score) { ClosedWith.push_back({finished, score}); };
        return s;
    }

    // A prepared scene on a cols x rows grid, not yet started.
    std::unique_ptr<TGalleryScene> MakeScene(int cols = 4, int rows = 4, int msPerChar = 1000) {
        auto scene = std::make_unique<TGalleryScene>(Surface, Engine, Services(), Random);
        scene->InterfaceArchivePath = Dir.filePath("interface.zlb");
        scene->ThemeArchivePath = Dir.filePath("theme.zlb").toStdString();
        scene->TitlesFile = "titles.txt";
        scene->ColCount = cols;
        scene->RowCount = rows;
        scene->MsPerChar = msPerChar;
        scene->WordsCount = 40;
        return scene;
    }

    // Steps of the game clock, 100 ms of program time each.
    void Steps(TGalleryScene& scene, int n) {
        for (int i = 0; i < n; ++i) {
            FakeClock.Advance(100);
            scene.GameClock();
        }
    }
    // Runs the clock until a word is on a tile (at most 10 steps).
    void WaitForWord(TGalleryScene& scene) {
        for (int i = 0; i < 10 && scene.CurrentWord.empty(); ++i)
            Steps(scene, 1);
        ASSERT_FALSE(scene.CurrentWord.empty());
    }
    void Key(TGalleryScene& scene, char ch) {
        FakeClock.Advance(60);
        scene.KeyPress(Qt::Key_unknown, QString(QChar(ch)));
    }

    QTemporaryDir Dir;
    TFakeClock FakeClock;
    TClockOverride Override{FakeClock};
    TDrawSurface Surface;
    TSpriteEngine Engine;
    TRandomSource Random{7};
    int WordsGiven = 40;
    std::vector<QString> Messages;
    std::vector<int> Saved;
    std::vector<std::pair<bool, int>> ClosedWith;
};

} // namespace gallerytest
