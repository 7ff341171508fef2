// TResultsForm, the results window: the figures of the exercise just saved (duration, speed,
// accuracy, errors), a word for the speed and the accuracy level, and the comment library's
// written comment. OK or Enter closes it and returns to the page that started the exercise.
#pragma once

#include "stats/ExerciseSave.h"
#include "ui/PageForm.h"

#include <QString>
#include <optional>
#include <string>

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
    QLabel* Label7 = nullptr;        // duration
    QLabel* Label6 = nullptr;        // speed
    QLabel* Label8 = nullptr;        // accuracy
    QLabel* Label12 = nullptr;       // error count
    QLabel* Label9 = nullptr;        // speed level word
    QLabel* Label11 = nullptr;       // accuracy level word
    QTextEdit* Memo1 = nullptr;      // the comment, plain text
    QLabel* LabelNotSaved = nullptr; // why the figures shown are not in the database
    TTyButton* EnterButton = nullptr;

    // The exercise that has just ended, for the next results page to show: its figures from
    // memory and, when they could not be saved, why. Without one the page shows the practice
    // cursor's current row.
    static void SetNextOutcome(TSaveOutcome outcome);

    // Page reached: reports the activity and shows the exercise's figures.
    void FormShow();
    // Shows an exercise's figures; a save that failed adds its message above the comment.
    void ShowOutcome(const TSaveOutcome& outcome);
    // Fills the labels and the comment from a practice row.
    void ShowPractice(const TRecord& practice, const std::string& name, const std::string& sex);
    // No practice row to show: every value empty and a short note in the comment box.
    void ShowNoPractice();
    // OK or Enter.
    void EnterButtonClick();

    // "%02d min, %02d sec" of a duration in seconds, rounded halves to even first.
    static QString FormatLessonTime(double seconds);
    // A line of the comment library in the program's language: its message-table entry, or the
    // line itself when the table has none.
    static QString TranslateCommentLine(const std::string& line);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetNotSavedMessage(const QString& message);

    TTyImage* Background_ = nullptr;
    TTyLanguage* Language_ = nullptr;
};

// The same for the rows the data module's practice and student cursors stand on; empty when there
// is no data module or no practice row.
std::string BuildComment();
