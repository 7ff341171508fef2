/*
 * Turns exceptions and termination signals into work for the event loop. An exception caught in
 * notify becomes text through ErrorReportText, which sends database errors to DBErrorText and the
 * rest to LoadFailureReport; a zero timer then shows that text once the failing handler has
 * returned. A signal travels as one byte through a socket pair to a notifier, whose slot asks for
 * CloseEverything as soon as unfinished work is done. The notifier belongs to the application
 * object, so that object must exist before InstallTerminationHandler is called.
 */
#include "Application.h"

#include "common/SafeFormat.h"
#include "common/UnfinishedWork.h"
#include "common/translations.h"
#include "panel.h"
#include "resources/ZLIBArchive.h"
#include "store/StoreErrors.h"
#include "store/Workstation.h"

#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

TTyApplication::TTyApplication(int& argc, char** argv, TErrorReporter reporter)
    : QApplication(argc, argv), Reporter_(std::move(reporter)) {}

// Events are delivered through this override, so its catch blocks stand between a handler and Qt's
// own loop. The base result passes through unchanged; after an exception the event is reported as
// not handled.
bool TTyApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowErrorReport(ErrorReportText(e));
    } catch (...) {
        ShowErrorReport(QStringLiteral("Unknown error"));
    }
    return false;
}

namespace {

// A message of the message table, or `fallback` when the table lacks it.
QString Wording(const char* key, const QString& fallback, const std::vector<FmtArg>& args = {}) {
    // A message missing from the table is recognised by Translate giving back the key itself.
    QString format = Translate(key);
    if (format == QLatin1String(key))
        format = fallback;
    // The table's format and the fallback receive the same args, so a translated message must keep
    // the fallback's placeholders in kind and order.
    return SafeFormat(format, args);
}

// Our words first, the technical detail for whoever looks into the fault on a second line.
QString WithDetail(const QString& text, const char* detail) {
    const QString d = QString::fromUtf8(detail);
    return d.isEmpty() ? text : text + QLatin1Char('\n') + d;
}

} // namespace

// The first cast that matches decides the wording, so an error type derived from another one
// tested here must be asked about before its base. The return at the end takes every EDBError that
// no cast has claimed.
QString DBErrorText(const EDBError& e) {
    if (const auto* newer = dynamic_cast<const EDBNewer*>(&e))
        return Wording("ERRDBNEWER",
                       QStringLiteral("Bazę danych %s zapisała nowsza wersja programu (wersja bazy: %d, ten "
                                      "program zna wersję %d). Baza nie została zmieniona."),
                       {newer->File, newer->Found, newer->Known});
    if (const auto* connect = dynamic_cast<const EDBConnectFailed*>(&e)) {
        using R = EDBConnectFailed::TReason;
        // The settings may name no user; the message then names the account's user instead of
        // leaving a gap.
        const QString user = connect->User.isEmpty() ? AccountUserName() : connect->User;
        switch (connect->Reason) {
        case R::Unreachable:
            return WithDetail(Wording("ERRPGNOSERVER",
                                      QStringLiteral("Nie można połączyć się z serwerem bazy danych %s."),
                                      {connect->Server}),
                              e.what());
        case R::NoPassword:
            return Wording("ERRPGNOPASSWORD",
                           QStringLiteral("Serwer bazy danych %s wymaga hasła użytkownika %s, a nie ma go w "
                                          "pliku haseł."),
                           {connect->Server, user});
        case R::BadPassword:
            return Wording("ERRPGPASSWORD",
                           QStringLiteral("Serwer bazy danych %s nie przyjął hasła użytkownika %s."),
                           {connect->Server, user});
        case R::NoDatabase:
            return Wording("ERRPGNODB",
                           QStringLiteral("Na serwerze %s nie ma bazy danych %s albo użytkownik %s nie ma "
                                          "prawa się z nią połączyć."),
                           {connect->Server, connect->Database, user});
        case R::BadSettings:
            return Wording("ERRPGSETTINGS",
                           QStringLiteral("Ustawienia bazy danych w pliku typoria.ini są błędne: %s."),
                           {QString::fromUtf8(e.what())});
        case R::NoDriver:
            return Wording(
                "ERRPGNODRIVER",
                QStringLiteral("Brak sterownika bazy danych PostgreSQL (pakiet libqt6sql6-psql)."));
        // Leaves the switch for the general connection message below, which adds the technical
        // detail.
        case R::Other:
            break;
        }
        return WithDetail(Wording("ERRPGCONNECT",
                                  QStringLiteral("Nie można połączyć się z bazą danych na serwerze %s."),
                                  {connect->Server}),
                          e.what());
    }
    if (dynamic_cast<const EDBConnectionLost*>(&e))
        return WithDetail(Wording("ERRPGLOST", QStringLiteral("Połączenie z serwerem bazy danych zostało "
                                                              "przerwane. Ostatnia czynność nie została "
                                                              "zapisana.")),
                          e.what());
    // The owner's name is passed twice because the sentence uses it twice: five placeholders take
    // database, server, owner, user and owner again, in that order.
    if (const auto* owner = dynamic_cast<const EDBNeedsOwner*>(&e))
        return Wording("ERRPGOWNER",
                       QStringLiteral("Bazę danych %s na serwerze %s trzeba uaktualnić, a zmienić jej tabele "
                                      "może tylko ich właściciel, użytkownik %s (program łączy się jako %s). "
                                      "Uruchom raz program jako %s albo poproś o to administratora serwera. "
                                      "Baza nie została zmieniona."),
                       {owner->Database, owner->Server, owner->Owner, owner->User, owner->Owner});
    if (const auto* foreign = dynamic_cast<const EDBForeign*>(&e))
        return Wording("ERRPGFOREIGN",
                       QStringLiteral("Baza danych %s na serwerze nie jest bazą tego programu. Nie została "
                                      "zmieniona."),
                       {foreign->Server});
    if (const auto* corrupt = dynamic_cast<const EDBCorrupt*>(&e))
        return WithDetail(
            Wording("ERRDBCORRUPT",
                    QStringLiteral("Plik bazy danych %s jest uszkodzony. Program go nie otworzy "
                                   "i niczego w nim nie zapisze: zamknij program i zastąp ten "
                                   "plik jego kopią zapasową."),
                    {corrupt->File}),
            e.what());
    if (const auto* damaged = dynamic_cast<const EDBDamaged*>(&e))
        return Wording("ERRDBDAMAGED",
                       QStringLiteral("Plik %s nie jest bazą danych programu albo jest uszkodzony. "
                                      "Plik nie został zmieniony."),
                       {damaged->File});
    if (const auto* readOnly = dynamic_cast<const EDBReadOnly*>(&e))
        return Wording("ERRDBREADONLY", QStringLiteral("Brak prawa zapisu do bazy danych w folderze %s."),
                       {readOnly->Folder});
    if (dynamic_cast<const EStudentGone*>(&e))
        return WithDetail(
            Wording("ERRSTUDENTGONE", QStringLiteral("Tego ucznia usunięto z listy na innym stanowisku. "
                                                     "Wybierz ucznia ponownie.")),
            e.what());
    if (dynamic_cast<const EDBBusy*>(&e))
        return WithDetail(
            Wording("ERRDBBUSY", QStringLiteral("Baza danych jest zajęta przez inne stanowisko.")), e.what());
    return WithDetail(Wording("ERRDB", QStringLiteral("Błąd bazy danych.")), e.what());
}

