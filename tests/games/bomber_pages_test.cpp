// The bomber started the way the frame starts it, on a real database: a whole game played with key
// presses through the application to its end, stored and listed once on the top-ten page; Esc
// stores nothing; a course step that cannot start goes back to the course.
#include "BomberFixture.h"
#include "games/BomberGame.h"
#include "games/BomberView.h"
#include "games/GalleryGame.h"
#include "games/TopTen.h"
#include "store/Schema.h"
#include "support/StudentDatabase.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace bombertest;

namespace {

class BomberPagesTest : public BomberFixture {
protected:
    void SetUp() override {
        BomberFixture::SetUp();
        Db.Open(Dir.path(), QStringLiteral("Ala"), QStringLiteral("W"));
        ASSERT_TRUE(Db.LoggedOn);
        Interface.SetArchiveName(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") +
                                 QStringLiteral("/interface.zlb"));
        ASSERT_NO_THROW(Interface.Open());
        Context.SetStores(Db.Dm.get());
        Context.Settings = Db.Settings.get();
        Context.Archive = &Interface;
        TNavigator& hooks = Context.Navigator;
        hooks.UpdateSession = [this](const QString& i1, const QString&, const QString&) {
            Pages.push_back(i1);
        };
        hooks.ShowReturnPage = [this] { ++Returns; };
        hooks.ExerciseFinished = [this] { ++Finished; };
        Frame.resize(800, 600);
        Frame.show();
        Games.emplace(&Frame, Context, [this](QWidget* page) {
            ShownPages.push_back(page);
            page->show();
        });
    }
    void TearDown() override {
        delete Games->Bomber.data();
        Games.reset();
        Context = TPageContext();
        Db.Close();
        BomberFixture::TearDown();
    }

    QWindow* Window() { return Frame.windowHandle(); }
    // The bombs of the frame's sprite engine, which the started game uses.
    std::vector<TBombeSprite*> GameBombs() const {
        std::vector<TBombeSprite*> bombs;
        for (int i = 0; i < Games->Sprites.Count(); ++i)
            if (auto* b = dynamic_cast<TBombeSprite*>(Games->Sprites.Sprite(i)))
                bombs.push_back(b);
        return bombs;
    }
    void Type(char ch) {
        QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_unknown, QString(QChar(ch)), Qt::NoModifier);
    }
    // Lets the deferred end of the scene run.
    static void Settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Answers the next modal dialog with OK and keeps its text.
    void AnswerNextDialog() {
        QTimer::singleShot(0, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                for (QLabel* label : modal->findChildren<QLabel*>())
                    DialogTexts.push_back(label->text());
                modal->close();
            }
        });
    }
    TBomberTopTenForm* TopTenShown() const {
        return ShownPages.empty() ? nullptr : qobject_cast<TBomberTopTenForm*>(ShownPages.back().data());
    }

    TStudentDatabase Db;
    TZLBArchive Interface;
    TPageContext Context;
    QWidget Frame;
    std::optional<TGameFrame> Games;
    std::vector<QPointer<QWidget>> ShownPages;
    std::vector<QString> Pages;
    std::vector<QString> DialogTexts;
    int Returns = 0;
    int Finished = 0;
};

