#include "TyCheckbox.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

TTyCheckbox::TTyCheckbox(QWidget* parent) : TSkinnedControl(5, UncheckedFace, OverUnchecked, parent) {}

void TTyCheckbox::SetTabFaceNames(const QString& prefix) {
    SetFNameUnchecked(prefix + "_out.bmp");
    SetFNameChecked(prefix + "_check.bmp");
    SetFNameOverUnchecked(prefix + "_over.bmp");
    SetFNameOverChecked(prefix + "_overcheck.bmp");
    SetFNameDisabled(prefix + "_out.bmp");
}

void TTyCheckbox::SetChecked(bool checked) {
    // Setting the same value still puts the shown state in step: a click has flipped the face
    // already, and a tab strip re-checks its checked tab to keep it checked.
    const bool changed = Checked_ != checked;
    Checked_ = checked;
    if (Shown_ != TCheckState::Disabled)
        Shown_ = checked ? TCheckState::Checked : TCheckState::Unchecked;
    update();
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        state.checked = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

int TTyCheckbox::ShownFace() const {
    switch (Shown_) {
    case TCheckState::Disabled:
        return Face(DisabledFace).Empty() ? UncheckedFace : DisabledFace;
    case TCheckState::Unchecked:
        return Hover() && !Face(OverUnchecked).Empty() ? OverUnchecked : UncheckedFace;
    case TCheckState::Checked:
        if (Hover())
            return Face(OverChecked).Empty() ? CheckedFace : OverChecked;
        return CheckedFace;
    }
    return UncheckedFace;
}

void TTyCheckbox::paintEvent(QPaintEvent*) {
    PaintFace(ShownFace(), Shown_ == TCheckState::Checked);
}

void TTyCheckbox::mouseMoveEvent(QMouseEvent* event) {
    const bool hover = HitTest(event->position().toPoint());
    if (hover != Hover()) {
        SetHover(hover);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TTyCheckbox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && HitTest(event->position().toPoint())) {
        SetHover(true);
        update();
    }
}

void TTyCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    if (!HitTest(event->position().toPoint()))
        return;
    SetHover(true);
    FlipShownState();
    Q_EMIT Click();
    update();
}

void TTyCheckbox::FlipShownState() {
    // The shown state flips at once; the page's click handler then sets Checked, which puts the
    // face and the field in step again (a tab strip checks the clicked tab even when it was checked).
    if (Shown_ == TCheckState::Unchecked)
        Shown_ = TCheckState::Checked;
    else if (Shown_ == TCheckState::Checked)
        Shown_ = TCheckState::Unchecked;
}

void TTyCheckbox::Toggle() {
    if (!isEnabled())
        return;
    FlipShownState();
    Q_EMIT Click();
    update();
}

void TTyCheckbox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && PlainKey(event)) {
        if (!event->isAutoRepeat())
            SpaceHeld_ = true;
        return;
    }
    TSkinnedControl::keyPressEvent(event); // Enter goes on to the page: its default action
}

void TTyCheckbox::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && std::exchange(SpaceHeld_, false)) {
        Toggle();
        return;
    }
    TSkinnedControl::keyReleaseEvent(event);
}

void TTyCheckbox::focusOutEvent(QFocusEvent* event) {
    SpaceHeld_ = false;
    TSkinnedControl::focusOutEvent(event);
}

void TTyCheckbox::leaveEvent(QEvent* event) {
    SetHover(false);
    update();
    QWidget::leaveEvent(event);
}

void TTyCheckbox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        Shown_ =
            !isEnabled() ? TCheckState::Disabled : (Checked_ ? TCheckState::Checked : TCheckState::Unchecked);
        update();
    }
    QWidget::changeEvent(event);
}
