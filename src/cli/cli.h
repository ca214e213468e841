#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <functional>

#include "data/database.h"
#include "data/outcome.h"

// Shared pieces of the tovakctl commands.
namespace tovak::cli {

// Exit codes: 0 done, 1 refused or failed, 2 wrong usage.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

void out(const QString& text);
void err(const QString& text);

// Adds --host, --port, --dbname and --user.
void addConnectionOptions(QCommandLineParser& parser);
// The connection settings of this computer, overridden by the options given; fields left
// empty fall to libpq's own defaults (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD).
ConnectionParams connectionFrom(const QCommandLineParser& parser);
// Parses the command's arguments (args[0] is the command path); prints usage errors.
bool parse(QCommandLineParser& parser, const QStringList& args);
// Opens the shared connection or prints why not.
bool connect(const QCommandLineParser& parser);

// For commands whose only options are the connection's: parses, connects and runs the work.
int connectedCommand(const QStringList& args, const std::function<int()>& work);
// Prints an outcome: its message on standard output, or on standard error when it failed.
int report(const Outcome& outcome);

// One line from standard input; at a terminal it is asked for without echo.
QString readSecret(const QString& prompt);

int dbCommand(const QStringList& args);
int calendarCommand(const QStringList& args);
int demoDataCommand(const QStringList& args);
int settingsCommand(const QStringList& args);
int lockCommand(const QStringList& args);
int userCommand(const QStringList& args);

}  // namespace tovak::cli