TEST_F(BomberPagesTest, AWholeGameEndsOnItsTopTenPageOnceWithTheScoreStored) {
    ASSERT_TRUE(StartBomberGame(*Games, "a", "", 1, 0));
    TBomberView* view = Games->Bomber.data();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(ShownPages.size(), 1u);
    EXPECT_EQ(ShownPages[0], view);
    EXPECT_EQ(Pages.front(), Translate("bomber"));
    EXPECT_TRUE(view->PauseButton->isVisibleTo(view));
    EXPECT_EQ(view->PauseButton->pos(), QPoint(655, 528));
    EXPECT_EQ(view->EndButton->pos(), QPoint(655, 558));
    TBomberScene* scene = view->Scene();
    EXPECT_TRUE(scene->FrameTimer().Enabled());

    QTest::keyClick(Window(), Qt::Key_Space);
    ASSERT_EQ(scene->State, TBomberState::Running);
    // Three bombs shot high up (level 2 then), the rest left to fall on the town.
    int frames = 0;
    while (scene->State == TBomberState::Running && frames < 20000) {
        FakeClock.Advance(40);
        for (TBombeSprite* bomb : GameBombs())
            if (scene->ShotBombs < 3 && bomb->Phase == TBombPhase::Falling && bomb->Y > 50 &&
                scene->KeyQueue.empty())
                Type('a');
        scene->Frame(1);
        ++frames;
    }
    ASSERT_EQ(scene->State, TBomberState::GameOver);
    EXPECT_EQ(scene->WrongKeys, 0);
    EXPECT_EQ(scene->ShotBombs, 3);
    EXPECT_EQ(scene->Level, 2);
    EXPECT_EQ(scene->RoundedScore(), 13); // three early bombs and the level bonus; landings stop there
    EXPECT_GE(scene->GroundHits, 3);
    const auto stored = Db.Dm->TopList(Schema::Bomber());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Score, 13);

    QTest::keyClick(Window(), Qt::Key_Return); // the scene may be gone once this returns
    Settle();
    EXPECT_EQ(Games->Bomber.data(), nullptr);
    EXPECT_EQ(ShownPages.size(), 2u);
    TBomberTopTenForm* top = TopTenShown();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->ScoreLabel->text(), QStringLiteral("13"));
    EXPECT_EQ(top->LevelLabel->text(), QStringLiteral("2"));
    EXPECT_EQ(top->Names[0]->text(), QStringLiteral("Ala"));
    EXPECT_EQ(top->Scores[0]->text(), QStringLiteral("13"));
    EXPECT_EQ(top->Names[1]->text(), QStringLiteral(".."));
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(Returns, 0);
    QTest::keyClick(top, Qt::Key_Return);
    EXPECT_EQ(Returns, 1);
}

TEST_F(BomberPagesTest, EscShowsTheTopTenPageWithTheScoreButStoresNothing) {
    ASSERT_TRUE(StartBomberGame(*Games, "", "", 2, 0));
    TBomberScene* scene = Games->Bomber.data()->Scene();
    QTest::keyClick(Window(), Qt::Key_Space);
    scene->Score = 7.5;
    // The pause button pauses, the end button ends.
    Games->Bomber.data()->PauseButton->Click();
    EXPECT_EQ(scene->State, TBomberState::Paused);
    QTest::keyClick(Window(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Games->Bomber.data(), nullptr);
    TBomberTopTenForm* top = TopTenShown();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->ScoreLabel->text(), QStringLiteral("8"));
    EXPECT_EQ(top->LevelLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(top->Names[0]->text(), QStringLiteral(".."));
    EXPECT_TRUE(Db.Dm->TopList(Schema::Bomber()).empty());
    EXPECT_EQ(Finished, 1);
}

TEST_F(BomberPagesTest, ACourseStepThatCannotStartGoesBackWithAMessage) {
    // Letters without bombs.
    AnswerNextDialog();
    StartBomberFromCourse(*Games, "xyz", "x", 1);
    EXPECT_EQ(Games->Bomber.data(), nullptr);
    EXPECT_EQ(Returns, 1);
    EXPECT_TRUE(std::find(DialogTexts.begin(), DialogTexts.end(), Translate("BomberNoBombImages")) !=
                DialogTexts.end());
    EXPECT_TRUE(ShownPages.empty());
    // No town at all.
    QFile::remove(Dir.filePath("bomber/town_test.zlb"));
    Games->BomberData.ReloadTowns();
    DialogTexts.clear();
    AnswerNextDialog();
    StartBomberFromCourse(*Games, "asdf", "", 2);
    EXPECT_EQ(Returns, 2);
    EXPECT_TRUE(std::find(DialogTexts.begin(), DialogTexts.end(), Translate("BomberNoTowns")) !=
                DialogTexts.end());
    // A course step that starts: its difficulty row and a town from the list.
    WriteTown("town_test.zlb", "name=Próbne\r\nGround=500\r\n", kTownIni);
    Games->BomberData.ReloadTowns();
    StartBomberFromCourse(*Games, "asdf", "a", 3);
    ASSERT_NE(Games->Bomber.data(), nullptr);
    EXPECT_EQ(Games->Bomber.data()->Scene()->Params.Interval, 1000);
    EXPECT_EQ(Games->Bomber.data()->Scene()->Params.PrefLetters, "a");
    EXPECT_EQ(Returns, 2);
}

} // namespace
