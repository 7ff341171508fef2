// The on-screen keyboard control.
#include "lesson/Keyboard.h"

#include "lesson/KeybList.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <utility>

TKeyboard::TKeyboard(QWidget* parent) : QWidget(parent) {}

void TKeyboard::LoadLayout(TZLBArchive& archive, const std::string& picture, const std::string& keyFile,
                           const std::string& charFile) {
    Current_ = -1;
    // A damaged key file still shows the picture and the keys read before the bad line.
    try {
        Layout_.Load(archive, picture, keyFile, charFile);
    } catch (...) {
        LayoutChanged();
        throw;
    }
    LayoutChanged();
}

void TKeyboard::SetLayout(TKeyboardLayout layout) {
    Current_ = -1;
    Layout_ = std::move(layout);
    LayoutChanged();
}

void TKeyboard::LayoutChanged() {
    resize(sizeHint());
    UpdateOpacity();
    updateGeometry();
    update();
}

void TKeyboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateOpacity();
}

void TKeyboard::UpdateOpacity() {
    const QSize picture = sizeHint();
    setAttribute(Qt::WA_OpaquePaintEvent,
                 !Layout_.Picture.isNull() && picture.width() >= width() && picture.height() >= height());
}

void TKeyboard::Highlight(unsigned char ch) {
    for (size_t i = 0; i < Layout_.CharMap.size(); ++i) {
        if (Layout_.CharMap[i].Char == ch) {
            // Only the keys that lose or gain the tint are painted again (a key tinted before and
            // after looks the same; the tint of every key is drawn over whatever is repainted).
            const std::vector<QRect> before = TintedRects(Current_);
            Current_ = int(i);
            const std::vector<QRect> after = TintedRects(Current_);
            QRegion changed;
            for (const auto* list : {&before, &after})
                for (const QRect& r : *list)
                    if (std::count(before.begin(), before.end(), r) !=
                        std::count(after.begin(), after.end(), r))
                        changed += r;
            if (!changed.isEmpty())
                update(changed);
            return;
        }
    }
}

std::vector<QRect> TKeyboard::TintedRects(int index) const {
    std::vector<QRect> rects;
    if (index < 0 || index >= int(Layout_.CharMap.size()) || Layout_.Picture.isNull())
        return rects;
    const TCharDef& def = Layout_.CharMap[size_t(index)];
    for (int ref : {def.Key1, def.Key2}) {
        if (ref < 0 || ref >= int(Layout_.Keys.size()))
            continue;
        const TKeyDef& key = Layout_.Keys[size_t(ref)];
        for (int r = 0; r < key.RectCount; ++r) {
            const QRect pixels = KeyPixels(key.Rects[size_t(r)]) & QRect(QPoint(0, 0), sizeHint());
            if (!pixels.isEmpty())
                rects.push_back(pixels);
        }
    }
    return rects;
}

void TKeyboard::PaintTint(QPainter& painter) const {
    // Source-over with the colour's alpha: the same half-opacity blend per rectangle, one after
    // another, as on the picture's own pixels.
    const QColor tint = QColor::fromRgba(HighlightColor);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& r : TintedRects(Current_))
        painter.fillRect(r, tint);
}

const TCharDef* TKeyboard::Current() const {
    return Current_ >= 0 && Current_ < int(Layout_.CharMap.size()) ? &Layout_.CharMap[size_t(Current_)]
                                                                   : nullptr;
}

QImage TKeyboard::RenderedPicture() const {
    QImage out = Layout_.Picture;
    if (!Current() || out.isNull())
        return out;
    QPainter painter(&out);
    PaintTint(painter);
    painter.end();
    return out;
}

QSize TKeyboard::sizeHint() const {
    return Layout_.Picture.deviceIndependentSize().toSize();
}

void TKeyboard::paintEvent(QPaintEvent* event) {
    // Beyond the picture (a control larger than an empty or small picture) shows its parent.
    const QImage& picture = Layout_.Picture;
    if (picture.isNull())
        return;
    // Only the asked-for parts of the picture are drawn (a change of highlight asks for the keys
    // it changes), straight from the picture loaded with the layout, then the tint over them.
    QPainter p(this);
    const qreal scale = picture.devicePixelRatio();
    for (const QRect& r : event->region())
        p.drawImage(QRectF(r), picture,
                    QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
    PaintTint(p);
}

bool LoadKeyboard(TKeybList& list, TKeyboard& keyboard, int index, bool coloured) {
    if (!list.ValidIndex(index))
        return false;
    const TKeybDefItem& item = list.Items[size_t(index)];
    keyboard.LoadLayout(list.Archive(), coloured ? item.ColourPicture : item.PlainPicture, item.KeyFile,
                        item.CharFile);
    return true;
}
