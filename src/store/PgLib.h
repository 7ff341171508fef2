// The few plain libpq calls the data module makes beside Qt's PostgreSQL driver. libpq (and through
// it TLS, Kerberos and LDAP) is loaded only when a server is used, so a classroom on a shared folder
// or on the program's own database never maps it.
#pragma once

#include <libpq-fe.h>

namespace PgLib {

// Whether libpq could be loaded (it is loaded on the first call of any function here).
bool Available();

// libpq's functions of the same names; without libpq a connection is never made: Status says
// CONNECTION_BAD, Ping PQPING_NO_ATTEMPT, TransactionStatus PQTRANS_UNKNOWN.
PGconn* ConnectdbParams(const char* const* keywords, const char* const* values, int expandDbname);
ConnStatusType Status(const PGconn* conn);
int ConnectionNeedsPassword(const PGconn* conn);
int ConnectionUsedPassword(const PGconn* conn);
void Finish(PGconn* conn);
PGPing PingParams(const char* const* keywords, const char* const* values, int expandDbname);
PGTransactionStatusType TransactionStatus(const PGconn* conn);

} // namespace PgLib
