// The page of a running bomber game: the games' surface, the pause and end buttons, and the key
// routing that sends every key press of the application to the scene it owns.
#pragma once

#include "games/GamePage.h"
#include "platform/Sound.h"

class TBomberScene;

class TBomberView : public TGamePage {
    Q_OBJECT
public:
    TBomberView(TGameFrame& games, QWidget* parent);

    TBomberScene* Scene() const;
    TJetButton* PauseButton = nullptr;
    TJetButton* EndButton = nullptr;

    // Loads the buttons' faces from the bomber's interface archive.
    void LoadButtons();

protected:
    void GameKey(const QKeyEvent& event) override;
};
