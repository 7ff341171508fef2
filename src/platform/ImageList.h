// A list of named pictures cut into patterns (see ImageListFile.h), loaded from image-list files
// or archive members, and drawn pattern by pattern onto a surface.
#pragma once

#include "platform/DrawSurface.h"
#include "platform/ImageListFile.h"

#include <string>

class TZLBArchive;

class TImageList {
public:
    int Count() const { return int(Items_.size()); }
    TPictureItem* Item(int i) const { return Items_.at(size_t(i)).get(); }
    // Exact name; nullptr when absent.
    TPictureItem* Find(const std::string& name) const;
    // Name compared without letter case (cp1250 letters too).
    TPictureItem* FindNoCase(const std::string& name) const;
    int IndexOf(const std::string& name) const;

    TPictureItem* Add(std::unique_ptr<TPictureItem> item);
    // Adds a picture under a name; pattern size 0 means the whole picture.
    TPictureItem* Add(const std::string& name, const QImage& picture, int patternWidth = 0,
                      int patternHeight = 0, std::optional<QRgb> transparent = {});
    void Delete(const std::string& name);
    void Clear() { Items_.clear(); }

    // Replaces the content with an image-list file (of `ratio`, see ReadImageListFile);
    // EImageListError leaves the list unchanged.
    void LoadFromBytes(const QByteArray& bytes, int ratio = 1);
    // The same from an archive member: at `ratio` 2 its version at twice the pixels
    // ("BOMBS@2x.DXG" beside "BOMBS.DXG") when the archive holds one. Archive errors (EZLBError)
    // and EImageListError go on; an item beyond the picture bound is an EZLBError
    // "PictureTooLarge" naming the member and the archive.
    void LoadFromArchive(TZLBArchive& archive, const std::string& member, int ratio = 1);
    QByteArray SaveToBytes() const { return WriteImageListFile(Items_); }

private:
    TPictureItems Items_;
};

// Draws one pattern of an item with its transparency.
void DrawPattern(TDrawSurface& surface, const TPictureItem& item, int pattern, int x, int y);
