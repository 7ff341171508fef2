// What the games' pages share: the frame's drawing surface, sprite engine and page switching, and
// the page of a running game — the surface in a view, the game's buttons with their faces from
// the game's interface archive, the key routing that sends every key press to the game while its
// page is shown, and the page's presentation and removal.
#pragma once

#include "games/BomberScene.h"
#include "games/GalleryConfig.h"
#include "platform/DrawSurface.h"
#include "platform/Sound.h"
#include "platform/Sprites.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QKeyEvent;
class TBomberTopTenForm;
class TBomberView;
class TDrawView;
class TGalleryTopTenForm;
class TGalleryView;
class TJetButton;
class TKeyRouting;
class TPageContext;

// The games' share of the frame, owned by it (or by a test): the frame widget and its page
// switching, the page context of the games' pages, the drawing surface and sprite engine, the
// running games' pages and top-ten pages, and the bomber's sound device. Every game function is
// handed the frame's one.
class TGameFrame {
public:
    // `showPage` makes a page the frame's full-size page; `context` outlives this.
    TGameFrame(QWidget* frame, const TPageContext& context, std::function<void(QWidget* page)> showPage);
    // The games' pages go first: they give back their sprites and the surface.
    ~TGameFrame();
    TGameFrame(const TGameFrame&) = delete;
    TGameFrame& operator=(const TGameFrame&) = delete;

    QPointer<QWidget> Frame;
    const TPageContext& Context;
    std::function<void(QWidget*)> ShowPage;
    // Made by the first game: its pixels are no business of any other page.
    std::unique_ptr<TDrawSurface> Surface;
    TSpriteEngine Sprites;
    int Pages = 0; // game pages alive: each one's view shows the surface
    QPointer<TGalleryView> Gallery;
    QPointer<TGalleryTopTenForm> GalleryTopTen;
    QPointer<TBomberView> Bomber;
    QPointer<TBomberTopTenForm> BomberTopTen;
    TSoundDevice BomberSound;
    // The gallery's configuration and theme list, read when a gallery page first needs them.
    TGalleryConfig GalleryConfig;
    // The bomber's difficulty rows and town list.
    TBomberData BomberData;
    // The context of calls put off until the current event is done: they go with the frame.
    QObject Deferred;

    // Makes `page` the frame's page (shown alone without page switching).
    void Show(QWidget* page) const;
};

class TGamePage : public QWidget {
    Q_OBJECT
public:
    ~TGamePage() override;

    TDrawView* View() const { return View_; }

    // Makes this page the frame's page with the surface's flips repainting it, and gives it the
    // keyboard focus.
    void Present();
    // Takes the page away once the event that ended its game has been handled.
    void Discard();

protected:
    // A page of the surface's size showing the surface of `games` (made anew when the screen's
    // picture ratio has changed since the last game).
    TGamePage(TGameFrame& games, const QString& objectName, QWidget* parent);
    TGameFrame& Games() const { return Games_; }

    // The scene the page owns; destroyed after the key routing and before the sprites are cleared.
    void SetScene(std::unique_ptr<QObject> scene);
    QObject* SceneObject() const { return Scene_.get(); }

    // A hidden button that takes no focus (the game takes every key).
    TJetButton* AddButton(const char* name, const QRect& geometry);
    // Gives each button the faces "button-<name>-zga.bmp" (idle), "-zap.bmp" (hot) and "-zap-in.bmp"
    // (pressed) of the archive, at the screen's picture ratio. An archive that cannot be opened
    // leaves the buttons plain; a face that cannot be read leaves that face empty.
    static void LoadButtonFaces(const QString& archivePath,
                                const std::vector<std::pair<TJetButton*, const char*>>& buttons);

    // Every key press of the application while the page is shown and no dialog is over it.
    virtual void GameKey(const QKeyEvent& event) = 0;

private:
    TGameFrame& Games_;
    std::unique_ptr<QObject> Scene_;
    std::unique_ptr<TKeyRouting> Routing_;
    TDrawView* View_ = nullptr;
};
