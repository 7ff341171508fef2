// The results window over a real database: the figures, level words and comment of the practice
// row just saved, the record handed to the comment library, and a page with no practice row.
#include "support/StudentDatabase.h"
#include "common/Cp1250.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "resources/ZLIBArchive.h"
#include "stats/CommentBuilder.h"
#include "stats/levels.h"
#include "stats/results.h"
#include "stats/tempstat.h"
#include "store/DataModule.h"
#include "ui/TyButton.h"
#include "ui/UiContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

std::string Cp(const char* utf8) {
    return cp1250::Encode(QString::fromUtf8(utf8)).value();
}

class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        QLocale::setDefault(QLocale::c());
        SetProgramFolder(Dir.path());
        Db.Open(Dir.path(), QStringLiteral("Ala"), QStringLiteral("W"));
        ASSERT_TRUE(Db.LoggedOn);

        // Pictures and texts from the archive the build made.
        Archive.SetArchiveName(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") +
                               QStringLiteral("/interface.zlb"));
        ASSERT_NO_THROW(Archive.Open());
        SetInterfaceArchive(&Archive);
        Archive.LoadWith("messages.txt",
                         [this](QIODevice& s) { Messages.LoadFromStream(s.readAll().toStdString()); });
        Translations = &Messages;

        // Speeds below 10 cpm have no level, so an empty exercise shows no speed word.
        SpeedLevels = ParseLevels(
            {"cpm1=10,100," + Cp("wolno"), "cpm2=100,200," + Cp("średnio"), "cpm3=200,-1," + Cp("szybko")},
            "cpm");
        AccuracyLevels = ParseLevels(
            {"acc1=-1,90," + Cp("słabo"), "acc2=90,100," + Cp("dobrze"), "acc3=100,-1," + Cp("bezbłędnie")},
            "acc");

        TUiHooks hooks;
        hooks.UpdateSession = [this](const QString& i1, const QString& i2, const QString& i3) {
            Sessions.push_back(i1 + QLatin1Char('|') + i2 + QLatin1Char('|') + i3);
        };
        hooks.ShowReturnPage = [this] { ++Returns; };
        SetUiHooks(hooks);
    }
    void TearDown() override {
        SetUiHooks({});
        SpeedLevels = TLevelTable{};
        AccuracyLevels = TLevelTable{};
        SetInterfaceArchive(nullptr);
        Translations = nullptr;
        Db.Close();
        SetProgramFolder(QString());
    }
    // Shows a fresh results page the way the frame does.
    std::unique_ptr<TResultsForm> ShowPage() {
        auto page = std::make_unique<TResultsForm>();
        page->show();
        return page;
    }

    QTemporaryDir Dir;
    TStudentDatabase Db;
    std::unique_ptr<TDM>& Dm = Db.Dm;
    TZLBArchive Archive;
    TTranslations Messages;
    std::vector<QString> Sessions;
    int Returns = 0;
};

} // namespace

