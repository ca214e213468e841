/*
 * Stores and reads stock opname counts: each line records a counted quantity in the smallest units
 * next to the balance the system held for that warehouse and product. SaveOpnameCount runs attempt
 * up to three times. Each attempt holds the business day, checks the warehouse and product, claims
 * a new SOP number or locks an existing document and reads its state, then reads the balance and
 * saves through cTrnSOP::Rec_Save. DeleteOpnameLine takes the same document lock, while the
 * readers query without it. UpdateOpnameSystemStock refreshes the system figures of open lines.
 */
#include "opname.h"

#include "data/database.h"
#include "data/formatting.h"
#include "data/numbering.h"
#include "inventory/stockrules.h"
#include "inventory/trninv.h"
#include "shared/session.h"

namespace tovak {

namespace {

// Held until the transaction ends: a second computer adding to or deleting from the same
// opname waits here, then reads the line numbers the first one wrote.
bool lockDocument(const QString& trnNo)
{
    // pg_advisory_xact_lock waits until the lock is free and releases it at the end of the
    // transaction. Keying it on the hashtext of the number gives each opname its own lock. The
    // return value only tells whether the query ran.
    return QueryRows(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('opname ' || ?))"),
                     {trnNo})
        .has_value();
}

// The document's warehouse, whether it is closed and its highest line number, read under the
// document's lock. Refused when there is no such opname.
struct DocumentState {
    Outcome outcome;
    QString warehouse{};
    bool closed = false;
    int lines = 0;
    int lastSequence = 0;
};

DocumentState documentState(const QString& trnNo)
{
    // The query aggregates over every line of the number, so it always returns one row. A count of
    // zero is the only sign that the opname does not exist, and bool_or marks the whole document
    // closed as soon as any line is.
    auto rs = QueryRows(QStringLiteral("SELECT min(trn_wh_code), coalesce(bool_or(status), false), "
                                       "count(*), coalesce(max(trn_seq), 0) FROM ") +
                            QLatin1String(kTblOpname) + QStringLiteral(" WHERE trn_no = ?"),
                        {trnNo});
    if (!rs || !rs->next())
        return {DbFailure()};
    if (rs->value(2).toInt() == 0)
        return {Outcome::refusedWith(QStringLiteral("Opname %1 not found!").arg(trnNo))};
    return {Outcome::done(), rs->value(0).toString(), rs->value(1).toBool(), rs->value(2).toInt(),
            rs->value(3).toInt()};
}

// Makes one try at saving a count. retry is set only where the server's last error is retryable;
// the refusals of the checks leave it false, so SaveOpnameCount stops at them.
OpnameSaved attempt(const OpnameCount& c, const QString& givenNo, bool* retry)
{
    *retry = false;
    ClearDbError();
    // Every database failure inside the attempt goes through here, so the retry flag follows the
    // same error as the failure returned.
    auto failedSave = [retry] {
        *retry = LastErrorIsRetryable();
        return OpnameSaved{DbFailure()};
    };
    DbTransaction tx;
    if (!tx.isActive())
        return {DbFailure()};
    // Gives today's date and its period; these stamp the line and choose the counter's year.
    const BusinessDay day = HoldBusinessDay();
    if (!day.outcome) {
        *retry = LastErrorIsRetryable();
        return {day.outcome};
    }
    // Counts are taken in buildings, the warehouses the entry lists.
    auto wh = QueryRows(QStringLiteral("SELECT 1 FROM mst_warehouse WHERE wh_code = ? AND wh_tipe"),
                        {c.warehouse});
    if (!wh)
        return failedSave();
    if (!wh->next())
        return {Outcome::refusedWith(c.warehouse + QStringLiteral(" code not verified!!"))};
    StockProduct product;
    StockHeader anyPrincipal;
    // The product is checked under a header whose only field set is its source, Internal.
    anyPrincipal.source = StockSource::Internal;
    if (Outcome o = CheckStockProduct(anyPrincipal, c.product, &product); !o) {
        *retry = LastErrorIsRetryable();
        return {o};
    }
    double small = 0;
    // Converts qty at the chosen package level into the smallest unit. A refusal here is not
    // retried.
    if (Outcome o = SmallestUnits(product, c.packageLevel, c.qty, &small, true); !o)
        return {o};

    // The locks in the order of every stock write: the counter of a new opname, or the
    // document itself; then the balance row.
    QString trnNo = givenNo;
    int sequence = 1;
    if (trnNo.isEmpty()) {
        const ClaimedNumber claimed =
            ClaimNumber(kOpnameCounter, QStringLiteral("SOP"), day.period.year);
        if (!claimed.outcome) {
            *retry = LastErrorIsRetryable();
            return {claimed.outcome};
        }
        trnNo = claimed.number;
    } else {
        if (!lockDocument(trnNo))
            return failedSave();
        const DocumentState doc = documentState(trnNo);
        if (!doc.outcome) {
            *retry = LastErrorIsRetryable();
            return {doc.outcome};
        }
        if (doc.closed)
            return {Outcome::refusedWith(OpnameClosedText(trnNo))};
        if (doc.warehouse != c.warehouse)
            return {Outcome::refusedWith(
                QStringLiteral("Opname %1 counts warehouse %2.").arg(trnNo, doc.warehouse))};
        // After a delete the count of lines is lower than the highest number.
        sequence = doc.lastSequence + 1;
        if (sequence > kMaxDocumentLines)
            return {Outcome::refusedWith(
                QStringLiteral("Opname %1 holds as many lines as it can.").arg(trnNo))};
    }
    // FOR SHARE stops other transactions from changing the balance row until this one ends, so the
    // system quantity saved is the one in force at the count.
    auto balance =
        QueryRows(QStringLiteral("SELECT bal_qty FROM ") + QLatin1String(kTblBalance) +
                      QStringLiteral(" WHERE bal_wh_code = ? AND bal_prd_code = ? FOR SHARE"),
                  {c.warehouse, c.product});
    if (!balance)
        return failedSave();
    // A missing balance row counts as a system quantity of 0.
    const double system = balance->next() ? balance->value(0).toDouble() : 0;

    cTrnSOP row;
    row.Trn_No = trnNo;
    row.WH_Code = c.warehouse;
    row.Reff_No = c.reff;
    row.Ori_No = c.ori;
    row.Product_Code = product.code;
    // packageLevel counts from 1, so level 1 takes packs[0].
    row.Package = product.packs[c.packageLevel - 1];
    row.Sequence = static_cast<qint16>(sequence);
    row.Qty = c.qty;
    row.Small = small;
    row.Small_Sys = system;
    row.Date_Trn = day.today;
    row.Period = day.period;
    if (!row.Rec_Save(QLatin1String(kTblOpname)) || !tx.commit())
        return failedSave();  // the server's last error is the save's
    return {Outcome::done(), trnNo, sequence, small, system};
}

}  // namespace

