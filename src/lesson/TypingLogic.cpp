// Keystroke judging and text preparation of the typing table.
#include "lesson/TypingLogic.h"

#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"

#include <algorithm>

using namespace typing;

// Turns raw exercise text into the lines to type and judges keys against them. BuildExpectedLines
// filters and wraps the source through WrapLine, Prepare puts the cursor on the first line, and
// TypeKey then moves Column_ and CurrentLine_ while typed bytes gather in TypedLines_, which runs
// parallel to ExpectedLines_. Results leave through Report, whose handler may destroy the object,
// so members are settled before that call and not touched after it.
TTypingOptions ReadTypingOptions(const TPrgReg* settings) {
    TTypingOptions o;
    if (!settings)
        return o;
    o.UseBackspace = settings->Read(OptKeys::UseBackspace);
    o.WaitForCorrect = settings->Read(OptKeys::WaitForCorrect);
    o.ScrollStyle = settings->Read(OptKeys::ScrollStyle);
    o.EndLineMode = settings->Read(OptKeys::EndLineMode);
    if (o.ScrollStyle < 1 || o.ScrollStyle > 3)
        o.ScrollStyle = OptKeys::ScrollStyle.Default;
    if (o.EndLineMode < 1 || o.EndLineMode > 3)
        o.EndLineMode = OptKeys::EndLineMode.Default;
    return o;
}

// ---- wrapping ------------------------------------------------------------------------------

namespace {

bool IsBreak(char ch) {
    return ch == '\t' || ch == ' ' || ch == '!' || ch == ',' || ch == '.' || ch == '?';
}

bool IsQuote(char ch) {
    return ch == '\'' || ch == '"';
}

void TrimTrailingSpaces(std::string& s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
}

} // namespace

