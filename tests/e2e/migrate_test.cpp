// typoria-migrate speaks the language of the terminal it runs in, every line of it.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TRun {
    // A run that does not finish keeps this -1, which is none of the codes the table expects, so a
    // hang fails its row.
    int Code = -1;
    QString Out;
};

TRun Migrate(const QString& lang, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES both take precedence over LANG, so a value inherited from the
    // caller's shell would choose the language instead of `lang`.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TYPORIA_PROGRAM_DIR") + QStringLiteral("/typoria-migrate"), args);
    // This is false on a timeout and also when the program could not be started. Returning
    // destroys `p`, which kills a child that still runs.
    if (!p.waitForFinished(30000))
        return {};
    // Both streams are joined, so the checks hold whichever one a message is written to.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

const QRegularExpression PolishLetter(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));

} // namespace

TEST(Migrate, SpeaksTheTerminalsLanguage) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    struct Case {
        const char* Lang;
        QStringList Args;
        int Code;
        const char* Says;
    };
    const Case cases[] = {
        {"en_GB.UTF-8", {}, 2, "usage: typoria-migrate DATABASE_FOLDER"},
        {"C.UTF-8", {empty.path()}, 1, "There is no database "},
        {"pl_PL.UTF-8", {}, 2, "użycie: typoria-migrate FOLDER_BAZY"},
        {"pl_PL.UTF-8", {empty.path()}, 1, "Brak bazy danych "},
    };
    for (const Case& c : cases) {
        const TRun run = Migrate(QString::fromLatin1(c.Lang), c.Args);
        SCOPED_TRACE(c.Lang);
        EXPECT_EQ(run.Code, c.Code) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(c.Says))) << run.Out.toStdString();
        // The English and C rows may not hold a single Polish letter, which also catches an
        // untranslated line printed beside the expected text.
        if (!QString::fromLatin1(c.Lang).startsWith(QLatin1String("pl"))) {
            EXPECT_FALSE(run.Out.contains(PolishLetter)) << run.Out.toStdString();
        }
    }
}
