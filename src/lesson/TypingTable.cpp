// The typing table widget: input, metrics, painting and the caret around TTypingLogic.
#include "lesson/TypingTable.h"

#include "common/Cp1250.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace typing;

namespace {

// Turns key and input-method events into cp1250 bytes, passes them to Logic_ and paints each
// expected line with its typed line right below. TypeKey compares the logic's state before and
// after a key so that only changed cells are repainted. Font and size measurements are cached
// behind MetricsDone_ and decide the wrap width at load time. The owner's callback runs inside the
// Logic_ calls and may delete the table, so code that follows them first checks a QPointer or uses
// locals only.
constexpr int kMinFontSize = 8;
constexpr int kMaxFontSize = 24;
constexpr int kCaretWidth = 2;

// Colour settings are integers in BGR order, while QColor::fromRgb takes RGB.
QColor Colour(int bgr) {
    return QColor::fromRgb(BgrToRgb(bgr));
}

} // namespace

TTypingTable::TTypingTable(QWidget* parent, const TTypingOptions& options)
    : QWidget(parent), Logic_(options) {
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt would not deliver dead keys and composed characters to
    // inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Qt no longer clears the background before a paint, so PaintArea must fill every area it is
    // given.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    InstallTypingTableAccessibility();
    Logic_.OnKeyTyped = [this](unsigned char expected, unsigned char typed) {
        // Stored before the owner is called, because nothing of the table may be touched after
        // that call.
        LastKey_ = {expected, typed};
        if (const auto handler = OnKeyTyped) // a copy: the owner may delete the table in the call
            handler(expected, typed);
    };
    // The flash time covers one full on and off cycle, so each half lasts half of it: 1000 ms
    // gives a 500 ms timer. Zero or less means no blinking; RestartCaret then leaves the timer
    // stopped and the caret stays lit.
    const int flash = QApplication::cursorFlashTime();
    CaretTimer_.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&CaretTimer_, &QTimer::timeout, this, &TTypingTable::BlinkCaret);
}

TTypingTable::~TTypingTable() = default;

QSize TTypingTable::sizeHint() const {
    return {784, 260};
}

// ---- look ----------------------------------------------------------------------------------

void TTypingTable::SetColors(int bcgColor, int tmpColor, int errColor, int corColor) {
    BcgColor_ = bcgColor;
    TmpColor_ = tmpColor;
    ErrColor_ = errColor;
    CorColor_ = corColor;
    InvalidateAll();
}

QFont TTypingTable::LessonFontFromSettings(const TPrgReg* settings) {
    QString family = QString::fromLatin1(OptKeys::LessonFont.Default);
    bool bold = OptKeys::LessonFontBold.Default;
    int size = OptKeys::LessonFontSize.Default;
    if (settings) {
        family = settings->Read(OptKeys::LessonFont);
        bold = settings->Read(OptKeys::LessonFontBold);
        size = settings->Read(OptKeys::LessonFontSize);
    }
    // Sizes 8 to 24 are accepted, both ends included; a stored 30 falls back to the default and
    // not to 24.
    if (size < kMinFontSize || size > kMaxFontSize)
        size = OptKeys::LessonFontSize.Default;
    QFont font(family.isEmpty() ? QString::fromLatin1(OptKeys::LessonFont.Default) : family);
    font.setStyleHint(QFont::TypeWriter); // a missing family falls back to a fixed-pitch one
    font.setPointSize(size);
    font.setBold(bold);
    return font;
}

void TTypingTable::ApplyLookSettings(const TPrgReg* settings) {
    auto read = [settings](const TIntKey& key) { return settings ? settings->Read(key) : key.Default; };
    SetColors(read(OptKeys::BcgColor), read(OptKeys::TmpColor), read(OptKeys::ErrColor),
              read(OptKeys::CorColor));
    // A changed font reaches changeEvent, which drops the cached metrics. Lines already loaded
    // keep the wrapping they were given.
    setFont(LessonFontFromSettings(settings));
}

// ---- loading -------------------------------------------------------------------------------

