// Skinned picture control, normally a page background, loaded by member name from an archive.
#pragma once

#include "resources/ZLIBArchive.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <utility>
#include <vector>

class QPainter;

class TTyImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString BitmapName READ BitmapName WRITE SetBitmapName)
public:
    explicit TTyImage(QWidget* parent = nullptr);
    ~TTyImage() override = default;

    TZLBArchive* Archive() const { return Archive_.Archive(); }
    void SetArchive(TZLBArchive* archive);
    QString BitmapName() const { return BitmapName_; }
    void SetBitmapName(const QString& name);
    void SetAutoSize(bool on);
    void SetCenter(bool on);
    // The whole picture; null while the page is hidden or while only its visible parts are kept.
    const QImage& Picture() const { return Picture_; }
    // The picture's size in program pixels, also while only its visible parts are kept.
    QSize PictureSize() const { return PictureSize_; }
    // An opaque picture is kept as Format_RGB888, one with an alpha channel as Format_RGB32.
    void SetPicture(const QImage& picture);
    // The part of the control whose pixels are held: the whole picture's rectangle, or, once the
    // page has been painted, only what no opaque control above it covers (a picture read from the
    // archive; the rest is read again when something asks for it).
    QRegion KeptRegion() const;

    // Draws the picture as the control shows it; the painter's origin is the control's top left.
    void PaintPicture(QPainter& p) const;
    // What the page shows in `area` (the control's coordinates) when nothing lies between it and
    // the control: the page's fill, then the picture, at `ratio` device pixels a program pixel.
    QImage PaintedArea(const QRect& area, qreal ratio);
    // Changes whenever what PaintPicture draws may have changed.
    quint64 Generation() const { return Generation_; }

public Q_SLOTS:
    void ArchiveChanged(TZLBArchive* archive);

Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A picture loaded from the archive is dropped while the control is hidden (a page behind
    // another one) and decoded again when it shows.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadPicture();
    void PictureChanged();
    void UpdateOpacity();
    bool HasPicture() const { return !Picture_.isNull() || Trimmed_; }
    // A picture read from the archive, which can be read again; the owner's pictures cannot.
    bool Reloadable() const { return !BitmapName_.isEmpty() && Archive(); }
    void ForgetPieces();
    // Keeps only the pieces of an archive picture that no opaque control above it covers, when
    // that lets go of enough memory to matter.
    void Trim();
    void ScheduleTrim();
    // Makes the whole picture available again (read from the archive) for `area`, when it lies
    // outside the kept pieces.
    void Restore(const QRegion& area);
    void RestoreWhole();

    TArchiveClientLink Archive_{this};
    QString BitmapName_;
    QImage Picture_;
    QSize PictureSize_;
    // While trimmed: the kept pieces (program pixels → their pixels) and the region they cover.
    std::vector<std::pair<QRect, QImage>> Pieces_;
    QRegion Kept_;
    bool Trimmed_ = false;
    bool TrimPending_ = false;
    bool Dropped_ = false; // the archive picture was let go while hidden
    bool AutoSize_ = false;
    bool Center_ = false;
    quint64 Generation_ = 0;
};

// A label laid over a TTyImage (nothing between them) that paints the piece of the picture under
// it itself, from a small copy taken again when the label moves or the picture changes: a change
// of its text repaints the label alone, never the picture under it. Its pixels are those of a
// transparent label over the picture.
class TTyImageLabel : public QLabel {
    Q_OBJECT
public:
    TTyImageLabel(TTyImage* background, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TPieceKey {
        quint64 Generation = 0;
        QRect Area;
        qreal Ratio = 0;
        QRgb Fill = 0;
        bool operator==(const TPieceKey& o) const {
            return Generation == o.Generation && Area == o.Area && Ratio == o.Ratio && Fill == o.Fill;
        }
    };

    QPointer<TTyImage> Background_;
    QImage Piece_;
    TPieceKey PieceKey_;
};
