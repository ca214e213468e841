/*
 * Builds, signs, publishes, checks and installs program releases and report archives on the FTP
 * server, using libsodium signatures and an external 7-Zip program. Publishing hashes the package
 * and updater into a manifest, signs the manifest with the secret key and uploads everything with
 * version_sv.inf last. A client reads version_sv.inf, then the signed manifest, and fetches the
 * updater whose SHA-256 the manifest names; installing fetches the package, checks its hash and
 * the archive listing, unpacks beside the program folder and hands the files to
 * ReplaceProgramFiles. Report archives are signed directly and swapped in as a whole folder.
 */
#include "release.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <sodium.h>

#include "data/formatting.h"
#include "output/reportlayout.h"
#include "update/install.h"
#include "update/releasekey.h"

namespace tovak {

namespace {

QString sevenZip()
{
    // The first of these names found on the search path wins; empty when none is found, which
    // every caller reports as a failure.
    for (const char* name : {"7zz", "7z", "7za"})
        if (const QString path = QStandardPaths::findExecutable(QLatin1String(name));
            !path.isEmpty())
            return path;
    return {};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives empty bytes, with no separate error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Why an archive entry may not be unpacked; empty when it may.
QString entryRefusal(const QString& path, const QString& attributes, const QString& link,
                     bool folders)
{
    const QString p = QDir::fromNativeSeparators(path);
    // Refuses paths starting with "/" and drive paths such as "C:x", with a colon in second place.
    if (p.startsWith(QLatin1Char('/')) || (p.size() > 1 && p[1] == QLatin1Char(':')))
        return QStringLiteral("%1 is an absolute path").arg(path);
    // Any ".." part is refused, even one that would stay inside, such as "a/../b".
    if (p.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QStringLiteral("%1 climbs out of the report folder").arg(path);
    // With folders false, as for report archives, every entry must sit at the top level.
    if (!folders && p.contains(QLatin1Char('/')))
        return QStringLiteral("%1 lies in a subfolder").arg(path);
    // A link shows as an "l" file type in the unix part of the attributes, or by its target.
    const int unix = attributes.indexOf(QLatin1Char(' '));
    if (!link.isEmpty() || (unix >= 0 && attributes.mid(unix + 1).startsWith(QLatin1Char('l'))))
        return QStringLiteral("%1 is a link").arg(path);
    return {};
}

// Why the archive may not be unpacked, entry by entry; empty when it may.
QString archiveRefusal(const QString& zip, const QString& archive, bool folders)
{
    QProcess list;
    list.start(zip, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), archive});
    // The listing must finish within 60 seconds with exit code 0, or the archive is refused.
    if (!list.waitForFinished(60000) || list.exitCode() != 0)
        return QStringLiteral("it cannot be read");
    // One block of "Name = value" lines per entry.
    QString path, attributes, link;
    int entries = 0;
    const QStringList lines =
        QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The loop runs one step past the last line as if it were blank, so the final block is checked
    // even without a trailing blank line.
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        const QString line = i < lines.size() ? lines[i].trimmed() : QString();
        if (line.isEmpty()) {
            // A blank line closes a block; a block without a Path is neither checked nor counted.
            if (!path.isEmpty()) {
                if (const QString why = entryRefusal(path, attributes, link, folders);
                    !why.isEmpty())
                    return why;
                ++entries;
            }
            path.clear();
            attributes.clear();
            link.clear();
            continue;
        }
        const QString key = line.section(QStringLiteral(" = "), 0, 0);
        // section(" = ", 1) keeps everything after the first separator, so a value that itself
        // holds " = " is kept whole.
        const QString value = line.section(QStringLiteral(" = "), 1);
        if (key == QLatin1String("Path"))
            path = value;
        else if (key == QLatin1String("Attributes"))
            attributes = value;
        else if (key == QLatin1String("Symbolic Link"))
            link = value;
    }
    return entries == 0 ? QStringLiteral("it is empty") : QString();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

}  // namespace

ReleaseKeys MakeReleaseKeys()
{
    // sodium_init may run any number of times; a failure gives empty keys.
    if (sodium_init() < 0)
        return {};
    // crypto_sign keys are Ed25519; the public half checks what the secret half signs.
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    return {pk, sk};
}

QByteArray SignRelease(const QByteArray& bytes, const QByteArray& secretKey)
{
    // A secret key of the wrong length gives an empty signature, which PublishRelease refuses.
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray sig(crypto_sign_BYTES, '\0');
    // A detached signature is kept apart from the signed bytes, as the .sig files beside each
    // archive and manifest.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         size_t(bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}

bool SignatureHolds(const QByteArray& bytes, const QByteArray& signature,
                    const QByteArray& publicKey)
{
    // Lengths are checked before verifying, so a signature or key of the wrong size is false
    // rather than read past its end.
    return sodium_init() >= 0 && signature.size() == crypto_sign_BYTES &&
           publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QByteArray BuiltInReleaseKey()
{
    return QByteArray::fromHex(kReleasePublicKeyHex);
}

QString Sha256Hex(const QByteArray& bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       quint64(bytes.size()));
    // 64 lowercase hex characters, the length ReleaseManifest::parse insists on.
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(digest), sizeof digest).toHex());
}

