#pragma once

#include <QDialog>

#include <memory>

class QLabel;

namespace Ui {
class frmUIDAuth;
}

namespace tovak {

// Asks an administrator's code and password for a procedure that needs consent; the
// caller reads gAuthGranted afterwards. The logged-in user does not change.
class frmUIDAuth : public QDialog {
    Q_OBJECT
public:
    explicit frmUIDAuth(QWidget* parent = nullptr);
    ~frmUIDAuth() override;

    void Ok();
    // The administrator who consented; empty unless gAuthGranted.
    QString authorisedBy() const;
    // What the consent is asked for, shown above the code and password.
    void setReason(const QString& reason);

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::frmUIDAuth> m_ui;
    QLabel* m_reason = nullptr;
};

}  // namespace tovak
