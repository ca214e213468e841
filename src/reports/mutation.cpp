#include "mutation.h"

#include <QDir>
#include <QRegularExpression>

#include "data/database.h"
#include "inventory/trninv.h"
#include "reports/stockcard.h"

namespace tovak {

Mutation ReadMutation(const MutationQuery& q)
{
    Mutation m;
    auto stop = [&m](const Outcome& o) {
        m.outcome = o;
        m.rows.clear();
        return m;
    };
    if (!q.from.isValid() || !q.to.isValid())
        return stop(Outcome::refusedWith(QStringLiteral("Enter the first and the last day.")));
    if (q.to < q.from)
        return stop(
            Outcome::refusedWith(QStringLiteral("The last day %1 is before the first day %2.")
                                     .arg(q.to.toString(QStringLiteral("dd/MM/yyyy")),
                                          q.from.toString(QStringLiteral("dd/MM/yyyy")))));
    const PeriodOfDate week = PeriodOf(q.from);
    if (!week)
        return stop(week.outcome);
    auto sys = QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE sys_auth='P'"));
    if (!sys)
        return stop(DbFailure());
    if (!sys->next())
        return stop(Outcome::failed(QStringLiteral("The system settings row is missing.")));
    const PeriodOfDate current = PeriodOf(sys->value(0).toDate());
    if (!current)
        return stop(current.outcome);
    // An opening of a week not closed yet would print as 0.
    if (week->start > current->start)
        return stop(Outcome::refusedWith(
            QStringLiteral("Date is over an range active Calendar Operational")));
    m.week = *week;
    const std::optional<bool> opened = WeekOpeningKnown(*week);
    if (!opened)
        return stop(DbFailure());
    m.openingMissing = !*opened;

    auto rs = QueryRows(
        QStringLiteral(
            "SELECT x.wh, x.prd, coalesce(p.prd_princ_code, ''), coalesce(pr.princ_name, ''), "
            "coalesce(g.pgr_name, ''), coalesce(br.pbr_name, ''), coalesce(p.prd_name, ''), "
            "coalesce(p.prd_pack1, ''), coalesce(p.prd_pack2, ''), coalesce(p.prd_pack3, ''), "
            "coalesce(p.prd_ctn1, 0), coalesce(p.prd_ctn2, 0), x.b, x.i, x.o FROM (SELECT wh, prd, "
            "sum(b) AS b, sum(i) AS i, sum(o) AS o FROM (SELECT bal_wh_code AS wh, bal_prd_code AS "
            "prd, bal_qty AS b, 0 AS i, 0 AS o FROM ") +
            QLatin1String(kTblYearBalance) +
            QStringLiteral(
                " WHERE bal_year = ? AND bal_month = ? AND bal_week = ? AND (? = '' OR bal_wh_code "
                "= ?) UNION ALL SELECT trn_wh_code, trn_prd_code, CASE WHEN trn_date < ? THEN "
                "trn_small ELSE 0 END, CASE WHEN trn_date >= ? AND trn_type = 'IN' THEN trn_small "
                "ELSE 0 END, CASE WHEN trn_date >= ? AND trn_type = 'OUT' THEN trn_small ELSE 0 "
                "END "
                "FROM ") +
            QLatin1String(kTblTransaction) +
            QStringLiteral(
                " WHERE trn_date >= ? AND trn_date <= ? AND (? = '' OR trn_wh_code = ?)) u GROUP "
                "BY "
                "wh, prd) x LEFT JOIN mst_product p ON p.prd_code = x.prd LEFT JOIN mst_principal "
                "pr ON pr.princ_code = p.prd_princ_code LEFT JOIN mst_product_group g ON "
                "g.pgr_code "
                "= p.prd_pgr_code LEFT JOIN mst_product_brand br ON br.pbr_code = p.prd_pbr_code "
                "WHERE (? = '' OR p.prd_princ_code = ?) ORDER BY x.wh, 3, x.prd"),
        {week->year, week->month, week->week, q.warehouse, q.warehouse, q.from, q.from, q.from,
         week->start, q.to, q.warehouse, q.warehouse, q.principal, q.principal});
    if (!rs)
        return stop(DbFailure());
    m.rows.reserve(size_t(rs->size()));
    while (rs->next()) {
        MutationRow& r = m.rows.emplace_back();
        r.warehouse = rs->text(0);
        r.product = rs->text(1);
        r.principalCode = rs->text(2);
        r.principal = rs->text(3);
        r.group = rs->text(4);
        r.brand = rs->text(5);
        r.name = rs->text(6);
        for (int i = 0; i < 3; ++i)
            r.packs[i] = rs->text(7 + i);
        r.ctn1 = rs->number(10);
        r.ctn2 = rs->number(11);
        r.begin = rs->number(12);
        r.in = rs->number(13);
        r.out = rs->number(14);
        r.ending = r.begin + r.in + r.out;
    }
    m.outcome = Outcome::done();
    return m;
}

ReportData MutationReportData(const Mutation& m)
{
    ReportData data;
    data.fields = {"wh_code",   "prd_code", "prd_name", "prd_pack1",  "prd_pack2",
                   "prd_pack3", "prd_ctn1", "prd_ctn2", "princ_name", "pgr_name",
                   "pbr_name",  "qty_b",    "qty_i",    "qty_o",      "qty_e"};
    for (const MutationRow& r : m.rows)
        data.rows.push_back({r.warehouse, r.product, r.name, r.packs[0], r.packs[1], r.packs[2],
                             r.ctn1, r.ctn2, r.principal, r.group, r.brand, r.begin, r.in, r.out,
                             r.ending});
    return data;
}

Outcome MutationExportName(const QDate& from, const QDate& to, QString* name)
{
    auto rs =
        QueryRows(QStringLiteral("SELECT coalesce(company_id, '') FROM mst_company WHERE "
                                 "company_default LIMIT 1"));
    if (!rs)
        return DbFailure();
    if (!rs->next())
        return Outcome::refusedWith(
            QStringLiteral("There is no default company; set one in the "
                           "company master before exporting."));
    const QString id = rs->text(0).trimmed();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    if (!plain.match(id).hasMatch())
        return Outcome::refusedWith(
            QStringLiteral("The default company's ID \"%1\" cannot name a file: it takes letters, "
                           "digits, - and _ only.")
                .arg(id));
    *name = id + QStringLiteral("_Mutation_") + from.toString(QStringLiteral("yyyyMMdd")) +
            QLatin1Char('_') + to.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Mdb");
    return Outcome::done();
}

QList<JetColumn> MutationExportColumns()
{
    return {{QStringLiteral("wh_code"), JetType::Text, 20},
            {QStringLiteral("date_period1"), JetType::DateTime},
            {QStringLiteral("date_period2"), JetType::DateTime},
            {QStringLiteral("prd_code"), JetType::Text, 20},
            // The master keeps the contents as double precision.
            {QStringLiteral("prd_ctn1"), JetType::Double},
            {QStringLiteral("prd_ctn2"), JetType::Double},
            {QStringLiteral("qty_e"), JetType::Double},
            {QStringLiteral("depo"), JetType::Text, 20}};
}

MutationExport ExportMutation(const QDate& from, const QDate& to, const QString& folder)
{
    QString name;
    if (const Outcome o = MutationExportName(from, to, &name); !o)
        return {o};
    const Mutation m = ReadMutation({.from = from, .to = to});
    if (!m.outcome)
        return {m.outcome};
    if (m.openingMissing)
        return {Outcome::refusedWith(
            NoOpeningText(m.week) + QStringLiteral(": the mutation is exported once it has run."))};
    const QString id = name.section(QLatin1Char('_'), 0, 0);
    JetTable table;
    table.name = QStringLiteral("Mutation");
    table.columns = MutationExportColumns();
    table.rows.reserve(m.rows.size());
    for (const MutationRow& r : m.rows)
        table.rows.push_back({r.warehouse, from, to, r.product, r.ctn1, r.ctn2, r.ending, id});
    const QString path = QDir(folder).filePath(name);
    if (const Outcome o = WriteJetDatabase(path, {table}); !o)
        return {o};
    return {Outcome::done(), path, int(m.rows.size())};
}

}  // namespace tovak
