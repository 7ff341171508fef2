// Runs the real program on a temporary copy of the built program folder, headless.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ProgramRun {
public:
    // Copies the built program folder (TYPORIA_PROGRAM_DIR) into a temporary folder.
    ProgramRun();
    ~ProgramRun();

    bool Valid() const { return Valid_; }
    QString Folder() const { return Dir_.path(); }
    QString File(const QString& relative) const { return Dir_.path() + QLatin1Char('/') + relative; }

    void Start();
    // True when the program is still running after `ms` milliseconds.
    bool StaysUp(int ms);
    // Sends SIGTERM and waits for the end; returns the exit code, or -1 when it crashed or hung.
    int Terminate(int timeoutMs = 10000);
    QString Output() const;

private:
    QTemporaryDir Dir_;
    std::unique_ptr<QProcess> Process_;
    bool Valid_ = false;
};
