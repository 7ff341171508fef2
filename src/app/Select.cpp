/*
 * Builds the exercise chooser, a page of six tabs, and starts the lesson that the student picks.
 * The page number links tabs, lists, item vectors and previews, and the active one is kept as text
 * in ActivePage_. The constructor creates the widgets, applies language and style, and calls
 * Prepare, which fills the lists and letter sets; each later show reads the letters again. Start,
 * Enter and a double click all lead to StartPage, which checks the choice first, then asks the
 * hooks for the lesson window and hands over the exercise. Texts for the lesson are in code page
 * 1250 and are converted at the widgets.
 */
#include "Select.h"

#include "SelectStyle.h"
#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "exercises/PractisedLetters.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "store/DataModule.h"
#include "ui/FocusMark.h"
#include "ui/HtmlView.h"
#include "ui/MsgDialog.h"
#include "ui/PageParts.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TabbedPages.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

namespace {

// One row for each tab. Category is a message key that StartPage translates when a lesson starts,
// so it is not a text to show as it stands.
struct TTabInfo {
    const char* Name;
    const char* Prefix;
    int Width;
    const char* Category; // message key of the exercise's category
};

// In tag order "0" to "5"; the widths are those of the tab faces.
constexpr TTabInfo kTabs[TSelectForm::kPageCount] = {
    {"TyCheckbox1", "BtpDril", 117, "Standard Exercises"},
    {"TyCheckbox2", "BtpGen", 110, "Word Generator"},
    {"TyCheckbox3", "BtpMank", 110, "Mankografs"},
    {"TyCheckbox4", "BtpFing", 110, "Drills"},
    {"TyCheckbox5", "BtpTxt", 110, "Texts"},
    {"TyCheckbox6", "BtpTextOwn", 110, "Owned Texsts"},
};

// These numbers index kTabs, Lists_, Items_ and Previews_, and they also appear in the help page
// names. The list names follow another order: page 2 holds ListBox3 and page 4 holds ListBox2.
constexpr int kPageStandard = 0, kPageGenerator = 1, kPagePoems = 2, kPageFingers = 3, kPageTexts = 4,
              kPageOwnFile = 5;

// The white panel of the background picture, and the page area inside it.
constexpr QRect kPageArea(52, 102, 696, 404);
constexpr int kTabsTop = 47;
constexpr int kButtonsTop = 541;

// Letters typed by the student for a drill. A letter set is a set of keys, not a text: a
// character the code page lacks is on no key, so it is left out rather than stood in for by "?",
// which would add a letter the student did not ask for.
std::string LetterSetField(const QString& text) {
    return cp1250::EncodeKnown(text);
}

QLabel* Header(QWidget* page, const QString& objectName, const QString& caption) {
    // The chooser's style gives headers their look by this name.
    return MakePlainLabel(page, objectName, caption, QRect(4, 0, 688, 26));
}

// The view takes no focus, so the keys stay with the list or field beside it and Enter still
// reaches the page.
TTyHtmlView* MakeView(QWidget* page, const QRect& geometry) {
    auto* view = new TTyHtmlView(page);
    view->setGeometry(geometry);
    view->setFocusPolicy(Qt::NoFocus);
    // Five views on tabs, and the whole page hidden during a lesson: only the shown tab holds its
    // laid-out pages.
    view->SetLoadWhenShown(true);
    return view;
}

} // namespace

