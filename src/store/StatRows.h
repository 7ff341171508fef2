// The rows the statistics reads hand out: a student's practice history, his per-key profile and the
// students of a group. Plain values, no database connection needed.
#pragma once

#include <QDate>
#include <QString>

// One exercise of a student's history.
struct TPracticePoint {
    int Practice;
    QDate Date; // invalid when the row has none
    double Cpm;
    double Accuracy;
};
// One key of a per-key profile with its keystroke count.
struct TProfileKey {
    int Key;
    int Cnt;
    double Cpm;
    double Acc;
};
// A student of a group.
struct TStudentRow {
    int Student;
    int Group;
    QString Name;
    int Course;
};
