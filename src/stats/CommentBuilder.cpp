#include "stats/CommentBuilder.h"

#include "store/DataModule.h"

#include <cmath>
#include <limits>
#include <vector>

int RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return 0;
    // The database may hold anything; a value outside int clamps instead of being undefined.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const double r = std::nearbyint(value); // the default rounding mode: to nearest, ties to even
    return r <= lo ? std::numeric_limits<int>::min() : r >= hi ? std::numeric_limits<int>::max() : int(r);
}

TCommBiuldRec CommentRecordOf(const TRecord& practice, const std::string& name, const std::string& sex) {
    TCommBiuldRec rec;
    rec.cpm = practice.AsFloat(QStringLiteral("CPM"));
    rec.accuracy = practice.AsFloat(QStringLiteral("ACCURACY"));
    rec.averr = practice.AsFloat(QStringLiteral("AVERR"));
    rec.RelErr = rec.cpm != 0 ? rec.averr / rec.cpm : 0;
    rec.count = practice.AsInteger(QStringLiteral("COUNT"));
    rec.errors = RoundHalfEven(practice.AsFloat(QStringLiteral("ERRORS")));
    rec.duration = RoundHalfEven(practice.AsFloat(QStringLiteral("DURATION")));
    rec.avidx = practice.AsFloat(QStringLiteral("AVIDX"));
    rec.name = name.c_str();
    rec.sex = sex.c_str();
    return rec;
}

std::string BuildComment(const TRecord& practice, const std::string& name, const std::string& sex) {
    const TCommBiuldRec rec = CommentRecordOf(practice, name, sex);
    std::vector<std::string> lines;
    const TCommLines list = CommLinesOf(lines);
    bool passed = true; // the library sets it; the program does not use it
    Build(&list, &rec, &passed);
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string BuildComment() {
    if (!DM || !DM->TbPractice.Active() || DM->TbPractice.IsEmpty())
        return {};
    std::string name, sex;
    if (!DM->TbStudent.IsEmpty()) {
        name = DM->TbStudent.Current().AsString(QStringLiteral("NAME"));
        sex = DM->TbStudent.Current().AsString(QStringLiteral("SEX"));
    }
    return BuildComment(DM->TbPractice.Current(), name, sex);
}
