// The statistics window's figures without a window: chart paging, axis labels and marks, the
// summary's time, the progress series, the heat map's colours and the class report's CSV.
#include "common/Cp1250.h"
#include "stats/ChartModule.h"
#include "stats/StatFigures.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace statfig;

// Rows pair a bar count and a requested page with the expected paging. Sixteen bars give two
// pages, and page 2 starts at index 15 with one bar. No bars at all still count as one page, whose
// slice is empty.
TEST(StatFigures, PagesOfFifteenBarsAndTheButtonsStates) {
    struct Case {
        int Points, Page, Pages, First, Count;
        bool Left, Right;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 0, false, false},  {1, 1, 1, 0, 1, false, false},  {15, 1, 1, 0, 15, false, false},
        {16, 2, 2, 15, 1, true, false}, {20, 1, 2, 0, 15, false, true}, {20, 2, 2, 15, 5, true, false},
        {45, 2, 3, 15, 15, true, true}, {20, 7, 2, 15, 5, true, false}, // a page beyond the last: the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Points << " bars, page " << c.Page);
        EXPECT_EQ(PageCount(c.Points), c.Pages);
        const TPageSlice s = PageSlice(c.Points, c.Page);
        EXPECT_EQ(s.First, c.First);
        EXPECT_EQ(s.Count, c.Count);
        // PageSlice gets the raw page and must itself fall back to the last one, while the button
        // checks get a page already limited here: page 7 of 2 becomes 2, so left is enabled and
        // right is not.
        const int shown = std::min(c.Page, c.Pages);
        EXPECT_EQ(LeftEnabled(shown), c.Left);
        EXPECT_EQ(RightEnabled(shown, c.Pages), c.Right);
    }
}

// The axis value arrives as text holding a decimal character code, which the label function must
// parse, round and decode.
TEST(StatFigures, AxisLabelsNameEnterAndSpaceAndShowOtherCharacters) {
    // Without a message table the texts are their keys.
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("32")), QStringLiteral("Space"));
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("13")), QStringLiteral("Enter"));
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("182")), QString::fromUtf8("¶"));
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("97")), QStringLiteral("a"));
    // Code 185 tells the code pages apart: in cp1250 it is this Polish letter, in Latin-1 a
    // superscript one.
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("185")), QString::fromUtf8("ą"));   // cp1250
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("31.6")), QStringLiteral("Space")); // rounded
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("x1")), QStringLiteral("x1"));      // not a number: as it is
    // The number parses, but lies above 255, the highest code of a single-byte code page, so the
    // text comes back unchanged.
    EXPECT_EQ(KeyAxisLabel(QStringLiteral("300")), QStringLiteral("300"));    // no character
}

// One form whatever the default locale: no thousands groups, rounded half away from zero.
TEST(StatFigures, MarksAreWholeNumbersWithoutGroups) {
    // A default-constructed QLocale takes the current default, which the loop then overwrites. The
    // checks in the loop are EXPECTs, so a failed one still reaches the restore at the end and
    // later tests keep their locale.
    const QLocale saved;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_EQ(ValueMark(1234.6), QStringLiteral("1235"));
        EXPECT_EQ(ValueMark(99.5), QStringLiteral("100"));
        EXPECT_EQ(ValueMark(0.4), QStringLiteral("0"));
        // Rounding -0.4 can leave a negative zero, so the mark must come out without a minus sign.
        EXPECT_EQ(ValueMark(-0.4), QStringLiteral("0"));
        EXPECT_EQ(ValueMark(-1234567), QStringLiteral("-1234567"));
    }
    QLocale::setDefault(saved);
}

