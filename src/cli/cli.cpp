/*
 * Shared plumbing for the tovakctl commands: output to standard output and error, option parsing
 * with uniform help and usage errors, connection parameters built from the stored settings
 * overlaid by command-line options, and reading a secret line with echo off. A command normally
 * goes through connectedCommand or connectedCommandWith, which parse, then connect, and only then
 * run its work. dispatch routes "group command" arguments to the matching Subcommand. The exit
 * codes kDone, kUsage, kFailed and kRefused are what these helpers return.
 */
#include "cli.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <termios.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

#include "data/whcon.h"
#include "masters/useraccount.h"
#include "shared/session.h"
#include "shared/settingsstore.h"

namespace tovak::cli {

namespace {

// Bytes; readSecret fails on the first byte past this count.
constexpr qsizetype kMaxSecretLine = 1000;

// The words of a paragraph in lines of at most 79 characters.
QString wrapped(const QString& paragraph)
{
    // Greedy: a word starts a new line when one space plus the word would pass 79. With a line of
    // 75 and a word of 4, 75 + 1 + 4 = 80, so it wraps. A word over 79 stays whole on its own
    // line; runs of spaces collapse to one.
    QString out;
    qsizetype lineLength = 0;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (lineLength > 0 && lineLength + 1 + word.size() > 79) {
            out += QLatin1Char('\n');
            lineLength = 0;
        } else if (lineLength > 0) {
            out += QLatin1Char(' ');
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
    }
    return out;
}

void printHelp(const QCommandLineParser& parser, const CommandHelp& help)
{
    const QString text = parser.helpText();
    // Only Qt's option listing, from "Options:" on, is kept; if the heading is absent, indexOf
    // gives -1, qMax turns it into 0 and the whole text is used.
    const qsizetype options = text.indexOf(QLatin1String("Options:"));
    out(QStringLiteral("usage: tovakctl ") + help.command + QLatin1Char(' ') + help.arguments +
        QStringLiteral("\n\n") + wrapped(help.description) + QStringLiteral("\n\n") +
        text.mid(qMax<qsizetype>(0, options)).trimmed());
}

#ifdef Q_OS_UNIX
// The terminal as it was before the prompt turned echo off; put back on Ctrl-C as well.
termios gSavedTerminal{};
// Set only while echo is off, so the handler restores the terminal only when there is something to
// restore.
volatile sig_atomic_t gEchoOff = 0;

extern "C" void restoreTerminalAndStop(int signal)
{
    if (gEchoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    // Back to the default action and raised again, so the process ends as that signal normally
    // ends it.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off for the lifetime of the object, at a terminal only.
class SilentInput {
public:
    explicit SilentInput(const QString& prompt)
    {
        // Not a terminal, or the settings cannot be read: nothing changes and the prompt is not
        // printed.
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0)
            return;
        struct sigaction action {};
        // Handlers go in before echo is turned off, so a signal at any point while echo is off
        // finds them.
        action.sa_handler = restoreTerminalAndStop;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], &action, &m_previous[i]);
        termios silent = gSavedTerminal;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        gEchoOff = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        m_active = true;
        // The prompt only once nothing typed can show.
        std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    ~SilentInput()
    {
        if (!m_active)
            return;
        // The terminal first, then the flag, then the previous handlers.
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
        gEchoOff = 0;
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], &m_previous[i], nullptr);
        // The Enter that ended the line was not echoed.
        std::fprintf(stderr, "\n");
    }

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGQUIT};
    struct sigaction m_previous[3]{};
    bool m_active = false;
};
#elif defined(Q_OS_WIN)
class SilentInput {
public:
    explicit SilentInput(const QString& prompt)
    {
        m_input = GetStdHandle(STD_INPUT_HANDLE);
        // Fails when standard input is not a console; then echo and prompt are both left out.
        if (!GetConsoleMode(m_input, &m_mode))
            return;
        SetConsoleMode(m_input, m_mode & ~ENABLE_ECHO_INPUT);
        m_active = true;
        std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    ~SilentInput()
    {
        if (!m_active)
            return;
        SetConsoleMode(m_input, m_mode);
        std::fprintf(stderr, "\n");
    }

private:
    HANDLE m_input = nullptr;
    DWORD m_mode = 0;
    bool m_active = false;
};
#else
class SilentInput {
public:
    // Echo stays on and the prompt is never shown.
    explicit SilentInput(const QString&) {}
};
#endif

}  // namespace

