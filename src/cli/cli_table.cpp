#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardItemModel>

#include <cmath>
#include <cstdio>

#include "cli.h"
#include "output/reportlayout.h"
#include "output/spreadsheet.h"

namespace tovak::cli {

std::optional<PeriodOption> periodOption(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return PeriodOption{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

std::optional<int> readPeriodOption(const QCommandLineParser& parser, const QString& command,
                                    PeriodOption* week)
{
    const std::optional<PeriodOption> read = periodOption(parser.value(QStringLiteral("period")));
    if (!read)
        return usageError(QStringLiteral("--period takes YEAR/MONTH/WEEK, such as 2026/12/2"),
                          command);
    *week = *read;
    return std::nullopt;
}

void addSpanOptions(QCommandLineParser& parser)
{
    parser.addOption(
        {QStringLiteral("from"), QStringLiteral("The first day."), QStringLiteral("YYYY-MM-DD")});
    parser.addOption(
        {QStringLiteral("to"), QStringLiteral("The last day."), QStringLiteral("YYYY-MM-DD")});
}

std::optional<int> readSpanOptions(const QCommandLineParser& parser, const QString& command,
                                   QDate* from, QDate* to)
{
    const std::optional<QDate> first = isoDate(parser.value(QStringLiteral("from")));
    const std::optional<QDate> last = isoDate(parser.value(QStringLiteral("to")));
    if (!first || !last)
        return usageError(QStringLiteral("%1 needs --from and --to as YYYY-MM-DD").arg(command),
                          command);
    *from = *first;
    *to = *last;
    return std::nullopt;
}

QString FigureText(double v)
{
    return QString::number(v, 'f', v == std::floor(v) ? 0 : 6);
}

void addOutputOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("tsv (the default), xlsx or pdf (the printed report)."),
                      QStringLiteral("format"), QStringLiteral("tsv")});
    parser.addOption({QStringLiteral("output"),
                      QStringLiteral("Write to this file instead of standard output (needed for "
                                     "xlsx and pdf)."),
                      QStringLiteral("file")});
}

std::optional<int> checkOutputOptions(const QCommandLineParser& parser, const QString& command)
{
    const QString format = parser.value(QStringLiteral("format"));
    if (format != QLatin1String("tsv") && format != QLatin1String("xlsx") &&
        format != QLatin1String("pdf"))
        return usageError(QStringLiteral("--format takes tsv, xlsx or pdf"), command);
    if (format != QLatin1String("tsv") && !parser.isSet(QStringLiteral("output")))
        return usageError(QStringLiteral("--format %1 needs --output FILE").arg(format), command);
    return std::nullopt;
}

int writeTable(const QCommandLineParser& parser, const TableOutput& table)
{
    const QString format = parser.value(QStringLiteral("format"));
    const QString path = parser.value(QStringLiteral("output"));
    if (format == QLatin1String("pdf")) {
        ReportLayout layout;
        if (const Outcome o =
                LoadReportLayout(ReportFolder() + QLatin1Char('/') + table.layout, &layout);
            !o)
            return report(o);
        const RenderResult r = WriteReportPdf(path, layout, table.report, table.context);
        for (const QString& w : r.warnings)
            err(w);
        return r.outcome ? kDone : report(r.outcome);
    }
    if (format == QLatin1String("xlsx")) {
        QStandardItemModel model(int(table.rows.size()), int(table.header.size()));
        model.setHorizontalHeaderLabels(table.header);
        for (size_t r = 0; r < table.rows.size(); ++r)
            for (int c = 0; c < table.rows[r].size(); ++c) {
                QString text = table.rows[r][c];
                // The spreadsheet takes a date in the lists' own form as a date.
                if (table.dates.contains(c))
                    if (const QDate d = QDate::fromString(text, Qt::ISODate); d.isValid())
                        text = d.toString(QStringLiteral("dd/MM/yyyy"));
                auto* cell = new QStandardItem(text);
                if (table.figures.contains(c))
                    cell->setTextAlignment(Qt::AlignRight);
                model.setItem(int(r), c, cell);
            }
        const Outcome o = WriteSpreadsheet(model, path);
        return o ? kDone : report(o);
    }
    QStringList lines{table.header.join(QLatin1Char('\t'))};
    for (const QStringList& row : table.rows)
        lines << row.join(QLatin1Char('\t'));
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (path.isEmpty()) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return kDone;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit()) {
        err(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return kFailed;
    }
    return kDone;
}

}  // namespace tovak::cli
