#include "stockline.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include "data/database.h"
#include "data/formatting.h"
#include "data/numbering.h"
#include "data/system.h"
#include "inventory/trninv.h"
#include "shared/session.h"

namespace tovak {

namespace {

StockLineSaved refuse(const QString& text, int line = 0, const QString& warehouse = {})
{
    return {Outcome::refusedWith(text), {}, warehouse, line};
}

StockLineSaved fail(const QString& text, int line = 0)
{
    return {Outcome::failed(text), {}, {}, line};
}

// A failed statement; a deadlock or serialization failure asks for the document again.
StockLineSaved failedStatement(bool* retry, int line = 0)
{
    *retry = LastErrorIsRetryable();
    return fail(LastDbError().description, line);
}

// The rows a document writes per line and the warehouse whose stock it checks, by the
// rules of the stock entry.
struct Plan {
    QString checked;      // empty: no stock check
    bool mirror = false;  // a "VS" row in the other warehouse
};

// Nothing when a read failed.
std::optional<Plan> planOf(const StockHeader& h, bool reversal)
{
    Plan p;
    const bool out = h.type == QLatin1String("OUT");
    if (h.source != StockSource::OtherWarehouse) {
        if (out && !reversal)
            p.checked = h.warehouse;
        return p;
    }
    auto rs = QueryRows(QStringLiteral("SELECT wh_code, coalesce(wh_distric, ''), wh_tipe FROM "
                                       "mst_warehouse WHERE wh_code IN (?, ?)"),
                        {h.warehouse, h.code});
    if (!rs)
        return std::nullopt;
    QString ownCompany, otherCompany;
    bool otherFound = false, otherBuilding = false;
    while (rs->next()) {
        if (rs->value(0).toString() == h.warehouse) {
            ownCompany = rs->value(1).toString();
        } else {
            otherFound = true;
            otherCompany = rs->value(1).toString();
            otherBuilding = rs->value(2).toBool();
        }
    }
    const bool sameCompany = otherFound && ownCompany == otherCompany;
    if (out && !reversal)
        p.checked = h.warehouse;
    static const QStringList unchecked{"SLD", "SRD", "TRAN", "WTL"};
    if (!unchecked.contains(h.docCode) && !reversal && sameCompany)
        p.checked = out ? h.warehouse : h.code;
    // The other warehouse's side is written for a building of the same company only.
    p.mirror = sameCompany && otherBuilding;
    return p;
}

// A line with what its rules found out.
struct CheckedLine {
    const StockLine* line = nullptr;
    StockProduct product;
    double small = 0;
    QString authorisedBy;  // kept with the line when its expiry needed one
};

// The type and source a document takes: its own, both types for "STL", the reversed
// line's for "TRAN" (checked line by line).
QString headerKindRefusal(const StockHeader& h, const StockDocumentKind& doc)
{
    const bool in = h.type == QLatin1String("IN");
    const bool out = h.type == QLatin1String("OUT");
    if (!in && !out)
        return QStringLiteral("The type must be IN or OUT.");
    if (doc.code == QLatin1String("TRAN"))
        return {};
    const bool anyType = doc.code == QLatin1String("STL");
    if ((anyType || h.type == doc.type) && h.source == doc.source)
        return {};
    return QStringLiteral("Document %1 takes type %2 and source %3.")
        .arg(doc.code, anyType ? QStringLiteral("IN or OUT") : doc.type,
             StockSourceNames().value(int(doc.source)));
}

// The header's texts as long as their columns, so a long one is refused, not failed.
QString headerTextRefusal(const StockHeader& h)
{
    const struct {
        const QString& text;
        int length;
        const char* name;
    } texts[] = {{h.reff, 50, "reference (Reff No)"},
                 {h.ori, 50, "external number (Ext No)"},
                 {h.truckNo, 20, "truck number"}};
    for (const auto& t : texts)
        if (t.text.size() > t.length)
            return QStringLiteral("The %1 takes at most %2 characters.")
                .arg(QLatin1String(t.name))
                .arg(t.length);
    return {};
}

// A "TRAN" line must reverse a recorded line of the header's warehouse, with the opposite
// type and the same source, code and product. Sets the reversed document's code.
StockLineSaved checkReversed(const StockHeader& h, const StockLine& line, QString* originDoc)
{
    const ReversedLine& r = line.reverses;
    auto rs = QueryRows(QStringLiteral("SELECT trn_doc_code, trn_type, trn_source, trn_code, "
                                       "trn_prd_code FROM ") +
                            QLatin1String(kTblTransaction) +
                            QStringLiteral(" WHERE trn_no=? AND trn_seq=? AND trn_wh_code=? AND "
                                           "coalesce(trn_notes_code, '')<>'VS' AND "
                                           "trn_doc_code<>'TRAN' LIMIT 1"),
                        {r.trnNo, r.sequence, h.warehouse});
    if (!rs)
        return fail(LastDbError().description, line.sequence);
    if (!rs->next())
        return refuse(QStringLiteral("Line %1 of %2 is not a line of warehouse %3.")
                          .arg(r.sequence)
                          .arg(r.trnNo, h.warehouse),
                      line.sequence);
    const QString opposite = rs->value(1).toString() == QLatin1String("IN") ? QStringLiteral("OUT")
                                                                            : QStringLiteral("IN");
    if (h.type != opposite || int(h.source) != rs->value(2).toInt() ||
        h.code != rs->value(3).toString() || line.product != rs->value(4).toString())
        return refuse(QStringLiteral("A Transit line takes the opposite type and the source, "
                                     "code and product of line %1 of %2.")
                          .arg(r.sequence)
                          .arg(r.trnNo),
                      line.sequence);
    if (originDoc->isEmpty())
        *originDoc = rs->value(0).toString();
    return {Outcome::done(), {}, {}, 0};
}

// A given number continues a document of the same kind, warehouse and counterpart: any
// other would mix two documents, or take a number the counter has still to issue.
StockLineSaved checkContinued(const StockHeader& h, const QString& trnNo)
{
    auto rs = QueryRows(QStringLiteral("SELECT trn_doc_code, coalesce(trn_code, '') FROM ") +
                            QLatin1String(kTblTransaction) +
                            QStringLiteral(" WHERE trn_no=? AND trn_wh_code=? AND "
                                           "coalesce(trn_notes_code, '')<>'VS' LIMIT 1"),
                        {trnNo, h.warehouse});
    if (!rs)
        return fail(LastDbError().description);
    if (!rs->next())
        return refuse(QStringLiteral("%1 is not a document of warehouse %2; a new document takes "
                                     "its number when it is saved.")
                          .arg(trnNo, h.warehouse));
    if (rs->value(0).toString() != h.docCode)
        return refuse(QStringLiteral("%1 is a document %2, not %3.")
                          .arg(trnNo, rs->value(0).toString(), h.docCode));
    if (rs->value(1).toString() != h.code)
        return refuse(QStringLiteral("%1 is a document with %2, not %3.")
                          .arg(trnNo, rs->value(1).toString(), h.code));
    return {Outcome::done(), {}, {}, 0};
}

// Whether a claimed number is on a document already (written by hand or before the counter
// was reset); nothing when the read failed.
std::optional<bool> numberTaken(const QString& trnNo)
{
    auto rs = QueryRows(QStringLiteral("SELECT 1 FROM ") + QLatin1String(kTblTransaction) +
                            QStringLiteral(" WHERE trn_no=? LIMIT 1"),
                        {trnNo});
    if (!rs)
        return std::nullopt;
    return rs->next();
}

// What the rules of a document's lines read once for all of them.
struct LineFacts {
    QHash<QString, StockProduct> products;
    QSet<QString> remarks;  // the remarks of the lines that exist
};

Outcome readLineFacts(const StockHeader& h, const QList<StockLine>& lines, LineFacts* facts)
{
    QStringList codes, remarks;
    for (const StockLine& line : lines) {
        codes << line.product;
        if (!line.remark.isEmpty())
            remarks << line.remark;
    }
    if (const Outcome o = ReadStockProducts(h, codes, &facts->products); !o)
        return o;
    if (remarks.isEmpty())
        return Outcome::done();
    auto rs = QueryRows(QStringLiteral("SELECT remarks_code FROM mst_remarks WHERE remarks_code = "
                                       "ANY(?)"),
                        {remarks});
    if (!rs)
        return DbFailure();
    while (rs->next())
        facts->remarks.insert(rs->value(0).toString());
    return Outcome::done();
}

// The rules of one line, in the order the stock entry asks them.
StockLineSaved checkLine(const StockHeader& h, const StockLine& line, const QDate& today,
                         const LineFacts& facts, CheckedLine* checked)
{
    const int seq = line.sequence;
    if (seq < 1 || seq > kMaxDocumentLines)
        return refuse(QStringLiteral("A document holds at most 32,767 lines."), seq);
    checked->line = &line;
    const auto product = facts.products.constFind(line.product);
    if (product == facts.products.cend()) {
        // The line entry's own reason: unknown, or another principal's product.
        StockProduct named;
        const Outcome why = CheckStockProduct(h, line.product, &named);
        if (!why && !why.refused)
            return {why, {}, {}, seq};
        // A scanned barcode is turned into its code by the line entry; a document given
        // whole names its products by code.
        return refuse(why ? QStringLiteral("%1 is the barcode of product %2; a document line "
                                           "names its product by code.")
                                .arg(line.product, named.code)
                          : why.message,
                      seq);
    }
    checked->product = *product;
    if (Outcome o = SmallestUnits(checked->product, line.packageLevel, line.qty, &checked->small);
        !o)
        return {o, {}, {}, seq};
    if (!line.remark.isEmpty() && !facts.remarks.contains(line.remark))
        return refuse(QStringLiteral("Remark Code not found!"), seq);
    if (ExpiryNeedsAuthorisation(h.docCode, checked->product, today, line.expiry)) {
        if (line.authorisedBy.isEmpty())
            return refuse(ExpiryRefusedText(checked->product, today), seq);
        if (Outcome o = CheckSupervisor(line.authorisedBy); !o)
            return {o, {}, {}, seq};
        checked->authorisedBy = line.authorisedBy;
    }
    return {Outcome::done(), {}, {}, 0};
}

// An empty text as a text, never as NULL: later filters compare it.
QString nonNull(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The movement rows of a document as one statement's columns.
struct LogRows {
    QStringList warehouse, type, code, notes, seq, product, qty, pack, small, remark, expiry, auth;

    void add(const StockHeader& h, const CheckedLine& c, bool mirror)
    {
        const StockLine& line = *c.line;
        const bool out = (h.type == QLatin1String("OUT")) != mirror;
        const double sign = out ? -1 : 1;
        warehouse << (mirror ? h.code : h.warehouse);
        type << (out ? QStringLiteral("OUT") : QStringLiteral("IN"));
        code << nonNull(mirror ? h.warehouse : h.code);
        // The other warehouse's side of a transfer, under the same number and line.
        notes << (mirror ? QStringLiteral("VS") : QLatin1String(""));
        seq << QString::number(line.sequence);
        product << line.product;
        qty << QString::number(sign * line.qty, 'g', 17);
        pack << nonNull(c.product.packs[line.packageLevel - 1]);
        small << QString::number(sign * c.small, 'g', 17);
        remark << nonNull(line.remark);
        expiry << (line.expiry.isValid() ? line.expiry.toString(Qt::ISODate) : QString());
        auth << (c.authorisedBy.isEmpty() ? QString() : c.authorisedBy);
    }
};

// How a failed attempt may be tried again.
struct Retry {
    bool again = false;        // the server chose this transaction as the victim
    bool numberTaken = false;  // the claimed number was on a document already
};

// What one attempt at a document learns, step by step in the order of the lock rule.
struct Attempt {
    const StockHeader& h;
    bool* retry;  // set when the server chose this transaction as the victim
    const StockDocumentKind* doc = nullptr;
    QDate today{};
    PeriodKey period{};
    QList<StockLine> lines{};  // fixed once checked: the checked lines point into it
    bool tran = false;
    Plan plan{};
    QList<CheckedLine> checked{};
    QString trnNo{};
    QHash<QString, double> balances{};  // the held balance rows, by warehouse TAB product
};

const StockLineSaved kStepDone{Outcome::done(), {}, {}, 0};

// The header's kind and texts, before any read.
StockLineSaved checkHeader(Attempt& a)
{
    a.doc = FindStockDocument(a.h.docCode);
    if (!a.doc)
        return refuse(QStringLiteral("There is no document %1.").arg(a.h.docCode));
    if (const QString kind = headerKindRefusal(a.h, *a.doc); !kind.isEmpty())
        return refuse(kind);
    if (const QString text = headerTextRefusal(a.h); !text.isEmpty())
        return refuse(text);
    a.tran = a.doc->code == QLatin1String("TRAN");
    return kStepDone;
}

// Every rule of the header and the lines, in the order the stock entry asks them.
StockLineSaved checkLines(Attempt& a, const QString& givenNo)
{
    const StockHeader& h = a.h;
    if (a.lines.isEmpty())
        return refuse(QStringLiteral("A document needs at least one line."));
    for (const StockLine& line : a.lines)
        if (line.reverses.trnNo.isEmpty() == a.tran)
            return refuse(QStringLiteral("A Transit line reverses a line of an earlier document, "
                                         "and only a Transit line does."),
                          line.sequence);
    // The reads of the checks below go to the server together, one round trip; the rules
    // still ask them in their order. A transit's counterpart depends on what it reverses.
    QList<Statement> reads;
    if (const std::optional<Statement> read = DocumentWarehouseRead(h))
        reads << *read;
    if (!a.tran)
        if (const std::optional<Statement> read = CounterpartRead(h))
            reads << *read;
    QStringList codes;
    for (const StockLine& line : a.lines)
        codes << line.product;
    reads << StockProductsRead(h, codes);
    const ReadAhead ahead(reads);
    if (Outcome o = CheckDocumentWarehouse(h); !o)
        return {o, {}, {}, 0};
    QString originDoc;
    if (a.tran)
        for (const StockLine& line : a.lines)
            if (StockLineSaved r = checkReversed(h, line, &originDoc); !r.outcome)
                return r;
    if (const CounterpartCheck c = CheckCounterpart(h, originDoc); !c.outcome)
        return {c.outcome, {}, {}, 0};
    if (!givenNo.isEmpty())
        if (StockLineSaved r = checkContinued(h, givenNo); !r.outcome)
            return r;
    const std::optional<Plan> plan = planOf(h, a.tran);
    if (!plan)
        return failedStatement(a.retry);
    a.plan = *plan;
    LineFacts facts;
    if (const Outcome o = readLineFacts(h, a.lines, &facts); !o) {
        *a.retry = LastErrorIsRetryable();
        return {o, {}, {}, 0};
    }
    a.checked.resize(a.lines.size());
    for (qsizetype i = 0; i < a.lines.size(); ++i)
        if (StockLineSaved r = checkLine(h, a.lines[i], a.today, facts, &a.checked[i]); !r.outcome)
            return r;
    return kStepDone;
}

// The first lock: the counter. A second computer claiming the same kind of document waits
// here and then takes the next number. skipTaken: past the numbers on a document already.
StockLineSaved claimDocumentNumber(Attempt& a, const QString& givenNo, bool skipTaken)
{
    a.trnNo = givenNo;
    // A few thousand numbers taken in a row are a counter set back by hand, not a gap.
    for (int tries = 0; a.trnNo.isEmpty(); ++tries) {
        if (tries == 10000)
            return fail(QStringLiteral("The counter of document %1 is behind the numbers "
                                       "already written; set it past them.")
                            .arg(a.doc->code));
        const ClaimedNumber claimed = ClaimNumber(a.doc->numberCode(), a.doc->code, a.period.year);
        if (!claimed.outcome) {
            *a.retry = LastErrorIsRetryable();
            return {claimed.outcome, {}, {}, 0};
        }
        if (skipTaken) {
            const std::optional<bool> taken = numberTaken(claimed.number);
            if (!taken)
                return failedStatement(a.retry);
            if (*taken)
                continue;
        }
        a.trnNo = claimed.number;
    }
    return kStepDone;
}

// Then the reversed lines, marked before anything is written: a second computer reversing
// the same line waits here and then finds it marked.
StockLineSaved markReversals(Attempt& a)
{
    if (!a.tran)
        return kStepDone;
    QList<const StockLine*> reversals;
    for (const StockLine& line : a.lines)
        reversals << &line;
    std::sort(reversals.begin(), reversals.end(), [](const StockLine* x, const StockLine* y) {
        return std::tie(x->reverses.trnNo, x->reverses.sequence) <
               std::tie(y->reverses.trnNo, y->reverses.sequence);
    });
    for (const StockLine* line : reversals) {
        const ExecResult marked =
            RunSQL(QStringLiteral("UPDATE ") + QLatin1String(kTblTransaction) +
                       QStringLiteral(" SET trn_transit=true WHERE trn_no=? AND trn_seq=? AND NOT "
                                      "trn_transit AND trn_doc_code<>'TRAN' AND (trn_wh_code=? OR "
                                      "(trn_notes_code='VS' AND trn_code=?))"),
                   {line->reverses.trnNo, line->reverses.sequence, a.h.warehouse, a.h.warehouse});
        if (!marked.ok)
            return failedStatement(a.retry, line->sequence);
        if (marked.rowsAffected == 0)
            return refuse(QStringLiteral("Line %1 of %2 is reversed already.")
                              .arg(line->reverses.sequence)
                              .arg(line->reverses.trnNo),
                          line->sequence);
    }
    return kStepDone;
}

// Then every balance row of the document, sorted by warehouse and product, before the stock
// check: a missing row is made at zero so that it can be held. The rows are made and locked
// in that order by one statement each.
StockLineSaved lockBalances(Attempt& a)
{
    std::set<std::pair<QString, QString>> keys;
    for (const StockLine& line : a.lines) {
        keys.insert({a.h.warehouse, line.product});
        if (a.plan.mirror)
            keys.insert({a.h.code, line.product});
        if (!a.plan.checked.isEmpty())
            keys.insert({a.plan.checked, line.product});
    }
    QStringList keyWarehouses, keyProducts;
    for (const auto& [warehouse, product] : keys) {
        keyWarehouses << warehouse;
        keyProducts << product;
    }
    const QString balanceTable = QLatin1String(kTblBalance);
    const QString lock = QStringLiteral("SELECT b.bal_wh_code, b.bal_prd_code, b.bal_qty FROM ") +
                         balanceTable +
                         QStringLiteral(
                             " b JOIN unnest(?::text[], ?::text[]) WITH ORDINALITY "
                             "k(w, p, n) ON b.bal_wh_code = k.w AND b.bal_prd_code = "
                             "k.p ORDER BY k.n FOR UPDATE OF b");
    auto held = QueryRows(lock, {keyWarehouses, keyProducts});
    if (!held)
        return failedStatement(a.retry);
    if (held->size() < keyWarehouses.size()) {
        // A product new to a warehouse: its row is made at zero, in key order, and then held
        // with the others.
        if (!RunSQL(QStringLiteral("INSERT INTO ") + balanceTable +
                        QStringLiteral(" (bal_wh_code, bal_prd_code, bal_qty) SELECT w, p, 0 FROM "
                                       "unnest(?::text[], ?::text[]) WITH ORDINALITY k(w, p, n) "
                                       "ORDER BY n ON CONFLICT DO NOTHING"),
                    {keyWarehouses, keyProducts})
                 .ok)
            return failedStatement(a.retry);
        held = QueryRows(lock, {keyWarehouses, keyProducts});
        if (!held)
            return failedStatement(a.retry);
    }
    while (held->next())
        a.balances.insert(held->text(0) + QLatin1Char('\t') + held->text(1), held->number(2));
    return kStepDone;
}

// The stock check: the held balance of each product, then the lines in their order, each
// taking what the lines before it took. A document is dated the system date, and up to that
// day the balance row is the stock card's balance ('stock verify' checks that they agree), so
// the check costs the same however much the product moved this week.
StockLineSaved checkStock(const Attempt& a)
{
    const QString& checked = a.plan.checked;
    if (checked.isEmpty())
        return kStepDone;
    QHash<QString, double> left;
    for (const CheckedLine& c : a.checked) {
        const QString& product = c.line->product;
        auto stock = left.find(product);
        if (stock == left.end())
            stock =
                left.insert(product, a.balances.value(checked + QLatin1Char('\t') + product, 0));
        if (c.small > *stock)
            return refuse(StockNotEnoughText(a.h.warehouse), c.line->sequence, checked);
        *stock -= c.small;
    }
    return kStepDone;
}

// The movement rows, the balances and every product's mark as moved, as one statement.
StockLineSaved writeRows(Attempt& a, Statement* write)
{
    const StockHeader& h = a.h;
    LogRows rows;
    for (const CheckedLine& c : a.checked) {
        rows.add(h, c, false);
        if (a.plan.mirror)
            rows.add(h, c, true);
    }
    // A balance must stay a count the stock screens can show.
    for (qsizetype i = 0; i < rows.warehouse.size(); ++i) {
        double& after = a.balances[rows.warehouse[i] + QLatin1Char('\t') + rows.product[i]];
        after += rows.small[i].toDouble();
        if (!IsCountable(after))
            return refuse(QStringLiteral("The balance of product %1 in %2 would pass "
                                         "1,000,000,000,000,000 of the smallest package.")
                              .arg(rows.product[i], rows.warehouse[i]),
                          rows.seq[i].toInt());
    }
    // The movement rows, the balances and the products' mark in one statement; the balance
    // rows are held already.
    *write = {QStringLiteral("WITH r AS (SELECT * FROM unnest(?::text[], ?::text[], ?::text[], "
                             "?::text[], ?::text[], ?::text[], ?::text[], ?::text[], "
                             "?::text[], ?::text[], ?::text[], ?::text[]) AS r(wh, type, code, "
                             "notes, seq, prd, qty, pack, small, remark, expiry, auth)), m AS "
                             "(INSERT INTO ") +
                  QLatin1String(kTblTransaction) +
                  QStringLiteral(
                      " (trn_wh_code, trn_no, trn_type, trn_source, trn_date, trn_code, "
                      "trn_doc_code, trn_notes_code, trn_delivery_date, trn_truck_no, trn_reff, "
                      "trn_ori, trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, "
                      "trn_remarks_code, trn_ex_no, trn_month, trn_week, trn_year, ins_user, "
                      "ins_date, ins_comp, trn_transit, trn_expired, trn_auth_user) SELECT r.wh, "
                      "?, r.type, ?, ?, r.code, ?, r.notes, ?, ?, ?, ?, r.seq::int, r.prd, "
                      "r.qty::float8, r.pack, r.small::float8, r.remark, '', ?, ?, ?, ?, now(), "
                      "?, false, r.expiry::date, r.auth FROM r), b AS (INSERT INTO ") +
                  QLatin1String(kTblBalance) +
                  QStringLiteral(" AS b (bal_wh_code, bal_prd_code, bal_qty) SELECT wh, prd, "
                                 "sum(small::float8) FROM r GROUP BY wh, prd ON CONFLICT "
                                 "(bal_wh_code, bal_prd_code) DO UPDATE SET bal_qty = "
                                 "b.bal_qty + EXCLUDED.bal_qty) "
                                 // Every product is marked as moved; only rows not yet
                                 // marked are written, found by their partial index.
                                 "UPDATE mst_product SET upd_trn_status = true WHERE NOT "
                                 "upd_trn_status"),
              {rows.warehouse,
               rows.type,
               rows.code,
               rows.notes,
               rows.seq,
               rows.product,
               rows.qty,
               rows.pack,
               rows.small,
               rows.remark,
               rows.expiry,
               rows.auth,
               a.trnNo,
               int(h.source),
               a.today,
               h.docCode,
               h.deliveryDate.isValid() ? QVariant(h.deliveryDate)
                                        : QVariant(QMetaType::fromType<QDate>()),
               nonNull(h.truckNo),
               nonNull(h.reff),
               nonNull(h.ori),
               a.period.month,
               a.period.week,
               a.period.year,
               session().gUserCode,
               ComputerName()}};
    return kStepDone;
}

// One attempt in a transaction of its own: the checks, then the locks in the one order of
// every save (settings row, counter, reversed lines, balance rows), the stock check and the
// writes. skipTaken: claims past the numbers that are on a document already (the attempt
// before met one).
StockLineSaved attempt(const StockHeader& h, const QList<StockLine>& givenLines,
                       const LineSource* source, const QString& givenNo, bool skipTaken,
                       Retry* next)
{
    *next = {};
    ClearDbError();
    const KeepPlans plans;
    Attempt a{h, &next->again};
    if (StockLineSaved r = checkHeader(a); !r.outcome)
        return r;
    DbTransaction tx;
    if (!tx.isActive())
        return fail(LastDbError().description);
    const BusinessDay day = HoldBusinessDay();
    if (!day.outcome) {
        *a.retry = LastErrorIsRetryable();
        return {day.outcome, {}, {}, 0};
    }
    a.today = day.today;
    a.period = day.period;
    // Lines taken from elsewhere are taken here, after the business day and before the
    // counter, in the lock order of every save.
    a.lines = givenLines;
    if (source) {
        if (const Outcome o = (*source)(&a.lines); !o) {
            *a.retry = LastErrorIsRetryable();
            return {o, {}, {}, 0};
        }
    }
    if (StockLineSaved r = checkLines(a, givenNo); !r.outcome)
        return r;
    if (StockLineSaved r = claimDocumentNumber(a, givenNo, skipTaken); !r.outcome)
        return r;
    if (StockLineSaved r = markReversals(a); !r.outcome)
        return r;
    if (StockLineSaved r = lockBalances(a); !r.outcome)
        return r;
    if (StockLineSaved r = checkStock(a); !r.outcome)
        return r;
    Statement write;
    if (StockLineSaved r = writeRows(a, &write); !r.outcome)
        return r;
    // The write and the COMMIT go together.
    if (!tx.commitWith(write)) {
        // A new number that is on a document already: the next attempt claims past it.
        next->numberTaken = givenNo.isEmpty() && LastDbError().number == QLatin1String("23505");
        return failedStatement(a.retry);
    }
    return {Outcome::done(), a.trnNo, {}, 0};
}

}  // namespace
QString StockNotEnoughText(const QString& warehouse)
{
    return QStringLiteral("Qty stock ") + warehouse + QStringLiteral(" not enough!!");
}

Statement StockCardBalances(const PeriodKey& week, const QDate& until, const QString& warehouse,
                            const QString& product)
{
    return {
        QStringLiteral("SELECT b.bal_wh_code AS wh, b.bal_prd_code AS prd, b.bal_qty AS balance, "
                       "coalesce(s.bal_qty, 0) + coalesce(m.q, 0) AS card FROM ") +
            QLatin1String(kTblBalance) + QStringLiteral(" b LEFT JOIN ") +
            QLatin1String(kTblYearBalance) +
            QStringLiteral(
                " s ON s.bal_year = ? AND s.bal_month = ? AND s.bal_week = ? AND "
                "s.bal_wh_code = b.bal_wh_code AND s.bal_prd_code = b.bal_prd_code "
                "LEFT JOIN (SELECT trn_wh_code, trn_prd_code, sum(trn_small) AS q FROM ") +
            QLatin1String(kTblTransaction) +
            QStringLiteral(" WHERE trn_date >= ? AND trn_date < ? AND (? = '' OR trn_wh_code = ?) "
                           "AND (? = '' OR trn_prd_code = ?) GROUP BY 1, 2) m ON m.trn_wh_code = "
                           "b.bal_wh_code AND m.trn_prd_code = b.bal_prd_code WHERE (? = '' OR "
                           "b.bal_wh_code = ?) AND (? = '' OR b.bal_prd_code = ?)"),
        {week.year, week.month, week.week, week.start, until, warehouse, warehouse, product,
         product, warehouse, warehouse, product, product}};
}

Outcome VerifyStock(const QString& warehouse, QList<StockDifference>* differences)
{
    differences->clear();
    // The date, its week and the balances from one snapshot of the database, without locks
    // that would hold up line saves; a closing in between cannot show a false difference.
    DbTransaction tx;
    if (!tx.isActive() ||
        !RunSQL(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY")).ok)
        return DbFailure();
    auto sys = QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE sys_auth='P'"));
    if (!sys)
        return DbFailure();
    if (!sys->next())
        return Outcome::failed(QStringLiteral("The system settings row is missing."));
    const QDate today = sys->value(0).toDate();
    const PeriodOfDate week = PeriodOf(today);
    if (!week)
        return week.outcome;
    const Statement card = StockCardBalances(*week, today.addDays(1), warehouse);
    // The balance rows against their cards, and stock on a card that has no balance row.
    auto rs = QueryRows(
        QStringLiteral("SELECT wh, prd, balance, card FROM (") + card.sql +
            QStringLiteral(
                ") c WHERE abs(balance - card) > 1e-6 UNION ALL SELECT wh, prd, 0, sum(q) "
                "FROM (SELECT bal_wh_code AS wh, bal_prd_code AS prd, bal_qty AS q FROM ") +
            QLatin1String(kTblYearBalance) +
            QStringLiteral(
                " WHERE bal_year = ? AND bal_month = ? AND bal_week = ? UNION ALL SELECT "
                "trn_wh_code, trn_prd_code, trn_small FROM ") +
            QLatin1String(kTblTransaction) +
            QStringLiteral(
                " WHERE trn_date BETWEEN ? AND ?) o WHERE (? = '' OR wh = ?) AND NOT EXISTS "
                "(SELECT 1 FROM ") +
            QLatin1String(kTblBalance) +
            QStringLiteral(" b WHERE b.bal_wh_code = o.wh AND b.bal_prd_code = o.prd) GROUP BY wh, "
                           "prd HAVING abs(sum(q)) > 1e-6 ORDER BY 1, 2"),
        card.values + QVariantList{week->year, week->month, week->week, week->start, today,
                                   warehouse, warehouse});
    if (!rs)
        return DbFailure();
    while (rs->next())
        differences->append({rs->value(0).toString(), rs->value(1).toString(),
                             rs->value(2).toDouble(), rs->value(3).toDouble()});
    return Outcome::done();
}

namespace {

StockLineSaved saveWithRetry(const StockHeader& header, const QList<StockLine>& lines,
                             const LineSource* source, const QString& trnNo)
{
    // The locks are taken in one order, so a retry is rare; three tries ride out a burst.
    Retry next;
    bool skipTaken = false;
    StockLineSaved saved;
    for (int i = 0; i < 4; ++i) {
        saved = attempt(header, lines, source, trnNo, skipTaken, &next);
        if (next.numberTaken && !skipTaken) {
            skipTaken = true;
            continue;
        }
        if (!next.again)
            break;
    }
    return saved;
}

}  // namespace

StockLineSaved SaveStockDocument(const StockHeader& header, const QList<StockLine>& lines,
                                 const QString& trnNo)
{
    return saveWithRetry(header, lines, nullptr, trnNo);
}

StockLineSaved SaveStockDocumentFrom(const StockHeader& header, const LineSource& source,
                                     const QString& trnNo)
{
    return saveWithRetry(header, {}, &source, trnNo);
}

StockLineSaved SaveStockLine(const StockHeader& header, const StockLine& line, const QString& trnNo)
{
    return SaveStockDocument(header, {line}, trnNo);
}

}  // namespace tovak
