/*
 * Builds and fills a window of four tabbed pages: a summary, two paged bar charts by key, and
 * progress over time with a keyboard heat map. The constructor creates the widgets, and every show
 * event runs FormShow, which refills them from the database through DM. ShowSummary has to run
 * before LoadProgress, because it sets the Student_ that LoadProgress queries with. The progress
 * page is read on demand, with ProgressLoaded_ telling whether Profile_ and the two views belong
 * to the current visit. The class report goes its own way: it queries the database again and
 * writes a file whose format follows from the extension.
 */
#include "stats/Statistics.h"

#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/SafeFormat.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "course/Scenario.h"
#include "lesson/KeybList.h"
#include "lesson/KeyboardLayout.h"
#include "resources/ArchiveLoaders.h"
#include "stats/ClassReport.h"
#include "stats/StatCharts.h"
#include "store/DataModule.h"
#include "ui/HousePalette.h"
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

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QSaveFile>

namespace {

constexpr int kTabWidth = 117;
constexpr int kTabsTop = 47;
// The white panel of "stat_bcg.bmp" and the page area inside it.
constexpr QRect kPageArea(52, 102, 696, 404);
constexpr int kButtonsTop = 541;

// The course's title: "#TITLE" of its scenario member; empty on any failure.
QString CourseTitle(int course) {
    // A negative number means that no course is set; the callers pass -1 for a null COURSE. Course
    // 0 is still looked up.
    if (course < 0)
        return QString();
    return cp1250::Decode(ReadScenarioHeader(ScenarioMemberName(course)).Title);
}

// Shows `text` whole in a one-line value label: in the label's own size when it fits, else in a smaller
// font, else over two lines, and cut with an ellipsis only past that (the whole text in the tip).
void SetFittedText(QLabel* label, const QString& text) {
    QFont font = PageFont(19, true);
    const int width = label->width();
    // The labels are reused at each refresh, so the wrapping and the tip left by an earlier,
    // longer text must go first.
    label->setWordWrap(false);
    label->setToolTip(QString());
    // Tries 19 px down to 14 px and stops at the first size that fits. In a label 360 px wide, a
    // text measuring 380 px at 19 px comes to about 360 at 18 and is shown there.
    for (int px = 19; px >= 14; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) {
            label->setFont(font);
            label->setText(text);
            return;
        }
    }
    font.setPixelSize(14);
    label->setFont(font);
    const QFontMetrics fm(font);
    // The height of 1000 only gives the measurement room to wrap freely; the real limit is the
    // comparison with the label's own height.
    if (fm.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, text).height() <= label->height()) {
        label->setWordWrap(true);
        label->setText(text);
        return;
    }
    label->setText(fm.elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
}

} // namespace

