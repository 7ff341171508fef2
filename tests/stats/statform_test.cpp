// The statistics window over a real database: the summary of a student who never typed and of one
// who did, the paged per-key charts and their labels, Enter as Menu, the progress chart and heat
// map of the fourth tab, and the class report written as CSV and PDF.
#include "common/Cp1250.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "course/Scenario.h"
#include "lesson/KeybList.h"
#include "resources/ZLIBArchive.h"
#include "stats/ExerciseSave.h"
#include "stats/StatCharts.h"
#include "stats/Statistics.h"
#include "store/DataModule.h"
#include "support/PageTest.h"
#include "support/RawSql.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class StatFormTest : public TPageTest {
protected:
    void SetUp() override {
        TPageTest::SetUp();
        if (HasFatalFailure())
            return;
        Layouts = std::make_unique<TKeybList>(ProgramDir() + QStringLiteral("/keyboards.zlb"));
        KeybList = Layouts.get();
    }
    void TearDown() override {
        KeybList = nullptr;
        Layouts.reset();
        TPageTest::TearDown();
    }

    // One exercise over `keys`, each typed three times at 300 cpm, the first wrong once.
    void Type(const std::vector<unsigned char>& keys) {
        TStatList list(1, 1, "Opis", "l_01.txt", "Lekcja");
        list.AddKey('a', 'a', 1000); // never counted
        for (int round = 0; round < 3; ++round)
            for (unsigned char k : keys)
                list.AddKey(k, round == 0 && k == keys.front() ? 'x' : k, 200);
        ASSERT_TRUE(SaveResults(list, *Db.Dm));
    }

    // One exercise over `keys`, key i typed three times with its own interval (a speed of its own)
    // and wrong once when `wrong` says so.
    void TypeSpread(const std::vector<unsigned char>& keys, const std::function<bool(int)>& wrong) {
        TStatList list(1, 1, "Opis", "l_01.txt", "Lekcja");
        list.AddKey('a', 'a', 1000); // never counted
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < int(keys.size()); ++i)
                list.AddKey(keys[size_t(i)], round == 0 && wrong(i) ? 'x' : keys[size_t(i)], 120 + 20 * i);
        ASSERT_TRUE(SaveResults(list, *Db.Dm));
    }

    std::unique_ptr<TStatForm> ShowPage() {
        auto page = std::make_unique<TStatForm>(Context);
        page->show();
        return page;
    }

    std::unique_ptr<TKeybList> Layouts;
};

} // namespace

TEST_F(StatFormTest, NeverTypedShowsTheNameAndNothingElse) {
    auto page = ShowPage();
    ASSERT_EQ(Sessions.size(), 1u);
    EXPECT_EQ(Sessions[0], QString::fromUtf8("wyniki ćwiczenia||"));
    EXPECT_EQ(page->ActivePage(), QStringLiteral("0"));
    EXPECT_TRUE(page->TyCheckbox1->Checked());
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Ala"));
    for (QLabel* l : {page->Label3, page->Label5, page->Label7, page->Label9, page->Label11})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_EQ(page->DBChart1->PointCount(), 0);
    EXPECT_EQ(page->DBChart2->PointCount(), 0);
    for (TTyButton* b : {page->BtLeft, page->BtRight, page->TyButton4, page->TyButton5})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Captions from the window's section of the caption file.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("LabelExTime"))->text(),
              QString::fromUtf8("łączny czas ćwiczeń:"));

    // The fourth tab: no progress yet, the keyboard without tints.
    QTest::mouseClick(page->TyCheckbox4, Qt::LeftButton);
    EXPECT_EQ(page->ActivePage(), QStringLiteral("3"));
    EXPECT_EQ(page->ProgressChart->PointCount(), 0);
    EXPECT_FALSE(page->HeatMap->Picture().isNull());
    EXPECT_EQ(page->HeatNote->text(), Translate("StatHeatNoData"));
}

