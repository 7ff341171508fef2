// Damaged and hostile archives are refused with the reader's messages, never obeyed.
#include "ZlbFuzzInput.h"
#include "ZlbTestUtil.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace zlbtest;
using zlbwrite::Storage;

namespace {

std::string Text(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i)
        s += "word" + std::to_string(i % 97) + ' ';
    s.resize(n);
    return s;
}

std::string TwoMembers(bool packed) {
    zlbwrite::Options o;
    o.PackRegistry = packed;
    return zlbwrite::WriteArchive({M("a.txt", Text(5000)), M("b.bin", Text(300), Storage::Stored)}, o);
}

void SetTrailer(std::string& bytes, size_t field, uint32_t value) {
    PutLe32(bytes, TrailerAt(bytes) + field, value);
}

} // namespace

TEST(ZlbHostile, DamagedFilesAreRefusedAtOpen) {
    const std::string corrupted = "The archive file appears to be corrupted";
    const std::string list = "Unable to read archive file list";
    struct Case {
        const char* what;
        std::function<std::string()> make;
        std::string message;
    } cases[] = {
        {"empty file", [] { return std::string(); }, corrupted},
        {"shorter than a trailer", [] { return std::string(35, '\0'); }, corrupted},
        {"last byte cut off",
         [] {
             auto b = TwoMembers(true);
             b.pop_back();
             return b;
         },
         corrupted},
        {"trailer CRC wrong",
         [] {
             auto b = TwoMembers(true);
             b[TrailerAt(b)] ^= 1;
             return b;
         },
         corrupted},
        {"negative entry count",
         [] {
             auto b = TwoMembers(false);
             SetTrailer(b, 4, 0xFFFFFFFF);
             return b;
         },
         list},
        {"plain registry past the trailer",
         [] {
             auto b = TwoMembers(false);
             SetTrailer(b, 4, 3);
             return b;
         },
         list},
        {"huge plain entry count",
         [] {
             auto b = TwoMembers(false);
             SetTrailer(b, 4, 0x7FFFFFFF);
             return b;
         },
         list},
        {"huge packed entry count",
         [] {
             auto b = TwoMembers(true);
             SetTrailer(b, 4, 0x7FFFFFFF);
             return b;
         },
         list},
        {"packed registry inflates short",
         [] {
             auto b = TwoMembers(true);
             SetTrailer(b, 4, 3);
             return b;
         },
         list},
        {"registry offset past the end",
         [] {
             auto b = TwoMembers(false);
             SetTrailer(b, 16, uint32_t(b.size()));
             return b;
         },
         list},
        {"registry offset at 4 GB",
         [] {
             auto b = TwoMembers(true);
             SetTrailer(b, 16, 0xFFFFFFFF);
             return b;
         },
         list},
        {"plain registry marked packed",
         [] {
             auto b = TwoMembers(false);
             b[TrailerAt(b) + 20] = 1;
             return b;
         },
         list},
        {"packed registry marked plain",
         [] {
             auto b = TwoMembers(true);
             b[TrailerAt(b) + 20] = 0;
             SetTrailer(b, 4, 0);
             return b;
         },
         ""},
    };
    TempArchives tmp;
    for (const Case& c : cases) {
        TZLBArchive a;
        EXPECT_EQ(ZlbMessage([&] { a.OpenFile(tmp.Write(c.make())); }), c.message) << c.what;
        if (!c.message.empty()) {
            EXPECT_FALSE(a.Active()) << c.what;
            EXPECT_EQ(ZlbMessage([&] { a.Count(); }), "No archive is currently open") << c.what;
        }
    }
}

