#include "SkinFace.h"

#include "common/Cp1250.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "ui/HousePalette.h"
#include "ui/SkinAccessible.h"

#include <QAccessible>
#include <QHideEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcutEvent>
#include <QShowEvent>
#include <algorithm>

TSkinFace MakeSkinFace(const QImage& bitmap) {
    TSkinFace face;
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return face;
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = img.pixel(0, img.height() - 1) | 0xff000000u;
    face.TransparentColor = QColor::fromRgb(key);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xff000000u) == key)
                line[x] = 0;
            else
                line[x] |= 0xff000000u;
    }
    face.Image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    face.Image.setDevicePixelRatio(bitmap.devicePixelRatio());
    return face;
}

QImage ShapeOf(const TSkinFace& face) {
    if (face.Empty())
        return QImage();
    if (!face.Shape.isNull())
        return face.Shape;
    QImage alpha = face.Image.convertToFormat(QImage::Format_Alpha8);
    alpha.setDevicePixelRatio(1.0);
    if (face.Image.devicePixelRatio() <= 1.0)
        return alpha;
    const QSize size = face.Size();
    QImage shape(size, QImage::Format_Alpha8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* out = shape.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            int opaque = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx, sy = 2 * y + dy;
                    if (sx < alpha.width() && sy < alpha.height() && alpha.constScanLine(sy)[sx] != 0)
                        ++opaque;
                }
            out[x] = opaque >= 2 ? 0xff : 0;
        }
    }
    return shape;
}

bool LoadBitmapMember(TZLBArchive* archive, const QString& name, QImage& bitmap, int ratio) {
    if (!archive || !archive->Active() || name.isEmpty())
        return false;
    // A name with a stand-in would find some other member, if any.
    cp1250::TEncodeReport report;
    const std::string member = cp1250::Encode(name, &report);
    if (!report.Exact() || archive->IndexOf(member) < 0)
        return false;
    try {
        const std::string shown = RatioMember(*archive, member, ratio);
        const std::string bytes = archive->Extract(shown);
        QImage loaded = DecodePicture(bytes.data(), bytes.size(), "bmp");
        if (loaded.isNull())
            return false;
        if (shown != LanguageMember(*archive, member))
            loaded.setDevicePixelRatio(2.0);
        bitmap = loaded;
        return true;
    } catch (const std::exception&) {
        return false; // a damaged member leaves the face as it was
    }
}

TSkinnedControl::TSkinnedControl(int faceCount, int referenceFace, int hotFace, QWidget* parent)
    : QWidget(parent), Faces_(faceCount), Names_(faceCount), ReferenceFace_(referenceFace),
      HotFace_(hotFace) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    // Reached with Tab, never taken by a click: the mouse leaves the focus where the keys go.
    // Pages whose keys are typed text (the lesson, the games) set NoFocus.
    setFocusPolicy(Qt::TabFocus);
    InstallSkinnedAccessibility();
}

void TSkinnedControl::SetArchive(TZLBArchive* archive) {
    if (!Archive_.Set(archive))
        return;
    LoadAllFaces();
}

void TSkinnedControl::ArchiveChanged(TZLBArchive*) {
    LoadAllFaces();
    update();
}

void TSkinnedControl::SetFaceName(int index, const QString& name) {
    if (Names_[index] == name)
        return;
    Names_[index] = name;
    LoadFace(index);
}

void TSkinnedControl::LoadAllFaces() {
    FacesDropped_ = false;
    for (int i = 0; i < int(Faces_.size()); ++i)
        LoadFace(i);
    FaceChanged(ReferenceFace_);
}

void TSkinnedControl::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window (a spontaneous hide) keeps its faces; so does a face set as a bitmap.
    if (event->spontaneous() || !Archive() || !Archive()->Active())
        return;
    for (size_t i = 0; i < Faces_.size(); ++i)
        if (!Names_[i].isEmpty() && !Faces_[i].Empty()) {
            Faces_[i].Image = QImage();
            FacesDropped_ = true;
        }
}

void TSkinnedControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!FacesDropped_)
        return;
    FacesDropped_ = false;
    for (size_t i = 0; i < Faces_.size(); ++i)
        if (!Names_[i].isEmpty() && Faces_[i].Empty())
            LoadFace(int(i));
    FaceChanged(ReferenceFace_);
}

void TSkinnedControl::LoadFace(int index) {
    QImage bitmap;
    if (!LoadBitmapMember(Archive(), Names_[index], bitmap, PictureRatio()))
        return;
    TSkinFace face = MakeSkinFace(bitmap);
    if (bitmap.devicePixelRatio() > 1.0 && (index == ReferenceFace_ || index == HotFace_)) {
        // A face that may give the shape takes it from its plain member: the edge pixels of a
        // drawing at twice the pixels need not fall the same way, and a click must hit the same
        // pixels of the program at every ratio.
        QImage plain;
        if (LoadBitmapMember(Archive(), Names_[index], plain, 1))
            face.Shape = ShapeOf(MakeSkinFace(plain));
    }
    Faces_[index] = std::move(face);
    FaceChanged(index);
}

void TSkinnedControl::SetFaceBitmap(int index, const QImage& bitmap) {
    Faces_[index] = MakeSkinFace(bitmap);
    FaceChanged(index);
}

