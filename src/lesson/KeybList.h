// TKeybList: the program-wide list of keyboard layouts read from "keyboards.zlb" (its member
// "keyboards.txt": one layout per line, "name;plain picture;colour picture;key file;char file").
// No window: a layout loads into the model (lesson/KeyboardLayout.h).
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class TZLBArchive;
struct TKeyboardLayout;

// One layout: its display name and the archive members it is drawn from.
struct TKeybDefItem {
    std::string Name;
    std::string PlainPicture;
    std::string ColourPicture;
    std::string KeyFile;
    std::string CharFile;
};

// Splits one "keyboards.txt" line at ";" (a missing field is empty; the last runs to the end).
TKeybDefItem ParseKeybDefLine(const std::string& line);

class TKeybList {
public:
    // Opens the archive and reads "keyboards.txt" (a missing member gives an empty list). When the
    // archive cannot be opened the list stays empty and OpenError() holds the reader's message.
    explicit TKeybList(const QString& archivePath);
    ~TKeybList();
    TKeybList(const TKeybList&) = delete;
    TKeybList& operator=(const TKeybList&) = delete;

    TZLBArchive& Archive() { return *Archive_; }
    std::vector<TKeybDefItem> Items;

    int Count() const { return int(Items.size()); }
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
    // The display names in list order, for a drop-down list.
    QStringList Names() const;
    // Empty when the archive opened.
    const std::string& OpenError() const { return OpenError_; }

    // Loads layout `index` (coloured or plain picture) into `layout`; an index outside the list
    // loads nothing and gives false. Passes on EKeyboardError of a damaged key file. (The
    // on-screen keyboard loads through LoadKeyboard, lesson/Keyboard.h.)
    bool Load(TKeyboardLayout& layout, int index, bool coloured);

private:
    std::unique_ptr<TZLBArchive> Archive_;
    std::string OpenError_;
};

// The program's layout list: created and freed by the frame, nullptr while there is none.
extern TKeybList* KeybList;
