/*
 * Presents the typing table to assistive tools through Qt's accessibility framework, as an
 * editable text that holds just the line now being typed. Queries are answered from the table's
 * TTypingLogic at the moment they arrive; the interface object keeps no text of its own. In the
 * other direction, the state before a key is compared with the logic's present state to choose
 * which events to send. Lines are converted one byte to one character, so a column in the logic
 * and an offset in the text are the same number.
 */
#include "lesson/TypingTableAccessible.h"

#include "common/Cp1250.h"
#include "common/translations.h"
#include "lesson/TypingTable.h"

#include <QAccessibleWidget>
#include <algorithm>

using namespace typing;

bool TTypedKey::Wrong() const {
    // Zero as Typed means no key to judge. Zero as Expected excuses Backspace alone, so {0, Enter}
    // still counts as wrong.
    if (Typed == 0 || (Expected == 0 && Typed == kBackspace))
        return false;
    return Expected != Typed;
}

namespace {

QString LineText(const std::string& bytes) {
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A wrong Enter stays in the typed text; it shows as the end-of-line mark, as on screen.
        text += QChar(cp1250::ToUnicode(byte == kEnter ? kEndOfLine : byte));
    }
    return text;
}

// A key as the description names it: the words for the keys without a glyph, a character quoted.
QString KeyName(unsigned char key) {
    switch (key) {
    // Zero arrives here as the expected key of a line-end key that matched no rule; Wrong() has
    // already ruled it out as the typed one.
    case 0:
    case kEnter:
    case kEndOfLine:
        return Translate("Enter");
    case kBlank:
        return Translate("Space");
    case kTab:
        return Translate("AccTab");
    default:
        return QStringLiteral("„%1”").arg(QChar(cp1250::ToUnicode(key)));
    }
}

class TTypingTableAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TTypingTableAccessible(TTypingTable* table)
        : QAccessibleWidget(table, QAccessible::EditableText), Table_(table) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: with two base classes the text interface lies at another address than
        // the object's first base, and the caller gets a bare void*.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            if (!Table_->accessibleName().isEmpty())
                return Table_->accessibleName();
            return Translate("AccTypingTable");
        case QAccessible::Description:
            return TypingTableDescription(*Table_);
        case QAccessible::Value:
            return CurrentTyped();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        // Only the current line is exposed, so to a listener the text has a single line even when
        // the exercise has many.
        s.multiLine = false;
        return s;
    }

    // ---- text: the current line to type --------------------------------------------------

    QString text(int startOffset, int endOffset) const override {
        const QString line = CurrentExpected();
        // The end is clamped against the already clamped start, so a reversed range gives an empty
        // string. On a 10-character line, (8, 20) yields the last two characters and (5, 2) yields
        // none.
        startOffset = std::clamp(startOffset, 0, int(line.size()));
        endOffset = std::clamp(endOffset, startOffset, int(line.size()));
        return line.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(CurrentExpected().size()); }
    // Capped so that the reported caret is a valid offset even if the typing column lies beyond
    // the expected line.
    int cursorPosition() const override { return std::min(Table_->Logic().Column(), characterCount()); }
    void setCursorPosition(int) override {} // the typing position moves only by typing

    // A typed character that differs from the line's is marked as misspelt, one character a run.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        const TTypingLogic& logic = Table_->Logic();
        // Must come before the indexing below, which needs a current line. The range stays empty
        // for a rejected offset.
        if (!logic.HasText() || offset < 0 || offset >= characterCount())
            return QString();
        *endOffset = offset + 1;
        const auto line = static_cast<size_t>(logic.CurrentLine());
        const std::string& typed = logic.TypedLines()[line];
        const std::string& expected = logic.ExpectedLines()[line];
        const auto i = static_cast<size_t>(offset);
        // A position not typed yet has no attribute. With "kot" expected and "kat" typed, offset 1
        // is marked with the run 1 to 2, and offset 2 is plain.
        if (i < typed.size() && (i >= expected.size() || typed[i] != expected[i]))
            return QStringLiteral("invalid:spelling;");
        return QString();
    }

    QRect characterRect(int offset) const override {
        const TTypingLogic& logic = Table_->Logic();
        // An offset equal to the character count is accepted: it is the cell of a caret standing
        // after the last character.
        if (!logic.HasText() || offset < 0 || offset > characterCount())
            return QRect();
        // The metrics are computed on first use; asking for them changes nothing the table shows.
        auto* table = const_cast<TTypingTable*>(Table_);
        // Rows count from the top visible line, so the rectangle follows scrolling.
        const int row = logic.CurrentLine() - logic.TopLine();
        const QRect cell(offset * table->CellWidth(), row * table->LinePitch(), table->CellWidth(),
                         table->TextHeight());
        return QRect(Table_->mapToGlobal(cell.topLeft()), cell.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        auto* table = const_cast<TTypingTable*>(Table_);
        const QPoint local = Table_->mapFromGlobal(point);
        const TTypingLogic& logic = Table_->Logic();
        const int row = logic.CurrentLine() - logic.TopLine();
        // Only the height of the expected text counts as a hit; the rest of the line pitch, below
        // it, gives -1.
        if (local.y() < row * table->LinePitch() ||
            local.y() >= row * table->LinePitch() + table->TextHeight())
            return -1;
        const int offset = local.x() / table->CellWidth();
        // Without a text the character count is 0, so every point ends as -1 here.
        return offset >= 0 && offset < characterCount() ? offset : -1;
    }

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}

