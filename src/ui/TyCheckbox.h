// Skinned two-state box (tab strips and toggles) with unchecked, checked, hot and disabled faces.
// A focused box is clicked with Space, on the key's release.
#pragma once

#include "ui/SkinFace.h"

class TTyCheckbox : public TSkinnedControl {
    Q_OBJECT
    Q_PROPERTY(QString FNameUnchecked READ FNameUnchecked WRITE SetFNameUnchecked)
    Q_PROPERTY(QString FNameChecked READ FNameChecked WRITE SetFNameChecked)
    Q_PROPERTY(QString FNameOverUnchecked READ FNameOverUnchecked WRITE SetFNameOverUnchecked)
    Q_PROPERTY(QString FNameOverChecked READ FNameOverChecked WRITE SetFNameOverChecked)
    Q_PROPERTY(QString FNameDisabled READ FNameDisabled WRITE SetFNameDisabled)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    enum class TCheckState { Unchecked, Checked, Disabled };
    enum FaceIndex {
        UncheckedFace = 0,
        CheckedFace = 1,
        OverUnchecked = 2,
        OverChecked = 3,
        DisabledFace = 4
    };

    explicit TTyCheckbox(QWidget* parent = nullptr);

    QString FNameUnchecked() const { return FaceName(UncheckedFace); }
    QString FNameChecked() const { return FaceName(CheckedFace); }
    QString FNameOverUnchecked() const { return FaceName(OverUnchecked); }
    QString FNameOverChecked() const { return FaceName(OverChecked); }
    QString FNameDisabled() const { return FaceName(DisabledFace); }
    void SetFNameUnchecked(const QString& n) { SetFaceName(UncheckedFace, n); }
    void SetFNameChecked(const QString& n) { SetFaceName(CheckedFace, n); }
    void SetFNameOverUnchecked(const QString& n) { SetFaceName(OverUnchecked, n); }
    void SetFNameOverChecked(const QString& n) { SetFaceName(OverChecked, n); }
    void SetFNameDisabled(const QString& n) { SetFaceName(DisabledFace, n); }
    // Tab faces from a prefix: "_out", "_check", "_over", "_overcheck"; disabled reuses "_out".
    void SetTabFaceNames(const QString& prefix);

    bool Checked() const { return Checked_; }
    void SetChecked(bool checked);
    TCheckState ShownState() const { return Shown_; }
    int ShownFace() const;
    // Clicks an enabled box as the mouse does: the shown state flips, then the click (the page's
    // handler sets Checked). Space and a screen reader's "toggle" come here.
    void Toggle();

Q_SIGNALS:
    void Click();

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
    void FlipShownState();

    bool Checked_ = false;
    bool SpaceHeld_ = false;
    TCheckState Shown_ = TCheckState::Unchecked;
};
