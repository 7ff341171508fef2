// Scenario files: the grammar, the numbers, damaged and hostile files, the archive readers, the
// position rules, and the two courses the program ships.
#include "CourseFixture.h"
#include "common/ProgramFolder.h"
#include "common/TextFile.h"
#include "common/TextUtils.h"
#include "course/CourseProgress.h"
#include "course/Scenario.h"
#include "resources/ZLIBArchive.h"
#include "support/FuzzReplay.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace coursetest;

namespace {

TEST(ScenarioParse, ExampleCourseOfTheDesign) {
    const TScenarioParse p =
        ParseScenario({"#TITLE=Course one", "@1~First steps", "1~Read me~HTML|courses\\intro.htm",
                       "2~Type it~ExFix|courses\\full\\l_01.txt", "3~Words~ExWords|100|asdfjkl;|fj"});
    ASSERT_TRUE(p.Ok);
    EXPECT_EQ(p.Course.Title, "Course one");
    ASSERT_EQ(p.Course.Lessons.size(), 1u);
    const TLesson& l = p.Course.Lessons[0];
    EXPECT_EQ(l.Number, 1);
    EXPECT_EQ(l.Name, "First steps");
    ASSERT_EQ(l.Exercises.size(), 3u);
    EXPECT_EQ(l.Exercises[0].Type, "HTML");
    EXPECT_EQ(l.Exercises[0].Param(2), "courses\\intro.htm");
    EXPECT_EQ(l.Exercises[1].Type, "ExFix");
    EXPECT_EQ(l.Exercises[1].Param(2), "courses\\full\\l_01.txt");
    const TExercise& words = l.Exercises[2];
    EXPECT_EQ(words.Type, "ExWords");
    EXPECT_EQ(words.Number, 3);
    EXPECT_EQ(words.Name, "Words");
    EXPECT_EQ(words.Parameters, "ExWords|100|asdfjkl;|fj");
    EXPECT_EQ(words.Param(2), "100");
    EXPECT_EQ(words.Param(3), "asdfjkl;");
    EXPECT_EQ(words.Param(4), "fj");
    EXPECT_EQ(words.Param(5), "");
}

// One line after "@1~L" (or alone when it is a lesson line): what it becomes.
struct LineCase {
    const char* Line;
    bool Ok;          // the parse goes through
    int Lessons;      // lessons in the course
    int Exercises;    // exercises in the last lesson
    int Number;       // number of the last lesson or exercise read from the line
    const char* Type; // type of the exercise read from the line
    const char* Params;
};

TEST(ScenarioParse, LineKindsFieldsAndNumbers) {
    // A line needs a valid number but not a third field: "4~Name" is accepted with an empty type.
    // In "5~A~Bomber|asdf|df|2~extra" the parameters end at the next "~", so "extra" is dropped.
    // The type keeps its case, a blank before the number is allowed, and 2147483648 is refused as
    // one more than a 32-bit int can hold.
    const LineCase cases[] = {
        {"// comment", true, 1, 0, 0, "", ""},
        {"#anything", true, 1, 0, 0, "", ""},
        {"", true, 1, 0, 0, "", ""},
        {"@12~X", true, 2, 0, 12, "", ""},
        {"@~X", false, 1, 0, 0, "", ""},
        {"@", false, 1, 0, 0, "", ""},
        {"@1x~X", false, 1, 0, 0, "", ""},
        {"4~Name", true, 1, 1, 4, "", ""},
        {"5~A~Bomber|asdf|df|2~extra", true, 1, 1, 5, "Bomber", "Bomber|asdf|df|2"},
        {"6~Cert~Certificate|help\\c.htm", true, 1, 1, 6, "Certificate", "Certificate|help\\c.htm"},
        {"7~lower~exfix|x.txt", true, 1, 1, 7, "exfix", "exfix|x.txt"},
        {" 8~blank first~HTML|a.htm", true, 1, 1, 8, "HTML", "HTML|a.htm"},
        {"-1~negative~HTML|a.htm", true, 1, 1, -1, "HTML", "HTML|a.htm"},
        {"x~Name~HTML|a.htm", false, 1, 0, 0, "", ""},
        {"~~~", false, 1, 0, 0, "", ""},
        {"2147483648~too big~HTML|a.htm", false, 1, 0, 0, "", ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.Line);
        // "@1~L" comes first so that an exercise line has a lesson to join. A lesson line then
        // makes the course two lessons long.
        const TScenarioParse p = ParseScenario({"@1~L", c.Line});
        EXPECT_EQ(p.Ok, c.Ok);
        ASSERT_EQ(int(p.Course.Lessons.size()), c.Lessons);
        const TLesson& last = p.Course.Lessons.back();
        ASSERT_EQ(int(last.Exercises.size()), c.Exercises);
        if (!c.Ok) {
            EXPECT_EQ(p.ErrorLine, 2);
            continue;
        }
        // The counts tell what kind of line was read: a second lesson means a lesson line, and one
        // exercise means an exercise line. Comments and empty lines leave 1 and 0, and there is no
        // number to check.
        if (c.Lessons == 2) {
            EXPECT_EQ(last.Number, c.Number);
        }
        if (c.Exercises == 1) {
            EXPECT_EQ(last.Exercises[0].Number, c.Number);
            EXPECT_EQ(last.Exercises[0].Type, c.Type);
            EXPECT_EQ(last.Exercises[0].Parameters, c.Params);
        }
    }
}

TEST(ScenarioParse, LessonNumberTakesAtMostTenDigits) {
    // "@1234567890123~X": the characters 2 to 11 are "1234567890".
    TScenarioParse p = ParseScenario({"@1234567890123~X"});
    ASSERT_TRUE(p.Ok);
    EXPECT_EQ(p.Course.Lessons[0].Number, 1234567890);
    // Ten nines do not fit an integer: a conversion error, not a wrapped number.
    p = ParseScenario({"@99999999999~X"});
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.ErrorField, "@99999999999");
}

