// The bomber's data files: the level table "levels.ini", the town list found through "config.ini",
// and the town layout "town.ini".
#include "BomberScene.h"
#include "common/Cp1250.h"
#include "common/FileMask.h"
#include "common/ProgramFolder.h"
#include "common/SafeMath.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "platform/XMLReader.h"
#include "resources/ZLIBArchive.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const char* const kBomberArchive = "bomber\\bomber.zlb";

// Loaded is kept apart from Items because a finished load can leave the list empty, and that must
// not look like a load that never ran.
struct TTownListState {
    std::vector<TTownItem> Items;
    bool Loaded = false;
};

// The list is built on first use and lives until the program ends, so each caller shares one
// object.
TTownListState& Towns() {
    static TTownListState towns;
    return towns;
}

// One row per difficulty, index 0 to 2. Until LoadBomberLevels succeeds the rows hold the defaults
// of TStartParams.
std::array<TStartParams, 3>& Levels() {
    static std::array<TStartParams, 3> levels;
    return levels;
}

// Strips spaces and tabs only, at both ends: " 12\t" gives "12", and a text of nothing but blanks
// gives an empty string. Blanks inside the text stay.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Nothing is caught here, so a failure to open or read the archive reaches the caller as an
// exception.
std::vector<std::string> ArchiveLines(const QString& archivePath, const std::string& member) {
    TZLBArchive archive;
    archive.SetArchiveName(archivePath);
    archive.Open();
    std::vector<std::string> lines;
    archive.LoadStrings(lines, member);
    return lines;
}

} // namespace

bool BomberStrToInt(const std::string& text, int& value) {
    // Blanks after the number are the editor's, not part of the value.
    return XMLStrToInt(Trimmed(text), value);
}

// Turns the table on its side: in the file each key has one line with a comma-separated value per
// difficulty, while the result has one record per difficulty. The first bad number throws, so a
// partly filled table is never returned.
std::array<TStartParams, 3> ParseBomberLevels(const std::vector<std::string>& lines) {
    std::array<TStartParams, 3> rows;
    const auto number = [&lines](const char* key, int row) {
        // Rows count from 0 but fields from 1, so row 0 reads the first field after the key and
        // row 2 the third.
        const std::string field = ExtractField(FindMarker(lines, key), ',', row + 1);
        int v = 0;
        if (!BomberStrToInt(field, v))
            throw EBomberConvertError(TranslateFormat(QStringLiteral("BomberBadNumber"),
                                                      {cp1250::Decode(field), QString::fromLatin1(key),
                                                       QStringLiteral("levels.ini")})
                                          .toStdString());
        return v;
    };
    // Turns a percentage change into a multiplier: 10 gives 1.1, 0 gives 1.0 and -20 gives 0.8.
    // Converting to double before adding 100 keeps a huge value from overflowing an int.
    const auto factor = [](int percent) { return (double(percent) + 100) / 100.0; };
    for (int r = 0; r < 3; ++r) {
        TStartParams& p = rows[size_t(r)];
        p.Speed = number("Speed", r);
        p.SpeedDelta = factor(number("SpeedDelta", r));
        p.Interval = number("Interval", r);
        p.IntervalDelta = factor(number("IntervalDelta", r));
        p.LevelCount = number("LevelCount", r);
        p.LevelDelta = factor(number("LevelDelta", r));
        p.BombsMax = number("BombsMax", r);
        p.MaxTime = number("MaxTime", r);
        p.BombScore1 = number("BombScore1", r);
        p.BombScore2 = number("BombScore2", r);
        p.LevelScore = number("LevelScore", r);
        p.ErrorScore = number("ErrorScore", r);
    }
    return rows;
}

// An empty result means the level can be played. Zero and negative speeds are both refused; the
// difficulty serves only to name the level in the message.
QString BomberLevelRefusal(const TStartParams& row, int difficulty) {
    // Bombs that never fall never land or leave: with no interval between them they would pile
    // up without end, and the level could never be played. The other levels stay playable. The
    // message's %d takes a whole number, not the real the speed became.
    if (row.Speed > 0)
        return QString();
    return TranslateFormat(QStringLiteral("BomberBadSpeed"),
                           {SaturatedRoundEven(row.Speed), difficulty, QStringLiteral("levels.ini")});
}

void LoadBomberLevels() {
    // The parse finishes before the assignment, so when it or the archive throws, the previous
    // table stays as it was.
    Levels() =
        ParseBomberLevels(ArchiveLines(ProgramFolderPath(QString::fromLatin1(kBomberArchive)), "levels.ini"));
}

