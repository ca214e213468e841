/*
 * Edits the computer's database and FTP settings held by gCon. The constructor loads the stored
 * values unless the stored server is kErrorCuy, wires Enter from box to box and to a save from
 * either password box, and lines up the label columns. SaveData checks the passwords and the port,
 * asks, copies the fields into gCon and writes them with SaveReg; the toolbar's Confirm, Clear and
 * Exit lead to SaveData, ClearForm and the end of the program.
 */
#include "frmsetupdatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "app/startup.h"
#include "data/ui/inputhelpers.h"
#include "data/whcon.h"
#include "shared/messages.h"
#include "shared/session.h"
#include "shared/settingsstore.h"
#include "shared/ui/edittoolbar.h"
#include "ui_frmsetupdatabase.h"

namespace tovak {

frmSetupDatabase::frmSetupDatabase(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmSetupDatabase>())
{
    m_ui->setupUi(this);
    MakeFixedDialog(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_toolbar = new EditToolbar(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_toolbar);
    // onCommand handles only Confirm, Clear and Exit; Delete and Preview are turned off.
    m_toolbar->setCommandEnabled(EditToolbar::Delete, false);
    m_toolbar->setCommandEnabled(EditToolbar::Preview, false);
    connect(m_toolbar, &EditToolbar::command, this, &frmSetupDatabase::onCommand);

    m_ui->txtPort->setToolTip(tr("Not used: write the port after the server, as host:port."));
    // The two sections' boxes start at one edge: their label columns are as wide as the
    // widest label of both.
    int labelWidth = 0;
    // Two passes: the first finds the widest label whose object name starts with "lbl", the second
    // gives each such label that width, e.g. labels 80 and 120 pixels wide both become 120.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->objectName().startsWith(QLatin1String("lbl")))
            labelWidth = qMax(labelWidth, label->sizeHint().width());
    for (QLabel* label : findChildren<QLabel*>())
        if (label->objectName().startsWith(QLatin1String("lbl")))
            label->setMinimumWidth(labelWidth);

    for (QLineEdit* box : findChildren<QLineEdit*>())
        FocusColour(box);
    // The scrambling covers 32 characters; a longer password would be stored empty.
    m_ui->txtPassword->setMaxLength(32);
    m_ui->txtPassFtp->setMaxLength(32);
    // Enter walks the database boxes from server to password and the FTP boxes from the port box
    // to the FTP password; Enter in either password box saves.
    EnterMovesTo(m_ui->txtIP, m_ui->txtDatabaseName);
    EnterMovesTo(m_ui->txtDatabaseName, m_ui->txtUser);
    EnterMovesTo(m_ui->txtUser, m_ui->txtPassword);
    EnterRuns(m_ui->txtPassword, [this] { SaveData(); });
    EnterMovesTo(m_ui->txtPort, m_ui->txtFtpSvr);
    EnterMovesTo(m_ui->txtFtpSvr, m_ui->txtUserFtp);
    EnterMovesTo(m_ui->txtUserFtp, m_ui->txtPassFtp);
    EnterRuns(m_ui->txtPassFtp, [this] { SaveData(); });

    cWH_Con& con = gCon();
    con.LoadDatabaseReg();
    // kErrorCuy as the server is what StartApplication reads as no settings at all; the boxes then
    // stay empty.
    if (con.DB_IP_Loc != SettingsStore::kErrorCuy) {
        // A value that is missing from the store reads as NUL characters: show it empty.
        auto shown = [](const QString& v) {
            return v == SettingsStore::missingValue() ? QString() : v;
        };
        m_ui->txtIP->setText(shown(con.DB_IP_Loc));
        m_ui->txtDatabaseName->setText(shown(con.DB_Name_Loc));
        m_ui->txtUser->setText(shown(con.DB_User_Loc));
        m_ui->txtPassword->setText(con.DB_Pwd_Loc);
        // kErrorCuy as FTP server is how an empty box is saved, so it is shown empty again.
        m_ui->txtFtpSvr->setText(
            con.FTP_Server == SettingsStore::kErrorCuy ? QString() : shown(con.FTP_Server));
        m_ui->txtUserFtp->setText(shown(con.FTP_User));
        m_ui->txtPassFtp->setText(con.FTP_Pass);
    }
    m_ui->txtIP->setFocus();
}

frmSetupDatabase::~frmSetupDatabase() = default;

void frmSetupDatabase::onCommand(int id)
{
    switch (id) {
    case EditToolbar::Confirm:
        SaveData();
        break;
    case EditToolbar::Clear:
        ClearForm();
        break;
    case EditToolbar::Exit:
        // Exit rejects the dialog and ends the whole program, not only this screen.
        done(QDialog::Rejected);
        EndProgram();
        break;
    default:
        break;
    }
}

void frmSetupDatabase::ClearForm()
{
    ClearEdits(this);
    m_ui->txtIP->setFocus();
}

void frmSetupDatabase::SaveData()
{
    // The scrambling keeps Latin-1 characters only; anything else would be stored as "?".
    for (QLineEdit* box : {m_ui->txtPassword, m_ui->txtPassFtp}) {
        const QString text = box->text();
        // Any code above 0xFF is outside Latin-1, e.g. a character with code 0x100 stops the save
        // and puts the focus in that password box.
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; })) {
            messages().show(kTitleWarning,
                            QStringLiteral("A password can hold Latin-1 characters only."),
                            MsgIcon::Warning);
            box->setFocus();
            return;
        }
    }
    // The port rides in the server box as host:port; when ParseServer refuses it, the server box
    // gets the focus back.
    if (!ParseServer(m_ui->txtIP->text()).portValid) {
        messages().show(kTitleWarning,
                        QStringLiteral("The port after the server must be a number from 1 to "
                                       "65535."),
                        MsgIcon::Warning);
        m_ui->txtIP->setFocus();
        return;
    }
    // Declining leaves gCon and the stored settings untouched.
    if (!messages().ask(kTitleInfo, QStringLiteral("Are you sure to save?"), MsgIcon::Information,
                        false))
        return;
    cWH_Con& con = gCon();
    con.DB_IP_Loc = m_ui->txtIP->text().trimmed();
    con.DB_Name_Loc = m_ui->txtDatabaseName->text().trimmed();
    con.DB_User_Loc = m_ui->txtUser->text().trimmed();
    con.DB_Pwd_Loc = m_ui->txtPassword->text();
    const QString ftp = m_ui->txtFtpSvr->text().trimmed();
    // An empty FTP server is stored as kErrorCuy, which StartApplication, like an empty value,
    // takes as updates off.
    con.FTP_Server = ftp.isEmpty() ? SettingsStore::kErrorCuy : ftp;
    con.FTP_User = m_ui->txtUserFtp->text().trimmed();
    con.FTP_Pass = m_ui->txtPassFtp->text();
    // The values are already in gCon when SaveReg fails; only the failed write is reported.
    if (!con.SaveReg()) {
        messages().show(
            kTitleError,
            QStringLiteral("The settings could not be written to ") + SettingsStore::location(),
            MsgIcon::Critical);
        return;
    }
    messages().show(kTitleInfo, QStringLiteral("Setting Database saved!"), MsgIcon::Information);
}

}  // namespace tovak
