// The gallery game on the main frame: the page that presents the games' drawing surface with the
// four buttons and routes every key to the scene, the starts from a course step and the direct
// start, and the gallery's top-ten page.
#pragma once

#include "games/GamePage.h"

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class TGalleryScene;
class TGalleryTopTenForm;

// The gallery's direct start from the command line (see TGalleryDirectStart) on the frame's
// `games`; the frame calls it once.
void InstallGalleryDirectStart(TGameFrame& games);

// The page of a running gallery game: the surface, the buttons and the scene it owns.
class TGalleryView : public TGamePage {
    Q_OBJECT
public:
    TGalleryView(TGameFrame& games, QWidget* parent);

    TGalleryScene* Scene() const;
    TJetButton* PauseButton = nullptr;
    TJetButton* EndButton = nullptr;
    TJetButton* NewButton = nullptr;
    TJetButton* RepeatButton = nullptr;

    // Loads the buttons' faces from the gallery's interface archive.
    void LoadButtons();

protected:
    void GameKey(const QKeyEvent& event) override;
};

// Starts a gallery game with the given letter sets, level (index from 0 into the configuration's
// levels) and theme (index into the theme list, -1: one at random). Loads the configuration and
// the themes first when needed. False, after telling the student why, when it could not start.
bool StartGalleryGame(TGameFrame& games, const std::string& allowed, const std::string& preferred, int level,
                      int theme);
// A course step "Gallery": level from 1, theme at random; when the game cannot start, the page that
// started it is shown again.
void StartGalleryFromCourse(TGameFrame& games, const std::string& allowed, const std::string& preferred,
                            int level);
// The direct start from the command line: "--gallery" starts a game once a student is logged on;
// "--gallery-level=N" and "--gallery-theme=N" (each from 0; the themes in the theme list's order,
// which is their archives' file names in order) choose the level and the theme and start it too. A
// value that is no number leaves the default level or a theme at random.
struct TGalleryDirectStart {
    bool Start = false;
    int Level = -1;
    int Theme = -1;
};
TGalleryDirectStart ParseGalleryDirectStart(const QStringList& arguments);
// Shows the gallery's top-ten page with the score of the game just finished.
TGalleryTopTenForm* ShowGalleryTopTen(TGameFrame& games, int score);
