#pragma once

#include <QDate>
#include <QString>

namespace tovak {

// The system settings row: business date, lock flag, valuation method, default tax and
// the database version.
class cSystem {
public:
    QDate Date_System;
    bool Lock_System = false;
    qint16 Inv_System = 0;
    qint16 Tax_Default = 0;
    QString TOVAK_Ver;

    // Reads the settings row; a missing row leaves the previous values. Always true.
    bool Rec_Get();
};

cSystem& gSystem();

// Reloads the settings and tells whether the database is locked, showing the lock
// message when it is.
bool IsDatabaseLocked();

}  // namespace tovak
