/*
 * Turns scenario members of the archive into courses, headers and chooser entries. Lines are taken
 * from the archive as cp1250 bytes, FindMarker picks the "#" values out of them, and ParseScenario
 * walks the rest in order, splitting at "~" and then at "|". Failures are reported at different
 * levels: a bad number through the parse result, an unreadable member as no lines, and an archive
 * that cannot be opened as an exception, except in ReadScenarioHeader, which turns it into a blank
 * header.
 */
#include "Scenario.h"

#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "resources/ZLIBArchive.h"

#include <QBuffer>
#include <algorithm>
#include <climits>
#include <cstdio>

std::string TExercise::Param(int n) const {
    return ExtractField(Parameters, '|', n);
}

bool ParseScenarioInteger(std::string_view text, int& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Blanks or a sign without digits end here, as does empty text.
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // One more than INT_MAX is let through because -2147483648 needs that magnitude before its
        // sign is applied.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false; // stops growing long before it could overflow
    }
    if (negative)
        v = -v;
    // Refuses 2147483648 without a minus, which the loop accepted. The output is written only
    // after this, so a failed parse leaves the caller's value as it was.
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

TScenarioParse ParseScenario(const std::vector<std::string>& lines) {
    TScenarioParse result;
    // The title is searched for in the whole list before the walk, so it may stand anywhere; the
    // loop below skips "#" lines.
    result.Course.Title = FindMarker(lines, "#TITLE");
    TLesson* current = nullptr;
    int lineNo = 0;
    for (const std::string& line : lines) {
        // Counted before lines are skipped, so ErrorLine includes empty and comment lines.
        ++lineNo;
        if (line.empty() || line[0] == '#' || line[0] == '/')
            continue;
        const std::string field1 = ExtractField(line, '~', 1);
        if (line[0] == '@') {
            // At most ten digits after the "@".
            const std::string digits = field1.substr(1, 10);
            TLesson lesson;
            // "@3~Home row" gives the digits "3" and the name "Home row". A bare "@" gives empty
            // digits and stops the parse.
            if (!ParseScenarioInteger(digits, lesson.Number)) {
                result.Ok = false;
                result.ErrorLine = lineNo;
                result.ErrorField = field1;
                return result;
            }
            lesson.Name = ExtractField(line, '~', 2);
            result.Course.Lessons.push_back(std::move(lesson));
            // Adding a lesson may move the vector's elements, so the pointer is taken anew after
            // each one. Adding exercises grows the lesson's own list and leaves the pointer valid.
            current = &result.Course.Lessons.back();
            continue;
        }
        // Exercise lines before the first lesson are passed over, their numbers unchecked.
        if (!current)
            continue;
        TExercise ex;
        if (!ParseScenarioInteger(field1, ex.Number)) {
            result.Ok = false;
            result.ErrorLine = lineNo;
            result.ErrorField = field1;
            return result;
        }
        ex.Name = ExtractField(line, '~', 2);
        // Field 3 ends at a third "~": what follows it is not part of the parameters.
        ex.Parameters = ExtractField(line, '~', 3);
        // Param reads Parameters, so that must be set first. "1~Warm-up~ExFix|a|b" gives the type
        // "ExFix" and Param(2) "a".
        ex.Type = ex.Param(1);
        current->Exercises.push_back(std::move(ex));
    }
    return result;
}

std::string ScenarioMemberName(int course) {
    char name[32];
    // Course 5 becomes "INDEX_05.SCN"; the width is a minimum, so larger numbers keep all their
    // digits.
    std::snprintf(name, sizeof name, "INDEX_%02d.SCN", course);
    return name;
}

bool ScenarioCourseNumber(const std::string& memberName, int& course) {
    if (memberName.size() < 8)
        return false;
    // In "INDEX_07.SCN" these are "0" and "7", giving 7. The text around them is not checked.
    const char a = memberName[6], b = memberName[7];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return false;
    course = (a - '0') * 10 + (b - '0');
    return true;
}

QString ScenarioArchivePath() {
    return ProgramFolderPath(QStringLiteral("scenario.zlb"));
}

namespace {

QString ArchiveOrDefault(const QString& archivePath) {
    return archivePath.isEmpty() ? ScenarioArchivePath() : archivePath;
}

// The member's lines; a member that is missing or cannot be unpacked gives none.
std::vector<std::string> MemberLines(TZLBArchive& archive, const std::string& member) {
    std::vector<std::string> lines;
    if (archive.IndexOf(member) < 0)
        return lines;
    try {
        archive.LoadStrings(lines, member);
    } catch (const EZLBError&) {
        // Drops any lines added before the failure, so callers never parse half a member.
        lines.clear();
    }
    return lines;
}

} // namespace

std::vector<std::string> ReadScenarioLines(const std::string& member, const QString& archivePath) {
    TZLBArchive archive;
    // Opening stays outside the try block in MemberLines, so an archive error reaches the caller
    // instead of looking like a missing member.
    archive.OpenFile(ArchiveOrDefault(archivePath));
    std::vector<std::string> lines = MemberLines(archive, member);
    archive.Close();
    return lines;
}

TScenarioParse LoadScenarioFile(int course, const QString& archivePath) {
    // A missing member gives no lines, which parse as an empty course with Ok still true.
    return ParseScenario(ReadScenarioLines(ScenarioMemberName(course), archivePath));
}

TScenarioHeader ReadScenarioHeader(const std::string& member, const QString& archivePath) {
    TScenarioHeader header;
    try {
        TZLBArchive archive;
        archive.OpenFile(ArchiveOrDefault(archivePath));
        if (archive.IndexOf(member) < 0)
            return header;
        std::vector<std::string> lines;
        archive.LoadStrings(lines, member);
        header.Title = FindMarker(lines, "#TITLE");
        header.Note = FindMarker(lines, "#NOTE");
        // Set once the member has been read, even if it holds neither marker; Ok therefore does
        // not promise a title.
        header.Ok = true;
    } catch (const std::exception&) {
        // Starts over with a blank header, so no value set before the exception is returned.
        header = TScenarioHeader();
    }
    return header;
}

std::vector<TScenarioEntry> ListScenarios(const QString& archivePath) {
    TZLBArchive archive;
    archive.OpenFile(ArchiveOrDefault(archivePath));
    std::vector<std::string> names;
    for (int i = 0; i < archive.Count(); ++i)
        names.push_back(archive.GetEntry(i).EntryPath + archive.GetEntry(i).EntryName);
    auto folded = [](std::string s) {
        for (char& c : s)
            c = char(cp1250::ToLower(static_cast<unsigned char>(c)));
        return s;
    };
    // Names that differ only in letter case compare equal and keep their archive order. The folded
    // copies serve the comparison; the names themselves keep their case for the lookup below.
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
    std::vector<TScenarioEntry> entries;
    for (const std::string& name : names) {
        const std::vector<std::string> lines = MemberLines(archive, name);
        TScenarioEntry e;
        e.Member = name;
        e.Note = FindMarker(lines, "#NOTE");
        e.Title = FindMarker(lines, "#TITLE");
        // A member that could not be unpacked has no lines, so it also ends up here and is still
        // listed, under its own name.
        if (e.Title.empty())
            e.Title = name;
        entries.push_back(std::move(e));
    }
    archive.Close();
    return entries;
}
