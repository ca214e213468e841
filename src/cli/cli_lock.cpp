#include "app/system.h"
#include "cli.h"

namespace tovak::cli {

int lockCommand(const QStringList& args)
{
    const QString sub = args.value(1);
    if (sub != QLatin1String("on") && sub != QLatin1String("off") &&
        sub != QLatin1String("status")) {
        err(QStringLiteral("usage: tovakctl lock on|off|status [connection options]"));
        return kUsage;
    }
    return connectedCommand(args.mid(1), [&sub] {
        cSystem& system = gSystem();
        system.Rec_Get();
        if (!system.Date_System.isValid()) {
            err(QStringLiteral("this database has no system settings row"));
            return kFailed;
        }
        if (sub != QLatin1String("status")) {
            system.Lock_System = sub == QLatin1String("on");
            if (!system.Rec_Save())
                return kFailed;
        }
        out(system.Lock_System ? QStringLiteral("locked") : QStringLiteral("unlocked"));
        return kDone;
    });
}

}  // namespace tovak::cli
