/*
 * Computes, per warehouse and product, the stock at the start of a span of days, what came in,
 * what went out and the ending. CheckMutationSpan validates the days and finds the calendar week
 * of the first day, whose opening snapshot the figures start from. ReadMutation fills
 * MutationStatement with placeholders, binds the values, and turns each result row into a
 * MutationRow through MutationRowAt. MutationReportData feeds those rows to a report.
 * ExportMutation names a file after the default company, reads every warehouse and principal, and
 * writes them as one Jet table.
 */
#include "mutation.h"

#include <QDir>
#include <QRegularExpression>

#include "data/database.h"
#include "inventory/trninv.h"
#include "reports/stockcard.h"

namespace tovak {

// Checks run in order: both days given, the last not before the first, the first day inside the
// calendar, and the system date inside it. week and openingMissing are written only when all of
// them pass.
Outcome CheckMutationSpan(const MutationQuery& q, PeriodKey* week, bool* openingMissing)
{
    if (!q.from.isValid() || !q.to.isValid())
        return Outcome::refusedWith(QStringLiteral("Enter the first and the last day."));
    if (q.to < q.from)
        return Outcome::refusedWith(QStringLiteral("The last day %1 is before the first day %2.")
                                        .arg(q.to.toString(QStringLiteral("dd/MM/yyyy")),
                                             q.from.toString(QStringLiteral("dd/MM/yyyy"))));
    const PeriodOfDate first = PeriodOf(q.from);
    if (!first)
        return first.outcome;
    // The system's current date is read from the setting_system row with sys_auth 'P'. A missing
    // row is a failure, not a refusal.
    auto sys = QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE sys_auth='P'"));
    if (!sys)
        return DbFailure();
    if (!sys->next())
        return Outcome::failed(QStringLiteral("The system settings row is missing."));
    const PeriodOfDate current = PeriodOf(sys->value(0).toDate());
    if (!current)
        return current.outcome;
    // An opening of a week not closed yet would print as 0.
    if (first->start > current->start)
        return Outcome::refusedWith(
            QStringLiteral("Date is over an range active Calendar Operational"));
    *week = *first;
    // An unanswered lookup counts as a database failure. A week without an opening is still
    // accepted and only flagged.
    const std::optional<bool> opened = WeekOpeningKnown(*first);
    if (!opened)
        return DbFailure();
    *openingMissing = !*opened;
    return Outcome::done();
}

QString MutationStatement(const QString& schema, const MutationTerms& t)
{
    // Schema "inv" prefixes every table with "inv."; an empty schema leaves the names unqualified.
    const QString in = schema.isEmpty() ? QString() : schema + QLatin1Char('.');
    // The union sums three kinds of rows per warehouse and product: the week's opening from the
    // year-balance table and the movements from the week's start to before the first day, which
    // both count as begin, and the movements from the first day to the last, which go to in or out
    // by trn_type. The principal filter tests the joined master, so with a principal given, a
    // product missing from the master drops out. %6, %7 and %11 occur more than once, so "?" terms
    // need one bound value per occurrence.
    return QStringLiteral(
               "SELECT x.wh, x.prd, coalesce(p.prd_princ_code, ''), coalesce(pr.princ_name, ''), "
               "coalesce(g.pgr_name, ''), coalesce(br.pbr_name, ''), coalesce(p.prd_name, ''), "
               "coalesce(p.prd_pack1, ''), coalesce(p.prd_pack2, ''), coalesce(p.prd_pack3, ''), "
               "coalesce(p.prd_ctn1, 0), coalesce(p.prd_ctn2, 0), x.b, x.i, x.o FROM (SELECT wh, "
               "prd, sum(b) AS b, sum(i) AS i, sum(o) AS o FROM (SELECT bal_wh_code AS wh, "
               "bal_prd_code AS prd, bal_qty AS b, 0 AS i, 0 AS o FROM %1%2 WHERE bal_year = %3 "
               "AND bal_month = %4 AND bal_week = %5 AND (%6 = '' OR bal_wh_code = %6) UNION ALL "
               "SELECT trn_wh_code, trn_prd_code, CASE WHEN trn_date < %7 THEN trn_small ELSE 0 "
               "END, CASE WHEN trn_date >= %7 AND trn_type = 'IN' THEN trn_small ELSE 0 END, CASE "
               "WHEN trn_date >= %7 AND trn_type = 'OUT' THEN trn_small ELSE 0 END FROM %1%8 "
               "WHERE trn_date >= %9 AND trn_date <= %10 AND (%6 = '' OR trn_wh_code = %6)) u "
               "GROUP BY wh, prd) x LEFT JOIN %1mst_product p ON p.prd_code = x.prd LEFT JOIN "
               "%1mst_principal pr ON pr.princ_code = p.prd_princ_code LEFT JOIN "
               "%1mst_product_group g ON g.pgr_code = p.prd_pgr_code LEFT JOIN "
               "%1mst_product_brand br ON br.pbr_code = p.prd_pbr_code WHERE (%11 = '' OR "
               "p.prd_princ_code = %11)")
        .arg(in, QLatin1String(kTblYearBalance), t.year, t.month, t.week, t.warehouse, t.from,
             QLatin1String(kTblTransaction), t.weekStart, t.to, t.principal);
}

// Reads the 15 columns in the order MutationStatement selects them, counted from first, so the
// statement's columns may follow others in a wider query.
MutationRow MutationRowAt(const RowSet& rs, int first)
{
    MutationRow r;
    r.warehouse = rs.text(first);
    r.product = rs.text(first + 1);
    r.principalCode = rs.text(first + 2);
    r.principal = rs.text(first + 3);
    r.group = rs.text(first + 4);
    r.brand = rs.text(first + 5);
    r.name = rs.text(first + 6);
    for (int i = 0; i < 3; ++i)
        r.packs[i] = rs.text(first + 7 + i);
    r.ctn1 = rs.number(first + 10);
    r.ctn2 = rs.number(first + 11);
    r.begin = rs.number(first + 12);
    r.in = rs.number(first + 13);
    r.out = rs.number(first + 14);
    // out is negative, so the ending is a plain sum: begin 100, in 20 and out −30 give 90.
    r.ending = r.begin + r.in + r.out;
    return r;
}

Mutation ReadMutation(const MutationQuery& q)
{
    Mutation m;
    if (const Outcome o = CheckMutationSpan(q, &m.week, &m.openingMissing); !o) {
        m.outcome = o;
        return m;
    }
    const QString bound = QStringLiteral("?");
    // Every term is "?". The result is ordered by warehouse, then by the third column (the
    // principal code), then by product.
    const QString sql =
        MutationStatement({}, {bound, bound, bound, bound, bound, bound, bound, bound}) +
        QStringLiteral(" ORDER BY x.wh, 3, x.prd");
    // The values in the order the statement uses its terms.
    const PeriodKey& w = m.week;
    // Fourteen values, one per placeholder in text order: year, month, week, the warehouse twice,
    // the first day three times, the week's start, the last day, the warehouse twice again, then
    // the principal twice.
    auto rs =
        QueryRows(sql, {w.year, w.month, w.week, q.warehouse, q.warehouse, q.from, q.from, q.from,
                        w.start, q.to, q.warehouse, q.warehouse, q.principal, q.principal});
    if (!rs) {
        m.outcome = DbFailure();
        return m;
    }
    m.rows.reserve(size_t(rs->size()));
    while (rs->next())
        m.rows.push_back(MutationRowAt(*rs, 0));
    m.outcome = Outcome::done();
    return m;
}

ReportData MutationReportData(const Mutation& m)
{
    ReportData data;
    // The field names and the value order of each row below must stay aligned. The principal code
    // is not among them.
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
    // The first company marked default supplies the ID. After trimming it must be 1 to 20 letters,
    // digits, - or _; ID DP01 gives "DP01_Mutation_<first yyyyMMdd>_<last yyyyMMdd>.Mdb".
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
    // Eight columns, with the text ones 20 characters long. Each export row lists its values in
    // this order.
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
    // The name is settled before the query runs, so a missing or unusable company ID is refused
    // without reading the mutation.
    if (const Outcome o = MutationExportName(from, to, &name); !o)
        return {o};
    // An empty warehouse and principal select every warehouse and every principal.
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
    // Returns the outcome, the file's full path and the number of rows written.
    return {Outcome::done(), path, int(m.rows.size())};
}

}  // namespace tovak
