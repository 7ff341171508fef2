/*
 * Turns practice records and per-key profiles into the page slices, labels, lines, colours and CSV
 * text that the statistics views and the class report need. The functions keep no state between
 * calls; each builds its result from its arguments. A history passes through BuildProgress and
 * then, for a given width, DecimateProgress. The heat map is a chain from KeyHeat through
 * HeatScale and HeatBadness to HeatColour, and the same mode must be given to each step that takes
 * one, because it decides what a value means and which end of the scale is bad.
 */
#include "stats/StatFigures.h"

#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "stats/CommentBuilder.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace statfig {

int PageCount(int points) {
    // Division rounded up: 15 points make 1 page, 16 make 2, 40 make 3. The minimum of 1 gives
    // PageSlice a valid range to clamp to.
    return points <= 0 ? 1 : (points + kBarsPerPage - 1) / kBarsPerPage;
}

TPageSlice PageSlice(int points, int page) {
    const int pages = PageCount(points);
    page = std::clamp(page, 1, pages);
    const int first = (page - 1) * kBarsPerPage;
    // For 40 points, page 3 starts at index 30 and holds min(15, 10) = 10 bars. With no points the
    // slice is {0, 0}, so a loop over it does nothing.
    return {first, std::max(0, std::min(kBarsPerPage, points - first))};
}

