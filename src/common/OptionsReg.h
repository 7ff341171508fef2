// TPrgReg: the per-installation settings store, an INI file "typoria.ini" with sections of text
// values, in the program folder or, for an installed program, in the user's configuration folder
// over the program folder's file as read-only defaults (ProgramFolder.h decides). Every call reads
// (and a write rewrites) the file afresh; nothing is cached, so a value changed by another copy of
// the program is seen at once. A write changes only the line of its key: every other byte of the
// file stays as it was.
#pragma once

#include <QString>
#include <QtGui/qrgb.h>
#include <functional>
#include <stdexcept>

struct TBoolKey;
struct TIntKey;
struct TStringKey;

class ESettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPrgReg {
public:
    // A settings file longer than this is not read at all: defaults apply.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // Trouble with the file (too large, not readable, not saved) is told once per kind and store,
    // as a message from the message table. Until a notifier is set the first of each kind waits
    // and is handed over when it is.
    using TNotifier = std::function<void(const QString& message)>;
    void SetNotifier(TNotifier notifier);

    // The store of this installation: SettingsFileName() over SettingsDefaultsFileName().
    TPrgReg();
    // A store over any file (tests, tools). A key missing from it is read from `defaultsFileName`
    // (when given), which is never written.
    explicit TPrgReg(QString fileName, QString defaultsFileName = QString());

    const QString& FileName() const { return FileName_; }
    const QString& DefaultsFileName() const { return DefaultsFileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal text; a "$" prefix marks hexadecimal. The default when missing or not a number.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // A write that cannot be saved returns false and is told through the notifier once per
    // run; the program goes on with the file as it was. A file that exists but could not be
    // read (too large, not a regular file) is never overwritten.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    // Typed keys with their section and default (OptionKeys.h); a number outside the key's
    // range reads as the default.
    bool Read(const TBoolKey& key) const;
    int Read(const TIntKey& key) const;
    QString Read(const TStringKey& key) const;
    bool Write(const TBoolKey& key, bool value);
    bool Write(const TIntKey& key, int value);
    bool Write(const TStringKey& key, const QString& value);

    // A page that writes at the user's request says so itself when the store has told its
    // unsaved-file message already (it is told once per run): the message for that.
    bool UnsavedTold() const { return Reported_[NotSaved]; }
    QString UnsavedMessage() const { return Message(NotSaved, FileName_, QString()); }

private:
    enum TProblem { TooLarge, NotRead, NotSaved, Outside, ProblemCount };
    struct TFile;
    bool Load(const QString& fileName, TFile& file) const;
    static void TranscodeToUtf8(TFile& file);
    static QByteArray Join(const TFile& file);
    void Report(TProblem problem, const QString& fileName, const QString& detail) const;
    static QString Message(TProblem problem, const QString& fileName, const QString& detail);

    QString FileName_;
    QString DefaultsFileName_;
    TNotifier Notifier_;
    // Told (or waiting to be told) once per kind; mutable because reads report too.
    mutable bool Reported_[ProblemCount] = {};
    mutable bool Waiting_[ProblemCount] = {};
    mutable QString PendingFile_[ProblemCount]; // the file and technical detail of a waiting problem
    mutable QString Pending_[ProblemCount];
};

// The program-wide store: created first at start-up, freed last.
extern TPrgReg* PrgReg;

// Parses the integer text of a setting the way the store does; false when it is not a number.
bool ParseSettingInteger(const QString& text, int& value);

// Colours are kept as 0x00BBGGRR integers.
QRgb BgrToRgb(int bgr);
int RgbToBgr(QRgb rgb);
