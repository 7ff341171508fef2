// The chart controls of the statistics window: a paged bar chart of one per-key figure with its
// value marks, the progress-over-time line chart, and the keyboard heat map picture.
#pragma once

#include "stats/StatFigures.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <QtCharts/QChartView>
#include <vector>

class QBarSeries;
class QLabel;
class QBarSet;
class QCategoryAxis;
class QValueAxis;
class QLineSeries;
class QDateTimeAxis;

// One bar per key, kBarsPerPage bars a page (the last page keeps the same slot width); each bar
// marked with its value; bottom labels from KeyAxisLabel.
class TBarChartView : public QChartView {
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

signals:
    // After every change of data or page: the page buttons follow.
    void Drawn();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    std::vector<TPoint> Points_;
    int Page_ = 1;
    QStringList AxisLabels_;
    QBarSeries* Series_ = nullptr;
    QBarSet* Set_ = nullptr;
    QCategoryAxis* AxisX_ = nullptr;
    QValueAxis* AxisY_ = nullptr;
};

// Speed (left scale) and accuracy (right scale) per exercise over time, each with its moving
// average; dates on the bottom axis.
class TProgressChartView : public QChartView {
    Q_OBJECT
public:
    explicit TProgressChartView(QWidget* parent = nullptr);
    void SetProgress(const statfig::TProgress& progress);
    int PointCount() const;

private:
    QLineSeries* Cpm_ = nullptr;
    QLineSeries* CpmAverage_ = nullptr;
    QLineSeries* Accuracy_ = nullptr;
    QLineSeries* AccuracyAverage_ = nullptr;
    QDateTimeAxis* AxisX_ = nullptr;
    QValueAxis* AxisCpm_ = nullptr;
    QValueAxis* AxisAcc_ = nullptr;
    QLabel* Empty_ = nullptr;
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
