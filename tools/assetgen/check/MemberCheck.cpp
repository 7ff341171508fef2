// Build check: every archive member the program asks for exists. Names come from an explicit
// list (names built at run time) and from string literals in the sources that end in ".bmp" or
// ".jpg"; listed names must be in interface.zlb, scanned ones in some archive of the program folder.
// A picture's version for high-density screens ("x@2x.bmp") must stand beside its plain member
// ("x.bmp") and be exactly twice its width and height.
// Usage: typoria_membercheck <program folder> <required list> <source folder>...
#include "common/Cp1250.h"
#include "resources/Jpeg.h"
#include "resources/ZLIBArchive.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

QString Lower(const std::string& bytes) {
    return cp1250::Decode(bytes).toLower();
}

// Member names (lower case) of one archive; empty when it cannot be read. A language's member
// ("en/btnok_up.bmp") is listed with its folder.
QSet<QString> Members(const QString& path) {
    QSet<QString> names;
    try {
        TZLBArchive archive;
        archive.OpenFile(path);
        for (int i = 0; i < archive.Count(); ++i) {
            const TZLBEntry e = archive.GetEntry(i);
            names.insert(Lower(e.EntryPath + e.EntryName));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "membercheck: %s: %s\n", qPrintable(path), e.what());
    }
    return names;
}

// Width and height of a Windows bitmap from its header; false when it is no bitmap.
bool BitmapSize(const std::string& bytes, int& width, int& height) {
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    auto le32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v |= uint32_t(uint8_t(bytes[at + k])) << (8 * k);
        return int32_t(v);
    };
    width = le32(18);
    height = std::abs(le32(22)); // negative: stored top-down
    return true;
}

// Width and height of a bitmap or JPEG member; false when it is neither or cannot be read.
bool PictureSize(const std::string& name, const std::string& bytes, int& width, int& height) {
    if (Lower(name).endsWith(QLatin1String(".jpg"))) {
        const QImage image = DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        width = image.width();
        height = image.height();
        return !image.isNull();
    }
    return BitmapSize(bytes, width, height);
}

// Every "@2x" member of the archive has its plain member, of exactly half the size when both are
// pictures (image lists are checked by their reader, which refuses a 2x list of odd sizes); the
// count of those that do not.
int CheckHiDpiMembers(const QString& path) {
    int bad = 0;
    try {
        TZLBArchive archive;
        archive.OpenFile(path);
        for (int i = 0; i < archive.Count(); ++i) {
            const TZLBEntry e = archive.GetEntry(i);
            const std::string name = e.EntryPath + e.EntryName;
            const size_t at = name.rfind("@2x");
            if (at == std::string::npos)
                continue;
            const std::string plain = name.substr(0, at) + name.substr(at + 3);
            int w2 = 0, h2 = 0, w1 = 0, h1 = 0;
            const char* problem = nullptr;
            if (archive.IndexOf(plain) < 0)
                problem = "has no plain member";
            else if (Lower(name).endsWith(QLatin1String(".dxg")))
                continue;
            else if (!PictureSize(name, archive.Extract(name), w2, h2) ||
                     !PictureSize(plain, archive.Extract(plain), w1, h1))
                problem = "or its plain member is not a picture";
            else if (w2 != 2 * w1 || h2 != 2 * h1)
                problem = "is not twice the size of its plain member";
            if (problem) {
                std::fprintf(stderr, "membercheck: %s: \"%s\" %s\n", qPrintable(path), name.c_str(), problem);
                ++bad;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "membercheck: %s: %s\n", qPrintable(path), e.what());
        ++bad;
    }
    return bad;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: typoria_membercheck <program folder> <required list> <source folder>...\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QSet<QString> interface = Members(program + "/interface.zlb");
    QSet<QString> everywhere;
    int missing = 0;
    QDirIterator archives(program, {"*.zlb"}, QDir::Files, QDirIterator::Subdirectories);
    while (archives.hasNext()) {
        const QString path = archives.next();
        const QSet<QString> names = Members(path);
        // A language's variant stands in for a plain member: one without it is never found.
        for (const QString& name : names)
            if (name.startsWith(QLatin1String("en/")) && !names.contains(name.mid(3))) {
                std::fprintf(stderr, "membercheck: %s holds \"%s\" but not \"%s\"\n", qPrintable(path),
                             qPrintable(name), qPrintable(name.mid(3)));
                ++missing;
            }
        everywhere.unite(names);
        missing += CheckHiDpiMembers(path);
    }

    QFile list(QString::fromLocal8Bit(argv[2]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "membercheck: cannot read %s\n", argv[2]);
        return 2;
    }
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString name = in.readLine().trimmed();
        if (name.isEmpty() || name.startsWith('#'))
            continue;
        if (!interface.contains(name.toLower())) {
            std::fprintf(stderr, "membercheck: interface.zlb lacks \"%s\"\n", qPrintable(name));
            ++missing;
        }
    }

    // Literal member names in the sources; a literal that starts with "_" is a suffix of a built
    // name, and names with "%" are built at run time: both are covered by the list above.
    const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9][A-Za-z0-9_\\-]*\\.(?:bmp|jpg))\""),
                                     QRegularExpression::CaseInsensitiveOption);
    std::map<QString, QString> asked; // name -> first file asking for it
    for (int i = 3; i < argc; ++i) {
        QDirIterator files(QString::fromLocal8Bit(argv[i]), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto it = literal.globalMatch(text); it.hasNext();)
                asked.emplace(it.next().captured(1), path);
        }
    }
    for (const auto& [name, file] : asked)
        if (!everywhere.contains(name.toLower())) {
            std::fprintf(stderr, "membercheck: no archive holds \"%s\" (asked for in %s)\n", qPrintable(name),
                         qPrintable(file));
            ++missing;
        }
    if (missing) {
        std::fprintf(stderr, "membercheck: %d member(s) missing\n", missing);
        return 1;
    }
    std::printf("membercheck: %zu scanned names and the interface list are all present\n", asked.size());
    return 0;
}
