// The archive reader on well-formed archives: lookup rules, extraction, CRC checks, state.
#include "ZlbTestUtil.h"
#include "common/translations.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QWidget>
#include <cstring>
#include <functional>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zlbtest;
using zlbwrite::Storage;

namespace {

// Drops the result when a test only wants the error, so the call can sit alone in a lambda given
// to ZlbMessage.
std::string Ex(TZLBArchive& a, const std::string& name) {
    return a.Extract(name);
}

} // namespace

TEST(ZlbArchive, NameLookupFoldsAsciiOnlyAndFirstDuplicateWins) {
    TempArchives tmp;
    // The order matters: the case table below expects these positions, with dup.txt at 2 and
    // DUP.txt at 3. The literal is split after \xB9 because the b that follows is a hex digit and
    // would otherwise be read as part of the escape.
    const std::vector<zlbwrite::Member> members = {
        M("Main_BCG.bmp", "bitmap"),
        M("\xB9"
          "b.txt",
          "small a-ogonek"), // cp1250 "ąb.txt"
        M("dup.txt", "first"),
        M("DUP.txt", "second"),
        M("x.txt", "in folder", Storage::Auto, "sub\\"),
    };
    // Lookup must give the same answers whether the registry is stored deflated or plain, so the
    // whole table runs against both forms.
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed registry" : "plain registry");
        zlbwrite::Options o;
        o.PackRegistry = packed;
        TZLBArchive a;
        ASSERT_TRUE(a.OpenFile(tmp.Write(zlbwrite::WriteArchive(members, o))));
        ASSERT_EQ(a.Count(), 5);

        struct Case {
            std::string name;
            int index;
        } cases[] = {
            {"main_bcg.bmp", 0},
            {"MAIN_BCG.BMP", 0},
            {"\xB9"
             "B.TXT",
             1},
            {"\xA5"
             "b.txt",
             -1}, // capital A-ogonek is not folded
            {"dup.txt", 2},
            {"Dup.Txt", 2},
            {"sub\\x.txt", 4},
            {"SUB\\X.TXT", 4},
            {"x.txt", -1},
            {"", -1},
        };
        // Comparing the extracted data as well tells duplicates apart: Dup.Txt must give "first"
        // from member 2, not "second" from member 3.
        for (const Case& c : cases) {
            EXPECT_EQ(a.IndexOf(c.name), c.index) << c.name;
            // Extraction by name finds exactly what IndexOf finds.
            if (c.index >= 0)
                EXPECT_EQ(Ex(a, c.name), members[size_t(c.index)].Data) << c.name;
            else
                EXPECT_EQ(ZlbMessage([&] { Ex(a, c.name); }), "File not found in archive") << c.name;
        }
        EXPECT_EQ(a.GetEntry(4).EntryPath, "sub\\");
        EXPECT_EQ(a.GetEntry(4).EntryName, "x.txt");
    }
}

TEST(ZlbArchive, SavePathsDropsTheDrivePartOfTheFolder) {
    TempArchives tmp;
    TZLBArchive a;
    // The stored folder begins with a backslash and has no drive, so c:\pics\x.txt can match only
    // once its "c:" is dropped, leaving \pics\x.txt.
    a.OpenFile(tmp.Write(zlbwrite::WriteArchive({M("x.txt", "X", Storage::Auto, "\\pics\\")})));
    EXPECT_EQ(a.IndexOf("c:\\pics\\x.txt"), -1);
    // Set while the archive is already open: it affects the next lookup without a reopen.
    a.SavePaths = true;
    EXPECT_EQ(a.IndexOf("c:\\pics\\x.txt"), 0);
    EXPECT_EQ(a.IndexOf("C:\\PICS\\X.TXT"), 0);
}

