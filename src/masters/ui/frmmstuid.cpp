/*
 * Provides the user-account edit screen on the shared master edit pattern and the factory for its
 * list. After a code is opened, the password and confirm boxes start empty and must agree on save,
 * and a new account must have a password. The confirm box is left out of the data fields, so it is
 * never locked; an event filter checks it when the focus leaves it. Only an administrator may edit
 * an administrator account or grant the administrator mark. Deleting asks first and clears the
 * screen whatever the answer.
 */
#include "frmmstuid.h"

#include <QFocusEvent>

#include "masters/ui/masterlistscreen.h"
#include "shared/messages.h"
#include "shared/ui/edittoolbar.h"
#include "ui_frmmstuid.h"

namespace tovak {

namespace {
// One message serves both the focus-out check on the confirm box and the check before saving.
const QString kVerify = QStringLiteral("Please verify your password again!");
}

frmMstUID::frmMstUID(QWidget* parent)
    : MasterEditScreen(parent), m_ui(std::make_unique<Ui::frmMstUID>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmMstUID"));
    AttachKeyFilter(m_ui->txtName, KeyFilter::Text);
    EnterMovesTo(m_ui->txtName, m_ui->txtPass);
    EnterMovesTo(m_ui->txtPass, m_ui->txtConfirm);
    EnterMovesTo(m_ui->txtConfirm, m_ui->chkAdministrator);
    FocusColour(m_ui->txtConfirm);
    // The confirm box is not in the data fields given to initPattern, so the focus-out check needs
    // its own filter.
    m_ui->txtConfirm->installEventFilter(this);
    // Code-style keys in the code box, and an empty code may be opened; the password boxes are
    // filled by hand, never from the entity.
    initPattern(&m_entity, KeyFilter::Code, true,
                {m_ui->txtName, m_ui->txtPass, m_ui->chkAdministrator});
    switchOff(EditToolbar::Preview);  // the account screen has nothing to preview
}

frmMstUID::~frmMstUID() = default;

bool frmMstUID::confirmMatches()
{
    return m_ui->txtConfirm->text() == m_ui->txtPass->text();
}

bool frmMstUID::eventFilter(QObject* watched, QEvent* event)
{
    // Every event goes on to the base filter below, even when the check fires, so other filtering
    // still runs.
    if (watched == m_ui->txtConfirm && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a move to another field counts, not a window or menu taking the focus.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && rowOpen() &&
            !confirmMatches()) {
            messages().show(kTitleInfo, kVerify, MsgIcon::Information);
            // Keeps the user in the confirm box until it matches, for as long as the row stays
            // open.
            m_ui->txtConfirm->setFocus();
        }
    }
    return MasterEditScreen::eventFilter(watched, event);
}

void frmMstUID::stateChanged(bool enable)
{
    // The confirm box is never locked; it only looks like the state.
    PaintEditable(m_ui->txtConfirm, enable);
    // An existing account keeps its password when both boxes stay empty.
    const QString hint = enable && status() == QLatin1String("EDIT")
                             ? QStringLiteral("empty: unchanged")
                             : QString();
    // OpenCode sets the status before unlocking the fields, so this already sees "EDIT" or "NEW"
    // for the row being opened.
    m_ui->txtPass->setPlaceholderText(hint);
    m_ui->txtConfirm->setPlaceholderText(hint);
}

void frmMstUID::rowOpened(bool found)
{
    const bool admin = gUser().Administrator;
    // Runs after fillFields, so m_entity holds the stored row; a non-administrator opening an
    // administrator account is turned back to the waiting state.
    if (found && m_entity.Administrator && !admin) {
        messages().show(kTitleInfo,
                        QStringLiteral("Your ID not as Administrator!! Can't Edit User ID : ") +
                            m_entity.Code + QLatin1Char('!'),
                        MsgIcon::Information);
        ClearScreen();
        return;
    }
    if (!admin) {
        // A new account opened by a non-administrator starts without the mark; an existing one
        // shows its stored mark, but locked.
        if (!found)
            m_ui->chkAdministrator->setChecked(false);
        m_ui->chkAdministrator->setEnabled(false);
    }
    m_ui->txtName->setFocus();
}

void frmMstUID::fillFields()
{
    m_ui->txtName->setText(m_entity.Name);
    // Stored passwords are never loaded into the boxes; both start empty for every opened account.
    m_ui->txtPass->clear();
    m_ui->txtConfirm->clear();
    m_ui->chkAdministrator->setChecked(m_entity.Administrator);
}

bool frmMstUID::checkBeforeSave()
{
    // A new account needs a password; both boxes must agree.
    if (!confirmMatches() ||
        (status() == QLatin1String("NEW") && m_ui->txtPass->text().isEmpty())) {
        messages().show(kTitleInfo, kVerify, MsgIcon::Information);
        m_ui->txtPass->setFocus();
        return false;
    }
    return true;
}

void frmMstUID::copyFields()
{
    // A new account starts from a blank entity, so nothing from a row opened earlier is carried
    // into it; an edited one keeps the loaded row.
    if (status() == QLatin1String("NEW"))
        m_entity = cMasterUID();
    m_entity.Code = m_ui->txtID->text();
    m_entity.Name = m_ui->txtName->text();
    m_entity.Password = m_ui->txtPass->text();
    m_entity.Administrator = m_ui->chkAdministrator->isChecked();
}

void frmMstUID::deleteRow()
{
    const QString code = m_ui->txtID->text();
    // The question defaults to no; the screen is cleared after either answer.
    if (messages().ask(
            kTitleWarning,
            QStringLiteral("Are you sure to delete this User ID [") + code + QStringLiteral("]?"),
            MsgIcon::Critical, false)) {
        // A failed delete only shows its message; the screen is cleared all the same.
        if (Outcome o = DeleteUser(code); !o)
            messages().show(QString(), o.message, MsgIcon::None);
    }
    ClearScreen();
}

MasterListScreen* NewUserList(QWidget* parent)
{
    ListScreenDef def;
    def.objectName = QStringLiteral("frmMstUIDView");
    def.title = QStringLiteral("Master User Account");
    def.query = QStringLiteral(
        "select uid_code as \"Code\", uid_name as \"Name\", ins_user as \"User Created\", "
        "ins_date as \"Date Created\", upd_user as \"User Modi\", upd_date as \"Date Modi\" "
        "from mst_user_id order by uid_code");
    // The list opens this screen through the factory, one new screen for each call.
    def.editor = [](QWidget* p) -> MasterEditScreen* { return new frmMstUID(p); };
    def.adminOnly = false;  // only super users reach this list
    return new MasterListScreen(def, parent);
}

}  // namespace tovak
