#include "stats/StatCharts.h"

#include "common/Clock.h"
#include "common/translations.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Colours the chart pack's settings give in 0x00BBGGRR.
QColor FromBgr(uint32_t bgr) {
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}
const QColor kBarColour = FromBgr(0x400080);
const QColor kBottomWall = FromBgr(0xC08080);
const QColor kSilver(0xc0, 0xc0, 0xc0);
const QColor kCpmColour(0x1d, 0x4a, 0x8a);
const QColor kAccColour(0xd9, 0x7a, 0x06);

QFont AxisFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    return f;
}

void PlainChart(QChart* chart) {
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 8, 8, 4));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBarChartView::TBarChartView(QWidget* parent) : QChartView(parent) {
    auto* chart = new QChart();
    PlainChart(chart);
    chart->setBackgroundBrush(kSilver);
    chart->setBackgroundPen(Qt::NoPen);
    // The back wall is white without fill: the frame is drawn with the marks.
    chart->setPlotAreaBackgroundVisible(false);
    Series_ = new QBarSeries();
    Series_->setBarWidth(0.5);
    Set_ = new QBarSet(QString());
    Set_->setColor(kBarColour);
    Set_->setBorderColor(kBarColour.darker(130));
    Series_->append(Set_);
    chart->addSeries(Series_);
    AxisX_ = new QCategoryAxis();
    AxisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    AxisX_->setLabelsFont(AxisFont());
    AxisX_->setLabelsColor(Qt::black);
    AxisX_->setGridLineVisible(false);
    // "spacja" is a little wider than its slot at this size: shown whole, never "spa...".
    AxisX_->setTruncateLabels(false);
    AxisX_->setRange(-0.5, statfig::kBarsPerPage - 0.5);
    AxisY_ = new QValueAxis();
    AxisY_->setLabelsFont(AxisFont());
    AxisY_->setLabelsColor(Qt::black);
    AxisY_->setLabelFormat(QStringLiteral("%.0f"));
    AxisY_->setGridLineColor(QColor(0xa8, 0xa8, 0xa8));
    chart->addAxis(AxisX_, Qt::AlignBottom);
    chart->addAxis(AxisY_, Qt::AlignLeft);
    Series_->attachAxis(AxisX_);
    Series_->attachAxis(AxisY_);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setInteractive(false);
    setDragMode(QGraphicsView::NoDrag);
    setRubberBand(QChartView::NoRubberBand);
    SetPoints({});
}

void TBarChartView::SetPoints(std::vector<TPoint> points) {
    Points_ = std::move(points);
    double top = 0;
    for (const TPoint& p : Points_)
        top = std::max(top, p.Value);
    // Room above the highest bar for its mark.
    AxisY_->setRange(0, top > 0 ? top * 1.15 : 10);
    AxisY_->applyNiceNumbers();
    Page_ = 0;
    SetPage(1);
}

void TBarChartView::SetPage(int page) {
    const int pages = Pages();
    page = std::clamp(page, 1, pages);
    Page_ = page;
    const statfig::TPageSlice slice = statfig::PageSlice(int(Points_.size()), page);
    QList<qreal> values;
    AxisLabels_.clear();
    for (const QString& l : AxisX_->categoriesLabels())
        AxisX_->remove(l);
    AxisX_->setStartValue(-0.5);
    for (int i = 0; i < slice.Count; ++i) {
        const TPoint& p = Points_[size_t(slice.First + i)];
        values << p.Value;
        QString label = statfig::KeyAxisLabel(p.Label);
        AxisLabels_ << label;
        // The axis keeps one category per text: a repeated text is told apart invisibly.
        while (AxisX_->categoriesLabels().contains(label))
            label += QChar(0x200B);
        AxisX_->append(label, i + 0.5);
    }
    AxisX_->setRange(-0.5, statfig::kBarsPerPage - 0.5);
    Set_->remove(0, Set_->count());
    Set_->append(values);
    viewport()->update();
    emit Drawn();
}

