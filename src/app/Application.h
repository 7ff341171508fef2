// TTyApplication: the application object. No exception ever crosses Qt's event loop: one that a
// handler lets through is shown in a message box and ends only the event that raised it.
#pragma once

#include <QApplication>
#include <functional>

class TTyApplication : public QApplication {
    Q_OBJECT
public:
    TTyApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The general error report: the message in a message box, shown once the current event is over.
void ShowErrorReport(const QString& message);
// Replaces what the deferred report does with the message (tests); an empty function restores the
// message box.
void SetErrorReporter(std::function<void(const QString&)> reporter);
// The same at once, for start-up, where no event loop runs yet.
void ShowErrorReportNow(const QString& message);
