// TTypingTable: the control in which the student types an exercise. It shows each text line as a
// template with the typed characters under it, forwards every key to TTypingLogic (which judges
// it and calls OnKeyTyped) and repaints only what the key changed.
#pragma once

#include "lesson/TypingLogic.h"
#include "lesson/TypingTableAccessible.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>

class TTypingTable : public QWidget {
    Q_OBJECT

public:
    // The lesson settings ("UseBackspace", "WaitForCorrect", "ScrollStyle", "EndLineMode") are
    // read from the settings store here, once per table: a table serves one exercise.
    // Judges keys by `options` (the page reads them from its settings).
    explicit TTypingTable(QWidget* parent = nullptr, const TTypingOptions& options = {});
    ~TTypingTable() override;

    // (expected, typed); the forms are described at TTypingLogic::OnKeyTyped. The owner must not
    // delete the table synchronously from inside this call (use deleteLater).
    std::function<void(unsigned char expected, unsigned char typed)> OnKeyTyped;

    // Colours are 0x00BBGGRR.
    void SetColors(int bcgColor, int tmpColor, int errColor, int corColor);
    int BcgColor() const { return BcgColor_; }
    int TmpColor() const { return TmpColor_; }
    int ErrColor() const { return ErrColor_; }
    int CorColor() const { return CorColor_; }
    // Colours and font from `settings` ("BcgColor" ... "LessonFontSize"; defaults without one); a font size
    // outside 8..24 reads as the default.
    void ApplyLookSettings(const TPrgReg* settings);
    static QFont LessonFontFromSettings(const TPrgReg* settings);

    void Reset();
    // 0, or -1 when the file cannot be read (the text is then empty; Logic().LoadStatus() tells
    // why). Either way HasText() tells whether there is anything to type.
    int LoadExerciseText(const QString& path, qint64 maxBytes = kShippedTextMaxBytes);
    // Generated text: `generate` fills the lines for the given width and returns its own result,
    // which is passed on (the word and letter exercises).
    int LoadGenerated(const std::function<int(std::vector<std::string>& lines, int charsPerLine)>& generate);
    // Lines ready to type, taken as they are.
    void LoadLines(std::vector<std::string> lines);

    // One keystroke as a cp1250 byte (8 Backspace, 13 Enter), as the key events deliver it.
    void TypeKey(unsigned char c);

    bool HasText() const { return Logic_.HasText(); }
    bool Finished() const { return Logic_.Finished(); }
    unsigned char NextChar() const { return Logic_.NextChar(); }
    int KeyCount() const { return Logic_.KeyCount(); }
    int ErrorCount() const { return Logic_.ErrorCount(); }
    int TextLength() const { return Logic_.TextLength(); }
    void SetKeyCount(int n) { Logic_.SetKeyCount(n); }
    void SetErrorCount(int n) { Logic_.SetErrorCount(n); }
    const std::optional<std::vector<std::string>>& SourceLines() const { return Logic_.SourceLines(); }
    const TTypingLogic& Logic() const { return Logic_; }
    TTypingLogic& Logic() { return Logic_; }
    // The logic's last report (expected, typed), for screen readers.
    TTypedKey LastKey() const { return LastKey_; }

    // Metrics of the current font and size (computed on demand).
    int CharsPerLine();
    int TextHeight();
    int LinePitch();
    int CellWidth();

    // Where the typed row of `line` is drawn (empty when the line is out of view), and the caret.
    QRect TypedRowRect(int line);
    QRect CaretRect();
    // The cells of columns [from, to) of the typed row of `line` (empty when out of view).
    QRect TypedCellsRect(int line, int from, int to);
    // What keystrokes asked to repaint since the last paint.
    const QRegion& PendingRepaint() const { return Pending_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void UpdateMetrics();
    void EnsureMetrics();
    void TypeText(const QString& text);
    void Invalidate(const QRect& rect);
    void InvalidateAll();
    // Paints the part `area` of the table: background, the rows' characters that touch it, caret.
    void PaintArea(QPainter& painter, const QRect& area);
    // Columns [first, last] of a row only: a glyph may lean a little into its neighbours' cells.
    void DrawTemplateLine(QPainter& painter, int line, int y, int first, int last);
    void DrawTypedLine(QPainter& painter, int line, int y, int first, int last);
    void DrawTabMark(QPainter& painter, int column, int y, const QColor& colour);
    void RestartCaret();
    void BlinkCaret();
    QRect CaretRectNoMetrics() const;

    TTypingLogic Logic_;
    TTypedKey LastKey_;
    int BcgColor_ = 0xFFFFFF;
    int TmpColor_ = 0;
    int ErrColor_ = 0x0000FF;
    int CorColor_ = 0x800000;

    bool MetricsDone_ = false;
    int TextHeight_ = 1;
    int LinePitch_ = 2;
    int CharsPerLine_ = typing::kMinCharsPerLine;
    int CellWidth_ = 1;
    int Ascent_ = 0;

    QRegion Pending_;
    QTimer CaretTimer_;
    bool CaretOn_ = true;
};
