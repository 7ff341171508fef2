// Fuzz target: any bytes as "messages.txt". Every key found in the table, and a few fixed ones,
// give a text, and formatting that text with arguments of any kind never misreads them.
#include "common/translations.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TTranslations table;
    table.LoadFromStream(bytes);
    QStringList keys = {QStringLiteral("MSG001"), QStringLiteral("LABEL001"), QStringLiteral("menu"),
                        QString()};
    // The keys of the first lines, as the program's own lookups would name them.
    size_t start = 0;
    for (int i = 0; i < 8 && start < bytes.size(); ++i) {
        const size_t end = bytes.find_first_of("\r\n", start);
        const std::string line =
            bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            keys << QString::fromLatin1(line.data(), qsizetype(eq));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const QString& key : keys) {
        const QString text = table.GetText(key);
        if (!key.isEmpty() && text.isEmpty())
            std::abort(); // a key never shows as nothing
        table.FormatText(key, {});
        table.FormatText(key, {42, QStringLiteral("tekst"), 2.5});
        table.FormatText(key, {QStringLiteral("tekst"), -7});
    }
    return 0;
}
