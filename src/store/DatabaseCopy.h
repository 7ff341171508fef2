// Moving a classroom: every row of an open database copied into another, empty one of the same
// schema (a shared folder's SQLite database into a PostgreSQL server), keys and row order kept.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

class TDM;

// The copy was refused or failed; nothing of it was committed to the target.
class ECopyError : public std::runtime_error {
public:
    enum class TReason {
        Other,       // the databases are not open
        NotEmpty,    // Args: the table, its row count
        LoggedOn,    // Args: the number of workstations
        CountDiffers // Args: the table, source rows, rows read, target rows
    };
    using std::runtime_error::runtime_error;
    ECopyError(TReason reason, QStringList args, const std::string& what)
        : std::runtime_error(what), Reason(reason), Args(std::move(args)) {}
    // What went wrong and its figures, for a caller that words the message in its own language;
    // what() is the English wording.
    TReason Reason = TReason::Other;
    QStringList Args;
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