Outcome InstallReportArchive(const QString& archive, const QByteArray& signature,
                             const QString& reportFolder, const QByteArray& publicKey)
{
    auto refused = [](const QString& why) {
        return Outcome::refusedWith(QStringLiteral("The report archive was not taken, the reports "
                                                   "were kept: %1.")
                                        .arg(why));
    };
    // The signature covers the archive's exact bytes and is checked before 7-Zip opens anything.
    if (!SignatureHolds(readAll(archive), signature, publicKey))
        return refused(QStringLiteral("it is not signed by the release key"));
    const QString zip = sevenZip();
    if (zip.isEmpty())
        return Outcome::failed(QStringLiteral("7-Zip must be installed to unpack the reports."));
    // Entries are checked from the listing before extraction: absolute paths, "..", subfolders and
    // links each refuse the archive.
    if (const QString why = archiveRefusal(zip, archive, false); !why.isEmpty())
        return refused(why);

    // Unpacked beside the folder, checked whole, then swapped in.
    const QDir parent = QFileInfo(reportFolder).dir();
    // Staging sits beside the report folder, on the same file system, so the later swap is a
    // rename.
    QTemporaryDir staging(parent.filePath(QStringLiteral("Report.new-XXXXXX")));
    if (!staging.isValid())
        return Outcome::failed(QStringLiteral("cannot make a folder beside %1").arg(reportFolder));
    QProcess unpack;
    unpack.start(zip, {QStringLiteral("x"), QStringLiteral("-y"),
                       QStringLiteral("-o") + staging.path(), archive});
    if (!unpack.waitForFinished(120000) || unpack.exitCode() != 0)
        return refused(QStringLiteral("it cannot be unpacked"));
    QDirIterator it(staging.path(),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // After unpacking, every entry must be a plain file that loads as a report layout; one bad
        // file refuses the whole archive and the old reports stay.
        if (!f.isFile() || f.isSymLink())
            return refused(QStringLiteral("%1 is not a plain file").arg(f.fileName()));
        ReportLayout layout;
        if (const Outcome o = LoadReportLayout(f.filePath(), &layout); !o)
            return refused(QStringLiteral("%1 is not a report layout of this program (%2)")
                               .arg(f.fileName(), o.message));
    }
    // Owner full access, group and others read and enter, so the swapped-in folder is readable
    // beyond its owner.
    QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther);
    // The report folder is never missing: the two folders change names in one step, and
    // the old reports go with the staging folder.
    if (const Outcome o = SwapFolderIn(staging.path(), reportFolder); !o)
        return o;
    // On return QTemporaryDir removes its folder, which after the swap holds the old reports when
    // there were any.
    return Outcome::done();
}

FtpResult DownloadReports(const FtpServer& server, const QString& reportFolder,
                          const QByteArray& publicKey)
{
    // The archive and its signature are fetched into a temporary folder removed on return.
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("Report.Zip"));
    const QString signature = work.filePath(QStringLiteral("Report.Zip.sig"));
    const FtpClient ftp(server);
    FtpResult got = ftp.get(QStringLiteral("/Report/Report.Zip"), archive);
    // No archive on the server is not an error: the reports stay as they are.
    if (got.notFound)
        return {Outcome::done()};  // nothing published
    if (!got.outcome)
        return got;
    got = ftp.get(QStringLiteral("/Report/Report.Zip.sig"), signature);
    // A missing .sig passes here; InstallReportArchive's signature check then decides.
    if (!got.outcome && !got.notFound)
        return got;
    return {InstallReportArchive(archive, readAll(signature), reportFolder, publicKey)};
}

