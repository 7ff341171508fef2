// Damaged and hostile archives are refused with the reader's messages, never obeyed.
#include "ZlbFuzzInput.h"
#include "ZlbTestUtil.h"
#include "common/translations.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace zlbtest;
using zlbwrite::Storage;

namespace {

// Repeats word0 to word96 until n is reached and trims the excess: for n = 10, "word0 word1 "
// becomes "word0 word". The text deflates well, and its length is exactly n, which the size cases
// below depend on.
std::string Text(size_t n) {
    std::string s;
    for (size_t i = 0; s.size() < n; ++i)
        s += "word" + std::to_string(i % 97) + ' ';
    s.resize(n);
    return s;
}

// Member 0 has 5000 bytes and is read as a deflate stream; member 1 has 300 bytes stored as they
// are. The damage tables refer to both by index and count on these sizes.
std::string TwoMembers(bool packed) {
    zlbwrite::Options o;
    o.PackRegistry = packed;
    return zlbwrite::WriteArchive({M("a.txt", Text(5000)), M("b.bin", Text(300), Storage::Stored)}, o);
}

// The trailer's CRC covers only the bytes before the trailer, so it needs no refresh here. The
// altered field gets past the CRC check and has to be caught by its own.
void SetTrailer(std::string& bytes, size_t field, uint32_t value) {
    PutLe32(bytes, TrailerAt(bytes) + field, value);
}

} // namespace