// An open archive with no members is not the same as no archive. Count gives 0 and IndexOf gives
// -1 here, while both raise an error when nothing is open.
TEST(ZlbArchive, EmptyArchiveOpensAndFindsNothing) {
    TempArchives tmp;
    for (bool packed : {true, false}) {
        zlbwrite::Options o;
        o.PackRegistry = packed;
        TZLBArchive a;
        EXPECT_TRUE(a.OpenFile(tmp.Write(zlbwrite::WriteArchive({}, o))));
        EXPECT_TRUE(a.Active());
        EXPECT_EQ(a.Count(), 0);
        EXPECT_EQ(a.IndexOf("a.txt"), -1);
        EXPECT_EQ(ZlbMessage([&] { Ex(a, "a.txt"); }), "File not found in archive");
        EXPECT_EQ(ZlbMessage([&] { a.GetEntry(0); }), "Index out of bounds");
    }
}

TEST(ZlbArchive, ChangedByteBeforeTrailerIsCorruptButReservedTrailerBytesAreNot) {
    TempArchives tmp;
    const std::string good =
        zlbwrite::WriteArchive({M("a.txt", "alpha alpha alpha"), M("b.bin", "\x01\x02")});
    const size_t trailer = TrailerAt(good);
    // Flips bits in one byte at a time and opens the result. XOR with a nonzero value changes the
    // byte whatever it held, so no round tests an undamaged file by accident.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = char(bad[i] ^ 0x5A);
        // Trailer bytes 0 to 3 hold the CRC of everything before the trailer, 4 to 7 the entry
        // count, 16 to 19 the registry offset and 20 the packed flag. The remaining bytes are
        // ignored by the reader, so changing them must leave the archive usable.
        const bool reserved = (i >= trailer + 8 && i < trailer + 16) || i >= trailer + 21;
        TZLBArchive a;
        const std::string message = ZlbMessage([&] { a.OpenFile(tmp.Write(bad)); });
        if (reserved) {
            EXPECT_EQ(message, "") << "byte " << i;
            EXPECT_EQ(Ex(a, "a.txt"), "alpha alpha alpha");
        } else if (i < trailer + 4) {
            EXPECT_EQ(message, "The archive file appears to be corrupted") << "byte " << i;
        }
        // Count, registry offset and packed flag are checked by the hostile-file tests.
    }
}

TEST(ZlbArchive, StoredAndEmptyMembersAreCopiedByteForByte) {
    TempArchives tmp;
    std::string binary;
    // 7919 is odd, so each run of 256 steps goes through every byte value, zero and both line-end
    // characters included. A copy that treated the data as text would be noticed.
    for (int i = 0; i < 20000; ++i)
        binary += char((i * 7919) & 0xFF);
    TZLBArchive a;
    a.OpenFile(tmp.Write(zlbwrite::WriteArchive({
        M("stored.bin", binary, Storage::Stored),
        M("empty.txt", "", Storage::Stored),
        M("empty2.txt", "", Storage::Deflated),
    })));
    EXPECT_TRUE(a.GetEntry(0).Stored);
    EXPECT_EQ(Ex(a, "stored.bin"), binary);
    // Appending at the target's position keeps what was there.
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    target.write("head:");
    // One member is empty as stored data and the other as a deflate stream that inflates to
    // nothing. Neither may move or overwrite what the target already holds.
    a.ExtractToStream(target, "empty.txt");
    a.ExtractToStream(target, "empty2.txt");
    EXPECT_EQ(target.data(), QByteArray("head:"));
}

TEST(ZlbArchive, WrongDataCrcIsCaughtOnlyWithCheckCrc) {
    TempArchives tmp;
    std::string bytes = Plain({M("ok.txt", "fine"), M("bad.txt", "some text here")});
    // Offset 524 in a registry entry is the CRC of the member's data. The data itself stays
    // intact, so extraction without the check still gives the right text.
    PatchEntry(bytes, 1, 524, 0x12345678);
    TZLBArchive a;
    a.OpenFile(tmp.Write(bytes));
    EXPECT_EQ(Ex(a, "bad.txt"), "some text here");
    // The flag is read at extraction, so switching it on works for an archive that is already
    // open.
    a.CheckCRC = true;
    EXPECT_EQ(ZlbMessage([&] { Ex(a, "bad.txt"); }), "File (1) failed CRC check");
    // The check covers what this extraction wrote, not what the target held before.
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    // If the check started at the beginning of the target, it would cover these 12 bytes together
    // with "fine" and reject a good member.
    target.write("already here");
    EXPECT_EQ(ZlbMessage([&] { a.ExtractToStream(target, "ok.txt"); }), "");
    EXPECT_EQ(target.data(), QByteArray("already herefine"));
}

