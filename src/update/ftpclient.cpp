/*
 * Runs single FTP transfers through libcurl's easy interface. get and put each hand perform a
 * lambda that adds where bytes go or come from on top of the shared settings: address, login, TLS
 * when offered, connect and stall limits. perform turns libcurl's result code into an FtpResult
 * whose flags tell a missing file apart from a server that cannot be reached. Both directions
 * write under a temporary name first: get through QSaveFile, put through a .part name renamed on
 * the server after the upload.
 */
#include "ftpclient.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cstdio>
#include <curl/curl.h>

namespace tovak {

namespace {

// Passes fread's count straight back; libcurl ends the upload when it gets 0 at end of file.
size_t readFile(char* buffer, size_t size, size_t count, void* file)
{
    return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

size_t writeFile(char* buffer, size_t size, size_t count, void* file)
{
    auto* out = static_cast<QSaveFile*>(file);
    // A short write returns 0, which libcurl treats as a failed write and aborts the transfer.
    return out->write(buffer, qint64(size * count)) == qint64(size * count) ? size * count : 0;
}

QString hostOf(const QString& server)
{
    QString host = server.trimmed();
    if (host.contains(QLatin1String("://")))
        host = QUrl(host).authority();
    return host;
}

// One transfer with the settings every transfer shares.
FtpResult perform(const FtpServer& s, const QString& remotePath,
                  const std::function<void(CURL*)>& configure)
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setAuthority(hostOf(s.host));
    url.setPath(remotePath);
    CURL* curl = curl_easy_init();
    if (!curl)
        return {Outcome::failed(QStringLiteral("The FTP client could not start.")), false, true};
    // libcurl writes its detailed message here during curl_easy_perform; this buffer and the byte
    // arrays below must live until perform returns.
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray target = url.toEncoded();
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));  // TLS when offered
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops answering ends the transfer instead of holding it for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(kFtpStallSeconds));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Timeouts then do not rely on signals, as libcurl needs in a program with more than one
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    configure(curl);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return {Outcome::done()};
    const QString text = QStringLiteral("%1 on %2: %3")
                             .arg(remotePath, hostOf(s.host),
                                  QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)));
    // These codes mean no usable connection or login; other failures, such as a refused path,
    // leave unreachable false.
    const bool unreachable = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                             code == CURLE_OPERATION_TIMEDOUT || code == CURLE_LOGIN_DENIED ||
                             code == CURLE_FTP_WEIRD_SERVER_REPLY;
    return {Outcome::failed(text), code == CURLE_REMOTE_FILE_NOT_FOUND, unreachable};
}

}  // namespace

FtpResult FtpClient::get(const QString& remotePath, const QString& localPath) const
{
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly))
        return {Outcome::failed(QStringLiteral("%1: %2").arg(localPath, out.errorString()))};
    FtpResult r = perform(m_server, remotePath, [&out](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    });
    // On failure out is never committed, so QSaveFile drops its temporary file and localPath keeps
    // its old contents.
    if (!r.outcome)
        return r;
    if (!out.commit())
        return {Outcome::failed(QStringLiteral("%1: %2").arg(localPath, out.errorString()))};
    return r;
}

FtpResult FtpClient::put(const QString& localPath, const QString& remotePath) const
{
    FILE* file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!file)
        return {Outcome::failed(QStringLiteral("cannot read %1").arg(localPath))};
    // Uploaded beside its place, then renamed: a reader never sees half a file.
    const QString name = QFileInfo(remotePath).fileName();
    const QString partial = name + QStringLiteral(".part");
    // For "/TOVAK/x.7z": name "x.7z", partial "x.7z.part", folder "/TOVAK/"; the upload goes to
    // "/TOVAK/x.7z.part".
    const QString folder = remotePath.left(remotePath.size() - name.size());
    const QByteArray from = (QStringLiteral("RNFR ") + partial).toUtf8();
    const QByteArray to = (QStringLiteral("RNTO ") + name).toUtf8();
    // Raw FTP commands sent after a successful upload, renaming the .part file to its final name.
    curl_slist* after = curl_slist_append(nullptr, from.constData());
    after = curl_slist_append(after, to.constData());
    const FtpResult r = perform(m_server, folder + partial, [&](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(QFileInfo(localPath).size()));
        curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
        curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after);
    });
    // The command list and the open file are released only after perform, since libcurl uses both
    // during the transfer.
    curl_slist_free_all(after);
    std::fclose(file);
    return r;
}

}  // namespace tovak
