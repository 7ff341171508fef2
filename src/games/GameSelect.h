// The games window: two tabs (the gallery and the bomber), each with its level, its pictures or
// town and the two letter sets, and the start of the chosen game on the frame's drawing surface.
// Every control is reached with Tab; Ctrl+Tab, or Left and Right on the tab strip, change the tab.
#pragma once

#include "exercises/dictionary.h"
#include "games/BomberGame.h"
#include "games/GalleryConfig.h"
#include "ui/PageForm.h"

#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TGameFrame;
class TTabbedPages;
class TTyButton;
class TTyCheckbox;
class TTyImage;
class TTyLanguage;

class TGameSelectForm : public TPageForm {
    Q_OBJECT
public:
    // Page names, as the tabs' tags give them.
    static constexpr int kPageBomber = 0;
    static constexpr int kPageGallery = 1;

    // Reads the gallery configuration and the student's letters: an unreadable or malformed
    // "gallery\gallery.xml" or a failing statistics query throws, and the page is not made. The
    // games are started on the frame's `games`, which outlive the page.
    TGameSelectForm(const TPageContext& context, TGameFrame& games, QWidget* parent = nullptr);
    ~TGameSelectForm() override;

    // "1" (gallery) or "0" (bomber).
    QString ActivePage() const { return QString::number(ActivePage_); }
    // The pop-up help page of the active page.
    QString HelpPageName() const;

    // The letter-set options of a page as the letter-set rule takes them.
    TLetterSetSettings LetterSetSettings(int page) const;
    // The message key that keeps a game from starting with these sets, or null: fewer than four
    // allowed letters ("MSG002"), or no preferred letter out of a restricted set ("MSG003").
    static const char* LetterSetProblem(const TLetterSets& sets);

    // The entries the lists preselect: the last theme marked default, the first town marked
    // default; the first entry when none is marked, -1 for an empty list.
    static int DefaultTheme(const std::vector<TThemeItem>& themes);
    static int DefaultTown(const std::vector<TTownItem>& towns);

    // Starts the game of the active page; false when nothing was started (the student was told why).
    bool StartGame();

    // Handlers.
    void FormShow();
    void RestoreFocus();
    // A tab chosen by click, Space, the arrows on the strip or Ctrl+Tab.
    void TabClick(TTyCheckbox* tab);
    void TyButton1Click(); // Help
    void TyButton2Click(); // Menu
    void TyButton3Click(); // Start

    // Controls, named as the translation file names them.
    TTyImage* TyImage1 = nullptr;
    TTyCheckbox* TyCheckbox1 = nullptr; // bomber tab, tag 0
    TTyCheckbox* TyCheckbox2 = nullptr; // gallery tab, tag 1
    TTyButton* TyButton1 = nullptr;     // Help
    TTyButton* TyButton2 = nullptr;     // Menu
    TTyButton* TyButton3 = nullptr;     // Start
    QPushButton* EnterButton = nullptr; // hidden: Enter starts
    QStackedWidget* Notebook = nullptr; // index = page name

    // Gallery page.
    QComboBox* ComboBox4 = nullptr; // levels
    QComboBox* ComboBox1 = nullptr; // themes
    QRadioButton* RadioAll = nullptr;
    QRadioButton* RadioDone = nullptr;
    QLabel* Label1 = nullptr; // practised letters
    QRadioButton* RadioButton6 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QRadioButton* RadioEqual = nullptr;
    QRadioButton* RadioPref = nullptr;
    QLabel* Label2 = nullptr; // suggested letters
    QRadioButton* RadioOther = nullptr;
    QLineEdit* Edit4 = nullptr;

    // Bomber page.
    QComboBox* ComboBox3 = nullptr; // difficulty
    QComboBox* ComboBox2 = nullptr; // towns
    QRadioButton* RadioBomAll = nullptr;
    QRadioButton* RadioBomDone = nullptr;
    QLabel* Label22 = nullptr; // practised letters
    QRadioButton* RadioButton15 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QRadioButton* RadioBomEqual = nullptr;
    QRadioButton* RadioBomPref = nullptr;
    QLabel* Label19 = nullptr; // suggested letters
    QRadioButton* RadioBomOther = nullptr;
    QLineEdit* Edit5 = nullptr;

    // The practised and suggested letters as shown (never empty), loaded once at creation.
    TPractisedLetters Letters;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TGameFrame& Games_;
    // One page's letter-set options: the allowed-set group and the preferred-set group.
    struct TLetterGroups {
        QRadioButton* All = nullptr;
        QRadioButton* Done = nullptr;
        QLabel* Practised = nullptr;
        QRadioButton* HomeRow = nullptr;
        QLabel* HomeRowLabel = nullptr;
        QLineEdit* AllowedField = nullptr;
        QRadioButton* Equal = nullptr;
        QRadioButton* Pref = nullptr;
        QLabel* Suggested = nullptr;
        QRadioButton* Other = nullptr;
        QLineEdit* PreferredField = nullptr;
    };
    struct TPageNames;

    void BuildTabs();
    // The page's header, its two lists with their captions and its letter-set groups.
    void BuildPage(int page, const TPageNames& names);
    void BuildButtons();
    void FillLists();
    // Accessible names for the controls whose words stand beside them (after the translation).
    void NameFields();
    bool TabsHaveFocus() const;
    void LoadLetters();

    std::unique_ptr<TTabbedPages> Tabbed_;
    int ActivePage_ = kPageGallery;
    TLetterGroups Groups_[2];
    QComboBox* Lists_[2][2] = {}; // [page][left, right]
    TTyLanguage* Language_ = nullptr;
};
