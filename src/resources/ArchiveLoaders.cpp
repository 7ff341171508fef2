// Loading one archive member through a loader, and pictures (BMP, JPEG) from archives.
#include "resources/ArchiveLoaders.h"

#include "common/Language.h"
#include "resources/Jpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>

std::string LanguageMember(const TZLBArchive& archive, const std::string& member) {
    // Member names are bytes (cp1250): Latin-1 carries them through the language's rule unchanged.
    const QString name = QString::fromLatin1(member.data(), qsizetype(member.size()));
    return language::VariantName(
               name,
               [&archive](const QString& variant) {
                   try {
                       return archive.IndexOf(variant.toLatin1().toStdString()) >= 0;
                   } catch (const EZLBError&) {
                       return false; // no archive open: the plain name fails as it always did
                   }
               })
        .toLatin1()
        .toStdString();
}

bool LoadFromArchiveFile(const QString& archivePath, const std::string& member,
                         const std::function<void(QIODevice&)>& loader, int64_t maxBytes) {
    TZLBArchive archive;
    archive.OpenFile(archivePath);
    return LoadFromArchive(member, archive, loader, maxBytes);
}

bool LoadFromArchive(const std::string& member, TZLBArchive& archive,
                     const std::function<void(QIODevice&)>& loader, int64_t maxBytes) {
    try {
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        archive.ExtractToStream(stream, LanguageMember(archive, member), maxBytes);
        stream.seek(0);
        loader(stream);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

enum class PictureKind { Bitmap, Jpeg };

PictureKind KindOf(const std::string& member) {
    const size_t dot = member.find_last_of('.');
    const size_t slash = member.find_last_of("\\/");
    std::string ext;
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension and throws, while
    // "x/Pic.BMP" counts as a bitmap.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = member.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (ext == "bmp")
        return PictureKind::Bitmap;
    if (ext == "jpg")
        return PictureKind::Jpeg;
    throw EInvalidGraphic("unknown extension");
}

} // namespace

QImage DecodePicture(QIODevice& device, const char* format, QSize* refused) {
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    // The size comes from the header; a picture beyond the bound is never decoded.
    const QSize size = reader.size();
    if (size.isValid() && !PictureSizeAllowed(size.width(), size.height())) {
        if (refused)
            *refused = size;
        return QImage();
    }
    return reader.read();
}

QImage DecodePicture(const char* data, size_t size, const char* format, QSize* refused) {
    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return DecodePicture(buffer, format, refused);
}

namespace {
// Decodes exactly the member `name` (no language lookup) into `picture`.
void DecodeMember(QImage& picture, const std::string& name, TZLBArchive& archive) {
    const PictureKind kind = KindOf(name); // before anything is read
    const std::string bytes = archive.Extract(name);
    QImage image;
    QSize refused;
    std::string error;
    if (kind == PictureKind::Bitmap)
        image = DecodePicture(bytes.data(), bytes.size(), "bmp", &refused);
    else
        image =
            DecodeJpeg(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &error, &refused);
    // A refused size is told to the user with the member and its archive, as an oversized member is.
    if (refused.isValid())
        throw EZLBError(std::string(kind == PictureKind::Bitmap ? "Bitmap" : "JPEG") + " image of " +
                            std::to_string(refused.width()) + "x" + std::to_string(refused.height()) +
                            " pixels is too large",
                        name, archive.OpenFileName(), QStringLiteral("PictureTooLarge"));
    if (image.isNull())
        throw EInvalidGraphic(kind == PictureKind::Bitmap ? std::string("Bitmap image is not valid")
                                                          : "JPEG error: " + error + ": " + name);
    picture = std::move(image);
}
} // namespace

void LoadPictureFromArchive(QImage& picture, const std::string& member, TZLBArchive& archive) {
    DecodeMember(picture, LanguageMember(archive, member), archive);
}

int PictureRatio() {
    // Two is the highest result, so ratios of 1.25 and 3 both give 2. Without an application
    // object the result is 1.
    return qGuiApp && qGuiApp->devicePixelRatio() > 1.0 ? 2 : 1;
}

std::string HiDpiName(const std::string& member) {
    const size_t slash = member.find_last_of("/\\");
    const size_t dot = member.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return member + "@2x";
    return member.substr(0, dot) + "@2x" + member.substr(dot);
}

std::string RatioMember(const TZLBArchive& archive, const std::string& member, int ratio) {
    const std::string base = LanguageMember(archive, member);
    if (ratio < 2 || base.empty())
        return base;
    try {
        const std::string hi = HiDpiName(base);
        return archive.IndexOf(hi) >= 0 ? hi : base;
    } catch (const EZLBError&) {
        return base; // no archive open: the plain name fails as it always did
    }
}

void LoadScaledPicture(QImage& picture, const std::string& member, TZLBArchive& archive, int ratio) {
    const std::string name = RatioMember(archive, member, ratio);
    DecodeMember(picture, name, archive);
    // A name other than the language member's means the 2x version was decoded. At ratio 2.0, its
    // 64 by 32 pixels take up 32 by 16 when drawn.
    picture.setDevicePixelRatio(name == LanguageMember(archive, member) ? 1.0 : 2.0);
}

QImage LoadScaledPictureOrEmpty(TZLBArchive& archive, const std::string& member, int ratio) {
    QImage picture;
    try {
        LoadScaledPicture(picture, member, archive, ratio);
    } catch (const EZLBError& e) {
        if (e.TooLarge())
            throw; // the one failure the user is told of
    } catch (const std::exception&) {
        // A missing or broken member leaves its picture empty, as every loader does.
    }
    return picture;
}