QString ReleasePlatform()
{
    // For example "windows-x86_64", or "linux-arm64" on a 64-bit ARM Linux; it names every
    // published file and must match the manifest's platform.
    return QSysInfo::productType() == QLatin1String("windows")
               ? QStringLiteral("windows-") + QSysInfo::currentCpuArchitecture()
               : QSysInfo::kernelType() + QLatin1Char('-') + QSysInfo::currentCpuArchitecture();
}

QString PackageName(const QString& platform)
{
    return QStringLiteral("TOVAK-%1.7z").arg(platform);
}

QString UpdaterName(const QString& platform)
{
    return QStringLiteral("Lumo_Update_WH-%1").arg(platform);
}

QString ManifestName(const QString& platform)
{
    return QStringLiteral("release-%1.inf").arg(platform);
}

QByteArray ReleaseManifest::text() const
{
    // These bytes are signed as they are, and parse reads the same layout back: a settings section
    // with the version, a release section with the platform and both hashes.
    return QStringLiteral(
               "[settings]\nversion=%1\n[release]\nplatform=%2\npackage_sha256=%3\n"
               "updater_sha256=%4\n")
        .arg(version, platform, packageSha256, updaterSha256)
        .toUtf8();
}

std::optional<ReleaseManifest> ReleaseManifest::parse(const QByteArray& text)
{
    ReleaseManifest m;
    QString section;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // A "[name]" line switches the section; keys are matched only within their own section,
        // and a later duplicate key overwrites an earlier one.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const QString key = line.section(QLatin1Char('='), 0, 0),
                      value = line.section(QLatin1Char('='), 1);
        if (section == QLatin1String("settings") && key == QLatin1String("version"))
            m.version = value;
        else if (section == QLatin1String("release") && key == QLatin1String("platform"))
            m.platform = value;
        else if (section == QLatin1String("release") && key == QLatin1String("package_sha256"))
            m.packageSha256 = value;
        else if (section == QLatin1String("release") && key == QLatin1String("updater_sha256"))
            m.updaterSha256 = value;
    }
    // Both hashes must be 64 characters, the length of Sha256Hex's output; anything shorter or
    // missing makes the manifest unreadable.
    if (m.version.isEmpty() || m.platform.isEmpty() || m.packageSha256.size() != 64 ||
        m.updaterSha256.size() != 64)
        return std::nullopt;
    return m;
}

QString VersionFileText(const QString& version)
{
    // The same [settings] version layout that ReadIni reads from version_lo.inf and
    // version_sv.inf.
    return QStringLiteral("[settings]\nversion=%1\n").arg(version);
}

namespace {

// The platform's manifest from the server, its signature checked; a reason when not.
std::optional<ReleaseManifest> signedManifest(const FtpClient& ftp, const QString& work,
                                              const QByteArray& publicKey, QString* why)
{
    const QString name = ManifestName(ReleasePlatform());
    const QString local = QDir(work).filePath(name);
    // The manifest and its .sig are fetched from /TOVAK/ into work; the first failed download
    // gives the reason and stops.
    for (const QString& file : {name, name + QStringLiteral(".sig")})
        if (const FtpResult got =
                ftp.get(QStringLiteral("/TOVAK/") + file, QDir(work).filePath(file));
            !got.outcome) {
            *why = QStringLiteral("the release has no %1 for this computer's platform (%2)")
                       .arg(file, got.outcome.message);
            return std::nullopt;
        }
    const QByteArray text = readAll(local);
    // The signature is checked on the raw bytes before they are parsed, so unsigned text is never
    // read as a manifest.
    if (!SignatureHolds(text, readAll(local + QStringLiteral(".sig")), publicKey)) {
        *why = QStringLiteral("its manifest is not signed by the release key");
        return std::nullopt;
    }
    std::optional<ReleaseManifest> m = ReleaseManifest::parse(text);
    // A manifest for another platform is not taken here, even when its signature holds.
    if (!m || m->platform != ReleasePlatform()) {
        *why = QStringLiteral("its manifest cannot be read for this platform");
        return std::nullopt;
    }
    return m;
}

// Why a release of that version is not taken over the installed one; empty when it is.
QString olderRefusal(const QString& version, const QString& installed, const QString& allowedOlder)
{
    // Taken when nothing is installed yet, when the offered version is newer, or when it equals
    // allowedOlder exactly: installed "2.1", offered "2.0" and allowedOlder "2.0" passes,
    // allowedOlder "2.0.1" does not; an offered version equal to the installed one is refused.
    if (installed.isEmpty() || IsNewerVersion(version, installed) || version == allowedOlder)
        return {};
    return QStringLiteral(
               "it is not newer than the installed version %1; this computer goes "
               "back to it only when told to with 'tovakctl settings set "
               "--allow-older-release %2'")
        .arg(installed, version);
}

QString localUpdater()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Lumo_Update_WH.exe");
#else
    return QStringLiteral("Lumo_Update_WH");
#endif
}

}  // namespace