TEST(ScenarioParse, ExercisesBeforeTheFirstLessonAreIgnoredAndAnErrorKeepsWhatCameBefore) {
    const TScenarioParse p = ParseScenario({"1~Orphan~HTML|a.htm", "@1~One", "1~A~HTML|a.htm", "@2~Two",
                                            "1~B~ExFix|b.txt", "zz~Bad~HTML|c.htm", "@3~Three"});
    EXPECT_FALSE(p.Ok);
    EXPECT_EQ(p.ErrorLine, 6);
    EXPECT_EQ(p.ErrorField, "zz");
    ASSERT_EQ(p.Course.Lessons.size(), 2u);
    EXPECT_EQ(p.Course.Lessons[0].Exercises.size(), 1u);
    EXPECT_EQ(p.Course.Lessons[1].Exercises.size(), 1u);
}

TEST(ScenarioParse, HostileBytesNeverCrash) {
    std::vector<std::string> lines;
    std::string junk;
    // 131 is odd, so each run of 256 steps yields every byte value once, including NUL, CR, LF and
    // "~".
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 131 + 7) & 0xFF);
    lines.push_back("@1~" + junk);
    lines.push_back(std::string(100000, '~'));
    lines.push_back("1~" + std::string(70000, 'x') + "~" + std::string(70000, '|'));
    lines.push_back("@" + std::string(10, '0') + "~zero");
    const TScenarioParse p = ParseScenario(lines);
    EXPECT_FALSE(p.Ok); // the line of "~" has an empty number
    ASSERT_EQ(p.Course.Lessons.size(), 1u);
    // The first "~" in the junk is at index 253 and a NUL comes earlier, at 211. The name must
    // therefore be cut by length and not at the NUL.
    EXPECT_EQ(p.Course.Lessons[0].Name, junk.substr(0, junk.find('~')));
}

} // namespace

TYPORIA_FUZZ_ENTRY(ScenarioFuzzInput);

namespace {

TEST(ScenarioParse, InputsKeptFromFuzzingKeepTheParsersRules) {
    ReplayFuzzCorpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_SCENARIO), ScenarioFuzzInput);
}

TEST(ScenarioMembers, NamesAndCourseNumbers) {
    // The number is padded to two digits, and reading it back ignores the case of the member name.
    // A non-digit in the number's place or a name that is too short gives false.
    EXPECT_EQ(ScenarioMemberName(3), "INDEX_03.SCN");
    EXPECT_EQ(ScenarioMemberName(12), "INDEX_12.SCN");
    int n = 0;
    EXPECT_TRUE(ScenarioCourseNumber("INDEX_03.SCN", n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(ScenarioCourseNumber("index_12.scn", n));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(ScenarioCourseNumber("INDEX_X1.SCN", n));
    EXPECT_FALSE(ScenarioCourseNumber("INDEX_", n));
    EXPECT_FALSE(ScenarioCourseNumber("", n));
}

class ScenarioArchive : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QTemporaryDir Dir;
};

TEST_F(ScenarioArchive, ListsMembersSortedWithTitlesAndNotes) {
    // The members are written out of order and in mixed case. A plain byte comparison would put
    // "index_01.scn" last, since small letters sort after capitals, so finding it first shows that
    // sorting ignores case.
    const QString path = WriteScenarioArchive(
        Dir.path(), {{"INDEX_02.SCN", Lines({"#TITLE=" + Cp("Drugi kurs"), "#NOTE=help\\two.htm"})},
                     {"index_01.scn", Lines({"#title=Pierwszy", "@1~L"})},
                     {"INDEX_03.SCN", Lines({"// no title", "#NOTE=help\\three.htm"})}});
    const std::vector<TScenarioEntry> list = ListScenarios(path);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Member, "index_01.scn");
    EXPECT_EQ(list[0].Title, "Pierwszy");
    EXPECT_EQ(list[1].Title, Cp("Drugi kurs"));
    EXPECT_EQ(list[1].Note, "help\\two.htm");
    EXPECT_EQ(list[2].Title, "INDEX_03.SCN"); // no "#TITLE": listed under its member name
    EXPECT_EQ(list[2].Note, "help\\three.htm");

    const TScenarioHeader h = ReadScenarioHeader("INDEX_02.SCN", path);
    EXPECT_TRUE(h.Ok);
    EXPECT_EQ(h.Title, Cp("Drugi kurs"));
    // Reading a header reports a missing member or archive through Ok and does not throw, unlike
    // ListScenarios and LoadScenarioFile, which throw when the archive is missing.
    EXPECT_FALSE(ReadScenarioHeader("INDEX_09.SCN", path).Ok);
    EXPECT_FALSE(ReadScenarioHeader("INDEX_01.SCN", Dir.filePath("none.zlb")).Ok);
}

