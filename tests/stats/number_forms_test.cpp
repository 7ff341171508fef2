// Speeds and dates as the student reads them on every page that shows one, in both interface
// languages and under every locale the system or the toolkit's default may have: one form each.
// The binary runs once per system locale (LC_ALL, see CMakeLists.txt); each case is read under
// the default locales C, Polish and American English, and before and after a course is opened.
#include "common/Clock.h"
#include "common/Language.h"
#include "common/ProgramFolder.h"
#include "course/CourseFixture.h"
#include "course/certificate.h"
#include "course/studding.h"
#include "lesson/KeybList.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingTable.h"
#include "resources/ArchiveLoaders.h"
#include "stats/ExerciseSave.h"
#include "stats/StatCharts.h"
#include "stats/Statistics.h"
#include "stats/results.h"
#include "store/DataModule.h"
#include "support/FakeClock.h"
#include "support/PageTest.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each value picks one branch of Shown. The last one is a sequence rather than a page: the lesson
// is read before and after a course is opened, then the results and the report.
enum class TPage { Lesson, Results, Statistics, Chart, Certificate, ClassReport, CourseThenPages };

// Names the page in the trace of a failed check. The switch has no default, so a compiler that
// checks enum switches can point out a new page without a name; the return after it only serves a
// value outside the enum.
const char* PageName(TPage p) {
    switch (p) {
    case TPage::Lesson:
        return "lesson";
    case TPage::Results:
        return "results";
    case TPage::Statistics:
        return "statistics";
    case TPage::Chart:
        return "chart";
    case TPage::Certificate:
        return "certificate";
    case TPage::ClassReport:
        return "class report";
    case TPage::CourseThenPages:
        return "course opened, then lesson, results and report";
    }
    return "";
}

// The single test runs all its combinations on one fixture, so they share one database with one
// saved exercise. Results, statistics, chart, certificate and report take their figure from that
// saved exercise; the lesson takes it from a key count and the fake clock. Both sources are set up
// to give the same speed, so a difference between pages can only come from how they format it.
class NumberFormsTest : public TPageTest {
protected:
    void SetUp() override {
        TPageTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so without this check the
        // lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Layouts owns the list and KeybList only points to it, which is why TearDown clears the
        // pointer before it frees the object.
        Layouts = std::make_unique<TKeybList>(ProgramDir() + QStringLiteral("/keyboards.zlb"));
        KeybList = Layouts.get();
        // The course has one chapter with one lesson, "A", which is the single row CourseThenPages
        // expects once the course is loaded.
        coursetest::WriteScenarioArchive(
            Dir.path(),
            {{"INDEX_01.SCN", coursetest::Lines({"#TITLE=Kurs", "@1~Jeden", "1~A~HTML|help\\a.htm"})}});
        QDir(Dir.path()).mkpath(QStringLiteral("help"));
        QFile tpl(Dir.filePath(QStringLiteral("help/cert.htm")));
        ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
        // The bar separates the two placeholders, so Shown can split the filled paragraph: date
        // first, speed second.
        tpl.write("<p>#date|#cpm</p>");
        tpl.close();
        Lesson = Dir.filePath(QStringLiteral("t.txt"));
        QFile text(Lesson);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("abcdef\r\n");
        text.close();

        // One exercise of two keys typed 55 ms apart: 1090.91 characters a minute, a figure with
        // four digits and decimals.
        TStatList list(1, 1, "Opis", "l_01.txt", "Lekcja");
        list.AddKey('a', 'a', 1000); // never counted
        // The 20 counted keys last 1.1 s, and 20 * 60 / 1.1 = 1090.909. That shows as 1090.91 with
        // two decimals and as 1091 on the chart.
        for (int i = 0; i < 10; ++i) {
            list.AddKey('a', 'a', 55);
            list.AddKey('s', 's', 55);
        }
        // The fake clock is already in force here, so the exercise is saved under 3 January 2027,
        // the date the certificate and the report must show.
        ASSERT_TRUE(SaveResults(list, *Db.Dm));
    }
    // The language goes back first because SetLanguage still needs the Interface that the base
    // class set up. The default locale belongs to the whole process, so it has to be restored too.
    void TearDown() override {
        SetLanguage(language::kPolish);
        KeybList = nullptr;
        Layouts.reset();
        TPageTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    // The interface language, with its own message table, as the frame sets it.
    void SetLanguage(const char* code) {
        // The code is set before the table is loaded because LanguageMember is not given it and
        // can only go by the current language.
        language::SetCurrent(QString::fromLatin1(code));
        Interface->Messages.LoadFromStream(
            Interface->Archive.Extract(LanguageMember(Interface->Archive, "messages.txt")));
    }

    // The lesson's speed counter after 1000 keys in 55 seconds.
    QString LessonSpeed() {
        TStdLessonForm form(Context);
        form.show();
        EXPECT_TRUE(form.StartTextExercise(Lesson, "c", "i"));
        // The count is set directly and the clock moved to 55 s after the start tick, so 1000 * 60
        // / 55 = 1090.909 without typing. The refresh must come last, as it reads both.
        form.Table->SetKeyCount(1000);
        Fake.SetMonotonicMs(form.StartTick() + 55000);
        form.RefreshCounters();
        return form.Label2->text();
    }
    QString ResultsSpeed() {
        TResultsForm page(Context);
        page.show();
        return page.Label6->text();
    }
    // Exports the report and reads it back through the external pdftotext program, which must be
    // installed; the last "-" sends the text to standard output. simplified() turns line breaks
    // and column gaps into single spaces, so the patterns can match across them.
    QString ReportText() {
        TStatForm page(Context);
        page.show();
        const QString pdf = Dir.filePath(QStringLiteral("r.pdf"));
        EXPECT_TRUE(page.ExportReport(pdf));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput()).simplified();
    }

