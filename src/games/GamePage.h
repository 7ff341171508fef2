// What the games' pages share: the frame's drawing surface, sprite engine and page switching, and
// the page of a running game — the surface in a view, the game's buttons with their faces from
// the game's interface archive, the key routing that sends every key press to the game while its
// page is shown, and the page's presentation and removal.
#pragma once

#include "platform/DrawSurface.h"
#include "platform/Sprites.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QKeyEvent;
class TDrawView;
class TJetButton;
class TKeyRouting;
class TPageContext;

// Installed once by the frame (the gallery's InstallGames does it); `showPage` makes a page the
// frame's full-size page, `context` (the frame's, outliving the games) is the games' pages'.
void SetGameFrame(QWidget* frame, const TPageContext* context, std::function<void(QWidget* page)> showPage);
// The games' surface, at the screen's picture ratio (PictureRatio) when it was made.
TDrawSurface& GameSurface();
TSpriteEngine& GameSprites();
// The frame the games' pages belong to, and its page switching.
QWidget* GameFrame();
// The page context the frame installed (an empty one before).
const TPageContext& GameContext();
void ShowGamePage(QWidget* page);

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
    // A page of the surface's size showing the games' surface (made anew when the screen's picture
    // ratio has changed since the last game).
    TGamePage(const QString& objectName, QWidget* parent);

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
    std::unique_ptr<QObject> Scene_;
    std::unique_ptr<TKeyRouting> Routing_;
    TDrawView* View_ = nullptr;
};
