/*
 * Puts the bomber game into the program's frame: loads its towns and levels, checks the request,
 * builds the page around a scene and leads on to the top ten. StartBomberGame is the way in for
 * both a course and the direct start, and it readies the data shared through TGameFrame before a
 * view exists. The view passes keys and button clicks to its scene, and the scene answers through
 * the callbacks made by Services.
 */
#include "BomberGame.h"

#include "common/Cp1250.h"
#include "common/RandomSource.h"
#include "common/translations.h"
#include "games/BomberScene.h"
#include "games/BomberView.h"
#include "games/GalleryGame.h"
#include "games/GameGlue.h"
#include "games/TopTen.h"
#include "resources/ZLIBArchive.h"
#include "store/Schema.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

TBomberServices Services(TGameFrame& games) {
    TBomberServices s;
    s.UpdateSession = [&games](const QString& info1, const QString& info2, const QString& info3) {
        UpdateGameSession(games, info1, info2, info3);
    };
    s.ShowError = [](const QString& text) {
        ShowMessageDialog(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    };
    s.SaveScore = [&games](int score) {
        const QString failure = StoreGameScore(games, Schema::Bomber(), score, "BomberScoreNotSaved");
        // Said after the frame that stored it, never from inside the game's timer.
        if (!failure.isEmpty())
            QTimer::singleShot(0, [failure] { ShowNotice(failure); });
    };
    // games.Deferred is the context object of the delayed call: if it is destroyed first, Qt drops
    // the call and the captured reference is not used.
    s.Closed = [&games](int level, int score) {
        // The scene and its page go once the key, click or frame that closed them has been handled.
        QTimer::singleShot(0, &games.Deferred, [&games, level, score] {
            if (TBomberView* view = games.Bomber)
                view->Discard();
            ShowBomberTopTen(games, level, score);
            games.Context.ExerciseFinished();
        });
    };
    return s;
}

// Gives 0 for an empty list as well as for one without a default, so the caller must check for
// towns before indexing.
int DefaultTown(const TGameFrame& games) {
    const std::vector<TTownItem>& towns = games.BomberData.Towns();
    const auto it = std::find_if(towns.begin(), towns.end(), [](const TTownItem& t) { return t.IsDefault; });
    return it == towns.end() ? 0 : int(it - towns.begin());
}

// "--bomber" starts a game with every letter at the first difficulty once a student is logged on.
void InstallDirectStart(TGameFrame& games) {
    if (!games.Frame || !QCoreApplication::arguments().contains(QStringLiteral("--bomber")))
        return;
    StartWhenLoggedOn(
        games, [&games] { StartBomberGame(games, std::string(), std::string(), 1, DefaultTown(games)); });
}

} // namespace

void LoadTowns(TGameFrame& games) {
    // Lets StartBomberGame call this at every start without reading the archive again.
    if (games.BomberData.TownsLoaded())
        return;
    std::vector<QString> refused;
    try {
        refused = games.BomberData.ReloadTowns();
    } catch (const EZLBError& e) {
        // Only an archive refused for its size is reported here; after other archive errors the
        // start finds no towns and says so.
        if (e.TooLarge())
            refused.push_back(e.Report());
    } catch (const std::exception&) {
        // Without the bomber's archive there are no towns; starting the game says so.
    }
    TellRefused(refused);
    InstallDirectStart(games);
}

TBomberView::TBomberView(TGameFrame& games, QWidget* parent)
    : TGamePage(games, QStringLiteral("BomberScene"), parent) {
    SetScene(
        std::make_unique<TBomberScene>(*games.Surface, games.Sprites, games.BomberSound, Services(games)));
    // The scene points at the shared town list, so that list must outlive it; Params.TownIndex is
    // an index into the same list.
    Scene()->Towns = &games.BomberData.Towns();
    PauseButton =
        AddButton("PauseButton", QRect(TBomberScene::kPauseButtonX, TBomberScene::kPauseButtonY, 130, 26));
    EndButton = AddButton("EndButton", QRect(TBomberScene::kEndButtonX, TBomberScene::kEndButtonY, 130, 26));
    TBomberScene* scene = Scene();
    connect(PauseButton, &TTyButton::Click, this, [scene] { scene->TogglePause(); });
    connect(EndButton, &TTyButton::Click, this, [scene] { scene->CloseScene(); });
    scene->OnShownChanged = [this](bool shown) {
        PauseButton->setVisible(shown);
        EndButton->setVisible(shown);
    };
}

