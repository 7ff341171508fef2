// The figures of the statistics window without the window: chart paging and labels, the summary's
// texts, a student's progress over time, the keyboard heat map's colours, and the class report's
// CSV. Qt Core only.
#pragma once

#include "store/Record.h"
#include "store/StoreRows.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace statfig {

// Bars per chart page.
inline constexpr int kBarsPerPage = 15;

// Pages of a chart of `points` bars; an empty chart has one (empty) page.
int PageCount(int points);
// The bars of a 1-based page: the first index and how many (the last page may hold fewer).
struct TPageSlice {
    int First;
    int Count;
};
TPageSlice PageSlice(int points, int page);
// Which page buttons are enabled after drawing `page` of `pages`.
inline bool LeftEnabled(int page) {
    return page > 1;
}
inline bool RightEnabled(int page, int pages) {
    return page < pages;
}

// A bottom-axis label: the label read as a number is a character code; 32 and 13 show the message
// texts "Space" and "Enter", any other code the character itself (code page 1250). A label that is
// not a number stays as it is.
QString KeyAxisLabel(const QString& label);
// A bar's mark: the value rounded to a whole number in the program's number form (no thousands
// groups: "1088").
QString ValueMark(double value);
// The summary's total time: FormatDuration of the seconds rounded to whole seconds.
QString TotalTime(double seconds);

// ---------------------------------------------------------------------------------------------
// Progress over time

// Exercises averaged by the moving average.
inline constexpr int kMovingAverage = 10;

// One point per exercise. X is the exercise's moment on the time axis (milliseconds since the
// epoch): the exercises of one day are spread evenly over that day in the order done, since a
// practice row keeps the day only. The averages are over the last kMovingAverage exercises.
struct TProgress {
    std::vector<double> X;
    std::vector<double> Cpm, Accuracy;
    std::vector<double> CpmAverage, AccuracyAverage;
    bool Empty() const { return X.empty(); }
};
// Rows without a date are left out.
TProgress BuildProgress(const std::vector<TPracticePoint>& history, int window = kMovingAverage);
// What a chart `columns` pixels wide can show of `progress`: of the points that fall into one
// column, the first, the last and, of each of the four lines, the lowest and the highest (in their
// order), so the ends and the extremes stay exact however long the history. A progress of at most
// 4 points a column comes back as it is.
TProgress DecimateProgress(const TProgress& progress, int columns);

// ---------------------------------------------------------------------------------------------
// Keyboard heat map

enum class THeatMode { Speed, Errors };

// Keys with fewer keystrokes than this have no reliable figure (a key typed once has accuracy 0).
inline constexpr int kMinHeatCount = 2;

// A key of the picture: the profile figures of every character whose first key it is, weighted
// by the characters' keystroke counts. Value is cpm (Speed) or the error rate in percent (Errors).
struct THeatKey {
    bool HasData = false;
    double Value = 0;
    int Count = 0;
};
// `firstKey[c]` is the key index (or -1) of character code c's first key.
std::vector<THeatKey> KeyHeat(int keyCount, const std::vector<int>& firstKey,
                              const std::vector<TKeyFigures>& profile, THeatMode mode);

// The colour scale: Low..High of the keys with data. Speed runs from the slowest key (worst) to
// the fastest (best); errors from 0 (best) to the highest rate, at least kMinErrorScale.
inline constexpr double kMinErrorScale = 5.0;
struct THeatScale {
    double Low = 0;
    double High = 0;
};
THeatScale HeatScale(const std::vector<THeatKey>& keys, THeatMode mode);
// 0 (best) .. 1 (worst) of a value on the scale.
double HeatBadness(double value, const THeatScale& scale, THeatMode mode);
// The tint of a badness: green, yellow, red, at the tint's opacity. 0xAARRGGBB.
inline constexpr int kHeatAlpha = 150;
uint32_t HeatColour(double badness);

// The five weakest keys of a profile: lowest accuracy first, then lowest speed; without Enter and
// space and keys with too few keystrokes.
std::vector<TKeyFigures> WeakestKeys(const std::vector<TKeyFigures>& profile, int count = 5);

// ---------------------------------------------------------------------------------------------
// Class report

struct TReportStudent {
    TStudentRow Student;
    std::vector<TRecord> Practices;   // every practice, in the order done
    std::vector<TKeyFigures> Profile; // the latest per-key profile
};

// One CSV field: quoted when it holds a comma, a quote or a line break (quotes doubled). A text
// field starting with "=", "+", "-", "@", a tab or a carriage return gets a leading apostrophe, so
// a spreadsheet shows it instead of running it as a formula.
QString CsvField(const QString& value, bool text);
// UTF-8 with a byte-order mark, CRLF line ends: a header line "NAME" + the columns of `practice`,
// then one line per practice of every student with the student's name; dates in ISO form
// (yyyy-MM-dd), numbers with a "." decimal point.
QByteArray ClassReportCsv(const std::vector<TReportStudent>& students);

// A file name proposal: "<word>_<group>_<yyyy-MM-dd>.<ext>" ("raport_…" in Polish), the group's
// name (or `noGroup` when it has none) and the word kept to letters, digits, "-" and "_" (others
// become "_"). The words are the interface's: the caller passes its language's.
QString ReportFileName(const QString& group, const QDate& day, const QString& extension,
                       const QString& word = QStringLiteral("raport"),
                       const QString& noGroup = QStringLiteral("grupa"));

} // namespace statfig