void out(const QString& text)
{
    // Flushed at once so it keeps its order against messages on standard error.
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

std::optional<QDate> isoDate(const QString& text)
{
    // Both the exact digit form and a real calendar day are needed: a February 30 in the right
    // form matches the pattern but is not valid.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void err(const QString& text)
{
    std::fprintf(stderr, "tovakctl: %s\n", text.toLocal8Bit().constData());
}

int usageError(const QString& text, const QString& command)
{
    err(text);
    std::fprintf(stderr, "See 'tovakctl %s --help'.\n", command.toLocal8Bit().constData());
    // Always kUsage, so a caller can return this value directly.
    return kUsage;
}

void addConnectionOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("host"),
                      QStringLiteral("Database server, as host or host:port (default: this "
                                     "computer's settings, then PGHOST)."),
                      QStringLiteral("host")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Database server port, 1 to 65535 (default: 5432 or PGPORT)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("dbname"),
                      QStringLiteral("Database name (default: this computer's settings, then "
                                     "PGDATABASE)."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("user"),
                      QStringLiteral("Database user; another user than the stored one takes "
                                     "its password from PGPASSWORD or the password file."),
                      QStringLiteral("user")});
}

// Adds the help option itself. True only when the caller should go on, with exitCode then
// untouched. --help prints the help and stops with kDone; a parse error or too many positional
// arguments stops with kUsage.
bool parse(QCommandLineParser& parser, const QStringList& args, const CommandHelp& help,
           int* exitCode, int positional)
{
    parser.addHelpOption();
    const QString& command = help.command;
    if (!parser.parse(args)) {
        *exitCode = usageError(parser.errorText(), command);
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printHelp(parser, help);
        *exitCode = kDone;
        return false;
    }
    // With positional 1 and arguments "a b", extra is "b" and the message reads "unexpected
    // argument 'b'".
    const QStringList extra = parser.positionalArguments().mid(positional);
    if (!extra.isEmpty()) {
        *exitCode = usageError(
            QStringLiteral("unexpected argument '%1'").arg(extra.join(QLatin1Char(' '))), command);
        return false;
    }
    return true;
}

// The stored settings come first, then --host, --port, --dbname and --user in that order, each
// overriding what came before. With "--host db:5433 --port 6000" the port ends as 6000. A host
// without a port leaves the earlier port.
std::optional<ConnectionParams> connectionFrom(const QCommandLineParser& parser)
{
    ConnectionParams p;
    if (SettingsStore().exists()) {
        cWH_Con con;
        con.LoadDatabaseReg();
        p = con.Params();
        // A value missing from the store reads as NUL characters: treat it as unset.
        for (QString* field : {&p.host, &p.dbName, &p.user, &p.password})
            if (field->contains(QChar(u'\0')))
                field->clear();
    }
    if (parser.isSet(QStringLiteral("host"))) {
        const ServerAddress a = ParseServer(parser.value(QStringLiteral("host")));
        if (!a.portValid) {
            err(QStringLiteral("--host: the port must be a number from 1 to 65535"));
            return std::nullopt;
        }
        p.host = a.host;
        if (a.port > 0)
            p.port = a.port;
    }
    if (parser.isSet(QStringLiteral("port"))) {
        p.port = ParsePort(parser.value(QStringLiteral("port")));
        // ParsePort gives a negative value for anything outside 1 to 65535.
        if (p.port < 0) {
            err(QStringLiteral("--port takes a number from 1 to 65535"));
            return std::nullopt;
        }
    }
    if (parser.isSet(QStringLiteral("dbname")))
        p.dbName = parser.value(QStringLiteral("dbname"));
    if (parser.isSet(QStringLiteral("user"))) {
        // The stored password belongs to the stored user, so it is dropped for any other user and
        // kept when the same user is named.
        if (parser.value(QStringLiteral("user")) != p.user)
            p.password.clear();
        p.user = parser.value(QStringLiteral("user"));
    }
    return p;
}

// Inverted: empty on success, and an exit code only when the caller must stop.
std::optional<int> connect(const QCommandLineParser& parser)
{
    const std::optional<ConnectionParams> params = connectionFrom(parser);
    if (!params)
        return kUsage;
    QString error;
    if (OpenConnection(*params, &error))
        return std::nullopt;
    err(QStringLiteral("cannot connect to the database: ") + error);
    return kFailed;
}

