// The application object keeps running when a handler throws: the event ends, the message is
// reported afterwards, later events are delivered as usual.
#include "app/Application.h"
#include "common/UnfinishedWork.h"
#include "common/translations.h"
#include "resources/ZLIBArchive.h"
#include "store/DataModule.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// What the application's error report said, in order (the application is made with this reporter).
QStringList& Reports() {
    static QStringList reports;
    return reports;
}

// A receiver whose reaction is chosen by the event type: User throws a plain error, User + 1 is
// counted and accepted, and User + 2 throws an archive error that carries a member and an archive
// name.
class Thrower : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Archive file not found");
        if (e->type() == QEvent::User + 2)
            throw EZLBError("File not found in archive", "messages.txt", "/opt/typoria/interface.zlb");
        if (e->type() == QEvent::User + 1) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(Application, AnExceptionEndsOnlyItsEventAndIsReported) {
    QStringList& reports = Reports();
    reports.clear();
    Thrower t;
    QEvent bad(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&t, &bad));
    EXPECT_TRUE(reports.isEmpty()) << "reported inside the failing event";
    QEvent good(static_cast<QEvent::Type>(QEvent::User + 1));
    EXPECT_TRUE(QCoreApplication::sendEvent(&t, &good));
    EXPECT_EQ(t.handled, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, QStringList{QStringLiteral("Archive file not found")});
    // An archive error says which member is missing from which archive.
    QEvent missing(static_cast<QEvent::Type>(QEvent::User + 2));
    QCoreApplication::sendEvent(&t, &missing);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.value(1),
              QStringLiteral("File not found in archive: messages.txt (/opt/typoria/interface.zlb)"));
}

TEST(Application, DatabaseErrorsAreWordedByTheirKindWithSqliteOnTheSecondLine) {
    // Holds three keys only. Cases whose key is absent check the built-in wording instead.
    TTranslations table;
    table.LoadFromLines({QStringLiteral("ERRDB=Błąd bazy."),
                         QStringLiteral("ERRDBNEWER=Baza %s ma wersję %d, program zna %d."),
                         QStringLiteral("ERRPGNOPASSWORD=Serwer %s chce hasła użytkownika %s.")});
    using R = EDBConnectFailed::TReason;
    const QString server = QStringLiteral("db.szkola:5432/typoria");
    // The global points at a local table, so it is set back to null before the test returns.
    Translations = &table;
    // Each case throws from a function, so the exception is created with its own type and caught
    // later through the common base.
    const struct {
        std::function<void()> Throw;
        QString Report;
    } cases[] = {
        {[] { throw EDBError("no such column: NAMEE"); },
         QStringLiteral("Błąd bazy.\nno such column: NAMEE")},
        {[] { throw EDBNewer(QStringLiteral("/szkoła/typoria.db"), 3, 1); },
         QStringLiteral("Baza /szkoła/typoria.db ma wersję 3, program zna 1.")},
        // Keys the table lacks: the program's own words.
        {[] { throw EDBBusy("database is locked"); },
         QStringLiteral("Baza danych jest zajęta przez inne stanowisko.\ndatabase is locked")},
        {[] { throw EDBReadOnly(QStringLiteral("/srv/dane")); },
         QStringLiteral("Brak prawa zapisu do bazy danych w folderze /srv/dane.")},
        // A server: the reason decides the words; the user is the account's own when none is set.
        {[&] {
             // This wording comes from the table: the first %s takes the server and the second the
             // user. The last argument, "fe_sendauth", does not appear in the report.
             throw EDBConnectFailed(R::NoPassword, server, QStringLiteral("ala"), QString(), "fe_sendauth");
         },
         QStringLiteral("Serwer db.szkola:5432/typoria chce hasła użytkownika ala.")},
        {[&] { throw EDBConnectFailed(R::BadPassword, server, QString(), QString(), "auth failed"); },
         QStringLiteral("Serwer bazy danych db.szkola:5432/typoria nie przyjął hasła użytkownika %1.")
             .arg(AccountUserName())},
        {[&] {
             // The arguments give the user before the database, while the sentence names the
             // database first, so a swap of the two would show.
             throw EDBConnectFailed(R::NoDatabase, server, QStringLiteral("ala"), QStringLiteral("typoria"),
                                    "");
         },
         QStringLiteral(
             "Na serwerze db.szkola:5432/typoria nie ma bazy danych typoria albo użytkownik ala nie "
             "ma prawa się z nią połączyć.")},
        {[&] { throw EDBConnectFailed(R::Unreachable, server, QString(), QString(), "Connection refused"); },
         QStringLiteral("Nie można połączyć się z serwerem bazy danych db.szkola:5432/typoria.\n"
                        "Connection refused")},
        {[] { throw EDBConnectionLost("server closed the connection unexpectedly"); },
         QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane. Ostatnia czynność nie została "
                        "zapisana.\nserver closed the connection unexpectedly")},
        {[] { throw std::runtime_error("Archive file not found"); },
         QStringLiteral("Archive file not found")},
    };
    for (const auto& c : cases) {
        try {
            c.Throw();
        } catch (const std::exception& e) {
            // The reference keeps the concrete exception type, which ErrorReportText needs to tell
            // a busy database from a read-only one.
            EXPECT_EQ(ErrorReportText(e), c.Report);
        }
    }
    Translations = nullptr;
}

int main(int argc, char** argv) {
    // The build lists the cases (for CTest) without a display: the list needs no application.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    TTyApplication app(argc, argv, [](const QString& m) { Reports() << m; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A termination signal that comes while an exercise is being saved closes the program only once
// the save is over, so the exercise is never dropped; without such work it closes at once.
TEST(Application, TerminationWaitsForAnExerciseBeingSaved) {
    auto saving = std::make_unique<TUnfinishedWork>();
    RequestTermination();
    QCoreApplication::processEvents();
    EXPECT_FALSE(TerminationRequested()) << "closed in the middle of the save";
    saving.reset();
    EXPECT_FALSE(TerminationRequested()) << "not from inside the code that ends the save";
    QCoreApplication::processEvents();
    EXPECT_TRUE(TerminationRequested());
}
