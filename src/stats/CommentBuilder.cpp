/*
 * Gets the comment on an exercise from the library's Build and maps the library's lines back to
 * message keys. BuildComment turns a practice row into a record, has the lines built and joins
 * them. For the way back, LineKeys runs the same Build over sample figures on first use and keeps
 * the texts in a table, which CommentLineKey searches by exact text and CommentLineKeys lists.
 */
#include "stats/CommentBuilder.h"

#include "store/Record.h"

#include <cmath>
#include <limits>
#include <vector>

int RoundHalfEven(double value) {
    // NaN fails both comparisons below and would reach the int cast, which is undefined for it.
    // Infinities also give 0 here instead of clamping.
    if (!std::isfinite(value))
        return 0;
    // The database may hold anything; a value outside int clamps instead of being undefined.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const double r = std::nearbyint(value); // the default rounding mode: to nearest, ties to even
    // The limits are tested before the cast: 3e9 gives 2147483647.
    return r <= lo ? std::numeric_limits<int>::min() : r >= hi ? std::numeric_limits<int>::max() : int(r);
}

TCommBiuldRec CommentRecordOf(const TRecord& practice, const std::string& name, const std::string& sex) {
    TCommBiuldRec rec;
    rec.cpm = practice.AsFloat(QStringLiteral("CPM"));
    rec.accuracy = practice.AsFloat(QStringLiteral("ACCURACY"));
    rec.averr = practice.AsFloat(QStringLiteral("AVERR"));
    // A speed of 0 gives a relative error of 0 instead of a division by zero; averr 10 at cpm 200
    // gives 0.05.
    rec.RelErr = rec.cpm != 0 ? rec.averr / rec.cpm : 0;
    rec.count = practice.AsInteger(QStringLiteral("COUNT"));
    rec.errors = RoundHalfEven(practice.AsFloat(QStringLiteral("ERRORS")));
    rec.duration = RoundHalfEven(practice.AsFloat(QStringLiteral("DURATION")));
    rec.avidx = practice.AsFloat(QStringLiteral("AVIDX"));
    rec.name = name.c_str();
    rec.sex = sex.c_str();
    return rec;
}

std::vector<std::string> BuildCommentLines(const TCommBiuldRec& rec) {
    std::vector<std::string> lines;
    // The list is tied to the vector, so what Build writes through it is what this method returns.
    const TCommLines list = CommLinesOf(lines);
    bool passed = true; // the library sets it; the program does not use it
    Build(&list, &rec, &passed);
    return lines;
}

namespace {

// Figures that fall in each class of the library's verdicts: accuracy classes 0 to 8, speed
// classes 0 to 7, and (as avidx with RelErr 0) rhythm classes 0 to 5.
constexpr double kAccuracyOfClass[] = {50, 75, 85, 92, 95, 97, 99, 99.9, 100};
constexpr double kSpeedOfClass[] = {30, 80, 120, 170, 230, 300, 370, 450};
constexpr double kAvidxOfRhythmClass[] = {2.0, 1.5, 1.2, 0.8, 0.5, 0.0};

struct TLineKeys {
    std::vector<std::pair<std::string, std::string>> Keys; // line -> key, in key order
};

const TLineKeys& LineKeys() {
    // Built once, at the first lookup; initialisation of a local static is thread-safe.
    static const TLineKeys table = [] {
        TLineKeys t;
        auto add = [&t](const std::vector<std::string>& lines, size_t index, std::string key) {
            // A reply with too few lines adds no entry, so the table can be shorter than the full
            // set of keys.
            if (index < lines.size())
                t.Keys.emplace_back(lines[index], std::move(key));
        };
        auto record = [](double accuracy, double cpm, double avidx, int count) {
            TCommBiuldRec r;
            r.accuracy = accuracy;
            r.cpm = cpm;
            r.avidx = avidx;
            r.count = count;
            return r;
        };
        add(BuildCommentLines(record(100, 100, 0, 0)), 0, "COMMENT_SHORT");
        for (int a = 0; a < 9; ++a)
            add(BuildCommentLines(record(kAccuracyOfClass[a], 100, 0, 100)), 0,
                "COMMENT_ACC" + std::to_string(a));
        // The speed advice depends on accuracy too, so the speeds run once with the lowest sample
        // accuracy, 50, and once with the highest, 100.
        for (int s = 0; s < 8; ++s)
            add(BuildCommentLines(record(kAccuracyOfClass[0], kSpeedOfClass[s], 0, 100)), 1,
                "COMMENT_SPEED_A" + std::to_string(s));
        for (int s = 0; s < 8; ++s)
            add(BuildCommentLines(record(kAccuracyOfClass[8], kSpeedOfClass[s], 0, 100)), 1,
                "COMMENT_SPEED_B" + std::to_string(s));
        for (int r = 0; r < 6; ++r)
            add(BuildCommentLines(record(100, 100, kAvidxOfRhythmClass[r], 100)), 2,
                "COMMENT_RHYTHM" + std::to_string(r));
        return t;
    }();
    return table;
}

} // namespace

std::string CommentLineKey(const std::string& line) {
    // A linear search is enough for at most 32 entries (1 + 9 + 8 + 8 + 6). If two classes share a
    // text, the first key wins.
    for (const auto& [text, key] : LineKeys().Keys)
        if (text == line)
            return key;
    return {};
}

std::vector<std::string> CommentLineKeys() {
    std::vector<std::string> keys;
    for (const auto& entry : LineKeys().Keys)
        keys.push_back(entry.second);
    return keys;
}

std::string BuildComment(const TRecord& practice, const std::string& name, const std::string& sex) {
    const std::vector<std::string> lines = BuildCommentLines(CommentRecordOf(practice, name, sex));
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The separator goes between lines only, so one line has no CR LF and no lines give an
        // empty text.
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}
