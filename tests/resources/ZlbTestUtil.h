// Archives for tests: written with the real writer into a temporary folder, patched on purpose.
#pragma once

#include "ZlbWriter.h"
#include "resources/ZLIBArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zlbtest {

inline zlbwrite::Member M(std::string name, std::string data,
                          zlbwrite::Storage mode = zlbwrite::Storage::Auto, std::string path = {}) {
    zlbwrite::Member m;
    m.Name = std::move(name);
    m.Data = std::move(data);
    m.Mode = mode;
    m.Path = std::move(path);
    return m;
}

inline std::string Plain(const std::vector<zlbwrite::Member>& members) {
    zlbwrite::Options o;
    o.PackRegistry = false;
    return zlbwrite::WriteArchive(members, o);
}

inline void PutLe32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetLe32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return v;
}

inline size_t TrailerAt(const std::string& archive) {
    return archive.size() - zlb::TrailerSize;
}

// Start of registry record `index` in an archive with a plain registry.
inline size_t EntryAt(const std::string& archive, int index) {
    return GetLe32(archive, TrailerAt(archive) + 16) + size_t(index) * zlb::EntrySize;
}

// Changes a field of a plain-registry entry and keeps the whole-file CRC valid.
inline void PatchEntry(std::string& archive, int index, size_t field, uint32_t value) {
    PutLe32(archive, EntryAt(archive, index) + field, value);
    zlbwrite::RefreshTrailerCrc(archive);
}

class TempArchives {
public:
    TempArchives() { EXPECT_TRUE(dir_.isValid()); }
    QString Write(const std::string& bytes, const QString& name = QStringLiteral("test.zlb")) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// The message of the EZLBError that `f` throws, or "" when it throws none.
template <typename F> std::string ZlbMessage(F&& f) {
    try {
        f();
    } catch (const EZLBError& e) {
        return e.what();
    }
    return {};
}

} // namespace zlbtest
