// Reader of .zlb archives: open (whole-file CRC, registry), lookup and extraction of members.
#include "resources/ZLIBArchive.h"

#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/RegularFile.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "resources/Crc32.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace {

// The largest expansion deflate can reach is a little over 1032:1; a size beyond that for the
// compressed bytes at hand cannot be genuine, so nothing is ever allocated for it.
constexpr int64_t MaxInflateRatio = 1040;
constexpr int ExtractPieceSize = 64 * 1024;
// The registry never takes more memory than this, whatever the trailer claims (about 31,500
// entries; the program's archives hold a few hundred).
constexpr int64_t MaxRegistryBytes = 16 << 20;

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string ShortString(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string FoldAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Reads exactly `size` bytes or reports false.
bool ReadFully(QIODevice& file, char* data, int64_t size) {
    while (size > 0) {
        const qint64 n = file.read(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// A device that appends whatever is written to a std::string.
class StringSink : public QIODevice {
public:
    explicit StringSink(std::string& out) : out_(out) { open(QIODevice::WriteOnly); }
    // Extraction writes straight into the string instead of through a piece buffer.
    std::string& Bytes() { return out_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        out_.append(data, size_t(size));
        return size;
    }

private:
    std::string& out_;
};

// Owns a z_stream set up for inflating and ends it on every path out.
class Inflater {
public:
    Inflater() { ok_ = inflateInit(&z_) == Z_OK; }
    ~Inflater() {
        if (ok_)
            inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& z() { return z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

} // namespace

QString LoadFailureReport(const std::exception& e) {
    if (const auto* archiveError = dynamic_cast<const EZLBError*>(&e))
        return archiveError->Report();
    return QString::fromUtf8(e.what());
}

QString EZLBError::Report() const {
    const QString message = QString::fromUtf8(what());
    if (Member_.empty())
        return message;
    const QString member = cp1250::Decode(Member_);
    const QString detail =
        message + QStringLiteral(": ") + member + QStringLiteral(" (") + Archive_ + QLatin1Char(')');
    const QString& key = Key_;
    if (Translate(key) == key) // no message table yet, or one without the text
        return detail;
    return TranslateFormat(key, {member, Archive_}) + QLatin1Char('\n') + detail;
}

TZLBArchive::TZLBArchive(QObject* parent) : QObject(parent) {}

TZLBArchive::~TZLBArchive() {
    clients_.clear();
    Close();
}

QString TZLBArchive::ArchiveName() const {
    return archiveName_;
}

void TZLBArchive::SetArchiveName(const QString& name) {
    if (name == archiveName_)
        return;
    Close();
    archiveName_ = name;
}

bool TZLBArchive::Active() const {
    return active_;
}

void TZLBArchive::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

QString TZLBArchive::OpenFileName() const {
    return openFileName_;
}

bool TZLBArchive::Open() {
    const bool opened = OpenFile(archiveName_);
    Q_EMIT ArchiveChanged(this);
    return opened;
}

void TZLBArchive::Close() {
    entries_.clear();
    trailer_.fill(0);
    openFileName_.clear();
    active_ = false;
}

void TZLBArchive::FailOpen(const char* message) {
    Close();
    throw EZLBError(message);
}

bool TZLBArchive::OpenFile(const QString& fileName) {
    Close();
    openFileName_ = fileName;
    if (fileName.isEmpty())
        return false;

    // The data names files without regard to case; open the file by the name it really has.
    const QString path = ResolvePathCase(fileName);
    // One of the program's own archives, linked or "..\\"-named out of its folder, is not read.
    if (LeadsOutOfProgramFolder(path))
        throw EZLBError(PathOutsideMessage(fileName).toStdString());
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw EZLBError("Archive file not found");
    QFile file;
    if (OpenRegularFile(file, path) != TFileStatus::Ok)
        throw EZLBError("Unable to open file (" + fileName.toStdString() + ")");

    // Whole-file check: everything before the trailer against the trailer's CRC. A file too short
    // to hold a trailer is damaged, not an empty archive.
    const int64_t fileSize = file.size();
    if (fileSize < zlb::TrailerSize)
        FailOpen("The archive file appears to be corrupted");
    const int64_t dataEnd = fileSize - zlb::TrailerSize;
    uint32_t crc = 0;
    {
        std::vector<char> block(zlb::CrcBlockSize);
        int64_t left = dataEnd;
        while (left > 0) {
            const int64_t n = std::min<int64_t>(left, zlb::CrcBlockSize);
            if (!ReadFully(file, block.data(), n))
                FailOpen("The archive file appears to be corrupted");
            crc = Crc32(crc, block.data(), size_t(n));
            left -= n;
        }
    }
    if (!ReadFully(file, reinterpret_cast<char*>(trailer_.data()), zlb::TrailerSize) ||
        crc != Le32(trailer_.data()))
        FailOpen("The archive file appears to be corrupted");

    try {
        ReadRegistry(file, fileSize);
    } catch (const EZLBError&) {
        FailOpen("Unable to read archive file list");
    } catch (const std::bad_alloc&) {
        FailOpen("Unable to read archive file list");
    }
    active_ = true;
    return true;
}

void TZLBArchive::ReadRegistry(QIODevice& file, int64_t fileSize) {
    const int32_t count = int32_t(Le32(trailer_.data() + 4));
    const int64_t registryOffset = Le32(trailer_.data() + 16);
    const bool packed = trailer_[20] != 0;
    const int64_t dataEnd = fileSize - zlb::TrailerSize;
    const EZLBError fail("Unable to read archive file list");

    const int64_t needed = int64_t(count) * zlb::EntrySize;
    if (count < 0 || registryOffset > dataEnd || needed > MaxRegistryBytes)
        throw fail;
    const int64_t available = dataEnd - registryOffset;
    if (!file.seek(registryOffset))
        throw fail;

    std::string raw;
    if (!packed) {
        if (needed > available)
            throw fail;
        raw.resize(size_t(needed));
        if (!ReadFully(file, raw.data(), needed))
            throw fail;
    } else if (needed > 0) {
        if (needed > available * MaxInflateRatio + 1024)
            throw fail;
        Inflater inflater;
        if (!inflater.ok())
            throw fail;
        z_stream& z = inflater.z();
        char in[zlb::PieceSize];
        char out[zlb::PieceSize];
        int64_t inputLeft = available;
        // Room for the whole list at once: grown by doubling, each larger copy got fresh pages from
        // the system and the list was touched twice over (some 200 page faults of the start for
        // interface.zlb). A count that lies costs address space only, bounded above; the pages
        // become memory only as they really inflate.
        raw.reserve(size_t(needed));
        while (int64_t(raw.size()) < needed) {
            if (z.avail_in == 0 && inputLeft > 0) {
                const int64_t n = std::min<int64_t>(inputLeft, sizeof in);
                if (!ReadFully(file, in, n))
                    throw fail;
                inputLeft -= n;
                z.next_in = reinterpret_cast<Bytef*>(in);
                z.avail_in = uInt(n);
            }
            const int64_t want = std::min<int64_t>(needed - int64_t(raw.size()), sizeof out);
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = uInt(want);
            const int rc = inflate(&z, Z_NO_FLUSH);
            raw.append(out, size_t(want - z.avail_out));
            if (rc == Z_STREAM_END) {
                if (int64_t(raw.size()) < needed)
                    throw fail;
                break;
            }
            if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in == 0 && inputLeft > 0))
                throw fail;
        }
    }

    entries_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const auto* rec = reinterpret_cast<const unsigned char*>(raw.data()) + int64_t(i) * zlb::EntrySize;
        Slot slot;
        slot.Entry.EntryName = ShortString(rec);
        slot.Entry.EntryPath = ShortString(rec + 256);
        slot.Entry.UnpackedSize = int32_t(Le32(rec + 512));
        slot.Entry.DataOffset = Le32(rec + 520);
        slot.Entry.DataCrc = Le32(rec + 524);
        slot.Entry.Stored = rec[528] != 0;
        slot.FoldedName = FoldAscii(slot.Entry.EntryPath + slot.Entry.EntryName);
        entries_.push_back(std::move(slot));
    }
}

int TZLBArchive::Count() const {
    if (openFileName_.isEmpty())
        throw EZLBError("No archive is currently open");
    return int(entries_.size());
}

TZLBEntry TZLBArchive::GetEntry(int index) const {
    if (index < 0 || index >= int(entries_.size()))
        throw EZLBError("Index out of bounds");
    return entries_[size_t(index)].Entry;
}

std::string TZLBArchive::FoldedLookupName(const std::string& name, bool savePaths) {
    // The folder part runs to the last separator (or drive colon).
    const size_t cut = name.find_last_of("\\/:");
    std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    if (savePaths) {
        const size_t colon = folder.find(':');
        if (colon != std::string::npos)
            folder.erase(0, colon + 1);
    }
    return FoldAscii(folder + file);
}

int TZLBArchive::IndexOf(const std::string& name) const {
    if (openFileName_.isEmpty())
        throw EZLBError("No archive is currently open");
    const std::string wanted = FoldedLookupName(name, SavePaths);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].FoldedName == wanted)
            return int(i);
    return -1;
}

void TZLBArchive::ExtractToStream(QIODevice& target, const std::string& name, int64_t maxBytes) {
    // Extraction by name finds exactly what IndexOf finds.
    const int index = IndexOf(name);
    if (index < 0)
        throw EZLBError("File not found in archive", name, openFileName_);
    ExtractEntry(index, target, maxBytes);
}

bool TZLBArchive::ExtractByIndex(int index, QIODevice& target) {
    ExtractEntry(index, target);
    return true;
}

std::string TZLBArchive::Extract(const std::string& name, int64_t maxBytes) {
    std::string bytes;
    const int index = IndexOf(name);
    if (index < 0)
        throw EZLBError("File not found in archive", name, openFileName_);
    // Room for the stated size, but never more than the file could really hold: a hostile size
    // must not decide how much is allocated.
    const TZLBEntry entry = GetEntry(index);
    const int64_t fileSize = QFileInfo(ResolvePathCase(openFileName_)).size();
    const int64_t bound = entry.Stored ? fileSize : fileSize * MaxInflateRatio;
    bytes.reserve(
        size_t(std::clamp<int64_t>(int64_t(entry.UnpackedSize) + 1, 0, std::min<int64_t>(bound, 64 << 20))));
    StringSink sink(bytes);
    ExtractEntry(index, sink, maxBytes);
    return bytes;
}

std::string TZLBArchive::ExtractText(const std::string& name) {
    std::string bytes = Extract(name, zlb::MaxTextBytes);
    // Counted as SplitLines cuts them: CR LF, LF or CR, up to the first NUL.
    const size_t end = std::min(bytes.find('\0'), bytes.size());
    int64_t lines = 0;
    for (size_t i = 0; i < end; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= end || bytes[i + 1] != '\n')))
            ++lines;
    if (lines > zlb::MaxTextLines)
        throw EZLBError("File (" + std::to_string(IndexOf(name)) + ") has too many lines", name,
                        openFileName_, QStringLiteral("MemberTooManyLines"));
    return bytes;
}

