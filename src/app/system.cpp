/*
 * Keeps one shared copy of the system settings row: gSystem creates it on first call as a
 * function-local static, so every caller reads and changes the same object, which IsDatabaseLocked
 * reloads before answering.
 */
#include "system.h"

#include "app/messages.h"
#include "data/database.h"

namespace tovak {

cSystem& gSystem()
{
    static cSystem system;
    return system;
}

bool cSystem::Rec_Get()
{
    auto rs = OpenRowSet(QStringLiteral(
        "Select sys_date, sys_lock, sys_inventory,sys_def_tax,sys_ver, ins_user, ins_date, "
        "upd_user, upd_date FROM setting_system WHERE sys_auth='P' LIMIT 1"));
    // Only the first row with sys_auth 'P' is read; with no row set or no row, the fields keep
    // what they held and true is still returned.
    if (rs && rs->next()) {
        Date_System = rs->value(QStringLiteral("sys_date")).toDate();
        Lock_System = rs->value(QStringLiteral("sys_lock")).toBool();
        Inv_System = static_cast<qint16>(rs->value(QStringLiteral("sys_inventory")).toInt());
        Tax_Default = static_cast<qint16>(rs->value(QStringLiteral("sys_def_tax")).toInt());
        TOVAK_Ver = rs->value(QStringLiteral("sys_ver")).toString();
    }
    return true;
}

bool IsDatabaseLocked()
{
    cSystem& system = gSystem();
    system.Rec_Get();
    if (system.Lock_System)
        messages().show(kTitleWarning,
                        QStringLiteral(
                            "Connection database is locking by Administrator! Try again later"),
                        MsgIcon::Information);
    return system.Lock_System;
}

}  // namespace tovak