// The order matters: Tabbed_ must exist before the Build methods ask it for pages, and they must
// have set the chart and button members before these are connected or used by UpdatePageButtons.
TStatForm::TStatForm(QWidget* parent) : TPageForm(parent) {
    setObjectName(QStringLiteral("StatForm"));
    resize(800, 600);
    setStyleSheet(house::PageSheet());

    Background_ = SetPageBackground(QStringLiteral("stat_bcg.bmp"));

    Tabbed_ = std::make_unique<TTabbedPages>(this, kPageArea, kPageCount, QStringLiteral("Page%1"));

    BuildTabs();
    BuildSummary();
    BuildChartPage(1, DBChart1, BtLeft, BtRight, QStringLiteral("LabelCpm"), QStringLiteral("cpm"));
    BuildChartPage(2, DBChart2, TyButton4, TyButton5, QStringLiteral("LabelPercent"), QStringLiteral("%"));
    BuildProgressPage();
    BuildButtons();
    connect(BtLeft, &TTyButton::Click, this, &TStatForm::BtLeftClick);
    connect(BtRight, &TTyButton::Click, this, &TStatForm::BtRightClick);
    connect(TyButton4, &TTyButton::Click, this, &TStatForm::TyButton4Click);
    connect(TyButton5, &TTyButton::Click, this, &TStatForm::TyButton5Click);
    // The arrow buttons only tell a chart to turn its page. Their enabled state is worked out from
    // the chart's Drawn signal, so it also follows when new points are drawn.
    connect(DBChart1, &TBarChartView::Drawn, this, &TStatForm::UpdatePageButtons);
    connect(DBChart2, &TBarChartView::Drawn, this, &TStatForm::UpdatePageButtons);

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("StatForm");
    // These names refer to labels that BuildSummary and BuildChartPage create, so the list is
    // applied after them. LabelPercent is left out, as its "%" needs no translation.
    Language_->Properties = QStringList{
        QStringLiteral("LabelStudent.Caption"), QStringLiteral("LabelExNumber.Caption"),
        QStringLiteral("LabelCourse.Caption"),  QStringLiteral("LabelExTime.Caption"),
        QStringLiteral("LabelSpeed.Caption"),   QStringLiteral("LabelCorrect.Caption"),
        QStringLiteral("LabelCpm.Caption"),
    };
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();

    // The form itself takes the focus, from FormShow as well as by Tab or click, so that
    // keyPressEvent can receive Enter.
    setFocusPolicy(Qt::StrongFocus);
    // Creation shows page "0".
    TabClick(TyCheckbox1);
    UpdatePageButtons();
}

TStatForm::~TStatForm() = default;

void TStatForm::BuildTabs() {
    Tabbed_->AddTabs(this,
                     {{"TyCheckbox1", "BtpKurs", 40, kTabWidth},
                      {"TyCheckbox2", "BtpSpeed", -1, kTabWidth},
                      {"TyCheckbox3", "BtpCorr", -1, kTabWidth},
                      {"TyCheckbox4", "BtpProgress", -1, kTabWidth}},
                     kTabsTop, InterfaceArchive(), [this](TTyCheckbox* tab) { TabClick(tab); });
    // A tab's position is also its page number. TabClick turns that number into ActivePage_, and
    // FormShow and the help file name depend on it, so reordering the tabs means changing those
    // too.
    TyCheckbox1 = Tabbed_->Tab(0);
    TyCheckbox2 = Tabbed_->Tab(1);
    TyCheckbox3 = Tabbed_->Tab(2);
    TyCheckbox4 = Tabbed_->Tab(3);
}

