/*
 * Shows a focus frame around a control while it has the keyboard focus. An event filter on the
 * control drives it, and the first focus creates the frame, which is then reused.
 */
#include "ui/FocusMark.h"

#include <QEvent>
#include <QFocusFrame>
#include <QPointer>
#include <QWidget>

namespace {

class TFocusMark : public QObject {
public:
    explicit TFocusMark(QWidget* control) : QObject(control), Control_(control) {
        control->installEventFilter(this);
    }
    // The frame is a child of the control's parent, so it would outlive the control without this
    // delete. If the parent destroyed it first, the QPointer is already null.
    ~TFocusMark() override { delete Frame_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Control_) {
            if (event->type() == QEvent::FocusIn)
                Show(true);
            else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
                Show(false);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Show(bool on) {
        // The frame lives beside the control (in its parent) and follows its moves.
        if (on) {
            if (!Frame_)
                Frame_ = new QFocusFrame(Control_->parentWidget());
            Frame_->setWidget(Control_);
            Frame_->show();
        } else if (Frame_) {
            // Detached, the frame stops following the control until the next focus.
            Frame_->setWidget(nullptr);
            Frame_->hide();
        }
    }

    QWidget* Control_;
    QPointer<QFocusFrame> Frame_;
};

} // namespace

void AddFocusMark(QWidget* control) {
    if (control)
        new TFocusMark(control);
}