    // The speed and date texts the page shows.
    std::pair<QString, QString> Shown(TPage p) {
        // The pair is speed, then date, with an empty date for a page that shows none. Each form
        // lives only inside its branch, so the next reading starts from a new form built under the
        // locale and language then in force.
        switch (p) {
        case TPage::Lesson:
            return {LessonSpeed(), QString()};
        case TPage::Results:
            return {ResultsSpeed(), QString()};
        case TPage::Statistics: {
            TStatForm page(Context);
            page.show();
            return {page.Label9->text(), QString()};
        }
        case TPage::Chart: {
            TStatForm page(Context);
            page.show();
            // value(0) gives an empty text when the chart has no marks, so the test reports a
            // mismatch instead of reading past the end.
            return {page.DBChart1->Marks().value(0), QString()};
        }
        case TPage::Certificate: {
            TCertificateForm page(Context);
            // The name is written with a backslash, as in a course file, and must lead to the
            // template SetUp wrote as help/cert.htm.
            EXPECT_TRUE(page.Fill(QStringLiteral("help\\cert.htm"), 1));
            const QString html = page.Html();
            // The 3 skips "<p>" itself. From "3 stycznia 2027|1090.91", field 0 is the date and
            // field 1 the speed.
            const qsizetype from = html.indexOf(QStringLiteral("<p>")) + 3;
            const QStringList fields = html.mid(from, html.indexOf(QStringLiteral("</p>")) - from).split('|');
            return {fields.value(1), fields.value(0)};
        }
        case TPage::ClassReport: {
            const QString text = ReportText();
            // The speed pattern also accepts forms such as 1,090.91 or 1 090,91 with their unit,
            // so a wrong format appears in the failure text.
            return {Found(text, SpeedPattern), Found(text, DatePattern)};
        }
        case TPage::CourseThenPages: {
            // Read before the course is chosen, as this is the value the later reading is compared
            // with.
            const QString before = LessonSpeed();
            DM->ChooseCourse(Db.Student, 1);
            {
                TStuddingForm course(Context);
                course.FormShow();
                EXPECT_EQ(course.Rows(), QStringList{QStringLiteral(" A")}); // the course is loaded
            }
            EXPECT_EQ(LessonSpeed(), before) << "the lesson counter changed its form with a course";
            const QString results = ResultsSpeed();
            const QString text = ReportText();
            // The report must contain the exact text of the results page, unit included, not
            // merely the same number.
            EXPECT_TRUE(text.contains(results)) << text.toStdString();
            return {before + QStringLiteral(" | ") + results, Found(text, DatePattern)};
        }
        }
        return {};
    }
    // The first text in `text` that `pattern` finds, or "(none)".
    static QString Found(const QString& text, const QRegularExpression& pattern) {
        const QRegularExpressionMatch m = pattern.match(text);
        return m.hasMatch() ? m.captured() : QStringLiteral("(none)");
    }
    // Whatever form a speed or a date might take, so a wrong one is shown rather than missed.
    const QRegularExpression SpeedPattern{QStringLiteral("1[ .,\u00a0]?09[01][.,]\\d\\d ?\\S+")};
    // The first alternative takes "3 stycznia 2027", with or without a weekday or a dot after the
    // day; the second takes "Sunday, January 3, 2027". The year is fixed, so it must agree with
    // Fake.
    const QRegularExpression DatePattern{
        QStringLiteral("(?:\\p{L}+, )?\\d{1,2}\\.? \\p{L}+ 2027|\\p{L}+, \\p{L}+ \\d{1,2}, 2027")};