void TStatForm::BuildSummary() {
    QWidget* p = Tabbed_->Page(0);
    // One row of the summary: the caption label's name and first text, the value label's name, and
    // the member that is to receive the value label.
    struct TRow {
        const char* Caption;
        const char* CaptionText;
        const char* Value;
        QLabel** Target;
    };
    // The order here is the order on the page. The Polish captions are starting texts; the
    // constructor lists the same six labels for translation. The loop below counts to 6, so a new
    // row needs that bound changed as well.
    const TRow rows[] = {
        {"LabelStudent", "zalogowany aktualnie uczeń:", "Label1", &Label1},
        {"LabelExNumber", "ilość wykonanych ćwiczeń:", "Label3", &Label3},
        {"LabelCourse", "realizowany kurs:", "Label5", &Label5},
        {"LabelExTime", "łączny czas ćwiczeń:", "Label7", &Label7},
        {"LabelSpeed", "aktualna szybkość pisania:", "Label9", &Label9},
        {"LabelCorrect", "aktualna poprawność pisania:", "Label11", &Label11},
    };
    // Two small pictures frame the rows: a stylised key on the left, a rising bar chart on the right.
    auto* deco = new QLabel(p);
    deco->setObjectName(QStringLiteral("Image1"));
    // The picture covers the whole page and is created before the row labels, so these are stacked
    // above it.
    deco->setGeometry(0, 0, 696, 404);
    {
        QImage img(696, 404, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient bars(0, 300, 0, 390);
        bars.setColorAt(0, house::Tint(house::kChartBlue, 60));
        bars.setColorAt(1, house::Tint(house::kChartBlue, 20));
        g.setPen(Qt::NoPen);
        g.setBrush(bars);
        // The bars stand on a common base at y = 392, 26 px apart and 18 px wide. The last one is
        // 72 high, so its top is at 320.
        const int heights[] = {22, 34, 30, 48, 58, 72};
        for (int i = 0; i < 6; ++i)
            g.drawRoundedRect(QRectF(520 + i * 26, 392 - heights[i], 18, heights[i]), 3, 3);
        // The key is two overlapping shapes: the base ends at y = 388 and the cap at 380, which
        // leaves an 8 px edge showing below the cap.
        g.setBrush(house::Tint(house::kOrange, 50));
        g.drawRoundedRect(QRectF(14, 330, 58, 58), 10, 10);
        g.setBrush(house::Tint(house::kOrange, 70));
        g.drawRoundedRect(QRectF(14, 326, 58, 54), 10, 10);
        g.setFont(PageFont(30, true));
        g.setPen(house::Tint(Qt::white, 200));
        g.drawText(QRectF(14, 326, 58, 54), Qt::AlignCenter, QStringLiteral("T"));
        g.end();
        deco->setPixmap(QPixmap::fromImage(img));
    }
    // Row i starts at 30 + 48 * i, so the sixth starts at 270 and ends at 306, just above the
    // tallest bar and the key.
    constexpr int top = 30, step = 48, height = 36;
    for (int i = 0; i < 6; ++i) {
        MakePageLabel(p, QString::fromLatin1(rows[i].Caption), QString::fromUtf8(rows[i].CaptionText),
                      QRect(10, top + i * step, 300, height), Qt::AlignRight, PageFont(16), house::kInkSoft,
                      TInk::OwnSheet);
        *rows[i].Target = MakePageLabel(p, QString::fromLatin1(rows[i].Value), QString(),
                                        QRect(326, top + i * step, 360, height), Qt::AlignLeft,
                                        PageFont(19, true), house::kInk, TInk::OwnSheet);
    }
}

// Serves both bar chart pages. The pointers are passed by reference so that the form's own members
// are filled in; page 1 gets the first set of object names, and another page gets the second.
void TStatForm::BuildChartPage(int page, TBarChartView*& chart, TTyButton*& left, TTyButton*& right,
                               const QString& unitName, const QString& unit) {
    QWidget* p = Tabbed_->Page(page);
    chart = new TBarChartView(p);
    chart->setObjectName(page == 1 ? QStringLiteral("DBChart1") : QStringLiteral("DBChart2"));
    chart->setGeometry(0, 22, 696, 340);
    MakePageLabel(p, unitName, unit, QRect(4, 0, 200, 20), Qt::AlignLeft, PageFont(13, true), house::kInk,
                  TInk::OwnSheet);
    // Both arrows are placed from the right edge of the 696 px page: the left one covers 620 to
    // 652 and the right one 658 to 690, with 6 px between them.
    left = MakeSkinButton(p, page == 1 ? QStringLiteral("BtLeft") : QStringLiteral("TyButton4"),
                          QStringLiteral("btsmLeft"), QRect(696 - 76, 368, 32, 32), InterfaceArchive(),
                          TButtonFaces::WithDisabled);
    right = MakeSkinButton(p, page == 1 ? QStringLiteral("BtRight") : QStringLiteral("TyButton5"),
                           QStringLiteral("btsmRight"), QRect(696 - 38, 368, 32, 32), InterfaceArchive(),
                           TButtonFaces::WithDisabled);
}

void TStatForm::BuildProgressPage() {
    QWidget* p = Tabbed_->Page(3);
    ProgressChart = new TProgressChartView(p);
    ProgressChart->setObjectName(QStringLiteral("ProgressChart"));
    ProgressChart->setGeometry(0, 0, 696, 214);

    HeatMap = new THeatMapView(p);
    HeatMap->setObjectName(QStringLiteral("HeatMap"));
    HeatMap->setGeometry(0, 220, 520, 184);

    MakePageLabel(p, QStringLiteral("LabelHeat"), Translate("StatHeatTitle"), QRect(530, 222, 166, 22),
                  Qt::AlignLeft, PageFont(14, true), house::kHeading, TInk::OwnSheet);
    RadioHeatSpeed = new QRadioButton(Translate("StatHeatSpeed"), p);
    RadioHeatSpeed->setObjectName(QStringLiteral("RadioHeatSpeed"));
    RadioHeatSpeed->setGeometry(532, 248, 164, 22);
    // Checked before the signals are connected, so SetHeatMode is not called during construction.
    // The choice must agree with the initial value of HeatMode_, which is Speed.
    RadioHeatSpeed->setChecked(true);
    RadioHeatErrors = new QRadioButton(Translate("StatHeatErrors"), p);
    RadioHeatErrors->setObjectName(QStringLiteral("RadioHeatErrors"));
    RadioHeatErrors->setGeometry(532, 272, 164, 22);
    auto* group = new QButtonGroup(p);
    group->addButton(RadioHeatSpeed);
    group->addButton(RadioHeatErrors);
    // Changing the choice emits toggled from both radio buttons, one going off and one going on.
    // Acting only on the one going on redraws the map once.
    connect(RadioHeatSpeed, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetHeatMode(statfig::THeatMode::Speed);
    });
    connect(RadioHeatErrors, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetHeatMode(statfig::THeatMode::Errors);
    });

    // The legend: the tint from good to bad with the two ends' values.
    auto* legend = new QLabel(p);
    legend->setObjectName(QStringLiteral("HeatLegend"));
    legend->setGeometry(532, 304, 156, 14);
    {
        QImage bar(156, 14, QImage::Format_ARGB32);
        bar.fill(Qt::white);
        for (int x = 0; x < bar.width(); ++x) {
            // Dividing by width - 1 makes the bar cover the full range: x = 0 gives 0, the good
            // end, and x = 155 gives exactly 1, the bad end.
            const QColor tint = QColor::fromRgba(statfig::HeatColour(double(x) / (bar.width() - 1)));
            QColor c(tint.red(), tint.green(), tint.blue());
            const double a = tint.alphaF();
            // Lays the translucent tint over white, since the bar is drawn opaque: a channel of 0
            // at alpha 0.4 becomes 0 * 0.4 + 0.6 = 0.6.
            c.setRgbF(c.redF() * a + (1 - a), c.greenF() * a + (1 - a), c.blueF() * a + (1 - a));
            for (int y = 0; y < bar.height(); ++y)
                bar.setPixelColor(x, y, c);
        }
        QPainter g(&bar);
        g.setPen(house::kRule);
        g.drawRect(0, 0, bar.width() - 1, bar.height() - 1);
        g.end();
        legend->setPixmap(QPixmap::fromImage(bar));
    }
    HeatLow = MakePageLabel(p, QStringLiteral("HeatLow"), QString(), QRect(530, 322, 80, 16), Qt::AlignLeft,
                            PageFont(11), house::kInkSoft, TInk::OwnSheet);
    HeatHigh = MakePageLabel(p, QStringLiteral("HeatHigh"), QString(), QRect(612, 322, 80, 16),
                             Qt::AlignRight, PageFont(11), house::kInkSoft, TInk::OwnSheet);
    HeatLow->setWordWrap(true);
    HeatHigh->setWordWrap(true);
    // Three lines of the note, down to the page's bottom edge (404).
    HeatNote = MakePageLabel(p, QStringLiteral("HeatNote"), QString(), QRect(530, 356, 166, 48),
                             Qt::AlignLeft | Qt::AlignTop, PageFont(11), house::kInkSoft, TInk::OwnSheet);
    HeatNote->setWordWrap(true);
}

