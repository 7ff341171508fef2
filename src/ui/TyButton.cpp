/*
 * Keeps a push button's state (normal, disabled or pressed) and a hover flag in step with mouse,
 * keyboard and enable events, and picks the painted face from the two. Handlers change the state,
 * and the next paint asks ShownFace what to draw. A mouse release, a Space release and Press,
 * which Enter uses, end in Click. SpaceHeld_ marks a press begun by the key, so that its release
 * or a loss of focus undoes that press and not one made by the mouse.
 */
#include "TyButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

TTyButton::TTyButton(QWidget* parent) : TSkinnedControl(4, Up, Over, parent) {}

void TTyButton::SetFaceNames(const QString& prefix) {
    SetFNameUp(prefix + "_up.bmp");
    SetFNameDown(prefix + "_down.bmp");
    SetFNameOver(prefix + "_over.bmp");
    SetFNameDisabled(prefix + "_disabled.bmp");
}

int TTyButton::ShownFace() const {
    int face = Up;
    if (State_ == TButtonState::Disabled)
        face = DisabledFace;
    else if (State_ == TButtonState::Pressed)
        face = Down;
    else if (Hover())
        face = Over;
    // A face without a picture falls back to Up: hovering with an empty Over (2) gives 0.
    return Face(face).Empty() ? Up : face;
}

void TTyButton::paintEvent(QPaintEvent*) {
    PaintFace(ShownFace(), State_ == TButtonState::Pressed);
}

void TTyButton::mouseMoveEvent(QMouseEvent* event) {
    const bool hover = HitTest(event->position().toPoint());
    if (hover != Hover()) {
        SetHover(hover);
        // Pressed outranks hover in ShownFace, so while pressed the flag is only recorded, with no
        // repaint or MouseEnter.
        if (State_ != TButtonState::Pressed) {
            update();
            if (hover)
                Q_EMIT MouseEnter();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TTyButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && HitTest(event->position().toPoint())) {
        State_ = TButtonState::Pressed;
        update();
    }
}

void TTyButton::mouseReleaseEvent(QMouseEvent* event) {
    if (State_ == TButtonState::Pressed) {
        State_ = TButtonState::Normal;
        update();
    }
    if (HitTest(event->position().toPoint())) {
        SetHover(true);
        update();
        Q_EMIT Click();
    } else if (Hover()) {
        SetHover(false); // released outside: the mouse is no longer over the button
        update();
    }
}

void TTyButton::leaveEvent(QEvent* event) {
    SetHover(false);
    if (State_ != TButtonState::Pressed) {
        update();
        Q_EMIT MouseLeave();
    }
    QWidget::leaveEvent(event);
}

void TTyButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Disabling replaces Pressed too, so a Space released afterwards does not click.
        State_ = isEnabled() ? TButtonState::Normal : TButtonState::Disabled;
        update();
    }
    QWidget::changeEvent(event);
}

void TTyButton::Press() {
    if (isEnabled())
        Q_EMIT Click();
}

void TTyButton::keyPressEvent(QKeyEvent* event) {
    if (PlainKey(event)) {
        switch (event->key()) {
        case Qt::Key_Space:
            // Space starts a press only from Normal, so it cannot take over one the mouse has
            // begun.
            if (!event->isAutoRepeat() && isEnabled() && State_ == TButtonState::Normal) {
                SpaceHeld_ = true;
                State_ = TButtonState::Pressed;
                update();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A held Enter clicks once: the repeats would run the page's action again and again.
            if (!event->isAutoRepeat())
                Press();
            return;
        default:
            break;
        }
    }
    TSkinnedControl::keyPressEvent(event); // the page's own keys (Escape, arrows) go on to the page
}

void TTyButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && SpaceHeld_) {
        // Cleared before Click, so a handler that moves the focus does not make focusOutEvent
        // cancel the press again.
        SpaceHeld_ = false;
        if (State_ == TButtonState::Pressed) {
            State_ = TButtonState::Normal;
            update();
            Q_EMIT Click();
        }
        return;
    }
    TSkinnedControl::keyReleaseEvent(event);
}

void TTyButton::focusOutEvent(QFocusEvent* event) {
    // Space held while the focus moves away: the button comes up without a click.
    if (std::exchange(SpaceHeld_, false) && State_ == TButtonState::Pressed)
        State_ = TButtonState::Normal;
    TSkinnedControl::focusOutEvent(event);
}
