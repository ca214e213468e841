/*
 * Moves the process-wide connection and FTP values to and from a SettingsStore, unscrambling both
 * passwords on load and scrambling them on save with the pass phrase read from that same store.
 */
#include "connectionsettings.h"

#include "shared/scramble.h"
#include "shared/settingsstore.h"

namespace tovak {

void ConnectionSettings::LoadDatabaseReg()
{
    SettingsStore store;
    const QByteArray phrase = store.passPhrase();
    DB_IP_Loc = store.readText(SettingsStore::DbServer);
    DB_Name_Loc = store.readText(SettingsStore::DbName);
    DB_User_Loc = store.readText(SettingsStore::DbUser);
    // XOR with the phrase's key undoes the scrambling SaveReg applied; bytes longer than the
    // 32-byte key, such as the 1023-byte missing sentinel, unscramble to empty.
    DB_Pwd_Loc =
        QString::fromLatin1(ScrambleText(store.readBytes(SettingsStore::DbPassword), phrase));

    FTP_Server = store.readText(SettingsStore::FtpServer);
    // A missing FTP server reads as the missing-value sentinel and is kept as empty text instead.
    if (FTP_Server == SettingsStore::missingValue())
        FTP_Server.clear();
    FTP_User = store.readText(SettingsStore::FtpUser);
    const QByteArray ftpPass = store.readBytes(SettingsStore::FtpPassword);
    FTP_Pass = ftpPass.isEmpty() ? QString() : QString::fromLatin1(ScrambleText(ftpPass, phrase));
}

bool ConnectionSettings::SaveReg()
{
    SettingsStore store;
    const QByteArray phrase = store.passPhrase();
    store.writeText(SettingsStore::DbServer, DB_IP_Loc);
    store.writeText(SettingsStore::DbName, DB_Name_Loc);
    store.writeText(SettingsStore::DbUser, DB_User_Loc);
    store.writeBytes(SettingsStore::DbPassword, ScrambleText(DB_Pwd_Loc.toLatin1(), phrase));
    store.writeText(SettingsStore::FtpServer, FTP_Server);
    store.writeText(SettingsStore::FtpUser, FTP_User);
    store.writeBytes(SettingsStore::FtpPassword, ScrambleText(FTP_Pass.toLatin1(), phrase));
    // Syncing here, not only in the store's destructor, is what lets a failed write be returned.
    return store.sync();
}

}  // namespace tovak
