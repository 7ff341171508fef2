// The parts every help and HTML window shares: the background picture, the HTML view, the
// skinned OK button, the invisible default button `EnterButton` (Enter = OK) and the language
// component that translates EnterButton's caption.
#pragma once

#include <QObject>
#include <QPushButton>
#include <QRect>
#include <functional>

class TTyHtmlView;
class TTyButton;
class TTyImage;
class TTyLanguage;
class QWidget;
class TZLBArchive;

struct THtmlWindowParts {
    TTyImage* Background = nullptr;
    TTyHtmlView* View = nullptr;
    TTyButton* OKButton = nullptr;
    QPushButton* EnterButton = nullptr;
    TTyLanguage* Language = nullptr;

    // Builds the parts on `window` with the pictures and captions of `archive`; `onOk` runs for the
    // OK button, Enter and Return.
    void Build(QWidget* window, TZLBArchive* archive, const QString& background, const QRect& view,
               const QPoint& ok, const QString& section, std::function<void()> onOk);
};
