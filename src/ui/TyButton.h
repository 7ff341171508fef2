// Skinned push buttons: TTyButton draws up, down, hot and disabled faces named by archive members;
// TJetButton is the same button with its faces held by the page. A focused button is pressed with
// Space (the down face while the key is held, the click on its release) or Enter.
#pragma once

#include "ui/SkinFace.h"

class TTyButton : public TSkinnedControl {
    Q_OBJECT
    Q_PROPERTY(QString FNameUp READ FNameUp WRITE SetFNameUp)
    Q_PROPERTY(QString FNameDown READ FNameDown WRITE SetFNameDown)
    Q_PROPERTY(QString FNameOver READ FNameOver WRITE SetFNameOver)
    Q_PROPERTY(QString FNameDisabled READ FNameDisabled WRITE SetFNameDisabled)
public:
    enum class TButtonState { Normal, Disabled, Pressed };
    enum FaceIndex { Up = 0, Down = 1, Over = 2, DisabledFace = 3 };

    explicit TTyButton(QWidget* parent = nullptr);

    QString FNameUp() const { return FaceName(Up); }
    QString FNameDown() const { return FaceName(Down); }
    QString FNameOver() const { return FaceName(Over); }
    QString FNameDisabled() const { return FaceName(DisabledFace); }
    void SetFNameUp(const QString& name) { SetFaceName(Up, name); }
    void SetFNameDown(const QString& name) { SetFaceName(Down, name); }
    void SetFNameOver(const QString& name) { SetFaceName(Over, name); }
    void SetFNameDisabled(const QString& name) { SetFaceName(DisabledFace, name); }
    // Sets the four names from a prefix: prefix + "_up.bmp", "_down.bmp", "_over.bmp", "_disabled.bmp".
    void SetFaceNames(const QString& prefix);

    TButtonState State() const { return State_; }
    // The face the button shows now (after the fall-back to the up face).
    int ShownFace() const;
    // Clicks an enabled button, as Enter does (and a screen reader's "press").
    void Press();

Q_SIGNALS:
    void Click();
    void MouseEnter();
    void MouseLeave();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void AcceleratorClick() override { Q_EMIT Click(); }

private:
    TButtonState State_ = TButtonState::Normal;
    bool SpaceHeld_ = false; // the down face is shown for a held Space, not for the mouse
};

class TJetButton : public TTyButton {
    Q_OBJECT
public:
    explicit TJetButton(QWidget* parent = nullptr) : TTyButton(parent) {}
    void SetBitmapUp(const QImage& bitmap) { SetFaceBitmap(Up, bitmap); }
    void SetBitmapDown(const QImage& bitmap) { SetFaceBitmap(Down, bitmap); }
    void SetBitmapOver(const QImage& bitmap) { SetFaceBitmap(Over, bitmap); }
    void SetBitmapDisabled(const QImage& bitmap) { SetFaceBitmap(DisabledFace, bitmap); }
};