void TTypingTable::Reset() {
    Logic_.Reset();
    MetricsDone_ = false;
    InvalidateAll();
}

int TTypingTable::LoadExerciseText(const QString& path, qint64 maxBytes) {
    // Measured afresh even if metrics exist, since the wrap width must match the font and size the
    // table has now.
    UpdateMetrics();
    // Loading sends the first-character notice, and the owner may delete the table in answer to
    // it.
    QPointer<TTypingTable> alive(this);
    const int result = Logic_.LoadExerciseText(path, CharsPerLine_, maxBytes);
    if (alive) {
        InvalidateAll();
        RestartCaret();
        NotifyTypingTableLoaded(this);
    }
    return result;
}

// The generator receives the width in characters and must keep its lines within it, for LoadLines
// does not wrap. Without a generator the result is 0 and the text is empty. Only the local result
// is used after LoadLines, as the table may be gone by then.
int TTypingTable::LoadGenerated(const std::function<int(std::vector<std::string>&, int)>& generate) {
    UpdateMetrics();
    std::vector<std::string> lines;
    const int result = generate ? generate(lines, CharsPerLine_) : 0;
    LoadLines(std::move(lines));
    return result;
}

void TTypingTable::LoadLines(std::vector<std::string> lines) {
    EnsureMetrics();
    QPointer<TTypingTable> alive(this);
    Logic_.LoadLines(std::move(lines));
    if (alive) {
        InvalidateAll();
        RestartCaret();
        NotifyTypingTableLoaded(this);
    }
}

// ---- metrics -------------------------------------------------------------------------------

void TTypingTable::UpdateMetrics() {
    const QFontMetrics fm(font());
    TextHeight_ = std::max(1, fm.height());
    // One pitch holds the expected row, the typed row and a gap: a text height of 20 gives 44,
    // with the rows at 0 and 20 and 4 pixels left over.
    LinePitch_ = std::max(1, static_cast<int>(std::lround(TextHeight_ * 2.2)));
    Ascent_ = fm.ascent();
    // Characters sit in cells (column x cell width); with a proportional font the widest letters
    // must still fit their cells.
    CellWidth_ = std::max({1, fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('W'))});
    // Two cells stay free past a full line, which leaves room for the caret and a wrong line-end
    // key: 784 pixels with cells of 14 give 56 - 2 = 54. On a very narrow table the minimum wins
    // and lines may run past the edge.
    CharsPerLine_ = std::max(kMinCharsPerLine, width() / CellWidth_ - 2);
    // Only whole rows count, so 260 pixels at a pitch of 44 give 5. A result of 0 is raised to 1
    // by the logic.
    Logic_.SetVisibleLines(height() / LinePitch_);
    MetricsDone_ = true;
}

void TTypingTable::EnsureMetrics() {
    if (!MetricsDone_)
        UpdateMetrics();
}

int TTypingTable::CharsPerLine() {
    EnsureMetrics();
    return CharsPerLine_;
}
int TTypingTable::TextHeight() {
    EnsureMetrics();
    return TextHeight_;
}
int TTypingTable::LinePitch() {
    EnsureMetrics();
    return LinePitch_;
}
int TTypingTable::CellWidth() {
    EnsureMetrics();
    return CellWidth_;
}

// Gives an empty rectangle for a line outside the text or scrolled out of view, which Invalidate
// then ignores.
QRect TTypingTable::TypedRowRect(int line) {
    EnsureMetrics();
    const int row = line - Logic_.TopLine();
    if (line < 0 || line >= Logic_.LineCount() || row < 0 || row >= Logic_.VisibleLines())
        return {};
    return {0, row * LinePitch_ + TextHeight_, width(), TextHeight_};
}

// Covers the cells from `from` up to but not including `to`, clipped to the row so that a long
// line does not reach past the widget.
QRect TTypingTable::TypedCellsRect(int line, int from, int to) {
    const QRect row = TypedRowRect(line);
    if (row.isEmpty() || to <= from)
        return {};
    return QRect(from * CellWidth_, row.top(), (to - from) * CellWidth_, row.height()) & row;
}

