// The keyboard layout list and the loading of one layout.
#include "lesson/KeybList.h"

#include "common/Cp1250.h"
#include "common/TextUtils.h"
#include "lesson/KeyboardLayout.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"

#include <QIODevice>

TKeybList* KeybList = nullptr;

TKeybDefItem ParseKeybDefLine(const std::string& line) {
    TKeybDefItem item;
    item.Name = ExtractField(line, ';', 1);
    item.PlainPicture = ExtractField(line, ';', 2);
    item.ColourPicture = ExtractField(line, ';', 3);
    item.KeyFile = ExtractField(line, ';', 4);
    // The last field runs to the end of the line, ";" and all.
    size_t start = 0;
    // Steps over four separators to reach the fifth field: "a;b;c;d;e;f" ends with start at "e",
    // so CharFile is "e;f". With fewer separators start becomes npos and CharFile stays empty.
    for (int field = 1; field < 5 && start != std::string::npos; ++field) {
        const size_t sep = line.find(';', start);
        start = sep == std::string::npos ? sep : sep + 1;
    }
    if (start != std::string::npos)
        item.CharFile = line.substr(start);
    return item;
}

// The archive object is made before opening is tried, so Archive() and the destructor have an
// object to use even when opening fails.
TKeybList::TKeybList(const QString& archivePath) : Archive_(std::make_unique<TZLBArchive>()) {
    try {
        Archive_->OpenFile(archivePath);
    } catch (const EZLBError& e) {
        OpenError_ = e.what();
        return;
    }
    LoadFromArchive(
        "keyboards.txt", *Archive_,
        [this](QIODevice& in) {
            const QByteArray bytes = in.readAll();
            // Each line becomes one entry, in file order; that position is the index Load takes.
            for (const std::string& line :
                 SplitLines(std::string_view(bytes.constData(), size_t(bytes.size()))))
                Items.push_back(ParseKeybDefLine(line));
        },
        zlb::MaxTextBytes);
}

TKeybList::~TKeybList() {
    Archive_->Close();
}

QStringList TKeybList::Names() const {
    QStringList names;
    // Items keep the raw cp1250 bytes; decoding happens only here, for display.
    for (const TKeybDefItem& item : Items)
        names << cp1250::Decode(item.Name);
    return names;
}

bool TKeybList::Load(TKeyboardLayout& layout, int index, bool coloured) {
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (!ValidIndex(index))
        return false;
    const TKeybDefItem& item = Items[size_t(index)];
    layout.Load(*Archive_, coloured ? item.ColourPicture : item.PlainPicture, item.KeyFile, item.CharFile);
    return true;
}
