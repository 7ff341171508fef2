#include "OptionsReg.h"

#include "Cp1250.h"
#include "OptionKeys.h"
#include "ProgramFolder.h"
#include "RegularFile.h"
#include "translations.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <string>
#include <vector>

// The file is a plain INI file: "[Section]" lines and "Key=Value" lines. Values are kept byte-exact
// (commas, semicolons, backslashes, "=" and any letter survive), which QSettings' INI format does
// not do for hand-edited files. Section and key names ignore letter case. The file is UTF-8 when it
// is valid UTF-8 and cp1250 otherwise; lines end in CR LF, LF or a lone CR, and a write keeps every
// line it does not change, its line end included, byte for byte.

TPrgReg* PrgReg = nullptr;

// The file as read: raw lines, their own line ends, and their text for lookups.
struct TPrgReg::TFile {
    std::vector<std::string> Raw;
    std::vector<std::string> Ends;
    QStringList Text;
    bool Utf8 = true;
    bool Exists = false;
};

namespace {

void SplitRaw(const QByteArray& bytes, std::vector<std::string>& raw, std::vector<std::string>& ends) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\r' && p[i] != '\n')
            continue;
        raw.emplace_back(p + start, size_t(i - start));
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            ends.emplace_back("\r\n");
            ++i;
        } else {
            ends.emplace_back(1, p[i]);
        }
        start = i + 1;
    }
    if (start < n) {
        raw.emplace_back(p + start, size_t(n - start));
        ends.emplace_back();
    }
}

