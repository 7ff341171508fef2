/*
 * Builds labels in layers: MakePageLabel adds font and ink to what MakePlainLabel makes, which in
 * turn is DressPlainLabel applied to a new QLabel.
 */
#include "ui/PageLabel.h"

#include <QLabel>
#include <QPalette>

QFont PageFont(int pixelSize, bool bold, const QString& family) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QLabel* DressPlainLabel(QLabel* label, const QString& name, const QString& text, const QRect& geometry,
                        Qt::Alignment align) {
    label->setText(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QRect at = geometry;
    // Text and plain format are set before this, because sizeHint measures them; QRect(10, 5, 0,
    // 20) keeps its position and height and gets only a new width.
    if (at.width() == 0)
        at.setWidth(label->sizeHint().width());
    label->setGeometry(at);
    // Without an alignment the label keeps the one it already has.
    if (align)
        label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QLabel* MakePlainLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                       Qt::Alignment align) {
    return DressPlainLabel(new QLabel(parent), name, text, geometry, align);
}

QLabel* MakePageLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                      Qt::Alignment align, const QFont& font, const QColor& colour, TInk ink) {
    QLabel* l = MakePlainLabel(parent, name, text, geometry, align | Qt::AlignVCenter);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    // A colour from a style sheet beats the palette, so the palette entry alone would not show
    // here.
    if (ink == TInk::OwnSheet)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}
