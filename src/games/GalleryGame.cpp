#include "GalleryGame.h"

#include "common/translations.h"
#include "exercises/dictionary.h"
#include "games/GalleryConfig.h"
#include "games/GalleryScene.h"
#include "games/GameGlue.h"
#include "games/TopTen.h"
#include "store/Schema.h"
#include "ui/MsgDialog.h"
#include "ui/TyButton.h"
#include "ui/UiContext.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

struct TGalleryFrame {
    QPointer<TGalleryView> Gallery;
    QPointer<TGalleryTopTenForm> GalleryTopTen;
};

TGalleryFrame& Games() {
    static TGalleryFrame games;
    return games;
}

TGalleryServices Services() {
    TGalleryServices s;
    s.GenerateWords = [](std::vector<std::string>& words, const std::string& allowed,
                         const std::string& preferred,
                         int count) { return GenerateWords(words, allowed, preferred, 0, count); };
    s.ShowInformation = [](const QString& key) {
        ShowMessageDialog(Translate(key), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    };
    s.ShowError = [](const QString& text) {
        ShowMessageDialog(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    };
    s.SaveScore = [](int score) {
        const QString failure = StoreGameScore(Schema::Gallery(), score, "GalleryScoreNotSaved");
        if (!failure.isEmpty())
            ShowNotice(failure);
    };
    s.UpdateSession = UpdateGameSession;
    s.Closed = [](bool finished, int score) {
        // The scene and its page go once the key or click that closed them has been handled.
        QTimer::singleShot(0, [finished, score] {
            if (TGalleryView* view = Games().Gallery)
                view->Discard();
            if (UiHooks().ExerciseFinished)
                UiHooks().ExerciseFinished();
            if (finished)
                ShowGalleryTopTen(score);
            else if (UiHooks().ShowReturnPage)
                UiHooks().ShowReturnPage();
        });
    };
    return s;
}

} // namespace

void InstallGames(QWidget* frame, std::function<void(QWidget* page)> showPage) {
    SetGameFrame(frame, std::move(showPage));
    // The direct start: a game with every letter once a student is logged on.
    const TGalleryDirectStart direct = ParseGalleryDirectStart(QCoreApplication::arguments());
    if (direct.Start)
        StartWhenLoggedOn(
            frame, [direct] { StartGalleryGame(std::string(), std::string(), direct.Level, direct.Theme); });
}

TGalleryDirectStart ParseGalleryDirectStart(const QStringList& arguments) {
    TGalleryDirectStart direct;
    const auto number = [](const QString& argument, const QString& option, int& value) {
        if (!argument.startsWith(option))
            return false;
        bool ok = false;
        const int n = argument.mid(option.size()).toInt(&ok);
        value = ok && n >= 0 ? n : -1;
        return true;
    };
    // The first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--gallery") ||
            number(argument, QStringLiteral("--gallery-level="), direct.Level) ||
            number(argument, QStringLiteral("--gallery-theme="), direct.Theme))
            direct.Start = true;
    }
    return direct;
}

TGalleryView* GalleryView() {
    return Games().Gallery;
}

TGalleryView::TGalleryView(QWidget* parent) : TGamePage(QStringLiteral("GalleryScene"), parent) {
    SetScene(std::make_unique<TGalleryScene>(GameSurface(), GameSprites(), Services()));
    ProgramRandom().SeedFromClock();

    PauseButton = AddButton("PauseButton", QRect(640, 541, 150, 26));
    EndButton = AddButton("EndButton", QRect(640, 571, 150, 26));
    NewButton = AddButton("NewButton", QRect(0, 541, 150, 26));
    RepeatButton = AddButton("RepeatButton", QRect(0, 571, 150, 26));
    TGalleryScene* scene = Scene();
    connect(PauseButton, &TTyButton::Click, this, [scene] { scene->TogglePause(); });
    connect(EndButton, &TTyButton::Click, this, [scene] { scene->CloseScene(); });
    connect(NewButton, &TTyButton::Click, this, [scene] {
        if (scene->State != TGalleryState::Idle && !scene->Closed()) {
            scene->ChoosePainting();
            scene->NewGame();
        }
    });
    connect(RepeatButton, &TTyButton::Click, this, [scene] {
        if (scene->State != TGalleryState::Idle && !scene->Closed())
            scene->NewGame();
    });
    scene->OnShownChanged = [this](bool shown) {
        for (TJetButton* b : {PauseButton, EndButton, NewButton, RepeatButton})
            b->setVisible(shown);
    };
}

TGalleryScene* TGalleryView::Scene() const {
    return static_cast<TGalleryScene*>(SceneObject());
}

void TGalleryView::GameKey(const QKeyEvent& event) {
    Scene()->KeyPress(event.key(), event.text());
}

void TGalleryView::LoadButtons() {
    LoadButtonFaces(
        Scene()->InterfaceArchivePath,
        {{PauseButton, "pauza"}, {EndButton, "koniec"}, {NewButton, "nowy"}, {RepeatButton, "powtorz"}});
}

bool StartGalleryGame(const std::string& allowed, const std::string& preferred, int level, int theme) {
    return RunGameStart([&] {
        LoadGalleryConfig();
        if (!GalleryThemesLoaded())
            TellRefused(LoadThemes());
        const std::vector<TGalleryLevel> levels = GalleryLevels();
        const std::vector<TThemeItem>& themes = GalleryThemes();
        if (levels.empty() || themes.empty()) {
            ShowMessageDialog(Translate(levels.empty() ? "GalleryNoLevels" : "GalleryNoThemes"),
                              TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        if (level < 0 || level >= int(levels.size()))
            level = std::clamp(GalleryDefLevel(), 0, int(levels.size()) - 1);
        if (theme < 0 || theme >= int(themes.size()))
            theme = ProgramRandom().Random(int(themes.size()));
        const TGalleryLevel& l = levels[size_t(level)];
        if (!l.Fault.empty()) { // only this level is abandoned
            ShowMessageDialog(QString::fromStdString(l.Fault), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        const std::string titlesFile = GalleryParam("TitlesFile");

        if (Games().Gallery)
            delete Games().Gallery;
        auto* view = new TGalleryView(GameFrame());
        TGalleryScene* scene = view->Scene();
        scene->AllowedLetters = allowed;
        scene->PreferredLetters = preferred;
        scene->ThemeArchivePath = themes[size_t(theme)].ArchivePath;
        scene->TitlesFile = titlesFile;
        scene->MsPerChar = l.MaxTimePerChar;
        scene->ColCount = l.ColCnt;
        scene->RowCount = l.RowCnt;
        scene->GameTime = l.GameTime;
        scene->WordsCount = l.WordsCnt;
        if (!scene->Prepare()) {
            delete view;
            return false;
        }
        view->LoadButtons();
        Games().Gallery = view;
        view->Present();
        scene->NewGame();
        return true;
    });
}

void StartGalleryFromCourse(const std::string& allowed, const std::string& preferred, int level) {
    ReturnUnlessStarted(StartGalleryGame(allowed, preferred, std::max(0, level - 1), -1));
}

TGalleryTopTenForm* ShowGalleryTopTen(int score) {
    return ShowTopTenPage(Games().GalleryTopTen, score);
}
