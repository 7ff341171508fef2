// What the games need of the store: the logged-on student, and the top lists of "gallery" and
// "bomber".
#pragma once

#include "Schema.h"
#include "StoreRows.h"

#include <QVariant>
#include <optional>
#include <vector>

class IScoreStore {
public:
    virtual ~IScoreStore() = default;

    virtual bool Connected() const = 0;
    virtual int LoggedStudent() const = 0;
    // The top list of Schema::Gallery() or Schema::Bomber(): student name and score, best first.
    virtual std::vector<TScoreRow> TopList(const TTableDef& scores) = 0;
    // Appends one score row to that table.
    virtual void AppendScore(const TTableDef& scores, int student, int score) = 0;
};

// A top-list row from the name and score a query fetched (the name cut to the student table's width).
// None for a score beyond the int range (or not a number at all when stored as one): the program
// never writes one, and such a row of a shared database is left out rather than shown wrapped.
std::optional<TScoreRow> ScoreRowFrom(const QVariant& name, const QVariant& score);
