#include "TyImage.h"

#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "ui/SkinFace.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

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
    Picture_ = picture.convertToFormat(QImage::Format_RGB32);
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

void TTyImage::PictureChanged() {
    // Sizes in the program's pixels: a picture for a high-density screen has twice the pixels.
    const QSize size = Picture_.deviceIndependentSize().toSize();
    if (AutoSize_ && !Picture_.isNull() && size.width() > 0 && size.height() > 0)
        resize(size);
    // Opaque unless the picture leaves part of the control uncovered.
    const bool covers =
        !Picture_.isNull() && (Stretch_ || (size.width() >= width() && size.height() >= height()));
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
    update();
}

void TTyImage::paintEvent(QPaintEvent*) {
    if (Picture_.isNull())
        return;
    QPainter p(this);
    if (Stretch_) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), Picture_);
    } else if (Center_) {
        const QSize size = Picture_.deviceIndependentSize().toSize();
        p.drawImage((width() - size.width()) / 2, (height() - size.height()) / 2, Picture_);
    } else
        p.drawImage(0, 0, Picture_);
}

void TTyImage::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        emit Click();
}