private:
    QString CurrentExpected() const {
        const TTypingLogic& logic = Table_->Logic();
        return logic.HasText() ? LineText(logic.ExpectedLines()[static_cast<size_t>(logic.CurrentLine())])
                               : QString();
    }
    QString CurrentTyped() const {
        const TTypingLogic& logic = Table_->Logic();
        return logic.HasText() ? LineText(logic.TypedLines()[static_cast<size_t>(logic.CurrentLine())])
                               : QString();
    }

    // Not owned. It is the widget the base class was given, kept with its own type to reach
    // Logic() and the metrics.
    TTypingTable* Table_;
};

QAccessibleInterface* TypingTableFactory(const QString& className, QObject* object) {
    // Qt calls factories with the class name from the meta-object, so this literal has to follow
    // any renaming of the class. The name match is also what justifies the static_cast. Returning
    // null lets Qt go on to other factories.
    if (className == QLatin1String("TTypingTable"))
        return new TTypingTableAccessible(static_cast<TTypingTable*>(object));
    return nullptr;
}

// Takes an rvalue so that a temporary can be passed, although Qt wants a pointer; the event need
// only live for this call.
void Send(QAccessibleEvent&& event) {
    QAccessible::updateAccessibility(&event);
}

} // namespace

void InstallTypingTableAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&TypingTableFactory);
        return true;
    }();
    (void)installed;
}

QString TypingTableDescription(const TTypingTable& table) {
    const TTypingLogic& logic = table.Logic();
    if (!logic.HasText())
        return QString();
    // Tested before the error text, so a finished exercise is described as done whatever the last
    // key was.
    if (logic.Finished())
        return Translate("AccTypingDone");
    QString text = TranslateFormat("AccTypingLine", {logic.CurrentLine() + 1, logic.LineCount()});
    if (const TTypedKey key = table.LastKey(); key.Wrong())
        text +=
            QLatin1Char(' ') + TranslateFormat("AccTypingWrong", {KeyName(key.Typed), KeyName(key.Expected)});
    return text;
}

TTypingTableChange TypingTableChange(const TTypingTable& table, const TTypingTableSpot& before) {
    const TTypingLogic& logic = table.Logic();
    TTypingTableChange change;
    if (!logic.HasText())
        return change;
    change.Line = logic.CurrentLine() != before.Line;
    // A new line suppresses the caret flag, because the text update event already carries the
    // cursor position.
    change.Caret = !change.Line && logic.Column() != before.Column;
    const TTypedKey key = table.LastKey();
    // Repeating the same mistake is no change, a different mistake is. After expected a, typed s,
    // another such key stays silent, typed d is reported, and a right key is reported because the
    // error goes away. Two right keys in a row change nothing.
    const bool errorChanged =
        key.Wrong() != before.LastKey.Wrong() || (key.Wrong() && !(key == before.LastKey));
    change.Description = change.Line || errorChanged || logic.Finished() != before.Finished;
    return change;
}

void NotifyTypingTableKey(TTypingTable* table, const TTypingTableSpot& before) {
    if (!QAccessible::isActive())
        return;
    const TTypingTableChange change = TypingTableChange(*table, before);
    const TTypingLogic& logic = table->Logic();
    if (change.Line) {
        const auto& lines = logic.ExpectedLines();
        // before.Line indexes the lines as they are now, so the spot must come from the text that
        // is still loaded.
        QAccessibleTextUpdateEvent event(table, 0, LineText(lines[static_cast<size_t>(before.Line)]),
                                         LineText(lines[static_cast<size_t>(logic.CurrentLine())]));
        event.setCursorPosition(logic.Column());
        Send(std::move(event));
    } else if (change.Caret) {
        Send(QAccessibleTextCursorEvent(table, logic.Column()));
    }
    if (change.Description)
        Send(QAccessibleEvent(table, QAccessible::DescriptionChanged));
}

void NotifyTypingTableLoaded(TTypingTable* table) {
    if (!QAccessible::isActive())
        return;
    const TTypingLogic& logic = table->Logic();
    const QString line = logic.HasText()
                             ? LineText(logic.ExpectedLines()[static_cast<size_t>(logic.CurrentLine())])
                             : QString();
    // The old text is given as empty, so the whole line is announced as inserted at offset 0. With
    // no text both strings are empty.
    QAccessibleTextUpdateEvent event(table, 0, QString(), line);
    event.setCursorPosition(0);
    Send(std::move(event));
    Send(QAccessibleEvent(table, QAccessible::DescriptionChanged));
}
