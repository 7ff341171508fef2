// The plain rows the store's operations hand out and take in: what one key, practice, student,
// course position or score looks like to the pages. Window-free and engine-free.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <string>

// One key of a per-key profile (the `netstat` rows of one practice): its keystroke count, speed and
// accuracy. The save merges the previous profile into the new one; the statistics window charts it.
struct TKeyFigures {
    int Key;
    int Cnt;
    double Cpm;
    double Acc;
};

struct TPracticeTotals {
    int Count;
    double Duration;
};

struct TScoreRow {
    std::string Name; // cp1250
    int Score;
};

struct TStudentKey {
    int Student = -1;
    int Group = -1;
};

struct TStudentEntry {
    TStudentKey Key;
    QString Name;
};

// A student's row as the pages read it.
struct TStudentRow {
    int Student;
    int Group;
    QString Name;
    int Course;              // -1: none chosen
    QString Sex = QString(); // left empty in a group's list
};

// One key's `statcalc` row of an exercise.
struct TStatCalcRow {
    int Key;
    double Cpm;
    double Accuracy;
    double Errors;
    double Count;
    double Stdev;
    double Variance;
};

// A student's `results` row.
struct TResultsRow {
    int Group;
    int Student;
    int Practice;
    QDateTime Date;
    double Cpm;
    double Errors;
    double Accuracy;
    double Duration;
};

// One practice as the statistics window's progress chart takes it.
struct TPracticePoint {
    int Practice;
    QDate Date; // invalid when the row has none
    double Cpm;
    double Accuracy;
};

// Where a student stands in a course.
struct TCoursePosition {
    int Lesson = 1;
    int Exercise = 1;
};

// One exercise done, with what the scenario says about it (cp1250; cut to the column widths).
struct TExerciseMark {
    int Student = 0;
    int Course = 0;
    int Lesson = 0;   // 1-based position in the course
    int Exercise = 0; // 1-based position in the lesson
    std::string Name, Parameters, Type;
};
