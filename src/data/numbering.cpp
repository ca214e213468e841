#include "numbering.h"

#include "data/database.h"
#include "data/period.h"
#include "data/system.h"
#include "shared/session.h"

namespace tovak {

namespace {

// The depot code of the default company, "QRL" without one; false when the read failed.
bool defaultCompanyId(QString* id)
{
    auto rs = QueryRows(
        QStringLiteral("SELECT company_id FROM mst_company WHERE company_default=true LIMIT 1"));
    if (!rs)
        return false;
    *id = rs->next() ? rs->value(0).toString() : QStringLiteral("QRL");
    return true;
}

}  // namespace

QString FormatNumber(const QString& depotCode, int periodYear, double sequence)
{
    const QString year = QString::number(periodYear % 100).rightJustified(2, u'0');
    // A number beyond seven digits keeps all of them.
    const QString seq = QString::number(static_cast<qlonglong>(sequence)).rightJustified(7, u'0');
    return QLatin1Char('/') + depotCode + QLatin1Char('/') + year + QLatin1Char('/') + seq;
}

QString cNumber::GenerateNumber(int code)
{
    Found = false;
    // Only a forecast for the screen: the save claims the number and reports its failures.
    if (auto rs = QueryRows(QStringLiteral("Select code, seq_number, upd_date FROM "
                                           "setting_number WHERE code=? LIMIT 1"),
                            {code});
        rs && rs->next()) {
        Seq_Number = rs->value(1).toDouble() + 1;
        Time_Stamp = rs->value(2);
        Found = true;
    }
    cSystem& system = gSystem();
    system.Rec_Get();
    // Outside the calendar no line can be saved; the forecast still shows the date's year.
    const PeriodOfDate period = PeriodOf(system.Date_System);
    QString depot = QStringLiteral("QRL");
    defaultCompanyId(&depot);
    return FormatNumber(depot, period ? period->year : system.Date_System.year(), Seq_Number);
}

cNumber& gNumber()
{
    static cNumber number;
    return number;
}

QString ClaimStamp(const QDateTime& now)
{
    return now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char('-') + ComputerName();
}

ClaimedNumber ClaimNumber(int code, const QString& prefix, int periodYear, const QDateTime& now)
{
    // The depot code comes with the claim: the counter is held from here to the commit.
    auto rs = QueryRows(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1, "
                                       "upd_date=? WHERE code=? RETURNING seq_number, (SELECT "
                                       "company_id FROM mst_company WHERE company_default=true "
                                       "LIMIT 1)"),
                        {ClaimStamp(now), code});
    if (!rs)
        return {DbFailure(), {}};
    if (!rs->next())
        return {Outcome::failed(QStringLiteral("The document counter %1 is missing from "
                                               "setting_number; run 'tovakctl db upgrade'.")
                                    .arg(code)),
                {}};
    const QString depot = rs->value(1).isNull() ? QStringLiteral("QRL") : rs->text(1);
    return {Outcome::done(), prefix + FormatNumber(depot, periodYear, rs->number(0))};
}

Outcome ResetNumberCounters()
{
    const ExecResult r = RunSQL(QStringLiteral("Update setting_number set seq_number=0"));
    return r.ok ? Outcome::done() : Outcome::failed(r.error);
}

}  // namespace tovak
