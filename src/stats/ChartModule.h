// The chart controls of the statistics window as the charts module ("libtyporia_charts.so", Qt
// Charts) makes them. The window's own classes (StatCharts.h) keep the data and the paging and
// give the module only what to draw, so the module needs nothing of the program but this header.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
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

// The date labels' form for a time axis `spanMs` wide cut into `intervals`: the day alone while
// the labels are at least a day apart, else the day and the hour (a short history would otherwise
// show the same date under every tick).
inline QString TimeAxisFormat(double spanMs, int intervals) {
    constexpr double kDayMs = 86400000.0;
    return intervals > 0 && spanMs / intervals < kDayMs ? QStringLiteral("dd.MM HH:mm")
                                                        : QStringLiteral("dd.MM.yy");
}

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