TEST(ZlbHostile, DamagedFilesAreRefusedAtOpen) {
    const std::string corrupted = "The archive file appears to be corrupted";
    // Reported when the CRC is right but the registry cannot be read as the trailer describes it.
    const std::string list = "Unable to read archive file list";
    struct Case {
        const char* what;
        std::function<std::string()> make;
        // Empty when the archive is expected to open.
        std::string message;
    } cases[] = {
        {"empty file", [] { return std::string(); }, corrupted},
        {"shorter than a trailer", [] { return std::string(35, '\0'); }, corrupted},
        {"last byte cut off",
         [] {
             auto b = TwoMembers(true);
             // The trailer is found from the end of the file, so with one byte missing each of its
             // fields is read from the wrong place.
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
             // As a signed 32-bit number this is -1.
             SetTrailer(b, 4, 0xFFFFFFFF);
             return b;
         },
         list},
        {"plain registry past the trailer",
         [] {
             auto b = TwoMembers(false);
             // The file holds two entries, so a third would have to be read from the trailer.
             SetTrailer(b, 4, 3);
             return b;
         },
         list},
        {"huge plain entry count",
         [] {
             auto b = TwoMembers(false);
             // This count times an entry of over 500 bytes does not fit in 32 bits. A size check
             // done in 32-bit arithmetic could wrap to a small number and let it through.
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
             // The packed stream ends after two entries while three are claimed, so inflating
             // succeeds but yields too little.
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
             // With the count at 0 no entry is read from the packed bytes, so the wrong flag does
             // no harm and the archive opens as an empty one.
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
            // A refused archive must not stay half open: it is inactive and its registry cannot be
            // queried.
            EXPECT_FALSE(a.Active()) << c.what;
            EXPECT_EQ(ZlbMessage([&] { a.Count(); }), "No archive is currently open") << c.what;
        }
    }
}

// The trailer and registry are readable here; only one field of one entry is wrong. Such damage
// shows at extraction, not at opening. Sizes 5001 and 4999 sit on either side of member 0's true
// 5000 bytes, so a stream that ends early and one that runs on are both tried.
TEST(ZlbHostile, DamagedMembersAreCorrupt) {
    struct Case {
        const char* what;
        int member;
        // Byte offset within a registry entry: 512 is the unpacked size, 520 the data offset and
        // 528 the stored flag.
        size_t field;
        // A function, because some values depend on the size of the archive being damaged.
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
        // The registry is left plain so that an entry can be patched in place.
        std::string bytes = TwoMembers(false);
        PatchEntry(bytes, c.member, c.field, c.value(bytes));
        TZLBArchive a;
        ASSERT_EQ(ZlbMessage([&] { a.OpenFile(tmp.Write(bytes)); }), "") << c.what;
        // A size beyond the member bound is refused as such, before the data is looked at.
        const bool tooLarge = c.field == 512 && int32_t(c.value(bytes)) > zlb::MaxMemberBytes;
        // The comparison above is signed, so 0xFFFFFFF0 counts as -16 and is reported as corrupt,
        // while 0x7FFFFFFF exceeds the bound and is reported as too large.
        const std::string expected =
            "File (" + std::to_string(c.member) + (tooLarge ? ") is too large" : ") is corrupt");
        QBuffer target;
        target.open(QIODevice::ReadWrite);
        EXPECT_EQ(ZlbMessage([&] { a.ExtractByIndex(c.member, target); }), expected) << c.what;
        // The other member is unharmed.
        const int other = 1 - c.member;
        // Uses the same open archive, so it also shows that a failed extraction leaves the reader
        // usable.
        EXPECT_EQ(ZlbMessage([&] { a.Extract(a.GetEntry(other).EntryName); }), "") << c.what;
    }
}

TEST(ZlbHostile, StreamCutShortByTheEndOfTheFile) {
    // The only member's stream is cut: its tail would be where the registry and trailer are.
    const std::string full = zlbwrite::Deflate(Text(100000), 9);
    // A one-member archive that serves as a frame: the cut stream is put in front of it and its
    // entry is rewritten to point there.
    std::string bytes = Plain({M("a.txt", std::string(10, 'x'), Storage::Stored)});
    const std::string cut = full.substr(0, full.size() / 2);
    bytes.insert(0, cut);
    // The insertion moved the registry by the length of the cut stream, but the trailer still
    // holds the old offset.
    const size_t registry = GetLe32(bytes, TrailerAt(bytes) + 16) + cut.size();
    PutLe32(bytes, TrailerAt(bytes) + 16, uint32_t(registry));
    // The entry now states 100000 bytes, starting at offset 0 and not stored. Inflating therefore
    // runs off the cut stream into the ten x bytes and then the registry.
    PutLe32(bytes, registry + 512, 100000);
    PutLe32(bytes, registry + 520, 0);
    bytes[registry + 528] = 0;
    // Bytes before the trailer have changed. With the old CRC the open would be refused and the
    // cut stream never reached.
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
    // Written without a name, this has to land on the same path as the first archive. The registry
    // read at opening stays in memory, but the data it points to is gone.
    tmp.Write(std::string(20, '\0'));
    EXPECT_EQ(ZlbMessage([&] { a.Extract("a.txt"); }), "File (0) is corrupt");
    // The error changes from corrupt data to a failed open, since each extraction opens the file
    // again by its path.
    QFile::remove(path);
    EXPECT_EQ(ZlbMessage([&] { a.Extract("a.txt"); }), "Unable to open file (" + path.toStdString() + ")");
}

// Inputs the fuzzer once found interesting stay here as regression cases.
TEST(ZlbHostile, FuzzRegressionInputsOnlyRaiseArchiveErrors) {
    const QDir corpus(QStringLiteral(TYPORIA_FUZZ_CORPUS));
    const QFileInfoList files = corpus.entryInfoList(QDir::Files);
    // Without this an empty or misplaced corpus folder would let the test pass with nothing tried.
    ASSERT_FALSE(files.isEmpty()) << "no regression inputs in " << TYPORIA_FUZZ_CORPUS;
    TempArchives tmp;
    for (const QFileInfo& f : files) {
        QFile input(f.absoluteFilePath());
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        const QString path =
            tmp.Write(ZlbFuzzArchive(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())));
        TZLBArchive a;
        // Switched on so that the inputs also go through the CRC check.
        a.CheckCRC = true;
        try {
            a.OpenFile(path);
            for (int i = 0; i < a.Count(); ++i) {
                QBuffer target;
                target.open(QIODevice::ReadWrite);
                // Caught for each member, so one bad member does not keep the rest from being
                // tried. The outer handler takes errors from opening. An exception of another type
                // is not caught and fails the test.
                try {
                    a.ExtractByIndex(i, target);
                } catch (const EZLBError&) {
                }
            }
        } catch (const EZLBError&) {
        }
    }
}

