/*
 * Runs the login dialog: Ok passes user and password to LogIn and stays open on any failure. When
 * the session marks a pending re-login, a successful login runs the afterRelogin callback first
 * and clears the mark after, so the callback still sees it set.
 */
#include "frmlogin.h"

#include <QApplication>

#include "app/startup.h"
#include "data/ui/inputhelpers.h"
#include "masters/useraccount.h"
#include "shared/session.h"
#include "ui_frmlogin.h"

namespace tovak {

frmLogIn::frmLogIn(QWidget* parent, std::function<void()> afterRelogin)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::frmLogIn>()),
      m_afterRelogin(std::move(afterRelogin))
{
    m_ui->setupUi(this);
    MakeFixedDialog(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_ui->lblHeader->setText(QApplication::applicationName() + QStringLiteral(" Ver. ") +
                             ProgramVersionDotted());
    SetupBox(m_ui->txtUser, KeyFilter::Code, m_ui->txtPass);
    SetupBox(m_ui->txtPass, KeyFilter::None, [this] { Ok(); });
    m_ui->txtPass->setMaxLength(kMaxPasswordLength);
    connect(m_ui->cmdOk, &QPushButton::clicked, this, &frmLogIn::Ok);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &frmLogIn::Cancel);
    m_ui->txtUser->setFocus();
}

frmLogIn::~frmLogIn() = default;

void frmLogIn::Ok()
{
    const LoginAnswer answer = LogIn(m_ui->txtUser->text(), m_ui->txtPass->text());
    if (!answer.outcome)
        ShowOutcome(answer.outcome);
    switch (answer.result) {
    case LoginResult::Incomplete:
    case LoginResult::UnknownUser:
    case LoginResult::Failed:
        return;
    // The dialog stays open with the focus on the password box, the user name kept.
    case LoginResult::WrongPassword:
        m_ui->txtPass->setFocus();
        return;
    case LoginResult::LoggedIn:
        break;
    }
    if (session().gReloginPending && m_afterRelogin)
        m_afterRelogin();
    session().gReloginPending = false;
    accept();
}

void frmLogIn::Cancel()
{
    // The base reject is called directly: calling reject() would reach the override, which calls
    // Cancel again without end.
    QDialog::reject();
    EndProgram();
}

void frmLogIn::reject()
{
    // Esc and the window's close button cancel like the button.
    Cancel();
}

}  // namespace tovak
