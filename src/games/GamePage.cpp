#include "GamePage.h"

#include "platform/DrawView.h"
#include "platform/KeyRouting.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

struct TGameFrame {
    QPointer<QWidget> Frame;
    const TPageContext* Context = nullptr;
    std::function<void(QWidget*)> ShowPage;
    // Made by the first game: its pixels are no business of any other page.
    std::unique_ptr<TDrawSurface> Surface;
    TSpriteEngine Sprites;
    int Pages = 0; // game pages alive: each one's view shows the surface
};

TGameFrame& Games() {
    static TGameFrame games;
    return games;
}

} // namespace

void SetGameFrame(QWidget* frame, const TPageContext* context, std::function<void(QWidget* page)> showPage) {
    Games().Frame = frame;
    Games().Context = context;
    Games().ShowPage = std::move(showPage);
}

TDrawSurface& GameSurface() {
    if (!Games().Surface)
        Games().Surface =
            std::make_unique<TDrawSurface>(TDrawSurface::kWidth, TDrawSurface::kHeight, PictureRatio());
    return *Games().Surface;
}

TSpriteEngine& GameSprites() {
    return Games().Sprites;
}

QWidget* GameFrame() {
    return Games().Frame;
}

const TPageContext& GameContext() {
    static const TPageContext none;
    return Games().Context ? *Games().Context : none;
}

void ShowGamePage(QWidget* page) {
    if (Games().ShowPage)
        Games().ShowPage(page);
    else
        page->show();
}

TGamePage::TGamePage(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setFixedSize(TDrawSurface::kWidth, TDrawSurface::kHeight);
    // Between games nothing shows the surface: a screen of another density gets a new one.
    if (Games().Pages == 0 && Games().Surface && Games().Surface->Ratio() != PictureRatio())
        Games().Surface.reset();
    ++Games().Pages;
    View_ = new TDrawView(GameSurface(), this);
    View_->setGeometry(0, 0, TDrawSurface::kWidth, TDrawSurface::kHeight);
    Routing_ = std::make_unique<TKeyRouting>([this](const QKeyEvent& event) {
        // Only while this page is the one shown (a dialog over it takes its own keys).
        if (isVisible() && !QApplication::activeModalWidget() && Scene_)
            GameKey(event);
    });
    setFocusPolicy(Qt::StrongFocus);
}

TGamePage::~TGamePage() {
    Routing_.reset();
    Scene_.reset();
    GameSprites().Clear();
    GameSurface().OnFlip = nullptr;
    --Games().Pages;
}

void TGamePage::SetScene(std::unique_ptr<QObject> scene) {
    Scene_ = std::move(scene);
}

void TGamePage::Present() {
    GameSurface().OnFlip = [v = QPointer<TDrawView>(View_)] {
        if (v)
            v->update();
    };
    ShowGamePage(this);
    setFocus();
}

void TGamePage::Discard() {
    hide();
    deleteLater();
}

TJetButton* TGamePage::AddButton(const char* name, const QRect& geometry) {
    auto* b = new TJetButton(this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    return b;
}

void TGamePage::LoadButtonFaces(const QString& archivePath,
                                const std::vector<std::pair<TJetButton*, const char*>>& buttons) {
    TZLBArchive archive;
    archive.SetArchiveName(archivePath);
    try {
        archive.Open();
    } catch (const std::exception&) {
        return; // the buttons stay plain; the game has said what it could not read
    }
    for (const auto& [button, name] : buttons) {
        const std::string base = std::string("button-") + name;
        QImage up, over, down;
        try {
            LoadScaledPicture(up, base + "-zga.bmp", archive);
            LoadScaledPicture(over, base + "-zap.bmp", archive);
            LoadScaledPicture(down, base + "-zap-in.bmp", archive);
        } catch (const std::exception&) {
        }
        button->SetBitmapUp(up);
        button->SetBitmapOver(over);
        button->SetBitmapDown(down);
    }
}