QRect TTypingTable::CaretRect() {
    EnsureMetrics();
    return CaretRectNoMetrics();
}

// Works from the cached metrics without refreshing them, so that the const inputMethodQuery can
// use it.
QRect TTypingTable::CaretRectNoMetrics() const {
    const int row = Logic_.CurrentLine() - Logic_.TopLine();
    return {Logic_.Column() * CellWidth_, row * LinePitch_ + TextHeight_, kCaretWidth, TextHeight_};
}

// ---- input ---------------------------------------------------------------------------------

void TTypingTable::TypeKey(unsigned char c) {
    // This check also protects the row lookup below: without text there is no typed line to index.
    if (!Logic_.HasText() || Logic_.Finished())
        return;
    EnsureMetrics();
    // The old line, top, length and caret must be read now, since the logic changes them in place.
    const int oldLine = Logic_.CurrentLine();
    const int oldTop = Logic_.TopLine();
    const int oldLength = static_cast<int>(Logic_.TypedLines()[static_cast<size_t>(oldLine)].size());
    const QRect oldCaret = CaretRectNoMetrics();
    const TTypingTableSpot before{oldLine, Logic_.Column(), LastKey_, Logic_.Finished()};
    QPointer<TTypingTable> alive(this);
    Logic_.TypeKey(c);
    if (!alive)
        return;
    if (Logic_.TopLine() != oldTop) {
        InvalidateAll();
    } else {
        // A key only appends to or cuts the typed row it was typed on (a wrong line-end key shows
        // there too): the cells that changed, with one cell either side for glyphs that lean into
        // their neighbours, and the caret's old place.
        const int newLength = static_cast<int>(Logic_.TypedLines()[static_cast<size_t>(oldLine)].size());
        // Typing a third character changes the length from 2 to 3 and repaints cells 1 to 3: the
        // new cell 2 and its two neighbours.
        if (newLength != oldLength)
            Invalidate(TypedCellsRect(oldLine, std::max(0, std::min(oldLength, newLength) - 1),
                                      std::max(oldLength, newLength) + 1));
        Invalidate(oldCaret);
    }
    // Also asks for a repaint at the caret's new place; the old one was dealt with above.
    RestartCaret();
    NotifyTypingTableKey(this, before);
}

void TTypingTable::TypeText(const QString& text) {
    QPointer<TTypingTable> alive(this);
    // Going by code points keeps a surrogate pair together as one character. The table is checked
    // before each one, because any key may lead the owner to delete it.
    for (char32_t ch : text.toUcs4()) {
        if (!alive)
            return;
        if (ch < 0x20 || ch == 0x7F)
            continue; // control characters (Ctrl+letter and the like) are not typed text
        // A character with no cp1250 form is dropped without counting as a key. Byte 0 is dropped
        // too, as the logic's reports use 0 for "no character".
        if (const auto byte = cp1250::FromUnicode(ch); byte && *byte != 0)
            TypeKey(*byte);
    }
}

namespace {

// Keys the table types with: text, Backspace, Enter and Tab (AltGr combinations included).
bool IsTypingKey(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // These keys are named because their text is empty or a control character, which the test at
    // the end would refuse.
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
}

} // namespace

bool TTypingTable::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Typing keys reach the table before any shortcut of the page that holds it.
        auto* key = static_cast<QKeyEvent*>(e);
        if (IsTypingKey(key)) {
            // Accepting the override makes Qt send the key on as an ordinary KeyPress instead of
            // firing a shortcut.
            key->accept();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        // Tab is text to type here, never a move to the next control.
        auto* key = static_cast<QKeyEvent*>(e);
        // QWidget::event would use both keys to move the focus before keyPressEvent saw them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(e);
}

