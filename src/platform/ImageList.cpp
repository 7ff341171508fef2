/*
 * Keeps named pictures in insertion order and searches them linearly, so when two share a name the
 * earlier one is found or deleted first. Pictures added singly are converted to the surface format
 * on entry, while a load swaps in a whole new set. The list owns its items: pointers it hands out
 * survive further adds but dangle once their item is deleted or the list is reloaded.
 */
#include "ImageList.h"

#include "common/Cp1250.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    // The casts keep cp1250 letters above 127 from becoming negative where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (cp1250::ToLower((unsigned char)a[i]) != cp1250::ToLower((unsigned char)b[i]))
            return false;
    return true;
}

} // namespace

TPictureItem* TImageList::Find(const std::string& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Items_[size_t(i)].get();
}

TPictureItem* TImageList::FindNoCase(const std::string& name) const {
    for (const auto& item : Items_)
        if (SameNoCase(item->Name, name))
            return item.get();
    return nullptr;
}

int TImageList::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < Items_.size(); ++i)
        if (Items_[i]->Name == name)
            return int(i);
    return -1;
}

TPictureItem* TImageList::Add(std::unique_ptr<TPictureItem> item) {
    // The item is dereferenced here, so it must not be null.
    item->Picture = SurfacePicture(item->Picture);
    Items_.push_back(std::move(item));
    return Items_.back().get();
}

TPictureItem* TImageList::Add(const std::string& name, const QImage& picture, int patternWidth,
                              int patternHeight, std::optional<QRgb> transparent) {
    auto item = std::make_unique<TPictureItem>();
    item->Name = name;
    item->Picture = picture;
    item->PatternWidth = patternWidth;
    item->PatternHeight = patternHeight;
    item->Transparent = transparent.has_value();
    // Alpha is dropped, so 0xFFFF00FF is stored as 0x00FF00FF; without a colour 0 is stored, and
    // the flag above keeps black from being keyed out.
    item->TransparentColor = transparent.value_or(0) & 0xFFFFFFu;
    return Add(std::move(item));
}

void TImageList::Delete(const std::string& name) {
    const int i = IndexOf(name);
    if (i >= 0)
        Items_.erase(Items_.begin() + i);
}

void TImageList::LoadFromBytes(const QByteArray& bytes, int ratio) {
    // An exception from the reader comes before the assignment, so the old items stay.
    Items_ = ReadImageListFile(bytes, ratio);
}

void TImageList::LoadFromArchive(TZLBArchive& archive, const std::string& member, int ratio) {
    // The member as named when the archive has no 2x version of it (RatioMember's language lookup
    // is for interface pictures; a list's name is exact).
    std::string name = member;
    if (ratio >= 2 && archive.IndexOf(HiDpiName(member)) >= 0)
        name = HiDpiName(member);
    else
        ratio = 1;
    // From here the ratio matches the member chosen: a request for 2 that finds only BOMBS.DXG is
    // read at 1.
    const std::string bytes = archive.Extract(name);
    try {
        LoadFromBytes(QByteArray(bytes.data(), qsizetype(bytes.size())), ratio);
    } catch (const EImageListTooLarge& e) {
        // Told to the user with the member and its archive, as an oversized picture is.
        throw EZLBError(e.what(), name, archive.OpenFileName(), QStringLiteral("PictureTooLarge"));
    }
}

void DrawPattern(TDrawSurface& surface, const TPictureItem& item, int pattern, int x, int y) {
    const QRect r = item.PatternRect(pattern);
    if (r.isEmpty())
        return;
    surface.Draw(x, y, item.Picture, r,
                 item.Transparent ? std::optional<QRgb>(item.TransparentColor) : std::nullopt);
}
