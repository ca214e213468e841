#pragma once

#include <QString>

#include "data/outcome.h"

// The one FTP client of the program (libcurl): backups, report downloads, updates and their
// publishing. A transfer that cannot connect within its time or stalls ends with a message.
namespace tovak {

struct FtpServer {
    QString host;  // "host" or "host:port"
    QString user;
    QString password;
};

struct FtpResult {
    Outcome outcome;
    bool notFound = false;     // the server answered: there is no such file
    bool unreachable = false;  // no answer, or the login failed
};

class FtpClient {
public:
    explicit FtpClient(FtpServer server) : m_server(std::move(server)) {}

    // The remote file into the local path, written under a temporary name and put in place
    // only when complete.
    FtpResult get(const QString& remotePath, const QString& localPath) const;
    // The local file to the remote path, uploaded under a temporary name and renamed when
    // complete; missing folders are made.
    FtpResult put(const QString& localPath, const QString& remotePath) const;

private:
    FtpServer m_server;
};

// Seconds a transfer may go without moving a byte before it ends.
inline constexpr int kFtpStallSeconds = 60;

}  // namespace tovak
