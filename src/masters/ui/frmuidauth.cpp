/*
 * Provides a frameless consent dialog that checks an administrator's code and password through
 * Authorize. Each answer sends the focus somewhere, closes the dialog or leaves it open. Any
 * change to the code box clears session().gAuthGranted, so a grant belongs only to the code that
 * earned it. authorisedBy reads the same flag. Closing by the close button clears it as well.
 */
#include "frmuidauth.h"

#include <QBoxLayout>
#include <QLabel>

#include "data/ui/inputhelpers.h"
#include "masters/useraccount.h"
#include "shared/session.h"
#include "ui_frmuidauth.h"

namespace tovak {

frmUIDAuth::frmUIDAuth(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::frmUIDAuth>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetupBox(m_ui->txtUser, KeyFilter::Code, m_ui->txtPass);
    SetupBox(m_ui->txtPass, KeyFilter::None, [this] { Ok(); });
    // Editing the code after a grant withdraws it, so authorisedBy cannot name a code other than
    // the one that was checked.
    connect(m_ui->txtUser, &QLineEdit::textChanged, this, [] { session().gAuthGranted = false; });
    connect(m_ui->PusOK, &QPushButton::clicked, this, &frmUIDAuth::Ok);
    connect(m_ui->PusClose, &QPushButton::clicked, this, &frmUIDAuth::reject);
    m_ui->txtUser->setFocus();
}

frmUIDAuth::~frmUIDAuth() = default;

void frmUIDAuth::Ok()
{
    const AuthAnswer answer = Authorize(m_ui->txtUser->text(), m_ui->txtPass->text());
    // Any failed outcome is shown first; the result below then picks where the dialog goes.
    if (!answer.outcome)
        ShowOutcome(answer.outcome);
    switch (answer.result) {
    case AuthResult::Incomplete:
    case AuthResult::WrongPassword:
    case AuthResult::Failed:
        return;
    case AuthResult::UnknownUser:
        m_ui->txtUser->setFocus();
        return;
    case AuthResult::NotAdministrator:
        // Calls QDialog::reject directly, which skips this class's override and so leaves
        // gAuthGranted untouched.
        QDialog::reject();
        return;
    case AuthResult::Granted:
        accept();
        return;
    }
}

void frmUIDAuth::setReason(const QString& reason)
{
    // The reason label is made once on the first call and put above the form when the layout is a
    // box layout; later calls only change its text.
    if (!m_reason) {
        m_reason = new QLabel(this);
        m_reason->setObjectName(QStringLiteral("capReason"));
        m_reason->setWordWrap(true);
        m_reason->setStyleSheet(QStringLiteral("font-weight: bold;"));
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->insertWidget(0, m_reason);
    }
    m_reason->setText(reason);
    adjustSize();
}

QString frmUIDAuth::authorisedBy() const
{
    return session().gAuthGranted ? m_ui->txtUser->text() : QString();
}

void frmUIDAuth::reject()
{
    session().gAuthGranted = false;
    QDialog::reject();
}

}  // namespace tovak