QString KeyAxisLabel(const QString& label) {
    bool ok = false;
    // The C locale makes the reading independent of the user's decimal sign. It can also yield
    // infinity or NaN from text, which the next check turns away because llround has no defined
    // result for them.
    const double number = QLocale::c().toDouble(label.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return label;
    const long long c = std::llround(number);
    if (c == 32)
        return Translate("Space");
    if (c == 13)
        return Translate("Enter");
    // The range must be checked before the cast to one byte: 321 would wrap round to 65 and be
    // labelled "A".
    if (c < 1 || c > 255)
        return label;
    return QString(QChar(cp1250::ToUnicode(static_cast<unsigned char>(c))));
}

QString ValueMark(double value) {
    if (!std::isfinite(value))
        return QString();
    // The program's whole-number form: no thousands groups, as the summary and the lesson write
    // the same figures.
    return language::WholeNumber(value);
}

QString TotalTime(double seconds) {
    return FormatDuration(RoundHalfEven(seconds));
}

// ---------------------------------------------------------------------------------------------

TProgress DecimateProgress(const TProgress& progress, int columns) {
    const size_t n = progress.X.size();
    columns = std::max(1, columns);
    const std::vector<double>* lines[] = {&progress.Cpm, &progress.CpmAverage, &progress.Accuracy,
                                          &progress.AccuracyAverage};
    // The indices chosen below are used on every line, so lines of unequal length cannot be
    // thinned and come back untouched.
    for (const std::vector<double>* y : lines)
        if (y->size() != n)
            return progress;
    if (n <= size_t(columns) * 4)
        return progress;
    const double x0 = *std::min_element(progress.X.begin(), progress.X.end());
    const double x1 = *std::max_element(progress.X.begin(), progress.X.end());
    // When all moments are equal the span would be 0; using 1 avoids the division by zero and puts
    // every point in column 0.
    const double span = x1 > x0 ? x1 - x0 : 1;
    const auto columnOf = [&](double x) {
        // The latest moment works out as exactly `columns`, one past the end; the clamp puts it in
        // the last column.
        return std::clamp(int((x - x0) / span * columns), 0, columns - 1);
    };
    std::vector<size_t> keep;
    // Ten a column is the most one run can keep: its two ends plus a lowest and a highest for each
    // of four lines.
    keep.reserve(size_t(columns) * 10);
    size_t first = 0;
    while (first < n) {
        // One run of neighbouring points in the same column.
        const int column = columnOf(progress.X[first]);
        size_t end = first + 1;
        while (end < n && columnOf(progress.X[end]) == column)
            ++end;
        std::vector<size_t> run{first, end - 1};
        for (const std::vector<double>* y : lines) {
            const auto begin = y->begin() + std::ptrdiff_t(first), stop = y->begin() + std::ptrdiff_t(end);
            const auto [lo, hi] = std::minmax_element(begin, stop);
            run.push_back(size_t(lo - y->begin()));
            run.push_back(size_t(hi - y->begin()));
        }
        // One point may be picked several times, as an end and as the extreme of several lines.
        // Sorting restores time order and unique drops the repeats: picks 10, 19, 12, 19 become
        // 10, 12, 19.
        std::sort(run.begin(), run.end());
        run.erase(std::unique(run.begin(), run.end()), run.end());
        keep.insert(keep.end(), run.begin(), run.end());
        first = end;
    }
    TProgress out;
    for (std::vector<double>* v : {&out.X, &out.Cpm, &out.CpmAverage, &out.Accuracy, &out.AccuracyAverage})
        v->reserve(keep.size());
    // Whole points are copied, all five values from one index, so the vectors stay equally long
    // and no line gets a value from another moment.
    for (size_t i : keep) {
        out.X.push_back(progress.X[i]);
        out.Cpm.push_back(progress.Cpm[i]);
        out.CpmAverage.push_back(progress.CpmAverage[i]);
        out.Accuracy.push_back(progress.Accuracy[i]);
        out.AccuracyAverage.push_back(progress.AccuracyAverage[i]);
    }
    return out;
}

TProgress BuildProgress(const std::vector<TPracticePoint>& history, int window) {
    TProgress out;
    // A window of 0 would make the divisor of the averages 0.
    window = std::max(1, window);
    const size_t n = history.size();
    out.X.reserve(n);
    out.Cpm.reserve(n);
    out.Accuracy.reserve(n);
    out.CpmAverage.reserve(n);
    out.AccuracyAverage.reserve(n);
    double sumCpm = 0, sumAcc = 0;
    constexpr double kDayMs = 24.0 * 3600 * 1000;
    size_t i = 0;
    while (i < n) {
        // An undated row has no place on the axis, and it does not count towards the averages
        // either.
        if (!history[i].Date.isValid()) {
            ++i;
            continue;
        }
        // The exercises of one day: history is in the order done, so a day's rows are together
        // unless the clock was set back; each run of one day is spread over that day.
        size_t end = i;
        while (end < n && history[end].Date == history[i].Date)
            ++end;
        const double dayStart = double(QDateTime(history[i].Date, QTime(0, 0)).toMSecsSinceEpoch());
        const size_t runLength = end - i;
        for (size_t k = 0; k < runLength; ++k) {
            const TPracticePoint& p = history[i + k];
            // Each exercise sits in the middle of its share of the day: a single one at noon, four
            // at 3, 9, 15 and 21 hours. The half step keeps points off midnight, so neighbouring
            // days do not touch.
            out.X.push_back(dayStart + (double(k) + 0.5) / double(runLength) * kDayMs);
            out.Cpm.push_back(p.Cpm);
            out.Accuracy.push_back(p.Accuracy);
            sumCpm += p.Cpm;
            sumAcc += p.Accuracy;
            // Running sums spare adding up the window for each point. With a window of 10, the
            // 11th exercise takes the 1st out again. Before the window is full the divisor is the
            // count so far, so the 3rd average covers 3 exercises.
            const size_t count = out.Cpm.size();
            if (count > size_t(window)) {
                sumCpm -= out.Cpm[count - 1 - size_t(window)];
                sumAcc -= out.Accuracy[count - 1 - size_t(window)];
            }
            const double m = double(std::min(count, size_t(window)));
            out.CpmAverage.push_back(sumCpm / m);
            out.AccuracyAverage.push_back(sumAcc / m);
        }
        i = end;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

std::vector<THeatKey> KeyHeat(int keyCount, const std::vector<int>& firstKey,
                              const std::vector<TKeyFigures>& profile, THeatMode mode) {
    std::vector<THeatKey> keys(size_t(std::max(0, keyCount)));
    std::vector<double> weighted(keys.size(), 0.0);
    for (const TKeyFigures& p : profile) {
        // The minimum applies to each character, not to the key's total: two characters typed once
        // each on the same key still leave it without data. The bounds check comes first because
        // p.Key indexes firstKey below.
        if (p.Key < 0 || p.Key >= int(firstKey.size()) || p.Cnt < kMinHeatCount)
            continue;
        const int k = firstKey[size_t(p.Key)];
        if (k < 0 || k >= keyCount)
            continue;
        const double value = mode == THeatMode::Speed ? p.Cpm : std::clamp(100.0 - p.Acc, 0.0, 100.0);
        // Weighting by keystrokes lets frequent characters dominate: 30 strokes at 300 and 10 at
        // 100 give 10000 / 40 = 250, not 200.
        weighted[size_t(k)] += value * p.Cnt;
        keys[size_t(k)].Count += p.Cnt;
    }
    for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k].Count > 0) {
            keys[k].HasData = true;
            keys[k].Value = weighted[k] / keys[k].Count;
        }
    return keys;
}

THeatScale HeatScale(const std::vector<THeatKey>& keys, THeatMode mode) {
    THeatScale s;
    bool any = false;
    for (const THeatKey& k : keys) {
        if (!k.HasData)
            continue;
        // The first key with data sets both ends; starting from the default 0 would hold Low at 0
        // for speeds.
        if (!any) {
            s.Low = s.High = k.Value;
            any = true;
        } else {
            s.Low = std::min(s.Low, k.Value);
            s.High = std::max(s.High, k.Value);
        }
    }
    // The minimum top keeps small error rates from looking alarming: if the worst key has 2
    // percent, the scale is still 0 to 5 and its badness is 0.4 rather than 1.
    if (mode == THeatMode::Errors) {
        s.Low = 0;
        s.High = std::max(s.High, kMinErrorScale);
    }
    return s;
}

double HeatBadness(double value, const THeatScale& scale, THeatMode mode) {
    const double span = scale.High - scale.Low;
    // One key alone, or keys of equal speed, leave no span to divide by; they count as best.
    if (span <= 0)
        return 0;
    // Low speed is bad but a low error rate is good, hence the reversed direction. On a speed
    // scale of 100 to 300, 150 gives 0.75.
    const double t = mode == THeatMode::Speed ? (scale.High - value) / span : (value - scale.Low) / span;
    return std::clamp(t, 0.0, 1.0);
}

uint32_t HeatColour(double badness) {
    struct Rgb {
        double r, g, b;
    };
    const Rgb green{0x2e, 0xa0, 0x43}, yellow{0xf2, 0xc1, 0x1b}, red{0xd6, 0x2f, 0x2f};
    // Two straight blends meet at 0.5, which is pure yellow. A badness of 0.75 lies halfway from
    // yellow to red: 228, 120, 37. Because u stays within 0 to 1, each channel fits its byte and
    // cannot spill into the next one when shifted. The channels are not multiplied by the alpha.
    const double t = std::clamp(badness, 0.0, 1.0);
    const Rgb& a = t < 0.5 ? green : yellow;
    const Rgb& b = t < 0.5 ? yellow : red;
    const double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
    const auto mix = [u](double x, double y) { return uint32_t(std::lround(x + (y - x) * u)); };
    return (uint32_t(kHeatAlpha) << 24) | (mix(a.r, b.r) << 16) | (mix(a.g, b.g) << 8) | mix(a.b, b.b);
}

std::vector<TKeyFigures> WeakestKeys(const std::vector<TKeyFigures>& profile, int count) {
    std::vector<TKeyFigures> keys;
    for (const TKeyFigures& p : profile)
        if (p.Key != 13 && p.Key != 32 && p.Cnt >= kMinHeatCount)
            keys.push_back(p);
    // The stable sort keeps keys with equal accuracy and speed in profile order, so the list does
    // not vary between calls.
    std::stable_sort(keys.begin(), keys.end(), [](const TKeyFigures& a, const TKeyFigures& b) {
        return a.Acc != b.Acc ? a.Acc < b.Acc : a.Cpm < b.Cpm;
    });
    if (int(keys.size()) > count)
        keys.resize(size_t(std::max(0, count)));
    return keys;
}

// ---------------------------------------------------------------------------------------------

QString CsvField(const QString& value, bool text) {
    QString v = value;
    if (text && !v.isEmpty()) {
        // The apostrophe goes in before the quoting below, so it ends up inside the quotes, as
        // part of the value.
        const QChar c = v.front();
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            v.prepend(QLatin1Char('\''));
    }
    if (v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n')) ||
        v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char(';'))) {
        // Inner quotes are doubled before the outer pair is added, or the outer ones would be
        // doubled too. The field a,"b" becomes "a,""b""". A semicolon also leads to quoting, as
        // some spreadsheets split on it.
        v.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + v + QLatin1Char('"');
    }
    return v;
}

