// The charts module: the statistics window's bar and progress charts drawn with Qt Charts, built
// as "libtyporia_charts.so" beside the executable so that only opening the statistics window maps
// Qt Charts and its OpenGL libraries.
#include "common/Module.h"
#include "stats/ChartModule.h"
#include "ui/HousePalette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace {

// Colours the chart pack's settings give in 0x00BBGGRR.
QColor FromBgr(uint32_t bgr) {
    // The lowest byte is red: 0x400080 gives red 0x80, green 0x00 and blue 0x40.
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}
const QColor kBarColour = FromBgr(0x400080);
const QColor kBottomWall = FromBgr(0xC08080);
const QColor kSilver(0xc0, 0xc0, 0xc0);
const QColor& kCpmColour = house::kAccent;
const QColor& kAccColour = house::kAmber;

QFont AxisFont() {
    QFont f(QStringLiteral("Arial"));
    // A size in pixels keeps the labels the same height whatever the screen's dots per inch.
    f.setPixelSize(11);
    return f;
}

// The settings both charts share. It runs first in each constructor, so a plot can override it
// afterwards, as the progress plot does with the legend.
void PlainChart(QChart* chart) {
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 8, 8, 4));
    // Scale labels in the program's one form ("%.0f", "dd.MM.yy"), never the system's: the C
    // locale gives "." and no groups, and the printf-style formats are not localised.
    chart->setLocale(QLocale::c());
    chart->setLocalizeNumbers(false);
}

