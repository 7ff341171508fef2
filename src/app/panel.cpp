#include "panel.h"

#include "Application.h"
#include "MainForm.h"
#include "Select.h"
#include "common/FreedMemory.h"
#include "common/Language.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "course/ScenarioForm.h"
#include "course/certificate.h"
#include "course/studding.h"
#include "games/BomberGame.h"
#include "games/GalleryGame.h"
#include "games/GameSelect.h"
#include "lesson/KeybList.h"
#include "lesson/StdLesson.h"
#include "options.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "stats/Statistics.h"
#include "stats/levels.h"
#include "stats/results.h"
#include "store/DataModule.h"
#include "ui/LessonHTML.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/help.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIODevice>
#include <QPalette>
#include <QScreen>
#include <QTimer>

TPanelForm* PanelForm = nullptr;

void TPanelForm::UpdatePageSession(const QString& info1, const QString& info2, const QString& info3) {
    if (DM && DM->Connected())
        DM->UpdateSession(true, info1, info2, info3);
}

TClearPanel::TClearPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(0, 0, TPanelForm::kClientWidth, TPanelForm::kClientHeight);
}

void TClearPanel::SetClientForm(QWidget* page) {
    if (ClientForm_ && ClientForm_ != page)
        ClientForm_->hide();
    ClientForm_ = page;
    if (!page)
        return;
    if (page->parentWidget() != this)
        page->setParent(this);
    page->setWindowFlags(Qt::Widget);
    page->setGeometry(0, 0, width(), height());
    page->show();
    page->raise();
    // The keys go to the page shown. A focus left on the page before (hidden, or deleted later)
    // would keep them there, where no key reaches the student's page, not even Tab; the page's
    // own choice made while it was shown stands, else its control that had the focus last, else
    // the page itself.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != page && !page->isAncestorOf(focus)) || !focus->isVisible()) {
        QWidget* last = page->focusWidget();
        if (last && last != page && page->isAncestorOf(last) && last->isVisible() && last->isEnabled())
            last->setFocus(Qt::OtherFocusReason);
        else
            page->setFocus(Qt::OtherFocusReason);
    }
    // What the page before let go (pictures of a hidden page, a closed page) goes back to the
    // system once the switch has settled, instead of staying in the heap.
    ReturnFreedMemorySoon();
}

TPanelForm::TPanelForm(TStartupLogon logon, QWidget* parent)
    : QWidget(parent), StartupLogonPending_(logon == TStartupLogon::Run) {
    setWindowTitle(QStringLiteral("Typoria 2"));
    setAttribute(Qt::WA_OpaquePaintEvent); // the pages cover the frame; it never erases itself
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    ClearPanel_ = new TClearPanel(this);
    MainArchive_ = new TZLBArchive(this);
    setFixedSize(kClientWidth, kClientHeight);
    Context_.Levels = &Levels_;
    FillNavigator();
    // The games' share of the frame; its pages come with the first game.
    Games_ = std::make_unique<TGameFrame>(this, Context_,
                                          [this](QWidget* page) { ClearPanel_->SetClientForm(page); });
    InstallGalleryDirectStart(*Games_);
}

TPanelForm::~TPanelForm() {
    // Pages go first: they may still ask the archive or the message table on their way out.
    delete ClearPanel_;
    ClearPanel_ = nullptr;
    if (KeybList == KeybList_.get())
        KeybList = nullptr;
    KeybList_.reset();
    Games_.reset(); // the games' pages not in the panel, and the games' surface
    if (Translations == Translations_.get())
        Translations = nullptr;
    if (PanelForm == this)
        PanelForm = nullptr;
}

