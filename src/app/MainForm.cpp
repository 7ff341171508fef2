/*
 * Builds the start page's menu and runs its hints, its switches and the log-on at start-up. A
 * button's tag ties everything together: it indexes the button table, the button array and the
 * hint pictures, so these must keep one order. Mouse signals and the event filter's focus events
 * both end in ShowHint, while ButtonMouseLeave starts the timer that fades the hint away. Showing
 * the page refreshes session and switches, and hiding it drops the decoded pictures. The first
 * paint with an open database queues the log-on, and most button clicks are handed to PanelForm.
 */
#include "MainForm.h"

#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/translations.h"
#include "logon.h"
#include "panel.h"
#include "resources/ArchiveLoaders.h"
#include "store/IStudentStore.h"
#include "ui/HTMLInstruction.h"
#include "ui/PageContext.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"

#include <QEvent>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <unistd.h>

namespace {

// One row describes one button: object name, top left corner, skin prefix and switch. The row's
// index becomes the button's tag.
struct TMenuButton {
    const char* Name;
    int X, Y;
    const char* Prefix;
    const char* Switch; // the configuration parameter that enables it; null: always enabled
};

// In tag order.
constexpr TMenuButton kMenuButtons[TMainForm::kButtonCount] = {
    {"CourseBtn", 44, 169, "BtlCourse", "course_enabled"},
    {"ExercisesBtn", 64, 230, "BtlExercises", "exercises_enabled"},
    {"GamesBtn", 84, 291, "BtlGames", "games_enabled"},
    {"ResultsBtn", 104, 353, "BtlResults", "results_enabled"},
    {"OptionsBtn", 124, 413, "BtlOptions", "options_enabled"},
    {"StudentsBtn", 595, 169, "BtnStudents", "students_enabled"},
    {"HelpBtn", 575, 230, "BtnHelp", "help_enabled"},
    {"AboutBtn", 555, 291, "BtnAbout", nullptr},
    {"SiteBtn", 535, 353, "BtnSite", "site_enabled"},
    {"CloseBtn", 515, 413, "BtnExit", nullptr},
};

// Together with the step below this sets the length of the fade: 25 ticks take alpha from 255 to 5
// and the 26th to 0, so about 2.6 seconds.
constexpr int kHintInterval = 100;
constexpr int kFadeStep = 10;

// A missing store counts as a closed database, so callers need no null test of their own.
bool DatabaseOpen(const IStudentStore* dm) {
    return dm && dm->Connected();
}

// For the start-up benchmark: with TYPORIA_FIRST_PAINT_MARK set, "first paint <ns>" (the monotonic
// clock once the first painted menu has gone to the screen) goes to stderr, and with the value
// "exit" the program ends there, so that a profiler counts the start and nothing after it.
void MarkFirstPaint() {
    const char* mark = std::getenv("TYPORIA_FIRST_PAINT_MARK");
    if (!mark || !*mark)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds become one number: 12 s and 345 ns are printed as 12000000345.
    std::fprintf(stderr, "first paint %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
    // _exit runs no destructors and no exit handlers, so nothing after the mark is measured.
    if (std::string_view(mark) == "exit")
        _exit(0);
}

} // namespace

THintLayer::THintLayer(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through the layer, so it takes no part in hovering or clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void THintLayer::SetPicture(const QImage& picture) {
    Picture_ = picture;
    update();
}

void THintLayer::SetAlpha(int alpha) {
    // Clamping keeps the opacity computed in paintEvent between 0.0 and 1.0.
    Alpha_ = std::clamp(alpha, 0, 255);
    update();
}

void THintLayer::paintEvent(QPaintEvent*) {
    if (Picture_.isNull() || Alpha_ == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(Alpha_ / 255.0);
    p.drawImage(rect(), Picture_);
}

TMainForm::TMainForm(const TPageContext& context, QWidget* parent) : TPageForm(context, parent) {
    setObjectName(QStringLiteral("MainForm"));
    resize(800, 600);
    Background_ = SetPageBackground(QStringLiteral("main_bcg.bmp"));
    // The background covers the page, so its paint events have to be watched as well as the page's
    // own.
    Background_->installEventFilter(this);

    ImageBcg = new TTyImage(this);
    ImageBcg->setObjectName(QStringLiteral("ImageBcg"));
    ImageBcg->setGeometry(288, 260, 213, 109);
    ImageBcg->SetCenter(true);
    QPalette black = ImageBcg->palette();
    black.setColor(QPalette::Window, Qt::black);
    ImageBcg->setPalette(black);
    ImageBcg->setAutoFillBackground(true);
    ImageBcg->SetBitmapName(QStringLiteral("MainHintX.bmp"));
    ImageBcg->SetArchive(Archive());

    // A child of ImageBcg, so it lies over the resting picture and uses its coordinates. Hiding
    // the layer uncovers that picture again.
    Image32 = new THintLayer(ImageBcg);
    Image32->setObjectName(QStringLiteral("Image32"));
    Image32->setGeometry(0, 0, ImageBcg->width(), ImageBcg->height());
    Image32->hide();

    // Only registers the loader; no picture is decoded here.
    LoadHints();

    for (int tag = 0; tag < kButtonCount; ++tag) {
        const TMenuButton& m = kMenuButtons[tag];
        TTyButton* b = MakeSkinButton(this, QString::fromLatin1(m.Name), QString::fromLatin1(m.Prefix),
                                      QRect(m.X, m.Y, 150, 38), Archive(), TButtonFaces::WithDisabled);
        // The tag is what ShowHint receives, and what eventFilter compares with HoverTag.
        b->SetTag(tag);
        b->setMouseTracking(true);
        connect(b, &TTyButton::MouseEnter, this, [this, b] { ButtonMouseEnter(b); });
        connect(b, &TTyButton::MouseLeave, this, &TMainForm::ButtonMouseLeave);
        b->installEventFilter(this); // the focus shows the hint as the mouse does
        Buttons_[tag] = b;
    }
    // The named pointers repeat the table's order by hand. If a row of kMenuButtons moves, these
    // indexes must move with it, or a click would run another button's action.
    CourseBtn = Buttons_[0];
    ExercisesBtn = Buttons_[1];
    GamesBtn = Buttons_[2];
    ResultsBtn = Buttons_[3];
    OptionsBtn = Buttons_[4];
    StudentsBtn = Buttons_[5];
    HelpBtn = Buttons_[6];
    AboutBtn = Buttons_[7];
    SiteBtn = Buttons_[8];
    CloseBtn = Buttons_[9];
    connect(CourseBtn, &TTyButton::Click, this, &TMainForm::CourseBtnClick);
    connect(ExercisesBtn, &TTyButton::Click, this, &TMainForm::ExercisesBtnClick);
    connect(GamesBtn, &TTyButton::Click, this, &TMainForm::GamesBtnClick);
    connect(ResultsBtn, &TTyButton::Click, this, &TMainForm::ResultsBtnClick);
    connect(OptionsBtn, &TTyButton::Click, this, &TMainForm::OptionsBtnClick);
    connect(StudentsBtn, &TTyButton::Click, this, &TMainForm::StudentsBtnClick);
    connect(HelpBtn, &TTyButton::Click, this, &TMainForm::HelpBtnClick);
    connect(AboutBtn, &TTyButton::Click, this, &TMainForm::AboutBtnClick);
    connect(SiteBtn, &TTyButton::Click, this, &TMainForm::SiteBtnClick);
    connect(CloseBtn, &TTyButton::Click, this, &TMainForm::CloseBtnClick);

    HintTimer.setInterval(kHintInterval);
    connect(&HintTimer, &QTimer::timeout, this, &TMainForm::HintTimerTimer);

    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
}

// Read_ is kept apart from the pictures because a null image alone cannot tell "not tried yet"
// from "tried and unreadable".
void THintPictures::Reset(int count, std::function<QImage(int)> load) {
    Load_ = std::move(load);
    Pictures_.assign(size_t(count), QImage());
    Read_.assign(size_t(count), 0);
}

// The index is not checked, so callers must stay below size(). The reference points into Pictures_
// and ends with the next Reset or clear.
const QImage& THintPictures::operator[](size_t i) const {
    if (!Read_[i]) {
        // Marked before loading, so a picture that cannot be read is tried once and then stays
        // null until the next Reset.
        Read_[i] = 1;
        if (Load_)
            Pictures_[i] = Load_(int(i));
    }
    return Pictures_[i];
}

// Leaves size() at 0, which showEvent takes as the sign to call LoadHints again.
void THintPictures::clear() {
    Pictures_.clear();
    Read_.clear();
}

void TMainForm::LoadHints() {
    BitmapList.Reset(kButtonCount, [this](int i) {
        QImage picture;
        // The archive is looked up when a picture is needed, not when the loader is registered.
        // Without one the hint stays a null picture, which THintLayer does not draw.
        TZLBArchive* archive = Archive();
        if (!archive)
            return picture;
        // The hint for a high-density screen when the archive has it.
        const std::string member = QStringLiteral("MainHint%1.bmp").arg(i).toStdString();
        // If this name differs from the plain language member, the high-density picture was
        // chosen, and the test after decoding marks it with a ratio of 2.
        const std::string shown = RatioMember(*archive, member, PictureRatio());
        LoadFromArchive(shown, *archive, [&](QIODevice& stream) {
            picture = DecodePicture(stream, "bmp");
            if (shown != LanguageMember(*archive, member))
                picture.setDevicePixelRatio(2.0);
        });
        return picture;
    });
}

void TMainForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // hideEvent keeps the pictures for those, so there is nothing to reload. On the first show the
    // constructor has already filled the list.
    if (!event->spontaneous() && BitmapList.empty())
        LoadHints();
    FormShow();
}

void TMainForm::hideEvent(QHideEvent* event) {
    TPageForm::hideEvent(event);
    if (event->spontaneous())
        return;
    BitmapList.clear();
}

void TMainForm::FormShow() {
    UpdateMenuSession();
    // Forgets the last button, so entering the same one again is not ignored by ButtonMouseEnter.
    HoverTag = -1;
    ReadSwitches();
    // No control has the focus: the page itself takes it, so no button shows a focus state.
    if (QWidget* focused = focusWidget(); focused && focused != this)
        focused->clearFocus();
    if (isVisible())
        setFocus();
}

// Only the exact text "true" enables a button; "True" or "1" would disable it. A parameter that is
// not stored reads as "true", and with no open database every button is enabled.
void TMainForm::ReadSwitches() {
    for (int tag = 0; tag < kButtonCount; ++tag) {
        const char* name = kMenuButtons[tag].Switch;
        bool enabled = true;
        if (name && DatabaseOpen(Context().Students))
            enabled = Context().Students->ReadConfig(QString::fromLatin1(name), QStringLiteral("true")) ==
                      QLatin1String("true");
        Buttons_[tag]->setEnabled(enabled);
    }
}

void TMainForm::UpdateMenuSession() {
    // The menu lives with the frame and calls its report directly, hooks handed out or not.
    TPanelForm::UpdatePageSession(Translate("menu"), QString(), QString());
}

// Only observes: each event goes on to the base class. A button losing focus starts the fade only
// if its own hint is showing and the mouse is elsewhere.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* button = qobject_cast<TTyButton*>(watched);
        if (button && std::find(Buttons_.begin(), Buttons_.end(), button) != Buttons_.end()) {
            if (event->type() == QEvent::FocusIn)
                ShowHint(button->Tag());
            else if (button->Tag() == HoverTag && !button->Hover())
                ButtonMouseLeave(); // the focus has left and the mouse is not over it: fade out
        }
    }
    // The background covers the page, so the first paint of either is the menu's first paint.
    if (event->type() == QEvent::Paint && (watched == this || watched == Background_) && !Painted_) {
        // Set at once, so later paints of this form do not queue the mark again.
        Painted_ = true;
        // Queued first, so it runs once this paint has reached the screen and before the log-on.
        QTimer::singleShot(0, this, &MarkFirstPaint);
    }
    if (event->type() == QEvent::Paint && (watched == this || watched == Background_) &&
        StartupLogonPending_ && DatabaseOpen(Context().Students)) {
        // Cleared before the timer is queued, so a second paint cannot start a second log-on.
        // While the database is closed the flag stays set and a later paint tries again.
        StartupLogonPending_ = false;
        // Never a modal window inside a paint: the log-on runs once this paint is over.
        QTimer::singleShot(0, this, &TMainForm::LogonAtStartup);
    }
    return TPageForm::eventFilter(watched, event);
}

