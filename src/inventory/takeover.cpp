/*
 * Takes the pending lines of a DOP or SRL document over into a stock document, and answers the
 * screens' questions about those lines. TakeOverStaged builds an SLD (out) or SRD (in) header with
 * the vehicle as the other warehouse. It then hands the stock save a line source that deletes the
 * pending rows, checks their products and numbers the lines. When nothing is pending,
 * CheckStagedDocument and the take-over both explain why through nothingPending, so the screen and
 * the save refuse with the same text. The staged table and its settled flag are chosen by kind in
 * every query.
 */
#include "takeover.h"

#include <QHash>

#include <map>

#include "data/database.h"
#include "data/formatting.h"
#include "data/tables.h"

namespace tovak {

namespace {

// The flag of a document taken over in full elsewhere: settled (DOP) or returned (SRL).
QString settledColumn(StagedKind kind)
{
    // A DOP taken over in full is marked in trn_sld and an SRL in trn_srl; pending rows are those
    // with this flag false and not cancelled.
    return kind == StagedKind::Dop ? QStringLiteral("trn_sld") : QStringLiteral("trn_srl");
}

// Why nothing was pending: the document is missing, of another warehouse, cancelled,
// settled, or lacks the product.
Outcome nothingPending(const TakeOverRequest& r)
{
    // The checks run in order, so the first reason that holds is the one reported: no number, no
    // rows at all, another warehouse, cancelled, settled, then the missing product.
    const QString name = StagedName(r.kind);
    if (r.number.isEmpty())
        return Outcome::refusedWith(QStringLiteral("Enter the %1 number.").arg(name));
    // One row per warehouse holding the number. Ordering by trn_wh_code = ? DESC puts the
    // requested warehouse first, so the first row names another warehouse only when the requested
    // one has no rows. bool_or is true when any line of that warehouse is cancelled or settled.
    auto rs =
        QueryRows(QStringLiteral("SELECT trn_wh_code, bool_or(trn_cancel), bool_or(") +
                      settledColumn(r.kind) + QStringLiteral(") FROM ") + StagedTable(r.kind) +
                      QStringLiteral(" WHERE trn_no = ? GROUP BY trn_wh_code ORDER BY "
                                     "trn_wh_code = ? DESC"),
                  {r.number, r.warehouse});
    if (!rs)
        return DbFailure();
    if (!rs->next())
        return Outcome::refusedWith(
            QStringLiteral("%1 %2 has no pending lines.").arg(name, r.number));
    if (rs->value(0).toString() != r.warehouse)
        return Outcome::refusedWith(QStringLiteral("%1 %2 is for warehouse %3, not %4.")
                                        .arg(name, r.number, rs->value(0).toString(), r.warehouse));
    if (rs->value(1).toBool())
        return Outcome::refusedWith(QStringLiteral("%1 %2 is cancelled.").arg(name, r.number));
    if (rs->value(2).toBool())
        return Outcome::refusedWith(
            QStringLiteral("%1 %2 is settled already.").arg(name, r.number));
    // With no product asked for, and the warehouse's lines neither cancelled nor settled, nothing
    // more specific can be said.
    if (r.product.isEmpty())
        return Outcome::refusedWith(
            QStringLiteral("%1 %2 has no pending lines.").arg(name, r.number));
    return Outcome::refusedWith(
        QStringLiteral("Product %1 is not pending on %2 %3.").arg(r.product, name, r.number));
}

}  // namespace

Outcome CheckStagedDocument(StagedKind kind, const QString& number, const QString& warehouse)
{
    // A probe for a single pending line of the number on this warehouse; LIMIT 1 stops at the
    // first match.
    auto rs = QueryRows(QStringLiteral("SELECT 1 FROM ") + StagedTable(kind) +
                            QStringLiteral(" WHERE trn_no = ? AND trn_wh_code = ? AND NOT "
                                           "trn_cancel AND NOT ") +
                            settledColumn(kind) + QStringLiteral(" LIMIT 1"),
                        {number, warehouse});
    if (!rs)
        return DbFailure();
    if (rs->next())
        return Outcome::done();
    // No product is set, so a document that is open but has nothing pending is reported as having
    // no pending lines.
    TakeOverRequest r;
    r.kind = kind;
    r.number = number;
    r.warehouse = warehouse;
    return nothingPending(r);
}

Outcome ReadStagedProducts(StagedKind kind, const QString& number, const QString& warehouse,
                           std::vector<StagedProduct>* products)
{
    // The masters and the stock are left joined: a product missing from the master keeps
    // its row, and no table is made per refresh.
    auto rs = QueryRows(
        QStringLiteral("SELECT a.trn_prd_code, coalesce(p.prd_name, ''), coalesce(p.prd_ctn1, 1), "
                       "coalesce(p.prd_ctn2, 1), sum(a.trn_small), coalesce(b.bal_qty, 0), "
                       "p.prd_code IS NOT NULL FROM ") +
            StagedTable(kind) +
            QStringLiteral(" a LEFT JOIN mst_product p ON p.prd_code = a.trn_prd_code LEFT JOIN ") +
            QLatin1String(kTblBalance) +
            QStringLiteral(" b ON b.bal_wh_code = a.trn_wh_code AND b.bal_prd_code = "
                           "a.trn_prd_code WHERE a.trn_no = ? AND a.trn_wh_code = ? AND NOT "
                           "a.trn_cancel AND NOT a.") +
            settledColumn(kind) +
            QStringLiteral(" GROUP BY a.trn_prd_code, p.prd_code, p.prd_name, p.prd_ctn1, "
                           "p.prd_ctn2, b.bal_qty ORDER BY a.trn_prd_code"),
        {number, warehouse});
    if (!rs)
        return DbFailure();
    // Cleared only after the query succeeded, so a failed read leaves the caller's rows as they
    // were. A product missing from the master reads as an empty name with contents 1 and inMaster
    // false. A warehouse without a balance row reads 0 on hand.
    products->clear();
    while (rs->next())
        products->push_back({rs->value(0).toString(), rs->value(1).toString(),
                             rs->value(2).toDouble(), rs->value(3).toDouble(),
                             rs->value(4).toDouble(), rs->value(5).toDouble(),
                             rs->value(6).toBool()});
    return Outcome::done();
}

Outcome DropStagedProduct(StagedKind kind, const QString& number, const QString& warehouse,
                          const QString& product)
{
    // Removes every line of the product on that number and warehouse, cancelled or settled ones
    // included, since the filter names neither flag; no stock line is written.
    const ExecResult r = RunSQL(QStringLiteral("DELETE FROM ") + StagedTable(kind) +
                                    QStringLiteral(" WHERE trn_no = ? AND trn_wh_code = ? AND "
                                                   "trn_prd_code = ?"),
                                {number, warehouse, product});
    return r.ok ? Outcome::done() : Outcome::failed(r.error);
}

QString StagedDocCode(StagedKind kind)
{
    return kind == StagedKind::Dop ? QStringLiteral("SLD") : QStringLiteral("SRD");
}

QString StagedTable(StagedKind kind)
{
    return QLatin1String(kind == StagedKind::Dop ? kTblPendingDop : kTblPendingSrl);
}

Outcome CheckTakeOverQuantity(StagedKind kind, const StockProduct& product, int packageLevel,
                              double qty, double staged)
{
    double typed = 0;
    // SmallestUnits turns the typed quantity in the chosen package into smallest units; its
    // refusal (bad level, quantity not whole or not above 0) is passed on unchanged.
    if (const Outcome o = SmallestUnits(product, packageLevel, qty, &typed); !o)
        return o;
    // An exact comparison: the product is taken over whole, so a typed quantity below or above the
    // staged sum is refused, with both shown as packs by the product's contents.
    if (typed != staged)
        return Outcome::refusedWith(
            QStringLiteral("The quantity %1 is not the %2 quantity %3 of product %4.")
                .arg(FormatPack(typed, product.ctn1, product.ctn2), StagedName(kind),
                     FormatPack(staged, product.ctn1, product.ctn2), product.code));
    return Outcome::done();
}

QString StagedName(StagedKind kind)
{
    return kind == StagedKind::Dop ? QStringLiteral("DOP") : QStringLiteral("SRL");
}

TakeOver TakeOverStaged(const TakeOverRequest& r)
{
    // The save checks this header like any other stock document: a DOP leaves the warehouse into
    // the vehicle (OUT, SLD), an SRL comes in from it (IN, SRD), and the staged number becomes
    // ori.
    StockHeader h;
    h.docCode = StagedDocCode(r.kind);
    h.warehouse = r.warehouse;
    h.type = r.kind == StagedKind::Dop ? QStringLiteral("OUT") : QStringLiteral("IN");
    h.source = StockSource::OtherWarehouse;
    h.code = r.vehicle;
    h.deliveryDate = r.deliveryDate;
    h.reff = r.reff;
    h.ori = r.number;
    h.truckNo = QStringLiteral("IMPORT");
    // Set only once the source has built its lines, and reported only if the save succeeds.
    int written = 0;

    // SaveStockDocumentFrom runs this source, and the pending rows are deleted in the save's
    // transaction, so a refusal returned from here leaves them in place.
    const LineSource source = [&](QList<StockLine>* lines) -> Outcome {
        // Removed first: a second computer taking the same lines waits here, then finds
        // them gone.
        QString sql = QStringLiteral("DELETE FROM ") + StagedTable(r.kind) +
                      QStringLiteral(
                          " WHERE trn_no = ? AND trn_wh_code = ? AND NOT trn_cancel AND "
                          "NOT ") +
                      settledColumn(r.kind);
        QVariantList values{r.number, r.warehouse};
        // With a product asked for, only its rows are removed, so the map ends up holding just
        // that code.
        if (!r.product.isEmpty()) {
            sql += QStringLiteral(" AND trn_prd_code = ?");
            values << r.product;
        }
        sql += QStringLiteral(" RETURNING trn_prd_code, trn_small");
        std::map<QString, double> pending;  // by product, in code order
        // An import of the same document that ran meanwhile replaced the lines this
        // statement waited for; the second look sees the lines it loaded.
        for (int look = 0; look < 2 && pending.empty(); ++look) {
            auto removed = QueryRows(sql, values);
            if (!removed)
                return DbFailure();
            // Several staged rows of one product add up into one entry, so each product becomes
            // one line carrying the sum removed.
            while (removed->next())
                pending[removed->value(0).toString()] += removed->value(1).toDouble();
        }
        // Still nothing after both looks: nothingPending reads the table again to say why.
        if (pending.empty())
            return nothingPending(r);

        // The codes come in ascending map order, which is also the order of the line sequences
        // below.
        QStringList codes;
        for (const auto& entry : pending)
            codes << entry.first;
        QHash<QString, StockProduct> products;
        if (const Outcome o = ReadStockProducts(h, codes, &products); !o)
            return o;
        for (const auto& [code, small] : pending) {
            // Every product is checked before any line is built, so one bad product refuses the
            // whole document.
            if (!products.contains(code))
                return Outcome::refusedWith(QStringLiteral("Product code not verified!!\n") + code);
            const StockProduct& p = products[code];
            // packs[2] is the smallest package, level 3, in which whole-document lines are
            // written; ctn1 and ctn2 must both be above 0, and the !(x > 0) form also refuses NaN.
            if (p.packs[2].isEmpty() || !(p.ctn1 > 0) || !(p.ctn2 > 0))
                return Outcome::refusedWith(
                    QStringLiteral("The product %1 has no smallest package or no contents above "
                                   "0; set them in the product master first.")
                        .arg(code));
            if (!(small > 0))
                return Outcome::refusedWith(
                    QStringLiteral("%1 %2 holds %3 of product %4; only a quantity above 0 can be "
                                   "taken over.")
                        .arg(StagedName(r.kind), r.number, QString::number(small, 'g', 15), code));
        }
        if (!r.product.isEmpty()) {
            // pending holds only r.product here, so begin() is its staged sum, and
            // products[r.product] exists because every pending code passed the contains check.
            if (const Outcome o = CheckTakeOverQuantity(r.kind, products[r.product], r.packageLevel,
                                                        r.qty, pending.begin()->second);
                !o)
                return o;
        }

        int sequence = 1;
        // Continuing a document numbers the new lines after its last one: a max trn_seq of 4 gives
        // 5, 6 and so on. A new document starts at 1, and so does a document with no lines yet,
        // through coalesce 0.
        if (!r.trnNo.isEmpty()) {
            auto last = QueryRows(QStringLiteral("SELECT coalesce(max(trn_seq), 0) FROM ") +
                                      QLatin1String(kTblTransaction) +
                                      QStringLiteral(" "
                                                     "WHERE trn_no = ? AND trn_wh_code = ?"),
                                  {r.trnNo, r.warehouse});
            if (!last || !last->next())
                return DbFailure();
            sequence = last->value(0).toInt() + 1;
        }
        lines->clear();
        for (const auto& [code, small] : pending) {
            StockLine line;
            line.product = code;
            // One product keeps the package and quantity the clerk typed (equal to the
            // document's, checked above); the whole document goes in the smallest package.
            const bool typed = !r.product.isEmpty();
            line.packageLevel = typed ? r.packageLevel : 3;
            line.qty = typed ? r.qty : small;
            line.remark = QStringLiteral("GS");
            line.sequence = sequence++;
            lines->append(line);
        }
        // Counted here, after every check has passed; it stays 0 on any refusal.
        written = int(lines->size());
        return Outcome::done();
    };
    const StockLineSaved saved = SaveStockDocumentFrom(h, source, r.trnNo);
    // A failed or refused save reports 0 lines even when the source built some.
    return {saved, saved.outcome ? written : 0};
}

}  // namespace tovak
