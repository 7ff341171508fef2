/*
 * Shows the program's settings on a tabbed page, with a live keyboard picture and a lesson sample,
 * and saves them on OK. The constructor builds the controls once; SettingTable() ties each stored
 * key to its control, and ReadSetting and WriteSetting use that one table in opposite directions.
 * A real opening runs FormShow, which reloads the controls, while a display mode change hides and
 * shows the page with Switching_ set so that edits stay. OK goes on to the language change and the
 * main menu only when every setting was saved. The display mode is not in the table: it changes at
 * once, after a question.
 */
#include "options.h"

#include "common/Language.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/translations.h"
#include "lesson/KeybList.h"
#include "lesson/Keyboard.h"
#include "panel.h"
#include "ui/HousePalette.h"
#include "ui/MsgDialog.h"
#include "ui/PageLabel.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TabbedPages.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <variant>

namespace {

constexpr int kTabsTop = 48;
// The pages' place on the sheet. Controls on a page count from this rectangle's corner, and the
// layouts below use its full width: the sound group starts at 334 and is 329 wide, which makes
// 663.
constexpr QRect kNotebook(66, 109, 663, 390);
// The area for the keyboard picture, in coordinates of the keyboard page. LoadPreview centres the
// picture in it.
constexpr QRect kKeybShape(13, 102, 641, 238);
constexpr int kButtonsTop = 532;
// These limits serve the spin box and also the check of the stored size in ReadSetting, so both
// change together.
constexpr int kFontSizeMin = 8, kFontSizeMax = 24;

// The lists and the spin box in the labels' size, on top of the house's rules.
const char* const kStyle = "QComboBox, QSpinBox { font-size: 13px; color: @ink; }";

// The parent decides which buttons exclude each other: Qt groups radio buttons by parent. The name
// becomes the object name that the language list in the constructor refers to, and the caption is
// UTF-8 because it may hold Polish letters.
QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 290) {
    auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setGeometry(x, y, w, 24);
    return r;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 290) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, 24);
    return c;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption, const QRect& geometry) {
    auto* g = new QGroupBox(QString::fromUtf8(caption), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(geometry);
    return g;
}

// Draws a small bordered sample of a colour stored as 0xBBGGRR. QColor wants the opposite byte
// order, hence the conversion; without it red, 0x0000FF, would come out blue.
QIcon Swatch(int bgr) {
    QPixmap pixmap(28, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(house::kSwatchBorder);
    p.setBrush(QColor::fromRgb(BgrToRgb(bgr)));
    // A one-pixel outline reaches one pixel beyond the given width and height, so 27 by 13 fills
    // the pixmap of 28 by 14 exactly.
    p.drawRect(0, 0, 27, 13);
    return QIcon(pixmap);
}

// The colour number travels as item data under Qt::UserRole, and lookup and saving go by it, so
// the translated names may change freely. The icon size equals the swatch's, which keeps it from
// being scaled.
QComboBox* ColourCombo(QWidget* parent, const char* name, const QRect& geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setIconSize(QSize(28, 14));
    for (const TNamedColour& c : StandardColours())
        combo->addItem(Swatch(c.Bgr), Translate(c.Name), c.Bgr);
    combo->setGeometry(geometry);
    return combo;
}

} // namespace

// The numbers are 0xBBGGRR, with red in the lowest byte: 0x000080 is a dark red and 0x800000 a
// dark blue. The names are message keys which ColourCombo translates. The table is built at the
// first call and lives to the end of the program, so the reference stays valid.
const std::vector<TNamedColour>& StandardColours() {
    static const std::vector<TNamedColour> colours = {
        {0x000000, "ColourBlack"}, {0x000080, "ColourMaroon"},    {0x008000, "ColourGreen"},
        {0x008080, "ColourOlive"}, {0x800000, "ColourNavy"},      {0x800080, "ColourPurple"},
        {0x808000, "ColourTeal"},  {0x808080, "ColourGray"},      {0xC0C0C0, "ColourSilver"},
        {0x0000FF, "ColourRed"},   {0x00FF00, "ColourLime"},      {0x00FFFF, "ColourYellow"},
        {0xFF0000, "ColourBlue"},  {0xFF00FF, "ColourFuchsia"},   {0xFFFF00, "ColourAqua"},
        {0xFFFFFF, "ColourWhite"}, {0xF0FBFF, "ColourCream"},     {0xF0CAA6, "ColourSkyBlue"},
        {0xC0DCC0, "ColourMint"},  {0xE0E0E0, "ColourLightGray"},
    };
    return colours;
}

// Creates the widgets but does not load the stored settings; that is left to FormShow. The
// settings store is held by reference and must outlive the page.
TOptionsForm::TOptionsForm(TPrgReg& settings, QWidget* parent) : TPageForm(parent), Settings_(settings) {
    setObjectName(QStringLiteral("OptionsForm"));
    resize(800, 600);
    // The page is smaller than the frame: it sits in the middle on the frame's dark backdrop.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, house::kBackdrop);
    setPalette(pal);
    // A child widget does not paint its palette's window colour unless this is set, so the
    // backdrop would not appear.
    setAutoFillBackground(true);

    Sheet_ = new QWidget(this);
    Sheet_->setObjectName(QStringLiteral("Sheet"));
    Sheet_->setGeometry((800 - kWidth) / 2, (600 - kHeight) / 2, kWidth, kHeight);
    Sheet_->setStyleSheet(house::PageSheet() + house::Sheet(kStyle));

    Background_ = MakeBackground(Sheet_, QStringLiteral("options_bcg.bmp"), Sheet_->size());

    // Pages "0" to "2" and the unused "3".
    Tabbed_ = std::make_unique<TTabbedPages>(Sheet_, kNotebook, 4, QStringLiteral("%1"),
                                             QStringLiteral("Notebook"));

    BuildTabs();
    BuildLessonPage();
    BuildKeyboardPage();
    BuildScreenPage();
    BuildButtons();

    // Comes after the Build methods, so the widgets named in the list already exist. Each entry is
    // an object name, a dot and the property, so renaming a control means changing its entry too.
    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("OptionsForm");
    for (const char* p : {"LabelKeybChoice.Caption",
                          "CheckBoxColorKeyb.Caption",
                          "GroupScreenMode.Caption",
                          "RadioDirectX.Caption",
                          "RadioWindow.Caption",
                          "GroupFont.Caption",
                          "LabelFontFace.Caption",
                          "CheckBoxBold.Caption",
                          "GroupColours.Caption",
                          "LabelColorBoard.Caption",
                          "LabelColorFont.Caption",
                          "LabelColorCorrect.Caption",
                          "LabelColorError.Caption",
                          "CBBcgColor.Hint",
                          "GroupTextScroll.Caption",
                          "RadioScrollLine.Caption",
                          "RadioScrollPage.Caption",
                          "RadioScrollFine.Caption",
                          "GroupLineEnd.Caption",
                          "RadioEndEnter.Caption",
                          "RadioEndSpace.Caption",
                          "RadioEndBoth.Caption",
                          "GroupSound.Caption",
                          "SoundCheckBox.Caption",
                          "SoundKeyCheckBox.Caption",
                          "SoundEMachineRadioButton.Caption",
                          "SoundOldMachineRadioButton.Caption",
                          "SoundErrorCheckBox.Caption",
                          "SoundMetronomCheckBox.Caption",
                          "GroupErrors.Caption",
                          "BackspaceCheckBox.Caption",
                          "WaitCheckBox.Caption",
                          "EnterButton.Caption",
                          "GroupLanguage.Caption"})
        Language_->Properties << QString::fromLatin1(p);
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();

    // Creation: the display mode as the frame has it, page "0".
    ShowDisplayMode();
    // Besides showing the first page this sets ActivePage_, which HelpPageName needs before any
    // tab has been clicked.
    TabClick(TyCheckbox1);
    // Lets the page itself hold the keyboard focus, so that keyPressEvent also gets Enter when no
    // control has it.
    setFocusPolicy(Qt::StrongFocus);
}

// Defined here, where TTabbedPages is a complete type, as the unique_ptr member needs that to
// delete it.
TOptionsForm::~TOptionsForm() = default;

TTyCheckbox* TOptionsForm::Tab(int page) const {
    return Tabbed_->Tab(page);
}

void TOptionsForm::BuildTabs() {
    // The last two numbers of each tab chain together: 64 + 117 = 181 and 181 + 111 = 292, so the
    // tabs touch. Changing one width means moving the tabs after it. The order in the list is also
    // the page order used by Tab(0) to Tab(2).
    Tabbed_->AddTabs(Sheet_,
                     {{"TyCheckbox1", "BtpDril", 64, 117},
                      {"TyCheckbox2", "BtpKeyb", 181, 111},
                      {"TyCheckbox3", "BtpScreen", 292, 112}},
                     kTabsTop, InterfaceArchive(), [this](TTyCheckbox* tab) { TabClick(tab); });
    TyCheckbox1 = Tabbed_->Tab(0);
    TyCheckbox2 = Tabbed_->Tab(1);
    TyCheckbox3 = Tabbed_->Tab(2);
}

// Each group box is the parent of its own buttons, which keeps the scroll and line-end choices
// independent of each other. The captions are the Polish defaults.
void TOptionsForm::BuildLessonPage() {
    QWidget* p = Tabbed_->Page(0);

    GroupTextScroll = Group(p, "GroupTextScroll", "przewijanie tekstu", QRect(0, 0, 318, 124));
    RadioScrollLine = Radio(GroupTextScroll, "RadioScrollLine", "jedna linia", 16, 30);
    RadioScrollPage = Radio(GroupTextScroll, "RadioScrollPage", "strona", 16, 60);
    RadioScrollFine = Radio(GroupTextScroll, "RadioScrollFine", "strona bez jednej linii", 16, 90);

    GroupLineEnd = Group(p, "GroupLineEnd", "koniec linii", QRect(0, 136, 318, 124));
    // The order on screen is space, enter, both, but the stored number follows the order in
    // SettingTable: enter, space, both. Moving a button here therefore leaves saved settings
    // alone.
    RadioEndSpace = Radio(GroupLineEnd, "RadioEndSpace", "spacja", 16, 30);
    RadioEndEnter = Radio(GroupLineEnd, "RadioEndEnter", "enter", 16, 60);
    RadioEndBoth = Radio(GroupLineEnd, "RadioEndBoth", "enter lub spacja", 16, 90);

    GroupSound = Group(p, "GroupSound", "dźwięki", QRect(334, 0, 329, 260));
    SoundCheckBox = Check(GroupSound, "SoundCheckBox", "dźwięki włączone", 16, 30);
    SoundKeyCheckBox = Check(GroupSound, "SoundKeyCheckBox", "stukanie klawiszy", 36, 62);
    // The sound-type choice is a group of its own inside the box: the two buttons exclude only
    // each other.
    auto* machine = new QWidget(GroupSound);
    machine->setObjectName(QStringLiteral("SoundMachinePanel"));
    // The indents 16, 36 and 56 mirror the dependence that SoundCheckBoxClick applies: the main
    // switch, the sounds under it, and the machine types under the key sound.
    machine->setGeometry(56, 90, 268, 58);
    SoundOldMachineRadioButton =
        Radio(machine, "SoundOldMachineRadioButton", "stara maszyna do pisania", 0, 2, 266);
    SoundEMachineRadioButton =
        Radio(machine, "SoundEMachineRadioButton", "maszyna elektroniczna", 0, 30, 266);
    SoundErrorCheckBox = Check(GroupSound, "SoundErrorCheckBox", "sygnalizacja błędu", 36, 160);
    SoundMetronomCheckBox = Check(GroupSound, "SoundMetronomCheckBox", "metronom", 36, 194);
    // clicked is emitted for the user's clicks and not for setChecked(), so loading the settings
    // does not run this handler halfway through.
    connect(SoundCheckBox, &QCheckBox::clicked, this, &TOptionsForm::SoundCheckBoxClick);
    connect(SoundKeyCheckBox, &QCheckBox::clicked, this, &TOptionsForm::SoundCheckBoxClick);

    GroupErrors = Group(p, "GroupErrors", "błędy", QRect(0, 274, 663, 100));
    BackspaceCheckBox =
        Check(GroupErrors, "BackspaceCheckBox", "dozwolone użycie klawisza Backspace", 16, 30, 630);
    WaitCheckBox =
        Check(GroupErrors, "WaitCheckBox", "oczekiwanie na wprowadzenie poprawnej litery", 16, 62, 630);
}

void TOptionsForm::BuildKeyboardPage() {
    QWidget* p = Tabbed_->Page(1);
    LabelKeybChoice = MakePlainLabel(p, QStringLiteral("LabelKeybChoice"),
                                     QStringLiteral("wybierz klawiaturę:"), QRect(13, 18, 160, 26));
    ComboBox1 = new QComboBox(p);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(180, 16, 300, 30);
    // Makes the label's shortcut key, if its caption has one, move the focus to the list.
    LabelKeybChoice->setBuddy(ComboBox1);
    CheckBoxColorKeyb = Check(p, "CheckBoxColorKeyb", "palcowanie zaznaczone kolorami", 13, 60, 460);
    // activated comes only from a choice by the user. Clearing and refilling the list in FormShow
    // does not emit it, so no keyboard file is loaded, and no error shown, until FormShow asks for
    // it.
    connect(ComboBox1, &QComboBox::activated, this, &TOptionsForm::ComboBox1Change);
    connect(CheckBoxColorKeyb, &QCheckBox::clicked, this, &TOptionsForm::ComboBox1Change);

    Preview = new TKeyboard(p);
    Preview->setObjectName(QStringLiteral("Preview"));
    // Only a starting rectangle; LoadPreview resizes the widget to the loaded picture.
    Preview->setGeometry(kKeybShape);
}

void TOptionsForm::BuildScreenPage() {
    QWidget* p = Tabbed_->Page(2);

    GroupScreenMode = Group(p, "GroupScreenMode", "tryb graficzny", QRect(0, 0, 300, 92));
    RadioDirectX = Radio(GroupScreenMode, "RadioDirectX", "pełny ekran", 16, 28);
    RadioWindow = Radio(GroupScreenMode, "RadioWindow", "okno", 16, 56);
    // ShowDisplayMode sets these buttons from code. With toggled instead of clicked that would
    // start the handlers, and their questions, again.
    connect(RadioDirectX, &QRadioButton::clicked, this, &TOptionsForm::RadioDirectXClick);
    connect(RadioWindow, &QRadioButton::clicked, this, &TOptionsForm::RadioWindowClick);

    GroupFont = Group(p, "GroupFont", "czcionka", QRect(0, 104, 300, 152));
    LabelFontFace = MakePlainLabel(GroupFont, QStringLiteral("LabelFontFace"),
                                   QStringLiteral("krój i wielkość czcionki"), QRect(16, 28, 268, 22));
    FontComboBox2 = new QComboBox(GroupFont);
    FontComboBox2->setObjectName(QStringLiteral("FontComboBox2"));
    FontComboBox2->setGeometry(16, 56, 192, 30);
    // Only fixed-pitch faces: the typing table sets one character per column.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isFixedPitch(family) || QFontDatabase::isPrivateFamily(family))
            continue;
        FontComboBox2->addItem(family);
        // Each entry is drawn in its own face through Qt::FontRole, at the 13 pixels the page's
        // style sheet gives the lists.
        QFont face(family);
        face.setPixelSize(13);
        FontComboBox2->setItemData(FontComboBox2->count() - 1, face, Qt::FontRole);
    }
    LabelFontFace->setBuddy(FontComboBox2);
    RxSpinEdit1 = new QSpinBox(GroupFont);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    RxSpinEdit1->setRange(kFontSizeMin, kFontSizeMax);
    RxSpinEdit1->setLocale(language::NumberLocale()); // digits as every page writes them
    RxSpinEdit1->setValue(OptKeys::LessonFontSize.Default);
    RxSpinEdit1->setGeometry(218, 56, 66, 30);
    CheckBoxBold = Check(GroupFont, "CheckBoxBold", "pogrubiona", 16, 100, 268);

    GroupColours = Group(p, "GroupColours", "kolory", QRect(314, 0, 349, 256));
    // Combo is the address of the class member that receives the new box, so one loop can both
    // create the boxes and fill the four members.
    struct TColourRow {
        const char* Label;
        const char* LabelName;
        const char* ComboName;
        QComboBox** Combo;
    };
    const TColourRow rows[] = {
        {"kolor tablicy", "LabelColorBoard", "CBBcgColor", &CBBcgColor},
        {"kolor czcionki", "LabelColorFont", "CBTmpColor", &CBTmpColor},
        {"kolor liter poprawnych", "LabelColorCorrect", "CBCorColor", &CBCorColor},
        {"kolor liter błędnych", "LabelColorError", "CBErrColor", &CBErrColor},
    };
    // Rows start at 30, 82, 134 and 186. A label lies 4 pixels lower than its box because it is 22
    // high against 30, and (30 - 22) / 2 = 4.
    int y = 30;
    for (const TColourRow& row : rows) {
        QLabel* label = MakePlainLabel(GroupColours, QString::fromLatin1(row.LabelName),
                                       QString::fromUtf8(row.Label), QRect(16, y + 4, 164, 22));
        *row.Combo = ColourCombo(GroupColours, row.ComboName, QRect(184, y, 150, 30));
        label->setBuddy(*row.Combo);
        // Connected only after ColourCombo has added the entries: the first entry added becomes
        // current, and that change would already call UpdateSample.
        connect(*row.Combo, &QComboBox::currentIndexChanged, this, &TOptionsForm::UpdateSample);
        y += 52;
    }

    LessonSample = new QLabel(p);
    LessonSample->setObjectName(QStringLiteral("LessonSample"));
    LessonSample->setGeometry(0, 270, 449, 110);
    LessonSample->setTextFormat(Qt::RichText);
    LessonSample->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Also connected after the list is filled, for the same reason as the colour boxes.
    connect(FontComboBox2, &QComboBox::currentIndexChanged, this, &TOptionsForm::UpdateSample);

    GroupLanguage = Group(p, "GroupLanguage", "język", QRect(463, 264, 200, 116));
    ComboLanguage = new QComboBox(GroupLanguage);
    ComboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
    ComboLanguage->setGeometry(16, 36, 168, 30);
    // Each language under its own name, so that a student finds his own in any of them.
    ComboLanguage->addItem(QStringLiteral("polski"), QString::fromLatin1(language::kPolish));
    // The item data is the language code that is stored and compared; the visible name is never
    // saved.
    ComboLanguage->addItem(QStringLiteral("English"), QString::fromLatin1(language::kEnglish));
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, &TOptionsForm::UpdateSample);
    connect(CheckBoxBold, &QCheckBox::toggled, this, &TOptionsForm::UpdateSample);
}

