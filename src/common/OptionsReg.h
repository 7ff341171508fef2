// TPrgReg: the per-installation settings store, an INI file "typoria.ini" in the program folder
// with sections of text values. Every call reads (and a write rewrites) the file afresh; nothing
// is cached, so a value changed by another copy of the program is seen at once.
#pragma once

#include <QString>
#include <QtGui/qrgb.h>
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
    // The store of this installation: ProgramFolderPath("typoria.ini").
    TPrgReg();
    // A store over any file (tests, tools).
    explicit TPrgReg(QString fileName);

    const QString& FileName() const { return FileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal text; a "$" prefix marks hexadecimal. The default when missing or not a number.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Writes throw ESettingsError when the file cannot be saved.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Typed keys with their section and default (OptionKeys.h).
    bool Read(const TBoolKey& key) const;
    int Read(const TIntKey& key) const;
    QString Read(const TStringKey& key) const;
    void Write(const TBoolKey& key, bool value);
    void Write(const TIntKey& key, int value);
    void Write(const TStringKey& key, const QString& value);

private:
    QString FileName_;
};

// The program-wide store: created first at start-up, freed last.
extern TPrgReg* PrgReg;

// Parses the integer text of a setting the way the store does; false when it is not a number.
bool ParseSettingInteger(const QString& text, int& value);

// Colours are kept as 0x00BBGGRR integers.
QRgb BgrToRgb(int bgr);
int RgbToBgr(QRgb rgb);
