// The archive writer and the data build: deterministic archives, text conversion, program folder.
#include "DataBuild.h"
#include "TextConvert.h"
#include "ZlbTestUtil.h"

#include <QFileInfo>
#include <QProcess>
#include <filesystem>
#include <fstream>

using namespace zlbtest;
namespace fs = std::filesystem;

namespace {

// ofstream does not create folders, so the parents are made first. Binary mode keeps CR LF and
// UTF-8 bytes as given. Writing to an existing path replaces its content, which the rebuild checks
// below depend on, and the temporary stream is closed before the function returns.
void WriteText(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Turns a throw into a value: the message if f throws a std::exception, an empty string if it
// returns normally. One comparison thus checks both that a call failed and what it said.
// Exceptions of other types pass through to the test runner.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ZlbPack, SameMembersGiveTheSameBytes) {
    // The two members force both outcomes of the storage choice: 5000 equal bytes shrink well,
    // while three different bytes leave deflate nothing to gain.
    const std::vector<zlbwrite::Member> members = {M("a.txt", std::string(5000, 'a')),
                                                   M("b.bin", "\x01\x02\x03")};
    const std::string first = zlbwrite::WriteArchive(members);
    EXPECT_EQ(first, zlbwrite::WriteArchive(members));
    // Reserved bytes are zero; a member that deflate cannot shrink is stored.
    const size_t trailer = TrailerAt(first);
    EXPECT_EQ(first.substr(trailer + 8, 8), std::string(8, '\0'));
    // Without a count, substr runs to the end of the string, so this also pins the length: exactly
    // 21 + 15 = 36 bytes from the trailer's start to the end of the archive.
    EXPECT_EQ(first.substr(trailer + 21), std::string(15, '\0'));
    TempArchives tmp;
    TZLBArchive a;
    a.OpenFile(tmp.Write(first));
    EXPECT_FALSE(a.GetEntry(0).Stored);
    EXPECT_TRUE(a.GetEntry(1).Stored);
    EXPECT_THROW(zlbwrite::WriteArchive({M(std::string(256, 'n'), "x")}), zlbwrite::WriteError);
}

TEST(TextConvert, Utf8BecomesCp1250OrNamesTheLine) {
    // Both kinds of line end must survive as they are, CR LF after the word and a lone LF after
    // the pilcrow. Each two-byte sequence becomes one byte, for example C5 BC becomes BF.
    EXPECT_EQ(Utf8ToCp1250("\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\n\xC2\xB6\n", "f.txt"),
              "Za\xBF\xF3\xB3\xE6\r\n\xB6\n"); // "Zażółć", "¶", byte order mark dropped
    EXPECT_EQ(ErrorOf([] { Utf8ToCp1250("ok\nok\r\nsnow \xE2\x98\x83 man\n", "data/x.txt"); }),
              "data/x.txt:3: character U+2603 has no cp1250 form");
    // A four-byte sequence must be reported as one code point, not as two surrogate halves, and
    // the last line needs no line end to be counted.
    EXPECT_EQ(ErrorOf([] { Utf8ToCp1250("ok\n\xF0\x9F\x98\x80", "y.txt"); }),
              "y.txt:2: character U+1F600 has no cp1250 form");
    // E6 announces a three-byte sequence but a line feed follows, so there is no character to name
    // and the message differs from the one for an unmappable character.
    EXPECT_EQ(ErrorOf([] { Utf8ToCp1250("a\nb\xE6\n", "z.txt"); }), "z.txt:2: invalid UTF-8");
}

TEST(DataBuild, ArchivesAndCopiesFollowTheTree) {
    // The steps of this test share one output folder and depend on their order: each build starts
    // from what the previous one left there.
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path data = root / "data", assets = root / "assets", out = root / "program";
    WriteText(data / "CMakeLists.txt", "# build rules stay out");
    WriteText(data / "archives/interface/messages.txt", "MSG001=Cze\xC5\x9B\xC4\x87\n");
    WriteText(data / "archives/interface/.gitkeep", "");
    // The explicit length is needed because the first byte is zero and would end a C string. FF
    // never occurs in UTF-8, so running this member through the text conversion would fail.
    WriteText(data / "archives/gallery/interface/frame.bin", std::string("\x00\x01\xFF", 3));
    WriteText(data / "courses/full/l_01.txt", "\xC4\x85\n");
    WriteText(data / "help/index.htm", "<p>\xC4\x85</p>");
    WriteText(assets / "assets.stamp", "");
    WriteText(assets / "interface/Main_BCG.bmp", "BMdata");

    DataBuildResult r = BuildData(data, assets, out);
    // The four outputs are interface.zlb, gallery/interface.zlb, the lesson text and the help
    // page. The build rules, the stamp and .gitkeep give none.
    EXPECT_EQ(r.Written, 4);
    EXPECT_FALSE(fs::exists(out / "CMakeLists.txt"));
    EXPECT_FALSE(fs::exists(out / "archives"));
    EXPECT_EQ(ReadFile(out / "courses/full/l_01.txt"), "\xB9\n");   // converted
    EXPECT_EQ(ReadFile(out / "help/index.htm"), "<p>\xC4\x85</p>"); // byte for byte

    TZLBArchive a;
    a.OpenFile(QString::fromStdString((out / "interface.zlb").string()));
    // The two members come from different trees, messages.txt from data and main_bcg.bmp from
    // assets: folders with the same relative path are merged into one archive.
    ASSERT_EQ(a.Count(), 2); // the hidden file is no member
    // Text members are converted too: C5 9B becomes 9C and C4 87 becomes E6.
    EXPECT_EQ(a.Extract("messages.txt"), "MSG001=Cze\x9C\xE6\n");
    EXPECT_EQ(a.Extract("main_bcg.bmp"), "BMdata");
    EXPECT_EQ(a.GetEntry(0).EntryName, "main_bcg.bmp"); // lower case, sorted by name
    a.OpenFile(QString::fromStdString((out / "gallery/interface.zlb").string()));
    EXPECT_EQ(a.Extract("frame.bin"), std::string("\x00\x01\xFF", 3));

    // Nothing changed: nothing rewritten. One changed source: one output.
    EXPECT_EQ(BuildData(data, assets, out).Written, 0);
    WriteText(data / "archives/interface/messages.txt", "MSG001=Hej\n");
    // Only interface.zlb depends on this source, so the other three outputs must not be counted.
    EXPECT_EQ(BuildData(data, assets, out).Written, 1);

    // A character without a cp1250 form fails with file and line; a clash of names fails too.
    WriteText(data / "courses/full/l_02.txt", "a\n\xE2\x82\xAC ok\n\xE2\x98\x83\n");
    EXPECT_NE(ErrorOf([&] { BuildData(data, assets, out); }).find("l_02.txt:3: character U+2603"),
              std::string::npos);
    // The bad lesson has to go first, or its error could hide the clash tested next.
    fs::remove(data / "courses/full/l_02.txt");
    // Member names are lower-cased, so this file and the one from the data tree both become
    // messages.txt. The build must refuse that instead of picking one.
    WriteText(assets / "interface/MESSAGES.TXT", "x");
    EXPECT_NE(ErrorOf([&] { BuildData(data, assets, out); }).find("also comes from"), std::string::npos);
    fs::remove(assets / "interface/MESSAGES.TXT");

    // No assets and no archives at all still build.
    fs::remove_all(data / "archives");
    // The assets folder named here was never created. An empty string from ErrorOf means that the
    // build did not throw.
    EXPECT_EQ(ErrorOf([&] { BuildData(data, root / "no-assets", out); }), "");
}

// A language folder inside an archive's folder holds that archive's members in the language: they go
// into the same archive under "en/", never into an archive of their own.
TEST(DataBuild, ALanguageFolderGivesMembersOfTheArchiveAbove) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path data = root / "data", assets = root / "assets", out = root / "program";
    WriteText(data / "archives/interface/messages.txt", "OK=Dobrze\n");
    WriteText(data / "archives/interface/en/messages.txt", "OK=Fine\n");
    WriteText(assets / "interface/BtnOK_up.bmp", "BMpl");
    WriteText(assets / "interface/en/BtnOK_up.bmp", "BMen");
    WriteText(assets / "gallery/interface/en/bar.bmp", "BMbar");
    WriteText(assets / "gallery/interface/bar.bmp", "BMpasek");
    BuildData(data, assets, out);
    EXPECT_FALSE(fs::exists(out / "interface/en.zlb"));
    EXPECT_FALSE(fs::exists(out / "gallery/interface/en.zlb"));

