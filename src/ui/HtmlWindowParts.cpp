/*
 * Puts the shared parts on a help or HTML window and leads the ways of confirming to one callback.
 * Clicks on either button and the key filter all run onOk, so a window supplies its closing logic
 * once. The struct holds plain pointers to widgets made for the window and deletes nothing itself.
 */
#include "HtmlWindowParts.h"

#include "ui/HtmlView.h"
#include "ui/PageForm.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QKeyEvent>

namespace {

// Enter and Return on the window or in its view act as OK.
class TEnterFilter : public QObject {
public:
    TEnterFilter(QObject* parent, std::function<void()> onOk) : QObject(parent), OnOk_(std::move(onOk)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Key_Enter is the keypad key. Shift still confirms, while Ctrl or Alt lets the key
            // through.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                OnOk_();
                // Ends the event here; an ignored key would otherwise climb from the view to the
                // window, whose filter would call OnOk_ again.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> OnOk_;
};

} // namespace

void THtmlWindowParts::Build(QWidget* window, const QString& background, const QRect& view, const QPoint& ok,
                             const QString& section, std::function<void()> onOk) {
    Background = MakeBackground(window, background);

    View = new TTyHtmlView(window);
    View->setObjectName(QStringLiteral("HtmlViewer"));
    View->setGeometry(view);

    OKButton = MakeSkinButton(window, QStringLiteral("OKButton"), QStringLiteral("BtnOK"),
                              QRect(ok, QSize(150, 38)), InterfaceArchive());
    QObject::connect(OKButton, &TTyButton::Click, window, onOk);

    // Kept off the page: it exists for its caption and its click.
    EnterButton = new QPushButton(QStringLiteral("OK"), window);
    EnterButton->setObjectName(QStringLiteral("EnterButton"));
    EnterButton->setGeometry(-200, -200, 75, 25);
    // Tab must not land on a button that sits outside the window.
    EnterButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(EnterButton, &QPushButton::clicked, window, onOk);

    auto* filter = new TEnterFilter(window, onOk);
    window->installEventFilter(filter);
    View->installEventFilter(filter);
    // A filter sees only the objects it is installed on, and the viewport is a widget of its own.
    View->viewport()->installEventFilter(filter);

    Language = new TTyLanguage(window);
    Language->Section = section;
    Language->Properties = QStringList{QStringLiteral("EnterButton.Caption")};
    Language->SetArchive(InterfaceArchive());
    Language->Loaded();
}
