#include "KeyRouting.h"

#include <QCoreApplication>
#include <QKeyEvent>

TKeyRouting::TKeyRouting(std::function<void(const QKeyEvent&)> onKey) : OnKey_(std::move(onKey)) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TKeyRouting::~TKeyRouting() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TKeyRouting::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the top-level window first and is then passed on (the same event) to
    // the focused control and its parents; taking it at the window sees each press exactly once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && OnKey_)
        OnKey_(*static_cast<QKeyEvent*>(event));
    return false;
}