void TMainForm::LogonAtStartup() {
    // Asked again because the database may have closed between the paint and this call.
    if (!DatabaseOpen(Context().Students))
        return;
    // The last student is logged on silently only when settings exist, the log-on window is
    // switched off and the database is local. Otherwise, or when Logon returns anything but 0, the
    // window opens.
    if (Context().Settings && !Context().Setting(OptKeys::ShowLogonAtStartup) &&
        Context().Students->LocalDatabase()) {
        const int student = Context().Setting(OptKeys::LastID_STUDENT);
        const int group = Context().Setting(OptKeys::LastID_GROUP);
        if (Context().Students->Logon(group, student) == 0) {
            UpdateMenuSession();
            return;
        }
    }
    // Paints at once, so the menu is complete behind the log-on window.
    repaint();
    if (ShowLogonForm(Context()))
        UpdateMenuSession();
}

void TMainForm::CourseBtnClick() {
    if (!PanelForm)
        return;
    PanelForm->SetReturnPage(this);
    // Stays -1 with a closed database or no current student; a negative course leads to the
    // scenario chooser instead of a course.
    int course = -1;
    if (DatabaseOpen(Context().Students)) {
        Context().Students->FollowLoggedStudent();
        if (const std::optional<TStudentRow> student = Context().Students->CurrentStudent())
            course = student->Course;
    }
    if (course < 0)
        PanelForm->ShowScenarioChooser();
    else
        PanelForm->ShowCourse();
}