// 3725 s is 1 x 3600 + 2 x 60 + 5. The fractional 3724.6 must round to the same total before it is
// split; cutting it off would show 04 seconds.
TEST(StatFigures, TotalTimeIsHoursMinutesSeconds) {
    EXPECT_EQ(TotalTime(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(TotalTime(3724.6), QStringLiteral("01:02:05"));
    EXPECT_EQ(TotalTime(0), QStringLiteral("00:00:00"));
}

TEST(StatFigures, ProgressSpreadsADaysExercisesAndAveragesTheLastOnes) {
    const QDate d1(2026, 3, 2), d2(2026, 3, 5);
    const std::vector<TPracticePoint> history{
        {1, d1, 100, 90}, {2, d1, 120, 80}, {3, QDate(), 999, 0}, {4, d1, 140, 100}, {5, d2, 200, 70}};
    // The second argument is the averaging window: a value is averaged with at most one before it.
    const TProgress p = BuildProgress(history, 2);
    ASSERT_EQ(p.X.size(), 4u); // the row without a date is left out
    const double day = 86400000.0;
    // Days start at local midnight, so the expected positions hold in whatever time zone the test
    // runs.
    const double start1 = double(QDateTime(d1, QTime(0, 0)).toMSecsSinceEpoch());
    const double start2 = double(QDateTime(d2, QTime(0, 0)).toMSecsSinceEpoch());
    // Practices 1, 2 and 4 are one run of day 1 split by the dateless row: two runs of that day.
    EXPECT_DOUBLE_EQ(p.X[0], start1 + 0.25 * day);
    // Exercise i of n in a run, counted from 0, sits at (i + 0.5) / n of the day: two give 0.25
    // and 0.75, a lone one 0.5. X therefore steps back from 0.75 to 0.5 where the second run of
    // the same day begins.
    EXPECT_DOUBLE_EQ(p.X[1], start1 + 0.75 * day);
    EXPECT_DOUBLE_EQ(p.X[2], start1 + 0.5 * day);
    EXPECT_DOUBLE_EQ(p.X[3], start2 + 0.5 * day);
    EXPECT_EQ(p.Cpm, (std::vector<double>{100, 120, 140, 200}));
    // With a window of 2: 100 alone, then (100 + 120) / 2 = 110, (120 + 140) / 2 = 130 and (140 +
    // 200) / 2 = 170. The dateless 999 enters none of them.
    EXPECT_EQ(p.CpmAverage, (std::vector<double>{100, 110, 130, 170}));
    EXPECT_EQ(p.AccuracyAverage, (std::vector<double>{90, 85, 90, 85}));
    EXPECT_TRUE(BuildProgress({}).Empty());
}

// The axis runs from midnight of the first day to the midnight after the last, split into one
// interval a day but at most five. A span of 5 covers six days, so its steps are 28.8 hours and
// still land on different dates.
TEST(StatFigures, ProgressTimeAxisNeverGivesTwoTicksOneDate) {
    const QDateTime morning(QDate(2027, 1, 3), QTime(9, 30));
    const struct {
        int Days; // from the first exercise's day to the last one's
        int Intervals;
    } cases[] = {{0, 1}, {1, 2}, {4, 5}, {5, 5}, {6, 5}, {40, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Days);
        // The last exercise is an hour later in the day than the first, so even the 0-day case has
        // two different times within one date.
        const TDayAxis axis = DayAxis(double(morning.toMSecsSinceEpoch()),
                                      double(morning.addDays(c.Days).addSecs(3600).toMSecsSinceEpoch()), 5);
        EXPECT_EQ(axis.First, QDateTime(QDate(2027, 1, 3), QTime(0, 0)));
        EXPECT_EQ(axis.Last, QDateTime(QDate(2027, 1, 4).addDays(c.Days), QTime(0, 0)));
        EXPECT_EQ(axis.Intervals, c.Intervals);
        QStringList labels;
        // Ticks are recomputed as evenly spaced points with both ends included, hence one label
        // more than there are intervals.
        for (int i = 0; i <= axis.Intervals; ++i)
            labels << axis.First.addMSecs(axis.First.msecsTo(axis.Last) * i / axis.Intervals)
                          .toString(QString::fromLatin1(kDayAxisFormat));
        // removeDuplicates returns how many entries it removed, so 0 means that all labels differ.
        EXPECT_EQ(labels.removeDuplicates(), 0) << labels.join(u' ').toStdString();
    }
}

TEST(StatFigures, HeatMapColourOfAKeyFromAKnownProfile) {
    // Key 0 types "a" and "A", key 1 types "s"; "d" has no key; "f" was typed once only.
    std::vector<int> firstKey(256, -1);
    // The table is indexed by character code and holds the key's index; -1 marks a character
    // without a key.
    firstKey['a'] = 0;
    firstKey['A'] = 0;
    firstKey['s'] = 1;
    firstKey['f'] = 2;
    // Fields are character code, keystrokes, speed and accuracy in percent. The order of the rows
    // does not follow the key indices.
    const std::vector<TKeyFigures> profile{
        {'A', 30, 200, 100}, {'a', 10, 100, 90}, {'d', 50, 10, 10}, {'f', 1, 10, 0}, {'s', 20, 300, 80}};

    const auto speed = KeyHeat(3, firstKey, profile, THeatMode::Speed);
    ASSERT_EQ(speed.size(), 3u);
    EXPECT_TRUE(speed[0].HasData);
    EXPECT_DOUBLE_EQ(speed[0].Value, (100.0 * 10 + 200.0 * 30) / 40); // 175, weighted by keystrokes
    EXPECT_DOUBLE_EQ(speed[1].Value, 300);
    EXPECT_FALSE(speed[2].HasData); // one keystroke is no figure
    // Only keys with data set the scale: the single keystroke at speed 10 must not pull the low
    // end below 175.
    const THeatScale s = HeatScale(speed, THeatMode::Speed);
    EXPECT_DOUBLE_EQ(s.Low, 175);
    EXPECT_DOUBLE_EQ(s.High, 300);
    // The slowest key is red, the fastest green.
    EXPECT_EQ(HeatColour(HeatBadness(speed[0].Value, s, THeatMode::Speed)), 0x96d62f2fu);
    // Badness runs opposite ways in the two modes: the highest speed gets the good end here, while
    // the highest error rate below gets the bad one.
    EXPECT_EQ(HeatColour(HeatBadness(speed[1].Value, s, THeatMode::Speed)), 0x962ea043u);

    const auto errors = KeyHeat(3, firstKey, profile, THeatMode::Errors);
    EXPECT_DOUBLE_EQ(errors[0].Value, 2.5); // (10 % x 10 + 0 % x 30) / 40
    EXPECT_DOUBLE_EQ(errors[1].Value, 20);
    const THeatScale e = HeatScale(errors, THeatMode::Errors);
    // The error scale starts at 0, not at the lowest key's 2.5, which makes that key's badness 2.5
    // / 20 = 0.125.
    EXPECT_DOUBLE_EQ(e.Low, 0);
    EXPECT_DOUBLE_EQ(e.High, 20);
    EXPECT_DOUBLE_EQ(HeatBadness(errors[0].Value, e, THeatMode::Errors), 0.125);
    EXPECT_EQ(HeatColour(HeatBadness(errors[1].Value, e, THeatMode::Errors)), 0x96d62f2fu);
    // Half-way is yellow; few errors everywhere stay on the green side of a 5 % scale.
    EXPECT_EQ(HeatColour(0.5), 0x96f2c11bu);
    // Without the minimum, a key with 1 % errors would be the top of its own scale and show as the
    // worst.
    EXPECT_DOUBLE_EQ(HeatScale({{true, 1.0, 5}}, THeatMode::Errors).High, kMinErrorScale);
    // All keys equally fast: nothing is worse than another.
    EXPECT_DOUBLE_EQ(HeatBadness(80, {80, 80}, THeatMode::Speed), 0);
}

TEST(StatFigures, WeakestKeysLeaveOutEnterSpaceAndSingleKeystrokes) {
    const std::vector<TKeyFigures> profile{{13, 40, 50, 10},   {32, 90, 60, 20},   {'a', 10, 200, 95},
                                           {'b', 10, 150, 80}, {'c', 10, 120, 80}, {'d', 1, 10, 0},
                                           {'e', 10, 300, 99}, {'f', 10, 90, 99},  {'g', 10, 100, 100}};
    const auto weakest = WeakestKeys(profile);
    // Six keys qualify and five are returned; "g" with 100 % accuracy is the one dropped.
    ASSERT_EQ(weakest.size(), 5u);
    std::string keys;
    for (const auto& k : weakest)
        keys += char(k.Key);
    // Equal accuracy puts the slower key first: "c" (120) before "b" (150) at 80 %, and "f" (90)
    // before "e" (300) at 99 %.
    EXPECT_EQ(keys, "cbafe"); // by accuracy, then speed
}

namespace {
// Fields not set here, such as ID_LESSON and COUNT, come out as the empty columns in the expected
// CSV lines.
TRecord Practice(int id, int student, const QDate& day, double cpm, const QString& desc) {
    TRecord r(Schema::Practice());
    r.SetInteger("ID_PRACTICE", id);
    r.SetInteger("ID_STUDENT", student);
    r.SetInteger("ID_GROUP", -1);
    r.SetFloat("CPM", cpm);
    r.SetDate("DATE", day);
    r.SetText("TYPE", QStringLiteral("1"));
    r.SetFloat("ACCURACY", 97.5);
    r.SetFloat("DURATION", 61.25);
    r.SetText("DESC", desc);
    return r;
}
} // namespace

TEST(StatFigures, ClassReportCsvKeepsNamesOneFieldAndDefusesFormulas) {
    std::vector<TReportStudent> students;
    students.push_back({{1, -1, QString::fromUtf8("Kowalski, Jan \"Kowal\""), -1},
                        {Practice(7, 1, QDate(2026, 3, 2), 150.5, QStringLiteral("Teksty")),
                         Practice(9, 1, QDate(2026, 3, 3), 161, QString::fromUtf8("Żółw"))},
                        {}});
    students.push_back({{2, -1, QStringLiteral("=HYPERLINK(\"http://x\")"), -1},
                        {Practice(8, 2, QDate(2026, 3, 2), 99, QStringLiteral("-2+3"))},
                        {}});
    const QByteArray csv = ClassReportCsv(students);
    // The file opens with the three-byte UTF-8 mark. It is asserted because the next line cuts off
    // three bytes and would otherwise eat into the header.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5); // header, three practices, the empty rest after the last CRLF
    EXPECT_EQ(lines[0],
              QStringLiteral("NAME,ID_PRACTICE,CPM,DATE,ID_GROUP,ID_STUDENT,PARAMETERS,TYPE,ID_LESSON,"
                             "COUNT,ACCURACY,VARIANCE,ERRORS,STDEV,FILENAME,COMPLETED,DURATION,AVERR,"
                             "AVIDX,DESC"));
    // The comma and quotes in the name force a quoted field with the inner quotes doubled, so the
    // name stays one column.
    EXPECT_EQ(lines[1],
              QStringLiteral("\"Kowalski, Jan \"\"Kowal\"\"\",7,150.5,2026-03-02,-1,1,,1,,,97.5,,,,,,61.25,,,"
                             "Teksty"));
    EXPECT_TRUE(lines[2].endsWith(QString::fromUtf8(",Żółw")));
    // The apostrophe goes in before quoting and so ends up inside the quotes. The numeric group -1
    // gets none, but the text "-2+3" does.
    EXPECT_EQ(lines[3],
              QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\",8,99,2026-03-02,-1,2,,1,,,97.5,,,,,,61.25,,,"
                             "'-2+3"));
    EXPECT_TRUE(lines[4].isEmpty());

    struct Case {
        const char* In;
        const char* Out;
    };
    // A leading plus, minus, at sign or equals sign gets an apostrophe. Semicolons and line breaks
    // cause quoting although the separator is a comma, and an empty text stays empty without
    // quotes.
    const Case cases[] = {
        {"+48 600", "'+48 600"}, {"-x", "'-x"},      {"@SUM(A1)", "'@SUM(A1)"},          {"=1+1", "'=1+1"},
        {"Ala", "Ala"},          {"a;b", "\"a;b\""}, {"line\nbreak", "\"line\nbreak\""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.In), true), QString::fromUtf8(c.Out)) << c.In;
    EXPECT_EQ(CsvField(QStringLiteral("-1"), false), QStringLiteral("-1")); // numbers stay numbers
}