void TPanelForm::Create() {
    Ready_ = false;

    // The interface archive and the message table; a missing or damaged archive ends the start.
    const QString archiveName = ProgramFolderPath(QStringLiteral("interface.zlb"));
    MainArchive_->SetArchiveName(archiveName);
    try {
        MainArchive_->Open();
    } catch (const EZLBError& e) {
        // The reader's message says what is wrong; the start-up report also says with which file.
        throw EZLBError(std::string(e.what()) + "\n" + archiveName.toStdString());
    }
    Context_.Archive = MainArchive_;
    Context_.Settings = PrgReg;
    Context_.SetStores(DM);
    language::SetCurrent(PrgReg ? Context_.Setting(OptKeys::Language)
                                : QString::fromLatin1(language::kPolish));
    Translations_ = std::make_unique<TTranslations>();
    LoadMessages();
    Translations = Translations_.get();
    // The level words of the results page were read before the language was known.
    if (language::Current() != QLatin1String(language::kPolish))
        LoadLevelsOfLanguage();
    const QString caption = Translate("AppCaption");

    DM->OpenDatabase();

    setWindowTitle(caption);
    QApplication::setApplicationDisplayName(caption);
    Context_.DialogHost = this;

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : kClientWidth;
    bool refused = false;
    if (screenWidth < kClientWidth) {
        ShowMessageDialog(Translate("MSG001"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        refused = true;
    }
    SetScreenWidth(screenWidth);
    MainMenuPending_ = true;
    SetWindowMode();

    // The keyboard layouts; without "keyboards.zlb" the list stays empty and the start goes on.
    KeybList_ = std::make_unique<TKeybList>(ProgramFolderPath(QStringLiteral("keyboards.zlb")));
    KeybList = KeybList_.get();
    if (!KeybList_->OpenError().empty())
        ShowErrorReportNow(QString::fromStdString(KeybList_->OpenError()) + QLatin1Char('\n') +
                           ProgramFolderPath(QStringLiteral("keyboards.zlb")));
    LoadTowns(*Games_);
    Ready_ = !refused;
}

void TPanelForm::FillNavigator() {
    TNavigator& n = Context_.Navigator;
    n.UpdateSession = UpdatePageSession;
    n.SetReturnPage = [this](QWidget* page) { SetReturnPage(page); };
    n.ShowReturnPage = [this] { ShowReturnPage(); };
    n.ShowMainMenu = [this] { ShowMainMenu(); };
    n.ShowExerciseChooser = [this] { ShowExerciseChooser(); };
    n.ShowLessonWindow = [this]() -> ILessonStarter* { return ShowLessonWindow(); };
    n.ShowResults = [this](const TSaveOutcome* outcome) { ShowResults(outcome); };
    n.ExerciseFinished = [this] {
        if (StuddingForm_)
            StuddingForm_->ExerciseFinished();
    };
    n.ShowLessonHtml = [this] { return ShowLessonHtml(); };
    n.ShowCertificate = [this](const QString& name, int course) { ShowCertificate(name, course); };
    n.ShowScenarioChooser = [this] { ShowScenarioChooser(); };
    n.ShowCourse = [this] { ShowCourse(); };
    SetQuitRequest(nullptr);
    n.StartGallery = [this](const std::string& allowed, const std::string& preferred, int level) {
        StartGalleryFromCourse(*Games_, allowed, preferred, level);
    };
    n.StartBomber = [this](const std::string& allowed, const std::string& preferred, int level) {
        StartBomberFromCourse(*Games_, allowed, preferred, level);
    };
}

void TPanelForm::LoadMessages() {
    // A missing "messages.txt" is an error that ends the start (as in every language).
    MainArchive_->LoadWith(
        LanguageMember(*MainArchive_, "messages.txt"),
        [this](QIODevice& stream) { Translations_->LoadFromStream(stream.readAll().toStdString()); },
        zlb::MaxTextBytes);
}

void TPanelForm::LoadLevelsOfLanguage() {
    // Tables that cannot be read leave none: no level is named rather than a wrong one.
    Levels_ = TLevelTables();
    try {
        Levels_ = LoadLevels();
    } catch (const EZLBError& e) {
        ShowNotice(e.Report());
    } catch (const std::exception& e) {
        ShowNotice(QString::fromUtf8(e.what()) + QLatin1Char('\n') +
                   ProgramFolderPath(QStringLiteral("ty.zlb")));
    }
}

void TPanelForm::LanguageChanged() {
    // The words the frame read at its creation: the message table, the level words and the names
    // of the keyboard layouts (a frame not created yet has none of them).
    if (Translations_) {
        try {
            LoadMessages();
        } catch (const EZLBError& e) {
            ShowNotice(e.Report()); // the table read before stays in use
        }
        LoadLevelsOfLanguage();
        const QString caption = Translate("AppCaption");
        setWindowTitle(caption);
        QApplication::setApplicationDisplayName(caption);
    }
    if (KeybList_ && KeybList_->OpenError().empty()) {
        KeybList_ = std::make_unique<TKeybList>(ProgramFolderPath(QStringLiteral("keyboards.zlb")));
        KeybList = KeybList_.get();
    }
    // Pages (the games' pages too) are the panel's children; each is created again on its next
    // use and then reads its captions, pictures and help in the new language.
    const QList<QWidget*> pages = ClearPanel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* page : pages)
        if (page != ClearPanel_->ClientForm())
            delete page;
}

void TPanelForm::closeEvent(QCloseEvent* event) {
    // Stores the last student and group, ends the network session and closes the tables.
    if (DM) {
        try {
            DM->CloseDatabase();
        } catch (const std::exception& e) {
            ShowNotice(QString::fromUtf8(e.what()));
        }
    }
    event->accept();
}

void TPanelForm::SetScreenWidth(int width) {
    ScreenIs800_ = width == kClientWidth;
}

void TPanelForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A typing tutor is used with the keys: the pages' focus marks show from the start, not only
    // after a first Tab (a mouse click hides them again, as everywhere).
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Only the first show: later shows (a display mode change, a restored window) keep the page.
    if (MainMenuPending_) {
        MainMenuPending_ = false;
        ShowMainMenu();
    }
}

TMainForm* TPanelForm::ShowMainMenu() {
    if (!MainForm_) {
        MainForm_ = new TMainForm(Context_, ClearPanel_);
        MainForm_->resize(ClearPanel_->size());
        MainForm_->SetStartupLogonPending(std::exchange(StartupLogonPending_, false));
    }
    return ShowPage(MainForm_);
}

