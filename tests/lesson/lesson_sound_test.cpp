// What the student hears in a lesson: keys typed through the lesson page, each one's click (or
// error or Enter sound) found in the recording of a private sound server's null sink. Its own
// executable: the sound module reads the server's address once per process. Skipped where
// pulseaudio cannot start.
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/SoundOutput.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "resources/ZLIBArchive.h"
#include "store/DataModule.h"
#include "support/FakeClock.h"
#include "support/NullSink.h"
#include "support/StudentDatabase.h"
#include "ui/PageContext.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(LessonSound, EveryKeystrokeOfTheLessonPageIsHeard) {
    nullsink::TServer server;
    std::string why;
    if (!server.Start(&why))
        GTEST_SKIP() << "no private sound server: " << why;
    setenv("PULSE_SERVER", server.Address().c_str(), 1); // before the first sound

    // A program folder with the built lesson sounds and a student logged on.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sounds = qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + QStringLiteral("/sounds.zlb");
    ASSERT_TRUE(QFile::copy(sounds, dir.filePath(QStringLiteral("sounds.zlb"))));
    SetProgramFolder(dir.path());
    TStudentDatabase db;
    db.Open(dir.path(), QStringLiteral("Ala"), QStringLiteral("W"));
    ASSERT_TRUE(db.LoggedOn);
    TFakeClock fake{QDateTime(QDate(2026, 1, 5), QTime(9, 0)), 100000};
    TClockOverride useFake{fake};
    struct TRestore {
        ~TRestore() { SetProgramFolder(QString()); }
    } restore;
    // No frame: the page's operations do nothing.
    TPageContext context;
    context.SetStores(db.Dm.get());
    context.Settings = db.Settings.get();

    // The same waves the page plays, to find them in the recording (wave order as the page's).
    TZLBArchive archive;
    archive.OpenFile(sounds);
    std::array<TSoundClip, TLessonWaves::kCount> clips;
    const auto names = TLessonWaves::MemberNames(1);
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string bytes = archive.Extract(names[i]);
        clips[i] = DecodeWave(bytes.data(), bytes.size());
        ASSERT_NE(clips[i], nullptr) << names[i];
    }

    const QString path = dir.filePath(QStringLiteral("l_01.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#title=Pierwsza\r\nasdf jkl\r\nfdsa lkj\r\nasdf jkl fdsa lkj\r\n");
    }
    auto form = std::make_unique<TStdLessonForm>(context);
    form->show();
    ASSERT_TRUE(form->StartStandardExercise(path, "Lekcja 1", "1"));

    // The first sound opens the output: typed until the recording hears it.
    bool heard = false;
    for (int i = 0; i < 20 && !heard; ++i) {
        ASSERT_TRUE(server.StartRecording());
        fake.Advance(200);
        QTest::keyClick(form->Table, 'a');
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        heard = !nullsink::Onsets(server.StopRecording()).empty();
    }
    ASSERT_TRUE(heard) << "the lesson's first sound never reached the server";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Right keys, a wrong one and the line end, 120 ms apart (each over the last one's tail).
    ASSERT_TRUE(server.StartRecording());
    std::vector<nullsink::TClock::time_point> at;
    std::vector<const std::vector<int16_t>*> played;
    for (char c : std::string("sdf jkl\rfdxa lkj\r")) {
        const auto before = form->SoundRequests();
        const auto when = nullsink::TClock::now();
        fake.Advance(120);
        if (c == '\r')
            QTest::keyClick(form->Table, Qt::Key_Return);
        else
            QTest::keyClick(form->Table, c);
        for (int w = 0; w < TLessonWaves::kCount; ++w)
            if (form->SoundRequests()[size_t(w)] != before[size_t(w)]) {
                at.push_back(when);
                played.push_back(clips[size_t(w)].get());
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    // Recorded until the last request's whole search window (200 ms) and its clip's head are in,
    // with room for the recording's own delay.
    ASSERT_TRUE(server.RecordedUpTo(at.back() + std::chrono::milliseconds(300)));
    const std::vector<int16_t> recording = server.StopRecording();
    ASSERT_EQ(at.size(), 17u); // every keystroke asked for one sound
    std::vector<double> requests;
    for (const auto& t : at)
        requests.push_back(std::chrono::duration<double>(t - server.RecordingStart()).count());
    // A wide window: a machine busy with other tests may delay a sound, which is no fault here
    // (sound_bench measures how soon they start).
    EXPECT_EQ(nullsink::MatchClips(recording, requests, played, 0.2).size(), at.size());
}

} // namespace
