/*
 * Loads shared libraries from the executable's folder and looks up their entry functions. The
 * result of the first attempt is kept per file name, while the symbol is resolved on each call, so
 * one module can serve several symbols.
 */
#include "common/Module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace {

struct TLoaded {
    QLibrary* Library = nullptr; // deliberately never deleted: unloading would pull code from under
                                 // the objects the module made
    QString Error;
};

} // namespace

void* ModuleEntry(const QString& fileName, const char* symbol, QString* error) {
    static QHash<QString, TLoaded> loaded;
    auto it = loaded.find(fileName);
    if (it == loaded.end()) {
        TLoaded l;
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
        if (!QFileInfo(path).isFile()) {
            l.Error = path;
        } else {
            auto* library = new QLibrary(path);
            if (library->load())
                l.Library = library;
            else {
                l.Error = library->errorString();
                delete library;
            }
        }
        // Failures are stored too: a file missing at the first call stays missing for this
        // process, with the same error text.
        it = loaded.insert(fileName, l);
    }
    void* entry = it->Library ? reinterpret_cast<void*>(it->Library->resolve(symbol)) : nullptr;
    // `error` is written only on failure: the file and symbol when the module loaded without that
    // entry, else the stored load error.
    if (!entry && error)
        *error =
            it->Library ? QStringLiteral("%1: %2").arg(fileName, QString::fromLatin1(symbol)) : it->Error;
    return entry;
}
