// The exercise files the program ships, read from the built program folder: every file has a title
// and the pages it names; the standard exercises keep to the keys taught so far; the finger drills
// keep to their finger's or hand's keys as the keyboard description assigns them.
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "exercises/ExerciseFiles.h"
#include "resources/ArchiveLoaders.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

std::string Cp(const char* utf8) {
    return cp1250::Encode(QString::fromUtf8(utf8));
}

std::vector<std::string> FileLines(const TItem& item) {
    QFile f(item.FilePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return SplitLines(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// What the student types: lines that are no marker or comment and longer than one character.
std::string TypedText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        if (line.size() > 1 && line[0] != '#')
            text += line + "\n";
    return text;
}

std::string Show(unsigned char c) {
    return cp1250::Decode(std::string(1, char(c))).toStdString() + " (" + std::to_string(int(c)) + ")";
}

class ShippedExercisesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("TYPORIA_PROGRAM_DIR");
        ASSERT_NE(dir, nullptr);
        SetProgramFolder(QString::fromLocal8Bit(dir));
    }
    void TearDown() override { SetProgramFolder(QString()); }
    std::vector<TItem> List(const char* mask) {
        std::vector<TItem> items;
        ListExerciseFolder(QString::fromLatin1(mask), items);
        return items;
    }
};

} // namespace

TEST_F(ShippedExercisesTest, EveryPageAFileNamesExists) {
    // texts and poems included: whatever lies in the four folders is checked
    for (const char* mask : {kStandardExercisesMask, kTextsMask, kPoemsMask, kFingerDrillsMask}) {
        for (const TItem& item : List(mask)) {
            const std::string name = QFileInfo(item.FilePath).fileName().toStdString();
            const std::vector<std::string> lines = FileLines(item);
            EXPECT_FALSE(FindMarker(lines, "#title").empty()) << name;
            for (const char* marker : {"#inst", "#htmlinst", "#HTMLInfo"}) {
                const std::string page = FindMarker(lines, marker);
                EXPECT_TRUE(page.empty() || QFileInfo(ProgramFolderPath(cp1250::Decode(page))).isFile())
                    << name << " " << marker << "=" << page;
            }
        }
    }
}

// The keys each standard exercise introduces, in order; the whole-sentence lessons at the end
// introduce none. A lesson may use its own keys and those of the lessons before it.
const char* const LessonKeys[] = {"fj ",       "dk",   "a;",   "sl", "ei",  "ru",          "gh",
                                  "ty",        "wo",   "nm",   "c,", "p.",  "zx",          "bv",
                                  "q-",        "ąę",   "ół",   "ść", "żźń", "HJKLNMUIOPY", "ASDFGQWERTZXCVB",
                                  "ĄĘÓŁŚĆŻŹŃ", "4567", "3829", "10", "?!",  ":\"",         "()"};

TEST_F(ShippedExercisesTest, StandardExercisesUseOnlyTheKeysTaughtSoFar) {
    const std::vector<TItem> items = List(kStandardExercisesMask);
    ASSERT_GE(items.size(), 30u);
    std::string taught;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string name = QFileInfo(items[i].FilePath).fileName().toStdString();
        const std::string fresh = i < std::size(LessonKeys) ? Cp(LessonKeys[i]) : std::string();
        taught += fresh;
        const std::vector<std::string> lines = FileLines(items[i]);
        const std::string text = TypedText(lines);
        std::set<unsigned char> untaught;
        for (unsigned char c : text)
            if (c != '\n' && taught.find(char(c)) == std::string::npos)
                untaught.insert(c);
        for (unsigned char c : untaught)
            ADD_FAILURE() << name << " uses " << Show(c) << " before it is taught";
        // each lesson practises what it introduces, at length, and shows how in its page
        for (unsigned char c : fresh)
            EXPECT_NE(text.find(char(c)), std::string::npos) << name << " never uses its new key " << Show(c);
        EXPECT_GE(text.size(), 400u) << name;
        EXPECT_FALSE(FindMarker(lines, "#inst").empty()) << name;
    }
}

// ---- finger drills against the keyboard description ------------------------------------------

