// What the statistics window, the class report and the results page read from the store, and the
// per-key profile the exercise chooser and the games suggest letters from.
#pragma once

#include "Record.h"
#include "StoreRows.h"

#include <QString>
#include <optional>
#include <vector>

class IStatisticsStore {
public:
    virtual ~IStatisticsStore() = default;

    virtual bool Connected() const = 0;
    // A single-workstation database: the class report then holds the current student only.
    virtual bool LocalDatabase() const = 0;
    // The student logged on (-1 when nobody is): whose letters the chooser and the games suggest.
    virtual int LoggedStudent() const = 0;
    virtual void FollowLoggedStudent() = 0;
    // The row the student cursor stands on; none when the database is closed or holds no student.
    virtual std::optional<TStudentRow> CurrentStudent() = 0;
    // The practice row the practice cursor stands on (the one just saved, after a save).
    virtual std::optional<TRecord> CurrentPractice() = 0;
    // The current student's `results` row; none when he has none.
    virtual std::optional<TResultsRow> CurrentResults() = 0;

    virtual TPracticeTotals PracticeTotals(int student) = 0;
    // The per-key profile of one practice in key order (the charts).
    virtual std::vector<TKeyFigures> ProfileKeys(int practice) = 0;
    // Every practice of the student in the order done: its id, day, speed and accuracy.
    virtual std::vector<TPracticePoint> PracticeHistory(int student) = 0;
    // Every practice row of the student, whole, in the order done.
    virtual std::vector<TRecord> PracticeRecords(int student) = 0;
    // The student's latest per-key profile, in key order; empty when none.
    virtual std::vector<TKeyFigures> LatestProfile(int student) = 0;
    // The students of a group, by name.
    virtual std::vector<TStudentRow> GroupStudents(int group) = 0;
    // The group's NAME; empty when there is no such group.
    virtual QString GroupName(int group) = 0;
    // The student's row in course for `course`; none when he has not chosen that course yet.
    virtual std::optional<TCoursePosition> CoursePosition(int student, int course) = 0;

    // The practice of the student's latest per-key profile (-1 when he has none), and that
    // profile's keys without Enter and space, weakest first (by accuracy, then speed).
    virtual int LatestProfilePractice(int student) = 0;
    virtual std::vector<TKeyFigures> WeakestKeys(int student, int practice) = 0;
};
