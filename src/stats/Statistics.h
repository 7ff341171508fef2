// TStatForm, the statistics window: the logged-on student's summary, his per-key speed and accuracy
// after the latest exercise as paged bar charts, his progress over time with a keyboard heat map,
// and the class report (CSV or PDF) for the teacher. Menu or Enter returns to the main menu.
#pragma once

#include "stats/StatFigures.h"
#include "ui/PageForm.h"

#include <QImage>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QLabel;
class QRadioButton;
class TTabbedPages;
class TBarChartView;
class TProgressChartView;
class THeatMapView;
class TTyButton;
class TTyCheckbox;
class TTyImage;
class TTyLanguage;

class TStatForm : public TPageForm {
    Q_OBJECT
public:
    static constexpr int kPageCount = 4;

    explicit TStatForm(QWidget* parent = nullptr);
    ~TStatForm() override;

    TTyCheckbox* TyCheckbox1 = nullptr; // "0" summary
    TTyCheckbox* TyCheckbox2 = nullptr; // "1" speed chart
    TTyCheckbox* TyCheckbox3 = nullptr; // "2" accuracy chart
    TTyCheckbox* TyCheckbox4 = nullptr; // "3" progress and heat map

    QLabel* Label1 = nullptr;  // the student's name
    QLabel* Label3 = nullptr;  // number of exercises
    QLabel* Label5 = nullptr;  // course title
    QLabel* Label7 = nullptr;  // total practice time
    QLabel* Label9 = nullptr;  // latest speed
    QLabel* Label11 = nullptr; // latest accuracy

    TBarChartView* DBChart1 = nullptr; // speed per key
    TBarChartView* DBChart2 = nullptr; // accuracy per key
    TTyButton* BtLeft = nullptr;
    TTyButton* BtRight = nullptr;
    TTyButton* TyButton4 = nullptr;
    TTyButton* TyButton5 = nullptr;

    TProgressChartView* ProgressChart = nullptr;
    THeatMapView* HeatMap = nullptr;
    QRadioButton* RadioHeatSpeed = nullptr;
    QRadioButton* RadioHeatErrors = nullptr;
    QLabel* HeatLow = nullptr; // legend ends
    QLabel* HeatHigh = nullptr;
    QLabel* HeatNote = nullptr; // no layout or no profile

    TTyButton* HelpBtn = nullptr;
    TTyButton* ReportBtn = nullptr;
    TTyButton* MenuBtn = nullptr;

    // The active page's name: "0" to "3".
    QString ActivePage() const { return ActivePage_; }

    // Page reached: the session report, then every figure read afresh.
    void FormShow();
    void TabClick(TTyCheckbox* tab);
    void HelpBtnClick();
    void MenuBtnClick();
    // Asks for a file and writes the class report as CSV or PDF (by the file's extension).
    void ReportBtnClick();
    // Writes the class report of the current student (or of his whole group in a shared
    // database) to `path`; false with a message shown when it cannot be written.
    bool ExportReport(const QString& path);
    // The students the class report covers, with their practices and profiles.
    std::vector<statfig::TReportStudent> ReportStudents();
    // The file name the report's dialog proposes.
    QString ProposedReportName(const QString& extension);

    // The page buttons of the two bar charts.
    void BtLeftClick();
    void BtRightClick();
    void TyButton4Click();
    void TyButton5Click();
    void SetHeatMode(statfig::THeatMode mode);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildTabs();
    void BuildSummary();
    void BuildChartPage(int page, TBarChartView*& chart, TTyButton*& left, TTyButton*& right,
                        const QString& unitName, const QString& unit);
    void BuildProgressPage();
    void BuildButtons();
    void ShowSummary();
    void UpdatePageButtons();
    // The progress chart and the heat map are read when their tab is first shown.
    void LoadProgress();
    void UpdateHeatMap();

    TTyImage* Background_ = nullptr;
    TTyLanguage* Language_ = nullptr;
    std::unique_ptr<TTabbedPages> Tabbed_;
    QString ActivePage_ = QStringLiteral("0");
    int Student_ = -1;
    bool ProgressLoaded_ = false;
    std::vector<TKeyFigures> Profile_;
    statfig::THeatMode HeatMode_ = statfig::THeatMode::Speed;
};
