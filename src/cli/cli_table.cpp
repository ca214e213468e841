/*
 * Shared option and output helpers for the report commands. It parses --period, --from/--to,
 * --format and --output, and turns figures into text. writeTable writes a finished TableOutput in
 * one of three ways: a pdf from a report layout, an xlsx through a QStandardItemModel, or
 * tab-separated text. TsvStream writes the tab-separated text both for writeTable and for commands
 * that stream their rows. It encodes UTF-8 into one buffer and writes the header lazily, before
 * the first output. It flushes at row ends once the buffer passes 64 KiB, and writes to stdout or
 * to a QSaveFile. Callers must call finish, which commits the file and gives the exit code.
 */
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardItemModel>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli.h"
#include "output/reportlayout.h"
#include "output/spreadsheet.h"

namespace tovak::cli {

// Year must be exactly four digits, and month and week one or two, joined by slashes. "2026/12/2"
// gives {2026, 12, 2}, while "26/12/2" and "2026-12-2" give nullopt. No range is checked here, so
// month 13 passes.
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
    // An unset --period has an empty value, which cannot match the pattern, so callers check isSet
    // first, as readStockOnHandOptions does.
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

// Both dates are required, and either one missing or malformed gives a single usage error. Nothing
// here checks that from comes before to.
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

namespace {

// Whole quantities are nearly every figure: printed as integers, without the formatter.
std::optional<qlonglong> wholeFigure(double v)
{
    // The 1e15 bound keeps the cast to qlonglong exact and free of overflow. NaN fails the floor
    // test, and infinity fails the bound. Negative zero is left out so that it takes the formatted
    // path. For example, 24.0 gives 24, while 2.5 and -0.0 give nullopt.
    if (v == std::floor(v) && std::fabs(v) < 1e15 && (v != 0 || !std::signbit(v)))
        return static_cast<qlonglong>(v);
    return std::nullopt;
}

}  // namespace

QString FigureText(double v)
{
    if (const std::optional<qlonglong> whole = wholeFigure(v))
        return QString::number(*whole);
    // Reached for fractions and for values the integer path refuses. A fraction gets six decimals,
    // so 2.5 gives "2.500000", and an integral value gets none.
    return QString::number(v, 'f', v == std::floor(v) ? 0 : 6);
}

void addOutputOptions(QCommandLineParser& parser)
{
    // Because tsv is the default, an absent --format reads as "tsv".
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("tsv (the default), xlsx or pdf (the printed report)."),
                      QStringLiteral("format"), QStringLiteral("tsv")});
    parser.addOption({QStringLiteral("output"),
                      QStringLiteral("Write to this file instead of standard output (needed for "
                                     "xlsx and pdf)."),
                      QStringLiteral("file")});
}

// Checked before any database work. tsv may go to stdout, but xlsx and pdf need a file.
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
    // The layout is loaded from ReportFolder() plus table.layout. Render warnings go to stderr but
    // do not fail the command; only r.outcome does.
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
        // The model has one row per table row and one column per header name. setItem hands each
        // new item to the model, which owns it from then on.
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
                // Only the columns listed in table.figures are right-aligned.
                if (table.figures.contains(c))
                    cell->setTextAlignment(Qt::AlignRight);
                model.setItem(int(r), c, cell);
            }
        const Outcome o = WriteSpreadsheet(model, path);
        return o ? kDone : report(o);
    }
    // Reached for tsv, the remaining valid format, with the same header and rows as the other
    // formats.
    TsvStream tsv(parser, table.header);
    for (const QStringList& row : table.rows)
        tsv.row(row);
    return tsv.finish();
}

// With no --output, m_file stays null and output goes to stdout. A failed open is only recorded
// here and comes out as an error in finish.
TsvStream::TsvStream(const QCommandLineParser& parser, const QStringList& header)
    : m_path(parser.value(QStringLiteral("output"))), m_header(header)
{
    if (!m_path.isEmpty()) {
        m_file = std::make_unique<QSaveFile>(m_path);
        m_failed = !m_file->open(QIODevice::WriteOnly);
    }
}

TsvStream::~TsvStream() = default;

// The header is written once, before the first cell or row end or at finish, so an empty result
// still gets its header line. row(m_header) calls back into cell and start, which return at once
// because m_started is already true.
void TsvStream::start()
{
    if (!m_started) {
        m_started = true;
        row(m_header);
    }
}

void TsvStream::row(const QStringList& cells)
{
    for (const QString& text : cells)
        cell(text);
    endRow();
}

// Room is reserved for the worst case: one tab plus the largest UTF-8 size the encoder can need
// for this text. The buffer is then cut back to the bytes actually written. m_utf8 keeps its
// encoder state from call to call.
void TsvStream::cell(QStringView text)
{
    start();
    // Encoded straight into the buffer, which keeps its room between flushes.
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + 1 + m_utf8.requiredSpace(text.size()));
    char* end = m_buffer.data() + at;
    // Every cell except the first of its row is preceded by a tab.
    if (m_inRow)
        *end++ = '\t';
    m_inRow = true;
    end = m_utf8.appendToBuffer(end, text);
    m_buffer.resize(end - m_buffer.constData());
}

// Whole figures are written by to_chars without building a QString; any other value falls back to
// FigureText. 24 bytes cover the tab plus the at most 16 digits and sign of a value below 1e15.
void TsvStream::cell(Figure figure)
{
    const std::optional<qlonglong> whole = wholeFigure(figure.value);
    if (!whole) {
        cell(FigureText(figure.value));
        return;
    }
    start();
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + 24);
    char* end = m_buffer.data() + at;
    if (m_inRow)
        *end++ = '\t';
    m_inRow = true;
    end = std::to_chars(end, m_buffer.data() + m_buffer.size(), *whole).ptr;
    m_buffer.resize(end - m_buffer.constData());
}

void TsvStream::endRow()
{
    start();
    m_inRow = false;
    m_buffer += '\n';
    // Flushing happens only here, at a row end, once the buffer reaches 65,536 bytes, so no write
    // ends partway through a row.
    if (m_buffer.size() >= 1 << 16)
        flush();
}

// m_failed is sticky: after a short write it stays set, and later buffers are still cleared.
void TsvStream::flush()
{
    if (m_file)
        m_failed = m_failed || m_file->write(m_buffer) != m_buffer.size();
    else
        m_failed = m_failed || std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()),
                                           stdout) != size_t(m_buffer.size());
    m_buffer.resize(0);
}

// start() writes the header when no row was written. On stdout, success needs both a clean fflush
// and no earlier failure. A QSaveFile replaces its target only on commit, so a failed run leaves
// an existing file as it was.
int TsvStream::finish()
{
    start();
    flush();
    if (!m_file)
        return std::fflush(stdout) == 0 && !m_failed ? kDone : kFailed;
    if (m_failed || !m_file->commit()) {
        err(QStringLiteral("cannot write %1: %2").arg(m_path, m_file->errorString()));
        return kFailed;
    }
    return kDone;
}

}  // namespace tovak::cli
