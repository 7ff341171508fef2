// The session protocol: logon and logoff under semaphore 1, one session lock per live session,
// the purges of dead workstations' rows, and the pings of the session timer.
#include "DataModule.h"
#include "SessionLocks.h"
#include "StoreInternal.h"
#include "common/Clock.h"
#include "common/translations.h"

#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

using namespace storeimpl;
using Schema::kDateTimeFormat;

// The host name goes into the session row as COMPUTER_NAME; a machine that reports none is entered
// as "localhost", so this never returns an empty string.
QString WorkstationName() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// Looks up the account of the effective user id. The USER variable is read only when that account
// has no entry or no name, and the result is empty when USER is unset too.
QString AccountUserName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Clears the session in memory only: rows and the session lock stay as they are, so Logoff deals
// with those before calling this. The value -1 in SessionId_ is what the other methods test for
// "nobody logged on".
void TDM::ResetSession() {
    SessionTimer.stop();
    SessionId_ = -1;
    LoggedStudent_ = -1;
    LoggedGroup_ = -1;
}

// Brings the student table back to the logged-on student. Both ids are compared first, so the
// search runs only when the cursor stands elsewhere; a failed search means the row is gone and
// raises EStudentGone.
void TDM::FollowLoggedStudent() {
    if (SessionId_ == -1 || !TbStudent.Active())
        return;
    if (!TbStudent.IsEmpty()) {
        const TRecord& cur = TbStudent.Current();
        if (cur.AsInteger(QStringLiteral("ID_STUDENT")) == LoggedStudent_ &&
            cur.AsInteger(QStringLiteral("ID_GROUP")) == LoggedGroup_)
            return;
    }
    if (!TbStudent.Locate(
            {{QStringLiteral("ID_STUDENT"), LoggedStudent_}, {QStringLiteral("ID_GROUP"), LoggedGroup_}}))
        throw EStudentGone(
            ToStd(QStringLiteral("ID_STUDENT %1, ID_GROUP %2").arg(LoggedStudent_).arg(LoggedGroup_)));
}

// A session counts as dead when nobody holds its lock; the age of PING_TIME plays no part. With
// rows for sessions 4 and 7 and a lock held only on 7, the rows of 4 are deleted.
void TDM::PurgeDeadLocks() {
    if (!Locks_)
        return;
    const auto rows = Select(QStringLiteral("SELECT DISTINCT \"ID_SESSION\" FROM \"locks\""));
    for (const QSqlRecord& r : rows) {
        const QVariant id = r.value(0);
        // In SQL "= ?" never matches a NULL, so rows without a session id need their own
        // statement.
        if (id.isNull())
            Write(QStringLiteral("DELETE FROM \"locks\" WHERE \"ID_SESSION\" IS NULL"));
        else if (Locks_->SessionLockedByNobody(id.toLongLong()))
            Write(QStringLiteral("DELETE FROM \"locks\" WHERE \"ID_SESSION\" = ?"), {id});
    }
}

// Judges sessions solely by their rows in "locks", so PurgeDeadLocks has to run first; otherwise
// the sessions of crashed workstations would still look alive.
void TDM::PurgeDeadSessions() {
    Write(QStringLiteral(
        "DELETE FROM \"SESSIONS\" WHERE NOT EXISTS "
        "(SELECT 1 FROM \"locks\" WHERE \"locks\".\"ID_SESSION\" = \"SESSIONS\".\"ID_SESSION\")"));
}

