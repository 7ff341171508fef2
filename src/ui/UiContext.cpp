/*
 * Keeps the archive, the dialog host and the hooks in file-local variables that shared windows
 * read through getters. Both QPointers become null when their object is destroyed, so the getters
 * then return null.
 */
#include "UiContext.h"

#include "resources/ZLIBArchive.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QPointer<TZLBArchive> Archive;
QPointer<QWidget> Host;
TUiHooks Hooks;
} // namespace

void SetInterfaceArchive(TZLBArchive* archive) {
    Archive = archive;
}
TZLBArchive* InterfaceArchive() {
    return Archive;
}

void SetDialogHost(QWidget* host) {
    Host = host;
}
QWidget* DialogHost() {
    return Host;
}

void SetUiHooks(TUiHooks hooks) {
    Hooks = std::move(hooks);
}
const TUiHooks& UiHooks() {
    return Hooks;
}

void CenterOnHost(QWidget* dialog) {
    QRect area;
    if (Host && Host->isVisible())
        area = QRect(Host->mapToGlobal(QPoint(0, 0)), Host->size());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    // Before the dialog is visible its frame is not known yet, so the plain size is used.
    const QSize size =
        dialog->frameSize().isValid() && dialog->isVisible() ? dialog->frameSize() : dialog->size();
    dialog->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