namespace {

struct FingerMap {
    std::map<std::string, std::string> FingerOf;              // key name -> L5..R5, T or -
    std::map<std::string, std::vector<std::string>> Chords;   // chord name -> its keys
    std::map<unsigned char, std::vector<std::string>> KeysOf; // character -> key names
    std::set<std::string> RightOfSpace;                       // thumb keys right of the space bar
};

// The base geometry and the Polish layout's chords from the description the keyboard pictures are
// drawn from (data/keyboards/geometry.txt), the characters from the shipped character file.
FingerMap ReadFingerMap() {
    FingerMap map;
    const char* src = std::getenv("TYPORIA_SOURCE_DIR");
    if (src == nullptr)
        return map;
    QFile f(QString::fromLocal8Bit(src) + QStringLiteral("/data/keyboards/geometry.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return map;
    // The file's sections ("base", "layout <id>") and their lines, comments left out.
    std::map<QString, QStringList> sections;
    QStringList* section = nullptr;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.isEmpty() || line.startsWith('#'))
            continue;
        if (parts == QStringList{QStringLiteral("base")} ||
            (parts.size() == 2 && parts[0] == QStringLiteral("layout")))
            section = &sections[parts.join(' ')];
        else if (section)
            section->append(line);
    }
    const auto block = [&](const QString& name) { return sections[name]; };
    bool pastSpace = false;
    for (const QString& line : block(QStringLiteral("base"))) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.size() < 3 || parts[0].size() != 2)
            continue;
        const std::string key = parts[0].toStdString();
        map.FingerOf.emplace(key, parts[2].toStdString());
        if (key == "Sp")
            pastSpace = true;
        else if (pastSpace)
            map.RightOfSpace.insert(key);
    }
    for (const QString& line : block(QStringLiteral("layout pl_prog"))) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.size() == 4 && parts[0] == QStringLiteral("chord"))
            map.Chords[parts[1].toStdString()] = {parts[2].toStdString(), parts[3].toStdString()};
    }
    LoadFromArchiveFile(ProgramFolderPath(QStringLiteral("keyboards.zlb")), "pl_prog_chars.txt",
                        [&](QIODevice& device) {
                            const QByteArray bytes = device.readAll();
                            for (const std::string& l :
                                 SplitLines(std::string_view(bytes.constData(), size_t(bytes.size())))) {
                                if (l.size() != 4 && l.size() != 7)
                                    break;
                                std::vector<std::string> keys{l.substr(2, 2)};
                                if (l.size() == 7)
                                    keys.push_back(l.substr(5, 2));
                                map.KeysOf.emplace(static_cast<unsigned char>(l[0]), keys);
                            }
                        });
    return map;
}

} // namespace

TEST_F(ShippedExercisesTest, FingerDrillsKeepToTheirFingerOrHand) {
    const FingerMap map = ReadFingerMap();
    ASSERT_GT(map.FingerOf.size(), 50u) << "keyboard description not found";
    ASSERT_GT(map.KeysOf.size(), 60u) << "character file not found";
    // The physical keys a character needs, chords opened, each with its finger.
    const auto keysOf = [&](unsigned char c) {
        std::vector<std::pair<std::string, std::string>> out;
        const auto it = map.KeysOf.find(c);
        if (it == map.KeysOf.end())
            return out;
        for (const std::string& k : it->second) {
            const auto chord = map.Chords.find(k);
            for (const std::string& key :
                 chord != map.Chords.end() ? chord->second : std::vector<std::string>{k})
                out.emplace_back(key, map.FingerOf.count(key) ? map.FingerOf.at(key) : "?");
        }
        return out;
    };
    const auto handOf = [&](const std::string& key, const std::string& finger) {
        if (finger == "T")
            return std::string(map.RightOfSpace.count(key) ? "R" : "L");
        return finger.substr(0, 1);
    };

    // one drill a finger, little finger to little finger, then the left and the right hand
    const char* const Owners[] = {"L5", "L4", "L3", "L2", "R2", "R3", "R4", "R5", "L", "R"};
    const std::vector<TItem> items = List(kFingerDrillsMask);
    ASSERT_EQ(items.size(), std::size(Owners));
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string owner = Owners[i];
        const std::string name = QFileInfo(items[i].FilePath).fileName().toStdString();
        const std::string text = TypedText(FileLines(items[i]));
        std::set<std::string> used;
        for (unsigned char c : std::set<unsigned char>(text.begin(), text.end())) {
            if (c == '\n' || c == ' ')
                continue;
            const auto keys = keysOf(c);
            EXPECT_FALSE(keys.empty()) << name << ": " << Show(c) << " is on no key";
            for (const auto& [key, finger] : keys) {
                const bool ok = owner.size() == 1 ? handOf(key, finger) == owner : finger == owner;
                EXPECT_TRUE(ok) << name << " (" << owner << "): " << Show(c) << " needs key " << key << " ("
                                << finger << ")";
                used.insert(key);
            }
        }
        // a finger's drill works every key of that finger that types a letter or ",", ".", ";"
        if (owner.size() != 2)
            continue;
        for (const auto& [c, keys] : map.KeysOf) {
            if (keys.size() == 1 && map.FingerOf.count(keys[0]) && map.FingerOf.at(keys[0]) == owner &&
                ((c >= 'a' && c <= 'z') || c == ',' || c == '.' || c == ';')) {
                EXPECT_TRUE(used.count(keys[0])) << name << " never uses " << Show(c);
            }
        }
    }
}