// Redraws the sample from what the controls show now, not from the stored settings, so a change is
// visible before OK. It runs for each font, size, weight or colour change and once more at the end
// of FormShow.
void TOptionsForm::UpdateSample() {
    // The colour boxes are connected before the label is created, so a call without a label has to
    // be harmless.
    if (!LessonSample)
        return;
    // Converts the chosen colour, or the key's default when nothing is chosen, to the "#rrggbb"
    // text that style sheets and HTML use.
    auto colour = [](const QComboBox* combo, const TIntKey& key) {
        return QColor::fromRgb(BgrToRgb(SelectedColour(combo, key.Default))).name();
    };
    QString family = FontComboBox2->currentText();
    // The name is placed between quotes in the style sheet, where a quote of its own would end the
    // string early.
    family.remove(QLatin1Char('"'));
    LessonSample->setStyleSheet(
        house::Sheet("QLabel#LessonSample { background: %1; border: 1px solid @rule; border-radius: 6px;"
                     " padding: 6px 12px; font-family: \"%2\"; font-size: %3pt; font-weight: %4; }")
            .arg(colour(CBBcgColor, OptKeys::BcgColor), family)
            .arg(RxSpinEdit1->value())
            .arg(CheckBoxBold->isChecked() ? QStringLiteral("bold") : QStringLiteral("normal")));
    const QString tmp = colour(CBTmpColor, OptKeys::TmpColor);
    const QString cor = colour(CBCorColor, OptKeys::CorColor);
    const QString err = colour(CBErrColor, OptKeys::ErrColor);
    // The sample line, typed in part: its first four letters right, the fifth wrong, then three more.
    const QString line = Translate("OptionsSample");
    // Cuts first and escapes afterwards. The other way round, a character such as "&" would become
    // "&amp;" and the cut could fall inside it. A line shorter than asked gives a shorter or empty
    // part.
    const auto part = [&line](int from, int count) { return line.mid(from, count).toHtmlEscaped(); };
    // The first row is the whole line in the template colour. The second is built from characters
    // 0 to 3, 4, and 5 to 7. Passing all the texts in one arg() call replaces the markers in a
    // single pass, so a "%2" inside the translated line is not taken for a marker.
    LessonSample->setText(
        QStringLiteral("<span style=\"color:%1\">%4</span><br>"
                       "<span style=\"color:%2\">%5</span><span style=\"color:%3\">%6</span>"
                       "<span style=\"color:%2\">%7</span>")
            .arg(tmp, cor, err, line.toHtmlEscaped(), part(0, 4), part(4, 1), part(5, 3)));
}

