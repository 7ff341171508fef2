#include "GameSelect.h"

#include "common/Cp1250.h"
#include "common/translations.h"
#include "exercises/PractisedLetters.h"
#include "games/GalleryGame.h"
#include "games/GameGlue.h"
#include "store/IScoreStore.h"
#include "store/IStatisticsStore.h"
#include "ui/HousePalette.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/PageParts.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TabbedPages.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

// Object names, Polish captions and one message key for a page, read by BuildPage. The two tables
// in the constructor are filled by position and every member has the same type, so moving a member
// here without moving its entries there still compiles but gives controls each other's names.
struct TGameSelectForm::TPageNames {
    const char* Header;
    const char* HeaderCaption;
    const char* LeftCaptionName;
    const char* LeftCaption;
    const char* LeftList;
    const char* RightCaptionName;
    const char* RightCaption;
    const char* RightList;
    const char* GroupAllow;
    const char* All;
    const char* Done;
    const char* Practised;
    const char* HomeRow;
    const char* HomeRowLabel;
    const char* AllowedField;
    const char* GroupPref;
    const char* Equal;
    const char* Pref;
    const char* Suggested;
    const char* Other;
    const char* PreferredField;
    const char* Info;
    const char* InfoKey;
};

namespace {

// Three allowed letters are refused and four pass. An empty allowed set means no restriction and
// is not measured against this.
constexpr int kMinAllowedLetters = 4;

// The page area inside the white panel of the background picture.
constexpr QRect kNotebookArea(70, 109, 663, 387);
// Two columns of 316 in a width of 663: the right one starts at 347, which leaves a gap of 31
// between them.
constexpr int kColumnWidth = 316;
constexpr int kRightColumn = 663 - kColumnWidth;

// The page's own rules on top of the house's: the letter sets, the list captions, the note under the
// options, the letter fields and the lists.
const char* const kStyle = R"(
QLabel[letters="true"] { color: @letters; font-family: "DejaVu Sans Mono"; font-weight: bold; }
QLabel[caption="true"] { color: @heading; font-size: 13px; font-weight: bold; }
QLabel[info="true"] { color: @infoink; font-size: 13px; background: @panel; border: 1px solid @viewborder;
                      border-left: 4px solid @infomark; border-radius: 6px; padding: 6px 10px; }
QLineEdit { border: 1px solid @fieldborder; border-radius: 4px; padding: 2px 4px;
            background: white; color: @ink; font-size: 13px; }
QLineEdit:focus { border-color: @blue; }
QComboBox { font-size: 14px; color: @ink; }
)";

// Letters typed by the student for a game. A letter set is a set of keys: a character the code
// page lacks is on no key, so it is left out rather than stood in for by "?".
std::string LetterSetField(const QString& text) {
    return cp1250::EncodeKnown(text);
}

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The text is left empty here and filled by LoadLetters. Wrapping with top alignment lets a long
// letter set run on downwards from the first line.
QLabel* LettersLabel(QWidget* parent, const char* name, const QRect& at) {
    QLabel* label = MakePlainLabel(parent, QLatin1String(name), QString(), at);
    label->setProperty("letters", true);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* radio = Named(new QRadioButton(text, parent), name);
    radio->setGeometry(at);
    return radio;
}

