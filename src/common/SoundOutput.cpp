/*
 * Resolves the sound module's entry point once and keeps the answer, null included, in a
 * function-local static, so a failed load is neither retried nor warned about again.
 */
#include "common/SoundOutput.h"

#include "common/Module.h"

#include <QtGlobal>

TSoundOutput* SoundOutput() {
    static TSoundOutput* const output = [] {
        QString error;
        const auto entry = reinterpret_cast<TSoundModuleEntry>(
            ModuleEntry(QString::fromLatin1(kSoundModuleFile), kSoundModuleEntry, &error));
        TSoundOutput* out = entry ? entry(TSoundOutput::kVersion) : nullptr;
        if (!out)
            qWarning("typoria: no sound module, sounds stay silent (%s)", qPrintable(error));
        return out;
    }();
    return output;
}
