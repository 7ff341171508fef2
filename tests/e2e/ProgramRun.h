// Runs the real program on a temporary copy of the built program folder, headless.
#pragma once

#include "support/ProgramProcess.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

class ProgramRun {
public:
    // Copies the built program folder (TYPORIA_PROGRAM_DIR) into a temporary folder.
    ProgramRun();
    ~ProgramRun();

    bool Valid() const { return Valid_; }
    QString Folder() const { return Dir_.path(); }
    QString File(const QString& relative) const { return Dir_.path() + QLatin1Char('/') + relative; }

    // Starts the copy's program; a second start begins a new run.
    void Start();
    // True when the program is still running after `ms` milliseconds.
    bool StaysUp(int ms) { return Process_ && Process_->StaysUp(ms); }
    // True once the program's event loop has drawn a window (the frame, or an error report that
    // waits for the user) while it still runs.
    bool WaitForWindow() { return Process_ && Process_->WaitForWindow(); }
    // Sends SIGTERM and waits for the end; returns the exit code, or -1 when it crashed or hung.
    int Terminate(int timeoutMs = 10000) { return Process_ ? Process_->Terminate(timeoutMs) : -1; }
    std::string Output() { return Process_ ? Process_->Output() : std::string(); }
    // The first column of the rows `sql` gives in the copy's database.
    QStringList Query(const QString& sql, const QVariantList& values = {}) const {
        return QueryDatabase(File(QStringLiteral("data/typoria.db")), sql, values);
    }

private:
    QTemporaryDir Dir_;
    std::unique_ptr<TProgramProcess> Process_;
    bool Valid_ = false;
};