TEST(ZlbArchive, RandomMembersRoundTrip) {
    TempArchives tmp;
    // A fixed seed makes the members the same on every run, so a failing round can be repeated.
    std::mt19937 rng(20261216);
    for (int round = 0; round < 6; ++round) {
        std::vector<zlbwrite::Member> members;
        const int n = 1 + int(rng() % 12);
        for (int i = 0; i < n; ++i) {
            // Lengths run from 0 to 29999, so an empty member is possible too. With an alphabet of
            // 1 every byte is zero.
            std::string data(rng() % 30000, '\0');
            const int alphabet = 1 + int(rng() % 256); // from very compressible to random
            for (char& c : data)
                c = char(rng() % unsigned(alphabet));
            // Picks a Storage value by number from 0 to 2, so a change to that enum has to be
            // matched here.
            const Storage mode = Storage(rng() % 3);
            members.push_back(M("m" + std::to_string(i) + ".dat", data, mode));
        }
        zlbwrite::Options o;
        // Rounds 0, 2 and 4 deflate the registry; rounds 1, 3 and 5 leave it plain.
        o.PackRegistry = round % 2 == 0;
        TZLBArchive a;
        a.CheckCRC = true;
        ASSERT_TRUE(a.OpenFile(tmp.Write(zlbwrite::WriteArchive(members, o))));
        ASSERT_EQ(a.Count(), n);
        for (int i = 0; i < n; ++i) {
            QBuffer target;
            target.open(QIODevice::ReadWrite);
            EXPECT_TRUE(a.ExtractByIndex(i, target));
            EXPECT_EQ(target.data().toStdString(), members[size_t(i)].Data) << "member " << i;
            EXPECT_EQ(a.GetEntry(i).UnpackedSize, int(members[size_t(i)].Data.size()));
        }
    }
}

TEST(ZlbArchive, EmptyNameOpensNothingAndRaisesNothing) {
    TZLBArchive a;
    QSignalSpy changed(&a, &TZLBArchive::ArchiveChanged);
    // An empty name is an ordinary way to have nothing open: Open returns false instead of
    // raising. Later calls that need an archive do raise.
    EXPECT_FALSE(a.Open());
    EXPECT_EQ(changed.count(), 1); // clients hear about it even then
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(ZlbMessage([&] { a.Count(); }), "No archive is currently open");
    EXPECT_EQ(ZlbMessage([&] { a.IndexOf("x"); }), "No archive is currently open");
    EXPECT_EQ(ZlbMessage([&] { Ex(a, "x"); }), "No archive is currently open");
}

