#include "TyImage.h"

#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "ui/SkinFace.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Below this a picture is kept whole: cutting it up would save too little to be worth the pieces.
constexpr qint64 kLeastTrimmedBytes = 64 * 1024;

// An opaque picture (the backgrounds are 24-bit bitmaps) is kept at 3 bytes a pixel: a page's
// picture is drawn whole only when the page shows, the controls that change over it paint their
// own pieces (TTyImageLabel, the keyboard).
QImage HeldFormat(const QImage& picture) {
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_RGB32 : QImage::Format_RGB888);
}

qint64 Pixels(const QRegion& region) {
    qint64 n = 0;
    for (const QRect& r : region)
        n += qint64(r.width()) * r.height();
    return n;
}

} // namespace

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
    // Held at 3 bytes a pixel (HeldFormat): a plain bitmap is decoded straight to that.
    if (LoadBitmapMember(Archive(), BitmapName_, bitmap, PictureRatio(), QImage::Format_RGB888))
        SetPicture(bitmap);
}

void TTyImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a picture that can be read again from the archive; one set by the owner stays. A
    // minimised window (a spontaneous hide) keeps it.
    if (!event->spontaneous() && Reloadable() && HasPicture()) {
        Picture_ = QImage();
        ForgetPieces();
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
    Picture_ = HeldFormat(picture);
    PictureSize_ = Picture_.deviceIndependentSize().toSize();
    ForgetPieces();
    PictureChanged();
}

void TTyImage::ForgetPieces() {
    Pieces_.clear();
    Kept_ = QRegion();
    Trimmed_ = false;
}

QRegion TTyImage::KeptRegion() const {
    if (Trimmed_)
        return Kept_;
    return Picture_.isNull() ? QRegion() : QRegion(QRect(QPoint(), PictureSize_));
}

void TTyImage::Trim() {
    // Only a plain picture at the top left that can be read again; the owner's pictures stay whole.
    if (Trimmed_ || Picture_.isNull() || !Reloadable() || Center_ || !isVisible() || !parentWidget())
        return;
    // Qt never paints this control under an opaque sibling above it (nor under its mask). A label
    // that paints its own piece of this picture takes that piece from here: its place is kept.
    QRegion kept = QRegion(QRect(QPoint(), PictureSize_)) & rect();
    const QObjectList& siblings = parentWidget()->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        const auto* w = qobject_cast<const QWidget*>(siblings[i]);
        if (!w || w->isWindow() || w->isHidden() || !w->testAttribute(Qt::WA_OpaquePaintEvent) ||
            qobject_cast<const TTyImageLabel*>(w))
            continue;
        const QRegion cover = w->mask().isEmpty() ? QRegion(w->geometry()) : w->mask().translated(w->pos());
        kept -= cover.translated(-pos());
    }
    const qreal ratio = Picture_.devicePixelRatio();
    const qint64 bytesPerPixel = Picture_.depth() / 8;
    const qint64 saved =
        (qint64(Picture_.width()) * Picture_.height() - qint64(std::lround(Pixels(kept) * ratio * ratio))) *
        bytesPerPixel;
    if (saved < kLeastTrimmedBytes)
        return;
    std::vector<std::pair<QRect, QImage>> pieces;
    for (const QRect& r : kept) {
        const QRect source(int(std::floor(r.x() * ratio)), int(std::floor(r.y() * ratio)),
                           int(std::ceil(r.width() * ratio)), int(std::ceil(r.height() * ratio)));
        QImage piece = Picture_.copy(source);
        if (piece.isNull())
            return; // out of memory: the whole picture stays
        piece.setDevicePixelRatio(ratio);
        pieces.emplace_back(r, std::move(piece));
    }
    Pieces_ = std::move(pieces);
    Kept_ = kept;
    Trimmed_ = true;
    Picture_ = QImage();
}

void TTyImage::Restore(const QRegion& area) {
    if (Trimmed_ && !((area & QRect(QPoint(), PictureSize_)) - Kept_).isEmpty())
        RestoreWhole();
}

void TTyImage::RestoreWhole() {
    if (!Trimmed_)
        return;
    QImage bitmap;
    if (!LoadBitmapMember(Archive(), BitmapName_, bitmap, PictureRatio(), QImage::Format_RGB888))
        return; // the archive lost it: the kept pieces are all there is to show
    Picture_ = HeldFormat(bitmap);
    ForgetPieces();
    ScheduleTrim();
}

void TTyImage::ScheduleTrim() {
    if (Trimmed_ || TrimPending_ || !Reloadable())
        return;
    TrimPending_ = true;
    QTimer::singleShot(0, this, [this] {
        TrimPending_ = false;
        Trim();
    });
}

void TTyImage::SetAutoSize(bool on) {
    AutoSize_ = on;
    PictureChanged();
}
void TTyImage::SetCenter(bool on) {
    if (on)
        RestoreWhole(); // the kept pieces lie where the picture was drawn at the top left
    Center_ = on;
    PictureChanged();
}

void TTyImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ++Generation_; // a centred picture lies elsewhere
    UpdateOpacity();
}

void TTyImage::UpdateOpacity() {
    // Opaque unless the picture leaves part of the control uncovered (there the page shows).
    const QSize size = PictureSize_;
    const bool covers = HasPicture() && size.width() >= width() && size.height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void TTyImage::PictureChanged() {
    ++Generation_;
    // Sizes in the program's pixels: a picture for a high-density screen has twice the pixels.
    const QSize size = PictureSize_;
    if (AutoSize_ && HasPicture() && size.width() > 0 && size.height() > 0)
        resize(size);
    UpdateOpacity();
    update();
}

void TTyImage::paintEvent(QPaintEvent* event) {
    Restore(event->region());
    if (!HasPicture())
        return;
    {
        QPainter p(this);
        PaintPicture(p);
    }
    // Once the page stands as painted, what its opaque controls cover need not be held.
    ScheduleTrim();
}

namespace {

// Qt's raster engine hands the copy of a picture of more than a few dozen lines to its pool of
// threads, and the first such copy starts that pool: eight threads in the middle of the first
// paint of a page, for a copy the GUI thread does in a fraction of a millisecond. Bands of 32 lines
// stay on the GUI thread (64 still started two threads).
void DrawInBands(QPainter& p, const QPointF& at, const QImage& image) {
    constexpr int BandLines = 32;
    const qreal ratio = image.devicePixelRatio();
    for (int y = 0; y < image.height(); y += BandLines) {
        const QRectF source(0, y, image.width(), std::min(BandLines, image.height() - y));
        p.drawImage(QRectF(at.x(), at.y() + y / ratio, source.width() / ratio, source.height() / ratio),
                    image, source);
    }
}

} // namespace

void TTyImage::PaintPicture(QPainter& p) const {
    if (Trimmed_) {
        for (const auto& [at, piece] : Pieces_)
            DrawInBands(p, at.topLeft(), piece);
        return;
    }
    if (Picture_.isNull())
        return;
    if (Center_) {
        const QSize size = Picture_.deviceIndependentSize().toSize();
        DrawInBands(p, QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), Picture_);
    } else
        DrawInBands(p, QPointF(0, 0), Picture_);
}

QImage TTyImage::PaintedArea(const QRect& area, qreal ratio) {
    Restore(area);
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
        Q_EMIT Click();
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