TSelectForm::TSelectForm(QWidget* parent) : TPageForm(parent) {
    setObjectName(QStringLiteral("SelectForm"));
    resize(800, 600);
    Background_ = SetPageBackground(QStringLiteral("exercises_bcg.bmp"));

    // Comes first because the tabs and all the page builders get their parent widgets from
    // Tabbed_.
    Tabbed_ = std::make_unique<TTabbedPages>(this, kPageArea, kPageCount, QStringLiteral("Page%1"));

    BuildTabs();
    // The list and view members are passed by reference, and BuildListPage sets them.
    BuildListPage(kPageStandard, ListBox1, ExercView, false);
    BuildGeneratorPage();
    BuildListPage(kPagePoems, ListBox3, PoemsPreview, true);
    BuildListPage(kPageFingers, ListBox4, FingersView, false);
    BuildListPage(kPageTexts, ListBox2, TextsPreview, true);
    BuildOwnFilePage();
    BuildButtons();

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("SelectForm");
    // The part before each dot is an object name set in the Build methods, so a widget and its
    // entry here must be renamed together. The widgets have to exist before Loaded is called.
    Language_->Properties = QStringList{
        QStringLiteral("Panel2.Caption"),      QStringLiteral("Panel1.Caption"),
        QStringLiteral("Panel3.Caption"),      QStringLiteral("Panel4.Caption"),
        QStringLiteral("Panel5.Caption"),      QStringLiteral("LabLetterNum.Caption"),
        QStringLiteral("GroupAllow.Caption"),  QStringLiteral("LabelOther.Caption"),
        QStringLiteral("RadioAll.Caption"),    QStringLiteral("RadioDone.Caption"),
        QStringLiteral("GroupPrefer.Caption"), QStringLiteral("RadioSuggest.Caption"),
        QStringLiteral("RadioOther.Caption"),  QStringLiteral("RadioAllOld.Caption"),
        QStringLiteral("GroupExKind.Caption"), QStringLiteral("RadioWords.Caption"),
        QStringLiteral("RadioRandom.Caption"), QStringLiteral("LabelFileName.Caption"),
        QStringLiteral("Panel6.Caption"),      QStringLiteral("BrowseBtn.Caption"),
    };
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();

    // Made after every widget it styles, so that as the page's last child it is also freed after them.
    Style_ = new TSelectStyle;
    Style_->setParent(this);
    Style_->Apply(this);

    setFocusPolicy(Qt::StrongFocus);
    // Last, because it uses the tabs, lists, views and labels made above.
    Prepare();
}

// Destroying the unique_ptr in Tabbed_ needs the complete TTabbedPages type, which is included
// here.
TSelectForm::~TSelectForm() = default;

TTyCheckbox* TSelectForm::Tab(int page) const {
    return Tabbed_->Tab(page);
}

void TSelectForm::BuildTabs() {
    std::vector<TTabFace> tabs;
    // tabs is empty only while the first row is added, so that tab gets 40 in the third field and
    // the later ones get -1.
    for (const TTabInfo& t : kTabs)
        tabs.push_back({t.Name, t.Prefix, tabs.empty() ? 40 : -1, t.Width});
    // The callback runs TabClick with the tab that was clicked; Prepare calls the same method
    // directly for the first tab.
    Tabbed_->AddTabs(this, tabs, kTabsTop, InterfaceArchive(), [this](TTyCheckbox* tab) { TabClick(tab); });
    TyCheckbox1 = Tabbed_->Tab(0);
    TyCheckbox2 = Tabbed_->Tab(1);
    TyCheckbox3 = Tabbed_->Tab(2);
    TyCheckbox4 = Tabbed_->Tab(3);
    TyCheckbox5 = Tabbed_->Tab(4);
    TyCheckbox6 = Tabbed_->Tab(5);
}

// Serves the four pages with a list. With previewBelow the view lies under the list and follows
// its selection; otherwise it stands beside the list and keeps one fixed page. The tables are
// indexed by page number, and their empty entries belong to the generator and own-file pages,
// which have builders of their own.
void TSelectForm::BuildListPage(int page, QListWidget*& list, TTyHtmlView*& view, bool previewBelow) {
    QWidget* p = Tabbed_->Page(page);
    static const char* const kHeaders[kPageCount] = {"Panel2", "Panel1", "Panel3", "Panel4", "Panel5", ""};
    static const char* const kCaptions[kPageCount] = {"Ćwiczenia standardowe", "",       "Wiersze",
                                                      "Ćwiczenia palców",      "Teksty", ""};
    Header(p, QString::fromLatin1(kHeaders[page]), QString::fromUtf8(kCaptions[page]));
    static const char* const kListNames[kPageCount] = {"ListBox1", "",         "ListBox3",
                                                       "ListBox4", "ListBox2", ""};
    list = new QListWidget(p);
    AddFocusMark(list);
    list->setObjectName(QString::fromLatin1(kListNames[page]));
    // Long titles are cut with an ellipsis rather than scrolled sideways.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    if (previewBelow) {
        // Both layouts fill the 696 by 404 page area: here the list ends at 188, a gap of 8
        // follows, and the view runs from 196 to 404.
        list->setGeometry(0, 32, 696, 156);
        view = MakeView(p, QRect(0, 196, 696, 208));
        view->setObjectName(page == kPagePoems ? QStringLiteral("PoemsPreview")
                                               : QStringLiteral("TextsPreview"));
        // Hidden until ShowPreview finds a page for the selected item.
        view->hide();
        // The preview follows the selection, by mouse and by the arrow keys alike.
        connect(list, &QListWidget::currentRowChanged, this, [this, page] { ShowPreview(page); });
    } else {
        // Side by side: a list of 320, a gap of 12 and a view of 364 make up the width of 696.
        list->setGeometry(0, 32, 320, 372);
        view = MakeView(p, QRect(332, 32, 364, 372));
    }
    connect(list, &QListWidget::itemDoubleClicked, this, [this, page] { StartPage(page); });
    Lists_[page] = list;
    // Null marks a page whose view is fixed, and ShowPreview returns at once for it.
    Previews_[page] = previewBelow ? view : nullptr;
}

