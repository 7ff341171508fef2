// The typing table without a window: turning exercise text into the lines to type (WrapLine and
// the file preparation) and judging every keystroke (end-of-line modes, Backspace, scrolling).
// TTypingTable owns one TTypingLogic, forwards keys to it and paints what it holds.
#pragma once

#include "common/KeyCodes.h"
#include "common/TextFile.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TPrgReg;

namespace typing {
using keycode::kBackspace;
using keycode::kBlank;
using keycode::kEndOfLine;
using keycode::kEnter;
using keycode::kTab;
// The narrowest wrap width the table ever uses.
inline constexpr int kMinCharsPerLine = 10;
} // namespace typing

// The four lesson settings the table judges by.
struct TTypingOptions {
    bool UseBackspace = true;
    bool WaitForCorrect = false;
    int ScrollStyle = 2; // 1 one line, 2 one page, 3 one page less one line
    int EndLineMode = 1; // 1 Enter, 2 space, 3 Enter or space ends a line
};

// The settings from the store the page hands over (defaults without one); an unknown scroll style
// or end-of-line mode reads as its default.
TTypingOptions ReadTypingOptions(const TPrgReg* settings);

// Word-wraps one source line at `maxColumn` columns. Break characters: tab, space, ! , . ?; a
// stretch in quotes (' or ") is kept together where it can be. A quote without a closing partner
// later in the line is an ordinary character (an apostrophe as in "don't"), and a quoted stretch
// that runs past the width is cut at the last break before it, else at its last inner break, else
// at the width. The pieces keep their blanks.
std::vector<std::string> WrapLine(std::string_view line, int maxColumn);

// The lines to type from the raw lines of an exercise file: lines shorter than 2 characters and
// lines starting with "#" are skipped, the rest wrapped at `charsPerLine`, trailing spaces (not
// tabs) removed from every piece.
std::vector<std::string> BuildExpectedLines(const std::vector<std::string>& sourceLines, int charsPerLine);

// Reads an exercise file of at most `maxBytes` as cp1250 lines (split at CR LF, CR or LF). UTF-16
// with a byte-order mark and UTF-8 are converted (a character without a cp1250 form becomes "?");
// a binary file, a file that is not regular and a file past the bound are refused.
TTextStatus ReadExerciseFile(const QString& path, std::vector<std::string>& lines,
                             qint64 maxBytes = kShippedTextMaxBytes);

class TTypingLogic {
public:
    // (expected, typed): (first character, 0) after a load, (expected, typed) per character key,
    // (0, 8) per Backspace, (0, 0) when the text is complete, (0, typed) for a line-end key that
    // matches no end-of-line rule under mode 3. Always the last thing a keystroke does, so the
    // owner may react in any way.
    std::function<void(unsigned char expected, unsigned char typed)> OnKeyTyped;

    explicit TTypingLogic(const TTypingOptions& options = {});

    const TTypingOptions& Options() const { return Options_; }
    void SetOptions(const TTypingOptions& options);

    // Empties the text and puts the cursor on the start; the error count is the owner's.
    void Reset();

    // Loading. Each ends in Prepare; an empty text leaves nothing to type (see Prepare).
    // LoadExerciseText returns 0, or -1 when the file cannot be read (the text is then empty);
    // LoadStatus then tells why.
    int LoadExerciseText(const QString& path, int charsPerLine, qint64 maxBytes = kShippedTextMaxBytes);
    TTextStatus LoadStatus() const { return LoadStatus_; }
    void LoadLines(std::vector<std::string> lines);

    // Starts the exercise on the loaded lines: empty typed lines, TextLength, NextChar and the
    // load notice (NextChar, 0). Returns false, and sends no notice, when there is nothing to type.
    bool Prepare();

    // One keystroke: 8 is Backspace, any other byte a character. Ignored when the text is
    // complete or empty.
    void TypeKey(unsigned char c);

    // Rows the view shows (at least 1); the current line is kept in view.
    void SetVisibleLines(int rows);

    const std::vector<std::string>& ExpectedLines() const { return ExpectedLines_; }
    const std::vector<std::string>& TypedLines() const { return TypedLines_; }
    const std::optional<std::vector<std::string>>& SourceLines() const { return SourceLines_; }
    int CurrentLine() const { return CurrentLine_; }
    int Column() const { return Column_; }
    int TopLine() const { return TopLine_; }
    int LineCount() const { return static_cast<int>(ExpectedLines_.size()); }
    int VisibleLines() const { return VisibleLines_; }
    int KeyCount() const { return KeyCount_; }
    int ErrorCount() const { return ErrorCount_; }
    int TextLength() const { return TextLength_; }
    unsigned char NextChar() const { return NextChar_; }
    bool Finished() const { return Finished_; }
    bool HasText() const { return !ExpectedLines_.empty(); }

    void SetKeyCount(int n) { KeyCount_ = n; }
    void SetErrorCount(int n) { ErrorCount_ = n; }

private:
    void TypeCharacter(unsigned char c);
    void TypeBackspace();
    // Moves to the next line, or ends the exercise on the last one; false when it ended.
    bool NextLine();
    unsigned char LineEndChar() const;
    void KeepCurrentLineVisible();
    void Report(unsigned char expected, unsigned char typed);

    TTypingOptions Options_;
    std::vector<std::string> ExpectedLines_;
    std::vector<std::string> TypedLines_;
    std::optional<std::vector<std::string>> SourceLines_;
    TTextStatus LoadStatus_ = TTextStatus::Ok;
    int CurrentLine_ = 0;
    int Column_ = 0;
    int TopLine_ = 0;
    int VisibleLines_ = 1;
    int KeyCount_ = 0;
    int ErrorCount_ = 0;
    int TextLength_ = 0;
    unsigned char NextChar_ = typing::kEndOfLine;
    bool Finished_ = false;
};
