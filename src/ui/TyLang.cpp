#include "TyLang.h"

#include "common/Cp1250.h"
#include "common/TextUtils.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"

#include <QComboBox>
#include <QListWidget>
#include <QMetaProperty>
#include <QWidget>
#include <climits>

TTyLanguage::TTyLanguage(QWidget* owner) : QObject(owner), Owner_(owner) {
    setObjectName(QStringLiteral("TyLanguage1"));
    Section = owner ? owner->objectName() : QString();
}

void TTyLanguage::SetArchive(TZLBArchive* archive) {
    if (!Archive_.Set(archive))
        return;
}

void TTyLanguage::SetSeparator(const QString& separator) {
    // Only the test uses the trimmed text, so "; " is kept with its blank. An empty separator
    // would make QString::split cut a value into single characters.
    Separator_ = separator.trimmed().isEmpty() ? QStringLiteral(",") : separator;
}

void TTyLanguage::Loaded() {
    if (AutoTranslate)
        TranslateForm();
}

QStringList TTyLanguage::ReadLanguageFile() const {
    QStringList lines;
    if (!Archive() || !Archive()->Active())
        return lines;
    try {
        cp1250::TEncodeReport report;
        const std::string member = cp1250::Encode(LanguageFile, &report);
        if (!report.Exact())
            return lines; // no member has a name the code page cannot write
        for (const std::string& line : SplitLines(Archive()->ExtractText(LanguageMember(*Archive(), member))))
            lines << cp1250::Decode(line);
    } catch (const std::exception&) {
        lines.clear(); // an unreadable language file leaves the built-in captions in place
    }
    return lines;
}

TTyLanguage::TIni TTyLanguage::ParseIni(const QStringList& lines) {
    TIni ini;
    // Points into ini. A std::map never moves its elements, so the pointer stays valid as sections
    // are added. It is null until the first header, and entries before that are dropped.
    std::map<QString, QString>* section = nullptr;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            // A header met twice continues the same map, so its entries are merged. "[ HelpForm ]"
            // is stored as "helpform".
            section = &ini[line.mid(1, line.size() - 2).trimmed().toLower()];
            continue;
        }
        const int eq = line.indexOf('=');
        if (!section || eq <= 0)
            continue;
        // Only the first "=" divides the line: "A.Caption=x=y" gives the key "a.caption" and the
        // value "x=y".
        const QString key = line.left(eq).trimmed().toLower();
        // The value runs to the end of the line as written: leading and trailing blanks of a
        // caption such as " tryb ekranu " are part of it.
        const QString value = raw.mid(raw.indexOf('=') + 1);
        section->emplace(key, value); // the first occurrence of a key wins
    }
    return ini;
}

void TTyLanguage::TranslateForm() {
    Q_EMIT BeforeTranslation(this);
    const TIni ini = ParseIni(ReadLanguageFile());
    const auto section = ini.find(Section.trimmed().toLower());
    for (const QString& path : Properties) {
        if (path.trimmed().isEmpty())
            continue;
        QString value;
        if (section != ini.end()) {
            const auto it = section->second.find(path.trimmed().toLower());
            if (it != section->second.end())
                value = it->second;
        }
        ApplyTranslation(path, value);
    }
    Q_EMIT AfterTranslation(this);
}

// The owner itself is not among the candidates, so ApplyTranslation has to compare its name
// separately. Among equal names the first found wins.
QObject* FindComponent(QObject* owner, const QString& name) {
    if (!owner)
        return nullptr;
    const QList<QObject*> all = owner->findChildren<QObject*>(); // depth first, creation order
    for (QObject* child : all)
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

namespace {

// The property of `object` that a design name stands for: the same name ignoring case, or for
// "Caption" the text, title or window title, and for "Hint" the tool tip. -1: none.
int ResolveProperty(const QObject* object, const QString& name) {
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    QStringList aliases;
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        // Every QWidget has windowTitle, so it is tried last: a label is caught by "text" and a
        // group box by "title" before it.
        aliases = widget && widget->isWindow() ? QStringList{"windowTitle"}
                                               : QStringList{"text", "title", "windowTitle"};
    } else if (name.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0) {
        aliases = {"toolTip"};
    }
    for (const QString& alias : aliases) {
        const int index = meta->indexOfProperty(alias.toLatin1().constData());
        if (index >= 0)
            return index;
    }
    return -1;
}

QStringList SplitItems(const QString& value, const QString& separator) {
    QStringList items;
    for (const QString& piece : value.split(separator))
        items << piece.trimmed();
    // Drops one empty piece at the end: "a, b," gives two items, while "a,,b" keeps its empty
    // middle one.
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

} // namespace

void TTyLanguage::ApplyTranslation(QString path, const QString& value) {
    path = path.trimmed();
    if (path.isEmpty())
        return;
    QObject* current = Owner_;
    int dot;
    while (current && (dot = path.indexOf('.')) >= 0) {
        const QString part = path.left(dot).trimmed();
        path = path.mid(dot + 1).trimmed();
        if (QObject* found = FindComponent(current, part))
            current = found;
        else if (current->objectName() != part)
            current = nullptr;
    }
    if (!current || value.isEmpty())
        return;

    const QString propertyName = path;
    QString newValue = value;
    const int index = ResolveProperty(current, propertyName);
    if (OnTranslate) {
        const QString old =
            index >= 0 ? current->metaObject()->property(index).read(current).toString() : QString();
        OnTranslate(current, newValue, old, propertyName);
    }

    // Items of list and combo boxes are not Qt properties; they take the string-list rule.
    if (index < 0 && propertyName.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0) {
        if (auto* combo = qobject_cast<QComboBox*>(current)) {
            combo->clear();
            combo->addItems(SplitItems(newValue, Separator_));
        } else if (auto* list = qobject_cast<QListWidget*>(current)) {
            list->clear();
            list->addItems(SplitItems(newValue, Separator_));
        }
        return;
    }
    if (index < 0)
        return; // a property that does not exist is skipped, never created
    QMetaProperty property = current->metaObject()->property(index);
    switch (property.metaType().id()) {
    case QMetaType::QString:
        property.write(current, newValue);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        // A value that is no whole number of the property's range leaves that one property as it
        // is: the rest of the window is still translated, and the window still opens.
        bool ok = false;
        const qlonglong number = newValue.trimmed().toLongLong(&ok, 10);
        const int type = property.metaType().id();
        if (!ok || (type == QMetaType::Int && (number < INT_MIN || number > INT_MAX)) ||
            (type == QMetaType::UInt && (number < 0 || number > qlonglong(UINT_MAX))))
            return;
        property.write(current, number);
        break;
    }
    default:
        property.write(current, SplitItems(newValue, Separator_));
        break;
    }
}
