#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmSetupDatabase;
}

namespace tovak {

class EditToolbar;

// The database setup screen: the computer's connection and FTP settings.
class frmSetupDatabase : public QDialog {
    Q_OBJECT
public:
    explicit frmSetupDatabase(QWidget* parent = nullptr);
    ~frmSetupDatabase() override;

    EditToolbar* toolbar() const { return m_toolbar; }
    // Asks, stores the fields and confirms; the screen stays open.
    void SaveData();
    void ClearForm();

private:
    void onCommand(int id);

    std::unique_ptr<Ui::frmSetupDatabase> m_ui;
    EditToolbar* m_toolbar = nullptr;
};

}  // namespace tovak
