// The shipped interface archive: the message table has every key the program asks for, and the
// language file has a section for every translated window.
#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "ui/SkinFace.h"
#include "ui/TyLang.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Gives an empty string when the variable is unset or set to nothing; the tests below treat both
// as a reason to skip. The result has no trailing slash, so callers put one before the file name.
QString ProgramDir() {
    return qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
}

TEST(InterfaceData, MessageTableHasEveryKeyWithAText) {
    // CTest always names the built program folder; only a run by hand may lack it.
    if (ProgramDir().isEmpty())
        GTEST_SKIP() << "TYPORIA_PROGRAM_DIR is not set";
    const QString path = ProgramDir() + "/interface.zlb";
    // Checked before opening, so that a missing file and an archive that cannot be opened give
    // different failures.
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TZLBArchive archive;
    ASSERT_TRUE(archive.OpenFile(path));
    TTranslations table;
    table.LoadFromStream(archive.Extract("messages.txt"));
    QStringList keys = {"AppCaption",
                        "StudentsCaption",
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
    // The numbers are padded with zeros to three digits: i = 7 asks for "MSG007" and i = 14 for
    // "MSG014".
    for (int i = 1; i <= 14; ++i)
        keys << QString("MSG%1").arg(i, 3, 10, QChar('0'));
    // Each round adds four keys with two styles of numbering: i = 2 gives "ERR002", "BLEVEL2",
    // "CERT02a" and "CERT02b".
    for (int i = 1; i <= 3; ++i)
        keys << QString("ERR%1").arg(i, 3, 10, QChar('0')) << QString("BLEVEL%1").arg(i)
             << QString("CERT0%1a").arg(i) << QString("CERT0%1b").arg(i);
    for (const QString& key : keys) {
        // GetText hands back the key itself when the table has no such entry, as the "HQSite"
        // check below shows. A test for empty text alone would therefore pass for a missing key,
        // so the text is also compared with the key. "OK" is exempt because its proper text may be
        // the same word.
        const QString text = table.GetText(key);
        EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
        if (key != "OK" && key != "Enter") {
            EXPECT_NE(text, key) << key.toStdString(); // a text of its own, not the key
        }
    }
    EXPECT_EQ(table.GetText("AppCaption"), "Typoria 2");
    // The argument must turn up exactly once: zero would mean that the text lost its placeholder,
    // two that it repeats it.
    EXPECT_EQ(table.FormatText("ERR002", {QString("/srv/baza")}).count("/srv/baza"), 1);
    EXPECT_EQ(table.FormatText("LABEL001", {120}), "120/min");
    EXPECT_EQ(table.GetText("HQSite"), "HQSite"); // no web address: the program has its own page

    // The member holds cp1250 bytes, so it is decoded before it is split; ParseIni takes the
    // separate lines.
    const TTyLanguage::TIni ini =
        TTyLanguage::ParseIni(cp1250::Decode(archive.Extract("translation.txt")).split('\n'));
    // The parsed section names are looked up in lower case, so the window names are lowered first;
    // "HelpForm" is found as "helpform".
    for (const char* section :
         {"SelectForm", "StuddingForm", "ScenarioForm", "CertificateForm", "StdLessonForm", "ResultsForm",
          "StatForm", "OptionsForm", "LogonForm", "GameSelectForm", "GalleryTopTenForm", "BomberTopTenForm",
          "HelpForm", "LessonHtmlForm", "MessageForm2", "MainForm"})
        EXPECT_TRUE(ini.count(QString(section).toLower())) << section;
}

// key -> text of a message table member, in file order.
std::vector<std::pair<QString, QString>> MessageLines(TZLBArchive& archive, const char* member) {
    // A vector, not a map, keeps the file order and any repeated key.
    std::vector<std::pair<QString, QString>> lines;
    for (const std::string& raw : SplitLines(archive.Extract(member))) {
        const QString line = cp1250::Decode(raw);
        const int eq = line.indexOf('=');
        // Lines without "=" and lines that start with it are dropped, as they have no key. Only
        // the first "=" divides the line: "A=b=c" gives the key "A" and the text "b=c".
        if (eq > 0)
            lines.emplace_back(line.left(eq), line.mid(eq + 1));
    }
    return lines;
}

// Collects the format specifiers from left to right, so comparing two lists checks both kind and
// order: "Strona %s za duza (%d KB)" gives "%s", "%d". An argument index, as in "%1:s", a width
// and a precision are part of the match, and "%%" counts as one entry. A percent sign followed by
// a space is not matched.
QStringList Placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%(?:\\d+:)?-?\\d*(?:\\.\\d+)?[a-zA-Z%]"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Finds texts left in Polish among the English ones. It works on decoded text, not on cp1250
// bytes, and a Polish text written without any of these letters passes unnoticed.
const QRegularExpression PolishLetters(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));

