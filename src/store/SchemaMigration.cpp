// Bringing an older database to the schema this program knows, one step per transaction, and the
// names of every table and index the program has ever made (what tells our database from another).
#include "DataModule.h"
#include "StoreInternal.h"

#include <QRegularExpression>
#include <algorithm>

using namespace storeimpl;

// The tables and indexes the program makes, named by the statements that make them: today's and
// every migration step's.
void TDM::OurObjectNames(QStringList& tables, QStringList& indexes) const {
    static const QRegularExpression made(
        QStringLiteral(
            R"re(^\s*CREATE\s+(?:UNIQUE\s+)?(TABLE|INDEX)\s+(?:IF\s+NOT\s+EXISTS\s+)?"?(\w+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<QString> statements = Schema::CreateStatements(*Dialect_, Plan_.Version);
    for (const Schema::TMigration& step : Plan_.Steps)
        statements.insert(statements.end(), step.Statements.begin(), step.Statements.end());
    for (const QString& sql : statements)
        if (const QRegularExpressionMatch m = made.match(sql); m.hasMatch())
            (m.captured(1).compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ? tables : indexes)
                << m.captured(2);
}

int TDM::StoredVersion() {
    const auto rows = Select(QStringLiteral("SELECT MAX(\"VERSION\") FROM \"schema_version\""));
    // A version table without its row: the first version had the table already.
    return rows.empty() || rows.front().value(0).isNull() ? Schema::kFirstSchemaVersion
                                                          : rows.front().value(0).toInt();
}

void TDM::Migrate() {
    const bool hasVersion =
        Select(Dialect_->CountTable(), {QStringLiteral("schema_version")}).front().value(0).toInt() > 0;
    if (!hasVersion)
        return; // a new database: it is created at the current version
    for (;;) {
        const int version = StoredVersion();
        if (version >= Plan_.Version)
            return;
        const auto step = std::find_if(Plan_.Steps.begin(), Plan_.Steps.end(),
                                       [&](const Schema::TMigration& m) { return m.To == version + 1; });
        if (step == Plan_.Steps.end())
            throw EDBError("no way from schema version " + std::to_string(version) + " to " +
                           std::to_string(version + 1));
        TTransactionGuard tx(*this);
        // Another workstation may have taken this step while we waited for the lock.
        if (StoredVersion() != version)
            continue;
        for (const QString& sql : step->Statements)
            Write(sql);
        Write(QStringLiteral("DELETE FROM \"schema_version\""));
        Write(QStringLiteral("INSERT INTO \"schema_version\" (\"VERSION\") VALUES (?)"), {step->To});
        tx.Commit();
    }
}
