// The exercises window: six tabs (standard exercises, the word and letter generator, poems,
// finger drills, texts, the student's own file) and the start of the chosen exercise in the
// lesson window.
#pragma once

#include "exercises/ExerciseFiles.h"
#include "exercises/dictionary.h"
#include "ui/PageForm.h"

#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TTabbedPages;
class TTyButton;
class TTyCheckbox;
class TTyHtmlView;
class TTyImage;
class TTyLanguage;
class TSelectStyle;

class TSelectForm : public TPageForm {
    Q_OBJECT
public:
    static constexpr int kPageCount = 6;

    explicit TSelectForm(QWidget* parent = nullptr);
    ~TSelectForm() override;

    // The active page's name, "0" to "5" (the tag of its tab).
    QString ActivePage() const { return ActivePage_; }
    // The page's tab: TyCheckbox1 shows page "0", ... TyCheckbox6 page "5".
    TTyCheckbox* Tab(int page) const;

    // The generator page's settings as the letter-set rule takes them.
    TLetterSetSettings GeneratorSettings() const;
    // "allowed ; preferred ; number".
    static std::string GeneratorDescription(const TLetterSets& sets);
    // The pop-up help page of the active page.
    QString HelpPageName() const;

    // The entries of the list on a list page ("0", "2", "3", "4"); empty for other pages.
    const std::vector<TItem>& Items(int page) const;
    QListWidget* List(int page) const;

    // Starts the exercise of `page` (see StartBtnClick); false when nothing was started.
    bool StartPage(int page);

    // Handlers.
    void FormShow();
    void TabClick(TTyCheckbox* tab);
    void StartBtnClick();
    void HelpBtnClick();
    void MenuBtnClick();
    void BrowseBtnClick();

    // Controls, named as the translation file names them.
    TTyCheckbox* TyCheckbox1 = nullptr;
    TTyCheckbox* TyCheckbox2 = nullptr;
    TTyCheckbox* TyCheckbox3 = nullptr;
    TTyCheckbox* TyCheckbox4 = nullptr;
    TTyCheckbox* TyCheckbox5 = nullptr;
    TTyCheckbox* TyCheckbox6 = nullptr;
    QListWidget* ListBox1 = nullptr;    // standard exercises
    QListWidget* ListBox2 = nullptr;    // texts
    QListWidget* ListBox3 = nullptr;    // poems
    QListWidget* ListBox4 = nullptr;    // finger drills
    TTyHtmlView* ExercView = nullptr;   // fixed page of "0"
    TTyHtmlView* FingersView = nullptr; // fixed page of "3"
    TTyHtmlView* TextView = nullptr;    // fixed page of "5"
    TTyHtmlView* PoemsPreview = nullptr;
    TTyHtmlView* TextsPreview = nullptr;
    QRadioButton* RadioAll = nullptr;
    QRadioButton* RadioDone = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QRadioButton* RadioAllOld = nullptr;
    QRadioButton* RadioSuggest = nullptr;
    QRadioButton* RadioOther = nullptr;
    QLineEdit* Edit2 = nullptr;
    QRadioButton* RadioWords = nullptr;
    QRadioButton* RadioRandom = nullptr;
    QDoubleSpinBox* RxSpinEdit1 = nullptr;
    QLabel* Keys1Label = nullptr;
    QLabel* Keys2Label = nullptr;
    QLineEdit* FilenameEdit1 = nullptr;
    QPushButton* BrowseBtn = nullptr;
    TTyButton* HelpBtn = nullptr;
    TTyButton* MenuBtn = nullptr;
    TTyButton* StartBtn = nullptr;

    // The practised and suggested letters as shown (never empty).
    TPractisedLetters Letters;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildTabs();
    void BuildListPage(int page, QListWidget*& list, TTyHtmlView*& view, bool previewBelow);
    void BuildGeneratorPage();
    void BuildOwnFilePage();
    void BuildButtons();
    void Prepare();
    // The practised and suggested letters of the logged-on student, shown in their labels.
    void LoadLetters();
    void ShowPreview(int page);

    QString ActivePage_ = QStringLiteral("0");
    TTyImage* Background_ = nullptr;
    std::unique_ptr<TTabbedPages> Tabbed_;
    std::array<QListWidget*, kPageCount> Lists_{};
    std::array<TTyHtmlView*, kPageCount> Previews_{};
    std::array<std::vector<TItem>, kPageCount> Items_;
    TTyLanguage* Language_ = nullptr;
    TSelectStyle* Style_ = nullptr;
};
