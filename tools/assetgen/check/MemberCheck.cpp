// Build check: every archive member the program asks for exists. Names come from an explicit
// list (names built at run time) and from string literals in the sources that end in ".bmp" or
// ".jpg"; listed names must be in interface.zlb, scanned ones in some archive of the program folder.
// Usage: typoria_membercheck <program folder> <required list> <source folder>...
#include "common/Cp1250.h"
#include "resources/ZLIBArchive.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cstdio>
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