    // Fake is declared before UseFake, which refers to it, so it is built first and destroyed
    // last.
    TFakeClock Fake{QDateTime(QDate(2027, 1, 3), QTime(9, 0)), 100000};
    TClockOverride UseFake{Fake};
    std::unique_ptr<TKeybList> Layouts;
    QString Lesson;
    std::unique_ptr<TDM>& DM = Db.Dm;
};

struct TCase {
    const char* Language;
    TPage Page;
    const char* Speed;
    const char* Date; // "" where the page shows none
};

} // namespace

TEST_F(NumberFormsTest, OneFormOfSpeedAndDateOnEveryPageInEveryLocale) {
    const TCase cases[] = {
        {"pl", TPage::Lesson, "1090.91", ""},
        {"pl", TPage::Results, "1090.91 zn./min", ""},
        {"pl", TPage::Statistics, "1090.91 zn./min", ""},
        {"pl", TPage::Chart, "1091", ""},
        {"pl", TPage::Certificate, "1090.91", "3 stycznia 2027"},
        {"pl", TPage::ClassReport, "1090.91 zn./min", "3 stycznia 2027"},
        {"pl", TPage::CourseThenPages, "1090.91 | 1090.91 zn./min", "3 stycznia 2027"},
        {"en", TPage::Lesson, "1090.91", ""},
        {"en", TPage::Results, "1090.91 chars/min", ""},
        {"en", TPage::Statistics, "1090.91 chars/min", ""},
        {"en", TPage::Chart, "1091", ""},
        {"en", TPage::Certificate, "1090.91", "3 January 2027"},
        {"en", TPage::ClassReport, "1090.91 chars/min", "3 January 2027"},
        {"en", TPage::CourseThenPages, "1090.91 | 1090.91 chars/min", "3 January 2027"},
    };
    // The three differ exactly where a number could change: C writes a decimal point and no
    // grouping, Polish a decimal comma, American English a comma between thousands.
    const QLocale defaults[] = {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland),
                                QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const TCase& c : cases) {
        for (const QLocale& locale : defaults) {
            SCOPED_TRACE(std::string(c.Language) + ", " + PageName(c.Page) + ", default locale " +
                         locale.name().toStdString() + ", system locale " +
                         QLocale::system().name().toStdString());
            // The default must be set before Shown builds a form, because a QLocale made without
            // arguments copies the default of that moment.
            QLocale::setDefault(locale);
            SetLanguage(c.Language);
            const auto [speed, date] = Shown(c.Page);
            EXPECT_EQ(speed.toStdString(), c.Speed);
            EXPECT_EQ(date.toStdString(), c.Date);
        }
    }
}