TEST(ZlbHostile, DamagedMembersAreCorrupt) {
    struct Case {
        const char* what;
        int member;
        size_t field;
        std::function<uint32_t(const std::string&)> value;
    } cases[] = {
        {"data offset past the end", 0, 520, [](const std::string& b) { return uint32_t(b.size() + 10); }},
        {"data offset at 4 GB", 0, 520, [](const std::string&) { return 0xFFFFFFFFu; }},
        {"stored size past the data", 1, 512, [](const std::string& b) { return uint32_t(b.size()); }},
        {"stored size at 2 GB", 1, 512, [](const std::string&) { return 0x7FFFFFFFu; }},
        {"negative size", 0, 512, [](const std::string&) { return 0xFFFFFFF0u; }},
        {"negative stored size", 1, 512, [](const std::string&) { return 0x80000000u; }},
        {"stream shorter than the size", 0, 512, [](const std::string&) { return 5001u; }},
        {"stream at most 2 GB", 0, 512, [](const std::string&) { return 0x7FFFFFFFu; }},
        {"stream longer than the size", 0, 512, [](const std::string&) { return 4999u; }},
        {"stream longer than an empty size", 0, 512, [](const std::string&) { return 0u; }},
        {"stored data read as a stream", 1, 528, [](const std::string&) { return 0u; }},
        {"stream starting in its middle", 0, 520, [](const std::string&) { return 40u; }},
    };
    TempArchives tmp;
    for (const Case& c : cases) {
        std::string bytes = TwoMembers(false);
        PatchEntry(bytes, c.member, c.field, c.value(bytes));
        TZLBArchive a;
        ASSERT_EQ(ZlbMessage([&] { a.OpenFile(tmp.Write(bytes)); }), "") << c.what;
        const std::string expected = "File (" + std::to_string(c.member) + ") is corrupt";
        QBuffer target;
        target.open(QIODevice::ReadWrite);
        EXPECT_EQ(ZlbMessage([&] { a.ExtractByIndex(c.member, target); }), expected) << c.what;
        // The other member is unharmed.
        const int other = 1 - c.member;
        EXPECT_EQ(ZlbMessage([&] { a.Extract(a.GetEntry(other).EntryName); }), "") << c.what;
    }
}

TEST(ZlbHostile, StreamCutShortByTheEndOfTheFile) {
    // The only member's stream is cut: its tail would be where the registry and trailer are.
    const std::string full = zlbwrite::Deflate(Text(100000), 9);
    std::string bytes = Plain({M("a.txt", std::string(10, 'x'), Storage::Stored)});
    const std::string cut = full.substr(0, full.size() / 2);
    bytes.insert(0, cut);
    const size_t registry = GetLe32(bytes, TrailerAt(bytes) + 16) + cut.size();
    PutLe32(bytes, TrailerAt(bytes) + 16, uint32_t(registry));
    PutLe32(bytes, registry + 512, 100000);
    PutLe32(bytes, registry + 520, 0);
    bytes[registry + 528] = 0;
    zlbwrite::RefreshTrailerCrc(bytes);
    TempArchives tmp;
    TZLBArchive a;
    a.OpenFile(tmp.Write(bytes));
    EXPECT_EQ(ZlbMessage([&] { a.Extract("a.txt"); }), "File (0) is corrupt");
}

TEST(ZlbHostile, ArchiveReplacedByAShorterFileAfterOpening) {
    TempArchives tmp;
    const QString path = tmp.Write(TwoMembers(true));
    TZLBArchive a;
    a.OpenFile(path);
    tmp.Write(std::string(20, '\0'));
    EXPECT_EQ(ZlbMessage([&] { a.Extract("a.txt"); }), "File (0) is corrupt");
    QFile::remove(path);
    EXPECT_EQ(ZlbMessage([&] { a.Extract("a.txt"); }), "Unable to open file (" + path.toStdString() + ")");
}

// Inputs the fuzzer once found interesting stay here as regression cases.
TEST(ZlbHostile, FuzzRegressionInputsOnlyRaiseArchiveErrors) {
    const QDir corpus(QStringLiteral(TYPORIA_FUZZ_CORPUS));
    const QFileInfoList files = corpus.entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << "no regression inputs in " << TYPORIA_FUZZ_CORPUS;
    TempArchives tmp;
    for (const QFileInfo& f : files) {
        QFile input(f.absoluteFilePath());
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        const QString path =
            tmp.Write(ZlbFuzzArchive(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())));
        TZLBArchive a;
        a.CheckCRC = true;
        try {
            a.OpenFile(path);
            for (int i = 0; i < a.Count(); ++i) {
                QBuffer target;
                target.open(QIODevice::ReadWrite);
                try {
                    a.ExtractByIndex(i, target);
                } catch (const EZLBError&) {
                }
            }
        } catch (const EZLBError&) {
        }
    }
}