    TZLBArchive a;
    a.OpenFile(QString::fromStdString((out / "interface.zlb").string()));
    // Two files in two languages make four members. Equal file names do not clash here, because
    // the "en/" path is part of what must be unique.
    ASSERT_EQ(a.Count(), 4);
    EXPECT_EQ(a.Extract("messages.txt"), "OK=Dobrze\n");
    EXPECT_EQ(a.Extract("en/messages.txt"), "OK=Fine\n");
    EXPECT_EQ(a.Extract("en/btnok_up.bmp"), "BMen");
    EXPECT_EQ(a.Extract("btnok_up.bmp"), "BMpl");
    // IndexOf takes path and name joined, while the entry holds them apart, with the slash kept at
    // the end of the path.
    const TZLBEntry english = a.GetEntry(a.IndexOf("en/messages.txt"));
    EXPECT_EQ(english.EntryPath, "en/");
    EXPECT_EQ(english.EntryName, "messages.txt");
    a.OpenFile(QString::fromStdString((out / "gallery/interface.zlb").string()));
    EXPECT_EQ(a.Extract("en/bar.bmp"), "BMbar");
    EXPECT_EQ(a.Extract("bar.bmp"), "BMpasek");
}

namespace {

struct ToolRun {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

// Arguments go to the process as a list with no shell between, so backslashes and Polish letters
// need no quoting. A failed wait is recorded, but the function still returns a result.
ToolRun Zlbpack(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TYPORIA_ZLBPACK), args);
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    // A crash gives -1, which cannot be mistaken for the exit codes the tests expect: 0 for
    // success, 1 for a failed operation, 2 for wrong usage.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

} // namespace

