// What the program reads from its folder stays inside it: each row a place a path comes from, the
// path or link the data gives, and whether it is refused (with the message naming it) or read.
#include "BomberFixture.h"
#include "common/OptionsReg.h"
#include "exercises/ExerciseFiles.h"
#include "games/GalleryConfig.h"

#include <QTemporaryDir>
#include <functional>

using namespace bombertest;

namespace {

// The %1 in ThemeMask is the one part that varies. SetUp fills it through QByteArray::replace and
// galleryThemes through QString::arg, so the text must hold no other percent marker that arg would
// take.
const char* const kGalleryConfig = R"(<?xml version="1.0"?>
<Gallery><Params><ThemeMask Value="%1"/><TitlesFile Value="titles.txt"/><DefTheme Value="x"/>
<DefLevel Value="1"/></Params><Levels/></Gallery>)";

class ContainedPathsTest : public BomberFixture {
protected:
    // The base SetUp runs first because the steps after it build on the program folder, Dir. What
    // goes into Outside is well formed and carries recognisable values such as Obcy, Obce and
    // DBPath=/srv/elsewhere, so a row has real content to reach if its path were followed.
    void SetUp() override {
        BomberFixture::SetUp();
        ASSERT_TRUE(Outside.isValid());
        WriteArchive(Outside.filePath("t_evil.zlb"), {{"titles.txt", "#ThemeName=Obcy\r\n"}});
        WriteArchive(Outside.filePath("town_evil.zlb"),
                     {{"town.txt", "name=Obce\r\nGround=500\r\n"}, {"town.ini", kTownIni}});
        WriteFile(Outside.filePath("passwd.txt"), "root:x:0:0:root:/root:/bin/bash\n");
        WriteFile(Outside.filePath("evil.ini"), "[Options]\nDBPath=/srv/elsewhere\n");
        WriteFile(Outside.filePath("gallery.xml"),
                  QByteArray(kGalleryConfig).replace("%1", "gallery\\t_*.zlb"));
        WriteArchive(Outside.filePath("interface.zlb"), {{"messages.txt", "menu=Obce\r\n"}});
        // mkpath creates missing parents too, so gallery and courses exist for the links and files
        // the rows add later.
        for (const char* folder : {"gallery/store", "courses/texts"})
            ASSERT_TRUE(QDir(Dir.path()).mkpath(QString::fromLatin1(folder)));
    }
    // This must return void, since a failing ASSERT_TRUE leaves the function with a plain return.
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The target is given in full, while the name is relative to the program folder. QFile::link
    // does not overwrite, so each row needs a link name of its own.
    void Link(const QString& target, const char* name) {
        ASSERT_TRUE(QFile::link(target, Dir.filePath(QString::fromLatin1(name)))) << name;
    }
    // "..\" from the program folder to `name` in the outside folder.
    QString Up(const QString& name) const {
        // The path is worked out as text only, so a mask such as t_*.zlb need not name an existing
        // file. With folders /tmp/a and /tmp/b the result is ..\b\t_*.zlb.
        return QDir(Dir.path())
            .relativeFilePath(Outside.filePath(name))
            .replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    static QString Joined(const std::vector<QString>& lines) {
        QStringList l;
        for (const QString& s : lines)
            l << s;
        return l.join(QLatin1Char('\n'));
    }
    QTemporaryDir Outside;
    TGalleryConfig Gallery;
};

} // namespace

