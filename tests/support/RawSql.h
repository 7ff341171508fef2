// For tests: statements of their own on the data module's connection, to build fixtures (what
// another workstation or an older program would have written) and to check what was stored. The
// program itself reaches the database only through the data module's named operations.
#pragma once

#include "store/DataModule.h"

class TRawSql {
public:
    explicit TRawSql(TDM& dm) : Dm_(dm) {}
    std::vector<QSqlRecord> Select(const QString& sql, const std::vector<QVariant>& values = {}) const {
        return Dm_.Select(sql, values);
    }
    // Rows changed and the new row's id.
    TDM::TWriteResult Write(const QString& sql, const std::vector<QVariant>& values = {}) const {
        return Dm_.Write(sql, values);
    }
    int Count(const QString& sql, const std::vector<QVariant>& values = {}) const {
        return Dm_.Select(sql, values).front().value(0).toInt();
    }
    // The data module's own cursors, for what they show after the module's operations.
    TTable& Group() const { return Dm_.TbGroup; }
    TTable& Student() const { return Dm_.TbStudent; }
    TTable& Practice() const { return Dm_.TbPractice; }
    TTable& StatCalc() const { return Dm_.TbStatCalc; }
    TTable& Results() const { return Dm_.TbResults; }
    TTable& Course() const { return Dm_.TbCourse; }
    TTable& Netstat() const { return Dm_.TbNetstat; }
    TTable& OwnSession() const { return Dm_.TbSessions2; }
    TTable& OwnLocks() const { return Dm_.TbLocks2; }
    // The whole netstat rows of one profile.
    std::vector<TRecord> Profile(int student, int practice) const {
        return Dm_.PreviousProfile(student, practice);
    }
    // A write transaction left open, as a workstation that holds the lock.
    void Begin() const { Dm_.StartTransaction(); }
    void Rollback() const { Dm_.Rollback(); }

private:
    TDM& Dm_;
};
