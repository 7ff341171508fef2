// TResultsForm, the results window: the figures of the exercise just saved (duration, speed,
// accuracy, errors), a word for the speed and the accuracy level, and the comment library's
// written comment. OK or Enter closes it and returns to the page that started the exercise.
#pragma once

#include "ui/PageForm.h"

#include <QString>

class QLabel;
class QTextEdit;
class TRecord;
class TTyButton;
class TTyImage;
class TTyLanguage;

class TResultsForm : public TPageForm {
    Q_OBJECT
public:
    explicit TResultsForm(QWidget* parent = nullptr);

    // Row captions (right-aligned) and their values.
    QLabel* LabelLessonTime = nullptr;
    QLabel* LabelSpeed = nullptr;
    QLabel* LabelCorrect = nullptr;
    QLabel* LabelErrors = nullptr;
    QLabel* Label7 = nullptr;   // duration
    QLabel* Label6 = nullptr;   // speed
    QLabel* Label8 = nullptr;   // accuracy
    QLabel* Label12 = nullptr;  // error count
    QLabel* Label9 = nullptr;   // speed level word
    QLabel* Label11 = nullptr;  // accuracy level word
    QTextEdit* Memo1 = nullptr; // the comment, plain text
    TTyButton* EnterButton = nullptr;

    // Page reached: reports the activity and shows the current practice row.
    void FormShow();
    // Fills the labels and the comment from a practice row.
    void ShowPractice(const TRecord& practice, const std::string& name, const std::string& sex);
    // No practice row to show: every value empty and a short note in the comment box.
    void ShowNoPractice();
    // OK or Enter.
    void EnterButtonClick();

    // "%02d min, %02d sec" of a duration in seconds, rounded halves to even first.
    static QString FormatLessonTime(double seconds);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TTyImage* Background_ = nullptr;
    TTyLanguage* Language_ = nullptr;
};
