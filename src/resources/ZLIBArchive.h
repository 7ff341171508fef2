// Reader of .zlb archives: a CRC-checked file of zlib-compressed (or stored) members with a
// registry of 532-byte entries and a 36-byte trailer. The file is opened per operation, never held.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QIODevice;

// Every failure of the reader carries one of its fixed English messages. "File not found in
// archive" also carries the member's and the archive's names, so that whoever shows it to the
// user can say what is missing from where.
class EZLBError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // `key`: the message table's text for the user, given the member's and the archive's names.
    EZLBError(const std::string& message, std::string member, QString archive,
              QString key = QStringLiteral("MemberMissing"))
        : std::runtime_error(message), Member_(std::move(member)), Archive_(std::move(archive)),
          Key_(std::move(key)) {}

    const std::string& Member() const { return Member_; } // cp1250; empty unless a member was missing
    const QString& Archive() const { return Archive_; }
    // A member refused for its size or its lines, or a picture for its pixels (rather than missing
    // or damaged): the user is told, where a missing member may be passed over in silence.
    bool TooLarge() const {
        return Key_ == QLatin1String("MemberTooLarge") || Key_ == QLatin1String("MemberTooManyLines") ||
               Key_ == QLatin1String("PictureTooLarge");
    }

    // The error as the user reads it. A missing (or oversized) member: the message table's
    // "MemberMissing" (or "MemberTooLarge", "MemberTooManyLines", "PictureTooLarge") with
    // the member's and the archive's names, and the reader's message with both on a second line
    // (that line alone while there is no message table, at start-up); anything else: the message.
    QString Report() const;

private:
    std::string Member_;
    QString Archive_;
    QString Key_;
};

// What a failed load tells the user: an archive error's Report (a missing or oversized member
// names itself and its archive), any other error's own text.
QString LoadFailureReport(const std::exception& e);

// One registry entry (532 bytes on disk).
struct TZLBEntry {
    std::string EntryName; // 8-bit (cp1250) bytes
    std::string EntryPath;
    int32_t UnpackedSize = 0;
    uint32_t DataOffset = 0;
    uint32_t DataCrc = 0;
    bool Stored = false; // StoredFlag != 0
};

// On-disk sizes of the layout.
namespace zlb {
constexpr int TrailerSize = 36;
constexpr int EntrySize = 532;
constexpr int CrcBlockSize = 10240;
constexpr int PieceSize = 4096;

// Bounds on what one member may cost, checked against its stated size before anything is inflated
// (inflation never runs past the stated size, so a deflate bomb stops at the bound). The largest
// shipped member is a 2x image list of 19.7 MB; the largest text member is "words.txt", 253 KB in
// 28,056 lines. A text member is split into one string per line, so its bound is tighter.
constexpr int64_t MaxMemberBytes = 32 << 20;
constexpr int64_t MaxTextBytes = 2 << 20;
constexpr int64_t MaxTextLines = 131072;
} // namespace zlb

class TZLBArchive : public QObject {
    Q_OBJECT
public:
    explicit TZLBArchive(QObject* parent = nullptr);
    ~TZLBArchive() override;

    QString ArchiveName() const;
    void SetArchiveName(const QString& name); // a different name closes the archive first
    bool Active() const;
    void SetActive(bool active); // true runs Open, false runs Close

    // OpenFile(ArchiveName()); unless that raised, then notifies ArchiveChanged (also after false).
    bool Open();
    // False only for an empty name; every failure throws EZLBError.
    bool OpenFile(const QString& fileName);
    void Close();

    // The name of the archive file that is recorded as open (empty: none).
    QString OpenFileName() const;

    int Count() const;
    TZLBEntry GetEntry(int index) const;
    // Index of the first entry whose full name (EntryPath + EntryName) equals `name` with ASCII
    // letters folded to lower case, or -1.
    int IndexOf(const std::string& name) const;

    // Appends the member at the target's current position.
    void ExtractToStream(QIODevice& target, const std::string& name, int64_t maxBytes = zlb::MaxMemberBytes);
    bool ExtractByIndex(int index, QIODevice& target);
    // Convenience: the member's bytes. A member stated larger than `maxBytes` is refused
    // ("File (%d) is too large") before anything is read.
    std::string Extract(const std::string& name, int64_t maxBytes = zlb::MaxMemberBytes);
    // A text member: at most MaxTextBytes and MaxTextLines ("File (%d) has too many lines").
    std::string ExtractText(const std::string& name);
    // Extracts into a memory stream, rewinds it and hands it to `loader`; errors are passed on.
    bool LoadWith(const std::string& name, const std::function<void(QIODevice&)>& loader,
                  int64_t maxBytes = zlb::MaxMemberBytes);
    // The member's lines (CR LF, LF or CR; a NUL ends the text) replace `list`.
    void LoadStrings(std::vector<std::string>& list, const std::string& name);

    bool CheckCRC = false;
    bool SavePaths = false;

    // Controls that draw from this archive (not owned; a destroyed client drops out by itself).
    // A client that is a widget and declares a slot `ArchiveChanged(TZLBArchive*)` gets that slot
    // connected to the signal of the same name; anyone else may connect to the signal directly.
    void AddClient(QObject* client);
    void RemoveClient(QObject* client);
    QList<QObject*> Clients() const;

Q_SIGNALS:
    void ArchiveChanged(TZLBArchive* archive); // after every Open(), also when it returned false

private:
    struct Slot {
        TZLBEntry Entry;
        std::string FoldedName; // lower-case full name, for lookups
    };

    void ExtractEntry(int index, QIODevice& target, int64_t maxBytes = zlb::MaxMemberBytes);
    void ReadRegistry(QIODevice& file, int64_t fileSize);
    [[noreturn]] void FailOpen(const char* message);
    static std::string FoldedLookupName(const std::string& name, bool savePaths);

    QString archiveName_;
    QString openFileName_;
    bool active_ = false;
    std::array<unsigned char, zlb::TrailerSize> trailer_{};
    std::vector<Slot> entries_;
    QList<QPointer<QObject>> clients_;
};

// A control's registration with the archive it draws from: at most one archive at a time, dropped
// when the control goes. The control holds one of these and asks it for its archive.
class TArchiveClientLink {
public:
    explicit TArchiveClientLink(QObject* client) : Client_(client) {}
    ~TArchiveClientLink() { Set(nullptr); }
    TArchiveClientLink(const TArchiveClientLink&) = delete;
    TArchiveClientLink& operator=(const TArchiveClientLink&) = delete;

    TZLBArchive* Archive() const { return Archive_; }
    // Leaves the previous archive's client list and joins the new one; false when unchanged.
    bool Set(TZLBArchive* archive) {
        if (Archive_ == archive)
            return false;
        if (Archive_)
            Archive_->RemoveClient(Client_);
        Archive_ = archive;
        if (Archive_)
            Archive_->AddClient(Client_);
        return true;
    }

private:
    QObject* Client_;
    QPointer<TZLBArchive> Archive_;
};
