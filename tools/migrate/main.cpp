// typoria-migrate: copies a classroom's shared-folder database into an empty PostgreSQL database.
//   typoria-migrate FOLDER [--host H] [--port N] [--dbname D] [--user U] [--service S]
// FOLDER holds the SQLite database ("typoria.db"); the options name the server as the "DbOptions"
// keys of typoria.ini do. The password comes from libpq's password file (~/.pgpass or PGPASSFILE)
// or the service file, never from the command line.
#include "store/DataModule.h"
#include "store/DatabaseCopy.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

int Usage() {
    std::fprintf(stderr, "użycie: typoria-migrate FOLDER_BAZY [--host HOST] [--port PORT] [--dbname BAZA] "
                         "[--user UŻYTKOWNIK] [--service USŁUGA]\n");
    return 2;
}

void Print(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.front().startsWith(QLatin1String("-")))
        return Usage();
    TDM source;
    TDM target;
    source.DBLocal = false;
    source.DBPath = QFileInfo(args.front()).absoluteFilePath();
    target.SetEngine(TDbEngine::PostgreSQL);
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return Usage();
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--host"))
            target.DBHost = value;
        else if (key == QLatin1String("--port"))
            target.DBPort = value.toInt();
        else if (key == QLatin1String("--dbname"))
            target.DBName = value;
        else if (key == QLatin1String("--user"))
            target.DBUser = value;
        else if (key == QLatin1String("--service"))
            target.DBService = value;
        else
            return Usage();
    }
    if (!QFileInfo(source.DBPath + QLatin1Char('/') + TDM::DatabaseFileName()).isFile()) {
        Print(QStringLiteral("Brak bazy danych %1/%2.").arg(source.DBPath, TDM::DatabaseFileName()));
        return 1;
    }
    try {
        source.OpenDatabase();
        target.OpenDatabase();
        const auto counts = CopyDatabase(source, target);
        int total = 0;
        for (const TTableCount& c : counts) {
            Print(QStringLiteral("%1: %2").arg(c.Table, -12).arg(c.Target));
            total += c.Target;
        }
        Print(QStringLiteral("Skopiowano %1 wierszy do %2; liczby wierszy zgodne we wszystkich tabelach.")
                  .arg(total)
                  .arg(target.ServerDescription()));
        source.CloseDatabase();
        target.CloseDatabase();
        return 0;
    } catch (const EDBConnectFailed& e) {
        Print(QStringLiteral("Nie można połączyć się z bazą %1: %2")
                  .arg(e.Server, QString::fromUtf8(e.what())));
    } catch (const EDBForeign& e) {
        Print(QStringLiteral("Baza %1 zawiera tabele innego programu; nic nie skopiowano.").arg(e.Server));
    } catch (const ECopyError& e) {
        Print(QStringLiteral("Nic nie skopiowano: %1").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        Print(QStringLiteral("Błąd: %1").arg(QString::fromUtf8(e.what())));
    }
    return 1;
}
