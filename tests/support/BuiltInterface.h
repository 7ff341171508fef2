// For widget and page tests: the interface archive the build made (pictures, layouts of the pages,
// the message table), its message table installed as the program's for as long as this lives. A
// test hands `Archive` to its pages through their context.
#pragma once

#include "common/translations.h"
#include "resources/ZLIBArchive.h"

#include <QString>

class TBuiltInterface {
public:
    // Opens `archive` (the built program folder's interface.zlb unless named) and installs its
    // message table; throws when the archive cannot be read.
    explicit TBuiltInterface(const QString& archive = QString()) {
        Archive.SetArchiveName(archive.isEmpty() ? qEnvironmentVariable("TYPORIA_PROGRAM_DIR") +
                                                       QStringLiteral("/interface.zlb")
                                                 : archive);
        Archive.Open();
        Messages.LoadFromStream(Archive.Extract("messages.txt"));
        Translations = &Messages;
    }
    ~TBuiltInterface() { Translations = nullptr; }
    TBuiltInterface(const TBuiltInterface&) = delete;
    TBuiltInterface& operator=(const TBuiltInterface&) = delete;

    TZLBArchive Archive;
    TTranslations Messages;
};
