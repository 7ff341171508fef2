#include "Application.h"

#include <QMessageBox>
#include <QTimer>
#include <exception>

TTyApplication::TTyApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTyApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorReport(QStringLiteral("Unknown error"));
    }
    return false;
}

void ShowErrorReportNow(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

namespace {
std::function<void(const QString&)>& Reporter() {
    static std::function<void(const QString&)> reporter;
    return reporter;
}
} // namespace

void SetErrorReporter(std::function<void(const QString&)> reporter) {
    Reporter() = std::move(reporter);
}

void ShowErrorReport(const QString& message) {
    // Never open a modal window inside the handler chain that failed: it may re-enter it.
    QTimer::singleShot(0, qApp, [message] {
        if (Reporter())
            Reporter()(message);
        else
            ShowErrorReportNow(message);
    });
}
