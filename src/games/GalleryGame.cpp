#include "GalleryGame.h"

#include "common/translations.h"
#include "exercises/dictionary.h"
#include "games/GalleryConfig.h"
#include "games/GalleryScene.h"
#include "games/TopTen.h"
#include "platform/DrawView.h"
#include "platform/KeyRouting.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "ui/MsgDialog.h"
#include "ui/TyButton.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

struct TGameFrame {
    QPointer<QWidget> Frame;
    std::function<void(QWidget*)> ShowPage;
    // Made by the first game: its 1.9 MB of pixels are no business of any other page.
    std::unique_ptr<TDrawSurface> Surface;
    TSpriteEngine Sprites;
    QPointer<TGalleryView> Gallery;
    QPointer<TGalleryTopTenForm> GalleryTopTen;
};

TGameFrame& Games() {
    static TGameFrame games;
    return games;
}

void ShowPage(QWidget* page) {
    if (Games().ShowPage)
        Games().ShowPage(page);
    else
        page->show();
}

QWidget* PageParent() {
    return Games().Frame;
}

int CurrentStudent() {
    return DM && DM->Connected() ? DM->LoggedStudent() : -1;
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
        const int student = CurrentStudent();
        if (student < 0)
            return;
        try {
            DM->AppendScore(Schema::Gallery(), student, score);
        } catch (const std::exception& e) {
            ShowNotice(Translate("GalleryScoreNotSaved") + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        }
    };
    s.UpdateSession = [](const QString& a, const QString& b, const QString& c) {
        if (UiHooks().UpdateSession)
            UiHooks().UpdateSession(a, b, c);
    };
    s.Closed = [](bool finished, int score) {
        // The scene and its page go once the key or click that closed them has been handled.
        QTimer::singleShot(0, [finished, score] {
            if (TGalleryView* view = Games().Gallery) {
                view->hide();
                view->deleteLater();
            }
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
    Games().Frame = frame;
    Games().ShowPage = std::move(showPage);
    // The direct start: a game with every letter once a student is logged on.
    const TGalleryDirectStart direct = ParseGalleryDirectStart(QCoreApplication::arguments());
    if (direct.Start) {
        auto* poll = new QTimer(frame);
        poll->setInterval(300);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, direct] {
            if (QApplication::activeModalWidget() || CurrentStudent() < 0)
                return;
            poll->stop();
            poll->deleteLater();
            StartGalleryGame(std::string(), std::string(), direct.Level, direct.Theme);
        });
        poll->start();
    }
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

TDrawSurface& GameSurface() {
    if (!Games().Surface)
        Games().Surface = std::make_unique<TDrawSurface>();
    return *Games().Surface;
}

TSpriteEngine& GameSprites() {
    return Games().Sprites;
}

QWidget* GameFrame() {
    return Games().Frame;
}

void ShowGamePage(QWidget* page) {
    ShowPage(page);
}

TGalleryView* GalleryView() {
    return Games().Gallery;
}

TGalleryView::TGalleryView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GalleryScene"));
    setFixedSize(TDrawSurface::kWidth, TDrawSurface::kHeight);
    View_ = new TDrawView(GameSurface(), this);
    View_->setGeometry(0, 0, TDrawSurface::kWidth, TDrawSurface::kHeight);
    Scene_ = std::make_unique<TGalleryScene>(GameSurface(), GameSprites(), Services());
    ProgramRandom().SeedFromClock();

    const auto button = [this](const char* name, int x, int y) {
        auto* b = new TJetButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 150, 26);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        return b;
    };
    PauseButton = button("PauseButton", 640, 541);
    EndButton = button("EndButton", 640, 571);
    NewButton = button("NewButton", 0, 541);
    RepeatButton = button("RepeatButton", 0, 571);
    TGalleryScene* scene = Scene_.get();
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
    Routing_ = std::make_unique<TKeyRouting>([this](const QKeyEvent& event) { OnKey(event); });
    setFocusPolicy(Qt::StrongFocus);
}

TGalleryView::~TGalleryView() {
    Routing_.reset();
    Scene_.reset();
    GameSprites().Clear();
    GameSurface().OnFlip = nullptr;
}

void TGalleryView::OnKey(const QKeyEvent& event) {
    // Only while this page is the one shown (a dialog over it takes its own keys).
    if (!isVisible() || QApplication::activeModalWidget() || !Scene_)
        return;
    Scene_->KeyPress(event.key(), event.text());
}

void TGalleryView::LoadButtons() {
    TZLBArchive archive;
    archive.SetArchiveName(Scene_->InterfaceArchivePath);
    try {
        archive.Open();
    } catch (const std::exception&) {
        return; // the scene's preparation has told the student already
    }
    const auto faces = [&archive](TJetButton* b, const char* name) {
        const std::string base = std::string("button-") + name;
        QImage up, over, down;
        try {
            LoadPictureFromArchive(up, base + "-zga.bmp", archive);
            LoadPictureFromArchive(over, base + "-zap.bmp", archive);
            LoadPictureFromArchive(down, base + "-zap-in.bmp", archive);
        } catch (const std::exception&) {
        }
        b->SetBitmapUp(up);
        b->SetBitmapOver(over);
        b->SetBitmapDown(down);
    };
    faces(PauseButton, "pauza");
    faces(EndButton, "koniec");
    faces(NewButton, "nowy");
    faces(RepeatButton, "powtorz");
}

bool StartGalleryGame(const std::string& allowed, const std::string& preferred, int level, int theme) {
    try {
        LoadGalleryConfig();
        if (!GalleryThemesLoaded())
            LoadThemes();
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
        const std::string titlesFile = GalleryParam("TitlesFile");

        if (Games().Gallery)
            delete Games().Gallery;
        auto* view = new TGalleryView(PageParent());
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
        GameSurface().OnFlip = [v = QPointer<TDrawView>(view->View())] {
            if (v)
                v->update();
        };
        ShowPage(view);
        view->setFocus();
        scene->NewGame();
        return true;
    } catch (const std::exception& e) {
        ShowMessageDialog(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

void StartGalleryFromCourse(const std::string& allowed, const std::string& preferred, int level) {
    if (!StartGalleryGame(allowed, preferred, std::max(0, level - 1), -1) && UiHooks().ShowReturnPage)
        UiHooks().ShowReturnPage();
}

TGalleryTopTenForm* ShowGalleryTopTen(int score) {
    TGameFrame& games = Games();
    if (!games.GalleryTopTen)
        games.GalleryTopTen = new TGalleryTopTenForm(PageParent());
    games.GalleryTopTen->SetScore(score);
    ShowPage(games.GalleryTopTen);
    return games.GalleryTopTen;
}
