// The archive writer and the data build: deterministic archives, text conversion, program folder.
#include "DataBuild.h"
#include "TextConvert.h"
#include "ZlbTestUtil.h"

#include <filesystem>
#include <fstream>

using namespace zlbtest;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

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
    const std::vector<zlbwrite::Member> members = {M("a.txt", std::string(5000, 'a')),
                                                   M("b.bin", "\x01\x02\x03")};
    const std::string first = zlbwrite::WriteArchive(members);
    EXPECT_EQ(first, zlbwrite::WriteArchive(members));
    // Reserved bytes are zero; a member that deflate cannot shrink is stored.
    const size_t trailer = TrailerAt(first);
    EXPECT_EQ(first.substr(trailer + 8, 8), std::string(8, '\0'));
    EXPECT_EQ(first.substr(trailer + 21), std::string(15, '\0'));
    TempArchives tmp;
    TZLBArchive a;
    a.OpenFile(tmp.Write(first));
    EXPECT_FALSE(a.GetEntry(0).Stored);
    EXPECT_TRUE(a.GetEntry(1).Stored);
    EXPECT_THROW(zlbwrite::WriteArchive({M(std::string(256, 'n'), "x")}), zlbwrite::WriteError);
}

TEST(TextConvert, Utf8BecomesCp1250OrNamesTheLine) {
    EXPECT_EQ(Utf8ToCp1250("\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\n\xC2\xB6\n", "f.txt"),
              "Za\xBF\xF3\xB3\xE6\r\n\xB6\n"); // "Zażółć", "¶", byte order mark dropped
    EXPECT_EQ(ErrorOf([] { Utf8ToCp1250("ok\nok\r\nsnow \xE2\x98\x83 man\n", "data/x.txt"); }),
              "data/x.txt:3: character U+2603 has no cp1250 form");
    EXPECT_EQ(ErrorOf([] { Utf8ToCp1250("ok\n\xF0\x9F\x98\x80", "y.txt"); }),
              "y.txt:2: character U+1F600 has no cp1250 form");
    EXPECT_EQ(ErrorOf([] { Utf8ToCp1250("a\nb\xE6\n", "z.txt"); }), "z.txt:2: invalid UTF-8");
}

TEST(DataBuild, ArchivesAndCopiesFollowTheTree) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path data = root / "data", assets = root / "assets", out = root / "program";
    WriteText(data / "CMakeLists.txt", "# build rules stay out");
    WriteText(data / "archives/interface/messages.txt", "MSG001=Cze\xC5\x9B\xC4\x87\n");
    WriteText(data / "archives/interface/.gitkeep", "");
    WriteText(data / "archives/gallery/interface/frame.bin", std::string("\x00\x01\xFF", 3));
    WriteText(data / "courses/full/l_01.txt", "\xC4\x85\n");
    WriteText(data / "help/index.htm", "<p>\xC4\x85</p>");
    WriteText(assets / "assets.stamp", "");
    WriteText(assets / "interface/Main_BCG.bmp", "BMdata");

    DataBuildResult r = BuildData(data, assets, out);
    EXPECT_EQ(r.Written, 4);
    EXPECT_FALSE(fs::exists(out / "CMakeLists.txt"));
    EXPECT_FALSE(fs::exists(out / "archives"));
    EXPECT_EQ(ReadFile(out / "courses/full/l_01.txt"), "\xB9\n");   // converted
    EXPECT_EQ(ReadFile(out / "help/index.htm"), "<p>\xC4\x85</p>"); // byte for byte

    TZLBArchive a;
    a.OpenFile(QString::fromStdString((out / "interface.zlb").string()));
    ASSERT_EQ(a.Count(), 2); // the hidden file is no member
    EXPECT_EQ(a.Extract("messages.txt"), "MSG001=Cze\x9C\xE6\n");
    EXPECT_EQ(a.Extract("main_bcg.bmp"), "BMdata");
    EXPECT_EQ(a.GetEntry(0).EntryName, "main_bcg.bmp"); // lower case, sorted by name
    a.OpenFile(QString::fromStdString((out / "gallery/interface.zlb").string()));
    EXPECT_EQ(a.Extract("frame.bin"), std::string("\x00\x01\xFF", 3));

    // Nothing changed: nothing rewritten. One changed source: one output.
    EXPECT_EQ(BuildData(data, assets, out).Written, 0);
    WriteText(data / "archives/interface/messages.txt", "MSG001=Hej\n");
    EXPECT_EQ(BuildData(data, assets, out).Written, 1);

    // A character without a cp1250 form fails with file and line; a clash of names fails too.
    WriteText(data / "courses/full/l_02.txt", "a\n\xE2\x82\xAC ok\n\xE2\x98\x83\n");
    EXPECT_NE(ErrorOf([&] { BuildData(data, assets, out); }).find("l_02.txt:3: character U+2603"),
              std::string::npos);
    fs::remove(data / "courses/full/l_02.txt");
    WriteText(assets / "interface/MESSAGES.TXT", "x");
    EXPECT_NE(ErrorOf([&] { BuildData(data, assets, out); }).find("also comes from"), std::string::npos);
    fs::remove(assets / "interface/MESSAGES.TXT");

    // No assets and no archives at all still build.
    fs::remove_all(data / "archives");
    EXPECT_EQ(ErrorOf([&] { BuildData(data, root / "no-assets", out); }), "");
}