// Inserts the line, then writes its system quantity onto every line of the same document,
// warehouse and product. All of a product's lines therefore carry the latest figure, which the max
// in ReadOpnameReport relies on. Example: lines saved with system 40 and later 35 both end at 35.
Outcome cTrnSOP::Rec_Save(const QString& table)
{
    const ExecResult inserted = RunSQL(
        QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(" (trn_wh_code, trn_no, trn_date, trn_reff, trn_ori, trn_prd_code, "
                           "trn_qty, trn_pack, trn_small, trn_small_sys, trn_month, trn_week, "
                           "trn_seq, ins_user, ins_date, ins_comp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, now(), ?)"),
        {WH_Code, Trn_No, Date_Trn, Reff_No, Ori_No, Product_Code, Qty, Package, Small, Small_Sys,
         Period.month, Period.week, Sequence, session().gUserCode, ComputerName()});
    if (!inserted.ok)
        return Outcome::failed(inserted.error);
    const ExecResult updated =
        RunSQL(QStringLiteral("UPDATE ") + table +
                   QStringLiteral(" SET trn_small_sys = ? WHERE trn_no = ? AND trn_wh_code = ? "
                                  "AND trn_prd_code = ?"),
               {Small_Sys, Trn_No, WH_Code, Product_Code});
    return updated.ok ? Outcome::done() : Outcome::failed(updated.error);
}

