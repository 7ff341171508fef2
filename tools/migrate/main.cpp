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

// The tool speaks the language of the terminal it runs in: Polish under a Polish locale, English
// under any other (the program's own language setting belongs to a student's desktop, not to the
// administrator's shell). Every line, the store's reasons included, is in that one language.
bool PolishLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value.startsWith("pl");
    }
    return false;
}

struct TWords {
    const char* Usage;
    const char* NoDatabase;
    const char* Copied;
    const char* CannotConnect;
    const char* Foreign;
    const char* NothingCopied;
    const char* NotEmpty;
    const char* LoggedOn;
    const char* CountDiffers;
    const char* Failed;
};

const TWords& Words() {
    static const TWords polish = {
        "użycie: typoria-migrate FOLDER_BAZY [--host HOST] [--port PORT] [--dbname BAZA] "
        "[--user UŻYTKOWNIK] [--service USŁUGA]",
        "Brak bazy danych %1/%2.",
        "Skopiowano %1 wierszy do %2; liczby wierszy zgodne we wszystkich tabelach.",
        "Nie można połączyć się z bazą %1: %2",
        "Baza %1 zawiera tabele innego programu; nic nie skopiowano.",
        "Nic nie skopiowano: %1",
        "docelowa baza nie jest pusta: tabela %1 ma %2 wierszy",
        "do bazy źródłowej są jeszcze zalogowane stanowiska (%1); najpierw zakończ ich sesje",
        "tabela %1: %2 wierszy w bazie źródłowej, %3 skopiowanych, %4 w docelowej",
        "Błąd: %1",
    };
    static const TWords english = {
        "usage: typoria-migrate DATABASE_FOLDER [--host HOST] [--port PORT] [--dbname DATABASE] "
        "[--user USER] [--service SERVICE]",
        "There is no database %1/%2.",
        "Copied %1 rows to %2; the row counts agree in every table.",
        "Cannot connect to the database %1: %2",
        "The database %1 holds the tables of another program; nothing was copied.",
        "Nothing was copied: %1",
        "the target database is not empty: table %1 holds %2 rows",
        "%1 workstations are still logged on to the source database; end their sessions first",
        "table %1: %2 rows in the source, %3 copied, %4 in the target",
        "Error: %1",
    };
    static const bool polishWords = PolishLocale();
    return polishWords ? polish : english;
}

QString Text(const char* words) {
    return QString::fromUtf8(words);
}

QString Reason(const ECopyError& e) {
    QString text;
    switch (e.Reason) {
    case ECopyError::TReason::NotEmpty:
        text = Text(Words().NotEmpty);
        break;
    case ECopyError::TReason::LoggedOn:
        text = Text(Words().LoggedOn);
        break;
    case ECopyError::TReason::CountDiffers:
        text = Text(Words().CountDiffers);
        break;
    case ECopyError::TReason::Other:
        return QString::fromUtf8(e.what());
    }
    for (const QString& arg : e.Args)
        text = text.arg(arg);
    return text;
}

int Usage() {
    std::fprintf(stderr, "%s\n", Text(Words().Usage).toLocal8Bit().constData());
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
    TDM source(nullptr);
    TDM target(nullptr);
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
        Print(Text(Words().NoDatabase).arg(source.DBPath, TDM::DatabaseFileName()));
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
        Print(Text(Words().Copied).arg(total).arg(target.ServerDescription()));
        source.CloseDatabase();
        target.CloseDatabase();
        return 0;
    } catch (const EDBConnectFailed& e) {
        Print(Text(Words().CannotConnect).arg(e.Server, QString::fromUtf8(e.what())));
    } catch (const EDBForeign& e) {
        Print(Text(Words().Foreign).arg(e.Server));
    } catch (const ECopyError& e) {
        Print(Text(Words().NothingCopied).arg(Reason(e)));
    } catch (const std::exception& e) {
        Print(Text(Words().Failed).arg(QString::fromUtf8(e.what())));
    }
    return 1;
}