std::vector<double> TBarChartView::PageValues() const {
    std::vector<double> out;
    for (int i = 0; i < Set_->count(); ++i)
        out.push_back(Set_->at(i));
    return out;
}

QStringList TBarChartView::Marks() const {
    QStringList out;
    for (double v : PageValues())
        out << statfig::ValueMark(v);
    return out;
}

void TBarChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    const QRectF plot = chart()->plotArea();
    painter->save();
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
    for (int i = 0; i < Set_->count(); ++i) {
        const QString text = statfig::ValueMark(Set_->at(i));
        const QPointF top = chart()->mapToPosition(QPointF(i, Set_->at(i)), Series_);
        const int w = fm.horizontalAdvance(text) + 8, h = fm.height() + 2;
        QRectF box(top.x() - w / 2.0, top.y() - h - 4, w, h);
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

// ---------------------------------------------------------------------------------------------

TProgressChartView::TProgressChartView(QWidget* parent) : QChartView(parent) {
    auto* chart = new QChart();
    PlainChart(chart);
    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignTop);
    QFont lf(QStringLiteral("DejaVu Sans"));
    lf.setPixelSize(11);
    chart->legend()->setFont(lf);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(Qt::NoPen);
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
    light.setAlpha(90);
    QColor lightAcc = kAccColour;
    lightAcc.setAlpha(90);
    Cpm_ = line(Translate("StatSeriesSpeed"), light, 1);
    CpmAverage_ = line(Translate("StatSeriesSpeedAvg"), kCpmColour, 2.5);
    Accuracy_ = line(Translate("StatSeriesAccuracy"), lightAcc, 1);
    AccuracyAverage_ = line(Translate("StatSeriesAccuracyAvg"), kAccColour, 2.5);
    AxisX_ = new QDateTimeAxis();
    AxisX_->setFormat(QStringLiteral("dd.MM.yy"));
    AxisX_->setTickCount(6);
    AxisX_->setLabelsFont(AxisFont());
    AxisCpm_ = new QValueAxis();
    AxisCpm_->setLabelFormat(QStringLiteral("%.0f"));
    AxisCpm_->setLabelsFont(AxisFont());
    AxisCpm_->setLabelsColor(kCpmColour);
    AxisCpm_->setTitleText(Translate("cpm"));
    AxisCpm_->setTitleFont(AxisFont());
    AxisAcc_ = new QValueAxis();
    AxisAcc_->setRange(0, 100);
    AxisAcc_->setLabelFormat(QStringLiteral("%.0f%%"));
    AxisAcc_->setLabelsFont(AxisFont());
    AxisAcc_->setLabelsColor(kAccColour);
    AxisAcc_->setGridLineVisible(false);
    chart->addAxis(AxisX_, Qt::AlignBottom);
    chart->addAxis(AxisCpm_, Qt::AlignLeft);
    chart->addAxis(AxisAcc_, Qt::AlignRight);
    for (QLineSeries* s : {Cpm_, CpmAverage_}) {
        s->attachAxis(AxisX_);
        s->attachAxis(AxisCpm_);
    }
    for (QLineSeries* s : {Accuracy_, AccuracyAverage_}) {
        s->attachAxis(AxisX_);
        s->attachAxis(AxisAcc_);
    }
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setInteractive(false);
    setRubberBand(QChartView::NoRubberBand);

    Empty_ = new QLabel(Translate("StatNoProgress"), this);
    Empty_->setAlignment(Qt::AlignCenter);
    Empty_->setStyleSheet(QStringLiteral("color: #4a6280; font-size: 14px; background: transparent;"));
    SetProgress({});
}

