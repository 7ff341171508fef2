/*
 * Starts the gallery game and connects its scene to the rest of the program. StartGalleryGame
 * reads the configuration, settles on a level and a theme, builds the page, hands the values to
 * the scene and presents it. The scene reaches dialogs, score storage and the session only through
 * the callbacks made by Services. Closing goes through the same callbacks, but the page is
 * discarded later from the event loop, so handlers can still run on a closed scene for a moment. A
 * start can come from the command line, from a course or from a direct call.
 */
#include "GalleryGame.h"

#include "common/translations.h"
#include "exercises/dictionary.h"
#include "games/GalleryConfig.h"
#include "games/GalleryScene.h"
#include "games/GameGlue.h"
#include "games/TopTen.h"
#include "store/Schema.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

// The callbacks hold a reference to the games' frame, so the frame must outlive any scene given
// them.
TGalleryServices Services(TGameFrame& games) {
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
    s.SaveScore = [&games](int score) {
        const QString failure = StoreGameScore(games, Schema::Gallery(), score, "GalleryScoreNotSaved");
        if (!failure.isEmpty())
            ShowNotice(failure);
    };
    s.UpdateSession = [&games](const QString& info1, const QString& info2, const QString& info3) {
        UpdateGameSession(games, info1, info2, info3);
    };
    s.Closed = [&games](bool finished, int score) {
        // The scene and its page go once the key or click that closed them has been handled.
        QTimer::singleShot(0, &games.Deferred, [&games, finished, score] {
            // The page may already be gone when the timer fires; the rest of the closing still has
            // to run.
            if (TGalleryView* view = games.Gallery)
                view->Discard();
            games.Context.ExerciseFinished();
            if (finished)
                ShowGalleryTopTen(games, score);
            else
                games.Context.ShowReturnPage();
        });
    };
    return s;
}

} // namespace

void InstallGalleryDirectStart(TGameFrame& games) {
    // The direct start: a game with every letter once a student is logged on.
    const TGalleryDirectStart direct = ParseGalleryDirectStart(QCoreApplication::arguments());
    // The choice is copied into the callback, since the local variable ends with this function
    // while the start may wait for a logon.
    if (direct.Start)
        StartWhenLoggedOn(games, [&games, direct] {
            StartGalleryGame(games, std::string(), std::string(), direct.Level, direct.Theme);
        });
}

// Any of the three options asks for a start. When an option is repeated, the last one wins.
TGalleryDirectStart ParseGalleryDirectStart(const QStringList& arguments) {
    TGalleryDirectStart direct;
    const auto number = [](const QString& argument, const QString& option, int& value) {
        if (!argument.startsWith(option))
            return false;
        bool ok = false;
        const int n = argument.mid(option.size()).toInt(&ok);
        // "--gallery-level=2" gives 2, while "=x" and "=-3" both give -1, which StartGalleryGame
        // replaces with its own choice.
        value = ok && n >= 0 ? n : -1;
        // True means that the option was recognised, even with a bad number, so the game still
        // starts.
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

TGalleryView::TGalleryView(TGameFrame& games, QWidget* parent)
    : TGamePage(games, QStringLiteral("GalleryScene"), parent) {
    // Must come before the handlers are connected, because they capture the pointer that Scene()
    // returns.
    SetScene(std::make_unique<TGalleryScene>(*games.Surface, games.Sprites, Services(games)));
    ProgramRandom().SeedFromClock();

    PauseButton = AddButton("PauseButton", QRect(640, 541, 150, 26));
    EndButton = AddButton("EndButton", QRect(640, 571, 150, 26));
    NewButton = AddButton("NewButton", QRect(0, 541, 150, 26));
    RepeatButton = AddButton("RepeatButton", QRect(0, 571, 150, 26));
    TGalleryScene* scene = Scene();
    connect(PauseButton, &TTyButton::Click, this, [scene] { scene->TogglePause(); });
    connect(EndButton, &TTyButton::Click, this, [scene] { scene->CloseScene(); });
    connect(NewButton, &TTyButton::Click, this, [scene] {
        // Clicks count only while a game exists. The Closed test matters because the page outlives
        // its scene's closing until the timer runs.
        if (scene->State != TGalleryState::Idle && !scene->Closed()) {
            // A new painting is chosen before the game starts; the repeat button leaves this step
            // out.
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
    // The cast holds because the constructor installs a TGalleryScene as this page's scene.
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

// Level and theme count from 0, and a value out of range asks for a default. The result is true
// only once the game is running.
bool StartGalleryGame(TGameFrame& games, const std::string& allowed, const std::string& preferred, int level,
                      int theme) {
    return RunGameStart([&] {
        TGalleryConfig& config = games.GalleryConfig;
        // The file is read again at each start, but the theme list is rebuilt only when it was
        // never loaded or the language has changed.
        config.Load();
        if (!config.ThemesLoaded())
            TellRefused(config.LoadThemes());
        const std::vector<TGalleryLevel> levels = config.Levels();
        const std::vector<TThemeItem>& themes = config.Themes();
        if (levels.empty() || themes.empty()) {
            ShowMessageDialog(Translate(levels.empty() ? "GalleryNoLevels" : "GalleryNoThemes"),
                              TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        // With three levels, a DefLevel of 7 becomes 2. The empty test above matters here, since
        // std::clamp needs an upper bound that is not below the lower one.
        if (level < 0 || level >= int(levels.size()))
            level = std::clamp(config.DefLevel(), 0, int(levels.size()) - 1);
        if (theme < 0 || theme >= int(themes.size()))
            theme = ProgramRandom().Random(int(themes.size()));
        const TGalleryLevel& l = levels[size_t(level)];
        if (!l.Fault.empty()) { // only this level is abandoned
            ShowMessageDialog(QString::fromStdString(l.Fault), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        const std::string titlesFile = config.Param("TitlesFile");

        // Deleted only after the level and the parameters have been checked, so a start refused
        // earlier leaves the previous page in place.
        delete games.Gallery.data();
        auto* view = new TGalleryView(games, games.Frame);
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
        // Comes after all the fields are set. On failure the page has not been stored in the frame
        // yet, so it must be deleted here.
        if (!scene->Prepare()) {
            delete view;
            return false;
        }
        view->LoadButtons();
        // Stored before the game begins, because the Closed callback finds the page to discard
        // through this pointer.
        games.Gallery = view;
        view->Present();
        scene->NewGame();
        return true;
    });
}

void StartGalleryFromCourse(TGameFrame& games, const std::string& allowed, const std::string& preferred,
                            int level) {
    // Courses count levels from 1, so 1 becomes index 0; a 0 also becomes the first level rather
    // than the configured default. The theme of -1 asks for a random one.
    ReturnUnlessStarted(games, StartGalleryGame(games, allowed, preferred, std::max(0, level - 1), -1));
}

TGalleryTopTenForm* ShowGalleryTopTen(TGameFrame& games, int score) {
    return ShowTopTenPage(games, games.GalleryTopTen, score);
}