void TPanelForm::SetQuitRequest(std::function<void()> request) {
    Context_.Navigator.RequestQuit = request ? std::move(request) : [this] {
        // Closing the frame stores the last student and group and closes the database; then every
        // event loop, the modal ones included, ends.
        close();
        QCoreApplication::exit(0);
    };
}

TSelectForm* TPanelForm::ShowExerciseChooser() {
    return ShowPage(SelectForm_);
}

TStdLessonForm* TPanelForm::ShowLessonWindow() {
    return ShowPage(StdLessonForm_);
}

TResultsForm* TPanelForm::ShowResults(const TSaveOutcome* outcome) {
    if (!ResultsForm_) {
        ResultsForm_ = new TResultsForm(Context_, ClearPanel_);
        ResultsForm_->resize(ClearPanel_->size());
    }
    // Handed over before the page is shown, which fills it.
    if (outcome)
        ResultsForm_->SetNextOutcome(*outcome);
    return ShowPage(ResultsForm_);
}

TOptionsForm* TPanelForm::ShowOptions() {
    // The settings store is the program's one for now; the page only sees the one it is given.
    return ShowPage(OptionsForm_, *PrgReg);
}

TScenarioForm* TPanelForm::ShowScenarioChooser() {
    return ShowPage(ScenarioForm_);
}

TStuddingForm* TPanelForm::ShowCourse() {
    return ShowPage(StuddingForm_);
}

TCertificateForm* TPanelForm::ShowCertificate() {
    return ShowPage(CertificateForm_);
}

TCertificateForm* TPanelForm::ShowCertificate(const QString& name, int course) {
    TCertificateForm* page = ShowCertificate();
    page->Fill(name, course);
    return page;
}

TStatForm* TPanelForm::ShowStatistics() {
    return ShowPage(StatForm_);
}

TGameSelectForm* TPanelForm::ShowGameChooser() {
    if (!GameSelectForm_) {
        try {
            GameSelectForm_ = new TGameSelectForm(Context_, *Games_, ClearPanel_);
        } catch (const std::exception& e) {
            // An unreadable gallery.xml or a failing statistics query: the page stays unmade and
            // the page the student came from stays in view.
            ShowMessageDialog(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return nullptr;
        }
    }
    return ShowPage(GameSelectForm_, *Games_);
}

THelpForm* TPanelForm::ShowHelp(const QString& page) {
    if (!HelpForm_) {
        HelpForm_ = new THelpForm(Context_, ClearPanel_);
        HelpForm_->resize(ClearPanel_->size());
    }
    // Set before the page is shown, which loads it.
    HelpForm_->SetPage(page.isEmpty() ? QStringLiteral("help\\index.htm") : page);
    return ShowPage(HelpForm_);
}

TLessonHtmlForm* TPanelForm::ShowLessonHtml() {
    return ShowPage(LessonHtmlForm_);
}

void TPanelForm::SetReturnPage(QWidget* page) {
    ReturnPage_ = page;
}

void TPanelForm::ShowReturnPage() {
    if (ReturnPage_)
        ClearPanel_->SetClientForm(ReturnPage_);
    else
        ShowMainMenu();
}

void TPanelForm::SetWindowMode() {
    if (isFullScreen())
        showNormal();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (ScreenIs800_) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setFixedSize(kClientWidth, kClientHeight);
        move(0, 0);
        show();
    } else {
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint);
        setFixedSize(kClientWidth, kClientHeight);
        show();
        // The border is known only once the window is shown; centre the whole window.
        if (const QScreen* screen = this->screen()) {
            const QRect s = screen->geometry();
            const QRect f = frameGeometry();
            const int left = s.x() + (s.width() - f.width()) / 2;
            const int top = s.y() + (s.height() - f.height()) / 2;
            move(left, top);
        }
    }
    FullScreen_ = false;
    CenterClearPanel();
}

void TPanelForm::SetFullScreenMode() {
    // X11 and Wayland programs cannot change the display mode: the frame fills the screen in black
    // with the 800 x 600 panel in its centre.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Without a window manager nobody acts on the full-screen request: cover the screen ourselves
    // first (a later setGeometry would drop the full-screen state again).
    if (const QScreen* screen = this->screen())
        setGeometry(screen->geometry());
    showFullScreen();
    FullScreen_ = true;
    CenterClearPanel();
}

void TPanelForm::LeaveFullScreen() {
    if (FullScreen_)
        SetWindowMode();
}

void TPanelForm::EnterFullScreen() {
    if (!FullScreen_)
        SetFullScreenMode();
}

void TPanelForm::CenterClearPanel() {
    const int x = std::max(0, (width() - kClientWidth) / 2);
    const int y = std::max(0, (height() - kClientHeight) / 2);
    ClearPanel_->move(x, y);
}

void TPanelForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    CenterClearPanel();
}