QString ErrorReportText(const std::exception& e) {
    // Database errors are sorted out first because LoadFailureReport has no part in their wording.
    if (const auto* dbError = dynamic_cast<const EDBError*>(&e))
        return DBErrorText(*dbError);
    return LoadFailureReport(e);
}

void ShowErrorReportNow(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message, QMessageBox::Ok);
    // Messages carry file names and driver texts; as plain text, a "<" or "&" in them is shown as
    // it stands instead of being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TTyApplication::ShowErrorReport(const QString& message) {
    // The message is captured by value because the exception it came from is gone when the timer
    // fires. With this as context object, the call is dropped if the application object is
    // destroyed first.
    QTimer::singleShot(0, this, [this, message] {
        if (Reporter_)
            Reporter_(message);
        else
            ShowErrorReportNow(message);
    });
}

namespace {

// End 0 is written by the signal handler and end 1 is read by the notifier. A value of -1 means
// that nothing is installed yet.
int g_signalPipe[2] = {-1, -1};
// Set when CloseEverything starts and not reset afterwards. The signal handler does not touch it,
// so a plain bool is enough.
bool g_terminationRequested = false;

void OnTerminationSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the GUI thread does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

void CloseEverything() {
    // Set before any window closes, because exit has no effect on an event loop that has not
    // started; start-up code can ask TerminationRequested instead.
    g_terminationRequested = true;
    // Modal loops first, innermost first, so the frame's own close runs in the main loop.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        // A dialog that refuses to close is still the active modal widget. Without this test the
        // loop would ask the same dialog for ever.
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    // PanelForm may still be null when the request comes during start-up.
    if (PanelForm)
        PanelForm->close();
    QCoreApplication::exit(0);
}

} // namespace

void InstallTerminationHandler() {
    // A second call must not replace the pair that the installed notifier is listening to.
    if (g_signalPipe[0] >= 0)
        return;
    // Without the pair no handler is set, and the three signals keep the action they had before.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        // Takes one byte for each activation. If two signals came close together, the second byte
        // keeps the socket readable and the notifier fires again.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        RequestTermination();
    });
    struct sigaction sa {};
    // The handlers are set only now, when both socket ends and the notifier exist, so an early
    // signal finds somewhere to write.
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets interrupted system calls that support it resume, so other code does not see
    // them fail with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool TerminationRequested() {
    return g_terminationRequested;
}

void RequestTermination() {
    // An exercise being saved is saved first (it waits for the database at most its own while).
    QuitWhenWorkDone(CloseEverything);
}
