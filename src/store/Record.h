// One row of a table as the program holds it: the fields by name, text as cp1250 bytes cut to the
// column's width. Window-free and engine-free; the store's units fill and store it.
#pragma once

#include "Schema.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <string>
#include <utility>
#include <vector>

class TDM;
class TTable;

// One row of a table. Fields are named as in the table, letter case ignored; an unknown name throws
// EDBError. Text is the program's cp1250 bytes, cut to the column's width when stored.
class TRecord {
public:
    TRecord() = default;
    explicit TRecord(const TTableDef& def);

    const TTableDef* Def() const { return Def_; }
    qint64 RowId() const { return RowId_; }

    bool IsNull(const QString& field) const;
    int AsInteger(const QString& field) const; // 0 when null
    double AsFloat(const QString& field) const;
    std::string AsString(const QString& field) const; // cp1250
    QString AsText(const QString& field) const;       // the same as Unicode
    QDate AsDate(const QString& field) const;
    QTime AsTime(const QString& field) const;
    QDateTime AsDateTime(const QString& field) const;

    void SetInteger(const QString& field, int value);
    void SetFloat(const QString& field, double value);
    void SetString(const QString& field, const std::string& cp1250);
    void SetText(const QString& field, const QString& text);
    void SetDate(const QString& field, const QDate& value);
    void SetTime(const QString& field, const QTime& value);
    void SetDateTime(const QString& field, const QDateTime& value);

private:
    friend class TTable;
    friend class TDM;
    int Index(const QString& field) const;

    const TTableDef* Def_ = nullptr;
    std::vector<QVariant> Values_;
    qint64 RowId_ = 0;
};

using TFieldValues = std::vector<std::pair<QString, QVariant>>;