TEST(ZlbArchive, NameStaysRecordedOnlyWhenTheFileCouldNotBeOpened) {
    TempArchives tmp;
    TZLBArchive a;
    const QString missing = tmp.Path(QStringLiteral("missing.zlb"));
    // After this failure the archive is not active, yet its name is kept, so Count and lookups act
    // as on an empty archive instead of raising "No archive is currently open". A damaged file,
    // tried at the end of this test, gives the other behaviour.
    EXPECT_EQ(ZlbMessage([&] { a.OpenFile(missing); }), "Archive file not found");
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(a.OpenFileName(), missing);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.IndexOf("a.txt"), -1);
    EXPECT_EQ(ZlbMessage([&] { Ex(a, "a.txt"); }), "File not found in archive");

    // A file that exists but cannot be opened (a socket refuses open() even for root).
    const QString socketPath = tmp.Path(QStringLiteral("socket.zlb"));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr starts zeroed and the last byte is never written, so the path stays terminated. The
    // temporary path has to fit in sun_path: a cut one would put the socket under another name
    // than the one opened below.
    std::strncpy(addr.sun_path, socketPath.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(ZlbMessage([&] { a.OpenFile(socketPath); }),
              "Unable to open file (" + socketPath.toStdString() + ")");
    // Closing the descriptor does not remove the socket's file, so the path still exists for the
    // checks that follow.
    close(fd);
    EXPECT_EQ(a.OpenFileName(), socketPath);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(ZlbMessage([&] { Ex(a, "a.txt"); }), "File not found in archive");

    // After a damaged file the name is cleared again.
    std::string bad = zlbwrite::WriteArchive({M("a.txt", "A")});
    bad[0] = char(bad[0] ^ 1);
    EXPECT_EQ(ZlbMessage([&] { a.OpenFile(tmp.Write(bad)); }), "The archive file appears to be corrupted");
    EXPECT_TRUE(a.OpenFileName().isEmpty());
    EXPECT_EQ(ZlbMessage([&] { a.Count(); }), "No archive is currently open");
    EXPECT_EQ(ZlbMessage([&] { Ex(a, "a.txt"); }), "No archive is currently open");
}

TEST(ZlbArchive, ArchiveNameActiveAndCaseOfTheFileName) {
    TempArchives tmp;
    // The returned path is not used, since the test asks for the file under a different case.
    tmp.Write(zlbwrite::WriteArchive({M("a.txt", "A")}), QStringLiteral("Interface.ZLB"));
    TZLBArchive a;
    a.SetArchiveName(tmp.Path(QStringLiteral("interface.zlb"))); // resolved without regard to case
    a.SetActive(true);
    EXPECT_TRUE(a.Active());
    EXPECT_EQ(Ex(a, "a.txt"), "A");
    a.SetArchiveName(a.ArchiveName()); // the same name keeps it open
    EXPECT_TRUE(a.Active());
    // A different name closes the open archive at once, even though no such file exists. The
    // missing file raises nothing here because setting a name does not open it.
    a.SetArchiveName(tmp.Path(QStringLiteral("other.zlb")));
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(ZlbMessage([&] { a.Count(); }), "No archive is currently open");
    a.SetArchiveName(tmp.Path(QStringLiteral("interface.zlb")));
    a.SetActive(true);
    // Closing clears OpenFileName as well as the active state.
    a.SetActive(false);
    EXPECT_FALSE(a.Active());
    EXPECT_TRUE(a.OpenFileName().isEmpty());
}

TEST(ZlbArchive, LoadStringsAndLoadWith) {
    TempArchives tmp;
    TZLBArchive a;
    a.OpenFile(tmp.Write(zlbwrite::WriteArchive({M("lines.txt", "one\r\ntwo\nthree\rfour\r\n")})));
    // The old content must be replaced, not extended. CRLF, LF and a lone CR each end a line, and
    // the line end after "four" does not add an empty fifth line.
    std::vector<std::string> lines = {"old"};
    a.LoadStrings(lines, "LINES.TXT");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));

    QByteArray seen;
    // Unlike LoadStrings, LoadWith hands over the member's bytes unchanged, with the stream at its
    // start.
    EXPECT_TRUE(a.LoadWith("lines.txt", [&](QIODevice& s) {
        EXPECT_EQ(s.pos(), 0);
        seen = s.readAll();
    }));
    EXPECT_EQ(seen, QByteArray("one\r\ntwo\nthree\rfour\r\n"));
    EXPECT_THROW(a.LoadWith("nope.txt", [](QIODevice&) {}), EZLBError);
    // The lookup fails before the caller's list is touched, so the four lines loaded earlier are
    // still there.
    EXPECT_THROW(a.LoadStrings(lines, "nope.txt"), EZLBError);
    EXPECT_EQ(lines.size(), 4u);
}

