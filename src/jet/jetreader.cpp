#include "jetreader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "jet/jetprotocol.h"

namespace tovak {

namespace {

// Beside the running program (its build folder, or where it is installed), else on PATH.
QString readerProgram()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kJetReaderName);
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(kJetReaderName);
}

// Asks the reader process; a crash, a limit reached or an answer cut short is a damaged
// file, never this program's end.
JetRead askReader(const JetRequest& request)
{
    const auto damaged = [&request](const QString& why) {
        return JetRead{
            Outcome::refusedWith(request.name + QStringLiteral(": the file is damaged (") + why +
                                 QStringLiteral(").")),
            {}};
    };
    const QString program = readerProgram();
    if (program.isEmpty())
        return {Outcome::failed(QStringLiteral("The Access file reader %1 is not installed beside "
                                               "the program.")
                                    .arg(kJetReaderName)),
                {}};
    QProcess reader;
    reader.start(program, {});
    if (!reader.waitForStarted(30000))
        return {Outcome::failed(QStringLiteral("%1 could not be started: %2")
                                    .arg(kJetReaderName, reader.errorString())),
                {}};
    reader.write(EncodeJetRequest(request));
    reader.closeWriteChannel();
    // The reader's own limits end a loop; this is the wall clock around them.
    if (!reader.waitForFinished(kJetReaderSeconds * 2 * 1000)) {
        reader.kill();
        reader.waitForFinished(5000);
        return damaged(QStringLiteral("its reading did not end"));
    }
    if (reader.exitStatus() != QProcess::NormalExit)
        return damaged(QStringLiteral("its reader stopped"));
    JetRead read;
    if (!DecodeJetAnswer(reader.readAllStandardOutput(), &read))
        return damaged(QStringLiteral("its reader ended with code %1").arg(reader.exitCode()));
    return read;
}

}  // namespace

JetRead ReadJetTable(const QString& path, const QString& table, const QStringList& columns)
{
    const QString file = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        return {Outcome::refusedWith(file + QStringLiteral(": the file is missing.")), {}};
    return askReader({file, QFileInfo(path).absoluteFilePath(), {}, table, columns});
}

JetRead ReadJetTableFrom(QByteArray bytes, const QString& name, const QString& table,
                         const QStringList& columns)
{
    return askReader({name, {}, bytes, table, columns});
}

}  // namespace tovak
