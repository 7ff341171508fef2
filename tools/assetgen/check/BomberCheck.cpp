// Build check of the bomber's content in the program folder, read the way the game reads it:
// "levels.ini" holds every key with three integers, "config.ini" its three keys and a mask that
// finds the towns (the default one among them), the image lists load and hold a bomb for every
// letter of the Polish alphabet in both cases and every digit, the sounds and the interface faces
// are there, and every town has a name, an integer ground line, as many "@" slots as its "#" line
// says, no slot with more than 11 pictures, every listed picture and a background that leaves the
// panel the rest of the screen.
// Usage: typoria_bombercheck <program folder> [preview folder]
// With a preview folder it also draws each town intact, half destroyed and razed (the stages
// drawn over each other with their transparent colour, as the game does) and sheets of the bombs
// and blasts, for looking at.
#include "common/Cp1250.h"
#include "common/TextUtils.h"
#include "platform/DrawSurface.h"
#include "platform/ImageList.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// Counts the problems of the whole run; main() turns it into the exit status.
int Failures = 0;

// Reports and returns, so one run can list many problems. Callers must therefore carry on with
// usable values after a failure.
void Fail(const QString& what) {
    std::fprintf(stderr, "bombercheck: %s\n", qPrintable(what));
    ++Failures;
}