// The cast holds because the constructor installs a TBomberScene.
TBomberScene* TBomberView::Scene() const {
    return static_cast<TBomberScene*>(SceneObject());
}

// One press can reach the scene twice, first as a key code, then as a cp1250 character. The
// unsigned cast keeps letters above 127 positive: "ą" is 185, where a signed char would give -71.
void TBomberView::GameKey(const QKeyEvent& event) {
    Scene()->KeyDown(event.key());
    const QString text = event.text();
    if (!text.isEmpty())
        Scene()->KeyChar(static_cast<unsigned char>(cp1250::EncodeChar(text.at(0).unicode())));
}

void TBomberView::LoadButtons() {
    LoadButtonFaces(Scene()->InterfaceArchivePath, {{PauseButton, "pauza"}, {EndButton, "koniec"}});
}

bool StartBomberGame(TGameFrame& games, const std::string& allowed, const std::string& preferred,
                     int difficulty, int town) {
    return RunGameStart([&] {
        LoadTowns(games);
        const std::vector<TTownItem>& towns = games.BomberData.Towns();
        if (towns.empty()) {
            ShowMessageDialog(Translate("BomberNoTowns"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        games.BomberData.LoadLevels();
        // Levels are numbered from 1 but indexed from 0: a difficulty of 5 becomes 3 and reads
        // Levels()[2].
        difficulty = std::clamp(difficulty, 1, 3);
        if (const QString refusal =
                BomberLevelRefusal(games.BomberData.Levels()[size_t(difficulty - 1)], difficulty);
            !refusal.isEmpty()) {
            ShowMessageDialog(refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        // StartBomberFromCourse passes -1 when it has no towns to draw from, which ends up here as
        // the default town.
        if (town < 0 || town >= int(towns.size()))
            town = DefaultTown(games);

        // The refusals above come before this, so a refused start leaves the earlier game's view
        // alone.
        delete games.Bomber.data();
        games.BomberSound.Initialize();
        auto* view = new TBomberView(games, games.Frame);
        TBomberScene* scene = view->Scene();
        // The whole level is assigned first; done after the next three lines, it would overwrite
        // the letters and the town.
        scene->Params = games.BomberData.Levels()[size_t(difficulty - 1)];
        scene->Params.AllowedLetters = allowed;
        scene->Params.PrefLetters = preferred;
        scene->Params.TownIndex = town;
        ProgramRandom().SeedFromClock();
        if (!scene->StartGame()) {
            // The view is not yet in games.Bomber, so it has to be deleted here.
            delete view;
            return false;
        }
        view->LoadButtons();
        games.Bomber = view;
        view->Present();
        return true;
    });
}

void StartBomberFromCourse(TGameFrame& games, const std::string& allowed, const std::string& preferred,
                           int level) {
    // The town list may still be empty at this point, since StartBomberGame is what loads it. With
    // 5 towns the draw gives 0 to 4.
    const int towns = int(games.BomberData.Towns().size());
    const int town = towns > 0 ? ProgramRandom().Random(towns) : -1;
    ReturnUnlessStarted(games, StartBomberGame(games, allowed, preferred, level, town));
}

TBomberTopTenForm* ShowBomberTopTen(TGameFrame& games, int level, int score) {
    // The form is made once and used again, so the level has to be set at each showing.
    if (!games.BomberTopTen)
        games.BomberTopTen = new TBomberTopTenForm(games.Context, games.Frame);
    games.BomberTopTen->SetLevel(level);
    return ShowTopTenPage(games, games.BomberTopTen, score);
}
