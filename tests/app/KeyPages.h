// For the key storm and the keyboard-only walk: the real frame on a copy of the built program
// folder with one student logged on, keys sent the way the keyboard sends them (to the focused
// widget, modifiers pressed around them), modal windows closed or answered by the test, and the
// error reports of the program caught.
#pragma once

#include "app/Application.h"
#include "app/MainForm.h"
#include "app/logon.h"
#include "app/panel.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "stats/levels.h"
#include "store/DataModule.h"
#include "support/FolderCopy.h"
#include "support/RawSql.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// One key as the keyboard makes it: the key, the text it types, the modifiers held.
struct TStroke {
    int Key = 0;
    QString Text;
    Qt::KeyboardModifiers Mods;
    QString Name() const {
        QString mods;
        if (Mods & Qt::ShiftModifier)
            mods += QStringLiteral("Shift+");
        if (Mods & Qt::ControlModifier)
            mods += QStringLiteral("Ctrl+");
        if (Mods & Qt::AltModifier)
            mods += QStringLiteral("Alt+");
        if (Mods & Qt::GroupSwitchModifier)
            mods += QStringLiteral("AltGr+");
        const QString key = Key == Qt::Key_unknown ? Text : QKeySequence(Key).toString();
        return mods + key;
    }
};

// Sends `s` the way the window system does: to the window that has the keyboard focus (an open
// list's, a modal window, the frame), from where the application passes it on to its focused
// control, its shortcuts and the games' key routing. Without a focus window, to `fallback`'s.
inline void Press(const TStroke& s, QWidget* fallback) {
    QWindow* target = QGuiApplication::focusWindow();
    if (!target && fallback)
        target = fallback->window()->windowHandle();
    ASSERT_NE(target, nullptr) << "no window takes the keys";
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(s.Key), s.Text, s.Mods);
}

inline void PressKey(int key, QWidget* fallback, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QString text;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        text = QStringLiteral("\r");
        break;
    case Qt::Key_Space:
        text = QStringLiteral(" ");
        break;
    case Qt::Key_Escape:
        text = QStringLiteral("\x1b");
        break;
    case Qt::Key_Tab:
        text = QStringLiteral("\t");
        break;
    default:
        break;
    }
    Press({key, text, mods}, fallback);
}

// What an event handler left for later: posted events, then the pages that closed themselves.
// When a dialog has closed, the window below it (a modal one first, else the main window) is made
// active again, as a window manager does (the offscreen platform leaves no window active).
inline void Settle(QWidget* mainWindow = nullptr) {
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (QApplication::activeWindow())
        return;
    QWidget* below = QApplication::activeModalWidget();
    if (!below || !below->isVisible())
        below = mainWindow;
    if (below && below->isVisible()) {
        below->activateWindow();
        QCoreApplication::processEvents();
    }
}

class TKeyPagesTest : public ::testing::Test {
protected:
    // One copy of the program folder for the whole run, as the program has one folder: what the
    // games keep for the run (their sounds) stays valid. Each test gets a new database and settings.
    static void SetUpTestSuite() {
        if (!Dir) {
            static QTemporaryDir copy;
            Dir = &copy;
            ASSERT_TRUE(Dir->isValid());
            ASSERT_TRUE(CopyFolder(qEnvironmentVariable("TYPORIA_PROGRAM_DIR"), Dir->path()));
        }
    }
    void SetUp() override {
        ASSERT_NE(Dir, nullptr);
        ASSERT_TRUE(QDir(Dir->filePath(QStringLiteral("data"))).removeRecursively());
        ASSERT_TRUE(QDir(Dir->path()).mkpath(QStringLiteral("data")));
        QFile::remove(Dir->filePath(QStringLiteral("typoria.ini")));
        SetProgramFolder(Dir->path());
        Settings = std::make_unique<TPrgReg>(Dir->filePath(QStringLiteral("typoria.ini")));
        PrgReg = Settings.get();
        TLevelTables levels;
        ASSERT_NO_THROW(levels = LoadLevels());
        Dm = std::make_unique<TDM>(PrgReg);
        DM = Dm.get();
        Frame = std::make_unique<TPanelForm>(TStartupLogon::Skip);
        PanelForm = Frame.get();
        Frame->SetLevels(levels);
        Frame->SetQuitRequest([this] { ++QuitRequests; });
        ASSERT_NO_THROW(Frame->Create());
        ASSERT_TRUE(Frame->Ready());
        ASSERT_TRUE(Dm->Connected());

        Closer.setInterval(2);
        QObject::connect(&Closer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == Kept || !w->isVisible())
                return;
            if (OnModal) {
                // The handler acts on a window once; one it leaves open is closed at the next tick.
                if (w != Answered) {
                    Answered = w;
                    // A window manager makes a new modal window active; the test's keys go there.
                    if (QApplication::activeWindow() != w) {
                        w->activateWindow();
                        QCoreApplication::processEvents();
                    }
                    OnModal(w);
                    return;
                }
            }
            ++ModalsClosed;
            if (auto* label = w->findChild<QLabel*>(QStringLiteral("Message")))
                ModalTexts << label->text();
            w->close();
        });
        Closer.start();
    }
    void TearDown() override {
        Closer.stop();
        Settle();
        if (Frame)
            Frame->close();
        Frame.reset();
        PanelForm = nullptr;
        DM = nullptr;
        Dm.reset();
        PrgReg = nullptr;
        Settings.reset();
        SetProgramFolder(QString());
    }

    // A new student of no group, logged on.
    void LogOn(const QString& name = QStringLiteral("Ala")) {
        TRecord r = TRawSql{*Dm}.Student().NewRecord();
        r.SetInteger("ID_GROUP", -1);
        r.SetText("NAME", name);
        r.SetInteger("COURSE", -1);
        r.SetText("SEX", QStringLiteral("W"));
        const int id = TRawSql{*Dm}.Student().Append(r).AsInteger("ID_STUDENT");
        ASSERT_EQ(Dm->Logon(-1, id), 0);
    }

    void ShowFrame() {
        Frame->show();
        Frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame.get()));
        Settle();
    }

    QWidget* Shown() const { return Frame->ClearPanel()->ClientForm(); }
    template <class T> T* ShownAs() const { return qobject_cast<T*>(Shown()); }

    static inline QTemporaryDir* Dir = nullptr;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
    std::unique_ptr<TPanelForm> Frame;
    QTimer Closer;
    // The modal window the test itself drives: never closed by the timer.
    QPointer<QWidget> Kept;
    // When set, each modal window that opens is handed to it once instead of being closed.
    std::function<void(QWidget*)> OnModal;
    QPointer<QWidget> Answered;
    int ModalsClosed = 0;
    QStringList ModalTexts; // of the message dialogs the timer closed
    int QuitRequests = 0;
};