TEST(ZlbPack, ListAndExtractReadThroughTheProgramsReader) {
    TempArchives tmp;
    const std::string text = "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\r\n"; // cp1250
    const QString archive = tmp.Write(
        zlbwrite::WriteArchive({M("\xBF\xF3\xB3w.txt", text, zlbwrite::Storage::Deflated),
                                M("raw.bin", std::string("\x00\x01\x02", 3), zlbwrite::Storage::Stored),
                                M("b.txt", std::string(4000, 'b'), zlbwrite::Storage::Auto, "sub\\")}));

    const ToolRun list = Zlbpack({QStringLiteral("list"), archive});
    EXPECT_EQ(list.Exit, 0) << list.Err;
    // The first column is the unpacked size, so the deflated b.txt shows 4000. Its path and name
    // are joined as stored, with no separator added.
    EXPECT_EQ(list.Out, std::to_string(text.size()) +
                            "\tdeflated\t\xC5\xBC\xC3\xB3\xC5\x82w.txt\n" // "żółw.txt" shown as UTF-8
                            "3\tstored\traw.bin\n"
                            "4000\tdeflated\tsub\\b.txt\n");

    // Names are typed as the list shows them; case of ASCII letters does not matter, as in the program.
    const struct {
        QString member;
        std::string bytes;
    } members[] = {{QStringLiteral("żółw.txt"), text},
                   {QStringLiteral("RAW.bin"), std::string("\x00\x01\x02", 3)},
                   {QStringLiteral("sub\\b.txt"), std::string(4000, 'b')}};
    for (const auto& m : members) {
        // The same output file serves every round, so extraction must replace old content: the 3
        // bytes of raw.bin follow a 19-byte text, and any remainder would break the comparison.
        const QString out = tmp.Path(QStringLiteral("out.bin"));
        const ToolRun run = Zlbpack({QStringLiteral("extract"), archive, m.member, out});
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(ReadFile(out.toStdString()), m.bytes) << m.member.toStdString();
    }
    // A "-" as the output sends the member to standard output. Nothing else may be printed there,
    // and the zero byte must come through.
    const ToolRun toStdout = Zlbpack({QStringLiteral("extract"), archive, QStringLiteral("raw.bin"), "-"});
    EXPECT_EQ(toStdout.Out, std::string("\x00\x01\x02", 3));
}