// Radio buttons with the same parent exclude each other, so each of the three group boxes holds
// one independent choice. One button in each is checked here, which gives GeneratorSettings a
// definite answer from the start.
void TSelectForm::BuildGeneratorPage() {
    QWidget* p = Tabbed_->Page(kPageGenerator);
    Header(p, QStringLiteral("Panel1"), QStringLiteral("Generator ćwiczeń"));

    auto* allow = new QGroupBox(QStringLiteral(" dopuszczalny zestaw liter "), p);
    allow->setObjectName(QStringLiteral("GroupAllow"));
    allow->setGeometry(0, 34, 340, 176);
    RadioAll = new QRadioButton(QStringLiteral("wszystkie litery"), allow);
    RadioAll->setObjectName(QStringLiteral("RadioAll"));
    RadioAll->setGeometry(14, 26, 310, 22);
    RadioDone = new QRadioButton(QStringLiteral("dotychczas ćwiczone litery"), allow);
    RadioDone->setObjectName(QStringLiteral("RadioDone"));
    RadioDone->setGeometry(14, 54, 310, 22);
    RadioDone->setChecked(true);
    // Empty for now; LoadLetters fills it with the practised letters, as it fills Keys2Label with
    // the suggested ones.
    Keys1Label = MakePlainLabel(allow, QStringLiteral("Keys1Label"), QString(), QRect(38, 78, 290, 52));
    Keys1Label->setWordWrap(true);
    Keys1Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Has no caption of its own, since LabelOther beside it carries the text and leaves room for
    // the field.
    RadioButton5 = new QRadioButton(allow);
    RadioButton5->setObjectName(QStringLiteral("RadioButton5"));
    RadioButton5->setGeometry(14, 132, 22, 22);
    auto* labelOther = new QLabel(QStringLiteral("asdfjkl; + inne:"), allow);
    labelOther->setObjectName(QStringLiteral("LabelOther"));
    labelOther->setGeometry(38, 132, 120, 22);
    labelOther->setBuddy(RadioButton5);
    Edit1 = new QLineEdit(allow);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(160, 130, 164, 26);
    // Typing letters into a field chooses that field's option.
    connect(Edit1, &QLineEdit::textEdited, RadioButton5, [this] { RadioButton5->setChecked(true); });

    auto* prefer = new QGroupBox(QStringLiteral(" ćwiczone litery "), p);
    prefer->setObjectName(QStringLiteral("GroupPrefer"));
    prefer->setGeometry(356, 34, 340, 176);
    RadioAllOld = new QRadioButton(QStringLiteral("wszystkie dopuszczalne równomiernie"), prefer);
    RadioAllOld->setObjectName(QStringLiteral("RadioAllOld"));
    RadioAllOld->setGeometry(14, 26, 310, 22);
    RadioSuggest = new QRadioButton(QStringLiteral("sugerowane litery"), prefer);
    RadioSuggest->setObjectName(QStringLiteral("RadioSuggest"));
    RadioSuggest->setGeometry(14, 54, 310, 22);
    RadioSuggest->setChecked(true);
    Keys2Label = MakePlainLabel(prefer, QStringLiteral("Keys2Label"), QString(), QRect(38, 78, 290, 52));
    Keys2Label->setWordWrap(true);
    Keys2Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    RadioOther = new QRadioButton(QStringLiteral("inne:"), prefer);
    RadioOther->setObjectName(QStringLiteral("RadioOther"));
    RadioOther->setGeometry(14, 132, 120, 22);
    Edit2 = new QLineEdit(prefer);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(160, 130, 164, 26);
    // textEdited reports only the user's typing, so a setText from code would not change the
    // chosen option.
    connect(Edit2, &QLineEdit::textEdited, RadioOther, [this] { RadioOther->setChecked(true); });

    auto* kind = new QGroupBox(QStringLiteral(" rodzaj ćwiczenia "), p);
    kind->setObjectName(QStringLiteral("GroupExKind"));
    kind->setGeometry(0, 224, 340, 92);
    RadioWords = new QRadioButton(QStringLiteral("słowa"), kind);
    RadioWords->setObjectName(QStringLiteral("RadioWords"));
    RadioWords->setGeometry(14, 26, 310, 22);
    RadioWords->setChecked(true);
    RadioRandom = new QRadioButton(QStringLiteral("przypadkowo ułożone litery"), kind);
    RadioRandom->setObjectName(QStringLiteral("RadioRandom"));
    RadioRandom->setGeometry(14, 54, 310, 22);

    auto* numberLabel = new QLabel(QStringLiteral("ilość liter:"), p);
    numberLabel->setObjectName(QStringLiteral("LabLetterNum"));
    numberLabel->setGeometry(370, 250, 120, 26);
    RxSpinEdit1 = new QDoubleSpinBox(p);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    // A double spin box used for whole numbers: no decimals are shown or accepted.
    RxSpinEdit1->setDecimals(0);
    RxSpinEdit1->setLocale(language::NumberLocale()); // digits as every page writes them
    // The field takes any number as typed, so a 5 is not silently thrown back to the previous
    // value; once typed it shows the length really used (5 becomes 30, 5000 becomes 1000).
    RxSpinEdit1->setRange(0, 99999);
    RxSpinEdit1->setSingleStep(10);
    RxSpinEdit1->setValue(100);
    // Runs when the field loses focus or Enter is pressed. setValue does not emit editingFinished,
    // so the correction does not call itself.
    connect(RxSpinEdit1, &QDoubleSpinBox::editingFinished, this,
            [this] { RxSpinEdit1->setValue(LetterExerciseLength(RxSpinEdit1->value())); });
    RxSpinEdit1->setGeometry(496, 248, 110, 28);
    numberLabel->setBuddy(RxSpinEdit1);
}

