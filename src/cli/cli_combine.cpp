/*
 * Combines the depots' mutation files of one folder into a single file in the Export folder, or
 * with --list only names them. The shared parse allows one positional argument, the folder. The
 * folder must exist before ListMutationFiles picks the files. The same list is printed for --list
 * and handed to CombineMutationFiles, so both show the same files. A failed combine goes through
 * report, which picks the exit code from the outcome.
 */
#include <QDir>

#include "cli.h"
#include "maintenance/combine.h"
#include "shared/paths.h"

namespace tovak::cli {

int combineCommand(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("combine"), QStringLiteral("FOLDER [--list]"),
        QStringLiteral("Combines the depots' mutation files of FOLDER (every *.mdb with "
                       "\"mutation\" in its name, any case, but Combine_WH.Mdb) into "
                       "Combine_WH.Mdb in the Export folder: Mutation_Temp with every row, "
                       "Mutation with equal rows of one depot summed. Prints the file's path, "
                       "the files and the rows combined. --list only names the files. Exit 3 "
                       "when no file is found, the files' first or last days differ, two files "
                       "hold one depot or a file cannot be read; nothing is written then.")};
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QStringLiteral("The folder of the depots' mutation files."));
    parser.addOption({QStringLiteral("list"), QStringLiteral("Name the files only.")});
    int exitCode = kDone;
    // At most one positional argument is allowed, but parse still accepts none, hence the check
    // that follows.
    if (!parse(parser, args, help, &exitCode, 1))
        return exitCode;
    if (parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("combine needs a FOLDER"), help.command);
    const QString folder = parser.positionalArguments().constFirst();
    if (!QFileInfo(folder).isDir())
        return report(Outcome::failed(QStringLiteral("%1 is not a folder").arg(folder)));
    const QStringList files = ListMutationFiles(folder);
    if (parser.isSet(QStringLiteral("list"))) {
        for (const QString& file : files)
            out(file);
        return kDone;
    }
    const Combine done = CombineMutationFiles(folder, files,
                                              QDir(AppSubFolder(QStringLiteral("Export")))
                                                  .filePath(QString::fromLatin1(kCombineFileName)));
    if (!done.outcome)
        return report(done.outcome);
    // One tab-separated line, for example the path, then "3 files" and "120 rows": the file count
    // comes from the list given, the row count from the combine.
    out(QStringLiteral("%1\t%2 files\t%3 rows").arg(done.path).arg(files.size()).arg(done.rows));
    return kDone;
}

}  // namespace tovak::cli