OpnameSaved SaveOpnameCount(const OpnameCount& count, const QString& trnNo)
{
    // Locks are taken in one order, so a retry is rare; three tries ride out a burst.
    bool retry = false;
    OpnameSaved saved;
    // Returns the last attempt's result, so a third retryable failure comes back as it is.
    for (int i = 0; i < 3; ++i) {
        saved = attempt(count, trnNo, &retry);
        if (!retry)
            break;
    }
    return saved;
}

QString OpnameClosedText(const QString& trnNo)
{
    return QStringLiteral("The opname %1 is closed; it cannot be changed.").arg(trnNo);
}

Outcome DeleteOpnameLine(const QString& trnNo, int sequence)
{
    ClearDbError();
    DbTransaction tx;
    if (!tx.isActive() || !lockDocument(trnNo))
        return DbFailure();
    const DocumentState doc = documentState(trnNo);
    if (!doc.outcome)
        return doc.outcome;
    if (doc.closed)
        return Outcome::refusedWith(OpnameClosedText(trnNo));
    // A document keeps at least one line, because a number with none would read as not found.
    if (doc.lines <= 1)
        return Outcome::refusedWith(QStringLiteral("Can't delete when Item only 1!!"));
    const ExecResult removed = RunSQL(QStringLiteral("DELETE FROM ") + QLatin1String(kTblOpname) +
                                          QStringLiteral(" WHERE trn_no = ? AND trn_seq = ?"),
                                      {trnNo, sequence});
    if (!removed.ok)
        return DbFailure();
    // The line may already have been deleted by another computer; the document lock makes this
    // delete see that commit.
    if (removed.rowsAffected == 0)
        return Outcome::refusedWith(
            QStringLiteral("Line %1 of %2 is gone already.").arg(sequence).arg(trnNo));
    return tx.commit() ? Outcome::done() : DbFailure();
}

Outcome ReadOpnameDocument(const QString& trnNo, OpnameDocument* doc)
{
    // Sorting status in descending order puts a closed line ahead of open ones, and reff and ori
    // come from whichever line is chosen, otherwise the lowest sequence.
    auto rs =
        QueryRows(QStringLiteral("SELECT trn_wh_code, coalesce(trn_reff, ''), "
                                 "coalesce(trn_ori, ''), status FROM ") +
                      QLatin1String(kTblOpname) +
                      QStringLiteral(" WHERE trn_no = ? ORDER BY status DESC, trn_seq LIMIT 1"),
                  {trnNo});
    if (!rs)
        return DbFailure();
    if (!rs->next())
        return Outcome::refusedWith(QStringLiteral("Opname %1 not found!").arg(trnNo));
    *doc = {trnNo, rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
            rs->value(3).toBool()};
    return Outcome::done();
}

Outcome ReadOpnameLines(const QString& trnNo, std::vector<OpnameLine>* lines)
{
    lines->clear();
    // The LEFT JOIN keeps lines whose product is no longer in the master, showing them with an
    // empty name and zero carton factors.
    auto rs = QueryRows(QStringLiteral("SELECT trn_seq, trn_prd_code, coalesce(prd_name, ''), "
                                       "coalesce(trn_pack, ''), trn_qty, trn_small, trn_small_sys, "
                                       "coalesce(prd_ctn1, 0), coalesce(prd_ctn2, 0) FROM ") +
                            QLatin1String(kTblOpname) +
                            QStringLiteral(" LEFT JOIN mst_product ON prd_code = trn_prd_code "
                                           "WHERE trn_no = ? ORDER BY trn_seq"),
                        {trnNo});
    if (!rs)
        return DbFailure();
    while (rs->next())
        lines->push_back({rs->value(0).toInt(), rs->value(1).toString(), rs->value(2).toString(),
                          rs->value(3).toString(), rs->value(4).toDouble(), rs->value(5).toDouble(),
                          rs->value(6).toDouble(), rs->value(7).toDouble(),
                          rs->value(8).toDouble()});
    return Outcome::done();
}