UpdateFound CheckForUpdate(const FtpServer& server, const QString& programFolder,
                           const QString& ownVersion, const QByteArray& publicKey,
                           const QString& allowedOlder)
{
    const QDir folder(programFolder);
    // version_sv.inf is downloaded into the program folder itself and stays there while an update
    // is Ready; InstallRelease removes it when done.
    const QString published = folder.filePath(QStringLiteral("version_sv.inf"));
    const QString installed = folder.filePath(QStringLiteral("version_lo.inf"));
    const FtpClient ftp(server);
    const FtpResult got = ftp.get(QStringLiteral("/TOVAK/version_sv.inf"), published);
    // No version file on the server means nothing is published, and the default UpdateFound is
    // returned.
    if (got.notFound)
        return {};
    // unreachable is tested before the outcome, so a server that cannot be reached is reported
    // apart from other failures.
    if (got.unreachable)
        return {UpdateState::Unreachable, got.outcome.message};
    if (!got.outcome)
        return {UpdateState::Broken, got.outcome.message};
    const QString version =
        ReadIni(QStringLiteral("settings"), QStringLiteral("version"), {}, published);
    // A missing installed version is this program's own, never "update me".
    if (!QFileInfo::exists(installed))
        writeFileAtomically(installed, VersionFileText(ownVersion).toUtf8());
    const QString current =
        ReadIni(QStringLiteral("settings"), QStringLiteral("version"), {}, installed);
    // An empty published version, or one equal to the installed version, is no update; the
    // downloaded file is removed.
    if (version.isEmpty() || version == current) {
        QFile::remove(published);
        return {};
    }
    auto broken = [&published, &version](const QString& why) {
        QFile::remove(published);
        return UpdateFound{
            UpdateState::Broken,
            QStringLiteral("Version %1 on the server was not taken: %2.").arg(version, why),
            version};
    };
    // An older release offered again is taken only where this computer asked for it.
    if (const QString why = olderRefusal(version, current, allowedOlder); !why.isEmpty())
        return broken(why);
    QTemporaryDir work;
    QString why;
    const std::optional<ReleaseManifest> m = signedManifest(ftp, work.path(), publicKey, &why);
    if (!m)
        return broken(why);
    // version_sv.inf carries no signature, so its version must equal the one in the signed
    // manifest.
    if (m->version != version)
        return broken(QStringLiteral("its manifest is for version %1").arg(m->version));
    const QString updater = work.filePath(localUpdater());
    if (const FtpResult u = ftp.get(QStringLiteral("/TOVAK/") + UpdaterName(m->platform), updater);
        !u.outcome)
        return broken(u.outcome.message);
    const QByteArray program = readAll(updater);
    // The updater is taken only when its SHA-256 equals the manifest's, and only then is it
    // written into the program folder.
    if (Sha256Hex(program) != m->updaterSha256)
        return broken(QStringLiteral("its updater is not the one the manifest names"));
    const QString target = folder.filePath(localUpdater());
    if (!writeFileAtomically(target, program))
        return broken(QStringLiteral("the updater cannot be written to %1").arg(programFolder));
    // Executable for owner, group and others, readable by all, writable by the owner only.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther);
    return {UpdateState::Ready, {}, version};
}

