// The texts and poems the program ships, as the student gets them in the program folder: every
// character can be typed on the Polish layout, and each file has the size its tab promises.
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "exercises/ExerciseFiles.h"
#include "resources/ArchiveLoaders.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <gtest/gtest.h>
#include <set>

namespace {

// The typed lines of an exercise file: what the typing table keeps of it.
std::vector<std::string> TypedLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::string> typed;
    for (std::string& line : SplitLines(std::string_view(bytes.constData(), size_t(bytes.size()))))
        if (line.size() > 1 && line[0] != '#')
            typed.push_back(std::move(line));
    return typed;
}

class ShippedTexts : public ::testing::Test {
protected:
    void SetUp() override {
        const QString program = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
        ASSERT_FALSE(program.isEmpty());
        SetProgramFolder(program);
    }
    void TearDown() override { SetProgramFolder(QString()); }

    static std::vector<TItem> List(const char* mask) {
        std::vector<TItem> list;
        ListExerciseFolder(QString::fromLatin1(mask), list);
        return list;
    }
};

} // namespace

// A character without a key (a typographic quote or dash, an ellipsis) would stop the student
// at that place for good.
TEST_F(ShippedTexts, EveryCharacterHasAKeyOnThePolishLayout) {
    std::set<unsigned char> keys;
    const bool loaded = LoadFromArchiveFile(
        ProgramFolderPath(QStringLiteral("keyboards.zlb")), "pl_prog_chars.txt", [&](QIODevice& device) {
            const QByteArray bytes = device.readAll();
            for (const std::string& line :
                 SplitLines(std::string_view(bytes.constData(), size_t(bytes.size()))))
                if (!line.empty())
                    keys.insert(static_cast<unsigned char>(line[0]));
        });
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(keys.count('a') && keys.count(0xB9 /* ą */) && keys.count(' '));

    for (const char* mask : {kTextsMask, kPoemsMask})
        for (const TItem& item : List(mask)) {
            const std::string name = QFileInfo(item.FilePath).fileName().toStdString();
            for (const std::string& line : TypedLines(item.FilePath))
                for (size_t i = 0; i < line.size(); ++i)
                    EXPECT_TRUE(keys.count(static_cast<unsigned char>(line[i])))
                        << name << ": byte " << int(static_cast<unsigned char>(line[i])) << " at " << i
                        << " in '" << line << "'";
        }
}

TEST_F(ShippedTexts, TextsAndPoemsHaveTheirSizeAndCleanLines) {
    struct Folder {
        const char* mask;
        size_t lowest, highest; // texts: characters of the body; poems: verse lines
        bool countLines;
    };
    for (const Folder& f : {Folder{kTextsMask, 600, 2000, false}, Folder{kPoemsMask, 8, 24, true}}) {
        const std::vector<TItem> list = List(f.mask);
        EXPECT_GE(list.size(), 12u) << f.mask;
        for (const TItem& item : list) {
            const std::string name = QFileInfo(item.FilePath).fileName().toStdString();
            const std::vector<std::string> typed = TypedLines(item.FilePath);
            size_t size = f.countLines ? typed.size() : 0;
            for (const std::string& line : typed) {
                if (!f.countLines)
                    size += line.size() + (size ? 1 : 0);
                EXPECT_EQ(line.find("  "), std::string::npos) << name << ": double blank in '" << line << "'";
                EXPECT_TRUE(line.front() != ' ' && line.back() != ' ') << name << ": '" << line << "'";
            }
            EXPECT_GE(size, f.lowest) << name;
            EXPECT_LE(size, f.highest) << name;
        }
    }
}