// In an option group Tab stops at the chosen option only; the arrows move between the options.
void TabStopOnChecked(const std::vector<QRadioButton*>& group) {
    // The group is captured by value, because the connections outlive the call and the caller's
    // vector does not. With no option checked every button would get ClickFocus and Tab would pass
    // the whole group by, so one must be checked beforehand.
    const auto update = [group] {
        for (QRadioButton* r : group)
            r->setFocusPolicy(r->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    // Changing the choice toggles two buttons, the one going off and the one coming on, so the
    // update may run twice; the last run leaves the right state.
    for (QRadioButton* r : group)
        QObject::connect(r, &QAbstractButton::toggled, r, update);
    // The default option was checked before these connections existed, so the first state has to
    // be set by hand.
    update();
}

void ShowWarning(const QString& text) {
    ShowMessageDialog(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

} // namespace

TGameSelectForm::TGameSelectForm(const TPageContext& context, TGameFrame& games, QWidget* parent)
    : TPageForm(context, parent), Games_(games) {
    setObjectName(QStringLiteral("GameSelectForm"));
    resize(800, 600);
    setStyleSheet(house::PageSheet() + house::Sheet(kStyle));
    TyImage1 = SetPageBackground(QStringLiteral("games_bcg.bmp"));

    Tabbed_ = std::make_unique<TTabbedPages>(this, kNotebookArea, 2, QStringLiteral("%1"),
                                             QStringLiteral("Notebook"));
    Notebook = Tabbed_->Stack();

    BuildTabs();
    // clang-format off
    const TPageNames gallery = {
        "Label23", "Galeria",
        "Label5", "poziom trudności:", "ComboBox4",
        "LabelPicKind", "rodzaj obrazów:", "ComboBox1",
        "GroupAllow", "RadioAll", "RadioDone", "Label1", "RadioButton6", "LabelOther", "Edit3",
        "GroupPref", "RadioEqual", "RadioPref", "Label2", "RadioOther", "Edit4",
        "GalleryInfo", "GameSelectGalleryInfo"};
    const TPageNames bomber = {
        "Label4", "Bombowiec",
        "LabelLevel", "poziom trudności:", "ComboBox3",
        "Label7", "miasto:", "ComboBox2",
        "GroupBomAllow", "RadioBomAll", "RadioBomDone", "Label22", "RadioButton15", "Label8", "Edit6",
        "GroupBomPref", "RadioBomEqual", "RadioBomPref", "Label19", "RadioBomOther", "Edit5",
        "BomberInfo", "GameSelectBomberInfo"};
    // clang-format on
    BuildPage(kPageGallery, gallery);
    BuildPage(kPageBomber, bomber);
    BuildButtons();

    ComboBox4 = Lists_[kPageGallery][0];
    ComboBox1 = Lists_[kPageGallery][1];
    ComboBox3 = Lists_[kPageBomber][0];
    ComboBox2 = Lists_[kPageBomber][1];
    const TLetterGroups& g = Groups_[kPageGallery];
    RadioAll = g.All;
    RadioDone = g.Done;
    Label1 = g.Practised;
    RadioButton6 = g.HomeRow;
    Edit3 = g.AllowedField;
    RadioEqual = g.Equal;
    RadioPref = g.Pref;
    Label2 = g.Suggested;
    RadioOther = g.Other;
    Edit4 = g.PreferredField;
    const TLetterGroups& b = Groups_[kPageBomber];
    RadioBomAll = b.All;
    RadioBomDone = b.Done;
    Label22 = b.Practised;
    RadioButton15 = b.HomeRow;
    Edit6 = b.AllowedField;
    RadioBomEqual = b.Equal;
    RadioBomPref = b.Pref;
    Label19 = b.Suggested;
    RadioBomOther = b.Other;
    Edit5 = b.PreferredField;

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("GameSelectForm");
    for (const char* name :
         {"Label5",        "LabelPicKind",  "LabelLevel",   "Label7",       "GroupAllow",    "Label1",
          "LabelOther",    "RadioAll",      "RadioDone",    "GroupPref",    "Label2",        "RadioPref",
          "RadioOther",    "RadioEqual",    "Label23",      "Label4",       "GroupBomAllow", "Label22",
          "Label8",        "RadioBomAll",   "RadioBomDone", "GroupBomPref", "Label19",       "RadioBomPref",
          "RadioBomOther", "RadioBomEqual", "EnterButton"})
        Language_->Properties << QLatin1String(name) + QLatin1String(".Caption");
    Language_->SetArchive(Archive());
    Language_->Loaded();
    NameFields();

    setFocusPolicy(Qt::StrongFocus);
    // Ctrl+Tab (and Ctrl+Shift+Tab) from anywhere on the page, a field included: the other tab.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this] { TabClick(ActivePage_ == kPageGallery ? TyCheckbox1 : TyCheckbox2); });
    }
    TabClick(TyCheckbox2);
    FillLists();
    LoadLetters();
}

TGameSelectForm::~TGameSelectForm() = default;

void TGameSelectForm::BuildTabs() {
    Tabbed_->AddTabs(
        this,
        {{"TyCheckbox2", "BtpGal", 64, 118, kPageGallery}, {"TyCheckbox1", "BtpBomb", 182, 118, kPageBomber}},
        48, Archive(), [this](TTyCheckbox* tab) { TabClick(tab); });
    TyCheckbox2 = Tabbed_->Tab(kPageGallery);
    TyCheckbox1 = Tabbed_->Tab(kPageBomber);
}

void TGameSelectForm::BuildPage(int page, const TPageNames& n) {
    QWidget* p = Tabbed_->Page(page);
    QLabel* header =
        MakePlainLabel(p, QLatin1String(n.Header), QString::fromUtf8(n.HeaderCaption), QRect(4, 0, 655, 26));
    header->setStyleSheet(house::Sheet("color: @heading; font-size: 17px; font-weight: bold;"));

    // The two lists side by side, each under its caption.
    const auto list = [p](const char* captionName, const char* caption, const char* name, int x) {
        QLabel* label = MakePlainLabel(p, QLatin1String(captionName), QString::fromUtf8(caption),
                                       QRect(x + 2, 36, kColumnWidth, 20));
        label->setProperty("caption", true);
        auto* box = Named(new QComboBox(p), name);
        box->setGeometry(x, 58, kColumnWidth, 30);
        label->setBuddy(box);
        return box;
    };
    Lists_[page][0] = list(n.LeftCaptionName, n.LeftCaption, n.LeftList, 0);
    Lists_[page][1] = list(n.RightCaptionName, n.RightCaption, n.RightList, kRightColumn);

    // What the game is about, under the options.
    QLabel* info = MakePlainLabel(p, QLatin1String(n.Info), Translate(n.InfoKey), QRect(0, 298, 663, 72));
    info->setProperty("info", true);
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    TLetterGroups& g = Groups_[page];
    constexpr int groupTop = 106, groupHeight = 178;
    constexpr int fieldX = 160, fieldWidth = kColumnWidth - fieldX - 14;
    auto* allow = Named(new QGroupBox(QStringLiteral(" dopuszczalny zestaw liter "), p), n.GroupAllow);
    allow->setGeometry(0, groupTop, kColumnWidth, groupHeight);
    g.All = Radio(allow, n.All, QStringLiteral("wszystkie litery"), QRect(14, 26, 290, 22));
    g.Done = Radio(allow, n.Done, QStringLiteral("dotychczas ćwiczone litery"), QRect(14, 52, 290, 22));
    g.Done->setChecked(true);
    g.Practised = LettersLabel(allow, n.Practised, QRect(38, 76, 266, 52));
    g.HomeRow = Radio(allow, n.HomeRow, QString(), QRect(14, 138, 22, 22));
    g.HomeRowLabel = MakePlainLabel(allow, QLatin1String(n.HomeRowLabel), QStringLiteral("asdfjkl; + inne:"),
                                    QRect(38, 138, 120, 22));
    g.HomeRowLabel->setBuddy(g.HomeRow);
    g.AllowedField = Named(new QLineEdit(allow), n.AllowedField);
    g.AllowedField->setGeometry(fieldX, 136, fieldWidth, 26);
    // Typing letters into a field chooses that field's option.
    connect(g.AllowedField, &QLineEdit::textEdited, g.HomeRow, [r = g.HomeRow] { r->setChecked(true); });

    auto* pref = Named(new QGroupBox(QStringLiteral(" ćwiczone litery "), p), n.GroupPref);
    pref->setGeometry(kRightColumn, groupTop, kColumnWidth, groupHeight);
    g.Equal =
        Radio(pref, n.Equal, QStringLiteral("wszystkie dopuszczalne równomiernie"), QRect(14, 26, 290, 22));
    g.Pref = Radio(pref, n.Pref, QStringLiteral("sugerowane litery"), QRect(14, 52, 290, 22));
    g.Pref->setChecked(true);
    g.Suggested = LettersLabel(pref, n.Suggested, QRect(38, 76, 266, 52));
    g.Other = Radio(pref, n.Other, QStringLiteral("inne:"), QRect(14, 138, 140, 22));
    g.PreferredField = Named(new QLineEdit(pref), n.PreferredField);
    g.PreferredField->setGeometry(fieldX, 136, fieldWidth, 26);
    connect(g.PreferredField, &QLineEdit::textEdited, g.Other, [r = g.Other] { r->setChecked(true); });
    TabStopOnChecked({g.All, g.Done, g.HomeRow});
    TabStopOnChecked({g.Equal, g.Pref, g.Other});
}

void TGameSelectForm::BuildButtons() {
    const auto button = [this](const char* name, const char* prefix, int x, int y) {
        return MakeSkinButton(this, QLatin1String(name), QLatin1String(prefix), QRect(x, y, 150, 38),
                              Archive());
    };
    TyButton1 = button("TyButton1", "BtnHelp", 58, 532);
    TyButton2 = button("TyButton2", "BtnMenu", 427, 532);
    TyButton3 = button("TyButton3", "BtnStart", 593, 531);
    connect(TyButton1, &TTyButton::Click, this, &TGameSelectForm::TyButton1Click);
    connect(TyButton2, &TTyButton::Click, this, &TGameSelectForm::TyButton2Click);
    connect(TyButton3, &TTyButton::Click, this, &TGameSelectForm::TyButton3Click);

    EnterButton = Named(new QPushButton(QStringLiteral("Start"), this), "EnterButton");
    EnterButton->setFocusPolicy(Qt::NoFocus);
    EnterButton->hide();
    connect(EnterButton, &QPushButton::clicked, this, &TGameSelectForm::TyButton3Click);
}

// Creation: the difficulties, the gallery's levels and themes, the towns.
void TGameSelectForm::FillLists() {
    for (const char* key : {"BLEVEL1", "BLEVEL2", "BLEVEL3"})
        ComboBox3->addItem(Translate(key));
    ComboBox3->setCurrentIndex(0);

    // Read again on every creation of this page, so an edited file is taken at once. A file that
    // cannot be read stops the creation; the reader's own words follow what went wrong.
    std::vector<TGalleryLevel> levels;
    int defLevel = 0;
    TGalleryConfig& config = Games_.GalleryConfig;
    try {
        config.Load();
        levels = config.Levels();
        defLevel = config.DefLevel();
        if (!config.ThemesLoaded())
            TellRefused(config.LoadThemes());
    } catch (const std::exception& e) {
        throw std::runtime_error(Translate("GalleryConfigUnreadable").toStdString() + "\n" + e.what());
    }
    for (const TGalleryLevel& level : levels)
        ComboBox4->addItem(cp1250::Decode(level.Name));
    // A default beyond the list selects the nearest level, as the direct start does.
    if (!levels.empty())
        ComboBox4->setCurrentIndex(std::clamp(defLevel, 0, int(levels.size()) - 1));

    for (const TThemeItem& theme : config.Themes())
        ComboBox1->addItem(cp1250::Decode(theme.ThemeName));
    ComboBox1->setCurrentIndex(DefaultTheme(config.Themes()));
    const std::vector<TTownItem>& towns = Games_.BomberData.Towns();
    for (const TTownItem& town : towns)
        ComboBox2->addItem(cp1250::Decode(town.TownName));
    ComboBox2->setCurrentIndex(DefaultTown(towns));

    // An empty list cannot be opened; Start then says what is missing.
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox4}) {
        box->setEnabled(box->count() > 0);
        if (box->count() == 0)
            box->setPlaceholderText(Translate("GameSelectEmptyList"));
    }
}

