#include "numbering.h"

#include "app/session.h"
#include "app/system.h"
#include "data/database.h"

namespace tovak {

namespace {

QString defaultCompanyId()
{
    auto rs = QueryRows(QStringLiteral(
        "SELECT company_id FROM mst_company WHERE company_default=true LIMIT 1"));
    if (!rs || !rs->next())
        return QStringLiteral("QRL");
    return rs->value(0).toString();
}

}  // namespace

QString cNumber::GenerateNumber(int code)
{
    Found = false;
    if (auto rs = OpenRowSet(QStringLiteral("Select code, seq_number, upd_date FROM "
                                            "setting_number WHERE code=? LIMIT 1"),
                             {code});
        rs && rs->next()) {
        Seq_Number = rs->value(1).toDouble() + 1;
        Time_Stamp = rs->value(2);
        Found = true;
    }
    cSystem& system = gSystem();
    system.Rec_Get();
    const QString year = QString::number(system.Date_System.year() % 100).rightJustified(2, u'0');
    // A number beyond seven digits keeps all of them.
    const QString seq = QString::number(static_cast<qlonglong>(Seq_Number)).rightJustified(7, u'0');
    return QLatin1Char('/') + defaultCompanyId() + QLatin1Char('/') + year + QLatin1Char('/') + seq;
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

bool ClaimNumber(int code, const cNumber& number)
{
    return ClaimNumber(code, number, QDateTime::currentDateTime());
}

bool ClaimNumber(int code, const cNumber& number, const QDateTime& now)
{
    if (!number.Found)
        return false;
    // Won only when this update raised the row to the forecast: a later look for the new
    // stamp cannot tell two claims of one computer within one second apart.
    const QVariant stamp =
        number.Time_Stamp.isNull() ? QVariant(QMetaType::fromType<QString>()) : number.Time_Stamp;
    auto rs = QueryRows(QStringLiteral("UPDATE setting_number SET seq_number=seq_number+1, "
                                       "upd_date=? WHERE code=? AND upd_date IS NOT DISTINCT "
                                       "FROM ? RETURNING seq_number"),
                        {ClaimStamp(now), code, stamp});
    return rs && rs->size() == 1 && rs->next() && rs->value(0).toDouble() == number.Seq_Number;
}

Outcome ResetNumberCounters()
{
    const ExecResult r = RunSQL(QStringLiteral("Update setting_number set seq_number=0"));
    return r.ok ? Outcome::done() : Outcome::failed(r.error);
}

}  // namespace tovak
