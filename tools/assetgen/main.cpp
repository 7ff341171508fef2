// assetgen: draws every picture of the program's archives into a folder tree that the data build
// packs. Usage: typoria_assetgen <output root> <data folder> (the sources' data/, where the
// keyboards' geometry is); typoria_assetgen --icons <folder> <id> draws only
// the desktop icons, which are installed, not packed. Deterministic: no clock, no unseeded
// randomness.
#include "AssetKit.h"
#include "IconArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--icons") == 0) {
        assets::DrawIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: typoria_assetgen <output folder> <data folder> | --icons <folder> <id>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    assets::SetSourceFolder(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(root);
    assets::RunDrawers(root);

    QFile stamp(root + "/assets.stamp");
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "assetgen: cannot write the stamp\n");
        return 1;
    }
    stamp.write(assets::WrittenMembers().join('\n').toUtf8() + '\n');
    std::printf("assetgen: %lld members written\n", static_cast<long long>(assets::WrittenMembers().size()));
    return 0;
}
