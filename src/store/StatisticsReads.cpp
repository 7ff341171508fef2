// The reads of the statistics window and the class report: a student's practice history, his
// latest per-key profile, the students of a group and a course position. Every statement binds its
// values; each is served by an index of the schema (practice and netstat by student, student by
// group, course by its key).
#include "DataModule.h"
#include "StoreInternal.h"
#include "common/KeyCodes.h"

#include <QSqlRecord>
#include <cstring>
#include <sqlite3.h>

using namespace storeimpl;

// Both branches give the same rows in ascending ID_PRACTICE order, and an empty vector for a
// student without exercises. A read that breaks off midway throws, so a partial history is never
// returned.
std::vector<TDM::TPracticePoint> TDM::PracticeHistory(int student) {
    EnsureOpen();
    // Read as it comes (a long history is a hundred thousand rows): no record kept per row, and
    // a day's date parsed once for all its exercises.
    std::vector<TPracticePoint> out;
    if (sqlite3* db = Engine == TDbEngine::SQLite ? Handle() : nullptr) {
        // Straight from SQLite: the values of Qt's driver cost more than the whole read.
        static constexpr char kSql[] = "SELECT \"ID_PRACTICE\", \"DATE\", \"CPM\", \"ACCURACY\" FROM "
                                       "\"practice\" WHERE \"ID_STUDENT\" = ? ORDER BY \"ID_PRACTICE\"";
        sqlite3_stmt* stmt = nullptr;
        // The text and code are fetched before sqlite3_finalize, which may change them. The mask
        // reduces an extended code to its primary one: 517 & 0xff is 5, SQLITE_BUSY. Finalizing a
        // null statement does nothing, so this also serves a failed prepare.
        const auto fail = [&] {
            const std::string text = sqlite3_errmsg(db);
            const int code = sqlite3_errcode(db) & 0xff;
            sqlite3_finalize(stmt);
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                throw EDBBusy(text); // as the driver's statements report another workstation's lock
            throw EDBError(text);
        };
        if (sqlite3_prepare_v2(db, kSql, int(sizeof kSql - 1), &stmt, nullptr) != SQLITE_OK ||
            sqlite3_bind_int64(stmt, 1, student) != SQLITE_OK)
            fail();
        QByteArray dayText;
        QDate day;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // The text is asked for before its length, so that the length is that of the converted
            // text. The pointer holds only until the next step, which is why the day's text is
            // copied below.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            const int length = sqlite3_column_bytes(stmt, 1);
            // A NULL date also clears the remembered text, so the invalid day is not carried over
            // to a later row.
            if (!text) {
                day = QDate();
                dayText.clear();
            } else if (out.empty() || length != dayText.size() ||
                       std::memcmp(text, dayText.constData(), size_t(length)) != 0) {
                // Reached only when the text differs from the previous row's, or on the first row:
                // three exercises dated 2024-05-01 in a row are parsed once.
                dayText = QByteArray(text, length);
                day = QDate::fromString(QString::fromLatin1(dayText), Qt::ISODate);
            }
            out.push_back({int(sqlite3_column_int64(stmt, 0)), text ? day : QDate(),
                           sqlite3_column_double(stmt, 2), sqlite3_column_double(stmt, 3)});
        }
        // The loop also stops on an error, and only SQLITE_DONE tells that all rows were read.
        if (rc != SQLITE_DONE)
            fail();
        sqlite3_finalize(stmt);
        return out;
    }
    std::optional<QSqlQuery> direct;
    QSqlQuery& q = Run(QStringLiteral("SELECT \"ID_PRACTICE\", \"DATE\", \"CPM\", \"ACCURACY\" FROM "
                                      "\"practice\" WHERE \"ID_STUDENT\" = ? ORDER BY \"ID_PRACTICE\""),
                       {student}, direct);
    QString dayText;
    QDate day;
    while (q.next()) {
        const QVariant date = q.value(1);
        // A driver may hand the column over as a date or as text; a date is taken as it is, and
        // only text goes through the one-day memory.
        if (date.typeId() == QMetaType::QDate) {
            day = date.toDate();
        } else if (const QString text = date.toString(); text != dayText || out.empty()) {
            dayText = text;
            day = QDate::fromString(text, Qt::ISODate);
        }
        out.push_back({q.value(0).toInt(), day, q.value(2).toDouble(), q.value(3).toDouble()});
    }
    // next() returns false both at the end and on an error, so the error is checked here, and it
    // is read before finish() can reset it.
    const QSqlError e = q.lastError();
    q.finish();
    if (e.isValid())
        Fail(e);
    return out;
}

// Unlike PracticeHistory this builds whole records. RecordFrom takes column 0 as the row identity
// and the rest in the table's order, so the select list must come from the same definition.
std::vector<TRecord> TDM::PracticeRecords(int student) {
    const TTableDef& def = Schema::Practice();
    std::vector<TRecord> out;
    const auto rows =
        Select(QStringLiteral("SELECT %1 FROM \"practice\" WHERE \"ID_STUDENT\" = ? ORDER BY \"ID_PRACTICE\"")
                   .arg(Columns(def)),
               {student});
    out.reserve(rows.size());
    for (const QSqlRecord& r : rows)
        out.push_back(RecordFrom(def, r));
    return out;
}

// The figures of one practice in ascending key order; empty when that practice has no rows for the
// student.
std::vector<TKeyFigures> TDM::NetstatFigures(int student, int practice) {
    std::vector<TKeyFigures> out;
    for (const QSqlRecord& r :
         Select(QStringLiteral(
                    "SELECT \"KEY\", \"CNT\", \"CPM\", \"ACC\" FROM \"netstat\" WHERE \"ID_STUDENT\" = ? "
                    "AND \"ID_PRACTICE\" = ? ORDER BY \"KEY\""),
                {student, practice}))
        out.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toDouble(), r.value(3).toDouble()});
    return out;
}

