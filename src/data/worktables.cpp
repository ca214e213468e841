/*
 * Builds the SQL text of temporary working tables and fills a report's working table.
 * CreateTempTableText turns a name and a list of name–type pairs into one CREATE TEMP TABLE
 * statement, and ProductImportTableText gives it the fixed columns of the product import rows.
 * StageReportTable runs a report's select into a new temporary table and then stamps every row
 * with the period, the default company's name and its first address line, through a chain of
 * statements run one after another.
 */
#include "worktables.h"

namespace tovak {

// Name and types are pasted in as they are. For example, "t1" with {{"a", "integer"}, {"b",
// "text"}} gives "CREATE TEMP TABLE t1 (a integer, b text);", and an empty column list gives
// "CREATE TEMP TABLE t1 ();".
QString CreateTempTableText(const QString& name, const QList<WorkColumn>& columns)
{
    QStringList parts;
    for (const WorkColumn& c : columns)
        parts << c.name + QLatin1Char(' ') + c.type;
    return QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QString ProductImportTableText(const QString& name)
{
    // text.arg(20) gives "character varying(20)". Only prd_code is NOT NULL, so every other column
    // may be left null by an import row.
    const QString text = QStringLiteral("character varying(%1)");
    QList<WorkColumn> columns{{"prd_code", text.arg(20) + QStringLiteral(" NOT NULL")},
                              {"prd_name", text.arg(100)},
                              {"prd_princ_code", text.arg(20)},
                              {"prd_princ_name", text.arg(60)},
                              {"prd_princ_addr1", text.arg(100)},
                              {"prd_princ_addr2", text.arg(100)},
                              {"prd_princ_city", text.arg(50)},
                              {"prd_pgr_code", text.arg(20)},
                              // Names are as wide as the master columns they feed.
                              {"prd_pgr_name", text.arg(60)},
                              {"prd_pbr_code", text.arg(20)},
                              {"prd_pbr_name", text.arg(60)},
                              {"prd_buffer", "numeric"},
                              {"prd_barcode", text.arg(20)},
                              {"prd_pack1", text.arg(20)},
                              {"prd_pack2", text.arg(20)},
                              {"prd_pack3", text.arg(20)},
                              {"prd_ctn1", "numeric"},
                              {"prd_ctn2", "numeric"},
                              {"prd_weight", "numeric"},
                              {"prd_length", "numeric"},
                              {"prd_width", "numeric"},
                              {"prd_height", "numeric"},
                              {"prd_code_ori", text.arg(30)},
                              {"prd_status", "boolean DEFAULT true"},
                              {"ins_user", text.arg(20)},
                              {"ins_date", "timestamp(0)"},
                              {"ins_comp", text.arg(20)},
                              {"upd_trn_status", "boolean DEFAULT false"}};
    return CreateTempTableText(name, columns);
}

Outcome StageReportTable(const QString& name, const Statement& select, const QString& period)
{
    // When no company is marked default, both texts stay empty and the working table still gets
    // its columns, filled with empty texts.
    QString company;
    QString depot;
    auto rs =
        QueryRows(QStringLiteral("SELECT company_name, company_addr1 FROM mst_company "
                                 "WHERE company_default=true LIMIT 1"));
    if (!rs)
        return DbFailure();
    if (rs->next()) {
        company = rs->value(0).toString();
        depot = rs->value(1).toString();
    }
    // The order matters: the table exists only after the first step, the three columns only after
    // the ALTERs, and the UPDATE then fills them. The UPDATE has no WHERE, so every row gets the
    // same period, company and address.
    const QList<Statement> steps{
        {QStringLiteral("CREATE TEMP TABLE ") + name + QStringLiteral(" AS ") + select.sql,
         select.values},
        {QStringLiteral("ALTER TABLE ") + name +
             QStringLiteral(" ADD COLUMN dt_periode character varying(30);"),
         {}},
        {QStringLiteral("ALTER TABLE ") + name +
             QStringLiteral(" ADD COLUMN company character varying(100);"),
         {}},
        {QStringLiteral("ALTER TABLE ") + name +
             QStringLiteral(" ADD COLUMN depo character varying(100);"),
         {}},
        {QStringLiteral("UPDATE ") + name + QStringLiteral(" SET dt_periode=?, company=?, depo=?"),
         {period, company, depot}},
    };
    // The steps stop at the first failure and return its error. The steps before it are not undone
    // here.
    for (const Statement& s : steps) {
        const ExecResult r = RunSQL(s.sql, s.values);
        if (!r.ok)
            return Outcome::failed(r.error);
    }
    return Outcome::done();
}

}  // namespace tovak