QString DecodeLine(const std::string& raw, bool utf8) {
    return utf8 ? QString::fromUtf8(raw.data(), qsizetype(raw.size())) : cp1250::Decode(raw);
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

void TPrgReg::TranscodeToUtf8(TFile& file) {
    if (file.Utf8)
        return;
    for (std::string& raw : file.Raw)
        raw = cp1250::Decode(raw).toUtf8().toStdString();
    file.Utf8 = true;
}

QByteArray TPrgReg::Join(const TFile& file) {
    QByteArray out;
    for (size_t i = 0; i < file.Raw.size(); ++i) {
        out.append(file.Raw[i].data(), qsizetype(file.Raw[i].size()));
        out.append(file.Ends[i].data(), qsizetype(file.Ends[i].size()));
    }
    return out;
}

TPrgReg::TPrgReg() : TPrgReg(SettingsFileName(), SettingsDefaultsFileName()) {}

TPrgReg::TPrgReg(QString fileName, QString defaultsFileName)
    : FileName_(std::move(fileName)), DefaultsFileName_(std::move(defaultsFileName)) {}

void TPrgReg::SetNotifier(TNotifier notifier) {
    Notifier_ = std::move(notifier);
    for (int p = 0; p < ProblemCount && Notifier_; ++p)
        if (Waiting_[p]) {
            Waiting_[p] = false;
            Notifier_(Message(TProblem(p), PendingFile_[p], Pending_[p]));
        }
}

// Made when it is told, so a problem met before the message table was loaded still speaks Polish.
QString TPrgReg::Message(TProblem problem, const QString& fileName, const QString& detail) {
    if (problem == Outside)
        return PathOutsideMessage(fileName);
    static const char* const keys[ProblemCount] = {"SettingsTooLarge", "SettingsNotRead", "SettingsNotSaved",
                                                   nullptr};
    QString message = TranslateFormat(QString::fromLatin1(keys[problem]), {fileName});
    if (!detail.isEmpty())
        message += QLatin1Char('\n') + detail;
    return message;
}

void TPrgReg::Report(TProblem problem, const QString& fileName, const QString& detail) const {
    if (Reported_[problem])
        return;
    Reported_[problem] = true;
    if (Notifier_) {
        Notifier_(Message(problem, fileName, detail));
    } else {
        Waiting_[problem] = true;
        PendingFile_[problem] = fileName;
        Pending_[problem] = detail;
    }
}

bool TPrgReg::Load(const QString& fileName, TFile& file) const {
    // The program folder's own file linked out of it is neither read nor written through.
    if (LeadsOutOfProgramFolder(fileName)) {
        Report(Outside, fileName, QString());
        return false;
    }
    QByteArray bytes;
    const TFileStatus status = ReadRegularFile(fileName, kMaxFileBytes, bytes);
    switch (status) {
    case TFileStatus::Ok:
        break;
    case TFileStatus::Missing:
        return true;
    case TFileStatus::TooLarge:
        Report(TooLarge, fileName, QString());
        return false;
    case TFileStatus::NotRegular:
    case TFileStatus::Unreadable:
        Report(NotRead, fileName, QString());
        return false;
    }
    file.Exists = true;
    file.Utf8 = QByteArrayView(bytes).isValidUtf8();
    SplitRaw(bytes, file.Raw, file.Ends);
    file.Text.reserve(qsizetype(file.Raw.size()));
    for (const std::string& raw : file.Raw)
        file.Text << DecodeLine(raw, file.Utf8);
    return true;
}

QString TPrgReg::ReadString(const QString& section, const QString& key, const QString& def) const {
    QString value;
    if (TFile file; Load(FileName_, file) && Lookup(file.Text, section, key, value))
        return value;
    if (TFile defaults; !DefaultsFileName_.isEmpty() && Load(DefaultsFileName_, defaults) &&
                        Lookup(defaults.Text, section, key, value))
        return value;
    return def;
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
    const QString text = ReadString(section, key, QString());
    int value;
    return ParseSettingInteger(text, value) ? value : def;
}

bool TPrgReg::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TPrgReg::WriteString(const QString& section, const QString& key, const QString& value) {
    QString v = value;
    // A line break would end the value early; the store holds one-line values.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));

    TFile file;
    // What could not be read is not overwritten: that would lose it. Why it was not read has
    // been told already.
    if (!Load(FileName_, file))
        return false;
    if (!file.Utf8) {
        // A character cp1250 lacks: the whole file becomes UTF-8 (the same text, other bytes).
        cp1250::TEncodeReport report;
        cp1250::Encode(QString(section + key + v), &report);
        if (!report.Exact())
            TranscodeToUtf8(file);
    }
    const auto bytesOf = [&](const QString& text) {
        return file.Utf8 ? text.toUtf8().toStdString() : cp1250::Encode(text);
    };
    const std::string encoded = bytesOf(v);
    std::string defaultEnd = "\n";
    for (const std::string& end : file.Ends)
        if (!end.empty()) {
            defaultEnd = end;
            break;
        }

    qsizetype sectionLine = -1;
    qsizetype insertAt = -1; // after the last non-blank line of the section
    bool inSection = false;
    bool done = false;
    const qsizetype count = file.Text.size();
    for (qsizetype i = 0; i < count && !done; ++i) {
        const QString& line = file.Text[i];
        const QString s = SectionOf(line);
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
        if (KeyOf(line, k, eq) && k.compare(key, Qt::CaseInsensitive) == 0) {
            // "=" is one byte in both encodings, so the bytes up to it stay as they are.
            std::string& raw = file.Raw[size_t(i)];
            raw = raw.substr(0, raw.find('=') + 1) + encoded;
            done = true;
        } else if (!line.trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    auto insert = [&](size_t at, std::string line) {
        if (at > 0 && file.Ends[at - 1].empty())
            file.Ends[at - 1] = defaultEnd; // the old last line had no line end
        file.Raw.insert(file.Raw.begin() + qsizetype(at), std::move(line));
        file.Ends.insert(file.Ends.begin() + qsizetype(at), defaultEnd);
    };
    const std::string entry = bytesOf(key) + '=' + encoded;
    if (!done && sectionLine < 0) {
        size_t at = file.Raw.size();
        if (at > 0 && !file.Text.back().trimmed().isEmpty())
            insert(at++, std::string());
        insert(at++, bytesOf(QLatin1Char('[') + section + QLatin1Char(']')));
        insert(at, entry);
    } else if (!done) {
        insert(size_t(insertAt), entry);
    }

    QByteArray out = Join(file);
    // cp1250 bytes that happen to form valid UTF-8 would read back as other letters: such a file
    // is written as UTF-8 as a whole.
    if (!file.Utf8 && QByteArrayView(out).isValidUtf8()) {
        TranscodeToUtf8(file);
        out = Join(file);
    }
    // The user's configuration folder may not exist yet; any other missing folder is a fault
    // the user is told about.
    if (const QString folder = QFileInfo(FileName_).path(); folder == UserConfigFolder())
        MakePrivateFolder(folder);
    QSaveFile save(FileName_);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit()) {
        Report(NotSaved, FileName_, save.errorString());
        return false;
    }
    return true;
}

bool TPrgReg::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool TPrgReg::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TPrgReg::Read(const TBoolKey& key) const {
    return ReadBool(QLatin1String(key.Section), QLatin1String(key.Name), key.Default);
}
int TPrgReg::Read(const TIntKey& key) const {
    const int value = ReadInteger(QLatin1String(key.Section), QLatin1String(key.Name), key.Default);
    return value < key.Min || value > key.Max ? key.Default : value;
}
QString TPrgReg::Read(const TStringKey& key) const {
    return ReadString(QLatin1String(key.Section), QLatin1String(key.Name), QString::fromUtf8(key.Default));
}
bool TPrgReg::Write(const TBoolKey& key, bool value) {
    return WriteBool(QLatin1String(key.Section), QLatin1String(key.Name), value);
}
bool TPrgReg::Write(const TIntKey& key, int value) {
    return WriteInteger(QLatin1String(key.Section), QLatin1String(key.Name), value);
}
bool TPrgReg::Write(const TStringKey& key, const QString& value) {
    return WriteString(QLatin1String(key.Section), QLatin1String(key.Name), value);
}

QRgb BgrToRgb(int bgr) {
    const auto v = static_cast<quint32>(bgr);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int RgbToBgr(QRgb rgb) {
    return static_cast<int>((static_cast<quint32>(qBlue(rgb)) << 16) |
                            (static_cast<quint32>(qGreen(rgb)) << 8) | static_cast<quint32>(qRed(rgb)));
}
