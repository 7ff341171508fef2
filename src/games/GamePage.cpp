/*
 * Gives each game page a drawing surface that the pages share through TGameFrame, and handles its
 * keys, buttons and lifetime. A page creates the surface if there is none and counts itself in
 * Pages; SetScene then hands it the game, and Present links the surface's flip to the view and
 * shows the page. Keys go to GameKey once a scene is set. Discard hides the page and leaves its
 * deletion to the event loop.
 */
#include "GamePage.h"

#include "games/BomberView.h"
#include "games/GalleryGame.h"
#include "games/TopTen.h"
#include "platform/DrawView.h"
#include "platform/KeyRouting.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <initializer_list>

TGameFrame::TGameFrame(QWidget* frame, const TPageContext& context,
                       std::function<void(QWidget* page)> showPage)
    : Frame(frame), Context(context), ShowPage(std::move(showPage)) {}

TGameFrame::~TGameFrame() {
    // The pages go first, while the surface, the sprites and the page count they use on
    // destruction still exist. Pages that are already gone give null, which delete accepts.
    for (QWidget* page : std::initializer_list<QWidget*>{Gallery.data(), GalleryTopTen.data(), Bomber.data(),
                                                         BomberTopTen.data()})
        delete page;
}

void TGameFrame::Show(QWidget* page) const {
    if (ShowPage)
        ShowPage(page);
    else
        page->show();
}

TGamePage::TGamePage(TGameFrame& games, const QString& objectName, QWidget* parent)
    : QWidget(parent), Games_(games) {
    setObjectName(objectName);
    setFixedSize(TDrawSurface::kWidth, TDrawSurface::kHeight);
    // Between games nothing shows the surface: a screen of another density gets a new one.
    if (games.Pages == 0 && games.Surface && games.Surface->Ratio() != PictureRatio())
        games.Surface.reset();
    ++games.Pages;
    if (!games.Surface)
        games.Surface =
            std::make_unique<TDrawSurface>(TDrawSurface::kWidth, TDrawSurface::kHeight, PictureRatio());
    View_ = new TDrawView(*games.Surface, this);
    View_->setGeometry(0, 0, TDrawSurface::kWidth, TDrawSurface::kHeight);
    Routing_ = std::make_unique<TKeyRouting>([this](const QKeyEvent& event) {
        // Only while this page is the one shown (a dialog over it takes its own keys).
        if (isVisible() && !QApplication::activeModalWidget() && Scene_)
            GameKey(event);
    });
    setFocusPolicy(Qt::StrongFocus);
}

TGamePage::~TGamePage() {
    // The order matters: without routing no key can reach a scene being destroyed, and the scene
    // may still take its sprites out of the engine before that is cleared.
    Routing_.reset();
    Scene_.reset();
    Games_.Sprites.Clear();
    if (Games_.Surface)
        Games_.Surface->OnFlip = nullptr;
    --Games_.Pages;
}

void TGamePage::SetScene(std::unique_ptr<QObject> scene) {
    Scene_ = std::move(scene);
}

void TGamePage::Present() {
    // The surface can outlive the view, so the callback holds a guarded pointer and does nothing
    // once the view is gone.
    Games_.Surface->OnFlip = [v = QPointer<TDrawView>(View_)] {
        if (v)
            v->update();
    };
    Games_.Show(this);
    setFocus();
}

void TGamePage::Discard() {
    // Hiding takes effect at once and stops the key routing, which asks isVisible. The deletion
    // waits for the event loop, so code of the page or its scene that is still running can return.
    hide();
    deleteLater();
}

TJetButton* TGamePage::AddButton(const char* name, const QRect& geometry) {
    auto* b = new TJetButton(this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    // A click must not take the keyboard focus away from the page. Buttons start hidden until the
    // game shows them.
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
        // Each button is tried on its own, so one missing picture does not stop the rest. If the
        // second file fails, the first face is kept and the third stays empty.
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
