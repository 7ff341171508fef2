// Shared modules beside the executable: the parts only some pages need (charts, printing, sound)
// are loaded on their first use, so a lesson never maps Qt Charts, Print Support or libpulse.
#pragma once

#include <QString>

// Marks a module's entry function as the one symbol the module exports.
#define TYPORIA_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// The entry `symbol` of the module file `fileName` in the executable's own folder, or nullptr when
// the file is missing or cannot be loaded (`error`, if given, then says why). A module is loaded
// once and never unloaded: the objects it makes live as long as the program. Only the executable's
// folder is looked in, never the current folder or a search path.
void* ModuleEntry(const QString& fileName, const char* symbol, QString* error = nullptr);
