// The shipped interface archive: the message table has every key the program asks for, and the
// language file has a section for every translated window.
#include "common/Cp1250.h"
#include "common/translations.h"
#include "resources/ZLIBArchive.h"
#include "ui/TyLang.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString ProgramDir() {
    return qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
}

TEST(InterfaceData, MessageTableHasEveryKeyWithAText) {
    // CTest always names the built program folder; only a run by hand may lack it.
    if (ProgramDir().isEmpty())
        GTEST_SKIP() << "TYPORIA_PROGRAM_DIR is not set";
    const QString path = ProgramDir() + "/interface.zlb";
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TZLBArchive archive;
    ASSERT_TRUE(archive.OpenFile(path));
    TTranslations table;
    table.LoadFromStream(archive.Extract("messages.txt"));
    QStringList keys = {"AppCaption",
                        "HQSite",
                        "Warning",
                        "Error",
                        "Information",
                        "Confirm",
                        "Yes",
                        "No",
                        "OK",
                        "Cancel",
                        "Abort",
                        "Retry",
                        "Ignore",
                        "All",
                        "NoToAll",
                        "YesToAll",
                        "Help",
                        "menu",
                        "exercises",
                        "scenario",
                        "certificate",
                        "results",
                        "help",
                        "Game Chose",
                        "bomber",
                        "Standard Exercises",
                        "Word Generator",
                        "Letters Generator",
                        "Texts",
                        "Drills",
                        "Mankografs",
                        "Owned Texsts",
                        "Instruction",
                        "About",
                        "LABEL001",
                        "cpm",
                        "Space",
                        "PAUSE",
                        "press space",
                        "GAME OVER",
                        "LEVEL",
                        "TOP10",
                        "PageNotFound"};
    for (int i = 1; i <= 14; ++i)
        keys << QString("MSG%1").arg(i, 3, 10, QChar('0'));
    for (int i = 1; i <= 3; ++i)
        keys << QString("ERR%1").arg(i, 3, 10, QChar('0')) << QString("BLEVEL%1").arg(i)
             << QString("CERT0%1a").arg(i) << QString("CERT0%1b").arg(i);
    for (const QString& key : keys) {
        const QString text = table.GetText(key);
        EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
        if (key != "OK" && key != "Enter") {
            EXPECT_NE(text, key) << key.toStdString(); // a text of its own, not the key
        }
    }
    EXPECT_EQ(table.GetText("AppCaption"), "Typoria 2");
    EXPECT_EQ(table.FormatText("ERR002", {QString("/srv/baza")}).count("/srv/baza"), 1);
    EXPECT_EQ(table.FormatText("LABEL001", {120}), "120/min");
    EXPECT_TRUE(table.GetText("HQSite").startsWith("https://"));

    const TTyLanguage::TIni ini =
        TTyLanguage::ParseIni(cp1250::Decode(archive.Extract("translation.txt")).split('\n'));
    for (const char* section :
         {"SelectForm", "StuddingForm", "ScenarioForm", "CertificateForm", "StdLessonForm", "ResultsForm",
          "StatForm", "OptionsForm", "LogonForm", "GameSelectForm", "GalleryTopTenForm", "BomberTopTenForm",
          "HelpForm", "LessonHtmlForm", "MessageForm2", "MainForm"})
        EXPECT_TRUE(ini.count(QString(section).toLower())) << section;
}

} // namespace
