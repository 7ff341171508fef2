// For page tests: a temporary program folder with one student ("Ala") logged on, the interface
// archive and message table the build made, and the session activity and page switches the page
// asks the frame for, all in the page context `Context` the test hands its pages. A fixture adds
// its own page operations in `AddHooks` and its own state in SetUp after calling this one's.
#pragma once

#include "common/ProgramFolder.h"
#include "support/BuiltInterface.h"
#include "support/StudentDatabase.h"
#include "ui/PageContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

class TPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        QLocale::setDefault(QLocale::c());
        SetProgramFolder(Dir.path());
        Db.Open(Dir.path(), QStringLiteral("Ala"), QStringLiteral("W"));
        ASSERT_TRUE(Db.LoggedOn);
        ASSERT_NO_THROW(Interface.emplace());

        Context.SetStores(Db.Dm.get());
        Context.Settings = Db.Settings.get();
        Context.Archive = &Interface->Archive;
        TNavigator& hooks = Context.Navigator;
        hooks.UpdateSession = [this](const QString& i1, const QString& i2, const QString& i3) {
            Sessions.push_back(i1 + QLatin1Char('|') + i2 + QLatin1Char('|') + i3);
        };
        hooks.ShowMainMenu = [this] { ++Menus; };
        hooks.ShowReturnPage = [this] { ++Returns; };
        AddHooks(hooks);
    }
    void TearDown() override {
        Context = TPageContext();
        Interface.reset();
        Db.Close();
        SetProgramFolder(QString());
    }
    virtual void AddHooks(TNavigator&) {}

    // The program folder the build made (pictures, texts, layouts).
    static QString ProgramDir() { return qEnvironmentVariable("TYPORIA_PROGRAM_DIR"); }
    // Copies files of the built program folder (names relative to it, "/" separators) into this
    // test's program folder, for the pages that read them from there.
    void CopyFromProgram(const QStringList& names) {
        for (const QString& name : names) {
            const QString to = Dir.filePath(name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
            ASSERT_TRUE(QFile::copy(ProgramDir() + QLatin1Char('/') + name, to)) << name.toStdString();
        }
    }
    // INFO1 of every activity report: the pages reached, in order.
    QStringList SessionPages() const {
        QStringList pages;
        for (const QString& s : Sessions)
            pages << s.section(QLatin1Char('|'), 0, 0);
        return pages;
    }

    QTemporaryDir Dir;
    TStudentDatabase Db;
    std::optional<TBuiltInterface> Interface;
    TPageContext Context;
    std::vector<QString> Sessions; // "INFO1|INFO2|INFO3" per activity report
    int Menus = 0;
    int Returns = 0;
};
