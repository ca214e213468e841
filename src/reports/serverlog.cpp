/*
 * Builds the SQL statements and labels behind the server log screen. ServerLogKeys lists the
 * filter choices in the order of the Key enum and of the columns table. ServerLogStatement uses
 * those positions to choose between the detail and summary views, binding the date span first and
 * then at most one filter value. StagedDocumentsStatement gives one row per DOP or SRL document
 * with its status and counts.
 */
#include "serverlog.h"

namespace tovak {

namespace {

// The positions must stay in step with ServerLogKeys and with the columns table in
// ServerLogStatement.
enum Key {
    All,
    TrnNumber,
    ReffNumber,
    OriNumber,
    Principal,
    ItemCode,
    Warehouse,
    Document,
    Transit
};

}  // namespace

QStringList ServerLogKeys()
{
    return {QStringLiteral("ALL"),           QStringLiteral("TRN NUMBER"),
            QStringLiteral("REFF NUMBER"),   QStringLiteral("ORI NUMBER"),
            QStringLiteral("PRINCIPAL"),     QStringLiteral("ITEM CODE"),
            QStringLiteral("WAREHOUSE"),     QStringLiteral("DOCUMENT"),
            QStringLiteral("TRANSIT NUMBER")};
}

Statement ServerLogStatement(const ServerLogQuery& q)
{
    Statement s;
    if (q.summary)
        s.sql = QStringLiteral(
            "SELECT * FROM v_wh_server_log_sum WHERE coalesce(trn_notes_code, "
            "'') <> 'VS' AND trn_date BETWEEN ? AND ?");
    else
        s.sql = QStringLiteral(
            "SELECT * FROM v_wh_server_log WHERE (coalesce(trn_notes_code, '') "
            "<> 'VS' OR trn_doc_code <> 'STL') AND (trn_date BETWEEN ? AND ?)");
    s.values = {q.from, q.to};
    // Indexed by Key; All and Transit have no single column, and neither reaches the lookup below.
    static const char* const columns[] = {nullptr,       "trn_no",         "trn_reff",
                                          "trn_ori",     "prd_princ_code", "trn_prd_code",
                                          "trn_wh_code", "trn_doc_code",   nullptr};
    // The summary view ignores Principal and ItemCode, so those keys add no condition there.
    const bool narrows = !(q.summary && (q.key == Principal || q.key == ItemCode));
    if (q.key == Transit) {
        // In parentheses: the span holds for the origin too.
        s.sql += QStringLiteral(" AND (trn_no = ? OR trn_ori = ?)");
        s.values << q.value << q.value;
    } else if (q.key > All && q.key < Transit && narrows) {
        s.sql += QStringLiteral(" AND ") + QLatin1String(columns[q.key]) + QStringLiteral(" = ?");
        s.values << q.value;
    }
    s.sql += q.summary ? QStringLiteral(" ORDER BY trn_doc_code, trn_no, trn_wh_code")
                       : QStringLiteral(" ORDER BY trn_no, trn_wh_code, trn_seq");
    return s;
}

// Codes 6 to 9 and any other number not listed give an empty name.
QString ServerLogSourceName(int source)
{
    switch (source) {
    case 0:
        return QStringLiteral("Principal");
    case 1:
        return QStringLiteral("Customer");
    case 2:
        return QStringLiteral("Oth. Wh");
    case 3:
        return QStringLiteral("Internal");
    case 4:
        return QStringLiteral("Write Off");
    case 5:
        return QStringLiteral("Sample");
    case 10:
        return QStringLiteral("Sales");
    default:
        return {};
    }
}

Statement StagedDocumentsStatement(StagedKind kind)
{
    // A DOP line whose product is not in the master is not counted, as the distribution
    // system counts them; an SRL counts every line.
    if (kind == StagedKind::Dop)
        return {QStringLiteral(
                    "SELECT trn_wh_code, trn_no, trn_date, trn_da_date, trn_reff, CASE WHEN "
                    "trn_cancel THEN 'CANCEL' WHEN trn_sld THEN 'OK' ELSE 'PENDING' END AS status, "
                    "count(DISTINCT trn_creg_code) AS tot_ro, count(DISTINCT trn_con) AS tot_con "
                    "FROM %1 a INNER JOIN mst_product b ON a.trn_prd_code = b.prd_code "
                    "GROUP BY trn_wh_code, trn_no, trn_date, trn_reff, trn_cancel, trn_sld, "
                    "trn_da_date ORDER BY trn_no")
                    .arg(StagedTable(kind)),
                {}};
    return {QStringLiteral(
                "SELECT trn_wh_code, trn_no, trn_date, trn_da_date, trn_reff, CASE WHEN trn_cancel "
                "THEN 'CANCEL' WHEN trn_srl THEN 'OK' ELSE 'PENDING' END AS status, count(DISTINCT "
                "trn_creg_code) AS tot_ro, count(DISTINCT trn_con) AS tot_con FROM %1 GROUP "
                "BY trn_wh_code, trn_no, trn_date, trn_reff, trn_cancel, trn_srl, trn_da_date "
                "ORDER BY trn_no")
                .arg(StagedTable(kind)),
            {}};
}

}  // namespace tovak