TEST(ZlbPack, DamagedArchivesFailWithTheReadersMessage) {
    TempArchives tmp;
    std::string archive =
        Plain({M("a.txt", std::string(3000, 'a')), M("b.txt", "bbb", zlbwrite::Storage::Stored)});
    const QString good = tmp.Write(archive, QStringLiteral("good.zlb"));
    std::string wrongCrc = archive;
    // The patched archives must still pass the whole-file check, since the messages expected for
    // them come from the later checks on single members.
    PatchEntry(wrongCrc, 1, 524, 12345); // b.txt's content no longer matches its CRC
    std::string shortSize = archive;
    // The entry now claims 2999 bytes while its stream unpacks to 3000, one too many.
    PatchEntry(shortSize, 0, 512, 2999);
    std::string corrupted = archive;
    corrupted[0] ^= 0x40;
    const QString out = tmp.Path(QStringLiteral("out.bin"));
    const QStringList listGood = {"list", good};
    // Rows are initialised in order and before the loop runs, so the second row can name the
    // bad.zlb that the first one wrote.
    const struct {
        const char* what;
        QStringList args;
        std::string message;
    } cases[] = {
        {"whole-file CRC",
         {"list", tmp.Write(corrupted, QStringLiteral("bad.zlb"))},
         "The archive file appears to be corrupted"},
        {"whole-file CRC at extraction",
         {"extract", tmp.Path(QStringLiteral("bad.zlb")), "a.txt", out},
         "The archive file appears to be corrupted"},
        {"missing archive", {"list", tmp.Path(QStringLiteral("none.zlb"))}, "Archive file not found"},
        {"missing member",
         {"extract", good, "c.txt", out},
         "File not found in archive: c.txt (" + good.toStdString() + ")"},
        {"member with no cp1250 name",
         {"extract", good, QStringLiteral("☃.txt"), out},
         "File not found in archive"},
        {"member CRC",
         {"extract", tmp.Write(wrongCrc, QStringLiteral("crc.zlb")), "b.txt", out},
         "File (1) failed CRC check"},
        {"member stream longer than its size",
         {"extract", tmp.Write(shortSize, QStringLiteral("size.zlb")), "a.txt", out},
         "File (0) is corrupt"},
        {"output not writable",
         {"extract", good, "a.txt", "/nonexistent-dir/out.bin"},
         "cannot write /nonexistent-dir/out.bin"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Zlbpack(c.args);
        EXPECT_EQ(run.Exit, 1) << c.what;
        // The comparison is exact: standard error holds the one message and a line end, nothing
        // more.
        EXPECT_EQ(run.Err, c.message + "\n") << c.what;
    }
    // The control case: the undamaged archive lists without error, so the failures above come from
    // the damage or the arguments.
    EXPECT_EQ(Zlbpack(listGood).Exit, 0);
    EXPECT_EQ(Zlbpack({"list"}).Exit, 2); // usage
}

// The tool reads through the program's reader, so a deflate bomb stops at the same bound and no
// output file is written.
TEST(ZlbPack, ExtractRefusesADeflateBomb) {
    TempArchives tmp;
    // One byte over the bound is the smallest size that must be refused. Zeros pack so well that
    // the archive itself stays small.
    const QString archive = tmp.Write(zlbwrite::WriteArchive(
        {M("words.txt", std::string(zlb::MaxMemberBytes + 1, '\0'), zlbwrite::Storage::Deflated)}));
    const QString out = tmp.Path(QStringLiteral("out.bin"));
    const ToolRun run = Zlbpack({QStringLiteral("extract"), archive, QStringLiteral("words.txt"), out});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("File (0) is too large: words.txt ("), std::string::npos) << run.Err;
    EXPECT_FALSE(QFileInfo::exists(out));
}