void TSelectForm::BuildOwnFilePage() {
    QWidget* p = Tabbed_->Page(kPageOwnFile);
    Header(p, QStringLiteral("Panel6"), QStringLiteral("Własny tekst"));
    auto* label = new QLabel(QStringLiteral("plik z tekstem:"), p);
    label->setObjectName(QStringLiteral("LabelFileName"));
    label->setGeometry(4, 38, 200, 22);
    FilenameEdit1 = new QLineEdit(p);
    FilenameEdit1->setObjectName(QStringLiteral("FilenameEdit1"));
    FilenameEdit1->setGeometry(0, 64, 576, 30);
    label->setBuddy(FilenameEdit1);
    BrowseBtn = new QPushButton(QStringLiteral("Przeglądaj…"), p);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    BrowseBtn->setGeometry(586, 64, 110, 30);
    BrowseBtn->setAutoDefault(true); // Enter on the focused button browses rather than starts
    connect(BrowseBtn, &QPushButton::clicked, this, &TSelectForm::BrowseBtnClick);
    TextView = MakeView(p, QRect(0, 108, 696, 296));
    TextView->setObjectName(QStringLiteral("TextView"));
}

void TSelectForm::BuildButtons() {
    const auto make = [this](const char* name, const char* prefix, int x, TButtonFaces faces) {
        return MakeSkinButton(this, QString::fromLatin1(name), QString::fromLatin1(prefix),
                              QRect(x, kButtonsTop, 150, 38), InterfaceArchive(), faces);
    };
    // Of the three buttons only this one is made with a disabled face.
    HelpBtn = make("HelpBtn", "BtnHelp", 40, TButtonFaces::WithDisabled);
    MenuBtn = make("MenuBtn", "BtnMenu", 425, TButtonFaces::UpDownOver);
    StartBtn = make("StartBtn", "BtnStart", 610, TButtonFaces::UpDownOver);
    connect(HelpBtn, &TTyButton::Click, this, &TSelectForm::HelpBtnClick);
    connect(MenuBtn, &TTyButton::Click, this, &TSelectForm::MenuBtnClick);
    connect(StartBtn, &TTyButton::Click, this, &TSelectForm::StartBtnClick);
}