void TOptionsForm::BuildButtons() {
    const auto make = [this](const char* name, const char* prefix, int x) {
        return MakeSkinButton(Sheet_, QString::fromLatin1(name), QString::fromLatin1(prefix),
                              QRect(x, kButtonsTop, 150, 38), InterfaceArchive());
    };
    TyButton1 = make("TyButton1", "BtnOK", 427);
    TyButton2 = make("TyButton2", "BtnHelp", 62);
    TyButton3 = make("TyButton3", "BtnCancel", 593);
    connect(TyButton1, &TTyButton::Click, this, &TOptionsForm::OkBtnClick);
    connect(TyButton2, &TTyButton::Click, this, &TOptionsForm::HelpBtnClick);
    connect(TyButton3, &TTyButton::Click, this, &TOptionsForm::CancelBtnClick);
}

void TOptionsForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    // A display mode change hides and shows the page again: that is not a new opening.
    // Nor is the frame coming back from minimised (a spontaneous show): the edits stay.
    if (!Switching_ && !event->spontaneous())
        FormShow();
}

// One entry per setting: a new one is loaded and saved once it stands here. The kind must match
// both the key's type and the control's class; a wrong key type makes std::get throw, but the
// control is cast unchecked. A button's place in its list, counted from 1, is the number stored,
// so RadioEndSpace is 2, and reordering a list changes the meaning of saved settings. The control
// pointers are copied at the call, so the pages must already be built.
std::vector<TOptionsForm::TSetting> TOptionsForm::SettingTable() const {
    using K = TSettingKind;
    return {
        {K::Layout, &OptKeys::Keyboard, ComboBox1},
        {K::Check, &OptKeys::KeybHints, CheckBoxColorKeyb},
        {K::Colour, &OptKeys::BcgColor, CBBcgColor},
        {K::Colour, &OptKeys::TmpColor, CBTmpColor},
        {K::Colour, &OptKeys::CorColor, CBCorColor},
        {K::Colour, &OptKeys::ErrColor, CBErrColor},
        {K::Font, &OptKeys::LessonFont, FontComboBox2},
        {K::Check, &OptKeys::LessonFontBold, CheckBoxBold},
        {K::FontSize, &OptKeys::LessonFontSize, RxSpinEdit1},
        {K::Choice, &OptKeys::ScrollStyle, nullptr, {RadioScrollLine, RadioScrollPage, RadioScrollFine}},
        {K::Choice, &OptKeys::EndLineMode, nullptr, {RadioEndEnter, RadioEndSpace, RadioEndBoth}},
        {K::Check, &OptKeys::SoundOn, SoundCheckBox},
        {K::Check, &OptKeys::SoundKeyOn, SoundKeyCheckBox},
        {K::Check, &OptKeys::SoundErrorOn, SoundErrorCheckBox},
        {K::Check, &OptKeys::SoundMetronomOn, SoundMetronomCheckBox},
        // Any value but the old machine's means the electronic one.
        {K::Choice,
         &OptKeys::SoundMachineType,
         nullptr,
         {SoundOldMachineRadioButton, SoundEMachineRadioButton},
         2},
        {K::Check, &OptKeys::UseBackspace, BackspaceCheckBox},
        {K::Check, &OptKeys::WaitForCorrect, WaitCheckBox},
        {K::Language, &OptKeys::Language, ComboLanguage},
    };
}

