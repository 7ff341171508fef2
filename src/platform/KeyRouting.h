// Key routing of a game scene: while it exists, every key press of the application (key code and
// character) reaches the scene wherever the focus is, and still reaches the focused control.
// Destroying it restores the routing that was there before.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

class TKeyRouting : public QObject {
    Q_OBJECT
public:
    // `onKey` gets each key press once (its key() is the key, its text() the character, if any).
    explicit TKeyRouting(std::function<void(const QKeyEvent&)> onKey);
    ~TKeyRouting() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QKeyEvent&)> OnKey_;
};