void TStatForm::BuildButtons() {
    // These buttons are children of the form and not of a page, so they stay in view whichever tab
    // is chosen.
    HelpBtn = MakeSkinButton(this, QStringLiteral("HelpBtn"), QStringLiteral("BtnHelp"),
                             QRect(40, kButtonsTop, 150, 38), InterfaceArchive());
    ReportBtn = MakeSkinButton(this, QStringLiteral("ReportBtn"), QStringLiteral("BtnReport"),
                               QRect(425, kButtonsTop, 150, 38), InterfaceArchive());
    ReportBtn->setToolTip(Translate("StatReportHint"));
    MenuBtn = MakeSkinButton(this, QStringLiteral("MenuBtn"), QStringLiteral("BtnMenu"),
                             QRect(610, kButtonsTop, 150, 38), InterfaceArchive());
    connect(HelpBtn, &TTyButton::Click, this, &TStatForm::HelpBtnClick);
    connect(ReportBtn, &TTyButton::Click, this, &TStatForm::ReportBtnClick);
    connect(MenuBtn, &TTyButton::Click, this, &TStatForm::MenuBtnClick);
}

void TStatForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
}

// Clearing ProgressLoaded_ marks the progress page as stale. It is read again at once if it is the
// active page, otherwise when TabClick next opens it.
void TStatForm::FormShow() {
    UpdateSession(Translate("results"));
    ProgressLoaded_ = false;
    ShowSummary();
    if (ActivePage_ == QLatin1String("3"))
        LoadProgress();
    // FormShow is public and may be called while the form is hidden; the focus is then left where
    // it is.
    if (isVisible())
        setFocus();
}

