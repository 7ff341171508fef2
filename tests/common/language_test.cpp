// The interface language and its one rule for finding a language's variant of a member or a page.
#include "common/Language.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets up a program folder of empty pages, since these tests need only the names.
// help/help_lesson.htm has no English twin, and courses/en/x.htm has one outside the help folder,
// so a lookup that merely tried "en" in any folder would wrongly find it.
struct LanguageTest : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* page : {"help/index.htm", "help/en/index.htm", "help/help_lesson.htm",
                                 "help/course/kurs_1.htm", "help/en/course/kurs_1.htm", "courses/en/x.htm"}) {
            const QString path = dir.filePath(QString::fromLatin1(page));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        SetProgramFolder(dir.path());
    }
    // The language and the program folder outlive the fixture, so both are put back; otherwise a
    // test that ends in English would change what the next one reads.
    void TearDown() override {
        language::SetCurrent(QString::fromLatin1(language::kPolish));
        SetProgramFolder(QString());
    }
};

} // namespace

TEST_F(LanguageTest, UnknownCodesArePolish) {
    // "e n" shows that a space inside a code is not dropped, unlike the spaces around " EN "
    // further down, where capitals are accepted too.
    for (const char* code : {"", "de", "english", "e n"}) {
        language::SetCurrent(QString::fromLatin1(code));
        EXPECT_EQ(language::Current(), "pl") << code;
        EXPECT_EQ(language::MemberPrefix(), "");
    }
    language::SetCurrent(QStringLiteral(" EN "));
    EXPECT_EQ(language::Current(), "en");
    EXPECT_EQ(language::MemberPrefix(), "en/");
}

TEST_F(LanguageTest, MembersHaveTheirLanguageVariantWhereItExists) {
    const QSet<QString> members = {QStringLiteral("en/messages.txt"), QStringLiteral("messages.txt"),
                                   QStringLiteral("btsmleft_up.bmp")};
    // VariantName learns what exists from this callback, so a plain set of names can stand in for
    // real storage.
    const auto exists = [&members](const QString& name) { return members.contains(name); };
    EXPECT_EQ(language::VariantName(QStringLiteral("messages.txt"), exists), "messages.txt");
    language::SetCurrent(QStringLiteral("en"));
    EXPECT_EQ(language::VariantName(QStringLiteral("messages.txt"), exists), "en/messages.txt");
    EXPECT_EQ(language::VariantName(QStringLiteral("btsmleft_up.bmp"), exists), "btsmleft_up.bmp");
    // An empty name must stay empty and not become the bare prefix "en/".
    EXPECT_EQ(language::VariantName(QString(), exists), "");
}

TEST_F(LanguageTest, HelpPagesInEnglishFallBackToTheirPolishPage) {
    // A page without an English variant comes back exactly as asked, slashes and capitals
    // included. A found variant is spelled anew with a lower-case "help" and backslashes, so
    // "help/index.htm" gives "help\en\index.htm". A page already under "en" gets no second "en".
    struct Case {
        const char* Asked;
        const char* Polish;
        const char* English;
    } const cases[] = {
        {"help\\index.htm", "help\\index.htm", "help\\en\\index.htm"},
        {"help/index.htm", "help/index.htm", "help\\en\\index.htm"},
        {"HELP\\index.htm", "HELP\\index.htm", "help\\en\\index.htm"},
        {"help\\course\\kurs_1.htm", "help\\course\\kurs_1.htm", "help\\en\\course\\kurs_1.htm"},
        {"help\\help_lesson.htm", "help\\help_lesson.htm", "help\\help_lesson.htm"}, // no English page
        {"courses\\x.htm", "courses\\x.htm", "courses\\x.htm"},                      // not a help page
        {"help\\en\\index.htm", "help\\en\\index.htm", "help\\en\\index.htm"},
    };
    // The language carries over from one row to the next, so it is set before both checks.
    for (const Case& c : cases) {
        language::SetCurrent(QStringLiteral("pl"));
        EXPECT_EQ(language::HelpPage(QString::fromLatin1(c.Asked)), QString::fromLatin1(c.Polish)) << c.Asked;
        language::SetCurrent(QStringLiteral("en"));
        EXPECT_EQ(language::HelpPage(QString::fromLatin1(c.Asked)), QString::fromLatin1(c.English))
            << c.Asked;
    }
}

// Qt's own words (here a standard button's) follow the language from its installed translation;
// without one they stay English, with no error.
TEST_F(LanguageTest, TheToolkitsOwnTextsFollowTheLanguage) {
    // Looked up again on each call; a string fetched once would not show a change of language.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_TRUE(QFileInfo::exists(language::ToolkitTranslationFolder() + QStringLiteral("/qtbase_pl.qm")))
        << "Qt's translations are installed by scripts/deps.sh";
    language::SetCurrent(QStringLiteral("pl"));
    EXPECT_EQ(cancel(), QStringLiteral("Anuluj"));
    language::SetCurrent(QStringLiteral("en"));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    // Going back to Polish shows that the translation can be installed again after English removed
    // it.
    language::SetCurrent(QStringLiteral("pl"));
    EXPECT_EQ(cancel(), QStringLiteral("Anuluj"));

    // A machine without the translations: the Polish one goes, none comes, English stays.
    EXPECT_FALSE(language::LoadToolkitTranslation(dir.path()));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    // Loads the real translation again, because the failed load left English words while the
    // current language is still Polish.
    EXPECT_TRUE(language::LoadToolkitTranslation(language::ToolkitTranslationFolder()));
    EXPECT_EQ(cancel(), QStringLiteral("Anuluj"));
}
