// TScenarioForm, the scenario chooser: every course of "scenario.zlb" by its title with the
// selected course's description page; OK makes it the student's course (a new course starts at
// lesson 1, exercise 1; one begun before keeps its position) and opens the course window.
#pragma once

#include "Scenario.h"
#include "ui/PageForm.h"

#include <vector>

class QLabel;
class QListWidget;
class TTyButton;
class TTyHtmlView;
class TTyImage;
class TTyLanguage;

class TScenarioForm : public TPageForm {
    Q_OBJECT
public:
    explicit TScenarioForm(const TPageContext& context, QWidget* parent = nullptr);

    void FormShow();
    // Shows the description page of the selected course.
    void ShowPage();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();

    // The courses listed, in list order (TItem of the list).
    const std::vector<TScenarioEntry>& Items() const { return Items_; }
    int SelectedIndex() const;
    void SelectIndex(int index);

    QLabel* LabelCourseChoice = nullptr;
    QLabel* Panel1 = nullptr;
    QListWidget* ListCourses = nullptr;
    TTyHtmlView* View = nullptr;
    TTyButton* BtnHelp = nullptr;
    TTyButton* BtnCancel = nullptr;
    TTyButton* EnterButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TTyImage* Background_ = nullptr;
    TTyLanguage* Language_ = nullptr;
    std::vector<TScenarioEntry> Items_;
};
