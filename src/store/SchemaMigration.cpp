// Bringing an older database to the schema this program knows, one step per transaction, and the
// names of every table and index the program has ever made (what tells our database from another).
#include "DataModule.h"
#include "StoreInternal.h"

#include <algorithm>

using namespace storeimpl;

namespace {

// What "CREATE [UNIQUE] TABLE|INDEX [IF NOT EXISTS] name" makes: "TABLE" or "INDEX" in `kind` and
// the name (quotes dropped); false for any other statement. Read word by word rather than by a
// regular expression: this runs at every start, and the expression engine alone is half a
// megabyte of resident code for the program's life.
bool CreatedObject(const QString& sql, QString* kind, QString* name) {
    int at = 0;
    const auto next = [&] {
        while (at < sql.size() && sql[at].isSpace())
            ++at;
        const int from = at;
        while (at < sql.size() && !sql[at].isSpace() && sql[at] != QLatin1Char('('))
            ++at;
        return QStringView(sql).mid(from, at - from);
    };
    const auto is = [](QStringView word, const char* keyword) {
        return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    };
    if (!is(next(), "CREATE"))
        return false;
    QStringView word = next();
    if (is(word, "UNIQUE"))
        word = next();
    if (!is(word, "TABLE") && !is(word, "INDEX"))
        return false;
    *kind = word.toString().toUpper();
    word = next();
    if (is(word, "IF")) {
        if (!is(next(), "NOT") || !is(next(), "EXISTS"))
            return false;
        word = next();
    }
    if (word.startsWith(QLatin1Char('"')))
        word = word.mid(1);
    qsizetype length = 0;
    while (length < word.size() && (word[length].isLetterOrNumber() || word[length] == QLatin1Char('_')))
        ++length;
    *name = word.left(length).toString();
    return length > 0;
}

} // namespace

// The tables and indexes the program makes, named by the statements that make them: today's and
// every migration step's.
void TDM::OurObjectNames(QStringList& tables, QStringList& indexes) const {
    std::vector<QString> statements = Schema::CreateStatements(*Dialect_, Plan_.Version);
    for (const Schema::TMigration& step : Plan_.Steps)
        statements.insert(statements.end(), step.Statements.begin(), step.Statements.end());
    QString kind, name;
    for (const QString& sql : statements)
        if (CreatedObject(sql, &kind, &name))
            (kind == QLatin1String("TABLE") ? tables : indexes) << name;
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
