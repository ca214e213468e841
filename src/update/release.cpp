#include "release.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sodium.h>

#include "reports/reportlayout.h"
#include "update/releasekey.h"

namespace tovak {

namespace {

QString sevenZip()
{
    for (const char* name : {"7zz", "7z", "7za"})
        if (const QString path = QStandardPaths::findExecutable(QLatin1String(name)); !path.isEmpty())
            return path;
    return {};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Why an archive entry may not be unpacked; empty when it may.
QString entryRefusal(const QString& path, const QString& attributes, const QString& link)
{
    const QString p = QDir::fromNativeSeparators(path);
    if (p.startsWith(QLatin1Char('/')) || (p.size() > 1 && p[1] == QLatin1Char(':')))
        return QStringLiteral("%1 is an absolute path").arg(path);
    if (p.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QStringLiteral("%1 climbs out of the report folder").arg(path);
    if (p.contains(QLatin1Char('/')))
        return QStringLiteral("%1 lies in a subfolder").arg(path);
    // A link shows as an "l" file type in the unix part of the attributes, or by its target.
    const int unix = attributes.indexOf(QLatin1Char(' '));
    if (!link.isEmpty() || (unix >= 0 && attributes.mid(unix + 1).startsWith(QLatin1Char('l'))))
        return QStringLiteral("%1 is a link").arg(path);
    return {};
}

}  // namespace

ReleaseKeys MakeReleaseKeys()
{
    if (sodium_init() < 0)
        return {};
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    return {pk, sk};
}

QByteArray SignRelease(const QByteArray& bytes, const QByteArray& secretKey)
{
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         size_t(bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}

bool SignatureHolds(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey)
{
    return sodium_init() >= 0 && signature.size() == crypto_sign_BYTES &&
           publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       size_t(bytes.size()),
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
    if (!SignatureHolds(readAll(archive), signature, publicKey))
        return refused(QStringLiteral("it is not signed by the release key"));
    const QString zip = sevenZip();
    if (zip.isEmpty())
        return Outcome::failed(QStringLiteral("7-Zip must be installed to unpack the reports."));
    QProcess list;
    list.start(zip, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), archive});
    if (!list.waitForFinished(60000) || list.exitCode() != 0)
        return refused(QStringLiteral("it cannot be read"));
    // One block of "Name = value" lines per entry.
    QString path, attributes, link;
    int entries = 0;
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        const QString line = i < lines.size() ? lines[i].trimmed() : QString();
        if (line.isEmpty()) {
            if (!path.isEmpty()) {
                if (const QString why = entryRefusal(path, attributes, link); !why.isEmpty())
                    return refused(why);
                ++entries;
            }
            path.clear();
            attributes.clear();
            link.clear();
            continue;
        }
        const QString key = line.section(QStringLiteral(" = "), 0, 0);
        const QString value = line.section(QStringLiteral(" = "), 1);
        if (key == QLatin1String("Path"))
            path = value;
        else if (key == QLatin1String("Attributes"))
            attributes = value;
        else if (key == QLatin1String("Symbolic Link"))
            link = value;
    }
    if (entries == 0)
        return refused(QStringLiteral("it holds no reports"));

    // Unpacked beside the folder, checked whole, then swapped in.
    const QDir parent = QFileInfo(reportFolder).dir();
    QTemporaryDir staging(parent.filePath(QStringLiteral("Report.new-XXXXXX")));
    if (!staging.isValid())
        return Outcome::failed(QStringLiteral("cannot make a folder beside %1").arg(reportFolder));
    QProcess unpack;
    unpack.start(zip, {QStringLiteral("x"), QStringLiteral("-y"),
                       QStringLiteral("-o") + staging.path(), archive});
    if (!unpack.waitForFinished(120000) || unpack.exitCode() != 0)
        return refused(QStringLiteral("it cannot be unpacked"));
    QDirIterator it(staging.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                        QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        if (!f.isFile() || f.isSymLink())
            return refused(QStringLiteral("%1 is not a plain file").arg(f.fileName()));
        ReportLayout layout;
        if (const Outcome o = LoadReportLayout(f.filePath(), &layout); !o)
            return refused(QStringLiteral("%1 is not a report layout of this program (%2)")
                               .arg(f.fileName(), o.message));
    }
    const QString old = reportFolder + QStringLiteral(".old");
    QDir(old).removeRecursively();
    const bool hadFolder = QFileInfo::exists(reportFolder);
    if (hadFolder && !QDir().rename(reportFolder, old))
        return Outcome::failed(QStringLiteral("cannot set %1 aside").arg(reportFolder));
    if (!QDir().rename(staging.path(), reportFolder)) {
        if (hadFolder)
            QDir().rename(old, reportFolder);
        return Outcome::failed(QStringLiteral("cannot put the new reports in %1").arg(reportFolder));
    }
    staging.setAutoRemove(false);
    QFile::setPermissions(reportFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    QDir(old).removeRecursively();
    return Outcome::done();
}

FtpResult DownloadReports(const FtpServer& server, const QString& reportFolder,
                          const QByteArray& publicKey)
{
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("Report.Zip"));
    const QString signature = work.filePath(QStringLiteral("Report.Zip.sig"));
    const FtpClient ftp(server);
    FtpResult got = ftp.get(QStringLiteral("/Report/Report.Zip"), archive);
    if (got.notFound)
        return {Outcome::done()};  // nothing published
    if (!got.outcome)
        return got;
    got = ftp.get(QStringLiteral("/Report/Report.Zip.sig"), signature);
    if (!got.outcome && !got.notFound)
        return got;
    return {InstallReportArchive(archive, readAll(signature), reportFolder, publicKey)};
}

}  // namespace tovak