bool TZLBArchive::LoadWith(const std::string& name, const std::function<void(QIODevice&)>& loader,
                           int64_t maxBytes) {
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    ExtractToStream(stream, name, maxBytes);
    stream.seek(0);
    loader(stream);
    return true;
}

void TZLBArchive::LoadStrings(std::vector<std::string>& list, const std::string& name) {
    list = SplitLines(ExtractText(name));
}

void TZLBArchive::ExtractEntry(int index, QIODevice& target, int64_t maxBytes) {
    const TZLBEntry entry = GetEntry(index);
    if (int64_t(entry.UnpackedSize) > maxBytes)
        throw EZLBError("File (" + std::to_string(index) + ") is too large",
                        entry.EntryPath + entry.EntryName, openFileName_, QStringLiteral("MemberTooLarge"));
    QFile file;
    const QString path = ResolvePathCase(openFileName_);
    if (LeadsOutOfProgramFolder(path)) // relinked since it was opened
        throw EZLBError(PathOutsideMessage(openFileName_).toStdString());
    if (OpenRegularFile(file, path) != TFileStatus::Ok)
        throw EZLBError("Unable to open file (" + openFileName_.toStdString() + ")");
    const EZLBError corrupt("File (" + std::to_string(index) + ") is corrupt");

    // Member data lies before the trailer; sizes are checked against the file before any read.
    const int64_t dataEnd = file.size() - zlb::TrailerSize;
    const int64_t offset = entry.DataOffset;
    const int64_t size = entry.UnpackedSize;
    if (size < 0 || offset > dataEnd || !file.seek(offset))
        throw corrupt;

    uint32_t crc = 0;
    // Pieces of 64 KiB: small pieces push a large share of every piece through inflate's slow path
    // near the end of its output and through its window copy. A string target (Extract) takes the
    // pieces in place; any other device gets them written from a buffer.
    auto* const sink = dynamic_cast<StringSink*>(&target);
    std::string* const direct = sink ? &sink->Bytes() : nullptr;
    // Left uninitialised: every byte is written before it is read.
    const std::unique_ptr<char[]> outBuffer(direct ? nullptr : new char[ExtractPieceSize]);
    const std::unique_ptr<char[]> inBuffer(entry.Stored ? nullptr : new char[ExtractPieceSize]);
    size_t directAt = 0;
    auto space = [&](int64_t n) -> char* {
        if (!direct)
            return outBuffer.get();
        directAt = direct->size();
        direct->resize(directAt + size_t(n));
        return direct->data() + directAt;
    };
    auto commit = [&](const char* data, int64_t n) {
        if (direct)
            direct->resize(directAt + size_t(n));
        else if (n > 0 && target.write(data, n) != n)
            throw corrupt;
        if (CheckCRC)
            crc = Crc32(crc, data, size_t(n));
    };

    if (entry.Stored) {
        if (offset + size > dataEnd)
            throw corrupt;
        for (int64_t left = size; left > 0;) {
            const int64_t n = std::min<int64_t>(left, ExtractPieceSize);
            char* piece = space(n);
            if (!ReadFully(file, piece, n))
                throw corrupt;
            commit(piece, n);
            left -= n;
        }
    } else {
        Inflater inflater;
        if (!inflater.ok())
            throw corrupt;
        z_stream& z = inflater.z();
        char* in = inBuffer.get();
        int64_t inputLeft = dataEnd - offset;
        int64_t written = 0;
        // The stream must end exactly at UnpackedSize: shorter or longer is damage. Room for one
        // byte more than is left shows a stream that runs on.
        for (;;) {
            if (z.avail_in == 0 && inputLeft > 0) {
                const int64_t n = std::min<int64_t>(inputLeft, ExtractPieceSize);
                if (!ReadFully(file, in, n))
                    throw corrupt;
                inputLeft -= n;
                z.next_in = reinterpret_cast<Bytef*>(in);
                z.avail_in = uInt(n);
            }
            const int64_t room = std::min<int64_t>(ExtractPieceSize, size - written + 1);
            char* piece = space(room);
            z.next_out = reinterpret_cast<Bytef*>(piece);
            z.avail_out = uInt(room);
            const int rc = inflate(&z, Z_NO_FLUSH);
            const int64_t produced = room - z.avail_out;
            if (produced > size - written)
                throw corrupt;
            commit(piece, produced);
            written += produced;
            if (rc == Z_STREAM_END)
                break;
            if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in == 0 && inputLeft > 0))
                throw corrupt;
        }
        if (written != size)
            throw corrupt;
    }

    if (CheckCRC && crc != entry.DataCrc)
        throw EZLBError("File (" + std::to_string(index) + ") failed CRC check");
}