// The rows share one program folder and run in order, and the links they make stay there for later
// rows. A new row must therefore choose names and masks that do not pick up what earlier rows left
// behind.
TEST_F(ContainedPathsTest, PathsFromDataLeadingOutAreRefusedByName) {
    std::vector<std::string> themes; // the theme names the last gallery row listed
    // Returns the refusals that LoadThemes reports, one per line, and leaves the listed names in
    // themes. The names are cleared on each call, so a row sees just its own result.
    const auto galleryThemes = [&](const QString& mask) {
        Gallery.SetText(QString::fromLatin1(kGalleryConfig).arg(mask).toStdString());
        const QString refused = Joined(Gallery.LoadThemes());
        themes.clear();
        for (const TThemeItem& t : Gallery.Themes())
            themes.push_back(t.ThemeName);
        return refused;
    };
    // The mask lives in config.ini inside bomber.zlb, so the whole archive is rewritten,
    // levels.ini included, before ReloadTowns reads it. The linked row asks for TOWN_*.zlb and
    // expects town_evil.zlb to be named, so matching must ignore case.
    const auto towns = [&](const QString& mask) {
        WriteArchive(Dir.filePath("bomber/bomber.zlb"),
                     {{"levels.ini", LevelsIni()},
                      {"config.ini", "TownLibMask=" + mask.toStdString() + "\r\nTownInfoFile=town.txt\r\n"}});
        return Joined(Data.ReloadTowns());
    };
    // An archive that opens gives an empty string. Only EZLBError becomes text; another exception
    // type would escape and fail the test.
    const auto opensArchive = [](const QString& name) -> QString {
        try {
            TZLBArchive archive;
            archive.SetArchiveName(ProgramFolderPath(name));
            archive.Open();
            return QString();
        } catch (const EZLBError& e) {
            return e.Report();
        }
    };
    // Arrange and Attempt are stored and run later in the loop, whereas Named is computed while
    // the table is built. The lambdas capture locals by reference, so the table must not outlive
    // this function.
    const struct {
        const char* From;
        std::function<void()> Arrange;
        std::function<QString()> Attempt; // the refusal, or empty when read
        QString Named;                    // what the refusal names; empty: allowed
    } cases[] = {
        {"gallery ThemeMask with ..\\", [] {}, [&] { return galleryThemes(Up("t_*.zlb")); }, Up("t_*.zlb")},
        {"gallery theme linked out", [&] { Link(Outside.filePath("t_evil.zlb"), "gallery/t_evil.zlb"); },
         [&] { return galleryThemes("gallery\\t_*.zlb"); }, Dir.filePath("gallery/t_evil.zlb")},
        {"gallery theme linked inside",
         [&] {
             // The real archive sits in gallery/store under a name the mask does not match, so the
             // theme Nasz can only be listed through the link.
             WriteArchive(Dir.filePath("gallery/store/t_real.zlb"), {{"titles.txt", "#ThemeName=Nasz\r\n"}});
             Link(Dir.filePath("gallery/store/t_real.zlb"), "gallery/t_ours.zlb");
         },
         [&] {
             // The narrow mask matches t_ours.zlb but not the t_evil.zlb link left by the row
             // before, whose refusal would otherwise appear here.
             const QString refused = galleryThemes("gallery\\t_o*.zlb");
             // An empty refusal alone would not prove the theme was read, so a wrong list returns
             // text, which fails a row that expects none.
             return themes == std::vector<std::string>{"Nasz"} ? refused : QStringLiteral("not listed");
         },
         QString()},
        {"gallery.xml linked out", [&] { Link(Outside.filePath("gallery.xml"), "gallery/gallery.xml"); },
         [this] {
             try {
                 Gallery.Load();
                 return QString();
             } catch (const std::exception& e) {
                 return QString::fromUtf8(e.what());
             }
         },
         Dir.filePath("gallery/gallery.xml")},
        {"bomber TownLibMask with ..\\", [] {}, [&] { return towns(Up("town_*.zlb")); }, Up("town_*.zlb")},
        {"bomber town linked out", [&] { Link(Outside.filePath("town_evil.zlb"), "bomber/town_evil.zlb"); },
         [&] { return towns("bomber\\TOWN_*.zlb"); }, Dir.filePath("bomber/town_evil.zlb")},
        {"interface.zlb linked out", [&] { Link(Outside.filePath("interface.zlb"), "interface.zlb"); },
         [&] { return opensArchive(QStringLiteral("interface.zlb")); }, Dir.filePath("interface.zlb")},
        {"an archive named with ..\\", [] {}, [&] { return opensArchive(Up("interface.zlb")); },
         ProgramFolderPath(Up("interface.zlb"))},
        {"the bomber's own archive", [] {},
         [&] { return opensArchive(QStringLiteral("bomber\\interface.zlb")); }, QString()},
        {"exercise folder with a link out",
         [&] {
             // A readable exercise lies beside the link to show that one refused file does not
             // cost the others.
             WriteFile(Dir.filePath("courses/texts/mt_01.txt"), "#title=Nasz\nabc\n");
             Link(Outside.filePath("passwd.txt"), "courses/texts/mt_02.txt");
         },
         [] {
             // Declared outside the try so that the entries gathered before the exception can
             // still be checked in the handler.
             std::vector<TItem> list;
             try {
                 ListExerciseFolder(QString::fromLatin1(kTextsMask), list);
             } catch (const EExerciseFileError& e) {
                 return list.size() == 1 && list[0].Title == "Nasz" ? QString::fromUtf8(e.what())
                                                                    : QStringLiteral("others lost");
             }
             // Without an exception the result is empty, and the row fails because it expects the
             // path to be named.
             return QString();
         },
         Dir.filePath("courses/texts/mt_02.txt")},
        {"typoria.ini linked out", [&] { Link(Outside.filePath("evil.ini"), "typoria.ini"); },
         [&] {
             QStringList told;
             TPrgReg settings(ProgramFolderPath(QStringLiteral("typoria.ini")));
             // Set before the first read so that messages from both the read and the write are
             // collected.
             settings.SetNotifier([&told](const QString& m) { told << m; });
             // Getting the default "-" back shows that /srv/elsewhere was not taken from the
             // linked file.
             const QString read =
                 settings.ReadString(QStringLiteral("Options"), QStringLiteral("DBPath"), "-");
             const bool written =
                 settings.WriteString(QStringLiteral("Options"), QStringLiteral("DBPath"), "x");
             // The outside file is read directly, after the write attempt, to see that its bytes
             // are unchanged. If it cannot be opened, readAll gives nothing and the comparison
             // fails.
             QFile f(Outside.filePath("evil.ini"));
             f.open(QIODevice::ReadOnly);
             const bool untouched = f.readAll() == "[Options]\nDBPath=/srv/elsewhere\n";
             return read == "-" && !written && untouched ? told.join('\n')
                                                         : QStringLiteral("read or written");
         },
         Dir.filePath("typoria.ini")},
    };
    for (const auto& c : cases) {
        // Adds the row's name to each failure, since the checks below are shared and do not stop
        // the loop.
        SCOPED_TRACE(c.From);
        c.Arrange();
        const QString refusal = c.Attempt();
        // Allowed rows must report nothing at all, so they skip the checks on the message's
        // wording.
        if (c.Named.isEmpty()) {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        // The message table's own words, with the path as the data gave it.
        EXPECT_TRUE(refusal.contains(PathOutsideMessage(c.Named))) << refusal.toStdString();
        // The path and the fixed words are also checked apart from PathOutsideMessage, because the
        // comparison above would still pass if that function itself dropped either of them.
        EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(c.Named))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("poza folder programu"))) << refusal.toStdString();
    }
}
