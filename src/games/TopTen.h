// The games' top-ten pages: the ten best stored scores of all students with the score (and for the
// bomber the level) of the game just played. OK, Enter or the hidden default button close the page
// and show the page that started the game again.
#pragma once

#include "ui/PageForm.h"

#include <array>

class QLabel;
class TTyButton;
class TTyLanguage;

class TTopTenForm : public TPageForm {
    Q_OBJECT
public:
    enum class TGame { Gallery, Bomber };
    TTopTenForm(const TPageContext& context, TGame game, QWidget* parent);

    TGame Game() const { return Game_; }
    QLabel* LabelYourScore = nullptr;
    QLabel* LabelScoreCaption = nullptr; // "Label4" on the gallery page, "LabelPonits" on the bomber's
    QLabel* ScoreLabel = nullptr;
    QLabel* LabelLevel = nullptr; // bomber only
    QLabel* LevelLabel = nullptr; // bomber only
    QLabel* LabelTopTen = nullptr;
    std::array<QLabel*, 10> Names{};
    std::array<QLabel*, 10> Scores{};
    TTyButton* BtnOK = nullptr;
    TTyButton* BtnHelp = nullptr;

    // Page reached: reports the activity and fills the rows from the score table.
    void FormShow();
    void SetScore(int score);
    void SetLevel(int level);
    // OK, Enter: closes the page and returns to the page that started the game.
    void BtnOKClick();
    void BtnHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ResetRows();

    TGame Game_;
    TTyLanguage* Language_ = nullptr;
};

class TGalleryTopTenForm : public TTopTenForm {
    Q_OBJECT
public:
    explicit TGalleryTopTenForm(const TPageContext& context, QWidget* parent = nullptr)
        : TTopTenForm(context, TGame::Gallery, parent) {}
};

class TBomberTopTenForm : public TTopTenForm {
    Q_OBJECT
public:
    explicit TBomberTopTenForm(const TPageContext& context, QWidget* parent = nullptr)
        : TTopTenForm(context, TGame::Bomber, parent) {}
};
