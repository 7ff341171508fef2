// The class report as a PDF: one A4 page per student with his figures, his speed and accuracy over
// time as a small chart, and his five weakest keys.
#pragma once

#include "stats/StatFigures.h"

#include <QDate>
#include <QString>
#include <vector>

struct TReportHeading {
    QString Group;       // the group's name, or empty
    QDate Day;           // the day the report is made
    QStringList Courses; // per student: the course line, or empty (same order as the students)
};

// Writes the report to `path`; false and `error` set when the file cannot be written.
bool WriteClassReportPdf(const QString& path, const std::vector<statfig::TReportStudent>& students,
                         const TReportHeading& heading, QString* error = nullptr);
