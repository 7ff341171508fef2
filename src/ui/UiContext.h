// What the shared windows need from the frame without depending on it: the interface archive,
// the window dialogs are centred on, and the frame's page operations. The frame sets these once
// when it is created; until then the windows work without them (no pictures, no page switching).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class TZLBArchive;

class TStdLessonForm;

// The frame's page operations and the session report, for pages and windows in the libraries
// below the frame. The frame fills every member once it is built; a member left empty (tests, or
// before the frame exists) does nothing.
struct TUiHooks {
    // The data module's UpdateSession(info1, info2, info3).
    std::function<void(const QString&, const QString&, const QString&)> UpdateSession;
    std::function<void()> ShowMainMenu;
    std::function<void(QWidget*)> SetReturnPage;
    std::function<void()> ShowReturnPage;
    // Page operations of the exercise road: chooser -> lesson -> results.
    std::function<void()> ShowExerciseChooser;
    std::function<TStdLessonForm*()> ShowLessonWindow;
    std::function<void()> ShowResults;
    // The course runner's ExerciseFinished, when the course runner page exists.
    std::function<void()> ExerciseFinished;
};

// The frame's MainArchive ("interface.zlb"): the picture source of the shared windows.
void SetInterfaceArchive(TZLBArchive* archive);
TZLBArchive* InterfaceArchive();

// The frame: modal windows are owned by it and centred on it (null: centred on the screen).
void SetDialogHost(QWidget* host);
QWidget* DialogHost();

void SetUiHooks(TUiHooks hooks);
const TUiHooks& UiHooks();

// Centres `dialog` on the dialog host, or on the screen without one.
void CenterOnHost(QWidget* dialog);