void TTypingTable::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Pause || (key >= Qt::Key_F1 && key <= Qt::Key_F35)) {
        e->ignore(); // left to the owner
        return;
    }
    // Accepted before typing, since the table may no longer exist once TypeKey returns.
    e->accept();
    switch (key) {
    case Qt::Key_Backspace:
        TypeKey(kBackspace);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        TypeKey(kEnter);
        break;
    case Qt::Key_Tab:
        TypeKey(kTab);
        break;
    // Shift+Tab types nothing, but it is taken here so that the focus stays in the table.
    case Qt::Key_Backtab:
        break;
    // Keys without text, such as the arrows, arrive with an empty string and do nothing.
    default:
        TypeText(e->text());
        break;
    }
}

void TTypingTable::keyReleaseEvent(QKeyEvent* e) {
    e->accept();
}

void TTypingTable::inputMethodEvent(QInputMethodEvent* e) {
    // Dead keys, compose and input methods deliver their characters here.
    const QString text = e->commitString();
    e->accept();
    TypeText(text);
}

QVariant TTypingTable::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRectNoMetrics();
    case Qt::ImHints:
        // Word prediction and automatic capitals would alter what the student really typed.
        return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void TTypingTable::mousePressEvent(QMouseEvent* e) {
    // The mouse only takes the focus; it never moves the cursor.
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        RestartCaret();
    }
    e->accept();
}

// Accepted so that turning the wheel over the table does not scroll a parent.
void TTypingTable::wheelEvent(QWheelEvent* e) {
    e->accept();
}

void TTypingTable::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    RestartCaret();
}

void TTypingTable::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    CaretTimer_.stop();
    // PaintArea draws the caret only with the focus, so repainting its place removes it.
    Invalidate(CaretRect());
}

void TTypingTable::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Before the first measurement there is nothing to refresh; the first use will measure the
    // final size. A resize changes the rows in view but does not wrap the loaded lines again.
    if (MetricsDone_)
        UpdateMetrics();
}

void TTypingTable::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Only marked as stale here; the next paint or key measures the new font.
        MetricsDone_ = false;
        InvalidateAll();
    }
}

// ---- caret ---------------------------------------------------------------------------------

void TTypingTable::RestartCaret() {
    // Lighting the caret and starting its interval anew keeps it visible during steady typing.
    CaretOn_ = true;
    if (hasFocus() && CaretTimer_.interval() > 0)
        CaretTimer_.start();
    Invalidate(CaretRect());
}

void TTypingTable::BlinkCaret() {
    CaretOn_ = !CaretOn_;
    Invalidate(CaretRect());
}

// ---- painting ------------------------------------------------------------------------------

void TTypingTable::Invalidate(const QRect& rect) {
    if (rect.isEmpty())
        return;
    // Pending_ gathers what has been asked for and not yet painted; paintEvent takes off what it
    // has drawn.
    Pending_ += rect;
    update(rect);
}

void TTypingTable::InvalidateAll() {
    Pending_ = QRegion(rect());
    update();
}

void TTypingTable::paintEvent(QPaintEvent* e) {
    EnsureMetrics();
    QPainter painter(this);
    painter.setFont(font());
    // Part by part: a keystroke asks for a few cells and the caret, so only the glyphs there are
    // drawn. Each part is clipped to itself so that no glyph is blended twice.
    const QRegion region = e->region();
    // A single rectangle needs no clip of its own, because Qt already limits the painter to the
    // region being repainted.
    const bool parts = region.rectCount() > 1;
    for (const QRect& area : region) {
        if (parts)
            painter.setClipRect(area);
        PaintArea(painter, area);
    }
    Pending_ -= region;
}

void TTypingTable::PaintArea(QPainter& painter, const QRect& area) {
    painter.fillRect(area, Colour(BcgColor_));
    // One extra column on each side catches glyphs that lean out of their cells: with cells of 14,
    // an area from x 70 to 83 draws columns 4 to 6.
    const int first = std::max(0, area.left() / CellWidth_ - 1);
    const int last = area.right() / CellWidth_ + 1;
    const int rows = Logic_.VisibleLines();
    for (int r = 0; r < rows; ++r) {
        const int line = Logic_.TopLine() + r;
        if (line >= Logic_.LineCount())
            break;
        const int y = r * LinePitch_;
        if (area.intersects(QRect(0, y, width(), TextHeight_)))
            DrawTemplateLine(painter, line, y, first, last);
        if (area.intersects(QRect(0, y + TextHeight_, width(), TextHeight_)))
            DrawTypedLine(painter, line, y + TextHeight_, first, last);
    }
    // The caret is drawn last, over the glyphs, and disappears once the exercise is finished.
    if (hasFocus() && CaretOn_ && Logic_.HasText() && !Logic_.Finished()) {
        const QRect caret = CaretRectNoMetrics();
        if (area.intersects(caret))
            painter.fillRect(caret, Colour(TmpColor_));
    }
}

