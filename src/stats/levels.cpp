// Level tables: parsing "levels.txt" and finding the level of a figure.
#include "stats/levels.h"

#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "resources/ArchiveLoaders.h"

#include <QIODevice>
#include <QLocale>
#include <QString>

namespace {

// Bounds are always written with "." whatever the system's decimal separator is.
double ToNumber(const std::string& field) {
    bool ok = false;
    const double value =
        QLocale::c().toDouble(QString::fromLatin1(field.data(), qsizetype(field.size())), &ok);
    // An empty field fails the conversion too, so a blank bound throws rather than counting as 0.
    if (!ok)
        throw EConvertError("'" + field + "' is not a valid floating point value");
    return value;
}

} // namespace

TLevelTable ParseLevels(const std::vector<std::string>& lines, const std::string& prefix) {
    TLevelTable table{};
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::string value = FindMarker(lines, prefix + std::to_string(n));
        // Entries left unfilled keep both bounds at 0, and no x is both >= 0 and < 0, so LevelOf
        // never matches them.
        if (value.empty())
            break;
        TLevel& level = table[n - 1];
        level.MinValue = ToNumber(ExtractField(value, ',', 1));
        level.MaxValue = ToNumber(ExtractField(value, ',', 2));
        level.Caption = ExtractField(value, ',', 3);
        level.Note = ExtractField(value, ',', 4);
        level.Number = n;
    }
    return table;
}

TLevelTables LoadLevels() {
    // A missing or damaged member leaves the tables empty, as with every loader; one refused for
    // its size is passed on, so that the user learns why.
    TZLBArchive archive;
    archive.OpenFile(ProgramFolderPath(QStringLiteral("ty.zlb")));
    const std::string member = LanguageMember(archive, "levels.txt");
    if (archive.IndexOf(member) < 0)
        return {};
    std::string bytes;
    try {
        bytes = archive.ExtractText(member);
    } catch (const EZLBError& e) {
        if (e.TooLarge())
            throw;
        return {};
    }
    const std::vector<std::string> lines = SplitLines(bytes);
    TLevelTables tables;
    tables.Accuracy = ParseLevels(lines, "acc");
    tables.Speed = ParseLevels(lines, "cpm");
    return tables;
}

int LevelOf(const TLevelTable& table, double x) {
    for (const TLevel& level : table) {
        // With bounds 100 and 150, x = 100 matches but 150 falls through to a later level.
        const bool aboveMin = x >= level.MinValue || level.MinValue == -1;
        const bool belowMax = x < level.MaxValue || level.MaxValue == -1;
        // The position comes from the element's address, so the loop must bind by reference; the
        // third entry gives 2 + 1 = 3.
        if (aboveMin && belowMax)
            return int(&level - table.data()) + 1;
    }
    return -1;
}

int SpeedLevelOf(const TLevelTables& levels, double cpm) {
    return LevelOf(levels.Speed, cpm);
}

int AccuracyLevelOf(const TLevelTables& levels, double accuracy) {
    return LevelOf(levels.Accuracy, accuracy);
}

std::string LevelCaption(const TLevelTable& table, int number) {
    if (number < 1 || number > kLevelCount)
        return std::string();
    return table[number - 1].Caption;
}
