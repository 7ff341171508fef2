// The store's errors: every failure of the students' database reaches its callers as one of these
// exceptions, the text a technical detail that the page showing it words through the message table.
#pragma once

#include <QString>
#include <stdexcept>

// The database folder does not exist (message "ERR002").
class EDBNotExists : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A logon refused inside Logon (message "ERR001"); Logon itself only ever returns -1.
class ELogonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Any other failure of the database: cannot open, damaged, busy, a missing field, a lost row. The
// text is the technical detail (SQLite's own words, a file name); the page that shows the failure
// words it through the message table, by the exception's type.
class EDBError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Another workstation held the database's lock for longer than we waited.
class EDBBusy : public EDBError {
public:
    using EDBError::EDBError;
};
// The logged-on student's row was deleted (at another workstation) while he worked here.
class EStudentGone : public EDBError {
public:
    using EDBError::EDBError;
};
// The database server cannot be reached or does not let us in; nothing was opened.
class EDBConnectFailed : public EDBError {
public:
    enum class TReason {
        Unreachable, // no server answers there, or it is starting or stopping
        NoPassword,  // the server wants a password and libpq's sources have none for us
        BadPassword, // the password from libpq's sources was refused
        NoDatabase,  // the server answers but has no such database (or we may not connect to it)
        BadSettings, // the connection settings in typoria.ini are not usable
        NoDriver,    // Qt's PostgreSQL driver is not installed
        Other,
    };
    EDBConnectFailed(TReason reason, const QString& server, const QString& user, const QString& database,
                     const QString& detail)
        : EDBError(detail.toStdString()), Reason(reason), Server(server), User(user), Database(database) {}
    TReason Reason;
    QString Server;   // as the settings name it: host and port, or the service
    QString User;     // empty: the account's own name
    QString Database; // empty: the default one
};
// The connection to the database server broke (the server restarted or the network failed). What
// was committed before is kept; the statement that failed and its transaction were not. The next
// use connects again.
class EDBConnectionLost : public EDBError {
public:
    using EDBError::EDBError;
};
// The database on the server holds tables but is not one of ours; it was left as it was.
class EDBForeign : public EDBError {
public:
    explicit EDBForeign(const QString& server) : EDBError(server.toStdString()), Server(server) {}
    QString Server;
};
// The database file is not one of ours or is damaged; it was left as it was.
class EDBDamaged : public EDBError {
public:
    explicit EDBDamaged(const QString& file, const QString& detail = QString())
        : EDBError((file + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)).toStdString()),
          File(file) {}
    QString File;
};
// The file is a database of ours but fails SQLite's own check: it is refused whole, never written,
// and has to be restored from a copy.
class EDBCorrupt : public EDBDamaged {
public:
    using EDBDamaged::EDBDamaged;
};
// The server's database needs a schema change (missing tables or indexes, an older version) that
// only the role owning its tables may make; nothing was changed.
class EDBNeedsOwner : public EDBError {
public:
    EDBNeedsOwner(const QString& server, const QString& database, const QString& user, const QString& owner)
        : EDBError(QStringLiteral("%1/%2: the schema must be brought up to date by %3, not %4")
                       .arg(server, database, owner, user)
                       .toStdString()),
          Server(server), Database(database), User(user), Owner(owner) {}
    QString Server;
    QString Database;
    QString User;  // the role we connected as
    QString Owner; // the role that must run the program once
};
// The database folder (or file) cannot be written.
class EDBReadOnly : public EDBError {
public:
    explicit EDBReadOnly(const QString& folder) : EDBError(folder.toStdString()), Folder(folder) {}
    QString Folder;
};
// The database was written by a newer program, with a schema version this one does not know; it
// was left as it was.
class EDBNewer : public EDBError {
public:
    EDBNewer(const QString& file, int found, int known)
        : EDBError(QStringLiteral("%1: schema version %2, this program knows %3")
                       .arg(file)
                       .arg(found)
                       .arg(known)
                       .toStdString()),
          File(file), Found(found), Known(known) {}
    QString File;
    int Found;
    int Known;
};
