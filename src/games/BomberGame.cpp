#include "BomberGame.h"

#include "common/Cp1250.h"
#include "common/translations.h"
#include "exercises/RandomSource.h"
#include "games/BomberScene.h"
#include "games/BomberView.h"
#include "games/GalleryGame.h"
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

int CurrentStudent() {
    return DM && DM->Connected() ? DM->LoggedStudent() : -1;
}

TBomberServices Services() {
    TBomberServices s;
    s.UpdateSession = [](const QString& a, const QString& b, const QString& c) {
        if (UiHooks().UpdateSession)
            UiHooks().UpdateSession(a, b, c);
    };
    s.ShowError = [](const QString& text) {
        ShowMessageDialog(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    };
    s.SaveScore = [](int score) {
        const int student = CurrentStudent();
        if (student < 0)
            return;
        try {
            DM->AppendScore(Schema::Bomber(), student, score);
        } catch (const std::exception& e) {
            // Said after the frame that stored it, never from inside the game's timer.
            const QString text =
                Translate("BomberScoreNotSaved") + QLatin1Char('\n') + QString::fromUtf8(e.what());
            QTimer::singleShot(0, [text] { ShowNotice(text); });
        }
    };
    s.Closed = [](int level, int score) {
        // The scene and its page go once the key, click or frame that closed them has been handled.
        QTimer::singleShot(0, [level, score] {
            if (TBomberView* view = Bomber().View) {
                view->hide();
                view->deleteLater();
            }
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
    auto* poll = new QTimer(frame);
    poll->setInterval(300);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (QApplication::activeModalWidget() || CurrentStudent() < 0)
            return;
        poll->stop();
        poll->deleteLater();
        StartBomberGame(std::string(), std::string(), 1, DefaultTown());
    });
    poll->start();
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
    } catch (const std::exception&) {
        // Without the bomber's archive there are no towns; starting the game says so.
    }
    if (!refused.empty()) {
        QStringList lines;
        for (const QString& r : refused)
            lines << r;
        const QString text = lines.join(QLatin1Char('\n'));
        // After the start-up has finished, over the frame.
        QTimer::singleShot(0,
                           [text] { ShowMessageDialog(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}); });
    }
    InstallDirectStart();
}

TBomberView::TBomberView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BomberScene"));
    setFixedSize(TDrawSurface::kWidth, TDrawSurface::kHeight);
    View_ = new TDrawView(GameSurface(), this);
    View_->setGeometry(0, 0, TDrawSurface::kWidth, TDrawSurface::kHeight);
    Scene_ = std::make_unique<TBomberScene>(GameSurface(), GameSprites(), BomberSoundDevice(), Services());

    const auto button = [this](const char* name, int x, int y) {
        auto* b = new TJetButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 130, 26);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        return b;
    };
    PauseButton = button("PauseButton", TBomberScene::kPauseButtonX, TBomberScene::kPauseButtonY);
    EndButton = button("EndButton", TBomberScene::kEndButtonX, TBomberScene::kEndButtonY);
    TBomberScene* scene = Scene_.get();
    connect(PauseButton, &TTyButton::Click, this, [scene] { scene->TogglePause(); });
    connect(EndButton, &TTyButton::Click, this, [scene] { scene->CloseScene(); });
    scene->OnShownChanged = [this](bool shown) {
        PauseButton->setVisible(shown);
        EndButton->setVisible(shown);
    };
    Routing_ = std::make_unique<TKeyRouting>([this](const QKeyEvent& event) { OnKey(event); });
    setFocusPolicy(Qt::StrongFocus);
}

TBomberView::~TBomberView() {
    Routing_.reset();
    Scene_.reset();
    GameSprites().Clear();
    GameSurface().OnFlip = nullptr;
}

void TBomberView::OnKey(const QKeyEvent& event) {
    // Only while this page is the one shown (a dialog over it takes its own keys).
    if (!isVisible() || QApplication::activeModalWidget() || !Scene_)
        return;
    Scene_->KeyDown(event.key());
    const QString text = event.text();
    if (!text.isEmpty())
        Scene_->KeyChar(static_cast<unsigned char>(cp1250::EncodeChar(text.at(0).unicode())));
}

void TBomberView::LoadButtons() {
    TZLBArchive archive;
    archive.SetArchiveName(Scene_->InterfaceArchivePath);
    try {
        archive.Open();
    } catch (const std::exception&) {
        return; // the buttons stay plain; the game runs without their faces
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
}

bool StartBomberGame(const std::string& allowed, const std::string& preferred, int difficulty, int town) {
    try {
        LoadTowns();
        const std::vector<TTownItem>& towns = TownList();
        if (towns.empty()) {
            ShowMessageDialog(Translate("BomberNoTowns"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        LoadBomberLevels();
        difficulty = std::clamp(difficulty, 1, 3);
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
        GameSurface().OnFlip = [v = QPointer<TDrawView>(view->View())] {
            if (v)
                v->update();
        };
        if (!scene->StartGame()) {
            delete view;
            return false;
        }
        view->LoadButtons();
        Bomber().View = view;
        ShowGamePage(view);
        view->setFocus();
        return true;
    } catch (const std::exception& e) {
        ShowMessageDialog(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

void StartBomberFromCourse(const std::string& allowed, const std::string& preferred, int level) {
    const int towns = int(TownList().size());
    const int town = towns > 0 ? ProgramRandom().Random(towns) : -1;
    if (!StartBomberGame(allowed, preferred, level, town) && UiHooks().ShowReturnPage)
        UiHooks().ShowReturnPage();
}

TBomberTopTenForm* ShowBomberTopTen(int level, int score) {
    TBomberFrame& bomber = Bomber();
    if (!bomber.TopTen)
        bomber.TopTen = new TBomberTopTenForm(GameFrame());
    bomber.TopTen->SetScore(score);
    bomber.TopTen->SetLevel(level);
    ShowGamePage(bomber.TopTen);
    return bomber.TopTen;
}