// Each value is reset before it is read, so an empty table or a failed query leaves blanks and not
// the figures of the previous student.
void TStatForm::ShowSummary() {
    Student_ = -1;
    int course = -1;
    Label1->clear();
    if (DM && DM->TbStudent.Active() && !DM->TbStudent.IsEmpty()) {
        const TRecord& student = DM->TbStudent.Current();
        Student_ = student.AsInteger(QStringLiteral("ID_STUDENT"));
        // A null COURSE is kept apart from course 0 by turning it into -1, for which CourseTitle
        // gives an empty text.
        course = student.IsNull(QStringLiteral("COURSE")) ? -1 : student.AsInteger(QStringLiteral("COURSE"));
        SetFittedText(Label1, student.AsText(QStringLiteral("NAME")));
    }
    SetFittedText(Label5, CourseTitle(course));

    Label3->clear();
    Label7->clear();
    // Stays at -1 until a latest result has been read. The blocks below test practice > 0, so this
    // one variable decides whether totals, latest figures and bars appear.
    int practice = -1;
    double cpm = 0, accuracy = 0;
    try {
        if (DM && DM->TbResults.Active() && !DM->TbResults.IsEmpty()) {
            const TRecord& results = DM->TbResults.Current();
            practice = results.AsInteger(QStringLiteral("ID_PRACTICE"));
            cpm = results.AsFloat(QStringLiteral("CPM"));
            accuracy = results.AsFloat(QStringLiteral("ACCURACY"));
        }
    } catch (const EDBError&) {
        // The exception may come after the number was already read. Resetting it discards the
        // whole result, so speed and accuracy are not shown half read.
        practice = -1;
    }
    if (practice > 0) {
        // The totals have their own try block, so a failure here still lets the latest speed and
        // accuracy appear below.
        try {
            const TPracticeTotals totals = DM->PracticeTotals(Student_);
            Label3->setText(QString::number(totals.Count));
            Label7->setText(statfig::TotalTime(totals.Duration));
        } catch (const EDBError&) {
            // the labels stay as they are
        }
    }
    Label9->clear();
    Label11->clear();
    if (practice > 0) {
        Label9->setText(SpeedText(cpm));
        Label11->setText(SafeFormat(QStringLiteral("%.2f %%"), {accuracy}));
    }

    std::vector<TBarChartView::TPoint> speed, acc;
    if (practice > 0) {
        try {
            for (const TKeyFigures& k : DM->ProfileKeys(practice)) {
                // The two charts get the same keys in the same order, each bar labelled with the
                // key's number.
                speed.push_back({QString::number(k.Key), k.Cpm});
                acc.push_back({QString::number(k.Key), k.Acc});
            }
        } catch (const EDBError&) {
            speed.clear();
            acc.clear();
        }
    }
    // Set even when the lists are empty, which removes the bars of an earlier student.
    DBChart1->SetPoints(std::move(speed));
    DBChart2->SetPoints(std::move(acc));
}

