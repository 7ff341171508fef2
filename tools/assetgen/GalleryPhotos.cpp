// The gallery's photograph themes: pictures from freely licensed Debian wallpaper packages, read
// from where the packages install them, cut to the play area (728 x 486: the largest crop of that
// aspect, centred unless a picture says otherwise, scaled smoothly) and written as JPEG members of
// "gallery\t_przyroda.zlb" and "gallery\t_fotografie.zlb". The titles members are
// data/archives/gallery/<theme>/titles.txt; data/README.md names each picture's author and licence.
//
// For high-density screens the same crop is also written at twice the pixels (1456 x 972,
// "<name>@2x.jpg"). A source whose crop is smaller than that is enlarged to it: still finer than
// doubling the 728 x 486 picture.
//
// A missing source picture fails the build, naming the package to install: a machine without the
// package must not quietly ship fewer themes.
#include "AssetKit.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kAreaW = 728;
constexpr int kAreaH = 486;
constexpr int kJpegQuality = 90;

struct Photo {
    const char* member; // archive member (lower case, ".jpg")
    const char* source; // installed file
    // Where the crop sits in the height that does not fit (0 top, 0.5 centre, 1 bottom): a tall
    // picture whose subject is above its middle keeps the subject whole.
    double focusY = 0.5;
};

struct PhotoTheme {
    const char* folder;  // assets folder = archive path without ".zlb"
    const char* package; // the Debian package that installs the sources
    std::vector<Photo> photos;
};

const std::vector<PhotoTheme>& Themes() {
    static const std::vector<PhotoTheme> themes = {
        {"gallery/t_przyroda",
         "mate-backgrounds",
         {
             {"kropla.jpg", "/usr/share/backgrounds/mate/nature/Aqua.jpg"},
             {"lisc.jpg", "/usr/share/backgrounds/mate/nature/Blinds.jpg"},
             {"wydma.jpg", "/usr/share/backgrounds/mate/nature/Dune.jpg"},
             {"kwiat.jpg", "/usr/share/backgrounds/mate/nature/FreshFlower.jpg"},
             {"aksamitka.jpg", "/usr/share/backgrounds/mate/nature/Garden.jpg"},
             {"trawa.jpg", "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg"},
             {"biedronka.jpg", "/usr/share/backgrounds/mate/nature/LadyBird.jpg"},
             {"krople.jpg", "/usr/share/backgrounds/mate/nature/RainDrops.jpg"},
             {"burza.jpg", "/usr/share/backgrounds/mate/nature/Storm.jpg"},
             {"dmuchawiec.jpg", "/usr/share/backgrounds/mate/nature/TwoWings.jpg"},
             {"zolty.jpg", "/usr/share/backgrounds/mate/nature/YellowFlower.jpg"},
         }},
        {"gallery/t_fotografie",
         "lomiri-wallpapers-16.04",
         {
             {"aitzgorri.jpg", "/usr/share/backgrounds/aitzgorri_by_Aitzol_Berasategi.jpg"},
             {"potok.jpg", "/usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg"},
             {"szlak.jpg", "/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg"},
             {"zachod.jpg", "/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg"},
             {"dmuchawce.jpg", "/usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg"},
             {"wazka.jpg", "/usr/share/backgrounds/Dragonfly_by_Bolly.jpg"},
             {"figa.jpg", "/usr/share/backgrounds/Picture_0B_by_freespace.jpg"},
             {"pedzle.jpg", "/usr/share/backgrounds/Picture_1A_by_freespace.jpg"},
             {"przyjaciele.jpg", "/usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg", 0.35},
         }},
    };
    return themes;
}

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "assetgen: %s\n", qPrintable(message));
    std::exit(1);
}

// The largest rectangle of the play area's aspect in a picture of `size`: centred across, and
// at `focusY` of the spare height down.
QRect Crop(const QSize& size, double focusY) {
    // Compare w/h with 728/486 in integers: wider pictures lose their sides, taller ones top and bottom.
    if (qint64(size.width()) * kAreaH > qint64(size.height()) * kAreaW) {
        const int w = int(qint64(size.height()) * kAreaW / kAreaH);
        return QRect((size.width() - w) / 2, 0, w, size.height());
    }
    const int h = int(qint64(size.width()) * kAreaH / kAreaW);
    return QRect(0, int((size.height() - h) * focusY), size.width(), h);
}

QImage Fitted(const Photo& photo) {
    const QString source = QString::fromUtf8(photo.source);
    QImageReader reader(source);
    // Photographs often carry their camera orientation; the picture is shown as the camera meant.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        Fail(QStringLiteral("cannot read the gallery photo %1: %2").arg(source, reader.errorString()));
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const QRect crop = Crop(picture.size(), photo.focusY);
    const int scale = assets::Scale();
    if (crop.width() < kAreaW * scale || crop.height() < kAreaH * scale)
        std::printf("assetgen: %s gives %d x %d pixels, enlarged to %d x %d\n", photo.source, crop.width(),
                    crop.height(), kAreaW * scale, kAreaH * scale);
    return picture.copy(crop).scaled(kAreaW * scale, kAreaH * scale, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
}

void SaveJpeg(const QImage& picture, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(picture))
        Fail(QStringLiteral("cannot write %1: %2").arg(path, writer.errorString()));
}

void DrawGalleryPhotos(const QString& root) {
    // Every missing source is named at once, with its package, before anything is written.
    QStringList missing;
    for (const PhotoTheme& theme : Themes())
        for (const Photo& photo : theme.photos)
            if (!QFileInfo(QString::fromUtf8(photo.source)).isFile())
                missing << QStringLiteral("  %1 (Debian package %2)")
                               .arg(QString::fromUtf8(photo.source), QLatin1String(theme.package));
    if (!missing.isEmpty())
        Fail(QStringLiteral("the gallery's photo themes need pictures that are not installed:\n%1\n"
                            "Run scripts/deps.sh (it installs the packages) and build again.")
                 .arg(missing.join(QLatin1Char('\n'))));

    int written = 0;
    for (const PhotoTheme& theme : Themes())
        for (const Photo& photo : theme.photos) {
            const QString member =
                QLatin1String(theme.folder) + QLatin1Char('/') + QLatin1String(photo.member);
            SaveJpeg(Fitted(photo),
                     root + QLatin1Char('/') + (assets::FirstPass() ? member : assets::HiDpiName(member)));
            ++written;
        }
    std::printf("assetgen: %d gallery photos%s\n", written, assets::FirstPass() ? "" : " at 2x");
}

const bool Registered = assets::RegisterDrawer("gallery-photos", &DrawGalleryPhotos, /*alsoAt2x=*/true);

} // namespace