TEST_F(ResultsTest, SavedPracticeShowsFiguresLevelsAndComment) {
    TStatList list(1, 1, "Opis", "l_01.txt", "Lekcja");
    list.AddKey('a', 'a', 3000); // never counted
    for (int i = 0; i < 20; ++i) // 150 cpm, steady rhythm, 2 wrong: 90 %
        list.AddKey('a', i < 2 ? 's' : 'a', 400);
    ASSERT_TRUE(list.SaveResults(*Dm));

    QPointer<TResultsForm> page = ShowPage().release();
    ASSERT_EQ(Sessions.size(), 1u);
    EXPECT_EQ(Sessions[0], QString::fromUtf8("wyniki ćwiczenia||"));

    EXPECT_EQ(page->Label7->text(), QStringLiteral("00 min, 08 sec"));
    EXPECT_EQ(page->Label6->text(), QStringLiteral("150.00 zn./min"));
    EXPECT_EQ(page->Label8->text(), QStringLiteral("90.00 %"));
    EXPECT_EQ(page->Label12->text(), QStringLiteral("2"));
    EXPECT_EQ(page->Label9->text(), QString::fromUtf8("średnio"));
    EXPECT_EQ(page->Label11->text(), QString::fromUtf8("dobrze")); // 90 is the lower, inclusive bound
    EXPECT_TRUE(page->Label9->isVisible());
    // The captions come from the "ResultsForm" section of the window captions.
    EXPECT_EQ(page->LabelLessonTime->text(), QString::fromUtf8("czas trwania lekcji"));
    EXPECT_EQ(page->LabelErrors->text(), QString::fromUtf8("ilość błędów"));

    // 90 % exactly is the library's accuracy class 2; 150 cpm its speed class 2 of the first table.
    EXPECT_EQ(page->Memo1->toPlainText(),
              QStringLiteral(
                  "A lot of mistakes. Repeat the lesson and type slowly, rhythmically, and concentrating "
                  "on accuracy.\n"
                  "Low speed, but don't worry about that. Accuracy is what you should concentrate on "
                  "right now!\n"
                  "You type very rhythmically. That's great! If you keep your rhythm, you will be able "
                  "to type really fast."));

    if (const QString shots = qEnvironmentVariable("RESULTS_SHOTS_DIR"); !shots.isEmpty())
        page->grab().save(shots + QStringLiteral("/results_page.png"));

    // Enter closes the page (it is destroyed) and goes back to the return page.
    QTest::keyClick(page.data(), Qt::Key_Return);
    EXPECT_EQ(Returns, 1);
    EXPECT_FALSE(page->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

TEST_F(ResultsTest, EmptyExerciseShowsZerosAndTheTooShortComment) {
    TStatList list(0, 2, "as df", "", "Litery");
    ASSERT_TRUE(list.SaveResults(*Dm));
    auto page = ShowPage();
    EXPECT_EQ(page->Label7->text(), QStringLiteral("00 min, 00 sec"));
    EXPECT_EQ(page->Label6->text(), QStringLiteral("0.00 zn./min"));
    EXPECT_EQ(page->Label8->text(), QStringLiteral("0.00 %"));
    EXPECT_EQ(page->Label12->text(), QStringLiteral("0"));
    // No speed level covers 0 cpm: the word and its badge stay away.
    EXPECT_TRUE(page->Label9->text().isEmpty());
    EXPECT_FALSE(page->Label9->isVisible());
    EXPECT_EQ(page->Label11->text(), QString::fromUtf8("słabo"));
    EXPECT_TRUE(
        page->Memo1->toPlainText().startsWith(QStringLiteral("Sorry, but the text you typed was too short")));
    EXPECT_FALSE(page->Memo1->toPlainText().contains(QLatin1Char('\n')));

    // The OK button does what Enter does.
    QPointer<TResultsForm> p = page.release();
    emit p->EnterButton->Click();
    EXPECT_EQ(Returns, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST_F(ResultsTest, NoPracticeRowGivesAClearPage) {
    // The student's first save failed: there is no practice row at all.
    ASSERT_TRUE(Dm->TbPractice.IsEmpty());
    auto page = ShowPage();
    for (QLabel* l : {page->Label7, page->Label6, page->Label8, page->Label12, page->Label9, page->Label11})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_EQ(page->Memo1->toPlainText(), Translate("NoResults"));
    EXPECT_NE(page->Memo1->toPlainText(), QStringLiteral("NoResults")); // the message table has the text
    EXPECT_EQ(BuildComment(), std::string());

    // Without a data module at all the page still opens.
    DM = nullptr;
    auto second = ShowPage();
    EXPECT_EQ(second->Memo1->toPlainText(), Translate("NoResults"));
}

TEST_F(ResultsTest, CommentRecordFromThePracticeRow) {
    struct Case {
        double Cpm, Averr, Errors, Duration;
        double RelErr;
        int ErrorsOut, DurationOut;
        const char* Shown;
    };
    const Case cases[] = {
        {200, 50, 2.5, 3725.4, 0.25, 2, 3725, "62 min, 05 sec"}, // halves go to the even neighbour
        {0, 30, 3.5, 3725.6, 0, 4, 3726, "62 min, 06 sec"},      // no speed: RelErr 0, not a division by 0
        {120, 0, 0.4, 59.5, 0, 0, 60, "01 min, 00 sec"},
    };
    const std::string name = "Ala", sex = "W";
    for (const Case& c : cases) {
        TRecord p(Dm->TbPractice.Def());
        p.SetFloat("CPM", c.Cpm);
        p.SetFloat("ACCURACY", 97.5);
        p.SetFloat("AVERR", c.Averr);
        p.SetFloat("AVIDX", 0.125);
        p.SetInteger("COUNT", 40);
        p.SetFloat("ERRORS", c.Errors);
        p.SetFloat("DURATION", c.Duration);
        const TCommBiuldRec rec = CommentRecordOf(p, name, sex);
        EXPECT_DOUBLE_EQ(rec.cpm, c.Cpm);
        EXPECT_DOUBLE_EQ(rec.accuracy, 97.5);
        EXPECT_DOUBLE_EQ(rec.RelErr, c.RelErr);
        EXPECT_DOUBLE_EQ(rec.averr, c.Averr);
        EXPECT_DOUBLE_EQ(rec.avidx, 0.125);
        EXPECT_EQ(rec.count, 40);
        EXPECT_EQ(rec.errors, c.ErrorsOut);
        EXPECT_EQ(rec.duration, c.DurationOut);
        EXPECT_EQ(rec.Reserved1, 0);
        EXPECT_EQ(rec.Reserved2, 0);
        EXPECT_EQ(rec.name, name.c_str());
        EXPECT_EQ(rec.sex, sex.c_str());
        EXPECT_EQ(TResultsForm::FormatLessonTime(c.Duration), QString::fromLatin1(c.Shown));
        // Three lines for a text long enough to judge, joined with CR LF.
        const std::string comment = BuildComment(p, name, sex);
        EXPECT_EQ(std::count(comment.begin(), comment.end(), '\n'), 2);
        EXPECT_EQ(comment.find("\r\n") != std::string::npos, true);
    }
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<int>::max());
}