int connectedCommand(const QStringList& args, const CommandHelp& help,
                     const std::function<int()>& work)
{
    // No extra options, and the work does not see the parser.
    return connectedCommandWith(args, help, {},
                                [&work](const QCommandLineParser&) { return work(); });
}

int connectedCommandWith(const QStringList& args, const CommandHelp& help,
                         const QList<QCommandLineOption>& options,
                         const std::function<int(const QCommandLineParser&)>& work, int positional)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(help.description);
    addConnectionOptions(parser);
    for (const QCommandLineOption& o : options)
        parser.addOption(o);
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, positional))
        return exitCode;
    if (const std::optional<int> failed = connect(parser))
        return *failed;
    // Reached only with the options parsed and the connection open.
    return work(parser);
}

std::optional<bool> accountExists(const QString& code)
{
    // The code is matched as given; actAs upper-cases it first.
    auto rs = QueryRows(QStringLiteral("SELECT 1 FROM mst_user_id WHERE uid_code=?"), {code});
    if (!rs) {
        err(LastDbError().description);
        return std::nullopt;
    }
    // Empty only on a query error, already printed; otherwise whether any row came back.
    return rs->next();
}

std::optional<int> actAs(const QString& user)
{
    const QString code = user.toUpper();
    const std::optional<bool> exists = accountExists(code);
    if (!exists)
        return kFailed;
    if (!*exists) {
        err(QStringLiteral("there is no account %1").arg(code));
        return kFailed;
    }
    // Set only after the account is found, so a failed lookup leaves the session's user unchanged.
    session().gUserCode = code;
    return std::nullopt;
}

int report(const Outcome& o)
{
    if (!o) {
        err(o.message);
        // A refused outcome and a failed one get different exit codes.
        return o.refused ? kRefused : kFailed;
    }
    if (!o.message.isEmpty())
        out(o.message);
    return kDone;
}

int dispatch(const QStringList& args, const QString& summary, const QList<Subcommand>& commands)
{
    // args[0] is the group and args[1] the command; a command's run receives the arguments from
    // its own name on.
    const QString group = args.value(0);
    const QString name = args.value(1);
    for (const Subcommand& c : commands)
        if (c.name == name)
            return c.run(args.mid(1));
    // No command prints the list to standard error with kUsage; --help or -h prints it to standard
    // output with kDone.
    if (name.isEmpty() || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        QString text = QStringLiteral("usage: tovakctl %1 COMMAND [options]\n\n%2\n\nCommands:")
                           .arg(group, wrapped(summary));
        // The name column is at least 8 wide plus 2 spaces: with a longest name of 11, every name
        // is padded to 13.
        qsizetype width = 8;
        for (const Subcommand& c : commands)
            width = qMax(width, c.name.size());
        for (const Subcommand& c : commands)
            text += QStringLiteral("\n  %1%2").arg(c.name.leftJustified(width + 2), c.summary);
        text += QStringLiteral("\n\nAdd --help after a command for its options.");
        if (name.isEmpty()) {
            err(QStringLiteral("'%1' needs a command").arg(group));
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            return kUsage;
        }
        out(text);
        return kDone;
    }
    return usageError(QStringLiteral("unknown command '%1 %2'").arg(group, name), group);
}

std::optional<QString> readSecret(const QString& prompt)
{
    QByteArray line;
    bool ended = false;
    {
        SilentInput silent(prompt);
        for (;;) {
            const int c = std::fgetc(stdin);
            if (c == EOF) {
                ended = true;
                break;
            }
            if (c == '\n')
                break;
            // Checked before the append: 1,000 bytes are accepted and the 1,001st fails.
            if (line.size() >= kMaxSecretLine) {
                err(QStringLiteral("the line on standard input is longer than 1,000 characters"));
                return std::nullopt;
            }
            line.append(static_cast<char>(c));
        }
    }
    // Input that ends after a partial line still yields that line; a bare Enter yields an empty
    // string, not a failure.
    if (ended && line.isEmpty()) {
        err(QStringLiteral("standard input ended before a line was read"));
        return std::nullopt;
    }
    // A CRLF line ending leaves the CR here.
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    // Stateless decoding of the whole line at once, so any invalid byte sequence fails instead of
    // being replaced.
    if (utf8.hasError()) {
        err(QStringLiteral("standard input is not UTF-8 text"));
        return std::nullopt;
    }
    return text;
}

}  // namespace tovak::cli
