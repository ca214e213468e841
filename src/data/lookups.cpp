/*
 * Builds parameterized lookup statements for products and principals: the SQL text is fixed, and
 * every typed value travels in the Statement's value list.
 */
#include "lookups.h"

namespace tovak {

QString LikePrefix(const QString& typed)
{
    QString out;
    out.reserve(typed.size() + 2);
    for (QChar c : typed) {
        // '!' is the ESCAPE character the statements declare, so it, % and _ each get a '!' before
        // them: "50%_A" becomes "50!%!_A%".
        if (c == u'!' || c == u'%' || c == u'_')
            out.append(u'!');
        out.append(c);
    }
    out.append(u'%');
    return out;
}

Statement ProductItemLookup(const QString& typed, const QString& principal, ProductOrder order)
{
    Statement s;
    s.sql = QStringLiteral(
        "SELECT prd_code AS \"Code\", prd_name AS \"Name\" FROM mst_product "
        "WHERE prd_code LIKE ? ESCAPE '!'");
    // Values are appended in the order of the ? marks: the pattern first, then the principal when
    // one is given.
    s.values << LikePrefix(typed);
    if (!principal.isEmpty()) {
        s.sql += QStringLiteral(" AND prd_princ_code = ?");
        s.values << principal;
    }
    s.sql += order == ProductOrder::Code ? QStringLiteral(" ORDER BY prd_code")
                                         : QStringLiteral(" ORDER BY prd_princ_code, prd_code");
    return s;
}

Statement ProductLookup(const QString& typed)
{
    return {QStringLiteral("SELECT prd_code, prd_name, prd_princ_code FROM mst_product "
                           "WHERE prd_code LIKE ? ESCAPE '!' ORDER BY prd_code"),
            {LikePrefix(typed)}};
}

Statement StockProductLookup(const QString& warehouse, const QString& typed)
{
    return {QStringLiteral("SELECT bal_prd_code AS prd_code, prd_name, princ_code AS "
                           "prd_princ_code, bal_qty, prd_ctn1, prd_ctn2 FROM \"v_end_wh1\" a "
                           "WHERE bal_wh_code = ? AND bal_prd_code LIKE ? ESCAPE '!' AND "
                           "bal_qty > 0 ORDER BY princ_code, bal_prd_code"),
            {warehouse, LikePrefix(typed)}};
}

Statement PrincipalLookup()
{
    return {
        QStringLiteral("Select princ_code as \"Code\", princ_name as \"Name\" from mst_principal "
                       "order by princ_code"),
        {}};
}

}  // namespace tovak
