// The data module's operations for saving an exercise: the practice, results, statcalc and netstat
// rows, written inside the caller's transaction, the per-key rows many to a statement.
#include "BulkInsert.h"
#include "DataModule.h"
#include "StoreInternal.h"
#include "common/Cp1250.h"

#include <array>

using namespace storeimpl;

namespace {

const std::vector<const char*> kStatCalcColumns{"ID_PRACTICE", "KEY",   "CPM",      "ACCURACY",  "ERRORS",
                                                "COUNT",       "STDEV", "VARIANCE", "ID_STUDENT"};
const std::vector<const char*> kNetstatColumns{"ID_STUDENT", "ID_PRACTICE", "KEY", "KEY_NAME",
                                               "CNT",        "CPM",         "ACC"};

} // namespace

int TDM::ResultsPractice(int group, int student) {
    const auto rows = Select(QStringLiteral("SELECT \"ID_PRACTICE\" FROM \"results\" WHERE \"ID_GROUP\" = ? "
                                            "AND \"ID_STUDENT\" = ? ORDER BY rowid LIMIT 1"),
                             {group, student});
    return rows.empty() ? -1 : rows.front().value(0).toInt();
}

bool TDM::StudentExists(int group, int student) {
    return !Select(QStringLiteral("SELECT 1 FROM \"student\" WHERE \"ID_STUDENT\" = ? AND \"ID_GROUP\" = ?"),
                   {student, group})
                .empty();
}

std::vector<TKeyFigures> TDM::ProfileRows(int student, int practice) {
    // Profile rows are written once, with their practice, and never changed: the ones this module
    // committed last are the same in memory as on disk.
    if (LastProfile_ && LastProfile_->Student == student && LastProfile_->Practice == practice)
        return LastProfile_->Rows;
    return NetstatFigures(student, practice);
}

int TDM::AppendPractice(const TRecord& practice) {
    if (practice.Def() != &Schema::Practice())
        throw EDBError("not a practice row");
    return int(InsertRecord(practice));
}

void TDM::StoreResults(const TResultsRow& row) {
    const QString date = row.Date.toString(QString::fromLatin1(Schema::kDateTimeFormat));
    const std::vector<QVariant> values{row.Practice, date,         row.Cpm,   row.Errors,
                                       row.Accuracy, row.Duration, row.Group, row.Student};
    if (Write(QStringLiteral("UPDATE \"results\" SET \"ID_PRACTICE\" = ?, \"DATE\" = ?, \"CPM\" = ?, "
                             "\"ERRORS\" = ?, \"ACCURACY\" = ?, \"DURATION\" = ? "
                             "WHERE \"ID_GROUP\" = ? AND \"ID_STUDENT\" = ?"),
              values)
            .Rows == 0)
        Write(QStringLiteral("INSERT INTO \"results\" (\"ID_PRACTICE\", \"DATE\", \"CPM\", \"ERRORS\", "
                             "\"ACCURACY\", \"DURATION\", \"ID_GROUP\", \"ID_STUDENT\") "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              values);
}

void TDM::AppendStatCalc(int practice, int student, const std::vector<TStatCalcRow>& rows) {
    if (!Bulk_)
        throw EDBError("the database is not open");
    std::vector<TSqlValue> values;
    values.reserve(rows.size() * kStatCalcColumns.size());
    for (const TStatCalcRow& r : rows)
        values.insert(values.end(), {qint64(practice), qint64(r.Key), r.Cpm, r.Accuracy, r.Errors, r.Count,
                                     r.Stdev, r.Variance, qint64(student)});
    Bulk_->Append(Schema::StatCalc(), kStatCalcColumns, values);
}

void TDM::AppendNetstat(int student, int practice, const std::vector<TKeyFigures>& rows) {
    if (!Bulk_)
        throw EDBError("the database is not open");
    std::vector<TSqlValue> values;
    values.reserve(rows.size() * kNetstatColumns.size());
    // The key's character as text, converted from the program's code page like every text.
    static const std::array<QString, 256> keyNames = [] {
        std::array<QString, 256> names;
        for (int k = 0; k < 256; ++k)
            names[size_t(k)] = cp1250::Decode(std::string(1, char(k)));
        return names;
    }();
    for (const TKeyFigures& r : rows)
        values.insert(values.end(), {qint64(student), qint64(practice), qint64(r.Key),
                                     keyNames[size_t(r.Key & 0xff)], qint64(r.Cnt), r.Cpm, r.Acc});
    Bulk_->Append(Schema::Netstat(), kNetstatColumns, values);
    // Remembered once the transaction commits, so the next save need not read it back.
    PendingProfile_ = TProfile{student, practice, rows};
}

void TDM::PracticeSaved(int practice) {
    FollowLoggedStudent();
    TbPractice.Invalidate(practice);
    if (TbResults.Active())
        TbResults.Invalidate();
}
