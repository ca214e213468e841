#pragma once

#include <QByteArray>
#include <QString>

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

}  // namespace tovak
