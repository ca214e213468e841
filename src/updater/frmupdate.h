#pragma once

#include <QWidget>

#include <functional>

#include "data/outcome.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tovak {

class SingleInstance;

// "TOVAK Still running! Please Close all TOVAK System first."
QString StillRunningText();
// Takes TOVAK's own lock, waiting the seconds given for TOVAK to end.
bool TakeProgramLock(SingleInstance& lock, int waitSeconds);
// The install with this computer's FTP settings and the built-in key, then the desktop entry
// "TOVAK System" when it is missing.
Outcome RunUpdate(const QString& folder, const std::function<void(int)>& percent);

// "HVX Updater": the updater's window; the upgrade starts as soon as it is shown.
class frmUpdate : public QWidget {
    Q_OBJECT
public:
    frmUpdate(const QString& folder, int waitSeconds, SingleInstance* programLock,
              QWidget* parent = nullptr);
    // "Download QXD": waits for TOVAK to end, installs, and says how it went.
    void Upgrade();

signals:
    void finished();

private:
    QString m_folder;
    int m_waitSeconds;
    SingleInstance* m_programLock;
    QLabel* lblprog = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* PusUpgrade = nullptr;
    QPushButton* PusClose = nullptr;
};

}  // namespace tovak