TEST_F(ScenarioArchive, MissingMemberGivesAnEmptyCourseAndAMissingArchiveAnError) {
    const QString path = WriteScenarioArchive(Dir.path(), {{"INDEX_01.SCN", Lines({"@1~L", "1~A~HTML|a"})}});
    EXPECT_EQ(LoadScenarioFile(1, path).Course.Lessons.size(), 1u);
    // A missing member is not an error: the parse is Ok and the course is empty, so callers have
    // to check for lessons before using the first one.
    const TScenarioParse missing = LoadScenarioFile(2, path);
    EXPECT_TRUE(missing.Ok);
    EXPECT_TRUE(missing.Course.Lessons.empty());
    EXPECT_THROW(LoadScenarioFile(1, Dir.filePath("none.zlb")), EZLBError);
    EXPECT_THROW(ListScenarios(Dir.filePath("none.zlb")), EZLBError);

    QFile damaged(Dir.filePath("damaged.zlb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // One hundred bytes of "x" are a file that opens but is no archive. It must end in the same
    // exception as a missing one.
    damaged.write(QByteArray(100, 'x'));
    damaged.close();
    EXPECT_THROW(LoadScenarioFile(1, damaged.fileName()), EZLBError);
    EXPECT_FALSE(ReadScenarioHeader("INDEX_01.SCN", damaged.fileName()).Ok);
}

// Builds a course from exercise counts alone, so {2, 3, 4} gives lessons 1 to 3. The exercises are
// left at their defaults, because the position rules tested with it need only how many there are.
TCourse CourseOf(std::vector<int> exercisesPerLesson) {
    TCourse c;
    for (size_t i = 0; i < exercisesPerLesson.size(); ++i) {
        TLesson l;
        l.Number = int(i) + 1;
        l.Exercises.resize(size_t(exercisesPerLesson[i]));
        c.Lessons.push_back(l);
    }
    return c;
}

TEST(CourseProgress, AdvanceAndCertificateGate) {
    const TCourse course = CourseOf({2, 3, 4});
    struct Case {
        TCoursePos At;
        TCoursePos Next;
        bool Complete;
    } cases[] = {
        {{1, 1}, {1, 2}, false}, {{1, 2}, {2, 1}, false}, {{2, 3}, {3, 1}, false},
        {{3, 3}, {3, 4}, false}, {{3, 4}, {3, 4}, true},  {{9, 1}, {9, 1}, true},
    };
    for (const Case& c : cases) {
        const TAdvance a = NextCoursePosition(course, c.At);
        EXPECT_EQ(a.Next, c.Next) << c.At.Lesson << "/" << c.At.Exercise;
        EXPECT_EQ(a.Complete, c.Complete) << c.At.Lesson << "/" << c.At.Exercise;
    }
    // The certificate of lesson 3, exercise 4.
    EXPECT_FALSE(CertificateReached({3, 3}, 3, 4));
    // The lesson is compared before the exercise: (2, 9) has not reached (3, 4) although 9 is more
    // than 4, while (4, 1) has passed it.
    EXPECT_FALSE(CertificateReached({2, 9}, 3, 4));
    EXPECT_TRUE(CertificateReached({3, 4}, 3, 4));
    EXPECT_TRUE(CertificateReached({4, 1}, 3, 4));
    EXPECT_TRUE(PositionInCourse(course, {2, 3}));
    EXPECT_FALSE(PositionInCourse(course, {2, 4}));
    EXPECT_FALSE(PositionInCourse(course, {0, 1}));
    EXPECT_FALSE(PositionInCourse(course, {4, 1}));
}

// The courses the program ships: well formed, and every page, text and template they name exists.
TEST(ShippedCourses, ParseAndNameOnlyFilesThatExist) {
    // The shipped files are found through an environment variable, so the test fails at once when
    // it is not set.
    const QString program = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
    ASSERT_FALSE(program.isEmpty());
    // The notes, pages and texts named in the scenarios are relative paths, resolved against this
    // folder.
    SetProgramFolder(program);
    const QString archive = program + QStringLiteral("/scenario.zlb");
    const std::vector<TScenarioEntry> list = ListScenarios(archive);
    ASSERT_GE(list.size(), 2u);
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].Member);
        int number = 0;
        ASSERT_TRUE(ScenarioCourseNumber(list[i].Member, number));
        // The list is sorted by member name, so entry i must be course i + 1. A gap in the
        // numbering would shift every entry after it.
        EXPECT_EQ(number, int(i) + 1); // numbered from 1 without gaps
        // A scenario without "#TITLE" is listed under its member name, so a title equal to the
        // member means that the title is missing.
        EXPECT_NE(list[i].Title, list[i].Member);
        EXPECT_TRUE(QFileInfo(ProgramFolderPath(cp1250::Decode(list[i].Note))).isFile());
        const TScenarioParse p = LoadScenarioFile(number, archive);
        ASSERT_TRUE(p.Ok) << p.ErrorLine;
        if (number == 1) {
            EXPECT_GE(p.Course.Lessons.size(), 20u);
        }
        // This stops the test before back() is called on an empty list.
        ASSERT_FALSE(p.Course.Lessons.empty());
        EXPECT_EQ(p.Course.Lessons.back().Exercises.back().Type, "Certificate");
        std::set<std::string> types;
        for (size_t l = 0; l < p.Course.Lessons.size(); ++l) {
            const TLesson& lesson = p.Course.Lessons[l];
            EXPECT_EQ(lesson.Number, int(l) + 1);
            EXPECT_FALSE(lesson.Exercises.empty());
            for (const TExercise& ex : lesson.Exercises) {
                // A failure inside the loop then names the exercise and its parameters as well as
                // the archive member.
                SCOPED_TRACE(ex.Name + "~" + ex.Parameters);
                types.insert(ex.Type);
                EXPECT_LE(ex.Name.size(), 40u); // stored whole in the exercise table
                if (ex.Type == "HTML" || ex.Type == "ExFix" || ex.Type == "Certificate") {
                    // Scenario text is held as cp1250 bytes, so the file name is decoded before it
                    // is used as a path.
                    const QString file = ProgramFolderPath(cp1250::Decode(ex.Param(2)));
                    std::vector<std::string> lines;
                    // Reading the file with the size limit checks more than its existence: one
                    // that cannot be read or is too large fails here too.
                    EXPECT_EQ(ReadTextLines(file, kShippedTextMaxBytes, lines), TTextStatus::Ok);
                } else if (ex.Type == "ExWords" || ex.Type == "ExRandom") {
                    int count = 0;
                    // For these types Param(2) is a count of at least 30 and Param(3) a set of
                    // characters that may not contain a blank. ExRandom needs Param(4) as well.
                    EXPECT_TRUE(ParseScenarioInteger(ex.Param(2), count));
                    EXPECT_GE(count, 30);
                    EXPECT_EQ(ex.Param(3).find(' '), std::string::npos);
                    if (ex.Type == "ExRandom") {
                        EXPECT_FALSE(ex.Param(4).empty());
                    }
                } else if (ex.Type == "Gallery") {
                    // A level of the shipped gallery.xml (five of them), counted from 1.
                    int level = 0;
                    EXPECT_TRUE(ParseScenarioInteger(ex.Param(4), level));
                    EXPECT_GE(level, 1);
                    EXPECT_LE(level, 5);
                } else if (ex.Type == "Bomber") {
                    // A row of the bomber's difficulty table (three of them).
                    int level = 0;
                    EXPECT_TRUE(ParseScenarioInteger(ex.Param(4), level));
                    EXPECT_GE(level, 1);
                    EXPECT_LE(level, 3);
                } else {
                    ADD_FAILURE() << "unexpected type " << ex.Type;
                }
            }
        }
        // Comparing the whole set also fails when a course leaves out one of the seven types, so
        // each shipped course has to use them all.
        EXPECT_EQ(types, (std::set<std::string>{"HTML", "ExFix", "ExWords", "ExRandom", "Gallery", "Bomber",
                                                "Certificate"}));
    }
    // The program folder is global, so it is cleared for the tests that run after this one.
    SetProgramFolder(QString());
}

} // namespace
