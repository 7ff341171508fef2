// TTyApplication: the application object. No exception ever crosses Qt's event loop: one that a
// handler lets through is shown in a message box and ends only the event that raised it.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class EDBError;

class TTyApplication : public QApplication {
    Q_OBJECT
public:
    // What the deferred error report does with its message: by default (empty) a message box.
    using TErrorReporter = std::function<void(const QString&)>;
    TTyApplication(int& argc, char** argv, TErrorReporter reporter = {});
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // The error report of an event that threw, once the current event is over: never a modal
    // window inside the handler chain that failed, which it may re-enter.
    void ShowErrorReport(const QString& message);

    TErrorReporter Reporter_;
};

// SIGTERM, SIGINT and SIGHUP (the desktop session ending, a classroom shutdown script) close the
// program the ordinary way: open dialogs are cancelled, the frame closes and stores what it must,
// and every event loop ends.
void InstallTerminationHandler();
// True once such a signal arrived (a signal during start-up must keep the message loop from starting).
bool TerminationRequested();
// What such a signal does, on the GUI thread: closes the program, once any unfinished work (an
// exercise being saved) is done.
void RequestTermination();

// What a report shows for an exception: its message, for an archive error the reader's own report
// (a missing member named together with its archive), for a database error DBErrorText.
QString ErrorReportText(const std::exception& e);
// A failure of the database as the student reads it: the message of the message table for its kind
// (damaged, read-only, newer, busy, student gone, any other), SQLite's words on a second line.
QString DBErrorText(const EDBError& e);

// The general error report at once, in a message box, for start-up, where no event loop runs yet.
void ShowErrorReportNow(const QString& message);
