#include "TyImage.h"

#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "ui/SkinFace.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

TTyImage::TTyImage(QWidget* parent) : QWidget(parent) {
    resize(80, 80);
}

void TTyImage::SetArchive(TZLBArchive* archive) {
    if (!Archive_.Set(archive))
        return;
    LoadPicture();
}

void TTyImage::SetBitmapName(const QString& name) {
    if (BitmapName_ == name)
        return;
    BitmapName_ = name;
    LoadPicture();
}

void TTyImage::ArchiveChanged(TZLBArchive*) {
    LoadPicture();
}

void TTyImage::LoadPicture() {
    Dropped_ = false;
    QImage bitmap;
    if (LoadBitmapMember(Archive(), BitmapName_, bitmap, PictureRatio()))
        SetPicture(bitmap);
}

void TTyImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a picture that can be read again from the archive; one set by the owner stays. A
    // minimised window (a spontaneous hide) keeps it.
    if (!event->spontaneous() && !BitmapName_.isEmpty() && Archive() && !Picture_.isNull()) {
        Picture_ = QImage();
        Dropped_ = true;
    }
}

void TTyImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Dropped_) {
        Dropped_ = false;
        LoadPicture();
    }
}

void TTyImage::SetPicture(const QImage& picture) {
    // An opaque picture (the backgrounds are 24-bit bitmaps) is kept at 3 bytes a pixel: a page's
    // picture is drawn whole only when the page shows, the controls that change over it paint their
    // own pieces (TTyImageLabel, the keyboard).
    Picture_ =
        picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_RGB32 : QImage::Format_RGB888);
    PictureChanged();
}

void TTyImage::SetAutoSize(bool on) {
    AutoSize_ = on;
    PictureChanged();
}
void TTyImage::SetCenter(bool on) {
    Center_ = on;
    PictureChanged();
}
void TTyImage::SetStretch(bool on) {
    Stretch_ = on;
    PictureChanged();
}

void TTyImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ++Generation_; // a centred or stretched picture lies elsewhere
    UpdateOpacity();
}

void TTyImage::UpdateOpacity() {
    // Opaque unless the picture leaves part of the control uncovered (there the page shows).
    const QSize size = Picture_.deviceIndependentSize().toSize();
    const bool covers =
        !Picture_.isNull() && (Stretch_ || (size.width() >= width() && size.height() >= height()));
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void TTyImage::PictureChanged() {
    ++Generation_;
    // Sizes in the program's pixels: a picture for a high-density screen has twice the pixels.
    const QSize size = Picture_.deviceIndependentSize().toSize();
    if (AutoSize_ && !Picture_.isNull() && size.width() > 0 && size.height() > 0)
        resize(size);
    UpdateOpacity();
    update();
}

void TTyImage::paintEvent(QPaintEvent*) {
    if (Picture_.isNull())
        return;
    QPainter p(this);
    PaintPicture(p);
}

void TTyImage::PaintPicture(QPainter& p) const {
    if (Picture_.isNull())
        return;
    if (Stretch_) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), Picture_);
    } else if (Center_) {
        const QSize size = Picture_.deviceIndependentSize().toSize();
        p.drawImage((width() - size.width()) / 2, (height() - size.height()) / 2, Picture_);
    } else
        p.drawImage(0, 0, Picture_);
}

QImage TTyImage::PaintedArea(const QRect& area, qreal ratio) const {
    QImage piece(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)),
                 QImage::Format_RGB32);
    piece.setDevicePixelRatio(ratio);
    if (piece.isNull())
        return piece;
    QPainter p(&piece);
    // Where the picture does not reach, the page's own fill shows (as Qt paints it under children).
    const QWidget* page = parentWidget() ? parentWidget() : this;
    p.fillRect(QRect(QPoint(), area.size()), page->palette().brush(page->backgroundRole()));
    p.translate(-area.topLeft());
    PaintPicture(p);
    return piece;
}

void TTyImage::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

// ---------------------------------------------------------------------------------------------

TTyImageLabel::TTyImageLabel(TTyImage* background, QWidget* parent)
    : QLabel(parent), Background_(background) {
    // Qt paints nothing under an opaque control: the piece of the picture comes from the label.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTyImageLabel::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        if (!Background_) {
            const QWidget* page = parentWidget() ? parentWidget() : this;
            p.fillRect(rect(), page->palette().brush(page->backgroundRole()));
        } else {
            const QWidget* top = window();
            const QPoint at = mapTo(top, QPoint()) - Background_->mapTo(top, QPoint());
            const QWidget* page =
                Background_->parentWidget() ? Background_->parentWidget() : Background_.data();
            const TPieceKey key{Background_->Generation(), QRect(at, size()), devicePixelRatio(),
                                page->palette().color(page->backgroundRole()).rgba()};
            if (Piece_.isNull() || !(key == PieceKey_)) {
                Piece_ = Background_->PaintedArea(key.Area, key.Ratio);
                PieceKey_ = key;
            }
            p.drawImage(0, 0, Piece_);
        }
    }
    QLabel::paintEvent(event);
}
