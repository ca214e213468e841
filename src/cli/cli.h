#pragma once

#include <QCommandLineParser>
#include <QDate>
#include <QSaveFile>
#include <QStringEncoder>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/database.h"
#include "data/outcome.h"
#include "output/reportrender.h"
#include "reports/mutation.h"
#include "reports/stockonhand.h"

// Shared pieces of the tovakctl commands.
namespace tovak::cli {

// Exit codes: 0 done, 1 failed, 2 wrong usage, 3 a business rule refused.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;
inline constexpr int kRefused = 3;

void out(const QString& text);
// An error line on standard error, "tovakctl: " first.
void err(const QString& text);
// A usage error: the line, a pointer to the command's help; exit code 2.
int usageError(const QString& text, const QString& command);

// What a command says of itself in its help.
struct CommandHelp {
    QString command;      // "db init"
    QString arguments;    // "--admin CODE [--name NAME] [options]"
    QString description;  // a sentence or two
};

// Adds --host, --port, --dbname and --user.
void addConnectionOptions(QCommandLineParser& parser);
// Parses a command's arguments (args[0] is the command's name) and allows at most the given
// number of positional arguments. False when the caller should return *exitCode: 0 after
// printing the help, 2 after a usage error.
bool parse(QCommandLineParser& parser, const QStringList& args, const CommandHelp& help,
           int* exitCode, int positional = 0);
// The connection settings of this computer, overridden by the options given; fields left
// empty fall to libpq's own defaults (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD).
// Nothing, with the usage error printed, when --host or --port names no valid port.
std::optional<ConnectionParams> connectionFrom(const QCommandLineParser& parser);
// Opens the shared connection or prints why not; the exit code when it did not open.
std::optional<int> connect(const QCommandLineParser& parser);

// For commands whose only options are the connection's: parses, connects and runs the work.
int connectedCommand(const QStringList& args, const CommandHelp& help,
                     const std::function<int()>& work);
// The same for commands with options of their own besides the connection's, and at most
// `positional` arguments.
int connectedCommandWith(const QStringList& args, const CommandHelp& help,
                         const QList<QCommandLineOption>& options,
                         const std::function<int(const QCommandLineParser&)>& work,
                         int positional = 0);
// Whether the account exists; nothing, with the server's text told, when the read failed.
std::optional<bool> accountExists(const QString& code);
// Saves what follows for the account named by --as; exit 1 when there is no such account
// or the read failed.
std::optional<int> actAs(const QString& user);

// Prints an outcome: its message on standard output, or on standard error with exit code 1
// when it failed (3 when a rule refused).
int report(const Outcome& outcome);

// A command of a group such as "db" or "user".
struct Subcommand {
    QString name;
    QString summary;
    std::function<int(const QStringList&)> run;  // given the arguments from its name on
};
// Runs args[1] of the group args[0]; prints the group's help for --help or no command.
int dispatch(const QStringList& args, const QString& summary, const QList<Subcommand>& commands);

// A calendar week written YEAR/MONTH/WEEK ("2026/12/2"); nothing for any other text.
struct PeriodOption {
    int year = 0, month = 0, week = 0;
};
std::optional<PeriodOption> periodOption(const QString& text);
// --period of the parser read into *week: nothing when it is sound, else the exit code of
// the usage error printed.
std::optional<int> readPeriodOption(const QCommandLineParser& parser, const QString& command,
                                    PeriodOption* week);
// --from and --to, the first and last day of a span.
void addSpanOptions(QCommandLineParser& parser);
// Both days read as YYYY-MM-DD: nothing when they are sound, else the exit code of the usage
// error printed.
std::optional<int> readSpanOptions(const QCommandLineParser& parser, const QString& command,
                                   QDate* from, QDate* to);

// A date written YYYY-MM-DD and nothing else; nothing for any other text or an impossible
// date.
std::optional<QDate> isoDate(const QString& text);

// What a listing command prints: its rows as text cells under the column names, and the
// same rows as the report layout prints them.
struct TableOutput {
    QStringList header;
    std::vector<QStringList> rows;
    QList<int> figures;  // the columns of numbers: numbers in a spreadsheet
    QList<int> dates;    // the columns of dates (yyyy-MM-dd): dates in a spreadsheet
    QString layout;      // the .rpt file of the Report folder for --format pdf
    ReportData report;
    ReportContext context;
};
// A quantity as a listing prints it: whole numbers without decimals.
QString FigureText(double value);
// A quantity cell of a listing that TsvStream writes without making its text.
struct Figure {
    double value;
};
inline QString CellText(QStringView text)
{
    return text.toString();
}
inline QString CellText(Figure figure)
{
    return FigureText(figure.value);
}
// Adds --format tsv|xlsx|pdf and --output FILE.
void addOutputOptions(QCommandLineParser& parser);
// A usage error (exit 2) for an unknown format, or xlsx or pdf without a file; nothing when
// the options are sound.
std::optional<int> checkOutputOptions(const QCommandLineParser& parser, const QString& command);
// Writes the table as the options ask: tab-separated to standard output or the file, a
// spreadsheet, or the report as a PDF; every file under a temporary name first.
int writeTable(const QCommandLineParser& parser, const TableOutput& table);
// A tab-separated listing written as its rows come, none kept: to standard output, or to
// --output under a temporary name put in place by finish() (nothing is left of a listing
// that is not finished). The header goes first.
class TsvStream {
public:
    TsvStream(const QCommandLineParser& parser, const QStringList& header);
    ~TsvStream();
    TsvStream(const TsvStream&) = delete;
    TsvStream& operator=(const TsvStream&) = delete;
    void row(const QStringList& cells);
    // A row cell by cell, for listings that make no list of their cells.
    void cell(QStringView text);
    void cell(Figure figure);
    void endRow();
    int finish();  // the exit code

private:
    void start();
    void flush();
    QString m_path;
    QStringList m_header;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_buffer;
    bool m_started = false;
    bool m_inRow = false;
    bool m_failed = false;
};
inline bool isTsv(const QCommandLineParser& parser)
{
    return parser.value(QStringLiteral("format")) == QLatin1String("tsv");
}

// The listings of the mutation and of stock on hand, as their commands print them.
TableOutput mutationTable(const tovak::Mutation& mutation, const QDate& from, const QDate& to);
// --wh, --principal, --period and --hide-zero of the stock on hand listings, and reading them
// (nothing when sound, else the exit code of the usage error printed).
void addStockOnHandOptions(QCommandLineParser& parser);
std::optional<int> readStockOnHandOptions(const QCommandLineParser& parser, const QString& command,
                                          tovak::StockOnHandQuery* query);
TableOutput stockOnHandTable(const tovak::StockOnHandQuery& query,
                             const std::vector<tovak::StockOnHandRow>& rows);
QStringList stockOnHandHeader();
QStringList stockOnHandCells(const tovak::StockOnHandRow& row);

// One line from standard input, at a terminal asked for without echo. Nothing when the
// input ended, the line is longer than 1,000 characters or is not UTF-8 (each said).
std::optional<QString> readSecret(const QString& prompt);

int dbCommand(const QStringList& args);
int calendarCommand(const QStringList& args);
int demoDataCommand(const QStringList& args);
int settingsCommand(const QStringList& args);
int lockCommand(const QStringList& args);
int userCommand(const QStringList& args);
int stockCommand(const QStringList& args);
int stockCardCommand(const QStringList& args);
int opnameCommand(const QStringList& args);
int stockOnHandCommand(const QStringList& args);
int mutationCommand(const QStringList& args);
int combineCommand(const QStringList& args);
int importCommand(const QStringList& args);
int takeoverCommand(const QStringList& args);
int publishCommand(const QStringList& args);
int updateCommand(const QStringList& args);
int renderReportCommand(const QStringList& args);
int systemCommand(const QStringList& args);
int backupCommand(const QStringList& args);
int headOfficeCommand(const QStringList& args);

}  // namespace tovak::cli