// Only regular files are archives: nothing that blocks in open() or never ends is read.
TEST(ZlbHostile, OnlyRegularFilesAreOpened) {
    TempArchives tmp;
    const QString good = tmp.Write(TwoMembers(true), QStringLiteral("good.zlb"));
    const QString fifo = tmp.Path(QStringLiteral("fifo.zlb"));
    // Opening a FIFO for reading normally waits for a writer, and there is none, so a reader that
    // tried it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(tmp.Path(QString())).mkdir(QStringLiteral("folder.zlb"));
    // Reading /dev/zero never reaches an end, so the link must be judged by what it points to and
    // not by its own name.
    QFile::link(QStringLiteral("/dev/zero"), tmp.Path(QStringLiteral("zero.zlb")));
    QFile::link(tmp.Path(QStringLiteral("folder.zlb")), tmp.Path(QStringLiteral("folderlink.zlb")));
    QFile::link(tmp.Path(QStringLiteral("missing.zlb")), tmp.Path(QStringLiteral("dangling.zlb")));
    QFile::link(good, tmp.Path(QStringLiteral("goodlink.zlb")));
    const auto unable = [&](const char* name) {
        return "Unable to open file (" + tmp.Path(QString::fromUtf8(name)).toStdString() + ")";
    };
    // Folders and dangling links count as not found, also when reached through a link. A FIFO or
    // device exists but is refused. A link to a regular file opens normally.
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"fifo.zlb", unable("fifo.zlb")},           {"zero.zlb", unable("zero.zlb")},
        {"folder.zlb", "Archive file not found"},   {"folderlink.zlb", "Archive file not found"},
        {"dangling.zlb", "Archive file not found"}, {"goodlink.zlb", ""},
    };
    for (const auto& c : cases) {
        TZLBArchive a;
        EXPECT_EQ(ZlbMessage([&] { a.OpenFile(tmp.Path(QString::fromUtf8(c.name))); }), c.message) << c.name;
        EXPECT_EQ(a.Active(), c.message.empty()) << c.name;
    }

    // An archive swapped for a FIFO after opening is not waited for at extraction either.
    TZLBArchive a;
    a.OpenFile(good);
    QFile::remove(good);
    // The path now names a FIFO although the archive was opened from a regular file, so the kind
    // of file has to be checked again at extraction.
    ASSERT_EQ(mkfifo(QFile::encodeName(good).constData(), 0600), 0);
    EXPECT_EQ(ZlbMessage([&] { a.Extract("a.txt"); }), "Unable to open file (" + good.toStdString() + ")");
}