// Hands the finished chart to the view, which owns it from then on, and turns off everything that
// reacts to the mouse or keyboard.
void PlainView(QChartView* view, QChart* chart) {
    view->setChart(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setInteractive(false);
    view->setDragMode(QGraphicsView::NoDrag);
    view->setRubberBand(QChartView::NoRubberBand);
    // A picture to look at: no Tab stop where no key does anything and no focus mark shows.
    view->setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------------------------------------

class TQtBarPlot final : public QChartView, public TBarPlot {
public:
    explicit TQtBarPlot(QWidget* parent) : QChartView(parent) {
        auto* chart = new QChart();
        PlainChart(chart);
        chart->setBackgroundBrush(kSilver);
        chart->setBackgroundPen(Qt::NoPen);
        // The back wall is white without fill: the frame is drawn with the marks.
        chart->setPlotAreaBackgroundVisible(false);
        Series_ = new QBarSeries();
        // Half of a category's width, which leaves a gap as wide as a bar between neighbours.
        Series_->setBarWidth(0.5);
        Set_ = new QBarSet(QString());
        Set_->setColor(kBarColour);
        Set_->setBorderColor(kBarColour.darker(130));
        // The series takes ownership of the set, and the chart takes ownership of the series and
        // axes added to it. The members are therefore only borrowed pointers and are not deleted
        // here.
        Series_->append(Set_);
        chart->addSeries(Series_);
        AxisX_ = new QCategoryAxis();
        AxisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        AxisX_->setLabelsFont(AxisFont());
        AxisX_->setLabelsColor(Qt::black);
        AxisX_->setGridLineVisible(false);
        // "spacja" is a little wider than its slot at this size: shown whole, never "spa...".
        AxisX_->setTruncateLabels(false);
        AxisY_ = new QValueAxis();
        AxisY_->setLabelsFont(AxisFont());
        AxisY_->setLabelsColor(Qt::black);
        AxisY_->setLabelFormat(QStringLiteral("%.0f"));
        AxisY_->setGridLineColor(QColor(0xa8, 0xa8, 0xa8));
        // Axes must belong to the chart before a series can be attached to them, so the addAxis
        // calls come before attachAxis.
        chart->addAxis(AxisX_, Qt::AlignBottom);
        chart->addAxis(AxisY_, Qt::AlignLeft);
        Series_->attachAxis(AxisX_);
        Series_->attachAxis(AxisY_);
        PlainView(this, chart);
    }

    QWidget* Widget() override { return this; }

    // The scale starts at 0 and applyNiceNumbers then widens it to round tick values, so the real
    // top can lie above the given one.
    void SetTop(double top) override {
        AxisY_->setRange(0, top);
        AxisY_->applyNiceNumbers();
    }

    // Replaces the bars, labels and marks with those of one page. slotCount sets the width of the
    // axis, so a short page keeps its bars at the usual width: with 10 slots and 4 labels the axis
    // runs from -0.5 to 9.5 and bars stand at 0 to 3.
    void ShowPage(const QStringList& labels, const QList<double>& values, const QStringList& marks,
                  int slotCount) override {
        // categoriesLabels() returns a copy, so removing categories inside the loop does not
        // disturb it.
        for (const QString& l : AxisX_->categoriesLabels())
            AxisX_->remove(l);
        // Bar i is centred on x = i, so its category must span i - 0.5 to i + 0.5. A category
        // begins where the one before it ends; only the first needs a start value, and append
        // below gives the upper ends 0.5, 1.5 and so on.
        AxisX_->setStartValue(-0.5);
        for (int i = 0; i < labels.size(); ++i) {
            QString label = labels[i];
            // The axis keeps one category per text: a repeated text is told apart invisibly.
            while (AxisX_->categoriesLabels().contains(label))
                label += QChar(0x200B);
            AxisX_->append(label, i + 0.5);
        }
        AxisX_->setRange(-0.5, slotCount - 0.5);
        // The one set is emptied and refilled, so the series keeps its colours and axes.
        Set_->remove(0, Set_->count());
        Set_->append(QList<qreal>(values.begin(), values.end()));
        Marks_ = marks;
        // The marks are painted by drawForeground and are unknown to the chart, so a page that
        // differs only in its marks would not cause a repaint by itself.
        viewport()->update();
    }

    // Reads the values back from the bar set, so they are those of the page last shown, and the
    // list is empty before the first page.
    QList<double> Values() const override {
        QList<double> out;
        for (int i = 0; i < Set_->count(); ++i)
            out << Set_->at(i);
        return out;
    }

protected:
    // Runs after the scene's items are drawn, so the frame and marks lie over the bars. The
    // positions are taken from the chart at each repaint and follow a resize without being stored.
    void drawForeground(QPainter* painter, const QRectF& rect) override {
        QChartView::drawForeground(painter, rect);
        const QRectF plot = chart()->plotArea();
        painter->save();
        // Without antialiasing the one-pixel frame stays sharp; it is turned on again for the
        // marks.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Qt::white, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(plot);
        painter->fillRect(QRectF(plot.left(), plot.bottom() + 1, plot.width(), 5), kBottomWall);
        // The marks: a small light box with the value above each bar.
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(11);
        painter->setFont(f);
        const QFontMetrics fm(f);
        painter->setRenderHint(QPainter::Antialiasing, true);
        // Stops at the shorter of the two lists: a bar without a mark stays bare and a surplus
        // mark is ignored.
        for (int i = 0; i < Set_->count() && i < Marks_.size(); ++i) {
            const QString& text = Marks_[i];
            // The series is passed so that the point is mapped through the axes it is attached to.
            const QPointF top = chart()->mapToPosition(QPointF(i, Set_->at(i)), Series_);
            const int w = fm.horizontalAdvance(text) + 8, h = fm.height() + 2;
            QRectF box(top.x() - w / 2.0, top.y() - h - 4, w, h);
            // A tall bar would push its box far above the plot, so the box stops 6 pixels over the
            // plot's top edge. With the plot at 20, a bar top at 22 and a box 16 high, the box
            // would start at 2 and is moved to 14, where it overlaps the bar.
            if (box.top() < plot.top() - 6)
                box.moveTop(plot.top() - 6);
            painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
            painter->setBrush(QColor(0xff, 0xff, 0xe1));
            painter->drawRect(box);
            painter->setPen(Qt::black);
            painter->drawText(box, Qt::AlignCenter, text);
        }
        painter->restore();
    }

private:
    QBarSeries* Series_ = nullptr;
    QBarSet* Set_ = nullptr;
    QCategoryAxis* AxisX_ = nullptr;
    QValueAxis* AxisY_ = nullptr;
    QStringList Marks_;
};

// ---------------------------------------------------------------------------------------------

class TQtProgressPlot final : public QChartView, public TProgressPlot {
public:
    TQtProgressPlot(QWidget* parent, const TProgressTexts& texts) : QChartView(parent) {
        auto* chart = new QChart();
        PlainChart(chart);
        // PlainChart has just hidden the legend, so this has to follow it.
        chart->legend()->show();
        chart->legend()->setAlignment(Qt::AlignTop);
        QFont lf(QStringLiteral("DejaVu Sans"));
        lf.setPixelSize(11);
        chart->legend()->setFont(lf);
        chart->setBackgroundBrush(Qt::white);
        chart->setBackgroundPen(Qt::NoPen);
        // Makes a line and adds it to the chart at once, so the order of the calls below sets the
        // order in the legend and puts each average over its own single values.
        const auto line = [chart](const QString& name, const QColor& colour, qreal width) {
            auto* s = new QLineSeries();
            s->setName(name);
            QPen pen(colour, width);
            pen.setCapStyle(Qt::RoundCap);
            s->setPen(pen);
            chart->addSeries(s);
            return s;
        };
        QColor light = kCpmColour;
        // 90 of 255 is about 35 percent opacity, which keeps the single values behind the
        // averages.
        light.setAlpha(90);
        QColor lightAcc = kAccColour;
        lightAcc.setAlpha(90);
        Cpm_ = line(texts.Speed, light, 1);
        CpmAverage_ = line(texts.SpeedAverage, kCpmColour, 2.5);
        Accuracy_ = line(texts.Accuracy, lightAcc, 1);
        AccuracyAverage_ = line(texts.AccuracyAverage, kAccColour, 2.5);
        AxisX_ = new QDateTimeAxis();
        AxisX_->setFormat(QString::fromLatin1(kDayAxisFormat));
        AxisX_->setLabelsFont(AxisFont());
        AxisCpm_ = new QValueAxis();
        AxisCpm_->setLabelFormat(QStringLiteral("%.0f"));
        AxisCpm_->setLabelsFont(AxisFont());
        AxisCpm_->setLabelsColor(kCpmColour);
        AxisCpm_->setTitleText(texts.CpmTitle);
        AxisCpm_->setTitleFont(AxisFont());
        AxisAcc_ = new QValueAxis();
        // Accuracy is a percentage and keeps this range, while SetLines fits the speed axis to the
        // data.
        AxisAcc_->setRange(0, 100);
        AxisAcc_->setLabelFormat(QStringLiteral("%.0f%%"));
        AxisAcc_->setLabelsFont(AxisFont());
        AxisAcc_->setLabelsColor(kAccColour);
        // Only the speed axis draws horizontal grid lines; the ticks of the two scales need not
        // fall at the same heights.
        AxisAcc_->setGridLineVisible(false);
        chart->addAxis(AxisX_, Qt::AlignBottom);
        chart->addAxis(AxisCpm_, Qt::AlignLeft);
        chart->addAxis(AxisAcc_, Qt::AlignRight);
        // Both pairs share the time axis, but each has its own value axis, so speeds and
        // percentages can be drawn in one plot.
        for (QLineSeries* s : {Cpm_, CpmAverage_}) {
            s->attachAxis(AxisX_);
            s->attachAxis(AxisCpm_);
        }
        for (QLineSeries* s : {Accuracy_, AccuracyAverage_}) {
            s->attachAxis(AxisX_);
            s->attachAxis(AxisAcc_);
        }
        PlainView(this, chart);
    }

    QWidget* Widget() override { return this; }

    void SetLines(const TProgressLines& lines, const QDateTime& now) override {
        // Pairs times with values up to the shorter list, so a missing value drops the point
        // instead of reading past the end.
        const auto points = [&lines](const std::vector<double>& y) {
            QList<QPointF> out;
            out.reserve(qsizetype(lines.X.size()));
            for (size_t i = 0; i < lines.X.size() && i < y.size(); ++i)
                out.append(QPointF(lines.X[i], y[i]));
            return out;
        };
        Cpm_->replace(points(lines.Cpm));
        CpmAverage_->replace(points(lines.CpmAverage));
        Accuracy_->replace(points(lines.Accuracy));
        AccuracyAverage_->replace(points(lines.AccuracyAverage));
        // Only the single speeds set the top of the scale. A best of 300 gives 330 before
        // rounding; with no speed above 0 the scale ends at 100, since a range from 0 to 0 could
        // show nothing.
        double top = 0;
        for (double v : lines.Cpm)
            top = std::max(top, v);
        AxisCpm_->setRange(0, top > 0 ? top * 1.1 : 100);
        AxisCpm_->applyNiceNumbers();
        // Times are milliseconds since the epoch. Without points the axis runs from six days ago
        // to now; otherwise front() and back() are taken as the ends, so X must be in ascending
        // order.
        const TDayAxis days = lines.X.empty() ? DayAxis(double(now.addDays(-6).toMSecsSinceEpoch()),
                                                        double(now.toMSecsSinceEpoch()), kMaxIntervals)
                                              : DayAxis(lines.X.front(), lines.X.back(), kMaxIntervals);
        // The ticks first: the axis makes its labels when the range changes.
        AxisX_->setTickCount(days.Intervals + 1);
        AxisX_->setRange(days.First, days.Last);
    }

    int PointCount() const override { return int(Cpm_->count()); }

private:
    // Passed to DayAxis as the limit on intervals. An axis has one tick more than intervals, so 5
    // intervals need 6 ticks, which is why SetLines adds 1.
    static constexpr int kMaxIntervals = 5;
    QLineSeries* Cpm_ = nullptr;
    QLineSeries* CpmAverage_ = nullptr;
    QLineSeries* Accuracy_ = nullptr;
    QLineSeries* AccuracyAverage_ = nullptr;
    QDateTimeAxis* AxisX_ = nullptr;
    QValueAxis* AxisCpm_ = nullptr;
    QValueAxis* AxisAcc_ = nullptr;
};

class TQtChartMaker final : public TChartMaker {
public:
    // The new plot is a child of `parent`, which deletes it together with its other children.
    TBarPlot* CreateBarPlot(QWidget* parent) override { return new TQtBarPlot(parent); }
    TProgressPlot* CreateProgressPlot(QWidget* parent, const TProgressTexts& texts) override {
        return new TQtProgressPlot(parent, texts);
    }
};

} // namespace

// The module's entry point. A caller asking for another interface version gets null, so it must
// check before use. The maker is a static object of this library: the caller must not delete it,
// and it is valid only while the library stays loaded.
TYPORIA_MODULE_ENTRY TChartMaker* typoria_chart_maker(int version) {
    static TQtChartMaker maker;
    return version == TChartMaker::kVersion ? &maker : nullptr;
}
