#include <QFile>
#include <QStringDecoder>

#include <cmath>

#include "app/session.h"
#include "app/useraccount.h"
#include "cli.h"
#include "data/formatting.h"
#include "inventory/stockline.h"

namespace tovak::cli {

namespace {

// One CSV field list per line: product,package,qty,remark; a first line naming the columns
// is passed over.
bool readLines(const QString& path, QList<StockLine>* lines, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QStringList rows = QString(utf8.decode(file.readAll())).split(QLatin1Char('\n'));
    if (utf8.hasError()) {
        *error = QStringLiteral("%1 is not UTF-8 text").arg(path);
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QString row = rows[i].trimmed();
        if (row.isEmpty() || (i == 0 && row.startsWith(QLatin1String("product"))))
            continue;
        const QStringList f = row.split(QLatin1Char(','));
        bool okLevel = false;
        bool okQty = false;
        StockLine line;
        line.product = f.value(0).trimmed().toUpper();
        line.packageLevel = f.value(1).trimmed().toInt(&okLevel);
        line.qty = f.value(2).trimmed().toDouble(&okQty);
        line.remark = f.value(3).trimmed().toUpper();
        if (f.size() < 3 || f.size() > 4 || line.product.isEmpty() || !okLevel ||
            line.packageLevel < 1 || line.packageLevel > 3 || !okQty || line.qty <= 0 ||
            line.qty != std::floor(line.qty)) {
            *error = QStringLiteral("%1 line %2: expected product,package (1-3),quantity (a "
                                    "whole number above 0)[,remark]")
                         .arg(path)
                         .arg(i + 1);
            return false;
        }
        line.sequence = static_cast<int>(lines->size()) + 1;
        lines->append(line);
    }
    if (lines->isEmpty()) {
        *error = QStringLiteral("%1 holds no line").arg(path);
        return false;
    }
    return true;
}

int post(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("stock post"),
        QStringLiteral("--as USER --doc DOC --wh W (--product P --qty N [--package 1|2|3] "
                       "[--remark R] | --lines FILE) [--code C] [--type IN|OUT] [--source "
                       "SOURCE] [--reff R] [--ext E] [connection options]"),
        QStringLiteral("Posts a stock document through the same save as the stock entry "
                       "screen, line by line, and prints its number. The type and source "
                       "follow the document as on the screen. Package 1 is the largest, 3 the "
                       "smallest (the default). --lines takes a CSV file of "
                       "product,package,qty,remark lines. All lines are saved, or none. Exit "
                       "3 when the stock is not enough or a rule of the system refused a line.")};
    QCommandLineParser parser;
    addConnectionOptions(parser);
    const QList<std::pair<const char*, const char*>> options{
        {"as", "The user the lines are saved for (an account)."},
        {"doc", "Document code: PDR, STII, STIO, SRN, SRD, PRN, SLD, SMPL, SDN, STL, WTL."},
        {"wh", "The warehouse whose stock moves."},
        {"product", "Product code of a one-line document."},
        {"qty", "Quantity in the package, a whole number above 0."},
        {"package", "Package level: 1 the largest, 2 the middle, 3 the smallest (default)."},
        {"remark", "Remark code of the line."},
        {"lines", "A CSV file of product,package,qty,remark lines."},
        {"code", "The counterpart: principal, customer, other warehouse or company."},
        {"type", "IN or OUT, where the document allows a choice."},
        {"source", "PRINCIPAL, CUSTOMER, OTHER WAREHOUSE, INTERNAL, WRITE OFF or SAMPLE."},
        {"reff", "Reference number."},
        {"ext", "External number."},
    };
    for (const auto& [name, text] : options)
        parser.addOption({QLatin1String(name), QLatin1String(text), QStringLiteral("value")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    auto value = [&parser](const char* name) { return parser.value(QLatin1String(name)).trimmed(); };

    const StockDocumentKind* doc = FindStockDocument(value("doc").toUpper());
    if (!doc || doc->code == QLatin1String("TRAN"))
        return usageError(QStringLiteral("--doc takes a document code such as PDR or SLD"),
                          help.command);
    StockHeader header;
    header.docCode = doc->code;
    header.warehouse = value("wh").toUpper();
    header.type = parser.isSet(QStringLiteral("type")) ? value("type").toUpper() : doc->type;
    header.source = doc->source;
    if (parser.isSet(QStringLiteral("source"))) {
        const int at = static_cast<int>(StockSourceNames().indexOf(value("source").toUpper()));
        if (at < 0)
            return usageError(QStringLiteral("--source takes one of: ") +
                                  StockSourceNames().join(QStringLiteral(", ")),
                              help.command);
        header.source = StockSource(at);
    }
    header.code = value("code").toUpper();
    header.reff = value("reff").toUpper();
    header.ori = value("ext").toUpper();
    if (header.warehouse.isEmpty() || value("as").isEmpty())
        return usageError(QStringLiteral("stock post needs --as and --wh"), help.command);
    if (header.type != QLatin1String("IN") && header.type != QLatin1String("OUT"))
        return usageError(QStringLiteral("--type takes IN or OUT"), help.command);

    QList<StockLine> lines;
    if (parser.isSet(QStringLiteral("lines"))) {
        if (parser.isSet(QStringLiteral("product")) || parser.isSet(QStringLiteral("qty")))
            return usageError(QStringLiteral("give --lines or --product and --qty, not both"),
                              help.command);
        QString error;
        if (!readLines(value("lines"), &lines, &error))
            return usageError(error, help.command);
    } else {
        StockLine line;
        bool okQty = false;
        bool okLevel = true;
        line.product = value("product").toUpper();
        line.qty = value("qty").toDouble(&okQty);
        if (parser.isSet(QStringLiteral("package")))
            line.packageLevel = value("package").toInt(&okLevel);
        line.remark = value("remark").toUpper();
        if (line.product.isEmpty() || !okQty || line.qty <= 0 || line.qty != std::floor(line.qty) ||
            !okLevel || line.packageLevel < 1 || line.packageLevel > 3)
            return usageError(QStringLiteral("--product, --qty (a whole number above 0) and "
                                             "--package 1, 2 or 3 describe the line"),
                              help.command);
        lines << line;
    }

    if (const std::optional<int> failed = connect(parser))
        return *failed;
    cMasterUID account;
    if (!account.Rec_Get(QStringLiteral(" uid_code=?"), {value("as").toUpper()})) {
        err(QStringLiteral("there is no account %1").arg(value("as").toUpper()));
        return kFailed;
    }
    session().gUserCode = account.Code;

    // The whole document or nothing: each line is a savepoint of one transaction.
    DbTransaction document;
    if (!document.isActive()) {
        err(LastDbError().description);
        return kFailed;
    }
    QString trnNo;
    for (const StockLine& line : lines) {
        const StockLineSaved saved = SaveStockLine(header, line, trnNo);
        if (!saved.outcome) {
            err(QStringLiteral("line %1 (%2): %3").arg(line.sequence).arg(line.product,
                                                                          saved.outcome.message));
            return saved.outcome.refused ? kRefused : kFailed;
        }
        trnNo = saved.trnNo;
    }
    if (!document.commit()) {
        err(LastDbError().description);
        return kFailed;
    }
    out(trnNo);
    return kDone;
}

int verify(const QStringList& args)
{
    return connectedCommandWith(
        args,
        {QStringLiteral("stock verify"), QStringLiteral("[--wh W] [connection options]"),
         QStringLiteral("Lists every warehouse and product whose balance (what stock on hand "
                        "shows) differs from its stock-card balance (the period's opening "
                        "snapshot plus the period's movements, what the stock check uses), one "
                        "tab-separated line each. Exit 3 when any differs, 0 when all agree. "
                        "Reads in one snapshot and holds up no line save.")},
        {{QStringLiteral("wh"), QStringLiteral("Only this warehouse."), QStringLiteral("code")}},
        [](const QCommandLineParser& parser) {
            QList<StockDifference> differences;
            const Outcome o =
                VerifyStock(parser.value(QStringLiteral("wh")).trimmed().toUpper(), &differences);
            if (!o)
                return report(o);
            for (const StockDifference& d : differences)
                out(QStringLiteral("%1\t%2\t%3\t%4")
                        .arg(d.warehouse, d.product)
                        .arg(d.balance, 0, 'g', 15)
                        .arg(d.stockCard, 0, 'g', 15));
            if (differences.isEmpty()) {
                out(QStringLiteral("every balance agrees with its stock card"));
                return kDone;
            }
            err(QStringLiteral("%1 balance(s) differ from the stock card").arg(differences.size()));
            return kRefused;
        });
}

}  // namespace

int stockCommand(const QStringList& args)
{
    return dispatch(args, QStringLiteral("Stock documents and the agreement of the stock views."),
                    {{QStringLiteral("post"), QStringLiteral("post a stock document"), post},
                     {QStringLiteral("verify"),
                      QStringLiteral("compare every balance with its stock card"), verify}});
}

}  // namespace tovak::cli