// Refreshes the arrows of both charts at every call, so it does not matter which chart sent the
// signal.
void TStatForm::UpdatePageButtons() {
    BtLeft->setEnabled(statfig::LeftEnabled(DBChart1->Page()));
    BtRight->setEnabled(statfig::RightEnabled(DBChart1->Page(), DBChart1->Pages()));
    TyButton4->setEnabled(statfig::LeftEnabled(DBChart2->Page()));
    TyButton5->setEnabled(statfig::RightEnabled(DBChart2->Page(), DBChart2->Pages()));
}

void TStatForm::BtLeftClick() {
    DBChart1->PriorPage();
}
void TStatForm::BtRightClick() {
    DBChart1->NextPage();
}
void TStatForm::TyButton4Click() {
    DBChart2->PriorPage();
}
void TStatForm::TyButton5Click() {
    DBChart2->NextPage();
}

void TStatForm::TabClick(TTyCheckbox* tab) {
    ActivePage_ = QString::number(Tabbed_->Show(tab));
    // The constructor also calls TabClick, when the form is not yet visible; the check keeps the
    // database from being read then. FormShow does the loading for a page 3 that was chosen while
    // hidden.
    if (tab->Tag() == 3 && !ProgressLoaded_ && isVisible())
        LoadProgress();
}

void TStatForm::LoadProgress() {
    // Set before the queries, so a failed read is not repeated at each click on the tab. The next
    // FormShow clears it and so allows another attempt.
    ProgressLoaded_ = true;
    std::vector<TDM::TPracticePoint> history;
    Profile_.clear();
    if (DM && Student_ >= 0) {
        try {
            history = DM->PracticeHistory(Student_);
            Profile_ = DM->LatestProfile(Student_);
        } catch (const EDBError&) {
            // If either query fails, both results are dropped, so the chart and the map do not
            // come from a partial read.
            history.clear();
            Profile_.clear();
        }
    }
    ProgressChart->SetProgress(statfig::BuildProgress(history));
    UpdateHeatMap();
}

void TStatForm::SetHeatMode(statfig::THeatMode mode) {
    // The mode is kept even when nothing is loaded yet; LoadProgress then draws the map with it.
    HeatMode_ = mode;
    if (ProgressLoaded_)
        UpdateHeatMap();
}