namespace {

// Counts notifications and remembers which archive sent the last one. Q_OBJECT in a source file
// needs the moc include further down, or the class will not link.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    int Changes = 0;
    TZLBArchive* Last = nullptr;
public Q_SLOTS:
    void ArchiveChanged(TZLBArchive* archive) {
        ++Changes;
        Last = archive;
    }
};

// Has the same slot as PictureControl but is no QWidget, so a count of zero shows that the base
// class decides and not a missing slot.
class NonVisual : public QObject {
    Q_OBJECT
public:
    int Changes = 0;
public Q_SLOTS:
    void ArchiveChanged(TZLBArchive*) { ++Changes; }
};

} // namespace

TEST(ZlbArchive, RegisteredControlsHearEveryOpen) {
    TempArchives tmp;
    TZLBArchive a;
    a.SetArchiveName(tmp.Write(zlbwrite::WriteArchive({M("a.txt", "A")})));
    PictureControl control;
    NonVisual plain;
    a.AddClient(&control);
    a.AddClient(&control); // once only
    a.AddClient(&plain);
    {
        PictureControl gone;
        a.AddClient(&gone);
    } // a destroyed client drops out by itself
    EXPECT_EQ(a.Clients().size(), 2);

    EXPECT_TRUE(a.Open());
    EXPECT_EQ(control.Changes, 1);
    EXPECT_EQ(control.Last, &a);
    EXPECT_EQ(plain.Changes, 0); // only visual controls are notified

    a.SetArchiveName(QString());
    // Opening with an empty name fails quietly but still notifies the control, which takes the
    // count from 1 to 2.
    EXPECT_FALSE(a.Open());
    EXPECT_EQ(control.Changes, 2);

    a.SetArchiveName(tmp.Path(QStringLiteral("missing.zlb")));
    EXPECT_THROW(a.Open(), EZLBError);
    EXPECT_EQ(control.Changes, 2); // a failed open notifies nobody

    // After removal the open that would otherwise notify must leave the count at 2, with only the
    // non-visual client still registered.
    a.RemoveClient(&control);
    a.SetArchiveName(QString());
    a.Open();
    EXPECT_EQ(control.Changes, 2);
    EXPECT_EQ(a.Clients().size(), 1);
}

#include "zlb_archive_test.moc"

// The reader's message stays its own; the names of what is missing travel with it to the report.
TEST(ZlbArchive, AMissingMemberIsReportedWithItsNameAndTheArchives) {
    TempArchives tmp;
    const QString path = tmp.Write(zlbwrite::WriteArchive({M("a.txt", "a")}));
    TZLBArchive a;
    a.OpenFile(path);
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    // Both ways of extracting by name must attach the same details to the error. The bytes are
    // cp1250 for żółw.txt, and the report has to show them decoded.
    for (const auto& extract :
         std::vector<std::function<void()>>{[&] { a.Extract("\xBF\xF3\xB3w.txt"); },
                                            [&] { a.ExtractToStream(target, "\xBF\xF3\xB3w.txt"); }}) {
        try {
            extract();
            ADD_FAILURE() << "no error";
        } catch (const EZLBError& e) {
            EXPECT_STREQ(e.what(), "File not found in archive");
            const QString detail = QString::fromUtf8("File not found in archive: żółw.txt (") + path + ")";
            EXPECT_EQ(e.Report(), detail); // no message table yet
            TTranslations table;
            table.LoadFromStream("MemberMissing=Brak %s w %s.\n");
            // Translations points at a local table, so it must be set back to null before the
            // table goes out of scope. With a table, the translated sentence comes first and the
            // untranslated detail follows on its own line.
            Translations = &table;
            EXPECT_EQ(e.Report(), QString::fromUtf8("Brak żółw.txt w ") + path + ".\n" + detail);
            Translations = nullptr;
        }
    }
    // An error that carries no member or archive name reports just its message.
    EXPECT_EQ(EZLBError("Archive file not found").Report(), "Archive file not found");
}