void TMainForm::ExercisesBtnClick() {
    if (PanelForm)
        PanelForm->ShowExerciseChooser();
}

void TMainForm::GamesBtnClick() {
    if (PanelForm)
        PanelForm->ShowGameChooser();
}

void TMainForm::ResultsBtnClick() {
    if (PanelForm)
        PanelForm->ShowStatistics();
}

void TMainForm::OptionsBtnClick() {
    if (PanelForm)
        PanelForm->ShowOptions();
}

void TMainForm::StudentsBtnClick() {
    if (ShowLogonForm(Context()))
        UpdateMenuSession();
}

void TMainForm::HelpBtnClick() {
    if (PanelForm)
        PanelForm->ShowHelp();
}

void TMainForm::AboutBtnClick() {
    ShowInstruction(Context(), QStringLiteral("About"), QStringLiteral("help\\about.htm"));
}

void TMainForm::SiteBtnClick() {
    // The program has no website: the button shows its own page of version, licences and where
    // its data comes from, in the help window, in the interface's language.
    if (PanelForm)
        PanelForm->ShowHelp(QString::fromLatin1(kProgramPage));
}

void TMainForm::CloseBtnClick() {
    // Closes the top-level window that holds this page, not just the page.
    if (QWidget* frame = window())
        frame->close();
}

void TMainForm::ButtonMouseEnter(QObject* sender) {
    auto* button = qobject_cast<TTyButton*>(sender);
    if (!button || button->Tag() == HoverTag)
        return;
    ShowHint(button->Tag());
}

void TMainForm::ShowHint(int tag) {
    // Stops a fade in progress, which would otherwise go on dimming the new hint.
    HintTimer.stop();
    HoverTag = tag;
    // A tag outside the list leaves the previous picture in place. This also covers the time after
    // clear, when the size is 0.
    if (HoverTag >= 0 && HoverTag < int(BitmapList.size()))
        Image32->SetPicture(BitmapList[HoverTag]);
    Image32->SetAlpha(255);
    Image32->show();
}

void TMainForm::ButtonMouseLeave() {
    HoverTag = -1;
    HintTimer.start();
}

void TMainForm::HintTimerTimer() {
    const int alpha = Image32->Alpha();
    // The bound of 9 matches the step of 10: an alpha of 10 gives 0, and 5 goes straight to 0
    // instead of below it.
    Image32->SetAlpha(alpha > 9 ? alpha - kFadeStep : 0);
    if (Image32->Alpha() == 0) {
        HintTimer.stop();
        Image32->hide();
    }
}