void TProgressChartView::SetProgress(const statfig::TProgress& progress) {
    const auto points = [](const std::vector<double>& x, const std::vector<double>& y) {
        QList<QPointF> out;
        out.reserve(qsizetype(x.size()));
        for (size_t i = 0; i < x.size(); ++i)
            out.append(QPointF(x[i], y[i]));
        return out;
    };
    Cpm_->replace(points(progress.X, progress.Cpm));
    CpmAverage_->replace(points(progress.X, progress.CpmAverage));
    Accuracy_->replace(points(progress.X, progress.Accuracy));
    AccuracyAverage_->replace(points(progress.X, progress.AccuracyAverage));
    double top = 0;
    for (double v : progress.Cpm)
        top = std::max(top, v);
    AxisCpm_->setRange(0, top > 0 ? top * 1.1 : 100);
    AxisCpm_->applyNiceNumbers();
    if (progress.Empty()) {
        const QDateTime now = Clock().Now();
        AxisX_->setRange(now.addDays(-7), now);
    } else {
        // At least a day wide, so one day's exercises are not squeezed onto one line.
        const double first = progress.X.front(), last = std::max(progress.X.back(), first + 86400000.0);
        AxisX_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(first)),
                         QDateTime::fromMSecsSinceEpoch(qint64(last)));
    }
    Empty_->setGeometry(rect());
    Empty_->setVisible(progress.Empty());
}

int TProgressChartView::PointCount() const {
    return int(Cpm_->count());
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
    QSizeF size = Picture_.size();
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    if (size.width() > Picture_.width())
        size = Picture_.size();
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
    p.drawImage(target, Picture_);
}

// ---------------------------------------------------------------------------------------------

void PaintProgressChart(QPainter& p, const QRectF& area, const statfig::TProgress& progress) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QRectF plot = area.adjusted(44, 8, -44, -22);
    p.setPen(QPen(QColor(0xb4, 0xc7, 0xdd), 1));
    p.setBrush(QColor(0xf6, 0xf9, 0xfd));
    p.drawRect(plot);
    if (progress.Empty()) {
        p.setPen(QColor(0x4a, 0x62, 0x80));
        p.drawText(plot, Qt::AlignCenter, Translate("StatNoProgress"));
        p.restore();
        return;
    }
    double top = 0;
    for (double v : progress.Cpm)
        top = std::max(top, v);
    top = top > 0 ? std::ceil(top * 1.1 / 100) * 100 : 100; // quarters of whole hundreds
    const double x0 = progress.X.front(), x1 = std::max(progress.X.back(), x0 + 86400000.0);
    const auto at = [&](double x, double y, double scale) {
        return QPointF(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                       plot.bottom() - y / scale * plot.height());
    };
    // Grid and the two scales.
    for (int i = 0; i <= 4; ++i) {
        const double y = plot.bottom() - plot.height() * i / 4;
        p.setPen(QPen(QColor(0xdd, 0xe6, 0xf0), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(kCpmColour);
        p.drawText(QRectF(area.left(), y - 7, 40, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QLocale().toString(top * i / 4, 'f', 0));
        p.setPen(kAccColour);
        p.drawText(QRectF(plot.right() + 4, y - 7, 40, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1%").arg(25 * i));
    }
    p.setPen(QColor(0x1b, 0x2f, 0x4a));
    for (int i = 0; i <= 3; ++i) {
        const double x = x0 + (x1 - x0) * i / 3;
        const QString day =
            QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(x)).date(), QStringLiteral("dd.MM.yy"));
        const double px = plot.left() + plot.width() * i / 3;
        const double w = fm.horizontalAdvance(day);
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
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    QColor light = kCpmColour, lightAcc = kAccColour;
    light.setAlpha(90);
    lightAcc.setAlpha(90);
    polyline(progress.Cpm, top, QPen(light, 0.8));
    polyline(progress.Accuracy, 100, QPen(lightAcc, 0.8));
    polyline(progress.CpmAverage, top, QPen(kCpmColour, 2));
    polyline(progress.AccuracyAverage, 100, QPen(kAccColour, 2));
    p.restore();
}
