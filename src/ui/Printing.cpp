/*
 * Resolves the print module on the first call and keeps the outcome, so a failed load is not
 * retried.
 */
#include "ui/Printing.h"

#include "common/Module.h"

TPrinting* Printing(QString* error) {
    static QString failure;
    static TPrinting* const printing = [] {
        const auto entry = reinterpret_cast<TPrintModuleEntry>(
            ModuleEntry(QString::fromLatin1(kPrintModuleFile), kPrintModuleEntry, &failure));
        TPrinting* p = entry ? entry(TPrinting::kVersion) : nullptr;
        // The entry was found but returned nullptr for this version, so the file name becomes the
        // reason.
        if (entry && !p)
            failure = QString::fromLatin1(kPrintModuleFile);
        return p;
    }();
    if (!printing && error)
        *error = failure;
    return printing;
}