void TOptionsForm::ReadSetting(const TSetting& s) {
    // The three helpers fetch the key only when called. std::get throws when the variant holds
    // another type, so each may be called only under a kind that has that type of key.
    const auto boolKey = [&s] { return *std::get<const TBoolKey*>(s.Key); };
    const auto intKey = [&s] { return *std::get<const TIntKey*>(s.Key); };
    const auto textKey = [&s] { return *std::get<const TStringKey*>(s.Key); };
    switch (s.Kind) {
    case TSettingKind::Check:
        static_cast<QCheckBox*>(s.Control)->setChecked(Settings_.Read(boolKey()));
        break;
    case TSettingKind::Colour:
        SelectColour(static_cast<QComboBox*>(s.Control), Settings_.Read(intKey()));
        break;
    case TSettingKind::Layout: {
        auto* combo = static_cast<QComboBox*>(s.Control);
        const int layout = Settings_.Read(intKey());
        // The stored number is an index into the layout list, which must be filled by now. An
        // index outside it, such as 5 with five layouts numbered 0 to 4, leaves the list without a
        // choice.
        combo->setCurrentIndex(layout >= 0 && layout < combo->count() ? layout : -1);
        break;
    }
    case TSettingKind::Font:
        SelectFont(static_cast<QComboBox*>(s.Control), Settings_.Read(textKey()));
        break;
    case TSettingKind::FontSize: {
        // A size the lesson would not take is shown as the size it uses instead.
        const int size = Settings_.Read(intKey());
        // The test is needed because setValue() would clamp by itself: a stored 30 would show as
        // 24, whereas here it becomes the key's default.
        static_cast<QSpinBox*>(s.Control)->setValue(
            size >= kFontSizeMin && size <= kFontSizeMax ? size : intKey().Default);
        break;
    }
    case TSettingKind::Choice: {
        // A value that no button stands for leaves the group with no choice, or with its fallback.
        const int value = Settings_.Read(intKey());
        // Stored values count from 1 and the list from 0. A slot may also be empty, and then its
        // value counts as unknown.
        const bool known = value >= 1 && value <= int(s.Radios.size()) && s.Radios[size_t(value - 1)];
        // For the machine type, with two buttons and a fallback of 2, a stored 7 is unknown and
        // selects the second button.
        const int chosen = known ? value : s.Fallback;
        // An exclusive group does not let its checked button be unchecked, so a group could not be
        // brought to no choice at all. Exclusion is off while the buttons are set and comes back
        // below.
        for (QRadioButton* r : s.Radios)
            if (r)
                r->setAutoExclusive(false);
        for (size_t i = 0; i < s.Radios.size(); ++i)
            if (s.Radios[i])
                s.Radios[i]->setChecked(chosen == int(i) + 1);
        for (QRadioButton* r : s.Radios)
            if (r)
                r->setAutoExclusive(true);
        break;
    }
    case TSettingKind::Language: {
        auto* combo = static_cast<QComboBox*>(s.Control);
        // findData() gives -1 for a code that is not in the list, and max() turns that into 0, the
        // first entry.
        combo->setCurrentIndex(std::max(0, combo->findData(language::Normalized(Settings_.Read(textKey())))));
        break;
    }
    }
}

