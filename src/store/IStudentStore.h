// What the students window, the main menu and the frame need of the store: the students and
// groups, logon and logoff, the session report, the current student and the config switches.
#pragma once

#include "StoreRows.h"

#include <QString>
#include <optional>
#include <vector>

class IStudentStore {
public:
    virtual ~IStudentStore() = default;

    virtual bool Connected() const = 0;
    // A single-workstation database (the local folder), as opposed to a classroom's.
    virtual bool LocalDatabase() const = 0;
    // The config value `name`, read afresh from the database; `def` when there is no such row.
    virtual QString ReadConfig(const QString& name, const QString& def) = 0;

    // The session protocol: only 0 (logged on) or -1 comes out of Logon.
    virtual int Logon(int group, int student) = 0;
    virtual void Logoff() = 0;
    // The session's ping, with what the workstation is doing when `withInfo`.
    virtual void UpdateSession(bool withInfo, const QString& info1 = QString(),
                               const QString& info2 = QString(), const QString& info3 = QString()) = 0;
    virtual int SessionId() const = 0;
    virtual int LoggedStudent() const = 0;
    virtual int LoggedGroup() const = 0;
    // While a student is logged on, puts the student cursor back on his row (another page may have
    // moved it); EStudentGone when the row was deleted meanwhile.
    virtual void FollowLoggedStudent() = 0;
    // The row the student cursor stands on; none when the database is closed or holds no student.
    virtual std::optional<TStudentRow> CurrentStudent() = 0;

    // The students of the student cursor in its order (`current`: the index of the row the cursor
    // stands on, -1 when there is none), moving the cursor onto one of them, the group a new
    // student joins (-1 in a single-workstation database; in a shared one the configured group, or
    // -2 when none is configured or it does not exist), adding a student in a transaction of its
    // own (the cursor then stands on the new row), and deleting one student's row (false when it
    // was already gone). Failures are EDBError.
    virtual std::vector<TStudentEntry> ListStudents(int* current = nullptr) = 0;
    virtual bool SelectStudent(const TStudentKey& key) = 0;
    virtual int NewStudentGroup() = 0;
    virtual TStudentKey AddStudent(const QString& name, const QString& sex, int group) = 0;
    virtual bool DeleteStudent(const TStudentKey& key) = 0;
};
