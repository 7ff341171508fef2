#include "lesson/StdLesson.h"

#include "common/Cp1250.h"
#include "common/KeyCodes.h"
#include "common/Language.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/SoundOutput.h"
#include "common/TextUtils.h"
#include "common/UnfinishedWork.h"
#include "common/translations.h"
#include "exercises/dictionary.h"
#include "lesson/KeybList.h"
#include "lesson/Keyboard.h"
#include "lesson/TypingTable.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "stats/ExerciseSave.h"
#include "stats/results.h"
#include "store/DataModule.h"
#include "ui/HTMLInstruction.h"
#include "ui/HousePalette.h"
#include "ui/MsgDialog.h"
#include "ui/PageLabel.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The notice of a save in progress: a pale yellow card with a golden rounded border, painted by
// hand rather than by a style sheet, which would keep the style-sheet engine alive in every lesson.
class TNoticeLabel : public QLabel {
public:
    TNoticeLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        constexpr int kBorder = 2, kPadding = 12;
        setContentsMargins(kBorder + kPadding, kBorder + kPadding, kBorder + kPadding, kBorder + kPadding);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(house::kHintBorder, 2));
            p.setBrush(house::kHintFill);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
        QLabel::paintEvent(event);
    }
};

void SetTimerOn(QTimer* timer, bool on) {
    if (!on)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

constexpr int kMetronomMin = 60;
constexpr int kMetronomMax = 300;
constexpr int kWhite = 16777215;   // 0x00BBGGRR
constexpr int kCounterPixels = 12; // the counters' font, and the smallest it may shrink to
constexpr int kCounterMinPixels = 9;

QColor FromBgr(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QString FileNameOnly(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName();
}

QString Unicode(const std::string& s) {
    return cp1250::Decode(s);
}

std::string Bytes(const QString& s) {
    return cp1250::Encode(s);
}

bool PrgBool(const TBoolKey& key) {
    return PrgReg ? PrgReg->Read(key) : key.Default;
}
int PrgInt(const TIntKey& key) {
    return PrgReg ? PrgReg->Read(key) : key.Default;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sounds

std::array<std::string, TLessonWaves::kCount> TLessonWaves::MemberNames(int machineType) {
    const std::string n = std::to_string(machineType);
    return {"metronom1.wav", "error" + n + ".wav", "enter" + n + ".wav", "key" + n + ".wav"};
}

TLessonWaves::TLessonWaves() = default;

TLessonWaves::~TLessonWaves() = default;

int TLessonWaves::Load(int machineType) {
    Clips_ = {};
    Started_ = false;
    const QString archivePath = ProgramFolderPath(QStringLiteral("sounds.zlb"));
    if (!QFileInfo::exists(archivePath))
        return 0;
    try {
        TZLBArchive archive;
        archive.OpenFile(archivePath);
        const auto names = MemberNames(machineType == 1 ? 1 : 2); // any value but 1: electronic
        for (int i = 0; i < kCount; ++i)
            LoadFromArchive(names[size_t(i)], archive, [&](QIODevice& s) {
                const QByteArray bytes = s.readAll();
                Clips_[size_t(i)] = DecodeWave(bytes.constData(), size_t(bytes.size())); // damaged: silent
            });
    } catch (const std::exception&) {
        Clips_ = {}; // a damaged archive: silent
        return 0;
    }
    return int(std::count_if(Clips_.begin(), Clips_.end(), [](const TSoundClip& c) { return c != nullptr; }));
}

bool TLessonWaves::Loaded(int index) const {
    return index >= 0 && index < kCount && Clips_[size_t(index)];
}

// The audio system (the sound module, libpulse, the sound server connection and the module's
// mixing thread) costs a few megabytes; it is started by the first sound actually played, never by
// opening a lesson.
void TLessonWaves::Play(int index) {
    if (!Loaded(index))
        return;
    if (!Started_) {
        Started_ = true;
        TSoundOutput* output = SoundOutput();
        Output_ = output && output->HasOutput() ? output : nullptr;
    }
    if (Output_)
        Output_->Play(Clips_[size_t(index)]);
}

// ---------------------------------------------------------------------------------------------

QString InstructionPage(const std::vector<std::string>& sourceLines) {
    for (const char* name : {"#inst", "#htmlinst"}) {
        const std::string value = FindMarker(sourceLines, name);
        if (!value.empty())
            return Unicode(value);
    }
    return QString();
}

TStdLessonForm::TStdLessonForm(QWidget* parent) : TPageForm(parent) {
    setObjectName(QStringLiteral("StdLessonForm"));
    resize(800, 600);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    Background = SetPageBackground(QStringLiteral("stdlesson_bcg.bmp"), FromBgr(14860437));

    SoundOn = PrgBool(OptKeys::SoundOn);
    SoundKeyOn = PrgBool(OptKeys::SoundKeyOn);
    SoundErrorOn = PrgBool(OptKeys::SoundErrorOn);
    SoundMetronomOn = PrgBool(OptKeys::SoundMetronomOn);
    SoundMachineType = PrgInt(OptKeys::SoundMachineType);
    Waves_.Load(SoundMachineType);

    Table = new TTypingTable(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setGeometry(8, 8, 784, 260);
    Table->OnKeyTyped = [this](unsigned char e, unsigned char c) { TypedKey(e, c); };
    Session_ = std::make_unique<TLessonSession>(Table->Logic());

    Keyboard = new TKeyboard(this);
    Keyboard->setObjectName(QStringLiteral("Keyboard"));
    Keyboard->move(6, 366);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(19, 278, 760, 10);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    {
        QPalette p = Shape1->palette();
        p.setColor(QPalette::Window, Qt::white);
        Shape1->setPalette(p);
    }

    MetronomSlider = new QSlider(Qt::Horizontal, this);
    MetronomSlider->setObjectName(QStringLiteral("MetronomSlider"));
    MetronomSlider->setGeometry(14, 288, 181, 33);
    MetronomSlider->setRange(kMetronomMin, kMetronomMax);
    MetronomSlider->setTickPosition(QSlider::TicksBelow);
    MetronomSlider->setTickInterval(20);
    MetronomSlider->setSingleStep(5);
    MetronomSlider->setPageStep(20);
    MetronomSlider->setFocusPolicy(Qt::NoFocus);
    MetronomSlider->setValue(120);
    MetronomSlider->setEnabled(false);

    MetronomCheckBox = new QCheckBox(QStringLiteral("metronom"), this);
    MetronomCheckBox->setObjectName(QStringLiteral("MetronomCheckBox"));
    MetronomCheckBox->move(20, 326);
    MetronomCheckBox->setFocusPolicy(Qt::NoFocus);

    MetronomLabel = MakePlainLabel(this, QStringLiteral("MetronomLabel"), QString(), QRect(120, 326, 73, 16));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(208, 296, 233, 16);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);

    LabelProgress = MakePlainLabel(this, QStringLiteral("LabelProgress"), QStringLiteral("postęp lekcji"),
                                   QRect(207, 326, 0, 16));
    LabelTime =
        MakePlainLabel(this, QStringLiteral("LabelTime"), QStringLiteral("czas :"), QRect(340, 326, 0, 16));
    // The figures change at every key: each paints the background under it itself, so a new figure
    // repaints that label and not the page's picture.
    const auto figure = [this] { return new TTyImageLabel(Background, this); };
    TimeLabel = DressPlainLabel(figure(), QStringLiteral("TimeLabel"), QStringLiteral("00:00:00"),
                                QRect(384, 326, 55, 16), Qt::AlignRight);
    LabelCorrect = MakePlainLabel(this, QStringLiteral("LabelCorrect"), QStringLiteral("bezbłędność % : "),
                                  QRect(484, 300, 0, 16));
    Label3 = DressPlainLabel(figure(), QStringLiteral("Label3"), QString(), QRect(589, 300, 39, 16),
                             Qt::AlignRight);
    LabelSpeed = MakePlainLabel(this, QStringLiteral("LabelSpeed"), QStringLiteral("szybkość zn./min.: "),
                                QRect(474, 326, 0, 16));
    Label2 = DressPlainLabel(figure(), QStringLiteral("Label2"), QString(), QRect(585, 326, 42, 16),
                             Qt::AlignRight);
    LabelErrors = MakePlainLabel(this, QStringLiteral("LabelErrors"), QStringLiteral("ilość błędów :"),
                                 QRect(656, 300, 0, 16));
    Label1 = DressPlainLabel(figure(), QStringLiteral("Label1"), QString(), QRect(735, 300, 39, 16),
                             Qt::AlignRight);

    CheckBoxFingers = new QCheckBox(QStringLiteral("palcowanie"), this);
    CheckBoxFingers->setObjectName(QStringLiteral("CheckBoxFingers"));
    CheckBoxFingers->move(656, 326);
    CheckBoxFingers->setFocusPolicy(Qt::NoFocus);

    auto button = [this](const char* name, const char* prefix, int x, int y) {
        TTyButton* b = MakeSkinButton(this, QString::fromLatin1(name), QString::fromLatin1(prefix),
                                      QRect(x, y, 140, 38), InterfaceArchive(), TButtonFaces::WithDisabled);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    BtsTips = button("BtsTips", "BtsTips", 659, 383);
    BtsPauseCheckBox = new TTyCheckbox(this);
    BtsPauseCheckBox->setObjectName(QStringLiteral("BtsPauseCheckBox"));
    BtsPauseCheckBox->setGeometry(659, 427, 140, 38);
    BtsPauseCheckBox->SetFNameUnchecked(QStringLiteral("BtsPause_up.bmp"));
    BtsPauseCheckBox->SetFNameChecked(QStringLiteral("BtsPause_down.bmp"));
    BtsPauseCheckBox->SetFNameOverUnchecked(QStringLiteral("BtsPause_over.bmp"));
    BtsPauseCheckBox->SetFNameOverChecked(QStringLiteral("BtsPause_over.bmp"));
    BtsPauseCheckBox->SetArchive(InterfaceArchive());
    BtsPauseCheckBox->setFocusPolicy(Qt::NoFocus);
    BtsHelp = button("BtsHelp", "BtsHelp", 659, 471);
    BtsExit = button("BtsExit", "BtsExit", 658, 516);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);

    connect(Timer1, &QTimer::timeout, this, &TStdLessonForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TStdLessonForm::Timer2Timer);
    connect(MetronomSlider, &QSlider::valueChanged, this, &TStdLessonForm::MetronomSliderChange);
    connect(MetronomCheckBox, &QCheckBox::toggled, this, &TStdLessonForm::MetronomCheckBoxClick);
    connect(CheckBoxFingers, &QCheckBox::toggled, this, &TStdLessonForm::CheckBoxFingersClick);
    connect(BtsTips, &TTyButton::Click, this, &TStdLessonForm::BtsTipsClick);
    connect(BtsPauseCheckBox, &TTyCheckbox::Click, this, &TStdLessonForm::BtsPauseCheckBoxClick);
    connect(BtsHelp, &TTyButton::Click, this, &TStdLessonForm::BtsHelpClick);
    connect(BtsExit, &TTyButton::Click, this, &TStdLessonForm::BtsExitClick);

    TyLanguage1 = new TTyLanguage(this);
    TyLanguage1->Section = QStringLiteral("StdLessonForm");
    TyLanguage1->Properties =
        QStringList{QStringLiteral("MetronomLabel.Caption"),   QStringLiteral("LabelProgress.Caption"),
                    QStringLiteral("LabelCorrect.Caption"),    QStringLiteral("LabelSpeed.Caption"),
                    QStringLiteral("LabelTime.Caption"),       QStringLiteral("LabelErrors.Caption"),
                    QStringLiteral("CheckBoxFingers.Caption"), QStringLiteral("MetronomCheckBox.Caption")};
    TyLanguage1->SetArchive(InterfaceArchive());
    TyLanguage1->Loaded();
    PlaceCounters();
    LabelProgress->resize(LabelProgress->sizeHint().width(), LabelProgress->height());
    MetronomCheckBox->adjustSize();
    CheckBoxFingers->adjustSize();

    // Shown only while a finished exercise waits for the database.
    SavingLabel = new TNoticeLabel(Translate(QStringLiteral("LessonSaving")), this);
    SavingLabel->setObjectName(QStringLiteral("SavingLabel"));
    SavingLabel->setTextFormat(Qt::PlainText);
    SavingLabel->setAlignment(Qt::AlignCenter);
    SavingLabel->setWordWrap(true);
    {
        QPalette pal = SavingLabel->palette();
        pal.setColor(QPalette::WindowText, house::kInk);
        SavingLabel->setPalette(pal);
    }
    QFont savingFont = font();
    savingFont.setPixelSize(16);
    savingFont.setBold(true);
    SavingLabel->setFont(savingFont);
    SavingLabel->setGeometry(180, 88, 440, 100);
    SavingLabel->hide();

    SetRunState(TRunState::Paused);
    RefreshCounters();
    Table->setFocus();
}

TStdLessonForm::~TStdLessonForm() {
    // The table reports nothing more once the window goes (the session with its statistics and
    // the waves are freed by their owners).
    if (Table)
        Table->OnKeyTyped = nullptr;
}

void TStdLessonForm::PlaceCounters() {
    // The widest figures each counter can show: speeds up to 9999.99, up to 99,999 errors,
    // "100.00" and 99 hours.
    const struct {
        QLabel* Caption;
        QLabel* Value;
        int Right; // the value's right edge on the page
        int Limit; // the last column before the next control
        QStringList Widest;
    } counters[] = {
        {LabelTime, TimeLabel, 438, 470, {FormatDuration(99 * 3600 + 59 * 60 + 59)}},
        {LabelCorrect, Label3, 627, 650, {language::FixedNumber(100.0, 2)}},
        {LabelSpeed, Label2, 626, 650, {language::FixedNumber(9999.99, 2)}},
        {LabelErrors, Label1, 773, 795, {QString::number(99999)}},
    };
    // Each value takes the room its (translated) caption leaves up to its right edge, and further
    // up to the next control when its widest figure needs it; when even that is too little, the
    // pair gets a smaller font, so a figure is never cut.
    for (const auto& c : counters) {
        for (int pixels = kCounterPixels; pixels >= kCounterMinPixels; --pixels) {
            QFont f = font();
            f.setPixelSize(pixels);
            c.Caption->setFont(f);
            c.Value->setFont(f);
            c.Caption->resize(c.Caption->sizeHint().width(), c.Caption->height());
            const QFontMetrics fm(f);
            int needed = 0;
            for (const QString& text : c.Widest)
                needed = std::max(needed, fm.horizontalAdvance(text) + 2);
            const int left = c.Caption->geometry().right() + 3;
            const int right = std::max(c.Right, left + needed - 1);
            if (right <= c.Limit || pixels == kCounterMinPixels) {
                c.Value->setGeometry(left, c.Value->y(), std::min(right, c.Limit) - left + 1,
                                     c.Value->height());
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Entry points

bool TStdLessonForm::StartTextExercise(const QString& path, const std::string& category,
                                       const std::string& itemName) {
    auto stats = std::make_unique<TStatList>(1, 1, itemName, Bytes(FileNameOnly(path)), category);
    return Begin(category, itemName, std::move(stats), [&] {
        TextPath_ = path;
        if (!path.isEmpty())
            Table->LoadExerciseText(path);
    });
}

bool TStdLessonForm::StartStandardExercise(const QString& path, const std::string& category,
                                           const std::string& itemName) {
    auto stats = std::make_unique<TStatList>(1, 1, category, Bytes(FileNameOnly(path)), itemName);
    return Begin(category, itemName, std::move(stats), [&] {
        TextPath_ = path;
        if (!path.isEmpty())
            Table->LoadExerciseText(path);
    });
}

bool TStdLessonForm::StartWordExercise(const std::string& allowed, const std::string& preferred, int count,
                                       const std::string& title, const std::string& description) {
    auto stats = std::make_unique<TStatList>(0, 2, allowed + " " + preferred, std::string(), title);
    return Begin(title, description, std::move(stats),
                 [&] { Table->LoadGenerated(WordGenerator(allowed, preferred, count)); });
}

bool TStdLessonForm::StartLetterExercise(std::string allowed, std::string preferred, int count,
                                         const std::string& title, const std::string& description) {
    auto stats = std::make_unique<TStatList>(0, 3, preferred + " " + allowed, std::string(), title);
    return Begin(title, description, std::move(stats), [&] {
        // The keyboard has just been loaded by Setup: its map gives the letters of an empty set.
        std::string layout;
        for (const TCharDef& c : Keyboard->Layout().CharMap)
            layout.push_back(char(c.Char));
        FillLetterExerciseSets(allowed, preferred, layout);
        Table->LoadGenerated(LetterGenerator(allowed, preferred, count));
    });
}

bool TStdLessonForm::Begin(const std::string& category, const std::string& itemName,
                           std::unique_ptr<TStatList> stats, const std::function<void()>& load) {
    Category_ = category;
    ItemName_ = itemName;
    UpdateSession(Unicode(Category_), Unicode(ItemName_));
    Session_->Begin(std::move(stats));
    FromFile_ = false;
    TextPath_.clear();
    Setup();
    try {
        load();
    } catch (const std::exception& e) {
        // A generator without its dictionary or keyboard: the reason is shown, nothing starts.
        NothingToType(QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (!Table->HasText()) {
        // A file that could not be taken says why; a readable one without lines says so.
        const TTextStatus status = TextPath_.isEmpty() ? TTextStatus::Ok : Table->Logic().LoadStatus();
        NothingToType(status == TTextStatus::Ok ? Translate(QStringLiteral("LessonNoText"))
                                                : TextStatusMessage(status, TextPath_, kShippedTextMaxBytes));
        return false;
    }
    FromFile_ = Table->SourceLines().has_value();
    Start();
    return true;
}

void TStdLessonForm::NothingToType(const QString& notice) {
    // An unreadable file or a generator with nothing to offer: no exercise, nothing recorded.
    SetRunState(TRunState::Paused);
    Session_->Abandon();
    Timer1->stop();
    Timer2->stop();
    ShowNotice(notice);
    CloseLesson();
    if (const auto& back = UiHooks().ShowReturnPage)
        back();
}

// ---------------------------------------------------------------------------------------------

void TStdLessonForm::Setup() {
    Session_->SetAutopause(PrgInt(OptKeys::Autopause));
    Table->ApplyLookSettings();
    Table->Reset();
    LoadKeyboard(-1);
    Table->SetKeyCount(0);
    Table->SetErrorCount(0);
    Table->setFocus();
}

void TStdLessonForm::Start() {
    RefreshCounters();
    // Only a text with an instruction page has tips to show again.
    const auto& lines = Table->SourceLines();
    BtsTips->setEnabled(FromFile_ && lines && !InstructionPage(*lines).isEmpty());
    ShowInstructions();
    MetronomSlider->setValue(std::clamp(PrgInt(OptKeys::MetronomSpeed), kMetronomMin, kMetronomMax));
    MetronomCheckBox->setChecked(PrgBool(OptKeys::Metronom));
    Session_->ForgetPause();
}

void TStdLessonForm::SetRunState(TRunState n) {
    ShowRunState(Session_->SetRunState(n));
}

void TStdLessonForm::ShowRunState(bool changed) {
    if (changed) {
        const bool running = Session_->Running();
        SetTimerOn(Timer1, running);
        if (MetronomCheckBox->isChecked())
            SetTimerOn(Timer2, running);
    }
    // A key that leaves the run state as it was leaves the button alone: its face lets the page's
    // background through, so even a repaint of the same face would repaint the picture under it.
    const bool paused = !Session_->Running();
    if (changed || BtsPauseCheckBox->Checked() != paused)
        BtsPauseCheckBox->SetChecked(paused);
}

void TStdLessonForm::TypedKey(unsigned char expected, unsigned char typed) {
    if (Closing_)
        return;
    const TKeyOutcome key = Session_->KeyTyped(expected, typed);
    ShowRunState(key.Resumed);
    if (key.Finished) {
        FinishExercise();
        return;
    }
    // The keyboard follows every change of the next character, also a Backspace's (0, 8).
    Keyboard->Highlight(Table->NextChar());
    switch (key.Sound) {
    case TKeySound::Key:
    case TKeySound::Enter:
        if (SoundKeyOn)
            PlaySound(key.Sound == TKeySound::Enter ? 2 : 3);
        break;
    case TKeySound::Error:
        if (SoundErrorOn)
            PlaySound(1);
        break;
    case TKeySound::None:
        break;
    }
}

void TStdLessonForm::LoadKeyboard(int mode) {
    const int index = PrgInt(OptKeys::Keyboard);
    const bool coloured = mode == 1 ? true : mode == 0 ? false : PrgBool(OptKeys::KeybHints);
    if (!KeybList || !KeybList->ValidIndex(index))
        return;
    try {
        ::LoadKeyboard(*KeybList, *Keyboard, index, coloured);
    } catch (const EKeyboardError&) {
        // A damaged key file: the picture and the keys read so far stay; typing is unaffected.
    }
    Keyboard->Highlight(Table->NextChar());
}

void TStdLessonForm::ShowInstructions() {
    SetRunState(TRunState::Paused);
    if (const auto& lines = Table->SourceLines()) {
        const QString page = InstructionPage(*lines);
        if (!page.isEmpty()) {
            try {
                ShowInstruction(QStringLiteral("Instruction"), page);
            } catch (const std::exception&) {
            }
        }
    }
    if (!Closing_)
        SetRunState(TRunState::Running);
    Table->setFocus();
}

void TStdLessonForm::RefreshCounters() {
    const TLessonCounters c = Session_->Counters();
    ProgressBar->setMaximum(std::max(1, c.TextLength));
    ProgressBar->setValue(std::clamp(c.Keys, 0, ProgressBar->maximum()));
    Label1->setText(QString::number(c.Errors));
    TimeLabel->setText(FormatDuration(c.ElapsedMs / 1000));
    // The program's number form, as on the results page.
    Label2->setText(language::FixedNumber(c.Speed, 2));
    Label3->setText(language::FixedNumber(c.Accuracy, 2));
}

void TStdLessonForm::PlaySound(int index) {
    if (index < 0 || index >= TLessonWaves::kCount || !SoundOn)
        return;
    ++SoundRequests_[size_t(index)];
    Waves_.Play(index);
}

void TStdLessonForm::FinishExercise() {
    if (Closing_)
        return;
    SetRunState(TRunState::Paused);
    // Typing is over; while another workstation holds the database the page tells the student
    // that it is saving and stays painted.
    std::optional<TSaveOutcome> outcome;
    {
        // A signal that ends the program meanwhile waits for the save: never an exercise dropped.
        const TUnfinishedWork saving;
        outcome = SaveFinished(Session_->Finish(), DM, kSaveLockWaitMs, [this](int) {
            if (!SavingLabel->isVisible()) {
                SavingLabel->show();
                SavingLabel->raise();
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    SavingLabel->hide();
    const bool saved = outcome && outcome->Status == TSaveStatus::Saved;
    // The results page shows this exercise's figures, saved or not.
    if (outcome)
        TResultsForm::SetNextOutcome(std::move(*outcome));
    CloseLesson();
    if (const auto& results = UiHooks().ShowResults)
        results();
    // The course moves on only for an exercise whose results are in the database.
    if (saved)
        if (const auto& finished = UiHooks().ExerciseFinished)
            finished();
}

void TStdLessonForm::CloseLesson() {
    if (Closing_)
        return;
    Closing_ = true;
    Timer1->stop();
    Timer2->stop();
    StoreMetronomSettings();
    ClosePage();
}

void TStdLessonForm::StoreMetronomSettings() {
    if (!PrgReg)
        return;
    try {
        PrgReg->Write(OptKeys::MetronomSpeed, MetronomSlider->value());
        PrgReg->Write(OptKeys::Metronom, MetronomCheckBox->isChecked());
    } catch (const std::exception&) {
        // The settings file cannot be written: the next lesson starts with the old values.
    }
}

// ---------------------------------------------------------------------------------------------
// Timers and controls

void TStdLessonForm::Timer1Timer() {
    if (Session_->AutopauseDue())
        SetRunState(TRunState::Paused);
    RefreshCounters();
}

void TStdLessonForm::Timer2Timer() {
    QPalette p = Shape1->palette();
    const bool white = p.color(QPalette::Window) == FromBgr(kWhite);
    p.setColor(QPalette::Window, white ? Qt::black : Qt::white);
    Shape1->setPalette(p);
    if (SoundMetronomOn)
        PlaySound(0);
}

void TStdLessonForm::MetronomSliderChange() {
    const int value = MetronomSlider->value();
    MetronomLabel->setText(TranslateFormat(QStringLiteral("LABEL001"), {value}));
    if (value <= 0)
        Timer2->stop();
    else
        Timer2->setInterval(int(std::lround(60000.0 / value)));
    Table->setFocus();
}

void TStdLessonForm::MetronomCheckBoxClick() {
    const bool on = MetronomCheckBox->isChecked();
    MetronomSlider->setEnabled(on);
    // The beat runs only while the exercise does.
    SetTimerOn(Timer2, on && Session_->Running());
    Table->setFocus();
}

void TStdLessonForm::BtsTipsClick() {
    ShowInstructions();
}

void TStdLessonForm::BtsPauseCheckBoxClick() {
    SetRunState(Session_->Running() ? TRunState::Paused : TRunState::Running);
    Table->setFocus();
}

void TStdLessonForm::BtsHelpClick() {
    const TRunState remembered = Session_->RunState();
    SetRunState(TRunState::Paused);
    ShowInstruction(QStringLiteral("Help"), QStringLiteral("help\\help_lesson.htm"));
    if (!Closing_)
        SetRunState(remembered);
    Table->setFocus();
}

void TStdLessonForm::CheckBoxFingersClick() {
    LoadKeyboard(CheckBoxFingers->isChecked() ? 1 : 0);
    Table->setFocus();
}

void TStdLessonForm::BtsExitClick() {
    if (Closing_)
        return;
    Timer1->stop();
    Session_->Abandon(); // nothing is saved
    CloseLesson();
    if (const auto& back = UiHooks().ShowReturnPage)
        back();
}

void TStdLessonForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    if (Shown_)
        return;
    Shown_ = true;
    MetronomSliderChange();
    const bool hints = PrgBool(OptKeys::KeybHints);
    if (CheckBoxFingers->isChecked() == hints)
        LoadKeyboard(hints ? 1 : 0);
    else
        CheckBoxFingers->setChecked(hints); // its handler loads the picture
}

void TStdLessonForm::keyPressEvent(QKeyEvent* event) {
    // The table leaves Escape and the function keys to the page.
    if (event->key() == Qt::Key_Escape) {
        BtsExitClick();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        BtsHelpClick();
        return;
    }
    // Pause and F10, as in the games: a student without a mouse can pause too (Tab is typed).
    if (event->key() == Qt::Key_Pause || event->key() == Qt::Key_F10) {
        BtsPauseCheckBoxClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}
