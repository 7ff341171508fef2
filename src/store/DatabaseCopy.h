// Moving a classroom: every row of an open database copied into another, empty one of the same
// schema (a shared folder's SQLite database into a PostgreSQL server), keys and row order kept.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

class TDM;

// The copy was refused or failed; nothing of it was committed to the target.
class ECopyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TTableCount {
    QString Table;
    int Source;
    int Target;
};

// Copies every table of `source` into `target` in one transaction of the target, then checks the
// row count of each table on both sides. Refuses a target that holds any row, and a source where a
// workstation is still logged on (its rows would be left behind). Both must be open.
std::vector<TTableCount> CopyDatabase(TDM& source, TDM& target);
