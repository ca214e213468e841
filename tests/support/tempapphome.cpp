#include "tempapphome.h"

#include "app/settingsstore.h"

namespace tovak::test {

TempAppHome::TempAppHome() : m_savedHome(qgetenv("TOVAK_HOME"))
{
    qputenv("TOVAK_HOME", m_dir.path().toLocal8Bit());
    SettingsStore::setLocation(settingsFile());
}

TempAppHome::~TempAppHome()
{
    SettingsStore::setLocation({});
    qputenv("TOVAK_HOME", m_savedHome);
}

QString TempAppHome::settingsFile() const
{
    return m_dir.path() + QStringLiteral("/settings.ini");
}

}  // namespace tovak::test
