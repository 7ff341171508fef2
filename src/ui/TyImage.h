// Skinned picture control, normally a page background, loaded by member name from an archive.
#pragma once

#include "resources/ZLIBArchive.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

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
    bool AutoSize() const { return AutoSize_; }
    void SetAutoSize(bool on);
    bool Center() const { return Center_; }
    void SetCenter(bool on);
    bool Stretch() const { return Stretch_; }
    void SetStretch(bool on);
    const QImage& Picture() const { return Picture_; }
    void SetPicture(const QImage& picture);

public slots:
    void ArchiveChanged(TZLBArchive* archive);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent*) override;
    // A picture loaded from the archive is dropped while the control is hidden (a page behind
    // another one) and decoded again when it shows.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadPicture();
    void PictureChanged();

    TArchiveClientLink Archive_{this};
    QString BitmapName_;
    QImage Picture_;
    bool Dropped_ = false; // the archive picture was let go while hidden
    bool AutoSize_ = false;
    bool Center_ = false;
    bool Stretch_ = false;
};
