/*
 * Helpers that adjust a page's list or label in place; the only state kept between calls is a
 * label's starting font size, stored on the label itself.
 */
#include "PageParts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <algorithm>

void StepListRow(QListWidget* list, int step) {
    if (!list || list->count() == 0)
        return;
    // With no current row, either direction selects row 0. Otherwise the ends hold: row 4 of 5
    // with step 1 stays 4, and nothing is set.
    const int row = list->currentRow() < 0 ? 0 : std::clamp(list->currentRow() + step, 0, list->count() - 1);
    if (row != list->currentRow())
        list->setCurrentRow(row);
}

void FitWrappedText(QLabel* label, const QString& text, int minPixelSize) {
    constexpr char kBase[] = "fittedBasePixelSize";
    // Remembered once, since later calls would otherwise start from an already shrunken font.
    // Polishing first applies the page's style; pixelSize is -1 for a font set in points.
    if (!label->property(kBase).isValid()) {
        label->ensurePolished();
        const int base = label->font().pixelSize();
        label->setProperty(kBase, base > 0 ? base : QFontInfo(label->font()).pixelSize());
    }
    const int base = label->property(kBase).toInt();
    QFont font = label->font();
    int size = base;
    // From 14 with a minimum of 9, sizes 14 to 10 are measured; 9 is taken unmeasured.
    for (; size > minPixelSize; --size) {
        font.setPixelSize(size);
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, label->width(), 1 << 20), flags, text);
        if (need.height() <= label->height() && need.width() <= label->width())
            break;
    }
    // Through the label's own style sheet: the page's style sheet would win over a plain font.
    label->setStyleSheet(size == base ? QString() : QStringLiteral("font-size: %1px;").arg(size));
    label->setToolTip(size == base ? QString() : text);
    label->setText(text);
}
