/*
 * Shows the statistics figures computed by statfig on screen and on report pages. The bar and
 * progress controls hand their data to plots made by a chart module that is loaded once per
 * process, and show a notice when it is not there; the heat map control paints a finished picture,
 * and the report's chart is drawn straight through QPainter without the module. Bar data goes from
 * SetPoints, which stores it and sets the scale, to SetPage, which cuts out one page, formats it
 * and emits Drawn. Progress data is kept whole and thinned to the current width at each draw, so a
 * resize starts again from the full history.
 */
#include "stats/StatCharts.h"

#include "common/Clock.h"
#include "common/Language.h"
#include "common/Module.h"
#include "common/translations.h"
#include "stats/ChartModule.h"
#include "ui/HousePalette.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The speed figures in the accent, the accuracy ones in amber (as the charts draw them).
const QColor& kCpmColour = house::kAccent;
const QColor& kAccColour = house::kAmber;

// The module's chart fills the control; without the module a notice takes its place.
template <class Plot> Plot* FillWithPlot(QWidget* control, Plot* plot, const QString& error) {
    // Returns the plot as it came, null included, so the caller can store the result and must test
    // it before each use.
    auto* layout = new QVBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    if (plot) {
        layout->addWidget(plot->Widget());
    } else {
        auto* notice = new QLabel(TranslateFormat("ChartModuleMissing", {error}), control);
        // The notice carries error text, which must appear literally even if it looks like markup.
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        layout->addWidget(notice);
    }
    return plot;
}

} // namespace

// The load runs once, on the first call, and its outcome is kept: a failed load is not tried
// again, and every later caller gets the same null and the same text. The failure string is
// declared before the maker because the maker's initialiser writes to it. The error argument is
// touched only when there is no maker.
TChartMaker* ChartMaker(QString* error) {
    static QString failure;
    static TChartMaker* const maker = [] {
        const auto entry = reinterpret_cast<TChartModuleEntry>(
            ModuleEntry(QString::fromLatin1(kChartModuleFile), kChartModuleEntry, &failure));
        // The entry point may be found and still refuse this interface version with a null.
        // ModuleEntry has then reported no error, so the file name stands in as the failure text.
        TChartMaker* m = entry ? entry(TChartMaker::kVersion) : nullptr;
        if (entry && !m)
            failure = QString::fromLatin1(kChartModuleFile);
        return m;
    }();
    if (!maker && error)
        *error = failure;
    return maker;
}

// ---------------------------------------------------------------------------------------------

TBarChartView::TBarChartView(QWidget* parent) : QWidget(parent) {
    QString error;
    TChartMaker* maker = ChartMaker(&error);
    Plot_ = FillWithPlot(this, maker ? maker->CreateBarPlot(this) : nullptr, error);
    SetPoints({});
}

void TBarChartView::SetPoints(std::vector<TPoint> points) {
    Points_ = std::move(points);
    // Starting at 0 keeps the scale based at zero. A highest value of 200 gives a top of 230; with
    // no points, or only zeros, the fixed 10 keeps the scale from collapsing to no height.
    double top = 0;
    for (const TPoint& p : Points_)
        top = std::max(top, p.Value);
    // Room above the highest bar for its mark.
    if (Plot_)
        Plot_->SetTop(top > 0 ? top * 1.15 : 10);
    Page_ = 0;
    SetPage(1);
}

// Out-of-range pages are clamped, which is what lets PriorPage and NextPage step without checking.
// With 40 points there are 3 pages, so asking for page 4 draws page 3 again. Drawn is emitted even
// if the page stays the same.
void TBarChartView::SetPage(int page) {
    const int pages = Pages();
    page = std::clamp(page, 1, pages);
    Page_ = page;
    const statfig::TPageSlice slice = statfig::PageSlice(int(Points_.size()), page);
    QList<double> values;
    QStringList marks;
    AxisLabels_.clear();
    for (int i = 0; i < slice.Count; ++i) {
        const TPoint& p = Points_[size_t(slice.First + i)];
        values << p.Value;
        marks << statfig::ValueMark(p.Value);
        AxisLabels_ << statfig::KeyAxisLabel(p.Label);
    }
    if (Plot_) {
        Plot_->ShowPage(AxisLabels_, values, marks, statfig::kBarsPerPage);
        // Reading the values back makes PageValues and Marks report the plot's own state. Without
        // a plot the values computed above stay, so both still answer.
        values = Plot_->Values(); // what the chart really shows
    }
    Values_.assign(values.begin(), values.end());
    Q_EMIT Drawn();
}

