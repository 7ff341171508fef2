#include "ui/PageForm.h"

#include "ui/PageContext.h"
#include "ui/TyImage.h"

#include <QApplication>

TTyImage* MakeBackground(QWidget* host, TZLBArchive* archive, const QString& bitmapName, QSize size) {
    auto* background = new TTyImage(host);
    background->setObjectName(QStringLiteral("TyImage1"));
    background->SetAutoSize(!size.isValid());
    background->SetBitmapName(bitmapName);
    background->SetArchive(archive);
    background->move(0, 0);
    if (size.isValid())
        background->resize(size);
    else if (background->Picture().isNull())
        background->resize(host->size());
    return background;
}

TPageForm::TPageForm(const TPageContext& context, QWidget* parent) : QWidget(parent), Context_(context) {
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

bool TPageForm::focusNextPrevChild(bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget* w = start;
    // The focus chain is a ring through the whole window; one lap at most.
    for (int steps = 0; steps < 100000; ++steps) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // The only stop keeps the focus; a page without stops lets the key go on as a key.
    return start != this;
}

void TPageForm::ClosePage() {
    hide();
    deleteLater();
}

void TPageForm::CloseToMainMenu() {
    ClosePage();
    Context_.ShowMainMenu();
}

void TPageForm::CloseToReturnPage() {
    ClosePage();
    Context_.ShowReturnPage();
}

TTyImage* TPageForm::SetPageBackground(const QString& bitmapName, const QColor& fill) {
    if (fill.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, fill);
        setPalette(pal);
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    return MakeBackground(this, Archive(), bitmapName, size());
}

void TPageForm::UpdateSession(const QString& info1, const QString& info2, const QString& info3) const {
    Context_.UpdateSession(info1, info2, info3);
}

TZLBArchive* TPageForm::Archive() const {
    return Context_.Archive;
}