TEST_F(StatFormTest, TwentyKeysGiveTwoPagesWithLabelsMarksAndButtons) {
    // Enter, space, the end-of-line marker and 17 letters: 20 keys in code order.
    std::vector<unsigned char> keys{13, 32, 182};
    for (unsigned char c = 'a'; c < 'a' + 17; ++c)
        keys.push_back(c);
    Type(keys);
    auto page = ShowPage();
    EXPECT_EQ(page->Label3->text(), QStringLiteral("1"));
    EXPECT_EQ(page->Label9->text(), QStringLiteral("300.00 zn./min"));
    EXPECT_EQ(page->Label11->text(), QStringLiteral("98.36 %")); // 60 of 61 judged keystrokes right
    EXPECT_TRUE(page->Label5->text().isEmpty());                 // COURSE -1

    TBarChartView* speed = page->DBChart1;
    ASSERT_EQ(speed->PointCount(), 20);
    EXPECT_EQ(speed->Pages(), 2);
    EXPECT_EQ(speed->AxisLabels().size(), 15);
    EXPECT_EQ(speed->AxisLabels()[0], QStringLiteral("Enter"));
    EXPECT_EQ(speed->AxisLabels()[1], QStringLiteral("spacja"));
    EXPECT_EQ(speed->AxisLabels()[2], QStringLiteral("a"));
    EXPECT_EQ(speed->Marks()[2], QStringLiteral("300"));
    EXPECT_FALSE(page->BtLeft->isEnabled());
    EXPECT_TRUE(page->BtRight->isEnabled());

    QTest::mouseClick(page->TyCheckbox2, Qt::LeftButton);
    EXPECT_EQ(page->ActivePage(), QStringLiteral("1"));
    QTest::mouseClick(page->BtRight, Qt::LeftButton);
    EXPECT_EQ(speed->Page(), 2);
    ASSERT_EQ(speed->AxisLabels().size(), 5);
    EXPECT_EQ(speed->AxisLabels().back(), QString::fromUtf8("¶")); // 182 sorts last
    EXPECT_TRUE(page->BtLeft->isEnabled());
    EXPECT_FALSE(page->BtRight->isEnabled());
    QTest::mouseClick(page->BtLeft, Qt::LeftButton);
    EXPECT_EQ(speed->Page(), 1);

    // The accuracy chart pages on its own.
    EXPECT_EQ(page->DBChart2->Page(), 1);
    EXPECT_FALSE(page->TyButton4->isEnabled());
    EXPECT_TRUE(page->TyButton5->isEnabled());
    EXPECT_EQ(page->DBChart2->PageValues()[2], 100.0);

    if (const QString shots = qEnvironmentVariable("STAT_SHOTS_DIR"); !shots.isEmpty())
        page->grab().save(shots + QStringLiteral("/stat_speed_page.png"));

    // Enter is the menu button: the page closes and the main menu is shown.
    QPointer<TStatForm> watched = page.release();
    QTest::keyClick(watched.data(), Qt::Key_Return);
    EXPECT_EQ(Menus, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

// What the student sees of both per-key charts, read from the pixels of the page: every bar of a
// 15-key page stands where its value maps on the value axis, a value mark above it and its key's
// label under its slot. An axis whose range collapses puts every bar into one corner.
TEST_F(StatFormTest, PerKeyChartsDrawEveryBarWhereItsValueMaps) {
    std::vector<unsigned char> keys;
    for (unsigned char c = 'a'; c < 'a' + 15; ++c)
        keys.push_back(c);
    TypeSpread(keys, [](int i) { return i % 3 == 0; });
    auto page = ShowPage();
    const auto isBar = [](QRgb c) {
        return std::abs(qRed(c) - 0x70) <= 0x30 && qGreen(c) <= 0x30 && std::abs(qBlue(c) - 0x38) <= 0x20;
    };
    const auto isDark = [](QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; };
    const auto isMark = [](QRgb c) {
        return qRed(c) > 0xf0 && qGreen(c) > 0xf0 && qBlue(c) > 0xd0 && qBlue(c) < 0xf0;
    };
    const struct {
        TTyCheckbox* Tab;
        TBarChartView* Chart;
    } charts[] = {{page->TyCheckbox2, page->DBChart1}, {page->TyCheckbox3, page->DBChart2}};
    for (const auto& c : charts) {
        SCOPED_TRACE(c.Chart->objectName().toStdString());
        QTest::mouseClick(c.Tab, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* view = c.Chart->findChild<QChartView*>();
        ASSERT_NE(view, nullptr) << "no chart drawn: the charts module is missing";
        ASSERT_TRUE(view->isVisible());
        const QRectF plot = view->chart()->plotArea();
        const auto* axis = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(axis, nullptr);
        ASSERT_GT(plot.width(), 300);
        ASSERT_GT(plot.height(), 150);
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::vector<double> values = c.Chart->PageValues();
        ASSERT_EQ(values.size(), 15u);
        const double slot = plot.width() / 15;
        for (int i = 0; i < 15; ++i) {
            SCOPED_TRACE(i);
            const int x = int(plot.left() + (i + 0.5) * slot);
            const double expected = plot.bottom() - (values[size_t(i)] - axis->min()) /
                                                        (axis->max() - axis->min()) * plot.height();
            int top = -1;
            for (int y = int(plot.top()); y <= int(plot.bottom()); ++y)
                if (isBar(shot.pixel(x, y))) {
                    top = y;
                    break;
                }
            ASSERT_GE(top, 0) << "no bar in its slot";
            EXPECT_NEAR(top, expected, 2.0);
            // The bar runs down to the axis.
            EXPECT_TRUE(isBar(shot.pixel(x, int(plot.bottom()) - 2)));
            bool mark = false;
            for (int y = std::max(0, top - 24); y < top && !mark; ++y)
                mark = isMark(shot.pixel(x, y));
            EXPECT_TRUE(mark) << "no value mark above the bar";
            int ink = 0;
            for (int y = int(plot.bottom()) + 7; y < std::min(shot.height(), int(plot.bottom()) + 26); ++y)
                for (int dx = int(-slot / 2) + 2; dx < int(slot / 2) - 2; ++dx)
                    ink += isDark(shot.pixel(x + dx, y)) ? 1 : 0;
            EXPECT_GE(ink, 4) << "no key label under the slot";
        }
        if (const QString shots = qEnvironmentVariable("STAT_SHOTS_DIR"); !shots.isEmpty())
            page->grab().save(shots + QStringLiteral("/stat_chart_%1.png").arg(c.Chart->objectName()));
    }
}

TEST_F(StatFormTest, TotalTimeOfAllExercisesAndAnUnknownCourse) {
    Type({'a', 's', 'd'});
    // A second practice brings the total to 3725 s.
    double first = 0;
    {
        const TPracticeTotals t = Db.Dm->PracticeTotals(Db.Student);
        first = t.Duration;
    }
    TRecord extra = TRawSql{*Db.Dm}.Practice().NewRecord();
    extra.SetFloat("DURATION", 3725 - first);
    extra.SetDate("DATE", QDate(2026, 3, 4));
    TRawSql{*Db.Dm}.Practice().Append(extra);
    // A course number with no scenario member leaves the course line empty.
    TRecord student = TRawSql{*Db.Dm}.Student().Current();
    student.SetInteger("COURSE", 3);
    TRawSql{*Db.Dm}.Student().Post(student);
    TRawSql{*Db.Dm}.Student().Refresh();

    auto page = ShowPage();
    EXPECT_EQ(page->Label3->text(), QStringLiteral("2"));
    EXPECT_EQ(page->Label7->text(), QStringLiteral("01:02:05"));
    EXPECT_TRUE(page->Label5->text().isEmpty());

    // The shipped beginner's course has a title longer than the line: it is shown whole, in the
    // label's bounds (a smaller font, then two lines), never cut.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + QStringLiteral("/scenario.zlb"),
                            Dir.path() + QStringLiteral("/scenario.zlb")));
    student = TRawSql{*Db.Dm}.Student().Current();
    student.SetInteger("COURSE", 1);
    TRawSql{*Db.Dm}.Student().Post(student);
    TRawSql{*Db.Dm}.Student().Refresh();
    page = ShowPage();
    const QString title = cp1250::Decode(ReadScenarioHeader(ScenarioMemberName(1)).Title);
    QFont full = page->Label5->font();
    full.setPixelSize(19);
    full.setBold(true);
    ASSERT_GT(QFontMetrics(full).horizontalAdvance(title), page->Label5->width());
    EXPECT_EQ(page->Label5->text(), title);
    const QRect need = QFontMetrics(page->Label5->font())
                           .boundingRect(QRect(0, 0, page->Label5->width(), 1000),
                                         page->Label5->wordWrap() ? int(Qt::TextWordWrap) : 0, title);
    EXPECT_LE(need.width(), page->Label5->width());
    EXPECT_LE(need.height(), page->Label5->height());
}

TEST_F(StatFormTest, FourthTabShowsProgressAndTintsTheTypedKeys) {
    Type({'a', 's', 'd', 'f'});
    Type({'a', 's', 'd', 'f'});
    Type({'j', 'k'});
    auto page = ShowPage();
    QTest::mouseClick(page->TyCheckbox4, Qt::LeftButton);
    EXPECT_EQ(page->ProgressChart->PointCount(), 3);
    // Three exercises of one day: no two labels drawn under the time axis give the same date
    // (read from the chart's scene, where the drawn label items live).
    auto* progress = page->ProgressChart->findChild<QChartView*>();
    ASSERT_NE(progress, nullptr);
    const double below = progress->chart()->plotArea().bottom();
    QStringList ticks;
    for (QGraphicsItem* item : progress->scene()->items())
        if (auto* label = dynamic_cast<QGraphicsTextItem*>(item);
            label && label->isVisible() && label->sceneBoundingRect().top() >= below)
            ticks << label->toPlainText();
    EXPECT_GE(ticks.size(), 2) << ticks.join(u' ').toStdString();
    EXPECT_EQ(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size())
        << ticks.join(u' ').toStdString();
    const QImage tinted = page->HeatMap->Picture();
    ASSERT_FALSE(tinted.isNull());
    EXPECT_TRUE(page->HeatNote->text() == Translate("StatHeatNote"));
    EXPECT_FALSE(page->HeatLow->text().isEmpty());
    // The legend's end values on one line each, the unit not broken off.
    for (QLabel* end : {page->HeatLow, page->HeatHigh})
        EXPECT_LE(QFontMetrics(end->font()).horizontalAdvance(end->text()), end->width())
            << end->text().toStdString();

    // Switching to error rates repaints: the first key of each exercise was wrong once in three.
    page->RadioHeatErrors->setChecked(true);
    EXPECT_NE(page->HeatMap->Picture(), tinted);
    EXPECT_EQ(page->HeatHigh->text(), QStringLiteral("33.3 %")); // "a" and "j": 1 wrong of every 3

    if (const QString shots = qEnvironmentVariable("STAT_SHOTS_DIR"); !shots.isEmpty())
        page->grab().save(shots + QStringLiteral("/stat_progress_page.png"));
}

TEST_F(StatFormTest, ClassReportOfTheStudentAsCsvAndPdf) {
    Type({'a', 's'});
    Type({'d', 'f'});
    auto page = ShowPage();
    EXPECT_TRUE(page->ProposedReportName(QStringLiteral("csv")).startsWith(QStringLiteral("raport_Ala_")));

    const QString csv = Dir.filePath(QStringLiteral("r.csv")), pdf = Dir.filePath(QStringLiteral("r.pdf"));
    ASSERT_TRUE(page->ExportReport(csv));
    QFile c(csv);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(c.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Ala,")));

    ASSERT_TRUE(page->ExportReport(pdf));
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(p.read(5) == "%PDF-");
}

TEST_F(StatFormTest, ProgressOfAHundredThousandExercisesKeepsItsEndsAndExtremes) {
    std::vector<TPracticePoint> history;
    const QDate first(2020, 1, 1);
    for (int i = 0; i < 100000; ++i)
        history.push_back(
            {i + 1, first.addDays(i / 40), 150.0 + (i % 101) * 37 % 101, 80.0 + (i % 19) * 7 % 19});
    // Lone extremes in the middle of long runs: a chart that only samples the series misses them.
    history[12345].Cpm = 999;
    history[67890].Cpm = 1;
    history[500].Accuracy = 100;
    history[99000].Accuracy = 0;
    const statfig::TProgress full = statfig::BuildProgress(history);

    TProgressChartView view;
    view.resize(696, 214);
    view.SetProgress(full);
    auto* chartView = view.findChild<QChartView*>();
    ASSERT_NE(chartView, nullptr);
    // What the chart really holds, line by line, in the order the chart makes its series.
    const QList<QAbstractSeries*> series = chartView->chart()->series();
    ASSERT_EQ(series.size(), 4);
    const std::vector<double>* lines[] = {&full.Cpm, &full.CpmAverage, &full.Accuracy, &full.AccuracyAverage};
    for (int k = 0; k < 4; ++k) {
        auto* line = qobject_cast<QLineSeries*>(series[k]);
        ASSERT_NE(line, nullptr);
        const QList<QPointF> points = line->points();
        const std::vector<double>& y = *lines[k];
        SCOPED_TRACE(line->name().toStdString());
        EXPECT_LE(points.size(), 696 * 10); // a few a pixel column, not 100,000
        EXPECT_EQ(points.front(), QPointF(full.X.front(), y.front()));
        EXPECT_EQ(points.back(), QPointF(full.X.back(), y.back()));
        const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
        double shownLo = points.front().y(), shownHi = points.front().y();
        for (const QPointF& p : points) {
            shownLo = std::min(shownLo, p.y());
            shownHi = std::max(shownHi, p.y());
        }
        EXPECT_EQ(shownLo, *lo);
        EXPECT_EQ(shownHi, *hi);
        // The points stay in time order: the line is not drawn back and forth.
        for (qsizetype i = 1; i < points.size(); ++i)
            ASSERT_LE(points[i - 1].x(), points[i].x());
    }
    EXPECT_LT(view.PointCount(), 100000);
}