TEST(StatFigures, ReportFileNameHoldsTheGroupAndTheDay) {
    EXPECT_EQ(ReportFileName(QString::fromUtf8("Klasa 3b/ż"), QDate(2026, 12, 16), QStringLiteral("csv")),
              QString::fromUtf8("raport_Klasa_3b_ż_2026-12-16.csv"));
    // The five characters of the group become five underscores, which with the two joining ones
    // make seven; no dot or slash of the group reaches the name.
    EXPECT_EQ(ReportFileName(QStringLiteral("../.."), QDate(2026, 1, 2), QStringLiteral("pdf")),
              QStringLiteral("raport_______2026-01-02.pdf"));
    // An empty group is replaced by a default word, so the name keeps its three parts.
    EXPECT_EQ(ReportFileName(QString(), QDate(2026, 1, 2), QStringLiteral("pdf")),
              QStringLiteral("raport_grupa_2026-01-02.pdf"));
    // The English interface's words, and a word from the message table that is no file name part.
    EXPECT_EQ(ReportFileName(QString(), QDate(2026, 1, 2), QStringLiteral("csv"), QStringLiteral("report"),
                             QStringLiteral("group")),
              QStringLiteral("report_group_2026-01-02.csv"));
    // The leading word is filtered like the group, its space becoming an underscore. The empty
    // fallback word does not matter because a group is given.
    EXPECT_EQ(ReportFileName(QStringLiteral("3b"), QDate(2026, 1, 2), QStringLiteral("pdf"),
                             QStringLiteral("class report"), QString()),
              QStringLiteral("class_report_3b_2026-01-02.pdf"));
}
