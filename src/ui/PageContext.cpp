/*
 * Gives pages settings and navigation that work even when the frame supplied none. Settings fall
 * back to the key's own default, and navigator calls are passed on only if set. CenterOnHost
 * places a page's dialogs.
 */
#include "ui/PageContext.h"

#include "common/OptionKeys.h"
#include "common/OptionsReg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

bool TPageContext::Setting(const TBoolKey& key) const {
    return Settings ? Settings->Read(key) : key.Default;
}
int TPageContext::Setting(const TIntKey& key) const {
    return Settings ? Settings->Read(key) : key.Default;
}
QString TPageContext::Setting(const TStringKey& key) const {
    return Settings ? Settings->Read(key) : key.Default;
}

void TPageContext::UpdateSession(const QString& info1, const QString& info2, const QString& info3) const {
    // Calling an empty std::function throws std::bad_function_call, hence the test here and in the
    // operations below.
    if (Navigator.UpdateSession)
        Navigator.UpdateSession(info1, info2, info3);
}
void TPageContext::ShowMainMenu() const {
    if (Navigator.ShowMainMenu)
        Navigator.ShowMainMenu();
}
void TPageContext::SetReturnPage(QWidget* page) const {
    if (Navigator.SetReturnPage)
        Navigator.SetReturnPage(page);
}
void TPageContext::ShowReturnPage() const {
    if (Navigator.ShowReturnPage)
        Navigator.ShowReturnPage();
}
void TPageContext::RequestQuit() const {
    if (Navigator.RequestQuit)
        Navigator.RequestQuit();
    else
        QCoreApplication::exit(0);
}

void TPageContext::ExerciseFinished() const {
    if (Navigator.ExerciseFinished)
        Navigator.ExerciseFinished();
}

void CenterOnHost(QWidget* dialog, const QWidget* host) {
    QRect area;
    // A hidden host gives no useful position, so the screen's free area is used instead.
    if (host && host->isVisible())
        area = QRect(host->mapToGlobal(QPoint(0, 0)), host->size());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither host nor screen the dialog stays where it is.
    if (area.isEmpty())
        return;
    // The window frame is counted only once the dialog is visible; before that its size is not yet
    // known.
    const QSize size =
        dialog->frameSize().isValid() && dialog->isVisible() ? dialog->frameSize() : dialog->size();
    dialog->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