namespace {

// A valid archive whose packed registry really inflates to `count` empty entries.
std::string ArchiveWithEmptyEntries(int64_t count) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    // The zeros are fed to deflate from this 1 MB buffer, so the whole registry is never held in
    // memory while the archive is built.
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char piece[1 << 16];
    // Each pass takes at most what is left, so left stops at 0 and that pass finishes the stream.
    // The condition allows 0 so that a count of 0 still gets one finishing pass; the break ends
    // the loop.
    for (int64_t left = count * zlb::EntrySize; left >= 0;) {
        const int64_t n = std::min<int64_t>(left, int64_t(zeros.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        // A completely filled piece may mean that more output is waiting, so deflate is called
        // again until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(piece);
            z.avail_out = sizeof piece;
            rc = deflate(&z, flush);
            out.append(piece, sizeof piece - z.avail_out);
        } while (z.avail_out == 0);
        if (rc == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);
    std::string trailer(zlb::TrailerSize, '\0');
    PutLe32(trailer, 4, uint32_t(count));
    // There is no member data, so the registry starts at the beginning of the file.
    PutLe32(trailer, 16, 0);
    trailer[20] = 1;
    out += trailer;
    zlbwrite::RefreshTrailerCrc(out);
    return out;
}

} // namespace

// A small file that claims a huge registry is refused before it can take the memory: 200,000
// entries are 106 MB of registry from a file of about 100 KB.
TEST(ZlbHostile, InflatedEntryCountIsRefusedWithBoundedMemory) {
    TempArchives tmp;
    const QString small = tmp.Write(ArchiveWithEmptyEntries(1000), QStringLiteral("small.zlb"));
    const QString huge = tmp.Write(ArchiveWithEmptyEntries(200000), QStringLiteral("huge.zlb"));
    // Confirms the premise: the file itself is small, so only what it inflates to can be the
    // reason for refusing it.
    ASSERT_LT(QFileInfo(huge).size(), 200 * 1024);
    {
        TZLBArchive a;
        a.OpenFile(small); // a registry that really holds its entries is read
        EXPECT_EQ(a.Count(), 1000);
    }
    // Measured in a child process, whose peak resident size starts at its current size.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        TZLBArchive a;
        const std::string message = ZlbMessage([&] { a.OpenFile(huge); });
        getrusage(RUSAGE_SELF, &after);
        // On Linux ru_maxrss is a peak in kilobytes, so memory taken and freed again during the
        // open is still counted.
        const long grownKb = after.ru_maxrss - before.ru_maxrss;
        // The result travels as an exit code because a failed expectation in the child would not
        // reach the parent. _exit skips destructors and exit handlers, so the child does not clean
        // up the temporary files that the parent still owns.
        _exit(message != "Unable to read archive file list" ? 1 : grownKb > 32 * 1024 ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read, so a crash fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused, 2: more than 32 MB taken";
}

// Members bigger than the reader takes are refused from their stated size, before they are
// inflated: a few kilobytes of deflate that stand for tens of megabytes never become them.
TEST(ZlbHostile, OversizedMembersAreRefusedBeforeInflating) {
    const std::string bomb(zlb::MaxMemberBytes + 1, '\0'); // deflates to about 33 KB
    // One line over the bound. The last case drops one character to land exactly on it and must
    // load.
    const std::string emptyLines(size_t(zlb::MaxTextLines) + 1, '\n');
    const std::string longText(size_t(zlb::MaxTextBytes) + 1, 'a');
    const struct {
        const char* What;
        std::string Data;
        bool AsText;
        std::string Message; // "" when the member loads
        // Key of the translated message for this refusal, empty when the member loads.
        QString Key;
    } cases[] = {
        {"a deflate bomb as a picture list", bomb, false, "File (0) is too large", "MemberTooLarge"},
        {"the same bomb as a text", bomb, true, "File (0) is too large", "MemberTooLarge"},
        {"a text one byte over its bound", longText, true, "File (0) is too large", "MemberTooLarge"},
        {"a text padded with empty lines", emptyLines, true, "File (0) has too many lines",
         "MemberTooManyLines"},
        {"the same lines as a member that is no text", emptyLines, false, "", ""},
        {"a text at its line bound", emptyLines.substr(1), true, "", ""},
    };
    TempArchives tmp;
    for (const auto& c : cases) {
        const std::string archive = zlbwrite::WriteArchive({M("town.ini", c.Data, Storage::Deflated)});
        // Checked only for large data: with little data the registry and trailer could by
        // themselves exceed a hundredth of its size.
        if (c.Data.size() > 1000000) {
            EXPECT_LT(archive.size(), c.Data.size() / 100) << c.What;
        }
        const QString path = tmp.Write(archive);
        TZLBArchive a;
        a.OpenFile(path);
        // A refused text must leave the caller's list as it was, which is checked after the error.
        std::vector<std::string> lines{"kept"};
        try {
            if (c.AsText)
                a.LoadStrings(lines, "town.ini");
            else
                EXPECT_EQ(a.Extract("town.ini").size(), c.Data.size()) << c.What;
            EXPECT_EQ(c.Message, "") << c.What;
        } catch (const EZLBError& e) {
            EXPECT_EQ(e.what(), c.Message) << c.What;
            EXPECT_EQ(e.Member(), "town.ini") << c.What;
            EXPECT_EQ(e.Archive(), path) << c.What;
            // Without a message table the report still names the file and the archive; with one it
            // opens with the table's own text for this refusal.
            EXPECT_TRUE(e.Report().contains(QStringLiteral("town.ini (") + path)) << c.What;
            TTranslations table;
            // The first %s receives the member's name and the second the archive's path. Only this
            // case's key is in the table, so an error raised under another key would not produce
            // the expected opening.
            table.LoadFromStream(c.Key.toStdString() + "=%s w %s odrzucony.\n");
            Translations = &table;
            EXPECT_TRUE(e.Report().startsWith(QStringLiteral("town.ini w ") + path + " odrzucony.\n"))
                << c.What;
            Translations = nullptr;
            EXPECT_EQ(lines, std::vector<std::string>{"kept"}) << c.What;
        }
    }
}
