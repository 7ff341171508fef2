// The results window over a real database: the figures, level words and comment of the practice
// row just saved, the record handed to the comment library, and a page with no practice row.
#include "common/Cp1250.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "resources/ZLIBArchive.h"
#include "stats/CommentBuilder.h"
#include "stats/ExerciseSave.h"
#include "stats/levels.h"
#include "stats/results.h"
#include "store/DataModule.h"
#include "support/PageTest.h"
#include "support/RawSql.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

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
    return cp1250::Encode(QString::fromUtf8(utf8));
}

class ResultsTest : public TPageTest {
protected:
    void SetUp() override {
        TPageTest::SetUp();
        if (HasFatalFailure())
            return;
        // Speeds below 10 cpm have no level, so an empty exercise shows no speed word.
        Levels.Speed = ParseLevels(
            {"cpm1=10,100," + Cp("wolno"), "cpm2=100,200," + Cp("średnio"), "cpm3=200,-1," + Cp("szybko")},
            "cpm");
        Levels.Accuracy = ParseLevels(
            {"acc1=-1,90," + Cp("słabo"), "acc2=90,100," + Cp("dobrze"), "acc3=100,-1," + Cp("bezbłędnie")},
            "acc");
        Context.Levels = &Levels;
    }
    // Shows a fresh results page the way the frame does, with the outcome of the exercise just saved.
    std::unique_ptr<TResultsForm> ShowPage(const TSaveOutcome* outcome = nullptr) {
        auto page = std::make_unique<TResultsForm>(Context);
        if (outcome)
            page->SetNextOutcome(*outcome);
        page->show();
        return page;
    }

    std::unique_ptr<TDM>& Dm = Db.Dm;
    TLevelTables Levels;
};

} // namespace

