#include "ui/PageForm.h"

TPageForm::TPageForm(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAutoFillBackground(true);
}

void TPageForm::ClosePage() {
    hide();
    deleteLater();
}
