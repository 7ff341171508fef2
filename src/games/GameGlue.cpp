/*
 * Connects a game to the program around it: who is logged on, when a start from the command line
 * may run, where the score goes and how errors reach the student. CurrentStudent is the shared
 * test, used both by the polling start and by the score's save. Exceptions from a start or a store
 * are turned into messages here, so game code need not handle them.
 */
#include "games/GameGlue.h"

#include "common/translations.h"
#include "store/IScoreStore.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

int CurrentStudent(const TGameFrame& games) {
    IScoreStore* scores = games.Context.Scores;
    return scores && scores->Connected() ? scores->LoggedStudent() : -1;
}

void StartWhenLoggedOn(TGameFrame& games, std::function<void()> start) {
    auto* poll = new QTimer(&games.Deferred);
    poll->setInterval(300);
    QObject::connect(poll, &QTimer::timeout, poll, [&games, poll, start = std::move(start)] {
        if (QApplication::activeModalWidget() || CurrentStudent(games) < 0)
            return;
        // Stopped before start runs, since a dialog opened there would keep events flowing and let
        // the timer fire again. deleteLater keeps this lambda, and the function it holds, alive
        // until it returns.
        poll->stop();
        poll->deleteLater();
        start();
    });
    poll->start();
}

void UpdateGameSession(const TGameFrame& games, const QString& info1, const QString& info2,
                       const QString& info3) {
    games.Context.UpdateSession(info1, info2, info3);
}

QString StoreGameScore(const TGameFrame& games, const TTableDef& table, int score, const char* notSavedKey) {
    const int student = CurrentStudent(games);
    if (student < 0)
        return QString();
    try {
        // A student of 0 or above also proves that the score store exists and is connected, so the
        // pointer needs no test.
        games.Context.Scores->AppendScore(table, student, score);
        return QString();
    } catch (const std::exception& e) {
        return Translate(notSavedKey) + QLatin1Char('\n') + QString::fromUtf8(e.what());
    }
}

// The text is copied into the delayed call, so the caller's list may be gone by then.
void TellRefused(const std::vector<QString>& refused) {
    if (refused.empty())
        return;
    QStringList lines;
    for (const QString& r : refused)
        lines << r;
    const QString text = lines.join(QLatin1Char('\n'));
    // After the start-up (or the event that loaded them) has finished, over the frame.
    QTimer::singleShot(0, [text] { ShowMessageDialog(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}); });
}

bool RunGameStart(const std::function<bool()>& start) {
    try {
        return start();
    } catch (const std::exception& e) {
        ShowMessageDialog(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

void ReturnUnlessStarted(const TGameFrame& games, bool started) {
    if (!started)
        games.Context.ShowReturnPage();
}
