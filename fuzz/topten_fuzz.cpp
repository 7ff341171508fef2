// Fuzz target: any bytes as a top-list row fetched from a score table (a shared database may hold
// what another program wrote). The first byte chooses how the score was stored (text, a 64-bit
// integer, a real or null), the next eight hold a number, the rest is the name as UTF-8 text.
// The row's name is the stored one cut to the student table's width and written in the code page,
// a character a byte, so it shows as a name no longer than any student's; a score stored as an
// integer of the int range (or as such a number in text) shows as it is, one beyond that range
// leaves its row out, and any other stays defined behaviour.
#include "common/Cp1250.h"
#include "common/TextUtils.h"
#include "store/DataModule.h"
#include "store/Schema.h"

#include <QVariant>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9)
        return 0;
    int64_t number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data + 9), qsizetype(size - 9));
    QVariant score;
    bool expectExact = false;
    switch (data[0] % 5) {
    case 0:
        score = QVariant(qlonglong(number));
        expectExact = number >= INT_MIN && number <= INT_MAX;
        break;
    case 1: {
        double real = 0;
        std::memcpy(&real, &number, sizeof real);
        score = QVariant(real);
        break;
    }
    case 2:
        score = QVariant(QString::number(number));
        expectExact = number >= INT_MIN && number <= INT_MAX;
        break;
    case 3:
        score = QVariant(name); // a score column holding any text
        break;
    default:
        score = QVariant(); // NULL
        break;
    }
    const std::optional<TScoreRow> shown = ScoreRowFrom(QVariant(name), score);
    const bool integer = data[0] % 5 == 0 || data[0] % 5 == 2;
    if (integer && (number < INT_MIN || number > INT_MAX) == shown.has_value())
        std::abort(); // an integer beyond the int range, and only such a one, leaves its row out
    if (data[0] % 5 == 4 && !shown)
        std::abort(); // no score is a row of 0
    if (!shown)
        return 0;
    const TScoreRow& row = *shown;

    const TTableDef& students = Schema::Student();
    const int width = students.Fields[size_t(students.FieldIndex(QStringLiteral("NAME")))].Size;
    if (width <= 0 || qsizetype(row.Name.size()) > width)
        std::abort();
    if (row.Name != cp1250::Encode(LeftCharacters(name, width)))
        std::abort();
    if (cp1250::Decode(row.Name).size() != qsizetype(row.Name.size()))
        std::abort();
    if (expectExact && row.Score != int(number))
        std::abort();
    if (data[0] % 5 == 4 && row.Score != 0)
        std::abort(); // no score is none
    return 0;
}