void TZLBArchive::AddClient(QObject* client) {
    if (!client)
        return;
    clients_.removeAll(QPointer<QObject>());
    for (const auto& c : clients_)
        if (c == client)
            return;
    clients_.append(QPointer<QObject>(client));
    // Only visual controls are notified through their own slot.
    const int slot = client->metaObject()->indexOfSlot("ArchiveChanged(TZLBArchive*)");
    if (client->isWidgetType() && slot >= 0) {
        const QMetaMethod signal = QMetaMethod::fromSignal(&TZLBArchive::ArchiveChanged);
        connect(this, signal, client, client->metaObject()->method(slot), Qt::UniqueConnection);
    }
}

void TZLBArchive::RemoveClient(QObject* client) {
    if (!client)
        return;
    clients_.removeAll(QPointer<QObject>(client));
    clients_.removeAll(QPointer<QObject>());
    const int slot = client->metaObject()->indexOfSlot("ArchiveChanged(TZLBArchive*)");
    if (slot >= 0)
        disconnect(this, QMetaMethod::fromSignal(&TZLBArchive::ArchiveChanged), client,
                   client->metaObject()->method(slot));
}

QList<QObject*> TZLBArchive::Clients() const {
    QList<QObject*> list;
    for (const auto& c : clients_)
        if (c)
            list.append(c.data());
    return list;
}
