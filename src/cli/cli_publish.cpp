/*
 * Runs the release chain from the command line. publish makes a key pair, packs a program folder,
 * and uploads a signed release or the signed report layouts. update check runs the start-up
 * version check against this computer's FTP settings. Each command parses its options first and
 * reads key files only after its required values are present. The secret key file holds hex on its
 * first line: keygen writes it and readKey reads it back for release and reports. The FTP password
 * is prompted for only after the key has loaded.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cli.h"
#include "shared/connectionsettings.h"
#include "shared/session.h"
#include "shared/settingsstore.h"
#include "update/release.h"

namespace tovak::cli {

namespace {

// A key file: the key as hex on its first line.
std::optional<QByteArray> readKey(const QString& path, int size)
{
    // Returns nothing, after printing why, when the file cannot be opened or its first line does
    // not decode to exactly size bytes. Callers pass 64 for a secret key and 32 for a public one.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("cannot read the key %1").arg(path));
        return std::nullopt;
    }
    // Only the first line counts, trimmed of surrounding whitespace; this matches the single hex
    // line keygen writes.
    const QByteArray key = QByteArray::fromHex(f.readLine().trimmed());
    // A wrong size, including an empty line, is rejected, so a 32-byte public key given where 64
    // bytes are expected fails here.
    if (key.size() != size) {
        err(QStringLiteral("%1 does not hold a key").arg(path));
        return std::nullopt;
    }
    return key;
}

// Adds the options shared by release and reports. The password has no option; serverFrom prompts
// for it.
void addServerOptions(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("ftp-server"), QStringLiteral("The FTP server (host[:port])."),
                      QStringLiteral("host")});
    parser.addOption({QStringLiteral("ftp-user"),
                      QStringLiteral("The FTP user; the password is "
                                     "read from standard input."),
                      QStringLiteral("user")});
    parser.addOption(
        {QStringLiteral("key"), QStringLiteral("The secret key file."), QStringLiteral("file")});
}

std::optional<FtpServer> serverFrom(const QCommandLineParser& parser)
{
    // Returns nothing when no password could be read, and both callers turn that into the failed
    // exit code.
    const std::optional<QString> password = readSecret(QStringLiteral("FTP password: "));
    if (!password)
        return std::nullopt;
    return FtpServer{parser.value(QStringLiteral("ftp-server")),
                     parser.value(QStringLiteral("ftp-user")), *password};
}

// Writes the secret half as one hex line ending in a newline, the form readKey reads back, and
// prints the public half as hex on standard output.
int keygen(const QStringList& args)
{
    const CommandHelp help{QStringLiteral("publish keygen"), QStringLiteral("--secret FILE"),
                           QStringLiteral("Makes a release key pair: the secret half into FILE "
                                          "(readable by its owner only; keep it outside the "
                                          "repository), the public half printed as hex for "
                                          "src/update/releasekey.h.")};
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("secret"), QStringLiteral("Where the secret key goes."),
                      QStringLiteral("file")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    const QString path = parser.value(QStringLiteral("secret"));
    if (path.isEmpty())
        return usageError(QStringLiteral("publish keygen needs --secret FILE"), help.command);
    // An existing file is refused rather than replaced, so a secret key already in use is not
    // lost.
    if (QFileInfo::exists(path))
        return report(Outcome::refusedWith(
            QStringLiteral("%1 exists; a key is never overwritten").arg(path)));
    const ReleaseKeys keys = MakeReleaseKeys();
    QFile f(path);
    // The steps short-circuit in order: open creates the file, owner-only permissions are set,
    // then the hex is written. Any failing step reports the same write failure.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(keys.secretKey.toHex() + '\n') < 0)
        return report(Outcome::failed(QStringLiteral("cannot write %1").arg(path)));
    out(QString::fromLatin1(keys.publicKey.toHex()));
    return kDone;
}

int pack(const QStringList& args)
{
    const CommandHelp help{QStringLiteral("publish pack"), QStringLiteral("FOLDER PACKAGE.7z"),
                           QStringLiteral("Packs a program folder as this platform's package.")};
    QCommandLineParser parser;
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 2))
        return exitCode;
    const QStringList a = parser.positionalArguments();
    // Anything but exactly a folder and a package name is a usage error.
    if (a.size() != 2)
        return usageError(QStringLiteral("publish pack needs FOLDER and PACKAGE"), help.command);
    return report(PackProgram(a[0], a[1]));
}

int release(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("publish release"),
        QStringLiteral(
            "--version V --package P --updater U --key FILE --ftp-server H --ftp-user U"),
        QStringLiteral("Publishes a release for this platform in /TOVAK/: the package, the "
                       "updater, the manifest signed with the secret key, then version_sv.inf "
                       "last; each is uploaded under a temporary name and renamed. The FTP "
                       "password is read from standard input.")};
    QCommandLineParser parser;
    addServerOptions(parser);
    // version, package and updater are declared in one loop with the same value name; key,
    // ftp-server and ftp-user come from addServerOptions.
    for (const char* name : {"version", "package", "updater"})
        parser.addOption({QLatin1String(name),
                          QStringLiteral("The release's %1.").arg(QLatin1String(name)),
                          QStringLiteral("value")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    // These five values are checked before any file is read or any password is prompted for, so a
    // usage error costs no input.
    for (const char* name : {"version", "package", "updater", "key", "ftp-server"})
        if (parser.value(QLatin1String(name)).isEmpty())
            return usageError(QStringLiteral("publish release needs --%1").arg(QLatin1String(name)),
                              help.command);
    // The key is read before the password prompt, so a missing or malformed key file fails without
    // asking for the password.
    const std::optional<QByteArray> key = readKey(parser.value(QStringLiteral("key")), 64);
    if (!key)
        return kFailed;
    const std::optional<FtpServer> server = serverFrom(parser);
    if (!server)
        return kFailed;
    return report(PublishRelease(*server, parser.value(QStringLiteral("version")),
                                 parser.value(QStringLiteral("package")),
                                 parser.value(QStringLiteral("updater")), *key));
}

int reports(const QStringList& args)
{
    const CommandHelp help{QStringLiteral("publish reports"),
                           QStringLiteral("FOLDER --key FILE --ftp-server H --ftp-user U"),
                           QStringLiteral("Publishes the report layouts of FOLDER (each must load) "
                                          "as /Report/Report.Zip with its signature.")};
    QCommandLineParser parser;
    addServerOptions(parser);
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode, 1))
        return exitCode;
    // Only the first positional argument is used, as the layout folder.
    if (parser.positionalArguments().isEmpty() || parser.value(QStringLiteral("key")).isEmpty())
        return usageError(QStringLiteral("publish reports needs FOLDER and --key"), help.command);
    const std::optional<QByteArray> key = readKey(parser.value(QStringLiteral("key")), 64);
    if (!key)
        return kFailed;
    const std::optional<FtpServer> server = serverFrom(parser);
    if (!server)
        return kFailed;
    return report(PublishReports(*server, parser.positionalArguments().constFirst(), *key));
}

// Chooses the key and loads this computer's connection settings. It then maps the four states
// CheckForUpdate returns to output and exit codes.
int check(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("update check"), QStringLiteral("[--folder DIR] [--public-key FILE]"),
        QStringLiteral("Runs the version check of the start with this computer's FTP settings "
                       "for the program folder (the folder of tovakctl by default): prints "
                       "\"up to date\", or \"ready VERSION\" with the updater put in the folder. "
                       "Exit 3 when a published release cannot be checked, 1 when the server "
                       "does not answer. --public-key checks against another key than the "
                       "program's, for a release before it goes out.")};
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("folder"), QStringLiteral("The program folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("public-key"), QStringLiteral("A public key file."),
                      QStringLiteral("file")});
    int exitCode = kDone;
    if (!parse(parser, args, help, &exitCode))
        return exitCode;
    // The built-in release key is used unless --public-key names a file holding 32 bytes as hex,
    // which then replaces it.
    QByteArray key = BuiltInReleaseKey();
    if (parser.isSet(QStringLiteral("public-key"))) {
        const std::optional<QByteArray> given =
            readKey(parser.value(QStringLiteral("public-key")), 32);
        if (!given)
            return kFailed;
        key = *given;
    }
    ConnectionSettings con;
    con.LoadDatabaseReg();
    // The settings' marker of a missing value is no host to look for.
    if (const QString ftp = con.FTP_Server.trimmed();
        ftp.isEmpty() || ftp == SettingsStore::kErrorCuy) {
        err(
            QStringLiteral("no FTP server is set on this computer; updates are off (set one on "
                           "the database setup screen)"));
        return kFailed;
    }
    // Without --folder the check works on the folder that holds the running program.
    const QString folder = parser.isSet(QStringLiteral("folder"))
                               ? parser.value(QStringLiteral("folder"))
                               : QCoreApplication::applicationDirPath();
    // The check gets the server text as loaded, not the trimmed copy tested above.
    const UpdateFound found =
        CheckForUpdate({con.FTP_Server, con.FTP_User, con.FTP_Pass}, folder, ProgramVersionText(),
                       key, SettingsStore().allowedOlderRelease());
    switch (found.state) {
    case UpdateState::UpToDate:
        out(QStringLiteral("up to date"));
        return kDone;
    case UpdateState::Ready:
        out(QStringLiteral("ready ") + found.version);
        return kDone;
    // A release that is there but cannot be checked is refused (exit 3); no answer from the server
    // is a plain failure (exit 1).
    case UpdateState::Broken:
        return report(Outcome::refusedWith(found.message));
    case UpdateState::Unreachable:
        return report(Outcome::failed(found.message));
    }
    // This is reached only for a state value outside the four cases above.
    return kFailed;
}

}  // namespace

// Routes the publish subcommands by name to the handlers above.
int publishCommand(const QStringList& args)
{
    return dispatch(
        args, QStringLiteral("The release process: keys, packages, releases, reports."),
        {{QStringLiteral("keygen"), QStringLiteral("make a release key pair"), keygen},
         {QStringLiteral("pack"), QStringLiteral("pack a program folder"), pack},
         {QStringLiteral("release"), QStringLiteral("publish a signed release"), release},
         {QStringLiteral("reports"), QStringLiteral("publish the signed report layouts"),
          reports}});
}

int updateCommand(const QStringList& args)
{
    return dispatch(
        args, QStringLiteral("The version check of this computer."),
        {{QStringLiteral("check"), QStringLiteral("check for a published release"), check}});
}

}  // namespace tovak::cli