Outcome InstallRelease(const FtpServer& server, const QString& programFolder,
                       const QByteArray& publicKey, const std::function<void(int)>& percent,
                       const QString& allowedOlder)
{
    // What a kill left of an earlier install is finished or undone first.
    if (const Outcome o = FinishInterruptedInstall(programFolder); !o)
        return o;
    auto refused = [](const QString& why) {
        return Outcome::refusedWith(
            QStringLiteral("The update was not installed, nothing was changed: %1.").arg(why));
    };
    const FtpClient ftp(server);
    QTemporaryDir work;
    QString why;
    const std::optional<ReleaseManifest> m = signedManifest(ftp, work.path(), publicKey, &why);
    if (!m)
        return refused(why);
    // The version check reads version_lo.inf as it stands after the interrupted install was
    // settled above.
    if (const QString older =
            olderRefusal(m->version,
                         ReadIni(QStringLiteral("settings"), QStringLiteral("version"), {},
                                 QDir(programFolder).filePath(QStringLiteral("version_lo.inf"))),
                         allowedOlder);
        !older.isEmpty())
        return refused(older);
    const QString package = work.filePath(PackageName(m->platform));
    if (const FtpResult got =
            ftp.get(QStringLiteral("/TOVAK/") + PackageName(m->platform), package);
        !got.outcome)
        return refused(got.outcome.message);
    // The download counts as the first half of the progress.
    if (percent)
        percent(50);
    // The whole package is read into memory to hash it; it must match the signed manifest before
    // 7-Zip sees it.
    if (Sha256Hex(readAll(package)) != m->packageSha256)
        return refused(QStringLiteral("the package is not the one the manifest names"));
    const QString zip = sevenZip();
    if (zip.isEmpty())
        return Outcome::failed(QStringLiteral("7-Zip must be installed to unpack the update."));
    // Folders are allowed in the program package, unlike report archives, but absolute paths, ".."
    // and links still refuse it.
    if (const QString bad = archiveRefusal(zip, package, true); !bad.isEmpty())
        return refused(bad);
    // Unpacked beside the program folder, then moved over it file by file.
    const QDir folder(programFolder);
    // The TOVAK.new- prefix is the one FinishInterruptedInstall clears from the parent folder when
    // a kill left this staging folder behind.
    QTemporaryDir staging(
        QFileInfo(programFolder).dir().filePath(QStringLiteral("TOVAK.new-XXXXXX")));
    if (!staging.isValid())
        return Outcome::failed(QStringLiteral("cannot unpack beside %1").arg(programFolder));
    QProcess unpack;
    unpack.start(zip, {QStringLiteral("x"), QStringLiteral("-y"),
                       QStringLiteral("-o") + staging.path(), package});
    if (!unpack.waitForFinished(600000) || unpack.exitCode() != 0)
        return refused(QStringLiteral("the package cannot be unpacked"));
    // Files placed map onto 50 to 99 percent: 2 of 4 gives 50 + 98 / 4 = 74, all 4 give 99;
    // max(total, 1) keeps an empty staging folder from dividing by zero.
    const auto placed = [&percent](int done, int total) {
        if (percent)
            percent(50 + 49 * done / std::max(total, 1));
    };
    // On failure ReplaceProgramFiles has already undone its own changes; the staging folder goes
    // when staging leaves scope.
    if (const Outcome o = ReplaceProgramFiles(staging.path(), programFolder, m->version, placed);
        !o)
        return o;
    // version_sv.inf only marks a pending update, so it goes once the install is recorded.
    QFile::remove(folder.filePath(QStringLiteral("version_sv.inf")));
    if (percent)
        percent(100);
    return Outcome::done();
}