// Scans once, remembering the last break outside quotes (breakPos) and inside them (innerBreak),
// and cuts when col passes the width. With "one two three" and width 8, the space at position 8
// becomes breakPos, col reaches 9, and the cut gives "one two " and then "three". Each piece
// starts right after the one before, so joined together they give back the line.
std::vector<std::string> WrapLine(std::string_view line, int maxColumn) {
    std::vector<std::string> pieces;
    const int n = static_cast<int>(line.size());
    const int m = std::max(1, maxColumn);
    // Positions are 1-based as in the rule: at(p) is the p-th character.
    auto at = [&](int p) { return line[static_cast<size_t>(p - 1)]; };
    auto piece = [&](int from, int to) {
        return std::string(line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
    };
    // Last position of each quote character: a quote opens a stretch only when its partner follows.
    const int lastApostrophe = static_cast<int>(line.rfind('\'') + 1); // npos + 1 == 0
    const int lastDoubleQuote = static_cast<int>(line.rfind('"') + 1);

    int p = 1, lineStart = 1, breakPos = 0, innerBreak = 0, col = 1;
    char openQuote = 0;

    // Ends the current piece after `cut` (a break character) the way the rule does. Breaks that
    // follow are skipped unexamined, except after a quote and when a quoted stretch is cut.
    auto cutAt = [&](int cut, bool skipBreaks) {
        const int pieceEnd = cut;
        // p already stands past the last examined character, so this is the column the next one
        // takes in the new piece: p 9 and cut 8 give column 1.
        col = p - cut;
        if (skipBreaks)
            while (p <= n && IsBreak(at(p)))
                ++p;
        if (n - p + 1 < 2)
            return; // a lone last character stays with this piece
        pieces.push_back(piece(lineStart, pieceEnd));
        lineStart = pieceEnd + 1;
    };

    while (p <= n) {
        const char ch = at(p);
        const bool examinedQuote = IsQuote(ch);
        if (IsBreak(ch)) {
            if (openQuote)
                innerBreak = p;
            else
                breakPos = p;
        }
        if (examinedQuote) {
            if (!openQuote) {
                const int last = ch == '\'' ? lastApostrophe : lastDoubleQuote;
                if (last > p) {
                    openQuote = ch;
                    innerBreak = 0;
                }
            } else if (ch == openQuote) {
                openQuote = 0;
            }
        }
        ++p;
        ++col;
        // An unquoted word wider than the limit has no break to cut at, so it runs on whole until
        // a later break turns up.
        if (col <= m)
            continue;
        if (breakPos > lineStart) {
            // Outside quotes this is the rule itself; inside, the quoted stretch moves to the
            // next piece as a whole.
            cutAt(breakPos, !examinedQuote && !openQuote);
        } else if (openQuote) {
            // A quoted stretch longer than the width must not stop wrapping.
            if (innerBreak > lineStart) {
                cutAt(innerBreak, false);
            } else if (n - p + 1 >= 2) {
                pieces.push_back(piece(lineStart, p - 1));
                lineStart = p;
                col = 1;
            }
        }
    }
    // An empty line still yields one empty piece, so callers get at least one element.
    if (lineStart <= n || pieces.empty())
        pieces.push_back(lineStart <= n ? piece(lineStart, n) : std::string());
    return pieces;
}

std::vector<std::string> BuildExpectedLines(const std::vector<std::string>& sourceLines, int charsPerLine) {
    std::vector<std::string> lines;
    const int width = std::max(kMinCharsPerLine, charsPerLine);
    for (const std::string& source : sourceLines) {
        if (source.size() < 2 || source[0] == '#')
            continue;
        // Trimming comes after wrapping, so the blank at which a line was cut is not left to be
        // typed. A source line of spaces alone becomes an empty expected line, which is kept; the
        // cursor code handles it as a line with only its end to type.
        for (std::string& piece : WrapLine(source, width)) {
            TrimTrailingSpaces(piece);
            lines.push_back(std::move(piece));
        }
    }
    return lines;
}

TTextStatus ReadExerciseFile(const QString& path, std::vector<std::string>& lines, qint64 maxBytes) {
    lines.clear();
    if (path.isEmpty())
        return TTextStatus::Missing;
    return ReadTextLines(ResolvePathCase(path), maxBytes, lines);
}

// ---- judging -------------------------------------------------------------------------------

TTypingLogic::TTypingLogic(const TTypingOptions& options) : Options_(options) {}

void TTypingLogic::SetOptions(const TTypingOptions& options) {
    Options_ = options;
}

// The options and the number of visible rows survive a reset, as they belong to the view and not
// to the text.
void TTypingLogic::Reset() {
    Finished_ = false;
    TopLine_ = 0;
    ExpectedLines_.clear();
    TypedLines_.clear();
    SourceLines_.reset();
    LoadStatus_ = TTextStatus::Ok;
    Column_ = 0;
    CurrentLine_ = 0;
    KeyCount_ = 0;
    TextLength_ = 0;
    NextChar_ = kEndOfLine;
}

int TTypingLogic::LoadExerciseText(const QString& path, int charsPerLine, qint64 maxBytes) {
    std::vector<std::string> source;
    LoadStatus_ = ReadExerciseFile(path, source, maxBytes);
    // Taken before Prepare, whose notice may destroy this object; the return below then needs only
    // the local.
    const bool ok = LoadStatus_ == TTextStatus::Ok;
    ExpectedLines_ = BuildExpectedLines(source, charsPerLine);
    SourceLines_ = std::move(source);
    Prepare();
    return ok ? 0 : -1;
}

void TTypingLogic::LoadLines(std::vector<std::string> lines) {
    LoadStatus_ = TTextStatus::Ok;
    ExpectedLines_ = std::move(lines);
    SourceLines_.reset();
    Prepare();
}

bool TTypingLogic::Prepare() {
    TypedLines_.assign(ExpectedLines_.size(), std::string());
    TextLength_ = 0;
    // Each line counts two more than its characters: "abc" and "de" give 5 + 4 = 9.
    for (const std::string& line : ExpectedLines_)
        TextLength_ += static_cast<int>(line.size()) + 2;
    CurrentLine_ = 0;
    Column_ = 0;
    TopLine_ = 0;
    Finished_ = false;
    if (ExpectedLines_.empty()) {
        NextChar_ = kEndOfLine;
        return false;
    }
    const std::string& first = ExpectedLines_.front();
    NextChar_ = first.empty() ? LineEndChar() : static_cast<unsigned char>(first[0]);
    Report(NextChar_, 0);
    return true;
}

void TTypingLogic::TypeKey(unsigned char c) {
    if (Finished_ || ExpectedLines_.empty())
        return;
    if (c == kBackspace)
        TypeBackspace();
    else
        TypeCharacter(c);
}

// Modes 1 and 3 both show the end-of-line mark as the next character; only mode 2 asks for a
// blank.
unsigned char TTypingLogic::LineEndChar() const {
    return Options_.EndLineMode == 2 ? kBlank : kEndOfLine;
}

// Judges one key at the cursor. With the line "ab", mode 1 and no waiting, "a" matches, "x" counts
// an error and is stored, and NextChar_ becomes the line end. Enter then finds Column_ 2 equal to
// the length, is stored as nothing, and raises Column_ to 3, past the length, which calls
// NextLine.
void TTypingLogic::TypeCharacter(unsigned char c) {
    const std::string& line = ExpectedLines_[static_cast<size_t>(CurrentLine_)];
    const int length = static_cast<int>(line.size());
    unsigned char expected =
        Column_ < length ? static_cast<unsigned char>(line[static_cast<size_t>(Column_)]) : 0;
    unsigned char stored = c;
    if (Column_ >= length) {
        const int mode = Options_.EndLineMode;
        const bool endKey = c == kEnter || c == kBlank;
        // A proper line-end key leaves no byte in the typed row. A wrong one keeps its byte and so
        // appears as an extra character after the text.
        if ((mode == 1 && c == kEnter) || (mode == 2 && c == kBlank) || (mode == 3 && endKey))
            stored = 0;
        if (mode == 1)
            expected = kEnter;
        else if (mode == 2)
            expected = kBlank;
        else
            expected = endKey ? c : 0;
    }
    if (expected != c)
        ++ErrorCount_;
    ++KeyCount_;

    // When waiting for the correct key, a wrong one has already been counted, but the cursor, the
    // typed row and NextChar_ stay put.
    if (!(Options_.WaitForCorrect && expected != c)) {
        ++Column_;
        if (stored != 0)
            TypedLines_[static_cast<size_t>(CurrentLine_)].push_back(static_cast<char>(stored));
        if (length == Column_) {
            NextChar_ = LineEndChar();
        } else if (length < Column_) {
            // NextLine has sent the (0, 0) notice by now and the object may be gone, so leave at
            // once.
            if (!NextLine())
                return; // the exercise is complete: no keystroke form for this key
        } else {
            NextChar_ = static_cast<unsigned char>(line[static_cast<size_t>(Column_)]);
        }
    }
    Report(expected, c);
}

bool TTypingLogic::NextLine() {
    if (CurrentLine_ >= LineCount() - 1) {
        Finished_ = true;
        Report(0, 0);
        return false;
    }
    ++CurrentLine_;
    if (CurrentLine_ >= TopLine_ + VisibleLines_) {
        switch (Options_.ScrollStyle) {
        case 1:
            TopLine_ += 1;
            break;
        case 2:
            TopLine_ += VisibleLines_;
            break;
        case 3:
            TopLine_ += std::max(1, VisibleLines_ - 1);
            break;
        default:
            break;
        }
        if (TopLine_ > LineCount())
            TopLine_ -= VisibleLines_;
        // Also covers a style that matches no case above: the view then moves just far enough to
        // show the new line.
        KeepCurrentLineVisible();
    }
    Column_ = 0;
    const std::string& line = ExpectedLines_[static_cast<size_t>(CurrentLine_)];
    NextChar_ = line.empty() ? LineEndChar() : static_cast<unsigned char>(line[0]);
    return true;
}

void TTypingLogic::TypeBackspace() {
    std::string& typed = TypedLines_[static_cast<size_t>(CurrentLine_)];
    if (Column_ > 0 && Options_.UseBackspace) {
        --Column_;
        typed.resize(std::min(typed.size(), static_cast<size_t>(Column_)));
    } else if (Column_ == 0 && CurrentLine_ > 0) {
        if (TopLine_ == CurrentLine_ && TopLine_ > 0)
            --TopLine_;
        --CurrentLine_;
        // The typed row may be longer than the expected one: "ab" ended with a wrong "x" holds 3
        // bytes, so the cursor returns to column 3 and NextChar_ is the line end.
        Column_ = static_cast<int>(TypedLines_[static_cast<size_t>(CurrentLine_)].size());
        KeepCurrentLineVisible();
    }
    // The keyboard highlight follows the cursor back.
    const std::string& line = ExpectedLines_[static_cast<size_t>(CurrentLine_)];
    NextChar_ = Column_ < static_cast<int>(line.size())
                    ? static_cast<unsigned char>(line[static_cast<size_t>(Column_)])
                    : LineEndChar();
    // ErrorCount_ is left alone, so a corrected mistake still counts as an error.
    --KeyCount_;
    Report(0, kBackspace);
}

void TTypingLogic::SetVisibleLines(int rows) {
    VisibleLines_ = std::max(1, rows);
    KeepCurrentLineVisible();
}

void TTypingLogic::KeepCurrentLineVisible() {
    if (CurrentLine_ < TopLine_)
        TopLine_ = CurrentLine_;
    else if (CurrentLine_ >= TopLine_ + VisibleLines_)
        TopLine_ = CurrentLine_ - VisibleLines_ + 1;
    TopLine_ = std::max(0, TopLine_);
}

void TTypingLogic::Report(unsigned char expected, unsigned char typed) {
    // Called through a copy: the owner may drop this object from inside the call.
    if (const auto handler = OnKeyTyped)
        handler(expected, typed);
}
