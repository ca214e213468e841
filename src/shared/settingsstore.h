#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace tovak {

// The per-user store of the seven connection values (the registry on Windows, an INI file
// readable by its user only elsewhere). Value names are the single characters with the
// codes below; a missing store and a missing value read as the two sentinels.
class SettingsStore {
public:
    enum Value {
        DbServer = 1,
        DbName = 2,
        DbUser = 3,
        DbPassword = 4,
        FtpServer = 11,
        FtpUser = 12,
        FtpPassword = 13,
    };

    static inline const QString kErrorCuy = QStringLiteral("Error Cuy");  // no store
    static QString missingValue();  // the value does not exist: 1023 NUL characters

    // Tests and scripts may point the store elsewhere; TOVAK_SETTINGS does the same.
    static void setLocation(const QString& filePath);
    static QString location();

    // How a scrambled value is kept. In a file: as bytes. In the registry: as the text the
    // earlier program wrote and still reads, one character per byte in the ANSI code page
    // (Latin-1 off Windows); a value holding a NUL byte stays binary, since text would
    // lose it.
    enum class ByteForm { Bytes, Text };
    static QVariant storedForm(const QByteArray& bytes, ByteForm form);
    static QByteArray bytesOf(const QVariant& stored, ByteForm form);
    // Tests on Linux have the file keep values as the registry does.
    static void setRegistryFormForTests(bool on);

    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool exists() const;
    QString readText(Value value) const;
    // Raw bytes of a scrambled value, or the sentinels as Latin-1 bytes.
    QByteArray readBytes(Value value) const;
    void writeText(Value value, const QString& text);
    void writeBytes(Value value, const QByteArray& bytes);
    // The scrambling pass phrase: a setting of the store, the system's phrase by default.
    QByteArray passPhrase() const;
    // The password of the backup archives: the store's "BackupArchivePassword", else the
    // system's own.
    QString archivePassword(const QString& systemDefault) const;
    // The address of the map service's script the customer map loads: the store's
    // "MapScriptAddress" (today's services want a key in it), else the default given.
    QString mapScriptAddress(const QString& defaultAddress) const;
    // The published version this computer refused last, so its reason is shown once.
    QString refusedRelease() const;
    void setRefusedRelease(const QString& version);
    // The reason the report download was refused last, so it is shown once.
    QString refusedReports() const;
    void setRefusedReports(const QString& reason);
    // An older published version this computer may go back to; empty: only newer ones.
    QString allowedOlderRelease() const;
    void setAllowedOlderRelease(const QString& version);
    // Writes everything to disk with owner-only permissions; false when that failed.
    bool sync();

private:
    void ensureOwnerOnlyFile();
    std::unique_ptr<QSettings> m_settings;
    ByteForm m_byteForm = ByteForm::Bytes;
};

}  // namespace tovak
