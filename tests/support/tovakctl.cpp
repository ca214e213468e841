/*
 * Runs the tovakctl binary for tests and turns a database's parameters into its connection
 * arguments.
 */
#include "tovakctl.h"

#include <QProcess>

namespace tovak::test {

CtlRun RunTovakctl(const QStringList& args, const QByteArray& input, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TOVAKCTL_PATH), args);
    p.write(input);
    // Closing the write channel gives tovakctl end of input after the given bytes, so a read of
    // standard input does not wait forever.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        qWarning("tovakctl did not finish: %s", qPrintable(args.join(QLatin1Char(' '))));
    // A crashed run reports exit code -1; output is decoded in the local 8-bit encoding.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QStringList ConnectionArgs(const ConnectionParams& p)
{
    return {QStringLiteral("--host"),   p.host,   QStringLiteral("--port"), QString::number(p.port),
            QStringLiteral("--dbname"), p.dbName, QStringLiteral("--user"), p.user};
}

}  // namespace tovak::test