Outcome PublishRelease(const FtpServer& server, const QString& version, const QString& package,
                       const QString& updater, const QByteArray& secretKey)
{
    if (version.trimmed().isEmpty())
        return Outcome::refusedWith(QStringLiteral("A release needs a version."));
    // The manifest carries the SHA-256 of the package and updater exactly as they are uploaded,
    // for this computer's platform.
    const ReleaseManifest m{version.trimmed(), ReleasePlatform(), Sha256Hex(readAll(package)),
                            Sha256Hex(readAll(updater))};
    const QByteArray signature = SignRelease(m.text(), secretKey);
    if (signature.isEmpty())
        return Outcome::refusedWith(QStringLiteral("The secret key cannot sign."));
    QTemporaryDir work;
    const QString manifest = work.filePath(ManifestName(m.platform));
    const QString versionFile = work.filePath(QStringLiteral("version_sv.inf"));
    if (!writeFileAtomically(manifest, m.text()) ||
        !writeFileAtomically(manifest + QStringLiteral(".sig"), signature) ||
        !writeFileAtomically(versionFile, VersionFileText(m.version).toUtf8()))
        return Outcome::failed(QStringLiteral("cannot write in %1").arg(work.path()));
    const FtpClient ftp(server);
    // Upload order matters: version_sv.inf, which clients poll, goes last, so it names a version
    // only once its package, updater, manifest and signature are on the server.
    const QList<std::pair<QString, QString>> uploads{
        {package, PackageName(m.platform)},
        {updater, UpdaterName(m.platform)},
        {manifest, ManifestName(m.platform)},
        {manifest + QStringLiteral(".sig"), ManifestName(m.platform) + QStringLiteral(".sig")},
        {versionFile, QStringLiteral("version_sv.inf")}};
    // Each put lands under a .part name and is renamed when complete; the first failure stops the
    // remaining uploads.
    for (const auto& [local, remote] : uploads)
        if (const FtpResult r = ftp.put(local, QStringLiteral("/TOVAK/") + remote); !r.outcome)
            return r.outcome;
    return Outcome::done();
}

Outcome PublishReports(const FtpServer& server, const QString& folder, const QByteArray& secretKey)
{
    // Only top-level *.rpt files are packed, each loaded as a layout first, so one broken layout
    // refuses the whole publication.
    const QStringList layouts = QDir(folder).entryList({QStringLiteral("*.rpt")}, QDir::Files);
    if (layouts.isEmpty())
        return Outcome::refusedWith(QStringLiteral("%1 holds no report layouts.").arg(folder));
    for (const QString& name : layouts) {
        ReportLayout layout;
        if (const Outcome o = LoadReportLayout(QDir(folder).filePath(name), &layout); !o)
            return Outcome::refusedWith(QStringLiteral("%1: %2").arg(name, o.message));
    }
    const QString zip = sevenZip();
    if (zip.isEmpty())
        return Outcome::failed(QStringLiteral("7-Zip must be installed to pack the reports."));
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("Report.Zip"));
    QProcess pack;
    // Run from the report folder with bare names, so entries carry no folder, as the download
    // check requires.
    pack.setWorkingDirectory(folder);
    pack.start(zip, QStringList{QStringLiteral("a"), QStringLiteral("-tzip"), archive} + layouts);
    if (!pack.waitForFinished(120000) || pack.exitCode() != 0)
        return Outcome::failed(QStringLiteral("7-Zip could not pack the reports."));
    const QString signature = archive + QStringLiteral(".sig");
    // The detached signature covers the archive's exact bytes, as InstallReportArchive checks
    // them.
    if (!writeFileAtomically(signature, SignRelease(readAll(archive), secretKey)))
        return Outcome::failed(QStringLiteral("cannot write the signature"));
    const FtpClient ftp(server);
    for (const QString& local : {archive, signature})
        if (const FtpResult r =
                ftp.put(local, QStringLiteral("/Report/") + QFileInfo(local).fileName());
            !r.outcome)
            return r.outcome;
    return Outcome::done();
}

Outcome PackProgram(const QString& folder, const QString& package)
{
    const QString zip = sevenZip();
    if (zip.isEmpty())
        return Outcome::failed(QStringLiteral("7-Zip must be installed to pack the program."));
    // 7-Zip's "a" adds to an existing archive, so an old package is removed first.
    QFile::remove(package);
    QProcess pack;
    pack.setWorkingDirectory(folder);
    // The package path is made absolute because the working folder changes; "." packs the folder's
    // contents with paths relative to it.
    pack.start(zip, {QStringLiteral("a"), QStringLiteral("-t7z"),
                     QFileInfo(package).absoluteFilePath(), QStringLiteral(".")});
    if (!pack.waitForFinished(600000) || pack.exitCode() != 0)
        return Outcome::failed(QStringLiteral("7-Zip could not pack %1.").arg(folder));
    return Outcome::done();
}

}  // namespace tovak
