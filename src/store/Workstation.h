// Who this workstation is, as the session rows store it and the messages name it.
#pragma once

#include <QString>

// The workstation's network name and the account's user name.
QString WorkstationName();
QString AccountUserName();
