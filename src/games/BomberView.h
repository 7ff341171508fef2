// The page of a running bomber game: the games' surface, the pause and end buttons, and the key
// routing that sends every key press of the application to the scene it owns.
#pragma once

#include "platform/Sound.h"

#include <QWidget>
#include <memory>

class QKeyEvent;
class TBomberScene;
class TDrawView;
class TJetButton;
class TKeyRouting;

class TBomberView : public QWidget {
    Q_OBJECT
public:
    explicit TBomberView(QWidget* parent = nullptr);
    ~TBomberView() override;

    TBomberScene* Scene() const { return Scene_.get(); }
    TDrawView* View() const { return View_; }
    TJetButton* PauseButton = nullptr;
    TJetButton* EndButton = nullptr;

    // Loads the buttons' faces from the bomber's interface archive.
    void LoadButtons();

private:
    void OnKey(const QKeyEvent& event);

    std::unique_ptr<TBomberScene> Scene_;
    std::unique_ptr<TKeyRouting> Routing_;
    TDrawView* View_ = nullptr;
};

// The running game's page, if any (tests).
TBomberView* BomberView();
// The games' sound device (initialised when a game starts; silent without an audio output).
TSoundDevice& BomberSoundDevice();
