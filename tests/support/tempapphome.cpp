#include "tempapphome.h"

#include "shared/settingsstore.h"

namespace tovak::test {

// The programs a test starts (tovakctl) use the same folder and store as the test itself.
TempAppHome::TempAppHome()
    : m_savedHome(qgetenv("TOVAK_HOME")), m_savedSettings(qgetenv("TOVAK_SETTINGS"))
{
    qputenv("TOVAK_HOME", m_dir.path().toLocal8Bit());
    qputenv("TOVAK_SETTINGS", settingsFile().toLocal8Bit());
    SettingsStore::setLocation(settingsFile());
}

TempAppHome::~TempAppHome()
{
    SettingsStore::setLocation({});
    qputenv("TOVAK_HOME", m_savedHome);
    qputenv("TOVAK_SETTINGS", m_savedSettings);
}

QString TempAppHome::settingsFile() const
{
    return m_dir.path() + QStringLiteral("/settings.ini");
}

}  // namespace tovak::test