// Searches from the end, so the last marked theme wins. With five themes marked at 1 and 3, the
// search stops at 3, where rend() - marked is 4, and subtracting one gives back the forward index
// 3.
int TGameSelectForm::DefaultTheme(const std::vector<TThemeItem>& themes) {
    const auto marked =
        std::find_if(themes.rbegin(), themes.rend(), [](const TThemeItem& t) { return t.IsDefault; });
    if (marked != themes.rend())
        return int(themes.rend() - marked) - 1;
    return themes.empty() ? -1 : 0;
}

// Searches from the front, unlike DefaultTheme: towns marked at 1 and 3 give 1.
int TGameSelectForm::DefaultTown(const std::vector<TTownItem>& towns) {
    const auto marked =
        std::find_if(towns.begin(), towns.end(), [](const TTownItem& t) { return t.IsDefault; });
    if (marked != towns.end())
        return int(marked - towns.begin());
    return towns.empty() ? -1 : 0;
}

void TGameSelectForm::LoadLetters() {
    TPractisedLetters loaded;
    IStatisticsStore* stats = Context().Statistics;
    IScoreStore* scores = Context().Scores;
    if (stats && scores && scores->Connected() && scores->LoggedStudent() >= 0)
        loaded = LoadPractisedLetters(*stats, scores->LoggedStudent());
    Letters = ChooserLetters(loaded);
    const QString practised = cp1250::Decode(FormatLetterSet(Letters.Practised));
    const QString suggested = cp1250::Decode(FormatLetterSet(Letters.Suggested));
    for (const TLetterGroups& g : Groups_) {
        FitWrappedText(g.Practised, practised);
        FitWrappedText(g.Suggested, suggested);
    }
}

void TGameSelectForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
}

void TGameSelectForm::FormShow() {
    UpdateSession(Translate("Game Chose"));
    // Back from a game the window's focus went with the scene or the top-ten page: give it back to
    // the control the student left, or to the tab's first list, so that keys work without a click.
    // Once more after this event, when the page that closed is gone.
    RestoreFocus();
    QTimer::singleShot(0, this, &TGameSelectForm::RestoreFocus);
}

void TGameSelectForm::RestoreFocus() {
    if (!isVisible())
        return;
    QWidget* last = focusWidget();
    if (!last || !last->isVisible() || !last->isEnabled())
        last = Lists_[ActivePage_][0];
    if (QApplication::focusWidget() != last)
        last->setFocus(Qt::OtherFocusReason);
}

void TGameSelectForm::NameFields() {
    // The radio button of "asdfjkl; + inne:" has its words in a label beside it, and the fields
    // belong to the option in front of them: a screen reader speaks those words for them.
    for (const TLetterGroups& g : Groups_) {
        // Taken from the label and not from a literal, so the spoken name is in the same language
        // as the visible one.
        const QString homeRow = g.HomeRowLabel->text();
        g.HomeRow->setAccessibleName(homeRow);
        g.AllowedField->setAccessibleName(homeRow);
        g.PreferredField->setAccessibleName(g.Other->text());
    }
}

