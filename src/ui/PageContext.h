// The page context: what the frame hands every page when it creates it — the frame's page
// operations, the data module (through the narrow interface each page uses), the settings store,
// the interface archive and the window the page's dialogs belong to. A page reaches nothing program-wide
// beyond it; tests build one of their own.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

class ICourseStore;
class IExerciseSaveStore;
class IScoreStore;
class IStatisticsStore;
class IStudentStore;
class TLessonHtmlForm;
class TPrgReg;
class TZLBArchive;
struct TBoolKey;
struct TIntKey;
struct TStringKey;
struct TLevelTables;
struct TSaveOutcome;

// What the other pages ask of the lesson window once the frame shows it: one exercise to type
// (texts cp1250). Each start returns false when there is nothing to type; the student has then been
// told and the page that started it is shown again.
class ILessonStarter {
public:
    virtual bool StartStandardExercise(const QString& path, const std::string& category,
                                       const std::string& itemName) = 0;
    virtual bool StartTextExercise(const QString& path, const std::string& category,
                                   const std::string& itemName) = 0;
    virtual bool StartWordExercise(const std::string& allowed, const std::string& preferred, int count,
                                   const std::string& title, const std::string& description) = 0;
    virtual bool StartLetterExercise(std::string allowed, std::string preferred, int count,
                                     const std::string& title, const std::string& description) = 0;
    // Gives the keys to the text being typed.
    virtual void FocusTyping() = 0;

protected:
    ~ILessonStarter() = default;
};

// The frame's page operations. The frame fills every member; a member left empty (a test that does
// not need it) does nothing, and an operation that returns a page then returns null.
struct TNavigator {
    // The data module's UpdateSession(info1, info2, info3) for the page the student reached.
    std::function<void(const QString&, const QString&, const QString&)> UpdateSession;
    std::function<void()> ShowMainMenu;
    std::function<void(QWidget*)> SetReturnPage;
    // The remembered page again; the main menu when none is remembered or it is gone.
    std::function<void()> ShowReturnPage;
    // The exercise road: chooser -> lesson -> results (with the outcome of the save just made, or
    // null: the results page then shows the practice cursor's row).
    std::function<void()> ShowExerciseChooser;
    std::function<ILessonStarter*()> ShowLessonWindow;
    std::function<void(const TSaveOutcome*)> ShowResults;
    // The course runner's ExerciseFinished, when the course runner page exists.
    std::function<void()> ExerciseFinished;
    // The course's pages: a lesson page, the certificate of course `course` for `name`, the course
    // chooser and the course runner.
    std::function<TLessonHtmlForm*()> ShowLessonHtml;
    std::function<void(const QString& name, int course)> ShowCertificate;
    std::function<void()> ShowScenarioChooser;
    std::function<void()> ShowCourse;
    // Asks the application to quit: the frame closes (which stores the last student) and every
    // event loop ends. Left empty, only the event loops end.
    std::function<void()> RequestQuit;
    // A course step of a game, with its allowed and preferred letter sets (cp1250) and level.
    std::function<void(const std::string&, const std::string&, int)> StartGallery;
    std::function<void(const std::string&, const std::string&, int)> StartBomber;
};

class TPageContext {
public:
    TNavigator Navigator;
    // The data module, seen through what each page uses of it; all null while there is none (a
    // page test without a database).
    IStudentStore* Students = nullptr;
    IStatisticsStore* Statistics = nullptr;
    ICourseStore* Course = nullptr;
    IScoreStore* Scores = nullptr;
    IExerciseSaveStore* ExerciseSave = nullptr;
    // The settings store; null: every setting reads as its default and nothing is written.
    TPrgReg* Settings = nullptr;
    // The speed and accuracy level tables the results page names levels with (null: none).
    const TLevelTables* Levels = nullptr;
    // The frame's "interface.zlb": the pictures of the pages and windows (null: none).
    TZLBArchive* Archive = nullptr;
    // The window modal windows are owned by and centred on (null: centred on the screen).
    QPointer<QWidget> DialogHost;

    // Every store interface onto `store` (the data module, or null: none). A template so that this
    // header needs no store header; instantiated where the store's type is complete.
    template <class TStore> void SetStores(TStore* store) {
        Students = store;
        Statistics = store;
        Course = store;
        Scores = store;
        ExerciseSave = store;
    }

    // A setting from the store, or its default without one.
    bool Setting(const TBoolKey& key) const;
    int Setting(const TIntKey& key) const;
    QString Setting(const TStringKey& key) const;

    // The navigator's operations, each doing nothing when the frame left it empty (but for
    // RequestQuit, see above).
    void UpdateSession(const QString& info1, const QString& info2 = QString(),
                       const QString& info3 = QString()) const;
    void ShowMainMenu() const;
    void SetReturnPage(QWidget* page) const;
    void ShowReturnPage() const;
    void ExerciseFinished() const;
    void RequestQuit() const;
};

// Centres `dialog` on `host` when it is shown, or on the screen otherwise.
void CenterOnHost(QWidget* dialog, const QWidget* host);
