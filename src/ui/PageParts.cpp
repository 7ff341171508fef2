#include "PageParts.h"

#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <algorithm>

QFont PageFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QLabel* MakePlainLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    return l;
}

QLabel* MakePageLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry,
                      Qt::Alignment align, const QFont& font, const QColor& colour) {
    QLabel* l = MakePlainLabel(parent, name, text, geometry);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

void StepListRow(QListWidget* list, int step) {
    if (!list || list->count() == 0)
        return;
    const int row = list->currentRow() < 0 ? 0 : std::clamp(list->currentRow() + step, 0, list->count() - 1);
    if (row != list->currentRow())
        list->setCurrentRow(row);
}
