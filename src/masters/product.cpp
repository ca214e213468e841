/*
 * Maps a product between mst_product and cMasterProduct, checks package contents before a save,
 * and deletes a product only when nothing refers to it. table() names the stored columns and the
 * v_product_find view that rows are read from. readRow takes both the stored columns and the
 * view's joined names, while stage writes the stored columns alone. refusal hands Ctn1 and Ctn2 to
 * ProductContentRefusal. DeleteProduct tests and deletes in one statement and, only when no row
 * went, runs the same tests again to say which history holds the product.
 */
#include "product.h"

#include "data/formatting.h"
#include "data/tables.h"

namespace tovak {

const MasterTable& cMasterProduct::table() const
{
    // Built once on the first call and shared by every product. The key is prd_code, and finds go
    // through v_product_find, the view that adds the principal, group, brand and package names
    // readRow reads; lock_days sits after the audit columns.
    static const MasterTable t{
        TableLayout{QStringLiteral("mst_product"),
                    QList<FieldDef>{{QStringLiteral("prd_code"), FieldType::Text, 20},
                                    {QStringLiteral("prd_name"), FieldType::Text, 100},
                                    {QStringLiteral("prd_princ_code"), FieldType::Text, 20},
                                    {QStringLiteral("prd_pgr_code"), FieldType::Text, 20},
                                    {QStringLiteral("prd_pbr_code"), FieldType::Text, 20},
                                    {QStringLiteral("prd_buffer"), FieldType::Double, 0},
                                    {QStringLiteral("prd_barcode"), FieldType::Text, 20},
                                    {QStringLiteral("prd_pack1"), FieldType::Text, 20},
                                    {QStringLiteral("prd_pack2"), FieldType::Text, 20},
                                    {QStringLiteral("prd_pack3"), FieldType::Text, 20},
                                    {QStringLiteral("prd_ctn1"), FieldType::Double, 0},
                                    {QStringLiteral("prd_ctn2"), FieldType::Double, 0},
                                    {QStringLiteral("prd_weight"), FieldType::Double, 0},
                                    {QStringLiteral("prd_length"), FieldType::Double, 0},
                                    {QStringLiteral("prd_width"), FieldType::Double, 0},
                                    {QStringLiteral("prd_height"), FieldType::Double, 0},
                                    {QStringLiteral("prd_code_ori"), FieldType::Text, 30},
                                    {QStringLiteral("prd_status"), FieldType::Bool, 0},
                                    {QStringLiteral("upd_trn_status"), FieldType::Bool, 0}} +
                        TableLayout::auditFields() +
                        QList<FieldDef>{{QStringLiteral("lock_days"), FieldType::Int32, 0}}},
        QStringLiteral("prd_code"), QStringLiteral("Select *"), QStringLiteral("v_product_find")};
    return t;
}

int cMasterProduct::Rec_Get(const QString& condition, const QVariantList& values)
{
    // Every false from the base read becomes 3, whatever its cause; only true becomes 1.
    return MasterEntity::Rec_Get(condition, values) ? 1 : 3;
}

void cMasterProduct::readRow(const RowSet& row)
{
    auto number = [&row](const char* column) {
        return row.value(QLatin1String(column)).toDouble();
    };
    Code = TextOf(row, QStringLiteral("prd_code"));
    Name = TextOf(row, QStringLiteral("prd_name"));
    Princ_Code = TextOf(row, QStringLiteral("prd_princ_code"));
    Group_Code = TextOf(row, QStringLiteral("prd_pgr_code"));
    Brand_Code = TextOf(row, QStringLiteral("prd_pbr_code"));
    Buffer = number("prd_buffer");
    Barcode = TextOf(row, QStringLiteral("prd_barcode"));
    Pack1 = TextOf(row, QStringLiteral("prd_pack1"));
    Pack2 = TextOf(row, QStringLiteral("prd_pack2"));
    Pack3 = TextOf(row, QStringLiteral("prd_pack3"));
    Ctn1 = number("prd_ctn1");
    Ctn2 = number("prd_ctn2");
    Weight = number("prd_weight");
    Length = number("prd_length");
    Width = number("prd_width");
    Height = number("prd_height");
    Code_ORI = TextOf(row, QStringLiteral("prd_code_ori"));
    Aktive = row.value(QStringLiteral("prd_status")).toBool();
    UpdateTrn = row.value(QStringLiteral("upd_trn_status")).toBool();
    // Narrowed to qint16: a stored value outside -32768..32767 does not come back intact.
    Lock_Days = static_cast<qint16>(row.value(QStringLiteral("lock_days")).toInt());
    // These six come from the view's joins only; stage never writes them, so setting them changes
    // nothing stored.
    Princ_Name = TextOf(row, QStringLiteral("princ_name"));
    Group_Name = TextOf(row, QStringLiteral("pgr_name"));
    Brand_Name = TextOf(row, QStringLiteral("pbr_name"));
    Pack_Name1 = TextOf(row, QStringLiteral("pack_name_a"));
    Pack_Name2 = TextOf(row, QStringLiteral("pack_name_b"));
    Pack_Name3 = TextOf(row, QStringLiteral("pack_name_c"));
}

void cMasterProduct::stage(StagedRecord& r) const
{
    r.set(QStringLiteral("prd_code"), Code);
    r.set(QStringLiteral("prd_name"), Name);
    r.set(QStringLiteral("prd_princ_code"), Princ_Code);
    r.set(QStringLiteral("prd_pgr_code"), Group_Code);
    r.set(QStringLiteral("prd_pbr_code"), Brand_Code);
    r.set(QStringLiteral("prd_buffer"), Buffer);
    r.set(QStringLiteral("prd_barcode"), Barcode);
    r.set(QStringLiteral("prd_pack1"), Pack1);
    r.set(QStringLiteral("prd_pack2"), Pack2);
    r.set(QStringLiteral("prd_pack3"), Pack3);
    r.set(QStringLiteral("prd_ctn1"), Ctn1);
    r.set(QStringLiteral("prd_ctn2"), Ctn2);
    r.set(QStringLiteral("prd_weight"), Weight);
    r.set(QStringLiteral("prd_length"), Length);
    r.set(QStringLiteral("prd_width"), Width);
    r.set(QStringLiteral("prd_height"), Height);
    r.set(QStringLiteral("prd_code_ori"), Code_ORI);
    r.set(QStringLiteral("prd_status"), Aktive);
    r.set(QStringLiteral("upd_trn_status"), UpdateTrn);
    r.set(QStringLiteral("lock_days"), Lock_Days);
}

// Both contents must be above 0 and pass IsCountable; either failing gives the one message.
// Example: Ctn1 = 12, Ctn2 = 0 fails and returns the text; Ctn1 = 12, Ctn2 = 24 returns an empty
// string, meaning accepted.
QString ProductContentRefusal(double ctn1, double ctn2)
{
    if (ctn1 > 0 && ctn2 > 0 && IsCountable(ctn1) && IsCountable(ctn2))
        return {};
    return QStringLiteral("The contents of the packages must be numbers above 0.");
}

QString cMasterProduct::refusal() const
{
    return ProductContentRefusal(Ctn1, Ctn2);
}

Outcome DeleteProduct(const QString& code)
{
    // One kind of history row: its table, the column holding the product code, and the words used
    // in the refusal.
    struct History {
        const char* table;
        const char* column;  // the product's
        const char* what;
    };
    // The order here is the order of the columns in the follow-up SELECT, so the loop at the end
    // reads column i as histories[i]. Adding an entry also needs one more code in both value lists
    // below.
    static const History histories[] = {
        {kTblTransaction, "trn_prd_code", "stock movements"},
        {kTblBalance, "bal_prd_code", "stock balances"},
        {kTblYearBalance, "bal_prd_code", "period balances"},
        {kTblOpname, "trn_prd_code", "opname lines"},
    };
    // The test and the delete are one statement, so a line saved meanwhile keeps it.
    QString sql = QStringLiteral("DELETE FROM mst_product WHERE prd_code = ?");
    // Each EXISTS test is kept so the explaining query can reuse it in the same order.
    QStringList exists;
    for (const History& h : histories) {
        const QString test = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                                 .arg(QLatin1String(h.table), QLatin1String(h.column));
        // Ends as DELETE ... WHERE prd_code = ? followed by four AND NOT EXISTS tests, five
        // placeholders in all.
        sql += QStringLiteral(" AND NOT ") + test;
        exists << test;
    }
    // Five codes: one for prd_code and one per EXISTS test, in placeholder order.
    const ExecResult r = RunSQL(sql, {code, code, code, code, code});
    if (!r.ok)
        return Outcome::failed(r.error);
    if (r.rowsAffected > 0)
        return Outcome::done();
    // Nothing deleted: either there is no such product, or its history says why.
    auto rs = QueryRows(QStringLiteral("SELECT ") + exists.join(QStringLiteral(", ")),
                        {code, code, code, code});
    // No row back means the query itself failed; that is reported as a database failure, not a
    // refusal.
    if (!rs || !rs->next())
        return DbFailure();
    QStringList held;
    for (int i = 0; i < exists.size(); ++i)
        if (rs->value(i).toBool())
            held << QLatin1String(histories[i].what);
    // No history found: the product was not there, or its history is gone by now; with nothing
    // left to delete this counts as done.
    if (held.isEmpty())
        return Outcome::done();
    // Example: stock movements and stock balances both held give "The product P01 has stock
    // movements, stock balances and cannot be deleted."
    return Outcome::refusedWith(
        QStringLiteral("The product %1 has %2 and cannot be deleted. Mark it Not Active instead.")
            .arg(code, held.join(QStringLiteral(", "))));
}

}  // namespace tovak
