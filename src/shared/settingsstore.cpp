/*
 * Wraps one QSettings per SettingsStore object: the Windows registry when no location is set
 * there, otherwise an INI file at location(). Reads turn an empty store into kErrorCuy and an
 * absent value into missingValue(); writes first make sure an INI file exists owner-only; sync,
 * also run by the destructor, writes to disk and re-applies those permissions. The location and
 * the test switch are read at construction, so changing them affects only stores built afterwards.
 */
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "shared/scramble.h"

namespace tovak {

namespace {

QString gLocation;
bool gRegistryFormForTests = false;

// One character per byte: the ANSI code page on Windows, as the earlier program wrote.
QString textOfBytes(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromLatin1(bytes);
#endif
}

QByteArray bytesOfText(const QString& text)
{
#ifdef Q_OS_WIN
    return text.toLocal8Bit();
#else
    return text.toLatin1();
#endif
}

QString valueName(SettingsStore::Value value)
{
    // The enum's number is the name's single character code: DbServer (1) is named by U+0001 and
    // FtpPassword (13) by U+000D.
    return QString(QChar(static_cast<ushort>(value)));
}

const QString kPassPhraseName = QStringLiteral("ScramblePhrase");
const QString kArchivePasswordName = QStringLiteral("BackupArchivePassword");

}  // namespace

QString SettingsStore::missingValue()
{
    // Built fresh on each call; readText returns it for an absent value, and readBytes gives its
    // Latin-1 form of 1023 zero bytes.
    return QString(1023, QChar(u'\0'));
}

QVariant SettingsStore::storedForm(const QByteArray& bytes, ByteForm form)
{
    // Only the Text form with no NUL byte becomes a string; under the Bytes form, or with a NUL
    // present, the raw bytes are kept.
    if (form == ByteForm::Text && !bytes.contains('\0'))
        return textOfBytes(bytes);
    return bytes;
}

QByteArray SettingsStore::bytesOf(const QVariant& stored, ByteForm form)
{
    // A value kept as bytes comes back unchanged; a text value, such as one the earlier program
    // wrote, is turned back into bytes with the form's code page, or Latin-1 under the Bytes form.
    if (stored.typeId() == QMetaType::QByteArray)
        return stored.toByteArray();
    const QString text = stored.toString();
    return form == ByteForm::Text ? bytesOfText(text) : text.toLatin1();
}

void SettingsStore::setRegistryFormForTests(bool on)
{
    gRegistryFormForTests = on;
}

void SettingsStore::setLocation(const QString& filePath)
{
    gLocation = filePath;
}

QString SettingsStore::location()
{
    // Precedence: setLocation's path, then TOVAK_SETTINGS, then the platform default; on Windows
    // an empty result selects the registry.
    if (!gLocation.isEmpty())
        return gLocation;
    const QString env = qEnvironmentVariable("TOVAK_SETTINGS");
    if (!env.isEmpty())
        return env;
#ifdef Q_OS_WIN
    return {};
#else
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Microsoft"),
                     QStringLiteral("Ravon01"))
        .fileName();
#endif
}

SettingsStore::SettingsStore()
{
#ifdef Q_OS_WIN
    if (location().isEmpty()) {
        m_settings = std::make_unique<QSettings>(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Ravon01"),
            QSettings::NativeFormat);
        m_byteForm = ByteForm::Text;
        return;
    }
#endif
    // Reached off Windows, or on Windows when a path is set; values here stay bytes unless the
    // test switch asks for the registry's text form.
    m_settings = std::make_unique<QSettings>(location(), QSettings::IniFormat);
    if (gRegistryFormForTests)
        m_byteForm = ByteForm::Text;
}

SettingsStore::~SettingsStore()
{
    sync();
}

bool SettingsStore::exists() const
{
    // A store with no keys at all counts as absent, even when its file or registry key exists.
    return !m_settings->allKeys().isEmpty();
}

QString SettingsStore::readText(Value value) const
{
    if (!exists())
        return kErrorCuy;
    const QString name = valueName(value);
    // Checked per value, so a store holding other keys gives missingValue() for this one rather
    // than kErrorCuy.
    if (!m_settings->contains(name))
        return missingValue();
    return m_settings->value(name).toString();
}

QByteArray SettingsStore::readBytes(Value value) const
{
    if (!exists())
        return kErrorCuy.toLatin1();
    const QString name = valueName(value);
    if (!m_settings->contains(name))
        return missingValue().toLatin1();
    return bytesOf(m_settings->value(name), m_byteForm);
}

void SettingsStore::writeText(Value value, const QString& text)
{
    // The file is made owner-only before the first write can reach disk.
    ensureOwnerOnlyFile();
    m_settings->setValue(valueName(value), text);
}

void SettingsStore::writeBytes(Value value, const QByteArray& bytes)
{
    ensureOwnerOnlyFile();
    // Bytes in a file, so that a scrambled value ending in NUL reads back whole; text in
    // the registry, where the earlier program and the updater read it.
    m_settings->setValue(valueName(value), storedForm(bytes, m_byteForm));
}

QByteArray SettingsStore::passPhrase() const
{
    const QString phrase = m_settings->value(kPassPhraseName).toString();
    return phrase.isEmpty() ? QByteArray(kDefaultPassPhrase) : phrase.toLatin1();
}

QString SettingsStore::archivePassword(const QString& systemDefault) const
{
    const QString password = m_settings->value(kArchivePasswordName).toString();
    return password.isEmpty() ? systemDefault : password;
}

QString SettingsStore::mapScriptAddress(const QString& defaultAddress) const
{
    const QString address = m_settings->value(QStringLiteral("MapScriptAddress")).toString();
    return address.isEmpty() ? defaultAddress : address;
}

QString SettingsStore::refusedRelease() const
{
    return m_settings->value(QStringLiteral("RefusedRelease")).toString();
}

void SettingsStore::setRefusedRelease(const QString& version)
{
    ensureOwnerOnlyFile();
    m_settings->setValue(QStringLiteral("RefusedRelease"), version);
}

QString SettingsStore::refusedReports() const
{
    return m_settings->value(QStringLiteral("RefusedReports")).toString();
}

void SettingsStore::setRefusedReports(const QString& reason)
{
    ensureOwnerOnlyFile();
    m_settings->setValue(QStringLiteral("RefusedReports"), reason);
}

QString SettingsStore::allowedOlderRelease() const
{
    return m_settings->value(QStringLiteral("AllowOlderRelease")).toString();
}

void SettingsStore::setAllowedOlderRelease(const QString& version)
{
    ensureOwnerOnlyFile();
    // An empty version removes the key rather than storing empty text; allowedOlderRelease then
    // reads empty.
    if (version.isEmpty())
        m_settings->remove(QStringLiteral("AllowOlderRelease"));
    else
        m_settings->setValue(QStringLiteral("AllowOlderRelease"), version);
}

void SettingsStore::ensureOwnerOnlyFile()
{
    // The registry has no file mode to set.
    if (m_settings->format() != QSettings::IniFormat)
        return;
    // Created owner-only before the first write; later rewrites keep the mode.
    const QString path = m_settings->fileName();
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

bool SettingsStore::sync()
{
    m_settings->sync();
    // Permissions are applied again after sync, which may have created or rewritten the file.
    if (m_settings->format() == QSettings::IniFormat && QFileInfo::exists(m_settings->fileName()))
        QFile::setPermissions(m_settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return m_settings->status() == QSettings::NoError;
}

}  // namespace tovak
