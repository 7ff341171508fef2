// The main frame: one 800 x 600 window that hosts exactly one full-size page at a time, owns what
// the pages share, and switches between the window and the full-screen display modes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class TCertificateForm;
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

// The data module's session report for a page the student has reached; nothing while the
// database is closed. The frame hands it to the pages as their UpdateSession.
void UpdatePageSession(const QString& info1, const QString& info2, const QString& info3);

class TPanelForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 800;
    static constexpr int kClientHeight = 600;

    explicit TPanelForm(QWidget* parent = nullptr);
    ~TPanelForm() override;

    // Frame creation: opens what the pages share. Throws with the message of the step that failed;
    // afterwards Ready() tells whether the message loop may run.
    void Create();
    bool Ready() const { return Ready_; }

    TClearPanel* ClearPanel() const { return ClearPanel_; }
    // The interface archive "interface.zlb": pictures and texts of every page.

    // Page switching. `slot` is the page's single instance; it is created on first use, from what
    // the page is given (`given`) and the panel it shows in.
    template <class T, class... TGiven> T* ShowPage(QPointer<T>& slot, TGiven&... given) {
        if (!slot) {
            slot = new T(given..., ClearPanel_);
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
    TResultsForm* ShowResults();
    TOptionsForm* ShowOptions();
    TScenarioForm* ShowScenarioChooser();
    TStuddingForm* ShowCourse();
    TCertificateForm* ShowCertificate();
    TStatForm* ShowStatistics();
    // The course window when it exists (it lives from its first use until its Menu button).
    // The games window. Its creation reads the gallery's configuration: when that fails the
    // student is told why, nothing is shown and the result is null.
    TGameSelectForm* ShowGameChooser();

    void SetReturnPage(QWidget* page);
    QWidget* ReturnPage() const { return ReturnPage_; }
    // Shows the remembered page again; the main menu when none is remembered or it is gone.
    void ShowReturnPage();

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

    TClearPanel* ClearPanel_ = nullptr;
    TZLBArchive* MainArchive_ = nullptr;
    std::unique_ptr<TTranslations> Translations_;
    std::unique_ptr<TKeybList> KeybList_;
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
};

// The program-wide frame (the application's main window).
extern TPanelForm* PanelForm;
