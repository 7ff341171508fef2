// The games' scores: the top lists of "gallery" and "bomber" with the students' names, and a new
// score.
#include "DataModule.h"
#include "StoreInternal.h"

#include <climits>

using namespace storeimpl;

namespace {
// Compares addresses, not names, so only the schema's own two definitions pass; both callers run
// it before putting the table's name into their SQL text.
void CheckScores(const TTableDef& scores) {
    if (&scores != &Schema::Gallery() && &scores != &Schema::Bomber())
        throw EDBError(std::string("no top list in table ") + scores.Name);
}
} // namespace

// A number outside int gives no row: 3000000000 is above INT_MAX, 2147483647. Text that is no
// number skips the range test and scores 0, as toInt() returns on failure.
std::optional<TScoreRow> ScoreRowFrom(const QVariant& name, const QVariant& score) {
    bool number = false;
    const double value = score.toDouble(&number);
    if (number && !(value >= double(INT_MIN) && value <= double(INT_MAX)))
        return std::nullopt; // NaN included
    TRecord record(Schema::Student());
    record.SetText(QStringLiteral("NAME"), name.toString());
    return TScoreRow{record.AsString(QStringLiteral("NAME")), score.toInt()};
}

std::vector<TScoreRow> TDM::TopList(const TTableDef& scores) {
    CheckScores(scores);
    std::vector<TScoreRow> out;
    const QString t = Quote(scores.Name);
    // The join leaves out scores whose student has no row any more; the list has no length limit.
    for (const QSqlRecord& r : Select(
             QStringLiteral("SELECT \"student\".\"NAME\", %1.\"SCORE\" FROM \"student\", %1 "
                            "WHERE \"student\".\"ID_STUDENT\" = %1.\"ID_STUDENT\" ORDER BY %1.\"SCORE\" DESC")
                 .arg(t))) {
        if (auto row = ScoreRowFrom(r.value(0), r.value(1)))
            out.push_back(std::move(*row));
    }
    return out;
}

// Adds a row each time, so a student can appear in the top list more than once.
void TDM::AppendScore(const TTableDef& scores, int student, int score) {
    CheckScores(scores);
    Write(QStringLiteral("INSERT INTO %1 (\"ID_STUDENT\", \"SCORE\") VALUES (?, ?)").arg(Quote(scores.Name)),
          {student, score});
}