const std::array<TStartParams, 3>& BomberLevels() {
    return Levels();
}

// Reads the layout in one pass. A "#" line carries the number of columns, an "@" line opens a
// column, and any other line that is not blank adds a stage to the column opened last. The first
// fault ends the parse.
TTownLayout ParseTownLayout(const std::vector<std::string>& lines) {
    TTownLayout layout;
    // The returned copy still holds the columns read so far, so a caller must look at Fault before
    // using Slots. A line of 0 means the fault concerns the file as a whole.
    const auto fail = [&layout](TTownFault fault, int line) {
        layout.Fault = fault;
        layout.FaultLine = line;
        return layout;
    };
    // Stays -1 until a "#" line is read, which tells a missing count from a written 0. A negative
    // count in the file is reported as missing too.
    int count = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int at = int(i) + 1;
        if (Trimmed(line).empty())
            continue;
        // The blank test above guarantees a first character. It is taken from the untrimmed line,
        // so a "#" or "@" after leading blanks does not count as a marker and the line is read as
        // a stage.
        if (line[0] == '#') {
            // The count belongs before the first column.
            if (!layout.Slots.empty())
                return fail(TTownFault::NoCount, at);
            // Several "#" lines may come before the first column; the last one then decides the
            // count.
            if (!BomberStrToInt(ExtractField(line, ',', 2), count))
                return fail(TTownFault::BadNumber, at);
        } else if (line[0] == '@') {
            int a = 0;
            int b = 0;
            if (!BomberStrToInt(ExtractField(line, ',', 3), a) ||
                !BomberStrToInt(ExtractField(line, ',', 4), b))
                return fail(TTownFault::BadNumber, at);
            // The column keeps only the sum of fields 3 and 4: 100 and 40 are stored as 140. The
            // saturating add holds an extreme pair at the limit of int instead of overflowing.
            layout.Slots.push_back(TTownSlotLines{SaturatedAdd(a, b), {}});
        } else {
            // Without this test, back() below would be called on an empty vector, which is
            // undefined.
            if (layout.Slots.empty())
                return fail(TTownFault::StageBeforeSlot, at);
            TTownStageLine stage;
            stage.Member = Trimmed(ExtractField(line, ',', 1));
            if (!BomberStrToInt(ExtractField(line, ',', 2), stage.Y) ||
                !BomberStrToInt(ExtractField(line, ',', 3), stage.H))
                return fail(TTownFault::BadNumber, at);
            auto& stages = layout.Slots.back().Stages;
            // Tested before the push, so a column may hold exactly kMaxPictures stages and the
            // next one is refused.
            if (int(stages.size()) >= TBomberSlot::kMaxPictures)
                return fail(TTownFault::TooManyPictures, at);
            stages.push_back(std::move(stage));
        }
    }
    if (count < 0)
        return fail(TTownFault::NoCount, 0);
    // The count must match exactly: 12 announced and 11 or 13 "@" lines found both refuse the
    // town. This waits until the end because the columns follow the count.
    if (count != int(layout.Slots.size()))
        return fail(TTownFault::CountMismatch, 0);
    // A town without a single stage to destroy would be over before it began.
    const bool anyStage = std::any_of(layout.Slots.begin(), layout.Slots.end(),
                                      [](const TTownSlotLines& s) { return !s.Stages.empty(); });
    if (!anyStage)
        return fail(TTownFault::NoBuildings, 0);
    return layout;
}

// Gives the translation key, not the text. A new fault needs a case here, or it falls through to
// the empty key at the end.
const char* TownFaultKey(TTownFault fault) {
    switch (fault) {
    case TTownFault::None:
        return "";
    case TTownFault::BadNumber:
        return "BomberTownBadNumber";
    case TTownFault::NoCount:
        return "BomberTownNoCount";
    case TTownFault::CountMismatch:
        return "BomberTownCountMismatch";
    case TTownFault::TooManyPictures:
        return "BomberTownTooManyPictures";
    case TTownFault::StageBeforeSlot:
        return "BomberTownStageBeforeSlot";
    case TTownFault::NoBuildings:
        return "BomberTownNoBuildings";
    }
    return "";
}

// Builds the message from the inside out: the reason, then the line number if there is one, then
// the file name around both.
QString TownRefusal(const QString& fileName, const TTownLayout& layout) {
    QString reason = Translate(TownFaultKey(layout.Fault));
    if (layout.FaultLine > 0)
        reason = TranslateFormat(QStringLiteral("BomberTownLine"), {reason, layout.FaultLine});
    return TranslateFormat(QStringLiteral("BomberTownRefused"), {fileName, reason});
}