// Redraws from Profile_ and HeatMode_ without querying the database, so switching the mode is
// cheap there. The keyboard layout, however, is loaded again at each call, which picks up a
// changed keyboard option.
void TStatForm::UpdateHeatMap() {
    HeatLow->clear();
    HeatHigh->clear();
    HeatNote->clear();
    TKeyboardLayout layout;
    const int index = PrgReg ? PrgReg->Read(OptKeys::Keyboard) : OptKeys::Keyboard.Default;
    bool loaded = false;
    if (KeybList && KeybList->ValidIndex(index)) {
        try {
            loaded = KeybList->Load(layout, index, false);
        } catch (const EKeyboardError&) {
            // If loading fails after the picture was already set, the map is still drawn with
            // whatever keys the layout has by then.
            loaded = !layout.Picture.isNull();
        }
    }
    if (!loaded || layout.Picture.isNull()) {
        // An empty picture replaces the previous map, so the note does not stand beside an
        // outdated keyboard.
        HeatMap->SetPicture(QImage());
        HeatNote->setText(Translate("StatHeatNoLayout"));
        return;
    }
    // The result runs parallel to layout.Keys: entry k is the heat of key k, and the loop below
    // relies on that when it takes the rectangles.
    const auto heat = statfig::KeyHeat(int(layout.Keys.size()), layout.FirstKeys(), Profile_, HeatMode_);
    const statfig::THeatScale scale = statfig::HeatScale(heat, HeatMode_);
    // The picture is brought to 32-bit colour because blended tints need colours that a palette
    // image may not have.
    QImage picture = layout.Picture.convertToFormat(QImage::Format_RGB32);
    bool any = false;
    for (size_t k = 0; k < heat.size(); ++k) {
        // Keys without figures keep their plain look and so differ from keys with a good value.
        if (!heat[k].HasData)
            continue;
        any = true;
        const uint32_t colour = statfig::HeatColour(statfig::HeatBadness(heat[k].Value, scale, HeatMode_));
        const TKeyDef& key = layout.Keys[k];
        // A key may consist of several rectangles, and RectCount tells how many entries of Rects
        // are in use.
        for (int r = 0; r < key.RectCount; ++r)
            BlendRect(picture, key.Rects[size_t(r)], colour);
    }
    HeatMap->SetPicture(picture);
    if (!any) {
        HeatNote->setText(Translate("StatHeatNoData"));
        return;
    }
    // The left end of the bar is the good one. For speed that is the highest value, so High goes
    // under HeatLow and Low under HeatHigh; for errors the good end is 0 % and the highest rate
    // goes to the right.
    if (HeatMode_ == statfig::THeatMode::Speed) {
        // On one line each under the ends of the bar, smaller when a long unit needs it.
        FitWrappedText(HeatLow, SpeedText(scale.High, 0), 8);
        FitWrappedText(HeatHigh, SpeedText(scale.Low, 0), 8);
    } else {
        FitWrappedText(HeatLow, QStringLiteral("0 %"), 8);
        FitWrappedText(HeatHigh, SafeFormat(QStringLiteral("%.1f %%"), {scale.High}), 8);
    }
    HeatNote->setText(Translate("StatHeatNote"));
}

void TStatForm::HelpBtnClick() {
    // Each tab has its own help page: with the accuracy chart open, ActivePage_ is "2" and the
    // name becomes help_stat_2.htm.
    ShowPopUpHelp(QStringLiteral("help\\help_stat_%1.htm").arg(ActivePage_));
}

void TStatForm::MenuBtnClick() {
    CloseToMainMenu();
}