// The counterpart of ReadSetting. It returns the store's own answer, false when the value could
// not be saved, and WriteSettings collects these answers.
bool TOptionsForm::WriteSetting(const TSetting& s) {
    switch (s.Kind) {
    case TSettingKind::Check:
        return Settings_.Write(*std::get<const TBoolKey*>(s.Key),
                               static_cast<QCheckBox*>(s.Control)->isChecked());
    case TSettingKind::Colour: {
        const TIntKey& key = *std::get<const TIntKey*>(s.Key);
        return Settings_.Write(key, SelectedColour(static_cast<QComboBox*>(s.Control), key.Default));
    }
    case TSettingKind::Layout:
        return Settings_.Write(*std::get<const TIntKey*>(s.Key),
                               static_cast<QComboBox*>(s.Control)->currentIndex());
    case TSettingKind::Font:
        return Settings_.Write(*std::get<const TStringKey*>(s.Key),
                               static_cast<QComboBox*>(s.Control)->currentText());
    case TSettingKind::FontSize:
        return Settings_.Write(*std::get<const TIntKey*>(s.Key), static_cast<QSpinBox*>(s.Control)->value());
    case TSettingKind::Choice: {
        // Starts from the fallback, so a group with nothing checked writes that value. Otherwise
        // the checked button's place counts: RadioScrollPage, the second in its list, writes 2.
        int value = s.Fallback;
        for (size_t i = 0; i < s.Radios.size(); ++i)
            if (s.Radios[i] && s.Radios[i]->isChecked())
                value = int(i) + 1;
        return Settings_.Write(*std::get<const TIntKey*>(s.Key), value);
    }
    case TSettingKind::Language:
        return Settings_.Write(*std::get<const TStringKey*>(s.Key),
                               static_cast<QComboBox*>(s.Control)->currentData().toString());
    }
    return true;
}

