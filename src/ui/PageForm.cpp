#include "ui/PageForm.h"

#include <QApplication>

TPageForm::TPageForm(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAutoFillBackground(true);
    // A page has its own colours: it must not inherit the frame's white text on black.
    // Roles must be set one by one: an untouched copy of the default counts as "not set".
    QPalette pal = palette();
    const QPalette standard = QApplication::palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto role : {QPalette::Window, QPalette::WindowText})
            pal.setColor(group, role, standard.color(group, role));
    setPalette(pal);
}

void TPageForm::ClosePage() {
    hide();
    deleteLater();
}
