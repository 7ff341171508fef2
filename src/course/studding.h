// TStuddingForm, the course window: one lesson of the student's course at a time with its
// exercises and their done marks; starts the selected exercise in the window of its type and, when
// the exercise at the student's position ends normally, marks it done and moves the position on.
#pragma once

#include "CourseProgress.h"
#include "Scenario.h"
#include "ui/PageForm.h"

#include <QImage>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class TTyButton;
class TTyImage;
class TTyLanguage;

class TStuddingForm : public TPageForm {
    Q_OBJECT
public:
    explicit TStuddingForm(QWidget* parent = nullptr);

    // Reads the student's course and his position in it and shows the lesson at the position.
    void LoadScenario();
    // Shows lesson `index` (from 0) with its done marks and selects its first exercise not done.
    void ShowLesson(int index);
    // Called when the exercise last started has ended normally.
    void ExerciseFinished();

    // Handlers.
    void FormShow();
    void StartBtnClick();
    void PrevLessonClick();
    void NextLessonClick();
    void CoursesBtnClick();
    void MenuBtnClick();
    void HelpBtnClick();

    int CourseNumber() const { return CourseNumber_; }
    const TCourse& Course() const { return Course_; }
    int CurrentLesson() const { return CurrentLesson_; }
    int CurrentExercise() const { return CurrentExercise_; }
    // The rows of the shown lesson as the list holds them: state character ("+" or a blank) and name.
    QStringList Rows() const;
    // The last message told to the student (shown once the current event is over).
    const QString& LastMessage() const { return LastMessage_; }
    int SelectedRow() const;
    void SelectRow(int row);

    QLabel* LabelTitle = nullptr;
    QLabel* LabelLesson = nullptr;
    QLabel* LabelComponents = nullptr;
    QListWidget* ListExercises = nullptr;
    TTyButton* BtnPrevLesson = nullptr;
    TTyButton* BtnNextLesson = nullptr;
    TTyButton* BtnStart = nullptr;
    TTyButton* BtnCourses = nullptr;
    TTyButton* BtnMenu = nullptr;
    TTyButton* BtnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A message for the student once the current event is over.
    void Tell(const QString& text);
    void SetTitle(const QString& title);
    bool ReadStudent(int& student, int& course);
    void StartExercise(const TLesson& lesson, const TExercise& exercise);

    TTyImage* Background_ = nullptr;
    TTyLanguage* Language_ = nullptr;
    int Student_ = -1;
    int CourseNumber_ = -1;
    TCourse Course_;
    int CurrentLesson_ = 1;
    int CurrentExercise_ = 1;
    // The student's position in the course as last read or written: its row is the one selected
    // when its lesson is shown, so that Enter goes on with the course.
    TCoursePos Position_;
    int LastLessonIndex_ = -1;
    bool Loaded_ = false;
    bool FreshlyLoaded_ = false; // loaded and not shown yet
    QString LastMessage_;
    bool Started_ = false; // an exercise was started here and has not been recorded yet
};
