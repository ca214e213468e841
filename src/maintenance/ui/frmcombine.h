#pragma once

#include <QDialog>

class QFileDialog;
class QLabel;
class QListWidget;

namespace tovak {

// "Combine Data Mutation": the depots' mutation files of a folder combined into
// Combine_WH.Mdb in the Export folder.
class frmCombine : public QDialog {
    Q_OBJECT
public:
    explicit frmCombine(QWidget* parent = nullptr);

    // The folder chosen: shown, and its mutation files listed in place of the old list.
    void chooseFolder(const QString& folder);
    // Lists the mutation files of the folder shown.
    void ListFile();
    // Combines the listed files; "Finish" with the file's path and rows, or why not.
    void Mixing();

private:
    QLabel* capFolder = nullptr;
    QListWidget* ListBox1 = nullptr;
    QFileDialog* cdg = nullptr;
};

}  // namespace tovak
