#include "games/GameGlue.h"

#include "common/translations.h"
#include "store/DataModule.h"
#include "ui/MsgDialog.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

int CurrentStudent() {
    return DM && DM->Connected() ? DM->LoggedStudent() : -1;
}

void StartWhenLoggedOn(QWidget* frame, std::function<void()> start) {
    auto* poll = new QTimer(frame);
    poll->setInterval(300);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, start = std::move(start)] {
        if (QApplication::activeModalWidget() || CurrentStudent() < 0)
            return;
        poll->stop();
        poll->deleteLater();
        start();
    });
    poll->start();
}

void UpdateGameSession(const QString& info1, const QString& info2, const QString& info3) {
    if (UiHooks().UpdateSession)
        UiHooks().UpdateSession(info1, info2, info3);
}

QString StoreGameScore(const TTableDef& table, int score, const char* notSavedKey) {
    const int student = CurrentStudent();
    if (student < 0)
        return QString();
    try {
        DM->AppendScore(table, student, score);
        return QString();
    } catch (const std::exception& e) {
        return Translate(notSavedKey) + QLatin1Char('\n') + QString::fromUtf8(e.what());
    }
}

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

void ReturnUnlessStarted(bool started) {
    if (!started && UiHooks().ShowReturnPage)
        UiHooks().ShowReturnPage();
}