std::vector<double> TBarChartView::PageValues() const {
    return Values_;
}

QStringList TBarChartView::Marks() const {
    QStringList out;
    for (double v : Values_)
        out << statfig::ValueMark(v);
    return out;
}

// ---------------------------------------------------------------------------------------------

TProgressChartView::TProgressChartView(QWidget* parent) : QWidget(parent) {
    QString error;
    TChartMaker* maker = ChartMaker(&error);
    const TProgressTexts texts{Translate("StatSeriesSpeed"), Translate("StatSeriesSpeedAvg"),
                               Translate("StatSeriesAccuracy"), Translate("StatSeriesAccuracyAvg"),
                               SpeedUnit()};
    Plot_ = FillWithPlot(this, maker ? maker->CreateProgressPlot(this, texts) : nullptr, error);
    // This label is outside the layout so that it can lie over the plot; Draw and resizeEvent
    // therefore size it by hand. It must exist before SetProgress below, because Draw uses it
    // unchecked.
    Empty_ = new QLabel(Translate("StatNoProgress"), this);
    Empty_->setAlignment(Qt::AlignCenter);
    Empty_->setStyleSheet(house::Sheet("color: @inksoft; font-size: 14px; background: transparent;"));
    SetProgress({});
}

void TProgressChartView::SetProgress(const statfig::TProgress& progress) {
    Full_ = progress;
    DrawnColumns_ = 0;
    Draw();
}

void TProgressChartView::Draw() {
    // A hundred thousand exercises in a chart a few hundred pixels wide: the chart gets what one
    // column of pixels can show, not every point.
    const int columns = std::max(1, width());
    DrawnColumns_ = columns;
    if (Plot_) {
        const statfig::TProgress shown = statfig::DecimateProgress(Full_, columns);
        Plot_->SetLines({shown.X, shown.Cpm, shown.CpmAverage, shown.Accuracy, shown.AccuracyAverage},
                        Clock().Now());
    }
    Empty_->setGeometry(rect());
    // Without a plot the module notice fills the control, and this text would lie on top of it.
    Empty_->setVisible(Plot_ && Full_.Empty());
    Empty_->raise();
}

int TProgressChartView::PointCount() const {
    return Plot_ ? Plot_->PointCount() : 0;
}

void TProgressChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Empty_->setGeometry(rect());
    // Thinning depends on the width alone, so a change of height needs no new data. An empty
    // history has nothing to thin, and its label was already resized above.
    if (width() != DrawnColumns_ && !Full_.Empty())
        Draw();
}

// ---------------------------------------------------------------------------------------------

THeatMapView::THeatMapView(QWidget* parent) : QWidget(parent) {}

void THeatMapView::SetPicture(const QImage& picture) {
    Picture_ = picture;
    update();
}