void TTypingTable::DrawTemplateLine(QPainter& painter, int line, int y, int first, int last) {
    const std::string& text = Logic_.ExpectedLines()[static_cast<size_t>(line)];
    // Only the columns that fit are drawn, however long the line.
    const int columns = std::min({static_cast<int>(text.size()), width() / CellWidth_ + 1, last + 1});
    painter.setPen(Colour(TmpColor_));
    for (int i = first; i < columns; ++i) {
        const auto ch = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if (ch == kTab)
            DrawTabMark(painter, i, y, Colour(TmpColor_));
        if (ch == kTab || ch == kBlank)
            continue;
        painter.drawText(QPoint(i * CellWidth_, y + Ascent_), QString(QChar(cp1250::ToUnicode(ch))));
    }
}

void TTypingTable::DrawTypedLine(QPainter& painter, int line, int y, int first, int last) {
    const std::string& typed = Logic_.TypedLines()[static_cast<size_t>(line)];
    const std::string& expected = Logic_.ExpectedLines()[static_cast<size_t>(line)];
    const int columns = std::min({static_cast<int>(typed.size()), width() / CellWidth_ + 1, last + 1});
    const QColor correct = Colour(CorColor_);
    const QColor wrong = Colour(ErrColor_);
    for (int i = first; i < columns; ++i) {
        const auto ch = static_cast<unsigned char>(typed[static_cast<size_t>(i)]);
        // A character past the end of the expected line is wrong whatever it is, such as a wrong
        // line-end key.
        const bool ok = static_cast<size_t>(i) < expected.size() &&
                        expected[static_cast<size_t>(i)] == typed[static_cast<size_t>(i)];
        unsigned char shown = ch;
        if (!ok) {
            if (ch == 0 || ch == kEnter)
                shown = kEndOfLine;
            else if (ch == kBlank)
                shown = '_';
        }
        if (shown == kTab)
            DrawTabMark(painter, i, y, ok ? correct : wrong);
        if (shown == kBlank || shown == kTab)
            continue;
        painter.setPen(ok ? correct : wrong);
        painter.drawText(QPoint(i * CellWidth_, y + Ascent_), QString(QChar(cp1250::ToUnicode(shown))));
    }
}

void TTypingTable::DrawTabMark(QPainter& painter, int column, int y, const QColor& colour) {
    // A tab has no glyph of its own in the lesson fonts: an arrow to the right across its cell,
    // at the height of the small letters' middle.
    const QFontMetrics fm(font());
    const int left = column * CellWidth_;
    const int right = (column + 1) * CellWidth_ - 1;
    const int mid = y + Ascent_ - std::max(2, fm.xHeight() / 2);
    // The inner maximum keeps the upper bound at 2 or more, as std::clamp requires bounds in
    // order. A cell of 14 with small letters 9 high gives 4, limited to 3.
    const int head = std::clamp(CellWidth_ / 3, 2, std::max(2, fm.xHeight() / 3));
    // Saving and restoring keeps this pen and the smoothing away from the caller, which sets its
    // text pen once for the whole expected line.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The stroke grows with the font but stays at least one pixel wide: a height of 28 gives 2.
    QPen pen(colour, std::max(1.0, fm.height() / 14.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawLine(QPoint(left, mid), QPoint(right, mid));
    painter.drawLine(QPoint(right - head, mid - head), QPoint(right, mid));
    painter.drawLine(QPoint(right - head, mid + head), QPoint(right, mid));
    painter.restore();
}
