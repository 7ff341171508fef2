/*
 * Loads libpq at run time and forwards a handful of calls to it through a table of function
 * pointers. Each wrapper asks Api() for that table; the first request opens the library and looks
 * up the symbols, and later ones reuse the outcome. When the table is null, or a wrapper is given
 * a null connection, it returns a fixed failure value without calling libpq.
 */
#include "PgLib.h"

#include <dlfcn.h>

namespace PgLib {
namespace {

// decltype takes each pointer's type from libpq-fe.h, so a wrapper call is checked against the
// real signature without linking to the library.
struct TApi {
    decltype(&::PQconnectdbParams) ConnectdbParams = nullptr;
    decltype(&::PQstatus) Status = nullptr;
    decltype(&::PQconnectionNeedsPassword) ConnectionNeedsPassword = nullptr;
    decltype(&::PQconnectionUsedPassword) ConnectionUsedPassword = nullptr;
    decltype(&::PQfinish) Finish = nullptr;
    decltype(&::PQpingParams) PingParams = nullptr;
    decltype(&::PQtransactionStatus) TransactionStatus = nullptr;
};

template <typename F> bool Resolve(void* lib, const char* name, F& to) {
    to = reinterpret_cast<F>(dlsym(lib, name));
    return to != nullptr;
}

// Loaded once and kept: Qt's PostgreSQL driver maps the same library when it connects.
const TApi* Api() {
    // The static is initialised once, even with several threads calling. A failed load is
    // remembered too: api then stays null until the process ends.
    static const TApi* api = []() -> const TApi* {
        void* lib = dlopen(TYPORIA_LIBPQ_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static TApi a;
        // One missing symbol makes the whole table unusable, so the wrappers need to test only the
        // table and not each pointer.
        const bool all = Resolve(lib, "PQconnectdbParams", a.ConnectdbParams) &&
                         Resolve(lib, "PQstatus", a.Status) &&
                         Resolve(lib, "PQconnectionNeedsPassword", a.ConnectionNeedsPassword) &&
                         Resolve(lib, "PQconnectionUsedPassword", a.ConnectionUsedPassword) &&
                         Resolve(lib, "PQfinish", a.Finish) && Resolve(lib, "PQpingParams", a.PingParams) &&
                         Resolve(lib, "PQtransactionStatus", a.TransactionStatus);
        return all ? &a : nullptr;
    }();
    return api;
}

} // namespace

bool Available() {
    return Api() != nullptr;
}

PGconn* ConnectdbParams(const char* const* keywords, const char* const* values, int expandDbname) {
    const TApi* a = Api();
    return a ? a->ConnectdbParams(keywords, values, expandDbname) : nullptr;
}

ConnStatusType Status(const PGconn* conn) {
    const TApi* a = Api();
    return a && conn ? a->Status(conn) : CONNECTION_BAD;
}

int ConnectionNeedsPassword(const PGconn* conn) {
    const TApi* a = Api();
    return a && conn ? a->ConnectionNeedsPassword(conn) : 0;
}

int ConnectionUsedPassword(const PGconn* conn) {
    const TApi* a = Api();
    return a && conn ? a->ConnectionUsedPassword(conn) : 0;
}

void Finish(PGconn* conn) {
    // A null connection is ignored, so the result of a failed ConnectdbParams can be passed here.
    if (const TApi* a = Api(); a && conn)
        a->Finish(conn);
}

PGPing PingParams(const char* const* keywords, const char* const* values, int expandDbname) {
    const TApi* a = Api();
    return a ? a->PingParams(keywords, values, expandDbname) : PQPING_NO_ATTEMPT;
}

PGTransactionStatusType TransactionStatus(const PGconn* conn) {
    const TApi* a = Api();
    return a && conn ? a->TransactionStatus(conn) : PQTRANS_UNKNOWN;
}

} // namespace PgLib