// Returns 0 on success and -1 on every failure, exceptions included. A session already open is
// ended first, and stays ended even if the new logon is then refused.
int TDM::Logon(int group, int student) {
    if (SessionId_ != -1)
        Logoff();
    try {
        if (!Connected() || !Locks_ || !Locks_->AcquireSemaphore(kSemaphoreLogon))
            return -1;
        // Declared outside the transaction's scope, so the transaction is committed or rolled back
        // before the semaphore is given up.
        TSemaphoreRelease release{*this};

        if (!StudentExists(group, student))
            return -1;

        qint64 id = -1;
        bool locked = false;
        try {
            TTransactionGuard tx(*this);
            PurgeDeadLocks();
            PurgeDeadSessions();
            // After the two purges a remaining row belongs to a live session, so a crash does not
            // keep the student out. The throw also rolls the purges back, and the next logon
            // repeats them.
            if (!Select(
                     QStringLiteral(
                         "SELECT 1 FROM \"SESSIONS\" WHERE \"ID_GROUP\" = ? AND \"ID_STUDENT\" = ? LIMIT 1"),
                     {group, student})
                     .empty())
                throw ELogonError(ToStd(Translate("ERR001")));
            const QString now = Clock().Now().toString(Text(kDateTimeFormat));
            const auto& s = Schema::Sessions();
            auto cut = [&](const char* field, const QString& v) {
                return ToDb(s.Fields[s.FieldIndex(field)], v);
            };
            id = Write(
                     QStringLiteral("INSERT INTO \"SESSIONS\" (\"ID_GROUP\", \"ID_STUDENT\", \"LOGON_TIME\", "
                                    "\"PING_TIME\", \"COMPUTER_NAME\", \"USER_NAME\", \"INFO1\", \"INFO2\", "
                                    "\"INFO3\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)") +
                         Dialect_->Returning(Schema::Sessions()),
                     {group, student, now, now, cut("COMPUTER_NAME", WorkstationName()),
                      cut("USER_NAME", AccountUserName()), QStringLiteral("logowanie"), QString(""),
                      QString("")})
                     .LastId;
            Write(QStringLiteral("INSERT INTO \"locks\" (\"ID_SESSION\", \"ID_STUDENT\") VALUES (?, ?)"),
                  {id, student});
            // The lock is taken before the rows become visible, so no purge can see them unlocked.
            if (!Locks_->AcquireSession(id))
                throw EDBError("the session lock could not be taken");
            // From here a failing commit must also give the session lock back, since a rollback
            // undoes only the rows.
            locked = true;
            tx.Commit();
        } catch (...) {
            if (locked && Locks_)
                Locks_->ReleaseSession(id);
            throw;
        }
        // Set only after the commit, so a failed insert, lock or commit leaves SessionId_ at -1.
        SessionId_ = int(id);
        LoggedGroup_ = group;
        LoggedStudent_ = student;
        if (TbStudent.Active())
            TbStudent.Locate({{QStringLiteral("ID_STUDENT"), student}, {QStringLiteral("ID_GROUP"), group}});
        if (TbSessions2.Active())
            TbSessions2.Locate({{QStringLiteral("ID_SESSION"), SessionId_}});
        if (TbLocks2.Active())
            TbLocks2.Locate({{QStringLiteral("ID_SESSION"), SessionId_}});
        SessionTimer.start();
        return 0;
    } catch (...) {
        return -1;
    }
}

// Can be called with no session open. Failures to delete the rows or to release the lock are
// swallowed, so the session always ends in memory.
void TDM::Logoff() {
    SessionTimer.stop();
    if (SessionId_ == -1)
        return;
    const int id = SessionId_;
    try {
        if (Connected() && Locks_ && Locks_->AcquireSemaphore(kSemaphoreLogon)) {
            // Locals are destroyed in reverse order: tx ends first, then the semaphore is
            // released.
            TSemaphoreRelease release{*this};
            TTransactionGuard tx(*this);
            Write(QStringLiteral("DELETE FROM \"SESSIONS\" WHERE \"ID_SESSION\" = ?"), {id});
            Write(QStringLiteral("DELETE FROM \"locks\" WHERE \"ID_SESSION\" = ?"), {id});
            tx.Commit();
        }
    } catch (...) {
        // Rows left behind lose their lock below and are purged by the next logon anywhere.
    }
    try {
        if (Locks_)
            Locks_->ReleaseSession(id);
    } catch (...) {
        // a lost connection took the lock with it
    }
    ResetSession();
    for (TTable* t : {&TbSessions1, &TbSessions2, &TbLocks1, &TbLocks2})
        if (t->Active())
            t->MasterMoved();
}

// Without withInfo the three texts are ignored and their columns keep their values; with it all
// three are overwritten, even by empty texts. Does nothing when nobody is logged on.
void TDM::UpdateSession(bool withInfo, const QString& info1, const QString& info2, const QString& info3) {
    if (SessionId_ == -1)
        return;
    const QString now = Clock().Now().toString(Text(kDateTimeFormat));
    if (withInfo) {
        const auto& s = Schema::Sessions();
        auto cut = [&](const char* field, const QString& v) {
            return ToDb(s.Fields[s.FieldIndex(field)], v);
        };
        Write(QStringLiteral(
                  "UPDATE \"SESSIONS\" SET \"PING_TIME\" = ?, \"INFO1\" = ?, \"INFO2\" = ?, \"INFO3\" = ? "
                  "WHERE \"ID_SESSION\" = ?"),
              {now, cut("INFO1", info1), cut("INFO2", info2), cut("INFO3", info3), SessionId_});
    } else {
        Write(QStringLiteral("UPDATE \"SESSIONS\" SET \"PING_TIME\" = ? WHERE \"ID_SESSION\" = ?"),
              {now, SessionId_});
    }
}

void TDM::SessionTick() {
    // A busy database or a row purged elsewhere is simply tried again on the next tick.
    try {
        UpdateSession(false);
    } catch (...) {
    }
}

// An exception leaving a destructor would end the program, so none may escape. Locks_ is tested
// again because it may be gone by the time the scope closes.
TDM::TSemaphoreRelease::~TSemaphoreRelease() {
    try {
        if (Dm.Locks_)
            Dm.Locks_->ReleaseSemaphore(kSemaphoreLogon);
    } catch (...) {
        // a lost connection took the semaphore with it
    }
}
