#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include "data/outcome.h"
#include "update/ftpclient.h"

// What the release process publishes and the depots take: only what its key signed.
namespace tovak {

struct ReleaseKeys {
    QByteArray publicKey;  // raw Ed25519 keys
    QByteArray secretKey;
};
ReleaseKeys MakeReleaseKeys();
// The detached signature of the bytes.
QByteArray SignRelease(const QByteArray& bytes, const QByteArray& secretKey);
bool SignatureHolds(const QByteArray& bytes, const QByteArray& signature,
                    const QByteArray& publicKey);
// The key built into the program.
QByteArray BuiltInReleaseKey();
QString Sha256Hex(const QByteArray& bytes);

// Puts the signed report archive in place of the report folder's files: refused, the folder
// untouched, when the signature does not hold, an entry is absolute, climbs out with "..",
// lies in a subfolder or is a link, or a file does not load as a report layout of this
// program; the new folder replaces the old one only when all of it was checked.
Outcome InstallReportArchive(const QString& archive, const QByteArray& signature,
                             const QString& reportFolder, const QByteArray& publicKey);

// The report download of the start: "/Report/Report.Zip" and its signature
// "Report.Zip.sig" from the server into the report folder. A server without an archive is
// a quiet skip; unreachable is told apart from refused.
FtpResult DownloadReports(const FtpServer& server, const QString& reportFolder,
                          const QByteArray& publicKey);

// The platform a package is built for: one package per platform, so a Windows and a Linux
// computer of one depot never install each other's programs.
QString ReleasePlatform();
// The remote names of a platform's release, in "/TOVAK/".
QString PackageName(const QString& platform);   // "TOVAK-linux-x86_64.7z"
QString UpdaterName(const QString& platform);   // "Lumo_Update_WH-linux-x86_64"
QString ManifestName(const QString& platform);  // "release-linux-x86_64.inf", signed beside

// A release's manifest: the version and the SHA-256 of the package and the updater.
struct ReleaseManifest {
    QString version, platform, packageSha256, updaterSha256;
    QByteArray text() const;
    static std::optional<ReleaseManifest> parse(const QByteArray& text);
};

// The version files of the program folder ("version_lo.inf" installed, "version_sv.inf"
// published): [settings] version=...
QString VersionFileText(const QString& version);

enum class UpdateState { UpToDate, Ready, Unreachable, Broken };
struct UpdateFound {
    UpdateState state = UpdateState::UpToDate;
    QString message{};  // why a release was not taken
    QString version{};  // the published version
};

// The version check of the start: the published "version_sv.inf"; when it differs from the
// installed one (exactly, letter case counting), the platform's signed manifest and the
// updater it names, checked, into the program folder. Nothing published, or an empty
// version, is up to date; a missing "version_lo.inf" is written with the program's own
// version first. A release that cannot be checked is Broken, with the reason, and leaves
// no "version_sv.inf", so the program starts as usual.
// A version that is not newer than the installed one (a release offered again) is Broken
// unless it is the one this computer allows going back to (allowedOlder).
UpdateFound CheckForUpdate(const FtpServer& server, const QString& programFolder,
                           const QString& ownVersion, const QByteArray& publicKey,
                           const QString& allowedOlder = {});

// The updater's work: an install a kill cut off finished or undone first; then the package
// of the signed manifest downloaded, checked, unpacked beside the program folder and put
// over it file by file with ReplaceProgramFiles, which records the version last. Refused
// with nothing changed when the manifest or the package does not check out, an entry is
// absolute, climbs out or is a link, or the version is not newer than the installed one
// (unless it is allowedOlder).
Outcome InstallRelease(const FtpServer& server, const QString& programFolder,
                       const QByteArray& publicKey, const std::function<void(int)>& percent = {},
                       const QString& allowedOlder = {});

// Publishing, for the release process: the package and the updater, the signed manifest,
// then "version_sv.inf" last, each uploaded under a temporary name and renamed.
Outcome PublishRelease(const FtpServer& server, const QString& version, const QString& package,
                       const QString& updater, const QByteArray& secretKey);
// The layouts of a folder (*.rpt, each loading as a layout) as "Report.Zip" with its
// signature in "/Report/".
Outcome PublishReports(const FtpServer& server, const QString& folder, const QByteArray& secretKey);
// A program folder packed as a platform package.
Outcome PackProgram(const QString& folder, const QString& package);

}  // namespace tovak
