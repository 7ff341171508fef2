// What screen readers learn about the typing table: the line to type as its text, the typing
// position as its caret, what was typed on that line as its value, and the line number and the
// last key's error in its description. The table reports its keystrokes here; events go out only
// on a change and only while an assistive tool listens.
#pragma once

#include <QString>

class TTypingTable;

// One report of the typing logic (expected, typed), in the forms of TTypingLogic::OnKeyTyped.
struct TTypedKey {
    unsigned char Expected = 0;
    unsigned char Typed = 0;
    // A character key that was not the one expected (a line-end key that matches no end-of-line
    // rule included); loading, Backspace and the end of the text are never wrong.
    bool Wrong() const;
    bool operator==(const TTypedKey& other) const {
        return Expected == other.Expected && Typed == other.Typed;
    }
};

// Where the table stood before a keystroke.
struct TTypingTableSpot {
    int Line = 0;
    int Column = 0;
    TTypedKey LastKey;
    bool Finished = false;
};

// What a keystroke changed for a listener: the line (a text update), only the caret, the
// description (line number, error, end of the text).
struct TTypingTableChange {
    bool Line = false;
    bool Caret = false;
    bool Description = false;
};
TTypingTableChange TypingTableChange(const TTypingTable& table, const TTypingTableSpot& before);

// Registers the table's accessible interface with Qt; the table calls it when it is made, the
// first call does the work.
void InstallTypingTableAccessibility();

// A keystroke moved the table from `before` to where it is now: caret, text (a new line) and
// description events as far as they changed. Returns at once when no assistive tool listens.
void NotifyTypingTableKey(TTypingTable* table, const TTypingTableSpot& before);
// A text was loaded: the line, caret and description are all new.
void NotifyTypingTableLoaded(TTypingTable* table);

// The description the interface gives: "Wiersz 2 z 7." and, after a wrong key, which key was
// typed instead of which.
QString TypingTableDescription(const TTypingTable& table);