void TStatForm::keyPressEvent(QKeyEvent* event) {
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both
    // are tested.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        MenuBtnClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Class report

std::vector<statfig::TReportStudent> TStatForm::ReportStudents() {
    // Returns an empty list when no student is current. Database errors are not caught here; they
    // pass to the caller, and ExportReport turns them into a message.
    std::vector<statfig::TReportStudent> out;
    if (!DM || !DM->TbStudent.Active() || DM->TbStudent.IsEmpty())
        return out;
    const TRecord& current = DM->TbStudent.Current();
    std::vector<TDM::TStudentRow> students;
    const int group = current.AsInteger(QStringLiteral("ID_GROUP"));
    // A local database gives a report on the current student alone, built from the record at hand;
    // a shared one gives everybody in his group.
    if (DM->DBLocal) {
        students.push_back(
            {current.AsInteger(QStringLiteral("ID_STUDENT")), group, current.AsText(QStringLiteral("NAME")),
             current.IsNull(QStringLiteral("COURSE")) ? -1 : current.AsInteger(QStringLiteral("COURSE"))});
    } else {
        students = DM->GroupStudents(group);
    }
    // Makes two further queries for each student, so a group of 30 costs 60.
    for (const TDM::TStudentRow& s : students)
        out.push_back({s, DM->PracticeRecords(s.Student), DM->LatestProfile(s.Student)});
    return out;
}

QString TStatForm::ProposedReportName(const QString& extension) {
    QString group;
    if (DM && DM->TbStudent.Active() && !DM->TbStudent.IsEmpty()) {
        const TRecord& current = DM->TbStudent.Current();
        // In a local database the student's own name takes the place of the group name. Without a
        // current student the name stays empty, and ReportFileName also receives a word for that
        // case.
        group = DM->DBLocal ? current.AsText(QStringLiteral("NAME"))
                            : DM->GroupName(current.AsInteger(QStringLiteral("ID_GROUP")));
    }
    return statfig::ReportFileName(group, Clock().Now().date(), extension, Translate("StatReportFileWord"),
                                   Translate("StatReportFileNoGroup"));
}

void TStatForm::ReportBtnClick() {
    QString name;
    try {
        name = ProposedReportName(QStringLiteral("pdf"));
    } catch (const EDBError&) {
        // A database error costs only the group part of the proposed name; the dialog still opens.
        name = statfig::ReportFileName(QString(), Clock().Now().date(), QStringLiteral("pdf"),
                                       Translate("StatReportFileWord"), Translate("StatReportFileNoGroup"));
    }
    const QString pdf = Translate("StatReportPdfFilter"), csv = Translate("StatReportCsvFilter");
    // Passed by address to the dialog, which writes back the filter the user chose; it is needed
    // below when the name has no known extension.
    QString filter = pdf;
    QString path =
        QFileDialog::getSaveFileName(this, Translate("StatReportSaveTitle"), QDir::home().filePath(name),
                                     pdf + QStringLiteral(";;") + csv, &filter);
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A name ending in neither pdf nor csv gets the extension of the chosen filter: "class"
    // becomes "class.csv" under the CSV filter, and "class.txt" becomes "class.txt.pdf" under the
    // PDF one. "class.PDF" stays as it is, since the suffix is compared in lower case.
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("csv"))
        path += filter == csv ? QStringLiteral(".csv") : QStringLiteral(".pdf");
    ExportReport(path);
}

bool TStatForm::ExportReport(const QString& path) {
    QString error;
    bool ok = false;
    try {
        const std::vector<statfig::TReportStudent> students = ReportStudents();
        if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
            // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
            // failed export leaves an existing report untouched.
            QSaveFile file(path);
            // The steps stop at the first failure. A write returns the number of bytes or -1, so
            // zero bytes still count as success.
            ok = file.open(QIODevice::WriteOnly) && file.write(statfig::ClassReportCsv(students)) >= 0 &&
                 file.commit();
            if (!ok)
                error = file.errorString();
        } else {
            TReportHeading heading;
            heading.Day = Clock().Now().date();
            // The students all come from one group, so the first one supplies its name. A local
            // database leaves the heading without a group.
            if (DM && !DM->DBLocal && !students.empty())
                heading.Group = DM->GroupName(students.front().Student.Group);
            for (const statfig::TReportStudent& s : students) {
                // Each student adds exactly one line, even an empty one, so heading.Courses keeps
                // the same order and length as students.
                QString line = CourseTitle(s.Student.Course);
                if (s.Student.Course >= 0 && DM) {
                    const std::optional<TDM::TCoursePosition> pos =
                        DM->CoursePosition(s.Student.Student, s.Student.Course);
                    // With a known position the line is built from the title and the lesson; a
                    // course without a readable title is given by its number. Without a position
                    // the plain title stays.
                    if (pos)
                        line = TranslateFormat(
                            QStringLiteral("StatReportCourseLine"),
                            {line.isEmpty() ? QString::number(s.Student.Course) : line, pos->Lesson});
                }
                heading.Courses << line;
            }
            ok = WriteClassReportPdf(path, students, heading, &error);
        }
    } catch (const EDBError& e) {
        // An exception from any of the queries above ends here, so database and file errors share
        // the one message below.
        error = QString::fromStdString(e.what());
        ok = false;
    }
    if (!ok)
        ShowMessageDialog(TranslateFormat(QStringLiteral("StatReportNotSaved"), {path, error}),
                          TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return ok;
}