void TSkinnedControl::UseAsShape(int index) {
    const TSkinFace& face = Faces_[index];
    ShapeFace_ = index;
    if (face.Empty()) {
        ShapeMask_ = QImage();
        FocusMark_ = QImage();
        return;
    }
    resize(face.Size());
    FocusMark_ = QImage();
    TransparentColor_ = face.TransparentColor;
    ShapeMask_ = ShapeOf(face);
}

void TSkinnedControl::FaceChanged(int index) {
    if (index == ReferenceFace_)
        UseAsShape(ReferenceFace_);
    else if (index == HotFace_ && Faces_[ReferenceFace_].Empty())
        UseAsShape(HotFace_);
    update();
}

bool TSkinnedControl::HitTest(const QPoint& p) const {
    if (ShapeMask_.isNull())
        return true;
    if (!ShapeMask_.rect().contains(p))
        return false;
    return ShapeMask_.constScanLine(p.y())[p.x()] != 0;
}

QSize TSkinnedControl::sizeHint() const {
    const TSkinFace& ref = Faces_[ReferenceFace_];
    if (!ref.Empty())
        return ref.Size();
    if (!Faces_[HotFace_].Empty())
        return Faces_[HotFace_].Size();
    return QWidget::sizeHint();
}

void TSkinnedControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const TSkinFace& ref = Faces_[ReferenceFace_];
    if (!ref.Empty() && event->size() != ref.Size())
        resize(ref.Size());
}

void TSkinnedControl::SetCaption(const QString& caption) {
    if (Caption_ == caption)
        return;
    Caption_ = caption;
    UpdateAccelerator();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString TSkinnedControl::FaceNameKey() const {
    QString name = Names_[ReferenceFace_].isEmpty() ? Names_[HotFace_] : Names_[ReferenceFace_];
    if (const int dot = name.lastIndexOf('.'); dot > 0)
        name.truncate(dot);
    if (const int state = name.lastIndexOf('_'); state > 0)
        name.truncate(state);
    return name.isEmpty() ? QString() : QStringLiteral("Acc") + name;
}

bool TSkinnedControl::PlainKey(const QKeyEvent* event) {
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

void TSkinnedControl::UpdateAccelerator() {
    if (ShortcutId_ != 0)
        releaseShortcut(ShortcutId_);
    ShortcutId_ = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(Caption_);
    if (!mnemonic.isEmpty())
        ShortcutId_ = grabShortcut(mnemonic, Qt::WindowShortcut);
}

bool TSkinnedControl::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut &&
        static_cast<QShortcutEvent*>(event)->shortcutId() == ShortcutId_) {
        if (isEnabled())
            AcceleratorClick();
        return true;
    }
    return QWidget::event(event);
}

void TSkinnedControl::PaintFace(int index, bool shifted) {
    QPainter p(this);
    const TSkinFace& face = Faces_[index];
    if (!face.Empty())
        p.drawImage(0, 0, face.Image);
    if (!Caption_.isEmpty()) {
        p.setFont(font());
        QRect r = rect();
        if (shifted)
            r.translate(1, 1);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, Caption_);
    }
    if (hasFocus())
        DrawFocusMark(p);
}

namespace {

// The focus mark of a shape: a line two pixels wide running one pixel inside the shape's edge,
// so the face's own border stays and the mark follows any outline (a pill, a tab, a circle). A mask
// of `ratio` device pixels a program pixel gives the same line in device pixels, along the finer
// outline of a face drawn at that ratio.
QImage FocusMarkOf(const QImage& mask, int ratio) {
    const int kFar = 3 * ratio + 2;
    constexpr QRgb kInk = house::kFocusInk; // premultiplied below
    const int w = mask.width();
    const int h = mask.height();
    // Chessboard distance to the nearest transparent pixel (outside the picture counts as one),
    // in two passes; only distances up to kFar matter.
    std::vector<int> d(size_t(w) * size_t(h));
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : d[size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = mask.constScanLine(y)[x] == 0 ? 0 : kFar;
            if (v)
                v = std::min(
                    {v, at(x - 1, y) + 1, at(x - 1, y - 1) + 1, at(x, y - 1) + 1, at(x + 1, y - 1) + 1});
            d[size_t(y) * w + x] = v;
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = d[size_t(y) * w + x];
            if (v)
                v = std::min(
                    {v, at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1});
        }
    QImage mark(w, h, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    const QRgb ink = qPremultiply(kInk);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(mark.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (const int v = d[size_t(y) * w + x]; v > ratio && v <= 3 * ratio)
                line[x] = ink;
    }
    mark.setDevicePixelRatio(ratio);
    return mark;
}

} // namespace

void TSkinnedControl::DrawFocusMark(QPainter& painter) {
    if (ShapeMask_.isNull()) {
        // No face to follow: the same line along the control's rectangle.
        painter.setPen(QPen(house::kFocusRing, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
        return;
    }
    if (FocusMark_.isNull()) {
        // The shape is in program pixels (a click hits the same pixels at every ratio); a face
        // drawn at twice the pixels gets its mark from its own outline.
        const TSkinFace* face = ShapeFace_ >= 0 ? &Faces_[size_t(ShapeFace_)] : nullptr;
        const int ratio = face && !face->Empty() ? int(face->Image.devicePixelRatio()) : 1;
        if (ratio > 1) {
            QImage alpha = face->Image.convertToFormat(QImage::Format_Alpha8);
            alpha.setDevicePixelRatio(1.0);
            FocusMark_ = FocusMarkOf(alpha, ratio);
        } else
            FocusMark_ = FocusMarkOf(ShapeMask_, 1);
    }
    painter.drawImage(0, 0, FocusMark_);
}
