#include "OptionsReg.h"

#include "OptionKeys.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

// The file is a plain INI file written by this class: "[Section]" lines and "Key=Value" lines.
// Values are kept byte-exact (commas, semicolons, backslashes, "=" and any letter survive), which
// QSettings' INI format does not do for hand-edited files. Section and key names ignore letter case.

TPrgReg* PrgReg = nullptr;

namespace {

QStringList ReadLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Section name of a "[Section]" line, or a null string for any other line.
QString SectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool IsComment(const QString& line) {
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

bool KeyOf(const QString& line, QString& key, qsizetype& eq) {
    if (IsComment(line) || !SectionOf(line).isNull())
        return false;
    eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    return true;
}

bool Lookup(const QStringList& lines, const QString& section, const QString& key, QString& value) {
    bool inSection = false;
    for (const QString& line : lines) {
        const QString s = SectionOf(line);
        if (!s.isNull()) {
            inSection = s.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k;
        qsizetype eq;
        if (inSection && KeyOf(line, k, eq) && k.compare(key, Qt::CaseInsensitive) == 0) {
            value = line.mid(eq + 1);
            return true;
        }
    }
    return false;
}

} // namespace

TPrgReg::TPrgReg() : TPrgReg(ProgramFolderPath(QStringLiteral("typoria.ini"))) {}

TPrgReg::TPrgReg(QString fileName) : FileName_(std::move(fileName)) {}

QString TPrgReg::ReadString(const QString& section, const QString& key, const QString& def) const {
    QString value;
    return Lookup(ReadLines(FileName_), section, key, value) ? value : def;
}

bool ParseSettingInteger(const QString& text, int& value) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return false;
    bool ok = false;
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        const qulonglong v = digits.toULongLong(&ok, 16);
        if (!ok)
            return false;
        // Hexadecimal text is a 32-bit pattern: "$FFFFFFFF" is -1.
        qint64 r = static_cast<qint32>(static_cast<quint32>(v));
        value = static_cast<int>(negative ? -r : r);
        return true;
    }
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    const qlonglong r = negative ? -v : v;
    if (r < INT32_MIN || r > INT32_MAX)
        return false;
    value = static_cast<int>(r);
    return true;
}

int TPrgReg::ReadInteger(const QString& section, const QString& key, int def) const {
    QString text;
    if (!Lookup(ReadLines(FileName_), section, key, text))
        return def;
    int value;
    return ParseSettingInteger(text, value) ? value : def;
}

bool TPrgReg::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TPrgReg::WriteString(const QString& section, const QString& key, const QString& value) {
    QString v = value;
    // A line break would end the value early; the store holds one-line values.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));

    QStringList lines = ReadLines(FileName_);
    qsizetype sectionLine = -1;
    qsizetype insertAt = -1; // after the last non-blank line of the section
    bool inSection = false;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString s = SectionOf(lines[i]);
        if (!s.isNull()) {
            if (inSection)
                break;
            inSection = s.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        QString k;
        qsizetype eq;
        if (KeyOf(lines[i], k, eq) && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = lines[i].left(eq + 1) + v;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        const QString entry = key + QLatin1Char('=') + v;
        if (sectionLine < 0) {
            if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }

    QSaveFile file(FileName_);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ESettingsError(QStringLiteral("Cannot save the settings to %1: %2")
                                 .arg(FileName_, file.errorString())
                                 .toStdString());
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit()) {
        throw ESettingsError(QStringLiteral("Cannot save the settings to %1: %2")
                                 .arg(FileName_, file.errorString())
                                 .toStdString());
    }
}

void TPrgReg::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TPrgReg::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TPrgReg::Read(const TBoolKey& key) const {
    return ReadBool(QLatin1String(key.Section), QLatin1String(key.Name), key.Default);
}
int TPrgReg::Read(const TIntKey& key) const {
    return ReadInteger(QLatin1String(key.Section), QLatin1String(key.Name), key.Default);
}
QString TPrgReg::Read(const TStringKey& key) const {
    return ReadString(QLatin1String(key.Section), QLatin1String(key.Name), QString::fromUtf8(key.Default));
}
void TPrgReg::Write(const TBoolKey& key, bool value) {
    WriteBool(QLatin1String(key.Section), QLatin1String(key.Name), value);
}
void TPrgReg::Write(const TIntKey& key, int value) {
    WriteInteger(QLatin1String(key.Section), QLatin1String(key.Name), value);
}
void TPrgReg::Write(const TStringKey& key, const QString& value) {
    WriteString(QLatin1String(key.Section), QLatin1String(key.Name), value);
}

QRgb BgrToRgb(int bgr) {
    const auto v = static_cast<quint32>(bgr);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int RgbToBgr(QRgb rgb) {
    return static_cast<int>((static_cast<quint32>(qBlue(rgb)) << 16) | (static_cast<quint32>(qGreen(rgb)) << 8) |
                            static_cast<quint32>(qRed(rgb)));
}