void THeatMapView::paintEvent(QPaintEvent*) {
    if (Picture_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // In program pixels: a keyboard picture for a high-density screen has twice the pixels.
    const QSizeF natural = Picture_.deviceIndependentSize();
    QSizeF size = natural;
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    // The picture is shrunk to fit but not enlarged. At 800x300 it becomes 400x150 in a 400x400
    // control, placed at y = 125; in a 1000x600 control it stays 800x300, placed at (100, 150).
    if (size.width() > natural.width())
        size = natural;
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
    p.drawImage(target, Picture_);
}

// ---------------------------------------------------------------------------------------------

void PaintProgressChart(QPainter& p, const QRectF& area, const statfig::TProgress& full) {
    // As on the page: what the chart's width can show of a long history.
    const statfig::TProgress progress = statfig::DecimateProgress(full, std::max(1, int(area.width()) - 88));
    // Both exits, the empty chart's and the normal one, must restore, or the caller would go on
    // drawing with this chart's font, pen and brush.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    p.setFont(f);
    const QFontMetricsF fm(f);
    // The two side margins of 44 hold the scale numbers. Together they are the 88 taken off the
    // width for thinning above, so one column there is one unit of plot width; change them
    // together.
    const QRectF plot = area.adjusted(44, 8, -44, -22);
    p.setPen(QPen(house::kRule, 1));
    p.setBrush(house::kPanel);
    p.drawRect(plot);
    if (progress.Empty()) {
        p.setPen(house::kInkSoft);
        p.drawText(plot, Qt::AlignCenter, Translate("StatNoProgress"));
        p.restore();
        return;
    }
    double top = 0;
    // Only the single speeds are scanned, since a moving average cannot rise above the highest of
    // them. A maximum of 437 becomes 480.7 with the headroom and rounds up to 500, which puts the
    // grid lines at 0, 125, 250, 375 and 500.
    for (double v : progress.Cpm)
        top = std::max(top, v);
    top = top > 0 ? std::ceil(top * 1.1 / 100) * 100 : 100; // quarters of whole hundreds
    const TDayAxis days = DayAxis(progress.X.front(), progress.X.back(), 3);
    const double x0 = double(days.First.toMSecsSinceEpoch()), x1 = double(days.Last.toMSecsSinceEpoch());
    // Maps a moment and a value to a point in the plot; y is taken from the bottom because painter
    // coordinates grow downwards. The division needs the day axis to end later than it starts.
    const auto at = [&](double x, double y, double scale) {
        return QPointF(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                       plot.bottom() - y / scale * plot.height());
    };
    // Grid and the two scales.
    for (int i = 0; i <= 4; ++i) {
        const double y = plot.bottom() - plot.height() * i / 4;
        p.setPen(QPen(house::kGrid, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(kCpmColour);
        p.drawText(QRectF(area.left(), y - 7, 40, 14), Qt::AlignRight | Qt::AlignVCenter,
                   language::WholeNumber(top * i / 4));
        p.setPen(kAccColour);
        p.drawText(QRectF(plot.right() + 4, y - 7, 40, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1%").arg(25 * i));
    }
    p.setPen(house::kInk);
    const int intervals = days.Intervals;
    for (int i = 0; i <= intervals; ++i) {
        const double x = x0 + (x1 - x0) * i / intervals;
        const QString day =
            QDateTime::fromMSecsSinceEpoch(qint64(x)).toString(QString::fromLatin1(kDayAxisFormat));
        const double px = plot.left() + plot.width() * i / intervals;
        const double w = fm.horizontalAdvance(day);
        // The clamp keeps the first and last dates, centred on the plot's edges, from running out
        // of the area. It needs an area at least as wide as one label.
        p.drawText(
            QRectF(std::clamp(px - w / 2, area.left(), area.right() - w), plot.bottom() + 4, w + 2, 14),
            Qt::AlignLeft, day);
    }
    const auto polyline = [&](const std::vector<double>& ys, double scale, const QPen& pen) {
        QPainterPath path;
        for (size_t i = 0; i < ys.size(); ++i) {
            const QPointF pt = at(progress.X[i], ys[i], scale);
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(pen);
        // The panel brush set for the frame is still active, and drawPath would fill the shape
        // under the line with it.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    QColor light = kCpmColour, lightAcc = kAccColour;
    light.setAlpha(90);
    lightAcc.setAlpha(90);
    // The single exercises go first, thin and translucent, so that the averages lie on top. Speeds
    // use the computed top and accuracies a fixed 100, matching the left and right numbers.
    polyline(progress.Cpm, top, QPen(light, 0.8));
    polyline(progress.Accuracy, 100, QPen(lightAcc, 0.8));
    polyline(progress.CpmAverage, top, QPen(kCpmColour, 2));
    polyline(progress.AccuracyAverage, 100, QPen(kAccColour, 2));
    p.restore();
}
