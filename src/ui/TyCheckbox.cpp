#include "TyCheckbox.h"

#include <QMouseEvent>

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
    Checked_ = checked;
    if (Shown_ != TCheckState::Disabled)
        Shown_ = checked ? TCheckState::Checked : TCheckState::Unchecked;
    update();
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
    // The shown state flips at once; the page's click handler then sets Checked, which puts the
    // face and the field in step again (a tab strip checks the clicked tab even when it was checked).
    if (Shown_ == TCheckState::Unchecked)
        Shown_ = TCheckState::Checked;
    else if (Shown_ == TCheckState::Checked)
        Shown_ = TCheckState::Unchecked;
    emit Click();
    update();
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
