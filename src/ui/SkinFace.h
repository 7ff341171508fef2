// The common part of the skinned controls: faces loaded by member name from an archive, made
// transparent where they have the colour of their bottom-left pixel, a shape mask taken from the
// reference face, the hit test, the size forced to the reference face, and the keyboard focus
// (reached with Tab, shown by a mark that follows the shape).
#pragma once

#include "resources/ZLIBArchive.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QKeyEvent;
class QPainter;

// A face as drawn: pixels of the transparent colour have alpha 0. An empty face draws nothing.
// On a high-density screen the picture has twice the pixels (device pixel ratio 2); its size and
// its shape stay in the program's pixels.
struct TSkinFace {
    QImage Image;
    QColor TransparentColor;
    // The opaque pixels in program pixels (Format_Alpha8), taken from the plain member of a face
    // drawn at ratio 2 so the shape is the same at every ratio; null: the shape of Image.
    QImage Shape;
    bool Empty() const { return Image.isNull() || Image.width() <= 0 || Image.height() <= 0; }
    // The size in the program's pixels.
    QSize Size() const { return Image.deviceIndependentSize().toSize(); }
};

// The opaque pixels of a face in program pixels (Format_Alpha8, 0 where transparent): its own
// alpha at ratio 1; at ratio 2 a pixel is opaque when at least two of its four pixels are.
QImage ShapeOf(const TSkinFace& face);

// Turns a loaded bitmap into a face: the transparent colour is the pixel at (0, height - 1).
TSkinFace MakeSkinFace(const QImage& bitmap);

// Reads member `name` of `archive` as a Windows bitmap. False (and `bitmap` untouched) with no
// archive, a closed archive, no such member or a member that does not decode. At `ratio` 2 the
// member's "@2x" version is read when the archive holds it, with device pixel ratio 2.
// `plainFormat` as for DecodePicture.
bool LoadBitmapMember(TZLBArchive* archive, const QString& name, QImage& bitmap, int ratio = 1,
                      QImage::Format plainFormat = QImage::Format_RGB32);

class TSkinnedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    TZLBArchive* Archive() const { return Archive_.Archive(); }
    void SetArchive(TZLBArchive* archive);

    QString Caption() const { return Caption_; }
    void SetCaption(const QString& caption);
    int Tag() const { return Tag_; }
    void SetTag(int tag) { Tag_ = tag; }

    bool Hover() const { return Hover_; }
    QColor TransparentColor() const { return TransparentColor_; }
    // True when there is no shape mask or the mask is opaque at `p`; outside the mask: false.
    bool HitTest(const QPoint& p) const;

    // The face as drawn. Faces other than the one that gives the shape are decoded when first
    // asked for (drawn, or looked at), not when their name or archive is set.
    const TSkinFace& Face(int index) const;
    QSize sizeHint() const override;

    // The message key that names a picture-only control for screen readers: "Acc" and the member
    // name of the reference face without its state ("BtnOK_up.bmp" -> "AccBtnOK"); empty without
    // a face name.
    QString FaceNameKey() const;

public Q_SLOTS:
    // The archive was opened: load every face again and repaint.
    void ArchiveChanged(TZLBArchive* archive);

protected:
    TSkinnedControl(int faceCount, int referenceFace, int hotFace, QWidget* parent);
    ~TSkinnedControl() override = default;

    // Sets face `index` from a bitmap (an empty image empties the face) and runs its change handling.
    void SetFaceBitmap(int index, const QImage& bitmap);
    // Sets the member name of a face; a different name loads the face at once.
    void SetFaceName(int index, const QString& name);
    QString FaceName(int index) const { return Names_[index]; }
    void LoadAllFaces();
    void SetHover(bool hover) { Hover_ = hover; }
    // Draws `index` (or nothing when empty) and the caption, shifted by (1, 1) when `shifted`.
    void PaintFace(int index, bool shifted);
    // Space and Enter come here from the subclasses' key handling only with no Ctrl, Alt or Meta.
    static bool PlainKey(const QKeyEvent* event);
    // Clicks the control when its caption's accelerator is pressed.
    virtual void AcceleratorClick() {}

    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Faces read from the archive are let go while the control is hidden (its page behind another
    // one) and read again when it shows; the shape mask stays.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadFace(int index);
    // Loads a face now when it decides the shape (the reference face, or the hot face while the
    // reference is empty); any other face is marked to be decoded when first asked for.
    void LoadOrDefer(int index);
    void DecodePending(int index) const;
    void FaceChanged(int index);
    void UseAsShape(int index);
    void UpdateAccelerator();
    void DrawFocusMark(QPainter& painter);

    mutable std::vector<TSkinFace> Faces_;
    mutable std::vector<char> Pending_; // named, not decoded yet (or let go while hidden)
    std::vector<QString> Names_;
    int ReferenceFace_;
    int HotFace_;
    TArchiveClientLink Archive_{this};
    QImage ShapeMask_;   // alpha of the reference face; null when there is none
    int ShapeFace_ = -1; // the face the shape was taken from
    QImage FocusMark_;   // made from the shape when first needed; null again when the shape changes
    QColor TransparentColor_;
    QString Caption_;
    int Tag_ = 0;
    bool Hover_ = false;
    int ShortcutId_ = 0;
    bool FacesDropped_ = false;
};
