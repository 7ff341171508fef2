// The data module's operations for the students window: listing, choosing, adding and deleting
// students on the student cursor.
#include "DataModule.h"
#include "StoreInternal.h"

namespace {

const QString kStudent = QStringLiteral("ID_STUDENT");
const QString kGroup = QStringLiteral("ID_GROUP");

TStudentKey KeyOf(const TRecord& r) {
    return {r.AsInteger(kStudent), r.AsInteger(kGroup)};
}

bool Same(const TStudentKey& a, const TStudentKey& b) {
    return a.Student == b.Student && a.Group == b.Group;
}

} // namespace

std::vector<TStudentEntry> TDM::ListStudents(int* current) {
    std::optional<TStudentKey> before;
    if (!TbStudent.IsEmpty())
        before = KeyOf(TbStudent.Current());
    // The names only, in the cursor's order, read once: the cursor itself stays on its one row
    // (a classroom may hold a hundred thousand students; their records are not needed here).
    TFieldValues range;
    std::vector<TStudentEntry> out;
    int selected = -1;
    if (TbStudent.RangeValues(range)) {
        const TTableDef& def = Schema::Student();
        QString sql = QStringLiteral("SELECT \"ID_STUDENT\", \"ID_GROUP\", \"NAME\" FROM \"student\"");
        std::vector<QVariant> values;
        QStringList conds;
        for (const auto& [name, value] : range) {
            conds << Schema::Quote(def.Fields[size_t(def.FieldIndex(name))].Name) + QStringLiteral(" = ?");
            values.push_back(value);
        }
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" ORDER BY \"ID_GROUP\", \"ID_STUDENT\", ") + Dialect_->RowId(def);
        EnsureOpen();
        std::optional<QSqlQuery> direct;
        QSqlQuery& q = Run(sql, values, direct);
        while (q.next()) {
            const TStudentKey key{q.value(0).toInt(), q.value(1).toInt()};
            if (before && Same(key, *before))
                selected = int(out.size());
            out.push_back({key, q.value(2).toString()});
        }
        const QSqlError e = q.lastError();
        q.finish();
        if (e.isValid())
            Fail(e);
    }
    if (selected < 0 && !out.empty())
        selected = 0;
    // The cursor goes back to the row it stood on (or the first one).
    if (selected >= 0 && !(before && Same(out[size_t(selected)].Key, *before)))
        SelectStudent(out[size_t(selected)].Key);
    if (current)
        *current = selected;
    return out;
}

bool TDM::SelectStudent(const TStudentKey& key) {
    return TbStudent.Locate({{kStudent, key.Student}, {kGroup, key.Group}});
}

int TDM::NewStudentGroup() {
    if (DBLocal)
        return -1;
    bool ok = false;
    int group = ReadConfig(QStringLiteral("id_group"), QStringLiteral("-2")).trimmed().toInt(&ok);
    if (!ok)
        group = -2;
    if (group != -2 && !TbGroup.Locate({{kGroup, group}}))
        group = -2;
    return group;
}

TStudentKey TDM::AddStudent(const QString& name, const QString& sex, int group) {
    // In a shared database the student cursor shows one group: the new row joins it through the
    // cursor's link, so the group cursor stands on that group first.
    if (!DBLocal && !TbGroup.Locate({{kGroup, group}}))
        throw EDBError("group " + std::to_string(group) + " not found");
    TTransactionGuard tx(*this);
    TRecord rec = TbStudent.NewRecord();
    rec.SetText(QStringLiteral("SEX"), sex);
    rec.SetText(QStringLiteral("NAME"), name);
    rec.SetInteger(QStringLiteral("COURSE"), -1);
    if (DBLocal)
        rec.SetInteger(kGroup, -1);
    const TStudentKey added = KeyOf(TbStudent.Append(rec));
    tx.Commit();
    return added;
}

bool TDM::DeleteStudent(const TStudentKey& key) {
    // Found by its key: a position in a list filled earlier could name another student by now.
    if (!SelectStudent(key))
        return false;
    TbStudent.Delete();
    return true;
}

std::optional<TStudentRow> TDM::CurrentStudent() {
    if (!TbStudent.Active() || TbStudent.IsEmpty())
        return std::nullopt;
    const TRecord& r = TbStudent.Current();
    return TStudentRow{r.AsInteger(kStudent), r.AsInteger(kGroup), r.AsText(QStringLiteral("NAME")),
                       r.IsNull(QStringLiteral("COURSE")) ? -1 : r.AsInteger(QStringLiteral("COURSE")),
                       r.AsText(QStringLiteral("SEX"))};
}