// A key (or a caption) added to the Polish files without its English fails here.
TEST(InterfaceData, EnglishFilesHoldEveryKeyOfThePolishOnes) {
    if (ProgramDir().isEmpty())
        GTEST_SKIP() << "TYPORIA_PROGRAM_DIR is not set";
    TZLBArchive archive;
    ASSERT_TRUE(archive.OpenFile(ProgramDir() + "/interface.zlb"));

    TTranslations english;
    english.LoadFromStream(archive.Extract("en/messages.txt"));
    // The raw lines are needed beside the table, because GetText answers a missing key with the
    // key itself, which would look like a text.
    const auto englishLines = MessageLines(archive, "en/messages.txt");
    const auto polishLines = MessageLines(archive, "messages.txt");
    // With no Polish lines the loop below would check nothing and the test would pass.
    ASSERT_FALSE(polishLines.empty());
    for (const auto& [key, polish] : polishLines) {
        const QString text = english.GetText(key);
        // The init-capture copies the name of the structured binding into a reference of its own,
        // since C++17 does not let a lambda capture a structured binding directly.
        const bool present = std::any_of(englishLines.begin(), englishLines.end(),
                                         [&key = key](const auto& line) { return line.first == key; });
        EXPECT_TRUE(present && !text.trimmed().isEmpty()) << "no English for " << key.toStdString();
        // The same placeholders in the same order: the code formats both with the same arguments.
        EXPECT_EQ(Placeholders(text), Placeholders(polish)) << key.toStdString();
        EXPECT_FALSE(text.contains(PolishLetters)) << key.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(english.GetText("Cancel"), "Cancel");
    EXPECT_EQ(english.GetText("COMMENT_ACC8"), "Congratulations! Not a single mistake! A perfect result!");

    const auto ini = [&archive](const char* member) {
        return TTyLanguage::ParseIni(cp1250::Decode(archive.Extract(member)).split('\n'));
    };
    const TTyLanguage::TIni polishCaptions = ini("translation.txt");
    const TTyLanguage::TIni englishCaptions = ini("en/translation.txt");
    // The comparison runs one way, from Polish to English: a section or key found only in the
    // English file is not reported. The ASSERTs stop the test before an end iterator is
    // dereferenced.
    for (const auto& [section, keys] : polishCaptions) {
        const auto englishSection = englishCaptions.find(section);
        ASSERT_NE(englishSection, englishCaptions.end()) << "no English section " << section.toStdString();
        for (const auto& [key, value] : keys) {
            const auto it = englishSection->second.find(key);
            ASSERT_NE(it, englishSection->second.end())
                << "no English for [" << section.toStdString() << "] " << key.toStdString();
            EXPECT_FALSE(it->second.trimmed().isEmpty()) << key.toStdString();
            EXPECT_FALSE(it->second.contains(PolishLetters)) << key.toStdString();
        }
    }
}

// Switches the interface language for one scope. The destructor runs even when a failed ASSERT
// returns early, so later tests do not inherit English. It sets Polish, not the language that was
// in use before, so guards must not be nested.
struct LanguageGuard {
    explicit LanguageGuard(const char* code) { language::SetCurrent(QString::fromLatin1(code)); }
    ~LanguageGuard() { language::SetCurrent(QString::fromLatin1(language::kPolish)); }
};

// Decodes a member by its exact name, with no choice of language, to give the picture that the
// loaders' results are compared with. Bytes that are not a readable BMP give a null image.
QImage Decoded(TZLBArchive& archive, const char* member) {
    const std::string bytes = archive.Extract(member);
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "BMP");
}

// Faces with words have an English variant that the English interface loads; a face without
// words, or a member while Polish is in use, is the plain one.
TEST(InterfaceData, FacesResolveToTheirLanguageVariant) {
    if (ProgramDir().isEmpty())
        GTEST_SKIP() << "TYPORIA_PROGRAM_DIR is not set";
    TZLBArchive archive;
    ASSERT_TRUE(archive.OpenFile(ProgramDir() + "/interface.zlb"));
    const QImage polish = Decoded(archive, "btncancel_up.bmp");
    const QImage english = Decoded(archive, "en/btncancel_up.bmp");
    ASSERT_FALSE(english.isNull());
    // As the English face is not null, equal sizes also prove that the Polish one was decoded. The
    // pictures must differ too, or the checks below could not tell which one was loaded.
    ASSERT_EQ(english.size(), polish.size()); // the same layout, other words
    ASSERT_NE(english, polish);

    QImage loaded;
    // No guard is active yet, so the plain member is expected. The mixed-case name also shows that
    // the lookup ignores case, as the image above was extracted under a lower-case name.
    ASSERT_TRUE(LoadBitmapMember(&archive, QStringLiteral("BtnCancel_up.bmp"), loaded));
    EXPECT_EQ(loaded, polish);
    {
        LanguageGuard guard("en");
        // The prefix goes before the name as the caller wrote it; its letter case is kept.
        EXPECT_EQ(LanguageMember(archive, "BtnCancel_up.bmp"), "en/BtnCancel_up.bmp");
        ASSERT_TRUE(LoadBitmapMember(&archive, QStringLiteral("BtnCancel_up.bmp"), loaded));
        EXPECT_EQ(loaded, english);
        QImage picture;
        LoadPictureFromArchive(picture, "options_bcg.bmp", archive);
        // Both sides are brought to one pixel format, so that only the pixels decide and not the
        // format each loader chose.
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32),
                  Decoded(archive, "en/options_bcg.bmp").convertToFormat(QImage::Format_RGB32));
        // "OK" reads the same in both languages: one face serves both.
        EXPECT_EQ(archive.IndexOf("en/btnok_up.bmp"), -1);
        // Without an "en/" member the name comes back unchanged, so a face without a variant still
        // loads while English is in use.
        EXPECT_EQ(LanguageMember(archive, "BtnOK_up.bmp"), "BtnOK_up.bmp");
        EXPECT_EQ(LanguageMember(archive, "btsmLeft_up.bmp"), "btsmLeft_up.bmp");
    }
    // The guard's scope has ended, so the same name resolves to the plain member again.
    EXPECT_EQ(LanguageMember(archive, "BtnCancel_up.bmp"), "BtnCancel_up.bmp");
}

} // namespace
