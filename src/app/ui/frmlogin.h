#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class frmLogIn;
}

namespace tovak {

// The login dialog. Cancel ends the whole program.
class frmLogIn : public QDialog {
    Q_OBJECT
public:
    // afterRelogin runs when the login was asked for by the idle watch.
    explicit frmLogIn(QWidget* parent = nullptr, std::function<void()> afterRelogin = {});
    ~frmLogIn() override;

    void Ok();
    void Cancel();

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::frmLogIn> m_ui;
    std::function<void()> m_afterRelogin;
};

}  // namespace tovak
