/*
 * Keeps a row as variants, one for each field of the table definition and in the same order, so
 * one index serves both. The getters and setters go through Index, which throws before a value is
 * touched. No setter compares its type with the column's; ToDb converts by the column's type when
 * it is given the value.
 */
#include "Record.h"

#include "StoreErrors.h"
#include "common/Cp1250.h"
#include "common/TextUtils.h"

// Keeps a pointer to the definition, which must outlive the record; the Schema accessors return
// statics that do. The values start null.
TRecord::TRecord(const TTableDef& def) : Def_(&def), Values_(def.Fields.size()) {}

int TRecord::Index(const QString& field) const {
    // A default-constructed record has no definition, so any name gives -1 and throws instead of
    // indexing the empty values.
    const int i = Def_ ? Def_->FieldIndex(field) : -1;
    if (i < 0)
        throw EDBError("field " + field.toStdString() + " not found" +
                       (Def_ ? std::string(" in table ") + Def_->Name : std::string()));
    return i;
}

bool TRecord::IsNull(const QString& field) const {
    return Values_[Index(field)].isNull();
}
int TRecord::AsInteger(const QString& field) const {
    return int(Values_[Index(field)].toLongLong());
}
double TRecord::AsFloat(const QString& field) const {
    return Values_[Index(field)].toDouble();
}
QString TRecord::AsText(const QString& field) const {
    return Values_[Index(field)].toString();
}
std::string TRecord::AsString(const QString& field) const {
    // Text written by another program may hold characters the code page lacks: they read as "?".
    return cp1250::Encode(AsText(field));
}
QDate TRecord::AsDate(const QString& field) const {
    return Values_[Index(field)].toDate();
}
QTime TRecord::AsTime(const QString& field) const {
    return Values_[Index(field)].toTime();
}
QDateTime TRecord::AsDateTime(const QString& field) const {
    return Values_[Index(field)].toDateTime();
}
void TRecord::SetInteger(const QString& field, int value) {
    Values_[Index(field)] = QVariant(qlonglong(value));
}
void TRecord::SetFloat(const QString& field, double value) {
    Values_[Index(field)] = QVariant(value);
}
void TRecord::SetString(const QString& field, const std::string& cp1250) {
    SetText(field, cp1250::Decode(cp1250));
}
void TRecord::SetText(const QString& field, const QString& text) {
    // Size 0 means no limit. A student NAME (45) of 50 characters keeps its first 45.
    const int i = Index(field);
    // Widths count characters, as the engine's did: a cut never splits a surrogate pair.
    Values_[i] = Def_->Fields[i].Size > 0 ? LeftCharacters(text, Def_->Fields[i].Size) : text;
}
void TRecord::SetDate(const QString& field, const QDate& value) {
    Values_[Index(field)] = value;
}
void TRecord::SetTime(const QString& field, const QTime& value) {
    Values_[Index(field)] = value;
}
void TRecord::SetDateTime(const QString& field, const QDateTime& value) {
    Values_[Index(field)] = value;
}
