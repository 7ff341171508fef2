// The on-screen keyboard: the picture of a keyboard layout (lesson/KeyboardLayout.h) at scale 1
// with the key or keys of one character tinted. Key rectangles are program pixels; a high-density
// screen shows the picture with twice the pixels.
#pragma once

#include "lesson/KeyboardLayout.h"

#include <QImage>
#include <QRgb>
#include <QWidget>
#include <string>
#include <vector>

class QPainter;
class TKeybList;
class TZLBArchive;

class TKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit TKeyboard(QWidget* parent = nullptr);

    // Loads the picture, sizes the control to it, then reads the key file and the character file,
    // all from `archive`. A missing member leaves its part empty; a bad coordinate throws
    // EKeyboardError with the picture and the keys before it loaded and no characters.
    void LoadLayout(TZLBArchive& archive, const std::string& picture, const std::string& keyFile,
                    const std::string& charFile);
    // Shows a layout loaded elsewhere (nothing highlighted).
    void SetLayout(TKeyboardLayout layout);
    const TKeyboardLayout& Layout() const { return Layout_; }

    // Tints the keys of the first map entry for `ch`; a character not in the map changes nothing.
    void Highlight(unsigned char ch);

    QRgb HighlightColor = 0x80000080; // navy blue at half opacity (alpha-red-green-blue)

    // The highlighted map entry, or nullptr.
    const TCharDef* Current() const;
    const QImage& Picture() const { return Layout_.Picture; }
    // The picture as painted: the keys of Current() tinted.
    QImage RenderedPicture() const;
    // The rectangles tinted for map entry `index` (none for -1), in drawing order, clipped to the
    // picture: what a change of highlight repaints.
    std::vector<QRect> TintedRects(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Opaque while the picture covers the whole control: a change of highlight then repaints the
    // keys alone, never the page's background under them.
    void UpdateOpacity();
    // Blends the highlight over the keys of Current(), one rectangle after another.
    void PaintTint(QPainter& painter) const;
    // Sizes the control to a newly loaded picture and paints it.
    void LayoutChanged();

    TKeyboardLayout Layout_;
    int Current_ = -1;
};

// Loads layout `index` of the list (coloured or plain picture) into `keyboard`; an index outside
// the list loads nothing and gives false. Passes on EKeyboardError of a damaged key file, with the
// picture and the keys before the bad line shown.
bool LoadKeyboard(TKeybList& list, TKeyboard& keyboard, int index, bool coloured);
