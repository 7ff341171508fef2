// The chart controls of the statistics window: a paged bar chart of one per-key figure with its
// value marks, the progress-over-time line chart, and the keyboard heat map picture.
#pragma once

#include "stats/StatFigures.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class TBarPlot;
class TProgressPlot;

// One bar per key, kBarsPerPage bars a page (the last page keeps the same slot width); each bar
// marked with its value; bottom labels from KeyAxisLabel. The chart itself comes from the charts
// module, made when the control is; without the module the control says so instead.
class TBarChartView : public QWidget {
    Q_OBJECT
public:
    explicit TBarChartView(QWidget* parent = nullptr);

    struct TPoint {
        QString Label; // the key's code as text
        double Value;
    };
    // New data; shows page 1.
    void SetPoints(std::vector<TPoint> points);
    void Clear() { SetPoints({}); }
    int Page() const { return Page_; }
    int Pages() const { return statfig::PageCount(int(Points_.size())); }
    void SetPage(int page);
    void PriorPage() { SetPage(Page_ - 1); }
    void NextPage() { SetPage(Page_ + 1); }
    // What the current page shows: bottom labels, values and marks.
    const QStringList& AxisLabels() const { return AxisLabels_; }
    std::vector<double> PageValues() const;
    QStringList Marks() const;
    int PointCount() const { return int(Points_.size()); }
    // Whether the chart is drawn (the charts module is there).

Q_SIGNALS:
    // After every change of data or page: the page buttons follow.
    void Drawn();

private:
    std::vector<TPoint> Points_;
    int Page_ = 1;
    QStringList AxisLabels_;
    std::vector<double> Values_; // the current page's
    TBarPlot* Plot_ = nullptr;
};

// Speed (left scale) and accuracy (right scale) per exercise over time, each with its moving
// average; dates on the bottom axis. The chart comes from the charts module, as the bar chart's.
class TProgressChartView : public QWidget {
    Q_OBJECT
public:
    explicit TProgressChartView(QWidget* parent = nullptr);
    void SetProgress(const statfig::TProgress& progress);
    // The points the chart holds (of each line): at most a few per pixel column.
    int PointCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Draw();

    TProgressPlot* Plot_ = nullptr;
    QLabel* Empty_ = nullptr;
    statfig::TProgress Full_; // the whole history; the chart gets what its width can show
    int DrawnColumns_ = 0;
};

// The tinted keyboard picture, scaled to fit and centred.
class THeatMapView : public QWidget {
    Q_OBJECT
public:
    explicit THeatMapView(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return Picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage Picture_;
};

// Draws `progress` as a small two-scale line chart into `area` (the class report's pages).
void PaintProgressChart(QPainter& p, const QRectF& area, const statfig::TProgress& progress);
