// The typing table as screen readers see it: the line to type, the caret at the typing position,
// what was typed, wrong keys, and which changes a keystroke reports.
#include "common/translations.h"
#include "lesson/TypingTable.h"
#include "lesson/TypingTableAccessible.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TypingTableAccessibility : public ::testing::Test {
protected:
    void SetUp() override {
        Messages_.LoadFromLines({"AccTypingTable=Tekst ćwiczenia", "AccTypingLine=Wiersz %d z %d.",
                                 "AccTypingWrong=Błąd: %s zamiast %s.", "AccTypingDone=Ćwiczenie ukończone.",
                                 "Space=spacja", "Enter=Enter"});
        Translations = &Messages_;
        Table.resize(784, 260);
        Table.LoadLines({"ala ma", "kot"});
    }
    void TearDown() override { Translations = nullptr; }

    void Type(const char* keys) {
        for (const char* k = keys; *k; ++k)
            Table.TypeKey(static_cast<unsigned char>(*k));
    }
    TTypingTableSpot Spot() const {
        return {Table.Logic().CurrentLine(), Table.Logic().Column(), Table.LastKey(), Table.Finished()};
    }

    TTranslations Messages_;
    TTypingTable Table;
};

TEST_F(TypingTableAccessibility, ReportsTheLineTheCaretWhatWasTypedAndErrors) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&Table);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(iface->text(QAccessible::Name), "Tekst ćwiczenia");
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "ala ma");
    EXPECT_EQ(text->cursorPosition(), 0);
    EXPECT_EQ(iface->text(QAccessible::Description), "Wiersz 1 z 2.");

    Type("alx"); // the third key is wrong: "a" was expected
    EXPECT_EQ(text->cursorPosition(), 3);
    EXPECT_EQ(iface->text(QAccessible::Value), "alx");
    EXPECT_EQ(iface->text(QAccessible::Description), "Wiersz 1 z 2. Błąd: „x” zamiast „a”.");
    int start = -1, end = -1;
    EXPECT_EQ(text->attributes(2, &start, &end), "invalid:spelling;");
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(text->attributes(1, &start, &end), "");
    EXPECT_EQ(text->attributes(4, &start, &end), ""); // not typed yet

    Type("\b"); // Backspace: the error is gone from the line and from the description
    EXPECT_EQ(text->cursorPosition(), 2);
    EXPECT_EQ(iface->text(QAccessible::Value), "al");
    EXPECT_EQ(iface->text(QAccessible::Description), "Wiersz 1 z 2.");

    Type("a ma "); // a space where the line end wants Enter: wrong, and (by default) it ends the line
    EXPECT_EQ(text->text(0, text->characterCount()), "kot");
    EXPECT_EQ(text->cursorPosition(), 0);
    EXPECT_EQ(iface->text(QAccessible::Value), "");
    EXPECT_EQ(iface->text(QAccessible::Description), "Wiersz 2 z 2. Błąd: spacja zamiast Enter.");

    Type("kot\r");
    EXPECT_TRUE(Table.Finished());
    EXPECT_EQ(iface->text(QAccessible::Description), "Ćwiczenie ukończone.");
}

TEST_F(TypingTableAccessibility, AKeystrokeReportsOnlyWhatItChanged) {
    TTypingOptions options;
    options.WaitForCorrect = true;
    Table.Logic().SetOptions(options);
    const struct {
        const char* Keys;
        bool Line, Caret, Description;
    } steps[] = {
        {"a", false, true, false},  // right: the caret moves, nothing else
        {"x", false, false, true},  // wrong and held back: only the description (the error)
        {"x", false, false, false}, // the same error again: nothing new to tell
        {"q", false, false, true},  // another wrong key: a new error
        {"l", false, true, true},   // right: the caret moves and the error is gone
        {"a ma", false, true, false},
        {"\r", true, false, true}, // the next line: text, caret and line number together
        {"\b", true, false, true}, // Backspace at the line start goes back to the line before
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Keys);
        TTypingTableSpot before = Spot();
        for (const char* k = s.Keys; *k; ++k) {
            before = Spot();
            Table.TypeKey(static_cast<unsigned char>(*k));
        }
        const TTypingTableChange change = TypingTableChange(Table, before);
        EXPECT_EQ(change.Line, s.Line);
        EXPECT_EQ(change.Caret, s.Caret);
        EXPECT_EQ(change.Description, s.Description);
    }
}

} // namespace
