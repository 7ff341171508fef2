// What the benchmarks that drive the real program's windows share: a headless X server of their
// own, and a watch for a widget's first paint.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QThread>

namespace bench {

// Tells whether the watched widget has been painted.
class TPaintWatch : public QObject {
public:
    bool Painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

// The display given in DISPLAY, or an Xvfb of our own on a free display, ready once its socket is
// there; stopped when this goes.
class TXvfb {
public:
    TXvfb() = default;
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;
    ~TXvfb() { Stop(); }

    // The display to use, or an empty text when a server of our own does not come up.
    QString Start(int firstDisplay) {
        Display_ = qEnvironmentVariable("DISPLAY");
        if (!Display_.isEmpty())
            return Display_;
        int n = firstDisplay + int(QCoreApplication::applicationPid() % 50);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            ++n;
        Process_.start(QStringLiteral("Xvfb"),
                       {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-noreset")});
        if (!Process_.waitForStarted(5000))
            return QString();
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && t.elapsed() < 10000)
            QThread::msleep(50);
        QThread::msleep(300); // the socket is there a moment before the server takes clients
        Display_ = QStringLiteral(":%1").arg(n);
        return Display_;
    }
    void Stop() {
        if (Process_.state() != QProcess::NotRunning) {
            Process_.terminate();
            Process_.waitForFinished(5000);
        }
    }
    // Ours, for a failure's clean-up; not running when DISPLAY was given.
    QProcess& Process() { return Process_; }

private:
    QProcess Process_;
    QString Display_;
};

} // namespace bench
