// Loading one archive member into any object (line list, sound, layout) and pictures from archives.
#pragma once

#include "resources/ZLIBArchive.h"

#include <QImage>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

class QIODevice;

// A picture member that cannot be decoded, or a picture name of an unknown kind.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The interface language's variant of `member` (Language.h): "en/<member>" when the archive holds
// it and English is in use, else `member`. Every loader below looks members up through it.
std::string LanguageMember(const TZLBArchive& archive, const std::string& member);

// Opens a private reader; archive errors (EZLBError) are passed on, member errors give false. A
// member stated larger than `maxBytes` (zlb::MaxTextBytes for a text) is such a member error.
bool LoadFromArchiveFile(const QString& archivePath, const std::string& member,
                         const std::function<void(QIODevice&)>& loader,
                         int64_t maxBytes = zlb::MaxMemberBytes);
// Never throws: any error gives false and `loader` is not called unless the member was extracted.
bool LoadFromArchive(const std::string& member, TZLBArchive& archive,
                     const std::function<void(QIODevice&)>& loader, int64_t maxBytes = zlb::MaxMemberBytes);
// ".bmp" via QImage, ".jpg" via libjpeg (extension case ignored); other extensions throw
// EInvalidGraphic "unknown extension"; throws on every failure and leaves `picture` unchanged. A
// picture larger than the bound of Jpeg.h is an EZLBError "PictureTooLarge" naming the member and
// the archive (TooLarge() is true), so that it can be told to the user.
// A picture in the named format ("bmp", "jpg", ...) decoded by the reader of exactly that format; a
// null image when the bytes are not one. QImage::loadFromData with a format still offers the bytes
// to every image plugin first, which loads them all (with their libraries) for the first picture.
// A picture larger than the bound of Jpeg.h is not decoded: a null image, and its size in `refused`.
QImage DecodePicture(QIODevice& device, const char* format, QSize* refused = nullptr);
// A plain bitmap (Bitmap.h) comes as `plainFormat` (Format_RGB32, as Qt's reader gives it, or
// Format_RGB888); any other picture as its reader gives it.
QImage DecodePicture(const char* data, size_t size, const char* format, QSize* refused = nullptr,
                     QImage::Format plainFormat = QImage::Format_RGB32);

void LoadPictureFromArchive(QImage& picture, const std::string& member, TZLBArchive& archive);

// ---- pictures for high-density screens ----
// Every picture member may have a version with twice the pixels in each direction beside it,
// named "<stem>@2x<extension>" (HiDpiName). A screen whose device pixel ratio is above 1
// (QT_SCALE_FACTOR=2, a HiDPI monitor) shows those, at the same size in the program's pixels.

// 2 while the application's device pixel ratio is above 1, else 1.
int PictureRatio();
// "a/b.bmp" -> "a/b@2x.bmp".
std::string HiDpiName(const std::string& member);
// The member to show at `ratio`: HiDpiName of LanguageMember(archive, member) when ratio is 2 and
// the archive holds it, else LanguageMember(archive, member).
std::string RatioMember(const TZLBArchive& archive, const std::string& member, int ratio);
// LoadPictureFromArchive of RatioMember(archive, member, ratio); a 2x member comes with device
// pixel ratio 2, so QImage::deviceIndependentSize() is the 1x member's size and QPainter draws it
// in the same place. Throws as LoadPictureFromArchive.
void LoadScaledPicture(QImage& picture, const std::string& member, TZLBArchive& archive,
                       int ratio = PictureRatio());
// The same picture returned; a missing or broken member gives an empty picture instead of an
// error (the games draw without what they could not read, and have said so once already). A
// picture refused for its size still throws its EZLBError "PictureTooLarge": the start says why.
QImage LoadScaledPictureOrEmpty(TZLBArchive& archive, const std::string& member, int ratio);
