// The main menu: ten skinned buttons on the start page, a hint picture that fades out after the
// mouse leaves a button, the student log-on at start-up, and per-installation switches that
// disable menu entries.
#pragma once

#include "ui/PageForm.h"

#include <QImage>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

class TTyButton;
class TTyImage;

// The hint layer over the hint area: one picture drawn with an alpha, stretched with a linear filter.
class THintLayer : public QWidget {
    Q_OBJECT
public:
    explicit THintLayer(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return Picture_; }
    int Alpha() const { return Alpha_; }
    void SetAlpha(int alpha);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage Picture_;
    int Alpha_ = 255;
};

// The menu's hint pictures, each decoded when it is first shown (most are never shown in a run):
// entry i belongs to the button with tag i.
class THintPictures {
public:
    // `count` entries, none decoded yet; `load` decodes entry i.
    void Reset(int count, std::function<QImage(int)> load);
    // Entry i, decoded now if it was not yet (a null picture when it cannot be read).
    const QImage& operator[](size_t i) const;
    size_t size() const { return Pictures_.size(); }
    bool empty() const { return Pictures_.empty(); }
    // Lets every picture go (the menu is covered by another page).
    void clear();

private:
    std::function<QImage(int)> Load_;
    mutable std::vector<QImage> Pictures_;
    mutable std::vector<char> Read_;
};

class TMainForm : public TPageForm {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 10;
    // The page of the program's version, licences and data sources ("Licences" button).
    static constexpr const char* kProgramPage = "help\\typoria.htm";

    explicit TMainForm(const TPageContext& context, QWidget* parent = nullptr);

    // The button with this tag (0 to 9).
    TTyButton* Button(int tag) const { return Buttons_[tag]; }

    TTyButton* CourseBtn = nullptr;
    TTyButton* ExercisesBtn = nullptr;
    TTyButton* GamesBtn = nullptr;
    TTyButton* ResultsBtn = nullptr;
    TTyButton* OptionsBtn = nullptr;
    TTyButton* StudentsBtn = nullptr;
    TTyButton* HelpBtn = nullptr;
    TTyButton* AboutBtn = nullptr;
    TTyButton* SiteBtn = nullptr;
    TTyButton* CloseBtn = nullptr;
    TTyImage* ImageBcg = nullptr;
    THintLayer* Image32 = nullptr;
    THintPictures BitmapList; // hint picture i belongs to the button with tag i
    QTimer HintTimer;
    int HoverTag = -1;

    // Page shown: session info, switches read afresh, no focus.
    void FormShow();
    // Enables the buttons from the menu switches of the configuration table.
    void ReadSwitches();
    // The log-on at start-up: the last student again, or the students window.
    void LogonAtStartup();

    void CourseBtnClick();
    void ExercisesBtnClick();
    void GamesBtnClick();
    void ResultsBtnClick();
    void OptionsBtnClick();
    void StudentsBtnClick();
    void HelpBtnClick();
    void AboutBtnClick();
    void SiteBtnClick();
    void CloseBtnClick();

    void ButtonMouseEnter(QObject* sender);
    void ButtonMouseLeave();
    // The hint of the button with this tag, fully opaque: under the mouse or focused by keyboard.
    void ShowHint(int tag);
    void HintTimerTimer();

    // Whether this menu runs the log-on step at its first paint with the database open (the frame
    // asks it of the first menu of the program's life).
    bool StartupLogonPending() const { return StartupLogonPending_; }
    void SetStartupLogonPending(bool pending) { StartupLogonPending_ = pending; }

protected:
    void showEvent(QShowEvent* event) override;
    // The hint pictures are let go while another page covers the menu.
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateMenuSession();
    void LoadHints();

    TTyImage* Background_ = nullptr;
    std::array<TTyButton*, kButtonCount> Buttons_{};
    bool StartupLogonPending_ = false;
    bool Painted_ = false;
};