// Two reads in sequence: first the number of the newest practice with a profile, then its keys. A
// student with no profile gets an empty vector without the second read.
std::vector<TKeyFigures> TDM::LatestProfile(int student) {
    const int practice = LatestProfilePractice(student);
    if (practice < 0)
        return {};
    return NetstatFigures(student, practice);
}

// Students of the same name are ordered by their id, which keeps the order stable between calls. A
// NULL course is returned as -1, so it cannot be confused with a course numbered 0.
std::vector<TDM::TStudentRow> TDM::GroupStudents(int group) {
    std::vector<TStudentRow> out;
    for (const QSqlRecord& r :
         Select(QStringLiteral("SELECT \"ID_STUDENT\", \"ID_GROUP\", \"NAME\", \"COURSE\" FROM "
                               "\"student\" WHERE \"ID_GROUP\" = ? ORDER BY \"NAME\", "
                               "\"ID_STUDENT\""),
                {group}))
        out.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toString(),
                       r.value(3).isNull() ? -1 : r.value(3).toInt()});
    return out;
}

// An unknown group and a group whose name is NULL both give an empty string.
QString TDM::GroupName(int group) {
    const auto rows =
        Select(QStringLiteral("SELECT \"NAME\" FROM \"group\" WHERE \"ID_GROUP\" = ?"), {group});
    return rows.empty() ? QString() : rows.front().value(0).toString();
}

// Takes the row the table's cursor stands on and runs no query of its own, so the answer depends
// on where the cursor was last placed. A closed or empty table gives nullopt.
std::optional<TRecord> TDM::CurrentPractice() {
    if (!TbPractice.Active() || TbPractice.IsEmpty())
        return std::nullopt;
    return TbPractice.Current();
}

std::optional<TResultsRow> TDM::CurrentResults() {
    if (!TbResults.Active() || TbResults.IsEmpty())
        return std::nullopt;
    const TRecord& r = TbResults.Current();
    return TResultsRow{r.AsInteger(QStringLiteral("ID_GROUP")),    r.AsInteger(QStringLiteral("ID_STUDENT")),
                       r.AsInteger(QStringLiteral("ID_PRACTICE")), r.AsDateTime(QStringLiteral("DATE")),
                       r.AsFloat(QStringLiteral("CPM")),           r.AsFloat(QStringLiteral("ERRORS")),
                       r.AsFloat(QStringLiteral("ACCURACY")),      r.AsFloat(QStringLiteral("DURATION"))};
}

// The statement has no ORDER BY, so callers must not count on the order of the keys.
std::vector<TRecord> TDM::PreviousProfile(int student, int practice) {
    const TTableDef& def = Schema::Netstat();
    std::vector<TRecord> out;
    for (const QSqlRecord& r :
         Select(QStringLiteral("SELECT %1 FROM \"netstat\" WHERE \"ID_STUDENT\" = ? AND \"ID_PRACTICE\" = ?")
                    .arg(Columns(def)),
                {student, practice}))
        out.push_back(RecordFrom(def, r));
    return out;
}

// MAX over no rows still returns one row, holding NULL, so the isNull test is what yields -1. With
// profiles for practices 3 and 8 and none for 9, the result is 8.
int TDM::LatestProfilePractice(int student) {
    const auto rows =
        Select(QStringLiteral("SELECT MAX(\"ID_PRACTICE\") AS x FROM \"netstat\" WHERE \"ID_STUDENT\" = ?"),
               {student});
    return rows.empty() || rows.front().value(0).isNull() ? -1 : rows.front().value(0).toInt();
}

// Lists the lowest accuracy first and, where that is equal, the lowest speed. Accuracy/speed pairs
// 90/200, 85/250 and 90/150 come out as 85/250, 90/150, 90/200. Enter and blank are left out; the
// list is not shortened, so the caller takes as many as it needs.
std::vector<TKeyFigures> TDM::WeakestKeys(int student, int practice) {
    std::vector<TKeyFigures> out;
    for (const QSqlRecord& r :
         Select(QStringLiteral(
                    "SELECT \"KEY\", \"CNT\", \"CPM\", \"ACC\" FROM \"netstat\" WHERE \"ID_STUDENT\" = ? AND "
                    "\"ID_PRACTICE\" = ? AND \"KEY\" NOT IN (?, ?) ORDER BY \"ACC\", \"CPM\""),
                {student, practice, int(keycode::kEnter), int(keycode::kBlank)}))
        out.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toDouble(), r.value(3).toDouble()});
    return out;
}

TPracticeTotals TDM::PracticeTotals(int student) {
    const auto rows = Select(
        QStringLiteral(
            "SELECT COUNT(*) AS cnt, SUM(\"DURATION\") AS dur FROM \"practice\" WHERE \"ID_STUDENT\" = ?"),
        {student});
    if (rows.empty())
        return {0, 0.0};
    return {rows.front().value(0).toInt(), rows.front().value(1).toDouble()};
}

// Filters by the practice alone, unlike NetstatFigures, so rows of every student stored under that
// practice number are returned.
std::vector<TKeyFigures> TDM::ProfileKeys(int practice) {
    std::vector<TKeyFigures> out;
    for (const QSqlRecord& r :
         Select(QStringLiteral("SELECT \"KEY\", \"CNT\", \"CPM\", \"ACC\" FROM \"netstat\" "
                               "WHERE \"ID_PRACTICE\" = :id_practice ORDER BY \"KEY\""),
                {practice}))
        out.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toDouble(), r.value(3).toDouble()});
    return out;
}
