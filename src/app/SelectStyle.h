// The exercise chooser's look: rounded white lists and page views, rounded group boxes with their
// titles on the frame, rounded fields and the blue Browse button, drawn over the program's
// ordinary style. Drawn directly rather than by a style sheet: a style sheet anywhere keeps the
// whole style-sheet engine and its rule caches alive for the rest of the run, lessons included.
#pragma once

#include <QProxyStyle>

class QWidget;

class TSelectStyle : public QProxyStyle {
    Q_OBJECT
public:
    TSelectStyle();

    // Gives `page` and every widget under it this style, the fonts and the colours of the chooser.
    // Widgets added later are not touched.
    void Apply(QWidget* page);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};
