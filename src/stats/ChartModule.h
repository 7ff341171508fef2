// The chart controls of the statistics window as the charts module ("libtyporia_charts.so", Qt
// Charts) makes them. The window's own classes (StatCharts.h) keep the data and the paging and
// give the module only what to draw, so the module needs nothing of the program but this header.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

class QWidget;

// A bar chart page: one bar per key, each marked with its value.
class TBarPlot {
public:
    virtual QWidget* Widget() = 0;
    // The value axis from 0 to at least `top` (rounded to nice numbers).
    virtual void SetTop(double top) = 0;
    // The bars of one page in `slotCount` equal slots (a short last page keeps the slot width).
    virtual void ShowPage(const QStringList& labels, const QList<double>& values, const QStringList& marks,
                          int slotCount) = 0;
    // The values drawn.
    virtual QList<double> Values() const = 0;

protected:
    ~TBarPlot() = default;
};

// Speed (left scale) and accuracy (right scale) per exercise, each with its moving average.
struct TProgressLines {
    const std::vector<double>& X; // milliseconds since the epoch
    const std::vector<double>& Cpm;
    const std::vector<double>& CpmAverage;
    const std::vector<double>& Accuracy;
    const std::vector<double>& AccuracyAverage;
};

struct TProgressTexts {
    QString Speed, SpeedAverage, Accuracy, AccuracyAverage;
    QString CpmTitle; // the left scale's title
};

// The time axis of a progress chart: whole days from the first exercise's day to the last one's
// (at least one), ticked at every midnight while that makes at most `maxIntervals` parts, else cut
// into `maxIntervals` equal parts, then more than a day apart. Either way no two ticks are given
// the same date (the exercises of one day are spread over that day, so no hour would be true).
struct TDayAxis {
    QDateTime First, Last;
    int Intervals;
};
inline TDayAxis DayAxis(double firstMs, double lastMs, int maxIntervals) {
    const QDate firstDay = QDateTime::fromMSecsSinceEpoch(qint64(firstMs)).date();
    const QDate lastDay = QDateTime::fromMSecsSinceEpoch(qint64(std::max(firstMs, lastMs))).date();
    const qint64 days = std::max<qint64>(1, firstDay.daysTo(lastDay) + 1);
    return {QDateTime(firstDay, QTime(0, 0)), QDateTime(firstDay.addDays(days), QTime(0, 0)),
            int(std::min<qint64>(days, std::max(1, maxIntervals)))};
}
inline constexpr char kDayAxisFormat[] = "dd.MM.yy";

class TProgressPlot {
public:
    virtual QWidget* Widget() = 0;
    // New lines; with none, the time axis shows the week up to `now`.
    virtual void SetLines(const TProgressLines& lines, const QDateTime& now) = 0;
    virtual int PointCount() const = 0;

protected:
    ~TProgressPlot() = default;
};

class TChartMaker {
public:
    // Raised whenever the interface changes: a module built for another one is not used.
    static constexpr int kVersion = 1;

    // The plots are widgets owned by `parent`.
    virtual TBarPlot* CreateBarPlot(QWidget* parent) = 0;
    virtual TProgressPlot* CreateProgressPlot(QWidget* parent, const TProgressTexts& texts) = 0;

protected:
    ~TChartMaker() = default;
};

// The charts module's maker, loaded on the first call; nullptr when the module is missing or
// damaged (`error` then says why).
TChartMaker* ChartMaker(QString* error = nullptr);

inline constexpr char kChartModuleFile[] = "libtyporia_charts.so";
inline constexpr char kChartModuleEntry[] = "typoria_chart_maker";
using TChartModuleEntry = TChartMaker* (*)(int version);