// Spaces around the number are accepted, but the rest must be a whole int: " 12 " gives 12, while
// "", "1.5" and a number too large for int give no value.
std::optional<int> ToInt(const std::string& text) {
    bool ok = false;
    const int v = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The mask in "config.ini" may use backslashes, which QFileInfo and QDir do not take as separators
// on every platform.
std::string WinToPath(std::string s) {
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Members, Y and RoofY run in parallel, one entry per damage stage: index 0 is the razed building
// and the last index the lightest damage. The intact building has no entry, only its Roof. All
// heights are rows counted downwards, so a larger number is lower on the screen.
struct TSlot {
    int Roof = 0;
    std::vector<std::string> Members;
    std::vector<int> Y, RoofY;
};

// Pictures holds only what loaded, keyed by member name, so slots naming the same member share one
// image. Code using it has to expect a name to be absent.
struct TTownFile {
    QString Path;
    QString Name;
    int Ground = 0;
    QImage Background;
    std::vector<TSlot> Slots;
    std::map<std::string, QImage> Pictures;
};

constexpr const char* kLevelKeys[] = {"Speed",      "SpeedDelta", "Interval",   "IntervalDelta",
                                      "LevelCount", "LevelDelta", "BombsMax",   "MaxTime",
                                      "BombScore1", "BombScore2", "LevelScore", "ErrorScore"};

void CheckLevels(TZLBArchive& bomber) {
    std::vector<std::string> lines;
    bomber.LoadStrings(lines, "levels.ini");
    for (const char* key : kLevelKeys) {
        bool found = false;
        // The flag tells a missing key from a key with an empty value; the empty value is caught
        // below as a wrong number of fields.
        const std::string value = FindMarker(lines, key, &found);
        if (!found) {
            Fail(QStringLiteral("levels.ini lacks %1").arg(key));
            continue;
        }
        // Fields are the commas plus one: "10,20,30" has two commas and so three values.
        int fields = 1;
        for (char c : value)
            fields += c == ',';
        if (fields != 3)
            Fail(QStringLiteral("levels.ini: %1 has %2 values, not 3").arg(key).arg(fields));
        // Runs over the fields that are there, not over three, so a line of the wrong length still
        // has each of its values checked.
        for (int i = 1; i <= fields; ++i)
            if (!ToInt(ExtractField(value, ',', i)))
                Fail(QStringLiteral("levels.ini: %1 value %2 is not an integer").arg(key).arg(i));
    }
}

// Filled by CheckBombs() and used again for the play preview of each town. A load that throws
// leaves the later lists unfilled, so users test Count() first.
struct TSprites {
    TImageList Bombs, Mid, Big, Small;
};

void CheckBombs(TZLBArchive& bomber, const QString& preview, TSprites& sprites) {
    TImageList& bombs = sprites.Bombs;
    bombs.LoadFromArchive(bomber, "BOMBS.DXG");
    const QString letters = QStringLiteral("aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż");
    // 35 letters in two cases and 10 digits make 80 names to look for.
    QString wanted = letters + letters.toUpper() + QStringLiteral("0123456789");
    for (const QChar c : wanted) {
        // The lists name their items in Windows-1250, where each of these characters is a single
        // byte, so the Unicode character is encoded before the search.
        const std::string name = cp1250::Encode(QString(c));
        const TPictureItem* item = bombs.Find(name);
        if (!item)
            Fail(QStringLiteral("BOMBS.DXG has no bomb \"%1\"").arg(c));
        else if (item->PatternCount() < 2 || !item->Transparent || item->TransparentColor != 0)
            Fail(QStringLiteral("bomb \"%1\" is not animated on a black key").arg(c));
    }
    // The search above finds missing bombs; this loop finds surplus ones whose name is longer than
    // one byte, or empty.
    for (int i = 0; i < bombs.Count(); ++i)
        if (bombs.Item(i)->Name.size() != 1)
            Fail(QStringLiteral("bomb name \"%1\" is not one letter")
                     .arg(cp1250::Decode(bombs.Item(i)->Name)));

    TImageList &mid = sprites.Mid, &big = sprites.Big, &small = sprites.Small;
    mid.LoadFromArchive(bomber, "MIDEXPLOSION.DXG");
    big.LoadFromArchive(bomber, "BIGEXPLOSION.DXG");
    small.LoadFromArchive(bomber, "BOMBEXPLOSION.DXG");
    // These two lists keep each frame as an item of its own, while a bomb keeps its frames as
    // patterns inside one item.
    if (mid.Count() < 2 || big.Count() < 2)
        Fail(QStringLiteral("the explosion lists need one item per frame"));
    if (!small.Find("Explosion"))
        Fail(QStringLiteral("BOMBEXPLOSION.DXG has no \"Explosion\""));
    if (preview.isEmpty())
        return;

    // A sheet of every bomb's first pattern and one row of a bomb's patterns, over a sky tone.
    const int bw = bombs.Count() ? bombs.Item(0)->PatternW() : 1,
              bh = bombs.Count() ? bombs.Item(0)->PatternH() : 1;
    // Room for 20 columns and 6 rows with 4 pixels between cells and around the edge. The 80
    // required bombs fill rows 0 to 3, and the last row, number 5, is for the animation strip.
    TDrawSurface sheet(20 * (bw + 4) + 4, 6 * (bh + 4) + 4);
    sheet.Fill(qRgb(0x8a, 0xb4, 0xe0));
    // Item 45 goes to column 5 (45 % 20) of row 2 (45 / 20).
    for (int i = 0; i < bombs.Count(); ++i)
        DrawPattern(sheet, *bombs.Item(i), 0, 4 + (i % 20) * (bw + 4), 4 + (i / 20) * (bh + 4));
    if (bombs.Count() > 0)
        for (int k = 0; k < bombs.Item(0)->PatternCount() && k < 20; ++k)
            DrawPattern(sheet, *bombs.Item(bombs.Count() - 1), k, 4 + k * (bw + 4), 4 + 5 * (bh + 4));
    sheet.Image().save(preview + "/bombs.png");
    for (auto [list, file] : {std::pair{&mid, "mid.png"}, std::pair{&big, "big.png"}}) {
        if (list->Count() == 0)
            continue;
        const int w = list->Item(0)->Picture.width(), h = list->Item(0)->Picture.height();
        // Eight frames a row, with the row count rounded up: 17 frames give (17 + 7) / 8 = 3 rows.
        TDrawSurface s(8 * (w + 2), ((list->Count() + 7) / 8) * (h + 2));
        s.Fill(qRgb(0x8a, 0xb4, 0xe0));
        for (int i = 0; i < list->Count(); ++i)
            DrawPattern(s, *list->Item(i), 0, (i % 8) * (w + 2), (i / 8) * (h + 2));
        s.Image().save(preview + "/" + file);
    }
}

// Reads the description, the slot list and the pictures, then checks how they fit together. False
// means an exception cut the reading short; a town with reported problems still gives true, so
// that it can be previewed.
bool ReadTown(const QString& path, const std::string& infoFile, TTownFile& town) {
    town.Path = path;
    TZLBArchive archive;
    try {
        archive.OpenFile(path);
        std::vector<std::string> info;
        archive.LoadStrings(info, infoFile);
        bool found = false;
        town.Name = cp1250::Decode(FindMarker(info, "name", &found));
        if (!found || town.Name.isEmpty())
            Fail(path + ": the description has no name");
        const std::optional<int> ground = ToInt(FindMarker(info, "Ground"));
        if (!ground)
            Fail(path + ": Ground is not an integer");
        // A bad Ground goes on as 0, which the range check at the end reports once more.
        town.Ground = ground.value_or(0);

        std::vector<std::string> lines;
        archive.LoadStrings(lines, "town.ini");
        // No slot count equals -1, so a missing "#" line or an unreadable number in it fails the
        // comparison after the loop.
        int declared = -1;
        for (const std::string& line : lines) {
            if (line.empty())
                continue;
            if (line[0] == '#') {
                declared = ToInt(ExtractField(line, ',', 2)).value_or(-1);
                if (!town.Slots.empty())
                    Fail(path + ": \"#\" comes after an \"@\" line");
            } else if (line[0] == '@') {
                TSlot slot;
                const auto a = ToInt(ExtractField(line, ',', 3)), b = ToInt(ExtractField(line, ',', 4));
                if (!a || !b)
                    Fail(path + ": bad \"@\" line " + QString::fromStdString(line));
                // The intact roof is the sum of two fields: 200 and 12 put it at row 212.
                slot.Roof = a.value_or(0) + b.value_or(0);
                // The slot is added even when its numbers are bad, so the count stays right and
                // the picture lines after it have a slot to go to.
                town.Slots.push_back(slot);
            } else {
                if (town.Slots.empty()) {
                    Fail(path + ": a picture before the first \"@\"");
                    continue;
                }
                const std::string member = ExtractField(line, ',', 1);
                const auto y = ToInt(ExtractField(line, ',', 2)), h = ToInt(ExtractField(line, ',', 3));
                if (!y || !h)
                    Fail(path + ": bad picture line " + QString::fromStdString(line));
                // A picture line belongs to the latest "@" line. All three lists grow together,
                // with 0 for an unreadable number, or their indices would no longer match.
                TSlot& slot = town.Slots.back();
                slot.Members.push_back(member);
                slot.Y.push_back(y.value_or(0));
                // The third field is an offset from the picture's top: a picture at row 120 with
                // offset 15 has its roof at row 135.
                slot.RoofY.push_back(y.value_or(0) + h.value_or(0));
                QImage picture;
                // An inner try, so that one unreadable picture is reported by name and the rest of
                // the town is still read.
                try {
                    LoadPictureFromArchive(picture, member, archive);
                    town.Pictures[member] = picture;
                } catch (const std::exception& e) {
                    Fail(path + ": " + QString::fromStdString(member) + ": " + e.what());
                }
            }
        }
        if (declared != int(town.Slots.size()))
            Fail(path +
                 QStringLiteral(": \"#\" says %1 slots, there are %2").arg(declared).arg(town.Slots.size()));
        // Not guarded by a try of its own: without the background the checks below have no height
        // to compare with, so the town is given up.
        LoadPictureFromArchive(town.Background, "background.bmp", archive);
    } catch (const std::exception& e) {
        Fail(path + ": " + e.what());
        return false;
    }

    // Adds up the slot widths; slots stand side by side from the left edge with no gaps.
    int x = 0;
    for (size_t i = 0; i < town.Slots.size(); ++i) {
        const TSlot& slot = town.Slots[i];
        if (slot.Members.empty() || slot.Members.size() > 11)
            Fail(path + QStringLiteral(": slot %1 has %2 pictures").arg(i + 1).arg(slot.Members.size()));
        if (slot.Members.empty())
            continue;
        // The razed stage sets the width for its slot. If that picture did not load, the width is
        // 0 and the slot adds nothing to the total.
        const auto first = town.Pictures.find(slot.Members[0]);
        const int width = first == town.Pictures.end() ? 0 : first->second.width();
        for (size_t k = 0; k < slot.Members.size(); ++k) {
            const std::string& m = slot.Members[k];
            // This test must come before the [] below, which would otherwise put an empty image
            // into the map for a missing name.
            if (!town.Pictures.count(m))
                continue;
            const QImage& picture = town.Pictures[m];
            if (picture.width() != width)
                Fail(path + ": " + QString::fromStdString(m) + " is not as wide as its slot");
            if (slot.Y[k] < 0 || slot.Y[k] + picture.height() > town.Background.height())
                Fail(path + ": " + QString::fromStdString(m) + " reaches out of the background");
            // A more damaged stage never stands higher than a less damaged one or the intact building.
            const int above = k + 1 < slot.Members.size() ? slot.RoofY[k + 1] : slot.Roof;
            // With an intact roof at 100 and stage roofs at 180 and 140 (index 0 first), 180 is
            // compared with 140 and 140 with 100, and both pass. Equal heights are allowed.
            if (slot.RoofY[k] < above)
                Fail(path + ": " + QString::fromStdString(m) + " stands higher than the stage after it");
            if (slot.RoofY[k] > town.Ground)
                Fail(path + ": " + QString::fromStdString(m) + " has its roof below the ground line");
        }
        x += width;
    }
    if (x > 800)
        Fail(path + QStringLiteral(": the slots are %1 pixels wide").arg(x));
    if (town.Background.width() != 800)
        Fail(path + ": background.bmp is not 800 pixels wide");
    if (town.Ground <= 0 || town.Ground >= town.Background.height())
        Fail(path + ": the ground line is outside the background");
    return true;
}

// The town after `hits(slot)` landings on each slot, drawn as the game draws it.
struct TColumn {
    // Where a drawn slot ended up, in screen pixels. Stage equals the slot's number of pictures
    // when it is intact and 0 when razed; Roof is the row of the roof at that stage.
    int X = 0, Width = 0, Roof = 0, Stage = 0;
};

// stageOf gets a slot's index and its number of pictures and must return a stage from 0 to that
// number, since the result is used as an index. If columns is given, one entry per slot is
// appended in slot order.
QImage DrawTown(const TTownFile& town, const QImage& panel, const std::function<int(size_t, int)>& stageOf,
                std::vector<TColumn>* columns = nullptr) {
    TDrawSurface s;
    QImage background = SurfacePicture(town.Background);
    TDrawSurface bg(background);
    int x = 0;
    for (size_t i = 0; i < town.Slots.size(); ++i) {
        const TSlot& slot = town.Slots[i];
        const int count = int(slot.Members.size());
        const int target = stageOf(i, count);
        int width = 0;
        // Each hit paints over the one before, so the stages go on in order of damage: with 4
        // pictures and target 2, picture 3 and then 2 are drawn. A target equal to the count draws
        // nothing and leaves the intact building, which is part of the background.
        for (int stage = count - 1; stage >= target; --stage) {
            const auto it = town.Pictures.find(slot.Members[size_t(stage)]);
            if (it == town.Pictures.end())
                continue;
            const QImage pic = SurfacePicture(it->second);
            width = pic.width();
            bg.Draw(x, slot.Y[size_t(stage)], pic, pic.rect(), qRgb(0, 0, 0));
        }
        // Nothing was drawn, as on an intact slot, but the width is still needed to place the
        // slots to its right.
        if (width == 0 && !slot.Members.empty() && town.Pictures.count(slot.Members[0]))
            width = town.Pictures.at(slot.Members[0]).width();
        // The intact case has to be told apart here, because RoofY has no entry at index count.
        if (columns)
            columns->push_back({x, width, target == count ? slot.Roof : slot.RoofY[size_t(target)], target});
        x += width;
    }
    s.Draw(0, 0, bg.Image(), bg.Image().rect(), qRgb(0, 0, 0));
    const QImage p = SurfacePicture(panel);
    // The panel goes directly under the background and without a transparent colour, so its black
    // pixels are drawn.
    s.Draw(0, bg.Height(), p, p.rect());
    return s.Image();
}

// A moment of play over a town: bombs falling, one shot, a blast on an intact roof and one on a
// ruin, placed by the rules the scene uses.
QImage PlayScene(const QImage& town, const TTownFile& file, const std::vector<TColumn>& columns,
                 const TSprites& sprites) {
    TDrawSurface s(town);
    // Besides having nothing to draw, the code below takes remainders by both counts, and zero
    // there would be a division by zero.
    if (sprites.Bombs.Count() == 0 || columns.empty())
        return s.Image();
    const TPictureItem& bomb = *sprites.Bombs.Item(0);
    const int bw = bomb.PatternW(), bh = bomb.PatternH();
    // Column and item numbers wrap round, so fixed numbers work for a town of any size: column 6
    // of 5 slots is column 1. The bomb is centred: in a slot at 100 that is 80 wide, a 30-pixel
    // bomb starts at 125.
    const auto bombAt = [&](size_t column, int item, int pattern, int y) {
        const TColumn& c = columns[column % columns.size()];
        const TPictureItem* picture = sprites.Bombs.Item(item % sprites.Bombs.Count());
        DrawPattern(s, *picture, pattern, c.X + c.Width / 2 - bw / 2, y);
    };
    bombAt(1, 3, 0, 40);
    bombAt(2, 40, 2, 150);
    bombAt(4, 75, 5, 260);
    bombAt(6, 20, 7, 90);
    if (const TPictureItem* shot = sprites.Small.Find("Explosion")) {
        const TColumn& c = columns[5 % columns.size()];
        // Centred on a bomb whose top would be at row 200, both across and down.
        DrawPattern(s, *shot, 3, c.X + c.Width / 2 - shot->PatternW() / 2,
                    200 + bh / 2 - shot->PatternH() / 2);
    }
    for (const TColumn& c : columns) {
        // The slot number comes from the element's address, so c must remain a reference into
        // columns; a copy would give a meaningless index. It also relies on DrawTown() having
        // added one column per slot.
        const bool intact = c.Stage == int(file.Slots[size_t(&c - columns.data())].Members.size());
        if (intact && sprites.Mid.Count() > 3) {
            const TPictureItem& m = *sprites.Mid.Item(3);
            // The blast is centred on a bomb that is itself centred on the slot: width 80, bomb 30
            // and blast 50 give -10 + 40 - 15 = 15 from the slot's left. Its top is where that
            // bomb's top would be when it touches the roof.
            DrawPattern(s, m, 0, c.X + (bw - m.PatternW()) / 2 + c.Width / 2 - bw / 2, c.Roof - bh);
            break;
        }
    }
    for (const TColumn& c : columns)
        if (c.Stage == 0 && sprites.Big.Count() > 6) {
            const TPictureItem& b = *sprites.Big.Item(6);
            // Same centring across, but on a razed slot the blast stands with its lower edge on
            // the ground line.
            DrawPattern(s, b, 0, c.X + (bw - b.PatternW()) / 2 + c.Width / 2 - bw / 2,
                        file.Ground - b.PatternH());
            break;
        }
    return s.Image();
}

} // namespace

// Exit status 0 means no problem was found, 1 that some were reported and 2 a wrong command line.
// The archives of the bomber and of its sounds and interface are read in separate try blocks, so a
// failure in one does not keep the others from being checked.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: typoria_bombercheck <program folder> [preview folder]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString preview = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!preview.isEmpty())
        QDir().mkpath(preview);

    // Declared outside the try because the town search needs them; they stay empty if the archive
    // cannot be read.
    std::string mask, infoFile, defTown;
    TSprites sprites;
    try {
        TZLBArchive bomber;
        bomber.OpenFile(program + "/bomber/bomber.zlb");
        CheckLevels(bomber);
        std::vector<std::string> config;
        bomber.LoadStrings(config, "config.ini");
        mask = FindMarker(config, "TownLibMask");
        infoFile = FindMarker(config, "TownInfoFile");
        defTown = FindMarker(config, "DefTown");
        if (mask.empty() || infoFile.empty() || defTown.empty())
            Fail("config.ini lacks TownLibMask, TownInfoFile or DefTown");
        CheckBombs(bomber, preview, sprites);
    } catch (const std::exception& e) {
        Fail(QStringLiteral("bomber.zlb: ") + e.what());
    }

    // Stays null if loading fails, and the check of the total height is then left out.
    QImage panel;
    try {
        TZLBArchive sound;
        sound.OpenFile(program + "/bomber/sound.zlb");
        // rfind() with position 0 can match only at the very start, so this tests whether the data
        // begins with "RIFF".
        for (const char* wave : {"exp0.wav", "exp1.wav", "exp2.wav", "error0.wav"})
            if (sound.Extract(wave).rfind("RIFF", 0) != 0)
                Fail(QStringLiteral("%1 is not a wave").arg(wave));
        TZLBArchive face;
        face.OpenFile(program + "/bomber/interface.zlb");
        LoadPictureFromArchive(panel, "panel.bmp", face);
        // Six faces, two buttons in three states each. The image is thrown away, as only the
        // loading is tested, and an exception ends the block at the first bad one.
        for (const char* name : {"pauza", "koniec"})
            for (const char* kind : {"zga", "zap", "zap-in"}) {
                QImage img;
                LoadPictureFromArchive(img, std::string("button-") + name + "-" + kind + ".bmp", face);
            }
    } catch (const std::exception& e) {
        Fail(QStringLiteral("bomber sounds or interface: ") + e.what());
    }

    const QString maskPath = QString::fromStdString(WinToPath(mask));
    const QDir folder(program + "/" + QFileInfo(maskPath).path());
    const QStringList found =
        folder.entryList({QFileInfo(maskPath).fileName()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (found.size() < 3)
        Fail(QStringLiteral("only %1 towns match %2").arg(found.size()).arg(maskPath));
    // DefTown is compared with bare file names, so it must carry the extension and no folder; case
    // does not matter.
    if (!found.contains(QString::fromStdString(defTown), Qt::CaseInsensitive))
        Fail(QStringLiteral("DefTown %1 is not among the towns").arg(QString::fromStdString(defTown)));
    for (const QString& file : found) {
        TTownFile town;
        if (!ReadTown(folder.filePath(file), infoFile, town))
            continue;
        if (!panel.isNull() && town.Background.height() + panel.height() != 600)
            Fail(file + ": the background and the panel do not fill 600 rows");
        std::printf("bombercheck: %s \"%s\": %zu slots\n", qPrintable(file), qPrintable(town.Name),
                    town.Slots.size());
        if (preview.isEmpty())
            continue;
        const QString base = preview + "/" + QFileInfo(file).completeBaseName();
        DrawTown(town, panel, [](size_t, int count) { return count; }).save(base + "_intact.png");
        // A fixed formula gives varied damage that is the same in each run: with 4 pictures, slots
        // 0, 1 and 2 get stages 3, 0 and 2. The remainder is by count + 1 so that the intact stage
        // can occur too.
        DrawTown(town, panel, [](size_t i, int count) {
            return int((i * 7 + 3) % size_t(count + 1));
        }).save(base + "_mixed.png");
        DrawTown(town, panel, [](size_t, int) { return 0; }).save(base + "_razed.png");
        std::vector<TColumn> columns;
        // Slots repeat as intact, razed and half destroyed, so a town with two or more slots
        // offers PlayScene() both an intact roof and a ruin for its two blasts.
        const QImage mixed = DrawTown(
            town, panel,
            [](size_t i, int count) { return i % 3 == 0 ? count : int(i % 3 == 1 ? 0 : count / 2); },
            &columns);
        PlayScene(mixed, town, columns, sprites).save(base + "_play.png");
    }
    if (Failures)
        std::fprintf(stderr, "bombercheck: %d problems\n", Failures);
    // The count itself is not returned, because many systems keep only the low 8 bits of the
    // status and 256 problems would read as success.
    return Failures ? 1 : 0;
}
