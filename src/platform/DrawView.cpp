#include "DrawView.h"

#include <QPainter>

TDrawView::TDrawView(TDrawSurface& surface, QWidget* parent) : QWidget(parent), Surface_(surface) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    Surface_.OnFlip = [this] { update(); };
}

TDrawView::~TDrawView() {
    Surface_.OnFlip = nullptr;
}

QPoint TDrawView::SurfaceOrigin() const {
    return QPoint((width() - Surface_.Width()) / 2, (height() - Surface_.Height()) / 2);
}

void TDrawView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPoint origin = SurfaceOrigin();
    const QRect shown(origin, QSize(Surface_.Width(), Surface_.Height()));
    // Black around the picture when the widget is larger (full screen).
    const QRegion around = QRegion(rect()).subtracted(shown);
    for (const QRect& r : around)
        p.fillRect(r, Qt::black);
    // A surface of ratio 2 fills the same place with twice the pixels, one to one on such a screen.
    p.drawImage(origin, Surface_.Image());
}
