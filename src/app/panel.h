// The main frame: one 800 x 600 window that hosts exactly one full-size page at a time, owns what
// the pages share, and switches between the window and the full-screen display modes.
#pragma once

#include "stats/levels.h"
#include "ui/PageContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class TCertificateForm;
class TGameFrame;
class TGameSelectForm;
class THelpForm;
class TResultsForm;
class TStatForm;
class TSelectForm;
class TStdLessonForm;
class TLessonHtmlForm;
class TMainForm;
class TOptionsForm;
class TPageForm;
class TScenarioForm;
class TStuddingForm;
class TKeybList;
class TTranslations;
class TZLBArchive;

// The host panel: 800 x 600, paints nothing; setting ClientForm hides the page shown so far and
// shows the new one filling the panel.
class TClearPanel : public QWidget {
    Q_OBJECT
public:
    explicit TClearPanel(QWidget* parent);
    QWidget* ClientForm() const { return ClientForm_; }
    void SetClientForm(QWidget* page);

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QPointer<QWidget> ClientForm_;
};

// Whether the first main menu the frame makes runs the log-on step (the program's start: yes).
enum class TStartupLogon { Run, Skip };

class TPanelForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 800;
    static constexpr int kClientHeight = 600;

    explicit TPanelForm(TStartupLogon logon = TStartupLogon::Run, QWidget* parent = nullptr);
    ~TPanelForm() override;

    // Frame creation: opens what the pages share. Throws with the message of the step that failed;
    // afterwards Ready() tells whether the message loop may run.
    void Create();
    bool Ready() const { return Ready_; }

    TClearPanel* ClearPanel() const { return ClearPanel_; }
    // The interface archive "interface.zlb": pictures and texts of every page.
    TZLBArchive* MainArchive() const { return MainArchive_; }
    // What the frame hands each page it creates: its page operations, the data module, the
    // settings, the interface archive and itself as the dialogs' host.
    const TPageContext& Context() const { return Context_; }

    // Page switching. `slot` is the page's single instance; it is created on first use, from what
    // the frame's page context, what else the page is given (`given`) and the panel it shows in.
    template <class T, class... TGiven> T* ShowPage(QPointer<T>& slot, TGiven&... given) {
        if (!slot) {
            slot = new T(Context_, given..., ClearPanel_);
            slot->resize(ClearPanel_->size());
        }
        ClearPanel_->SetClientForm(slot);
        return slot;
    }

    // Page operations.
    TMainForm* ShowMainMenu();
    // The help page with "help\index.htm", or with another page of the help folder.
    THelpForm* ShowHelp(const QString& page = QString());
    TLessonHtmlForm* ShowLessonHtml();
    TSelectForm* ShowExerciseChooser();
    TStdLessonForm* ShowLessonWindow();
    // The results page; with the outcome of the exercise just saved it shows that one's figures.
    TResultsForm* ShowResults(const TSaveOutcome* outcome = nullptr);
    TOptionsForm* ShowOptions();
    TScenarioForm* ShowScenarioChooser();
    TStuddingForm* ShowCourse();
    TCertificateForm* ShowCertificate();
    // The certificate of course `course` for `name`.
    TCertificateForm* ShowCertificate(const QString& name, int course);
    TStatForm* ShowStatistics();
    // The course window when it exists (it lives from its first use until its Menu button).
    // The games window. Its creation reads the gallery's configuration: when that fails the
    // student is told why, nothing is shown and the result is null.
    TGameSelectForm* ShowGameChooser();
    // The games' share of the frame (made with the frame).
    TGameFrame& Games() { return *Games_; }

    // The data module's session report for a page the student has reached; nothing while the
    // database is closed.
    static void UpdatePageSession(const QString& info1, const QString& info2, const QString& info3);

    void SetReturnPage(QWidget* page);
    QWidget* ReturnPage() const { return ReturnPage_; }
    // Shows the remembered page again; the main menu when none is remembered or it is gone.
    void ShowReturnPage();

    // What asking the application to quit does (the students window's Abort): by default the
    // frame closes and every event loop ends; tests put a recorder here.
    void SetQuitRequest(std::function<void()> request);

    // The interface language changed (language::Current()): the message table and the frame's
    // caption are read again, and every page but the one shown is dropped so that each is built
    // anew, in the new language, on its next use. The page shown keeps its texts until it closes.
    void LanguageChanged();

    // Display modes.
    void SetWindowMode();
    void SetFullScreenMode();
    void LeaveFullScreen();
    void EnterFullScreen();
    bool FullScreen() const { return FullScreen_; }
    bool ScreenIs800() const { return ScreenIs800_; }
    // The level tables read before the frame (the program's language at start is Polish; Create
    // reads those of another language itself).
    void SetLevels(TLevelTables levels) { Levels_ = std::move(levels); }

    // For tests and odd screens: decide the window mode for this screen width.
    void SetScreenWidth(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CenterClearPanel();
    // Reads "messages.txt" of the current language into the message table.
    void LoadMessages();
    // Reads the level table (its words) of the current language.
    void LoadLevelsOfLanguage();
    // The page context's navigator: the frame's page operations.
    void FillNavigator();

    TClearPanel* ClearPanel_ = nullptr;
    TZLBArchive* MainArchive_ = nullptr;
    TPageContext Context_;
    std::unique_ptr<TTranslations> Translations_;
    std::unique_ptr<TKeybList> KeybList_;
    // The games' share of the frame (their surface, sprites and pages).
    std::unique_ptr<TGameFrame> Games_;
    TLevelTables Levels_;
    QPointer<QWidget> ReturnPage_;
    QPointer<TMainForm> MainForm_;
    QPointer<THelpForm> HelpForm_;
    QPointer<TSelectForm> SelectForm_;
    QPointer<TStdLessonForm> StdLessonForm_;
    QPointer<TResultsForm> ResultsForm_;
    QPointer<TLessonHtmlForm> LessonHtmlForm_;
    QPointer<TOptionsForm> OptionsForm_;
    QPointer<TScenarioForm> ScenarioForm_;
    QPointer<TStuddingForm> StuddingForm_;
    QPointer<TCertificateForm> CertificateForm_;
    QPointer<TStatForm> StatForm_;
    QPointer<TGameSelectForm> GameSelectForm_;
    bool FullScreen_ = false;
    bool ScreenIs800_ = false;
    bool Ready_ = false;
    // Set by Create: the first show of the frame then shows the main menu.
    bool MainMenuPending_ = false;
    // Handed to the first main menu made: the log-on step of the program's start.
    bool StartupLogonPending_;
};

// The program-wide frame (the application's main window).
extern TPanelForm* PanelForm;