// Creation: first tab, fixed pages, lists, letter sets.
void TSelectForm::Prepare() {
    // Also sets ActivePage_ to "0", which StartPage and HelpPageName depend on before any tab has
    // been clicked.
    TabClick(TyCheckbox1);

    // A fixed page that cannot be loaded leaves its viewer disabled.
    TextView->setEnabled(TextView->LoadPage(QStringLiteral("help\\text_tab.htm")));
    ExercView->setEnabled(ExercView->LoadPage(QStringLiteral("help\\exerc_tab.htm")));
    FingersView->setEnabled(FingersView->LoadPage(QStringLiteral("help\\fingers_tab.htm")));

    // Only pages with a list appear here; Lists_ is used below without a null test, so a page
    // added to this table needs a list.
    const std::pair<int, const char*> folders[] = {{kPageStandard, kStandardExercisesMask},
                                                   {kPageTexts, kTextsMask},
                                                   {kPagePoems, kPoemsMask},
                                                   {kPageFingers, kFingerDrillsMask}};
    // A file that cannot be read ends its own list there; the other lists are still filled.
    QStringList problems;
    for (const auto& [page, mask] : folders) {
        QListWidget* list = Lists_[page];
        list->clear();
        // The try block covers a single folder, so an error in one does not stop the loop for the
        // others.
        try {
            ListExerciseFolder(QString::fromLatin1(mask), Items_[page]);
        } catch (const EExerciseFileError& e) {
            problems << QString::fromStdString(e.what());
        }
        // Runs after a failure too, with whatever Items_ holds by then. Rows and items are added
        // in the same order, so a row number is also the index into Items_.
        for (const TItem& item : Items_[page])
            list->addItem(cp1250::Decode(item.Title));
        // Selecting a row makes Start usable at once. It also triggers ShowPreview on the pages
        // with a preview, which is why Items_ must be filled before this point. An empty list
        // keeps row -1.
        if (list->count() > 0)
            list->setCurrentRow(0);
    }
    if (!problems.isEmpty()) {
        // Never a modal window while the frame is still switching pages: report it afterwards.
        const QString message = problems.join(QLatin1Char('\n'));
        // The message is copied into the lambda because the local string is gone when the timer
        // fires. If the page is destroyed before that, the report is dropped.
        QTimer::singleShot(
            0, this, [message] { ShowMessageDialog(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); });
    }
    ShowPreview(kPageTexts);
    ShowPreview(kPagePoems);

    // The letter sets are still offered when a list could not be filled.
    LoadLetters();
}

// Without an open database or a logged student, ChooserLetters gets an empty-handed default and
// still decides what is offered. The result is kept in Letters, so the generator uses the same
// sets that the two labels show.
void TSelectForm::LoadLetters() {
    TPractisedLetters loaded;
    if (DM && DM->Connected() && DM->LoggedStudent() >= 0)
        loaded = LoadPractisedLetters(DM->LoggedStudent());
    Letters = ChooserLetters(loaded);
    // The sets are code page 1250 bytes and have to be decoded before a label can show them.
    FitWrappedText(Keys1Label, cp1250::Decode(FormatLetterSet(Letters.Practised)));
    FitWrappedText(Keys2Label, cp1250::Decode(FormatLetterSet(Letters.Suggested)));
}

// Follows every show event, so coming back from a lesson refreshes the letters without rebuilding
// the lists.
void TSelectForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
}

void TSelectForm::FormShow() {
    UpdateSession(Translate("exercises"));
    // The exercise just finished (or another student's logon) changed the profile.
    LoadLetters();
}

