// The widget that presents the games' drawing surface in the frame: the 800 x 600 picture at the
// centre of the widget on black (in the window mode the widget is exactly the surface's size; in
// full screen it fills the screen). Flipping the surface repaints it.
#pragma once

#include "platform/DrawSurface.h"

#include <QWidget>

class TDrawView : public QWidget {
    Q_OBJECT
public:
    explicit TDrawView(TDrawSurface& surface, QWidget* parent = nullptr);
    ~TDrawView() override;

    TDrawSurface& Surface() const { return Surface_; }
    QSize sizeHint() const override { return QSize(Surface_.Width(), Surface_.Height()); }
    // Where the surface's top-left pixel is shown.
    QPoint SurfaceOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDrawSurface& Surface_;
};