// There are three outcomes to tell apart: Refusal set means the mask leads outside the program
// folder, an empty Pattern without Refusal means there is no mask, and otherwise Folder and
// Pattern are ready for a search.
TBomberConfig ParseBomberConfig(const std::vector<std::string>& lines) {
    TBomberConfig config;
    const QString mask = QString::fromLocal8Bit(FindMarker(lines, "TownLibMask").c_str());
    config.InfoFile = FindMarker(lines, "TownInfoFile");
    config.DefTown = QString::fromLocal8Bit(FindMarker(lines, "DefTown").c_str());
    // The mask's folder part is the folder of the archives; its last part is the wildcard, matched
    // without regard to letter case as the data's names are.
    const int cut = std::max(mask.lastIndexOf(QLatin1Char('\\')), mask.lastIndexOf(QLatin1Char('/')));
    // For "towns\*.zlb" the cut is 5, giving the folder "towns" and the pattern "*.zlb". With no
    // separator the cut is -1, so the whole mask becomes the pattern and the folder is the program
    // folder.
    config.Pattern = mask.mid(cut + 1);
    if (config.Pattern.isEmpty())
        return config;
    config.Folder = ProgramFolderPath(cut >= 0 ? mask.left(cut) : QString());
    if (!InsideProgramFolder(config.Folder)) {
        config.Refusal = PathOutsideMessage(mask);
        // Cleared so that a caller who overlooks Refusal still has nothing to search with.
        config.Folder.clear();
        config.Pattern.clear();
    }
    return config;
}

std::vector<QString> ReloadTowns() {
    TTownListState& towns = Towns();
    towns.Items.clear();
    // Set before anything is read, so a refused mask or an exception from reading "config.ini"
    // also counts as loaded, with an empty list.
    towns.Loaded = true;
    std::vector<QString> refused;

    const TBomberConfig config =
        ParseBomberConfig(ArchiveLines(ProgramFolderPath(QString::fromLatin1(kBomberArchive)), "config.ini"));
    if (!config.Refusal.isEmpty()) {
        refused.push_back(config.Refusal);
        return refused;
    }
    if (config.Pattern.isEmpty())
        return refused;
    const QString& folder = config.Folder;
    const QString& pattern = config.Pattern;
    const std::string& infoFile = config.InfoFile;
    const QString& defTown = config.DefTown;
    QDir dir(folder);
    // Matched here rather than by QDir's name filters, which compile a regular expression: the town
    // list loads at start-up and would page the regular-expression engine into every run.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (!MatchesFileMask(name, pattern))
            continue;
        const QString path = dir.filePath(name);
        if (!QFileInfo(path).isFile())
            continue;
        if (!InsideProgramFolder(path)) { // a link in the folder to an archive elsewhere
            refused.push_back(PathOutsideMessage(path));
            continue;
        }
        TTownItem item;
        // Declared outside the try block because the layout is parsed after it, when the archive
        // object is already gone.
        std::vector<std::string> layoutLines;
        try {
            TZLBArchive archive;
            archive.SetArchiveName(path);
            archive.Open();
            std::vector<std::string> info;
            archive.LoadStrings(info, infoFile);
            archive.LoadStrings(layoutLines, "town.ini");
            item.TownName = FindMarker(info, "name");
            // A town whose "Ground" is no number is skipped without a message, unlike one with a
            // faulty layout.
            if (!BomberStrToInt(FindMarker(info, "Ground"), item.Ground))
                continue;
        } catch (const EZLBError& e) {
            if (e.TooLarge()) // said, since nothing else would tell why the town is gone
                refused.push_back(TranslateFormat(QStringLiteral("BomberTownRefused"), {name, e.Report()}));
            continue;
        } catch (const std::exception&) {
            continue; // an archive that cannot be read is no town; the others still are
        }
        const TTownLayout layout = ParseTownLayout(layoutLines);
        if (layout.Fault != TTownFault::None) {
            refused.push_back(TownRefusal(name, layout));
            continue;
        }
        item.ArchivePath = path.toStdString();
        item.IsDefault = name.compare(defTown, Qt::CaseInsensitive) == 0;
        // Reached only after every check has passed, so each listed town has a ground line and a
        // playable layout.
        towns.Items.push_back(std::move(item));
    }
    return refused;
}

bool TownsLoaded() {
    return Towns().Loaded;
}

// This is the live list, not a copy: ReloadTowns empties it, so pointers to its items must not be
// kept across a reload.
const std::vector<TTownItem>& TownList() {
    return Towns().Items;
}