void TSelectForm::TabClick(TTyCheckbox* tab) {
    // Kept as text because it goes straight into the help page's name; StartBtnClick turns it back
    // into a number.
    ActivePage_ = QString::number(Tabbed_->Show(tab));
    // The page's first field takes the keys, so Enter and the arrows act on what is shown.
    if (QListWidget* list = Lists_[tab->Tag()])
        list->setFocus();
    else if (tab->Tag() == kPageOwnFile)
        FilenameEdit1->setFocus();
    else
        setFocus();
}

// Called when the selection changes and once from Prepare. A page without a preview, or a row
// outside the items, such as -1 while nothing is selected, leaves the view as it is.
void TSelectForm::ShowPreview(int page) {
    TTyHtmlView* view = Previews_[page];
    QListWidget* list = Lists_[page];
    if (!view || !list)
        return;
    const int row = list->currentRow();
    if (row < 0 || row >= int(Items_[page].size()))
        return;
    // LoadPage resolves the name against the program folder and refuses pages outside it.
    const QString info = cp1250::Decode(Items_[page][size_t(row)].HTMLInfo);
    // The tests run from left to right, so LoadPage is tried only for a named file that exists. If
    // any of them fails the view is hidden, and the page of the previous item does not stay beside
    // the new selection.
    if (!info.isEmpty() && QFileInfo(ProgramFolderPath(info)).isFile() && view->LoadPage(info))
        view->show();
    else
        view->hide();
}

const std::vector<TItem>& TSelectForm::Items(int page) const {
    return Items_[page];
}

// Gives null for the generator and own-file pages, which have no list; TabClick uses the same fact
// to choose where the focus goes.
QListWidget* TSelectForm::List(int page) const {
    return Lists_[page];
}

// Collects the page's state without changing it. Both text fields are handed over whatever option
// is chosen, next to the choice itself.
TLetterSetSettings TSelectForm::GeneratorSettings() const {
    TLetterSetSettings s;
    // RadioDone is not asked: if neither of the other two is checked, the practised letters are
    // meant. The preferred letters work the same way, with the suggested ones as the remaining
    // case.
    s.Allowed = RadioAll->isChecked()       ? TAllowedChoice::EveryLetter
                : RadioButton5->isChecked() ? TAllowedChoice::HomeRowAndOthers
                                            : TAllowedChoice::Practised;
    s.AllowedField = LetterSetField(Edit1->text());
    s.Preferred = RadioAllOld->isChecked()  ? TPreferredChoice::AllAllowed
                  : RadioOther->isChecked() ? TPreferredChoice::Other
                                            : TPreferredChoice::Suggested;
    s.PreferredField = LetterSetField(Edit2->text());
    s.PractisedLetters = Letters.Practised;
    s.SuggestedLetters = Letters.Suggested;
    // The number as typed, even before the spin field has accepted it (5 is then used as 30).
    bool ok = false;
    // The text is read with the field's own locale, the one it writes its digits in. A typed 5
    // gives 5 here although the field has not been corrected yet; an empty field fails to convert
    // and falls back to the last accepted value.
    const double typed = RxSpinEdit1->locale().toDouble(RxSpinEdit1->cleanText(), &ok);
    s.Number = ok && std::isfinite(typed) ? typed : RxSpinEdit1->value();
    return s;
}

std::string TSelectForm::GeneratorDescription(const TLetterSets& sets) {
    return sets.Allowed + " ; " + sets.Preferred + " ; " + std::to_string(sets.Number);
}

// With the third tab active ActivePage_ is "2", and the name becomes help\help_exerc_2.htm.
QString TSelectForm::HelpPageName() const {
    return QStringLiteral("help\\help_exerc_%1.htm").arg(ActivePage_);
}

