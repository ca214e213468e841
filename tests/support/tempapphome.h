#pragma once

#include <QTemporaryDir>

namespace tovak::test {

// A temporary application folder with its own settings store, for one test.
class TempAppHome {
public:
    TempAppHome();
    ~TempAppHome();
    QString path() const { return m_dir.path(); }
    QString settingsFile() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    QByteArray m_savedSettings;
};

}  // namespace tovak::test
