/*
 * Gives Qt's accessibility layer an interface for skinned buttons and check boxes.
 * InstallSkinnedAccessibility registers SkinnedFactory, which Qt calls with an object's class
 * names. The wrapper it returns keeps only a pointer to the control: it reads name and state from
 * it on each query and sends actions back through Toggle or Press. AccessibleSkinName picks the
 * name and can also be called without a wrapper.
 */
#include "ui/SkinAccessible.h"

#include "common/translations.h"
#include "ui/TyButton.h"
#include "ui/TyCheckbox.h"

#include <QAccessibleWidget>

namespace {

// The message table's text for `key`, or empty when the table has no such key.
QString KnownText(const QString& key) {
    if (key.isEmpty())
        return QString();
    const QString text = Translate(key);
    // A result equal to the key counts as missing, so a table text identical to its key also gives
    // empty.
    return text == key ? QString() : text;
}

// "&Dalej" -> "Dalej", "A && B" -> "A & B".
QString WithoutAccelerator(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the mark and copies the character after it, so "&&" gives one "&"; a "&" at the
        // very end has nothing after it and is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

class TSkinnedAccessible : public QAccessibleWidget {
public:
    TSkinnedAccessible(TSkinnedControl* control, QAccessible::Role role)
        : QAccessibleWidget(control, role), Control_(control) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return AccessibleSkinName(*Control_);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const auto* box = qobject_cast<const TTyCheckbox*>(Control_)) {
            s.checkable = true;
            s.checked = box->Checked();
        } else if (const auto* button = qobject_cast<const TTyButton*>(Control_)) {
            s.pressed = button->State() == TTyButton::TButtonState::Pressed;
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled control offers no press or toggle; an enabled one lists it ahead of the base
        // class's actions.
        if (Control_->isEnabled())
            names.prepend(IsBox() ? toggleAction() : pressAction());
        return names;
    }

    // Each cast is paired with its own action, so a press sent to a check box falls through to the
    // base class.
    void doAction(const QString& action) override {
        if (auto* box = qobject_cast<TTyCheckbox*>(Control_); box && action == toggleAction())
            box->Toggle();
        else if (auto* button = qobject_cast<TTyButton*>(Control_); button && action == pressAction())
            button->Press();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction() || action == toggleAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    bool IsBox() const { return qobject_cast<const TTyCheckbox*>(Control_) != nullptr; }

    TSkinnedControl* Control_;
};

// Qt asks for every class of an object's hierarchy, most derived first, so TJetButton is served
// as a TTyButton.
QAccessibleInterface* SkinnedFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TTyButton"))
        return new TSkinnedAccessible(static_cast<TSkinnedControl*>(object), QAccessible::PushButton);
    if (className == QLatin1String("TTyCheckbox"))
        return new TSkinnedAccessible(static_cast<TSkinnedControl*>(object), QAccessible::CheckBox);
    // For other class names nullptr lets Qt go on looking.
    return nullptr;
}

} // namespace

void InstallSkinnedAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&SkinnedFactory);
        return true;
    }();
    (void)installed;
}

QString AccessibleSkinName(const TSkinnedControl& control) {
    if (!control.accessibleName().isEmpty())
        return control.accessibleName();
    if (!control.Caption().isEmpty())
        return WithoutAccelerator(control.Caption());
    // FaceNameKey cuts the extension and the part from the last underscore, so a face
    // "BtnOK_1.bmp" is looked up as "AccBtnOK"; without a table text the object name is tried
    // next.
    if (QString name = KnownText(control.FaceNameKey()); !name.isEmpty())
        return name;
    if (!control.objectName().isEmpty())
        return KnownText(QStringLiteral("Acc") + control.objectName());
    return QString();
}
