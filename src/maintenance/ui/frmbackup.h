#pragma once

#include <QDialog>

#include "data/outcome.h"

class QLabel;
class QPushButton;

namespace tovak {

// "Backup Database": the dump, the archive and the upload of the depot's database.
class frmBackup : public QDialog {
    Q_OBJECT
public:
    explicit frmBackup(QWidget* parent = nullptr);

    // Runs the backup with a progress dialog that can cancel it, and shows the outcome.
    // closing names it as the backup before a monthly closing.
    Outcome Backup(bool closing = false);

private:
    QLabel* capBackup;
    QPushButton* PusBackup;
    QPushButton* PusClose;
};

}  // namespace tovak