bool TGameSelectForm::TabsHaveFocus() const {
    // This is the page's own focus child, which is remembered even while another window is active.
    const QWidget* focused = focusWidget();
    return focused && (focused == TyCheckbox1 || focused == TyCheckbox2);
}

void TGameSelectForm::TabClick(TTyCheckbox* tab) {
    const bool fromTabs = TabsHaveFocus();
    ActivePage_ = Tabbed_->Show(tab);
    // Chosen on the tab strip by keyboard, the focus stays on the strip, on the chosen tab.
    // Otherwise the page's first list takes the keys, so the arrows choose and Enter starts.
    if (fromTabs)
        tab->setFocus(Qt::OtherFocusReason);
    else
        Lists_[ActivePage_][0]->setFocus();
}

QString TGameSelectForm::HelpPageName() const {
    // The gallery gives "help\help_games_1.htm" and the bomber "help\help_games_0.htm".
    return QStringLiteral("help\\help_games_%1.htm").arg(ActivePage());
}

TLetterSetSettings TGameSelectForm::LetterSetSettings(int page) const {
    const TLetterGroups& g = Groups_[page];
    TLetterSetSettings s;
    // The Done option is not tested but is what remains when neither other button is checked. Pref
    // is handled the same way below.
    s.Allowed = g.All->isChecked()       ? TAllowedChoice::EveryLetter
                : g.HomeRow->isChecked() ? TAllowedChoice::HomeRowAndOthers
                                         : TAllowedChoice::Practised;
    // The field is passed on whichever option is chosen, so text left in it after a change of mind
    // is still in the settings; the choice beside it tells whether it was meant.
    s.AllowedField = LetterSetField(g.AllowedField->text());
    s.Preferred = g.Equal->isChecked()   ? TPreferredChoice::AllAllowed
                  : g.Other->isChecked() ? TPreferredChoice::Other
                                         : TPreferredChoice::Suggested;
    s.PreferredField = LetterSetField(g.PreferredField->text());
    s.PractisedLetters = Letters.Practised;
    s.SuggestedLetters = Letters.Suggested;
    return s;
}

