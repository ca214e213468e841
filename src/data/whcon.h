#pragma once

#include <QString>
#include <QVariantList>

#include "data/database.h"
#include "shared/connectionsettings.h"

namespace tovak {

// The database session built on this computer's connection settings.
class cWH_Con : public ConnectionSettings {
public:
    // The server setting may carry ":port"; without it the driver's default port applies.
    ConnectionParams Params() const;
    // Opens the shared connection; failed with the server's message.
    Outcome ConnectDatabase();
    // Closes the connection, ignoring errors; always false.
    bool CloseDBLoc();
};

cWH_Con& gCon();

}  // namespace tovak
