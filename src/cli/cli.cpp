#include "cli.h"

#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

#include "app/settingsstore.h"
#include "app/whcon.h"

namespace tovak::cli {

void out(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void err(const QString& text)
{
    std::fprintf(stderr, "tovakctl: %s\n", text.toLocal8Bit().constData());
}

void addConnectionOptions(QCommandLineParser& parser)
{
    parser.addOption(
        {QStringLiteral("host"), QStringLiteral("Database server."), QStringLiteral("host")});
    parser.addOption(
        {QStringLiteral("port"), QStringLiteral("Database server port."), QStringLiteral("port")});
    parser.addOption(
        {QStringLiteral("dbname"), QStringLiteral("Database name."), QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("user")});
}

ConnectionParams connectionFrom(const QCommandLineParser& parser)
{
    ConnectionParams p;
    SettingsStore store;
    if (store.exists()) {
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
        p.host = a.host;
        if (a.port > 0)
            p.port = a.port;
    }
    if (parser.isSet(QStringLiteral("port")))
        p.port = parser.value(QStringLiteral("port")).toInt();
    if (parser.isSet(QStringLiteral("dbname")))
        p.dbName = parser.value(QStringLiteral("dbname"));
    if (parser.isSet(QStringLiteral("user"))) {
        // Another user than the stored one brings its own password from libpq's sources.
        if (parser.value(QStringLiteral("user")) != p.user)
            p.password.clear();
        p.user = parser.value(QStringLiteral("user"));
    }
    return p;
}

bool parse(QCommandLineParser& parser, const QStringList& args)
{
    parser.addHelpOption();
    if (!parser.parse(args)) {
        err(parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out(parser.helpText());
        return false;
    }
    return true;
}

bool connect(const QCommandLineParser& parser)
{
    QString error;
    if (OpenConnection(connectionFrom(parser), &error))
        return true;
    err(QStringLiteral("cannot connect to the database: ") + error);
    return false;
}

int connectedCommand(const QStringList& args, const std::function<int()>& work)
{
    QCommandLineParser parser;
    addConnectionOptions(parser);
    if (!parse(parser, args))
        return kUsage;
    if (!connect(parser))
        return kFailed;
    return work();
}

int report(const Outcome& o)
{
    if (!o) {
        err(o.message);
        return kFailed;
    }
    if (!o.message.isEmpty())
        out(o.message);
    return kDone;
}

QString readSecret(const QString& prompt)
{
    std::string line;
#ifdef Q_OS_UNIX
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
        std::fflush(stderr);
        termios saved{};
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
        return QString::fromLocal8Bit(line.c_str());
    }
#else
    Q_UNUSED(prompt);
#endif
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.c_str());
}

}  // namespace tovak::cli