// The order matters. The layout names go in before the settings are read, because the stored index
// is checked against their count; the greying, the keyboard picture and the sample come last,
// because they depend on the loaded values.
void TOptionsForm::FormShow() {
    UpdateSession(QStringLiteral("opcje"));

    // The page is built once but opened many times; without clearing, the names would be added
    // again at each opening.
    ComboBox1->clear();
    if (KeybList)
        ComboBox1->addItems(KeybList->Names());
    for (const TSetting& s : SettingTable())
        ReadSetting(s);
    // Called by hand because setting the boxes from code does not emit clicked.
    SoundCheckBoxClick();

    // The mode is read again here because it may have changed while the page was hidden.
    ShowDisplayMode();
    LoadPreview();
    UpdateSample();
}

// Chooses the entry by its number. With 0x336699, which is not in the table, an entry with the
// text for "#996633" is added, since the bytes are swapped for display. The added entry stays in
// the list, so the next opening finds it instead of adding it twice.
void TOptionsForm::SelectColour(QComboBox* combo, int bgr) {
    int index = combo->findData(bgr, Qt::UserRole);
    if (index < 0) {
        // A colour set by hand keeps its value: it is offered as an entry of its own.
        const QColor c = QColor::fromRgb(BgrToRgb(bgr));
        combo->addItem(Swatch(bgr), TranslateFormat(QStringLiteral("ColourOwn"), {c.name()}), bgr);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// An absent entry is recognised by the invalid variant and not by zero, because 0 is black and a
// valid choice.
int TOptionsForm::SelectedColour(const QComboBox* combo, int fallback) {
    const QVariant v = combo->currentData(Qt::UserRole);
    return v.isValid() ? v.toInt() : fallback;
}

void TOptionsForm::SelectFont(QComboBox* combo, const QString& family) {
    // MatchFixedString ignores case, so a stored "courier new" still finds "Courier New".
    int index = combo->findText(family, Qt::MatchFixedString);
    if (index < 0) {
        // A stored font that is not installed stays chosen rather than being replaced on OK.
        combo->insertItem(0, family);
        QFont face(family);
        face.setPixelSize(13);
        combo->setItemData(0, face, Qt::FontRole);
        // The missing font was inserted at the top and not at the end, so its index is 0.
        index = 0;
    }
    combo->setCurrentIndex(index);
}

// Show() returns the number of the page, kept as text because the help page's name is put together
// from it.
void TOptionsForm::TabClick(TTyCheckbox* tab) {
    ActivePage_ = QString::number(Tabbed_->Show(tab));
}

// Serves the layout list and the finger-colour box alike, since both change what the picture
// shows.
void TOptionsForm::ComboBox1Change() {
    LoadPreview();
}

void TOptionsForm::LoadPreview() {
    const int index = ComboBox1->currentIndex();
    // Without a valid choice the previous picture stays as it is.
    if (!KeybList || !KeybList->ValidIndex(index))
        return;
    TKeyboardLayout layout;
    QString fault;
    try {
        KeybList->Load(layout, index, CheckBoxColorKeyb->isChecked());
    } catch (const EKeyboardError& e) {
        // The text is only remembered here. The message box waits until the picture has been
        // handed over, so it appears above the new picture.
        fault = QString::fromStdString(e.what());
    }
    Preview->SetLayout(std::move(layout));
    // The picture and the keys before the bad line are shown; say what is wrong with the file.
    if (!fault.isEmpty())
        ShowMessageDialog(fault, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    // Centred in the preview area; the picture is drawn at scale 1.
    const QSize size = Preview->sizeHint();
    // The size hint is taken after SetLayout, so it belongs to the new picture. A picture of 601
    // by 200 in the area of 641 by 238 goes to x = 13 + 20 = 33 and y = 102 + 19 = 121. A picture
    // larger than the area starts at the area's corner, as max() prevents a negative shift.
    Preview->setGeometry(kKeybShape.x() + std::max(0, (kKeybShape.width() - size.width()) / 2),
                         kKeybShape.y() + std::max(0, (kKeybShape.height() - size.height()) / 2),
                         size.width(), size.height());
}

// Greys what has no effect: the other sounds need the main switch, and the machine types need the
// key sound as well. Only the enabled state changes, so a greyed box keeps its tick and is saved
// with it.
void TOptionsForm::SoundCheckBoxClick() {
    const bool sound = SoundCheckBox->isChecked();
    SoundKeyCheckBox->setEnabled(sound);
    SoundErrorCheckBox->setEnabled(sound);
    SoundMetronomCheckBox->setEnabled(sound);
    const bool keys = sound && SoundKeyCheckBox->isChecked();
    SoundOldMachineRadioButton->setEnabled(keys);
    SoundEMachineRadioButton->setEnabled(keys);
}

// Shows the mode the frame is really in; without a frame it counts as a window.
void TOptionsForm::ShowDisplayMode() {
    const bool full = PanelForm && PanelForm->FullScreen();
    RadioDirectX->setChecked(full);
    RadioWindow->setChecked(!full);
}

void TOptionsForm::RadioDirectXClick() {
    // The question is asked only when the frame exists and is not yet in full screen, as the
    // conditions are tested from left to right. Clicking the mode already in use therefore asks
    // nothing.
    if (PanelForm && !PanelForm->FullScreen() &&
        ShowMessageDialog(Translate("MSG012"), TMsgDlgType::mtWarning,
                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk) {
        // Has to stay set until show() has returned, because the show event arrives inside that
        // call and showEvent reads the flag there. Otherwise FormShow would reload the controls
        // and drop unsaved edits.
        Switching_ = true;
        hide();
        PanelForm->EnterFullScreen();
        show();
        Switching_ = false;
    }
    // Cancelled: the choice goes back to the mode the frame is really in.
    ShowDisplayMode();
}

// The reverse of RadioDirectXClick, under the same rule for Switching_. The last line also puts
// the buttons right when the question was declined.
void TOptionsForm::RadioWindowClick() {
    if (PanelForm && PanelForm->FullScreen() &&
        ShowMessageDialog(Translate("MSG013"), TMsgDlgType::mtWarning,
                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk) {
        Switching_ = true;
        hide();
        PanelForm->LeaveFullScreen();
        show();
        Switching_ = false;
    }
    ShowDisplayMode();
}

// With the second tab active, ActivePage_ is "1" and the name becomes help\help_options_1.htm.
QString TOptionsForm::HelpPageName() const {
    return QStringLiteral("help\\help_options_%1.htm").arg(ActivePage_);
}

void TOptionsForm::HelpBtnClick() {
    ShowPopUpHelp(HelpPageName());
}

bool TOptionsForm::WriteSettings() {
    // The store tells its first unsaved write itself; after that the page says it on every OK.
    const bool told = Settings_.UnsavedTold();
    bool saved = true;
    // &= does not stop at the first failure as && would, so the remaining settings are still
    // handed to the store.
    for (const TSetting& s : SettingTable())
        saved &= WriteSetting(s);
    if (!saved) {
        // The page stays open with the student's choices, so nothing is lost. It speaks unless
        // the store has just told this failure itself: a file that could not even be read is
        // left alone without a save being tried, and OK must not then do nothing silently.
        const bool toldJustNow = !told && Settings_.UnsavedTold();
        // Silent only when the flag went from false to true during this call, meaning the store
        // has just spoken. If it was already true, or is still false after the failure, the page
        // shows the message.
        if (!toldJustNow)
            ShowMessageDialog(Settings_.UnsavedMessage(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Saving comes first, and a failure leaves the page open with neither the language nor the view
// changed.
void TOptionsForm::OkBtnClick() {
    if (!WriteSettings())
        return;
    // A new language holds from the main menu on: the frame reads the message table again and
    // builds every page anew when it is next shown.
    const QString chosen = language::Normalized(ComboLanguage->currentData().toString());
    if (chosen != language::Current()) {
        // The new language is set before the frame is told, since the frame then reads its
        // messages again and needs the new value.
        language::SetCurrent(chosen);
        if (PanelForm)
            PanelForm->LanguageChanged();
    }
    if (UiHooks().ShowMainMenu)
        UiHooks().ShowMainMenu();
    ClosePage();
}

void TOptionsForm::CancelBtnClick() {
    CloseToMainMenu();
}

// With Shift, Ctrl or Alt held, Enter is not taken as OK and goes to the base class like the other
// keys.
void TOptionsForm::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere on the page acts as the hidden default button: OK.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        OkBtnClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}
