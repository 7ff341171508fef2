// Per-window language component: replaces captions and other properties of a window's controls
// with the values of one section of the language file ("translation.txt") in an archive.
#pragma once

#include "resources/ZLIBArchive.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class TTyLanguage : public QObject {
    Q_OBJECT
public:
    // `owner` is the window whose controls are translated; the component is its child. Section
    // starts as the owner's object name.
    explicit TTyLanguage(QWidget* owner);
    ~TTyLanguage() override = default;

    TZLBArchive* Archive() const { return Archive_.Archive(); }
    void SetArchive(TZLBArchive* archive);
    bool AutoTranslate = true;
    QString LanguageFile = QStringLiteral("translation.txt");
    QStringList Properties; // property paths "Component.Property", one per entry
    QString Section;
    QString Separator() const { return Separator_; }
    void SetSeparator(const QString& separator); // empty or blank becomes ","

    // Lets the owner change a value before it is set: (component, value, old text, property name).
    std::function<void(QObject*, QString&, const QString&, const QString&)> OnTranslate;

    // The window has been built: translates once when AutoTranslate is set. Windows call it after
    // creating their controls and before their own creation code.
    void Loaded();
    // One translation run over Properties.
    void TranslateForm();
    // Sets one property given by its path ("Component.Property"); see the .cpp for the rules.
    void ApplyTranslation(QString path, const QString& value);

    // The language file's sections, as read by the last TranslateForm (section -> key -> value,
    // names folded to lower case).
    using TIni = std::map<QString, std::map<QString, QString>>;
    static TIni ParseIni(const QStringList& lines);

public Q_SLOTS:
    void ArchiveChanged(TZLBArchive*) {}

Q_SIGNALS:
    void BeforeTranslation(QObject* sender);
    void AfterTranslation(QObject* sender);

private:
    QStringList ReadLanguageFile() const;

    QWidget* Owner_;
    TArchiveClientLink Archive_{this};
    QString Separator_ = QStringLiteral(",");
};

// Finds a component owned (at any depth) by `owner` whose object name equals `name` ignoring case.
QObject* FindComponent(QObject* owner, const QString& name);