const char* TGameSelectForm::LetterSetProblem(const TLetterSets& sets) {
    // The size is tested first, so three allowed letters with no preferred one report MSG002. Four
    // allowed and none preferred report MSG003, and an empty allowed set passes both tests.
    if (!sets.Allowed.empty() && sets.Allowed.size() < size_t(kMinAllowedLetters))
        return "MSG002";
    // "inne:" left empty: the game would have no letter to stress.
    if (!sets.Allowed.empty() && sets.Preferred.empty())
        return "MSG003";
    return nullptr;
}

bool TGameSelectForm::StartGame() {
    const TPageContext& context = Context();
    context.SetReturnPage(this);
    const TLetterSets sets = BuildLetterSets(LetterSetSettings(ActivePage_));
    if (const char* key = LetterSetProblem(sets)) {
        ShowWarning(Translate(key));
        return false;
    }

    if (ActivePage_ == kPageGallery) {
        const int level = ComboBox4->currentIndex();
        const int theme = ComboBox1->currentIndex();
        if (level < 0 || theme < 0) {
            ShowWarning(Translate(level < 0 ? "GalleryNoLevels" : "GalleryNoThemes"));
            return false;
        }
        // The game shows its own page over this one; a preparation that fails has told why.
        if (!StartGalleryGame(Games_, sets.Allowed, sets.Preferred, level, theme))
            return false;
        context.SetReturnPage(this);
        return true;
    }

    const int town = ComboBox2->currentIndex();
    if (town < 0) {
        ShowWarning(Translate("BomberNoTowns"));
        return false;
    }
    const bool started =
        StartBomberGame(Games_, sets.Allowed, sets.Preferred, ComboBox3->currentIndex() + 1, town);
    // A game that could not start leaves this page in view.
    if (!started && isHidden())
        context.ShowReturnPage();
    return started;
}

void TGameSelectForm::TyButton1Click() {
    ShowPopUpHelp(Context(), HelpPageName());
}

void TGameSelectForm::TyButton2Click() {
    CloseToMainMenu();
}

void TGameSelectForm::TyButton3Click() {
    // The result can be dropped, because StartGame leaves no refusal unexplained to the student.
    StartGame();
}

void TGameSelectForm::keyPressEvent(QKeyEvent* event) {
    // Arrow keys can carry the keypad modifier, on the keypad itself and on some platforms in
    // general, so it is masked out before the comparison.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Left and Right on the tab strip: the tab on that side (the gallery's is on the left).
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && modifiers == Qt::NoModifier &&
        TabsHaveFocus()) {
        TTyCheckbox* to = event->key() == Qt::Key_Left ? TyCheckbox2 : TyCheckbox1;
        // The focus can stand on the tab that is not chosen. Moving to the chosen one then shifts
        // the focus without switching pages, and Left on the gallery's tab stays there instead of
        // wrapping round.
        if (to->Checked())
            to->setFocus(Qt::OtherFocusReason);
        else
            TabClick(to);
        return;
    }
    // Enter anywhere on the page acts as the hidden default button.
    // (the keypad's Enter comes with the keypad modifier).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        EnterButton->click();
        return;
    }
    // Other keys go to the base form, which would not see them otherwise.
    TPageForm::keyPressEvent(event);
}
