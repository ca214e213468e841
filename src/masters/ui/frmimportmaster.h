#pragma once

#include <QDialog>

class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tovak {

// "Import Data Master": the distributor's product master loaded from its Access file.
class frmImportMaster : public QDialog {
    Q_OBJECT
public:
    explicit frmImportMaster(QWidget* parent = nullptr);

    // The file chosen: checked, and "Import" enabled when it is one.
    void chooseFile(const QString& path);
    void Import();

private:
    QLabel* capAccess = nullptr;
    QLabel* capProg = nullptr;
    QProgressBar* prg = nullptr;
    QPushButton* PusImport = nullptr;
    QFileDialog* cdg = nullptr;
};

}  // namespace tovak