TEST_F(ResultsTest, SavedPracticeShowsFiguresLevelsAndComment) {
    TStatList list(1, 1, "Opis", "l_01.txt", "Lekcja");
    list.AddKey('a', 'a', 3000); // no speed, judged right
    for (int i = 0; i < 19; ++i) // 150 cpm, steady rhythm, 2 of the 20 judged wrong: 90 %
        list.AddKey('a', i < 2 ? 's' : 'a', 400);
    ASSERT_TRUE(SaveResults(list, *Dm));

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

    // 90 % exactly is the library's accuracy class 2; 150 cpm its speed class 2 of the first table;
    // the student reads them in Polish.
    EXPECT_EQ(
        page->Memo1->toPlainText(),
        QString::fromUtf8("Bardzo dużo błędów. Powtórz lekcję i pisz wolno, rytmicznie, skupiając się na "
                          "poprawności.\n"
                          "Niewielka szybkość, ale nie przejmuj się tym. Teraz skup się przede wszystkim na "
                          "poprawności!\n"
                          "Piszesz bardzo rytmicznie. Świetnie! Jeśli utrzymasz ten rytm, będziesz w stanie "
                          "pisać naprawdę szybko."));
    EXPECT_TRUE(page->LabelNotSaved->isHidden());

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
    ASSERT_TRUE(SaveResults(list, *Dm));
    auto page = ShowPage();
    EXPECT_EQ(page->Label7->text(), QStringLiteral("00 min, 00 sec"));
    EXPECT_EQ(page->Label6->text(), QStringLiteral("0.00 zn./min"));
    EXPECT_EQ(page->Label8->text(), QStringLiteral("0.00 %"));
    EXPECT_EQ(page->Label12->text(), QStringLiteral("0"));
    // No speed level covers 0 cpm: the word and its badge stay away.
    EXPECT_TRUE(page->Label9->text().isEmpty());
    EXPECT_FALSE(page->Label9->isVisible());
    EXPECT_EQ(page->Label11->text(), QString::fromUtf8("słabo"));
    EXPECT_TRUE(page->Memo1->toPlainText().startsWith(QString::fromUtf8("Niestety, przepisany tekst")));
    EXPECT_FALSE(page->Memo1->toPlainText().contains(QLatin1Char('\n')));

    // The OK button does what Enter does.
    QPointer<TResultsForm> p = page.release();
    Q_EMIT p->EnterButton->Click();
    EXPECT_EQ(Returns, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST_F(ResultsTest, EveryLineOfTheCommentLibraryHasItsPolishText) {
    const std::vector<std::string> keys = CommentLineKeys();
    ASSERT_EQ(keys.size(), 1u + 9u + 8u + 8u + 6u) << "one key per line of the library's tables";
    QStringList texts;
    for (const std::string& key : keys) {
        const QString k = QString::fromStdString(key);
        const QString text = Translate(k);
        EXPECT_NE(text, k) << key << " is missing from messages.txt";
        texts << text;
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), int(keys.size())) << "two lines share one Polish text";
    // A line the library does not write stays as it is.
    EXPECT_EQ(TResultsForm::TranslateCommentLine("Not a line of the library."),
              QStringLiteral("Not a line of the library."));
}

TEST_F(ResultsTest, UnsavedExerciseShowsItsOwnFiguresAndWhy) {
    TStatList first(1, 1, "", "", "");
    for (int i = 0; i < 20; ++i)
        first.AddKey('a', 'a', 200);
    ASSERT_TRUE(SaveResults(first, *Dm));

    // The next exercise could not be saved: its figures come from memory.
    TStatList second(1, 1, "", "", "");
    for (int i = 0; i < 21; ++i)
        second.AddKey('a', i % 4 == 1 ? 's' : 'a', 400);
    TSaveOutcome outcome;
    outcome.Practice = TRecord(Schema::Practice());
    const TKeyStat all = ComputeKeyStats(second.Items)[0];
    outcome.Practice.SetFloat("CPM", all.Cpm);
    outcome.Practice.SetFloat("ACCURACY", all.Accuracy);
    outcome.Practice.SetFloat("ERRORS", all.Errors);
    outcome.Practice.SetFloat("DURATION", all.Duration);
    outcome.Practice.SetInteger("COUNT", int(all.Count));
    outcome.Message = QString::fromUtf8(
        "Wyniki nie zostały zapisane. Baza danych była zajęta przez inne stanowisko dłużej niż 10 s. "
        "Widzisz je tylko tutaj, na ekranie.\ndatabase is locked Unable to fetch row");
    auto page = ShowPage(&outcome);
    EXPECT_EQ(page->Label6->text(), QStringLiteral("150.00 zn./min"));
    EXPECT_EQ(page->Label12->text(), QStringLiteral("5"));
    EXPECT_FALSE(page->LabelNotSaved->isHidden());
    EXPECT_TRUE(page->LabelNotSaved->text().contains(QString::fromUtf8("Wyniki nie zostały zapisane.")));
    EXPECT_TRUE(page->LabelNotSaved->text().contains(QStringLiteral("database is locked")));
    // Every line of it shows, the technical one too, and the comment starts below it.
    EXPECT_LE(page->LabelNotSaved->heightForWidth(page->LabelNotSaved->width()),
              page->LabelNotSaved->height());
    EXPECT_GE(page->Memo1->geometry().top(), page->LabelNotSaved->geometry().bottom());
    EXPECT_FALSE(page->Memo1->toPlainText().isEmpty());
    if (const QString shots = qEnvironmentVariable("RESULTS_SHOTS_DIR"); !shots.isEmpty())
        page->grab().save(shots + QStringLiteral("/results_not_saved_page.png"));

    // The outcome is shown once; the next page reads the saved row again.
    auto next = ShowPage();
    EXPECT_EQ(next->Label6->text(), QStringLiteral("300.00 zn./min"));
    EXPECT_TRUE(next->LabelNotSaved->isHidden());
}

TEST_F(ResultsTest, NoPracticeRowGivesAClearPage) {
    // The student's first save failed: there is no practice row at all.
    ASSERT_TRUE(TRawSql{*Dm}.Practice().IsEmpty());
    auto page = ShowPage();
    for (QLabel* l : {page->Label7, page->Label6, page->Label8, page->Label12, page->Label9, page->Label11})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_EQ(page->Memo1->toPlainText(), Translate("NoResults"));
    EXPECT_NE(page->Memo1->toPlainText(), QStringLiteral("NoResults")); // the message table has the text
    EXPECT_EQ(BuildComment(nullptr), std::string());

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
        TRecord p(TRawSql{*Dm}.Practice().Def());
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