// Returns true only if the lesson reports that it started. Each case checks its input before it
// calls SetReturnPage and ShowLessonWindow, so a refused start leaves the chooser on screen. After
// ShowLessonWindow this page may no longer exist, so from there on the code uses locals and the
// lesson, not members; new code must do the same.
bool TSelectForm::StartPage(int page) {
    const TUiHooks& hooks = UiHooks();
    if (!hooks.ShowLessonWindow)
        return false;
    // Here page indexes kTabs before the switch can reject it, so callers must pass 0 to 5.
    const std::string category = cp1250::Encode(Translate(kTabs[page].Category));
    TStdLessonForm* lesson = nullptr;
    bool started = false;
    switch (page) {
    case kPageStandard:
    case kPagePoems:
    case kPageFingers:
    case kPageTexts: {
        const int row = Lists_[page]->currentRow();
        if (row < 0 || row >= int(Items_[page].size()))
            return false;                             // an empty list has nothing to start
        const TItem item = Items_[page][size_t(row)]; // a copy: this page may go while the lesson starts
        // Set before the window is asked for, so the lesson already knows where to return when it
        // appears.
        if (hooks.SetReturnPage)
            hooks.SetReturnPage(this);
        if (!(lesson = hooks.ShowLessonWindow()))
            return false;
        // Standard exercises have their own start method; poems, finger drills and texts share the
        // text one. The title is passed on undecoded, since it is already in code page 1250.
        started = page == kPageStandard ? lesson->StartStandardExercise(item.FilePath, category, item.Title)
                                        : lesson->StartTextExercise(item.FilePath, category, item.Title);
        break;
    }
    case kPageGenerator: {
        // Read from the widgets while the page certainly exists; the lesson then gets these local
        // copies.
        const TLetterSets sets = BuildLetterSets(GeneratorSettings());
        const std::string description = GeneratorDescription(sets);
        const bool words = RadioWords->isChecked();
        // The title tells words from random letters, while the category is "Word Generator" for
        // both.
        const std::string title = cp1250::Encode(Translate(words ? "Word Generator" : "Letters Generator"));
        if (hooks.SetReturnPage)
            hooks.SetReturnPage(this);
        if (!(lesson = hooks.ShowLessonWindow()))
            return false;
        started =
            words
                ? lesson->StartWordExercise(sets.Allowed, sets.Preferred, sets.Number, title, description)
                : lesson->StartLetterExercise(sets.Allowed, sets.Preferred, sets.Number, title, description);
        break;
    }
    case kPageOwnFile: {
        const QString name = FilenameEdit1->text();
        if (name.isEmpty())
            return false;
        // The student's own file is checked here, against its own bound, before any lesson shows;
        // a mistyped name is told as such rather than ignored.
        std::vector<std::string> lines;
        // The lines serve only this check and are then dropped; the lesson is given the file name,
        // not the text.
        const TTextStatus status = ReadExerciseFile(name, lines, kOwnTextMaxBytes);
        if (status != TTextStatus::Ok) {
            ShowMessageDialog(TextStatusMessage(status, name, kOwnTextMaxBytes), TMsgDlgType::mtError,
                              {TMsgDlgBtn::mbOK});
            return false;
        }
        if (hooks.SetReturnPage)
            hooks.SetReturnPage(this);
        if (!(lesson = hooks.ShowLessonWindow()))
            return false;
        // The path as typed also serves as the exercise's title.
        started = lesson->StartTextExercise(name, category, cp1250::Encode(name));
        break;
    }
    default:
        return false;
    }
    // Gives the typing table the focus, so the first keystroke goes to the exercise.
    if (started && lesson->Table)
        lesson->Table->setFocus();
    return started;
}

void TSelectForm::StartBtnClick() {
    StartPage(ActivePage_.toInt());
}

void TSelectForm::HelpBtnClick() {
    ShowPopUpHelp(HelpPageName());
}

void TSelectForm::MenuBtnClick() {
    CloseToMainMenu();
}

void TSelectForm::BrowseBtnClick() {
    // The dialog opens in the folder of the file already named: for /home/a/text.txt that is
    // /home/a. An empty field passes an empty start and leaves the folder to the dialog.
    const QString start =
        FilenameEdit1->text().isEmpty() ? QString() : QFileInfo(FilenameEdit1->text()).path();
    const QString name = QFileDialog::getOpenFileName(this, QString(), start, Translate("TextFileFilter"));
    // A cancelled dialog returns an empty name, and the field then keeps its text.
    if (!name.isEmpty())
        FilenameEdit1->setText(name);
}

void TSelectForm::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere on the page acts as the hidden default button: it starts the exercise.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Key events that a child widget ignores travel up to the page and arrive here. Returning
        // without the base call ends the event, so Enter does not go on to the page's parent.
        StartBtnClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}