Outcome ReadOpnameReport(const QDate& from, const QDate& to, std::vector<OpnameReportRow>* rows)
{
    rows->clear();
    // Every line of a product in a document carries the latest system quantity, so the
    // group takes it once; a product counted on two days is still one row.
    auto rs = QueryRows(
        QStringLiteral("SELECT trn_wh_code, trn_no, max(coalesce(trn_reff, '')), max(trn_date), "
                       "coalesce(prd_princ_code, ''), trn_prd_code, coalesce(prd_name, ''), "
                       "coalesce(prd_ctn1, 0), coalesce(prd_ctn2, 0), sum(trn_small), "
                       "max(trn_small_sys), bool_or(status) FROM ") +
            QLatin1String(kTblOpname) +
            QStringLiteral(" LEFT JOIN mst_product ON trn_prd_code = prd_code WHERE trn_date "
                           "BETWEEN ? AND ? GROUP BY trn_wh_code, trn_no, trn_prd_code, "
                           "prd_princ_code, prd_name, prd_ctn1, prd_ctn2 ORDER BY trn_wh_code, "
                           "trn_no, 5, trn_prd_code"),
        {from, to});
    if (!rs)
        return DbFailure();
    while (rs->next())
        rows->push_back({rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                         rs->value(3).toDate(), rs->value(4).toString(), rs->value(5).toString(),
                         rs->value(6).toString(), rs->value(7).toDouble(), rs->value(8).toDouble(),
                         rs->value(9).toDouble(), rs->value(10).toDouble(),
                         rs->value(11).toBool()});
    return Outcome::done();
}

QString OpnameVariantText(const OpnameReportRow& row)
{
    // The print's notation: each count carries the sign, as every pack figure does.
    return FormatPack(row.system - row.counted, row.ctn1, row.ctn2);
}

ReportData OpnameReportData(const std::vector<OpnameReportRow>& rows)
{
    ReportData data;
    // The field names follow the order of the values pushed below; sum_small is the counted total
    // and sum_small_sys is the system one.
    data.fields = {"trn_wh_code",    "trn_no",       "trn_reff",      "trn_date",
                   "prd_princ_code", "trn_prd_code", "prd_name",      "prd_ctn1",
                   "prd_ctn2",       "sum_small",    "sum_small_sys", "status"};
    for (const OpnameReportRow& r : rows)
        data.rows.push_back({r.warehouse, r.trnNo, r.reff, r.date, r.principal, r.product, r.name,
                             r.ctn1, r.ctn2, r.counted, r.system, r.closed});
    return data;
}

Outcome UpdateOpnameSystemStock(const QDate& from, const QDate& to, int* updated)
{
    ClearDbError();
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    // Held like every stock write: not while the database is locked, not across a closing.
    if (const BusinessDay day = HoldBusinessDay(); !day.outcome)
        return day.outcome;
    // Only open lines dated in the range change, each to the warehouse's current balance of the
    // product, or 0 when there is none. Closed lines keep the figures they were closed with.
    const ExecResult r = RunSQL(
        QStringLiteral("UPDATE ") + QLatin1String(kTblOpname) +
            QStringLiteral(" a SET trn_small_sys = coalesce((SELECT bal_qty FROM ") +
            QLatin1String(kTblBalance) +
            QStringLiteral(" b WHERE b.bal_prd_code = a.trn_prd_code AND b.bal_wh_code = "
                           "a.trn_wh_code), 0) WHERE a.trn_date BETWEEN ? AND ? AND NOT a.status"),
        {from, to});
    if (!r.ok || !tx.commit())
        return DbFailure();
    if (updated)
        *updated = r.rowsAffected;
    return Outcome::done();
}

}  // namespace tovak
