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
#include "ui/TyButton.h"
#include "ui/UiContext.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

struct TBomberFrame {
    QPointer<TBomberView> View;
    QPointer<TBomberTopTenForm> TopTen;
    TSoundDevice Sound;
};

TBomberFrame& Bomber() {
    static TBomberFrame bomber;
    return bomber;
}

TBomberServices Services() {
    TBomberServices s;
    s.UpdateSession = UpdateGameSession;
    s.ShowError = [](const QString& text) {
        ShowMessageDialog(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    };
    s.SaveScore = [](int score) {
        const QString failure = StoreGameScore(Schema::Bomber(), score, "BomberScoreNotSaved");
        // Said after the frame that stored it, never from inside the game's timer.
        if (!failure.isEmpty())
            QTimer::singleShot(0, [failure] { ShowNotice(failure); });
    };
    s.Closed = [](int level, int score) {
        // The scene and its page go once the key, click or frame that closed them has been handled.
        QTimer::singleShot(0, [level, score] {
            if (TBomberView* view = Bomber().View)
                view->Discard();
            ShowBomberTopTen(level, score);
            if (UiHooks().ExerciseFinished)
                UiHooks().ExerciseFinished();
        });
    };
    return s;
}

int DefaultTown() {
    const std::vector<TTownItem>& towns = TownList();
    const auto it = std::find_if(towns.begin(), towns.end(), [](const TTownItem& t) { return t.IsDefault; });
    return it == towns.end() ? 0 : int(it - towns.begin());
}

// "--bomber" starts a game with every letter at the first difficulty once a student is logged on.
void InstallDirectStart() {
    QWidget* frame = GameFrame();
    if (!frame || !QCoreApplication::arguments().contains(QStringLiteral("--bomber")))
        return;
    StartWhenLoggedOn(frame, [] { StartBomberGame(std::string(), std::string(), 1, DefaultTown()); });
}

} // namespace

TSoundDevice& BomberSoundDevice() {
    return Bomber().Sound;
}

TBomberView* BomberView() {
    return Bomber().View;
}

void LoadTowns() {
    if (TownsLoaded())
        return;
    std::vector<QString> refused;
    try {
        refused = ReloadTowns();
    } catch (const EZLBError& e) {
        if (e.TooLarge())
            refused.push_back(e.Report());
    } catch (const std::exception&) {
        // Without the bomber's archive there are no towns; starting the game says so.
    }
    TellRefused(refused);
    InstallDirectStart();
}

TBomberView::TBomberView(QWidget* parent) : TGamePage(QStringLiteral("BomberScene"), parent) {
    SetScene(std::make_unique<TBomberScene>(GameSurface(), GameSprites(), BomberSoundDevice(), Services()));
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

TBomberScene* TBomberView::Scene() const {
    return static_cast<TBomberScene*>(SceneObject());
}

void TBomberView::GameKey(const QKeyEvent& event) {
    Scene()->KeyDown(event.key());
    const QString text = event.text();
    if (!text.isEmpty())
        Scene()->KeyChar(static_cast<unsigned char>(cp1250::EncodeChar(text.at(0).unicode())));
}

void TBomberView::LoadButtons() {
    LoadButtonFaces(Scene()->InterfaceArchivePath, {{PauseButton, "pauza"}, {EndButton, "koniec"}});
}

bool StartBomberGame(const std::string& allowed, const std::string& preferred, int difficulty, int town) {
    return RunGameStart([&] {
        LoadTowns();
        const std::vector<TTownItem>& towns = TownList();
        if (towns.empty()) {
            ShowMessageDialog(Translate("BomberNoTowns"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        LoadBomberLevels();
        difficulty = std::clamp(difficulty, 1, 3);
        if (const QString refusal = BomberLevelRefusal(BomberLevels()[size_t(difficulty - 1)], difficulty);
            !refusal.isEmpty()) {
            ShowMessageDialog(refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        if (town < 0 || town >= int(towns.size()))
            town = DefaultTown();

        if (Bomber().View)
            delete Bomber().View;
        BomberSoundDevice().Initialize();
        auto* view = new TBomberView(GameFrame());
        TBomberScene* scene = view->Scene();
        scene->Params = BomberLevels()[size_t(difficulty - 1)];
        scene->Params.AllowedLetters = allowed;
        scene->Params.PrefLetters = preferred;
        scene->Params.TownIndex = town;
        ProgramRandom().SeedFromClock();
        if (!scene->StartGame()) {
            delete view;
            return false;
        }
        view->LoadButtons();
        Bomber().View = view;
        view->Present();
        return true;
    });
}

void StartBomberFromCourse(const std::string& allowed, const std::string& preferred, int level) {
    const int towns = int(TownList().size());
    const int town = towns > 0 ? ProgramRandom().Random(towns) : -1;
    ReturnUnlessStarted(StartBomberGame(allowed, preferred, level, town));
}

TBomberTopTenForm* ShowBomberTopTen(int level, int score) {
    TBomberFrame& bomber = Bomber();
    if (!bomber.TopTen)
        bomber.TopTen = new TBomberTopTenForm(GameFrame());
    bomber.TopTen->SetLevel(level);
    return ShowTopTenPage(bomber.TopTen, score);
}