namespace {
// Gives the fewest digits that read back as the same double, with a point that cannot be mistaken
// for the comma between fields.
QString NumberText(double v) {
    return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QByteArray ClassReportCsv(const std::vector<TReportStudent>& students) {
    const TTableDef& def = Schema::Practice();
    QStringList header{QStringLiteral("NAME")};
    for (const TFieldDef& f : def.Fields)
        header << QLatin1String(f.Name);
    QString out = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const TReportStudent& s : students) {
        for (const TRecord& r : s.Practices) {
            QStringList line{CsvField(s.Student.Name, true)};
            for (const TFieldDef& f : def.Fields) {
                const QString name = QLatin1String(f.Name);
                // A null still adds an empty cell, so later columns stay under their headings and
                // a missing value differs from 0.
                if (r.IsNull(name)) {
                    line << QString();
                    continue;
                }
                switch (f.Type) {
                case TFieldType::Real:
                    // Numbers bypass CsvField, so a negative one does not get the apostrophe meant
                    // for text.
                    line << NumberText(r.AsFloat(name));
                    break;
                case TFieldType::Date:
                    line << r.AsDate(name).toString(Qt::ISODate);
                    break;
                case TFieldType::Text:
                    line << CsvField(r.AsText(name), true);
                    break;
                // Every remaining type is read as an integer; a new field type that is not one
                // needs its own case.
                default:
                    line << QString::number(r.AsInteger(name));
                }
            }
            out += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

namespace {
QString FileNamePart(const QString& text) {
    QString part;
    // Letters are judged by Unicode, so accented ones survive: " 3 A/B " becomes "3_A_B".
    for (const QChar c : text.trimmed())
        part +=
            (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return part;
}
} // namespace

QString ReportFileName(const QString& group, const QDate& day, const QString& extension, const QString& word,
                       const QString& noGroup) {
    QString name = FileNamePart(group);
    if (name.isEmpty())
        name = FileNamePart(noGroup);
    QString lead = FileNamePart(word);
    if (lead.isEmpty())
        lead = QStringLiteral("raport");
    return QStringLiteral("%1_%2_%3.%4").arg(lead, name, day.toString(Qt::ISODate), extension);
}

} // namespace statfig
