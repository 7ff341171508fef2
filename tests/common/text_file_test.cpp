// Plain files the program reads: only regular files, bounded, never blocking; text decoded from
// UTF-16, UTF-8 or cp1250, and binary files refused.
#include "common/RegularFile.h"
#include "common/TextFile.h"
#include "common/translations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

} // namespace

// One table of hostile and awkward files for the reader every plain-text reader shares.
TEST(TextFile, HostileAndEncodedFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.txt")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    Write(dir, "big.txt", QByteArray(2000, 'a'));
    Write(dir, "utf16le.txt", Utf16(QString::fromUtf8("Żółw\r\nkoń €\n"), false));
    Write(dir, "utf16be.txt", Utf16(QString::fromUtf8("Żółw\r\nkoń €\n"), true));
    Write(dir, "utf8.txt",
          "\xEF\xBB\xBF"
          "Ż\xC3\xB3\xC5\x82w\nko\xC5\x84 \xE2\x82\xAC\n");
    Write(dir, "cp1250.txt", "\xAF\xF3\xB3w\rko\xF1 \x80\n");
    Write(dir, "elf.txt",
          QByteArray("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                     16));
    Write(dir, "nul.txt", QByteArray("text\0more\n", 10));
    Write(dir, "controls.txt", QByteArray("\x01\x02\x03\x04\x05 ab\n"));
    Write(dir, "utf16nul.txt",
          QByteArray("\xFF\xFE"
                     "a\0\0\0b\0",
                     8));

    const std::vector<std::string> polish = {"\xAF\xF3\xB3w", "ko\xF1 \x80"};
    struct Case {
        const char* name;
        TTextStatus status;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"fifo.txt", TTextStatus::NotRegular, {}}, // would block in open() for a writer
        {"zero.txt", TTextStatus::NotRegular, {}}, // would never end
        {"folder.txt", TTextStatus::NotRegular, {}}, {"dangling.txt", TTextStatus::Missing, {}},
        {"missing.txt", TTextStatus::Missing, {}},   {"big.txt", TTextStatus::TooLarge, {}},
        {"utf16le.txt", TTextStatus::Ok, polish},    {"utf16be.txt", TTextStatus::Ok, polish},
        {"utf8.txt", TTextStatus::Ok, polish},       {"cp1250.txt", TTextStatus::Ok, polish},
        {"elf.txt", TTextStatus::NotText, {}},       {"nul.txt", TTextStatus::NotText, {}},
        {"controls.txt", TTextStatus::NotText, {}},  {"utf16nul.txt", TTextStatus::NotText, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines{"stale"};
        EXPECT_EQ(ReadTextLines(dir.filePath(QString::fromLatin1(c.name)), 1000, lines), c.status);
        EXPECT_EQ(lines, c.lines);
    }
    // /proc files call themselves regular with size 0; a read error is told apart from no text.
    std::vector<std::string> lines;
    EXPECT_EQ(ReadTextLines(QStringLiteral("/proc/self/mem"), 1000, lines), TTextStatus::Unreadable);
}

TEST(TextFile, BoundsAndHeads) {
    QTemporaryDir dir;
    // Exactly at the bound is read; one byte over is refused, even when stat saw a smaller file.
    const QString edge = Write(dir, "edge.txt", QByteArray(100, 'x'));
    QByteArray bytes;
    EXPECT_EQ(ReadRegularFile(edge, 100, bytes), TFileStatus::Ok);
    EXPECT_EQ(bytes.size(), 100);
    EXPECT_EQ(ReadRegularFile(edge, 99, bytes), TFileStatus::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());

    // A head keeps only whole lines: a cut UTF-8 letter or a cut line never shows.
    const QString head = Write(
        dir, "head.txt", "#title=\xC5\xBB\xC3\xB3\xC5\x82w\n#HTMLInfo=x\ntext \xC5\xBC\xC3\xB3\xC5\x82w\n");
    std::vector<std::string> lines;
    EXPECT_EQ(ReadTextHeadLines(head, 20, lines), TTextStatus::Ok);
    EXPECT_EQ(lines, std::vector<std::string>{"#title=\xAF\xF3\xB3w"});
    EXPECT_EQ(ReadTextHeadLines(head, 1000, lines), TTextStatus::Ok);
    EXPECT_EQ(lines.size(), 3u);
    const QString utf16 = Write(dir, "head16.txt", Utf16(QStringLiteral("#title=ab\ncdef\n"), false));
    EXPECT_EQ(ReadTextHeadLines(utf16, 23, lines), TTextStatus::Ok); // ends inside "cdef"
    EXPECT_EQ(lines, std::vector<std::string>{"#title=ab"});
    // A long file: only the head is read, so the file may be far over any bound.
    EXPECT_EQ(ReadTextHeadLines(dir.filePath("edge.txt"), 10, lines), TTextStatus::Ok);
    EXPECT_TRUE(lines.empty()); // one line longer than the head
}

TEST(TextFile, MessagesNameTheFileAndTheBound) {
    EXPECT_TRUE(TextStatusMessage(TTextStatus::Ok, "a.txt").isEmpty());
    // Without a message table the key and the path still say what happened.
    EXPECT_EQ(TextStatusMessage(TTextStatus::NotText, "/x/a.txt"), QStringLiteral("FileNotText: /x/a.txt"));
    TTranslations table;
    table.LoadFromLines({QString::fromUtf8("FileTooLarge=Plik %s jest za duży: najwyżej %d MB.")});
    TTranslations* saved = Translations;
    Translations = &table;
    EXPECT_EQ(TextStatusMessage(TTextStatus::TooLarge, "/x/a.txt", 4 << 20),
              QString::fromUtf8("Plik /x/a.txt jest za duży: najwyżej 4 MB."));
    Translations = saved;
}
