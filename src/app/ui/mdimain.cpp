/*
 * Hosts the main window: a ribbon over an MDI area, a status bar of panes and an idle watch.
 * Ribbon command ids reach ExecuteCommand, which checks the database and super-user rights, then
 * acts by the command's kind, building screens through the id-to-factory map set in the
 * constructor. LoadWindow runs the login, refuses non-admins on a locked database, then opens the
 * home window and starts the idle watch. Idleness or Log Off brings the login back, and its
 * success rebuilds the home page.
 */
#include "mdimain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/commands.h"
#include "app/startup.h"
#include "app/ui/frmhome.h"
#include "app/ui/frmlogin.h"
#include "app/ui/frmsetupdatabase.h"
#include "app/ui/frmsplash.h"
#include "app/ui/idlewatch.h"
#include "app/ui/ribbon.h"
#include "data/homepage.h"
#include "data/system.h"
#include "data/ui/inputhelpers.h"
#include "data/whcon.h"
#include "inventory/ui/frmentrysop.h"
#include "inventory/ui/frmentrystock.h"
#include "inventory/ui/frmsystem.h"
#include "inventory/ui/frmviewsop.h"
#include "maintenance/ui/frmbackup.h"
#include "maintenance/ui/frmcombine.h"
#include "masters/company.h"
#include "masters/ui/frmimportmaster.h"
#include "masters/ui/frmmstcompany.h"
#include "masters/ui/frmmstcustreg.h"
#include "masters/ui/frmmstprincipal.h"
#include "masters/ui/frmmstproduk.h"
#include "masters/ui/frmmstuid.h"
#include "masters/ui/frmmstwarehouse.h"
#include "masters/ui/simplescreens.h"
#include "reports/ui/frmviewendingwh.h"
#include "reports/ui/frmviewmutation.h"
#include "reports/ui/frmviewserverlog.h"
#include "reports/ui/frmviewstockcard.h"
#include "shared/messages.h"
#include "shared/session.h"

namespace tovak {

MDI_Main::MDI_Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDI_Main"));
    setWindowTitle(QStringLiteral("Warehouse System"));
    resize(1200, 780);

    m_ribbon = new Ribbon(this);
    setMenuWidget(m_ribbon);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(QColor(0xd6, 0xdf, 0xea));
    setCentralWidget(m_mdi);
    m_idle = new IdleWatch(this);
    connect(m_idle, &IdleWatch::idle, this, &MDI_Main::onIdle);

    // Each factory takes the parent to use: Window commands pass nullptr and the MDI area adopts
    // the widget, Entry and Modal commands pass this window. Factories capturing this also wire a
    // screen's signals back here.
    m_screens = {
        {ID_MENU_COMPANY, [](QWidget* p) -> QWidget* { return NewCompanyList(p); }},
        {ID_MENU_UID, [](QWidget* p) -> QWidget* { return NewUserList(p); }},
        {ID_MST_REMARKS,
         [](QWidget* p) -> QWidget* { return NewSimpleList(SimpleMaster::Remarks, p); }},
        {ID_IV_WH, [](QWidget* p) -> QWidget* { return NewWarehouseList(p); }},
        {ID_IV_ITEM, [](QWidget* p) -> QWidget* { return NewProductList(p); }},
        {ID_CC_CUST_REG, [](QWidget* p) -> QWidget* { return NewCustRegList(p); }},
        {ID_IV_MUTATION, [](QWidget* p) -> QWidget* { return new frmEntryStock(p); }},
        {ID_AP_PRINC, [](QWidget* p) -> QWidget* { return NewPrincipalList(p); }},
        {ID_IV_PACK,
         [](QWidget* p) -> QWidget* { return NewSimpleList(SimpleMaster::Package, p); }},
        {ID_IV_GROUP, [](QWidget* p) -> QWidget* { return NewSimpleList(SimpleMaster::Group, p); }},
        {ID_IV_BRAND, [](QWidget* p) -> QWidget* { return NewSimpleList(SimpleMaster::Brand, p); }},
        {ID_MENU_DATABASE, [](QWidget* p) -> QWidget* { return new frmSetupDatabase(p); }},
        {ID_MENU_SETTING,
         [this](QWidget* p) -> QWidget* {
             auto* settings = new frmSystem(p);
             // A backup request from Setting runs a frmBackup built on the stack over the settings
             // dialog, passing on whether the program is closing.
             connect(settings, &frmSystem::backupWanted, this,
                     [settings](bool closing) { frmBackup(settings).Backup(closing); });
             return settings;
         }},
        {ID_MENU_BACKUP, [](QWidget* p) -> QWidget* { return new frmBackup(p); }},
        {ID_MENU_IMPORT, [](QWidget* p) -> QWidget* { return new frmImportMaster(p); }},
        {ID_IV_CARD, [](QWidget* p) -> QWidget* { return new frmViewStockCard(p); }},
        {ID_IV_BASO, [](QWidget* p) -> QWidget* { return new frmEntrySOP(p); }},
        {ID_IV_BASO_LOG, [](QWidget* p) -> QWidget* { return new frmViewSOP(p); }},
        {ID_IV_MUT_VIEW,
         [this](QWidget* p) -> QWidget* {
             auto* mutation = new frmViewMutation(p);
             connect(mutation, &frmViewMutation::combineWanted, this, [mutation] {
                 // The combine dialog runs modally over the mutation list and is destroyed when
                 // exec returns.
                 frmCombine combining(mutation);
                 combining.exec();
             });
             return mutation;
         }},
        {ID_IV_LOG, [](QWidget* p) -> QWidget* { return new frmViewServerLog(p); }},
        {ID_IV_END_WH,
         [this](QWidget* p) -> QWidget* {
             auto* list = new frmViewEndingWH(p);
             // A row opens the stock card: the one open already, or a new one; not refreshed.
             connect(list, &frmViewEndingWH::stockCardWanted, this,
                     [this](const QString& warehouse, const QString& product) {
                         // ExecuteCommand brings an open card forward or opens one; findChild then
                         // searches the whole window tree, MDI area included, for the first stock
                         // card.
                         ExecuteCommand(ID_IV_CARD);
                         if (auto* card = findChild<frmViewStockCard*>())
                             card->openFor(warehouse, product);
                     });
             return list;
         }},
    };
    // Only commands with a ribbon action are touched: enabled when Exit, Log Off, About, the set
    // form or home command, or given a factory; any other is disabled and its tooltip gains " (not
    // available yet)".
    for (const CommandSpec& c : Commands()) {
        QAction* action = m_ribbon->commandAction(c.id);
        if (!action)
            continue;
        const bool built = c.action == CommandAction::Exit || c.action == CommandAction::LogOff ||
                           c.action == CommandAction::About || c.id == kSetFormCommand ||
                           c.id == kHomeCommand || m_screens.contains(c.id);
        action->setEnabled(built);
        if (!built)
            action->setToolTip(action->text() + QStringLiteral(" (not available yet)"));
    }
    connect(m_ribbon, &Ribbon::command, this, &MDI_Main::ExecuteCommand);
    // The window menu is filled each time it opens: one checkable entry per subwindow, the active
    // one checked, choosing one activating it.
    m_ribbon->setWindowListProvider([this](QMenu* menu) {
        for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
            QAction* a = menu->addAction(sub->windowTitle());
            a->setCheckable(true);
            a->setChecked(sub == m_mdi->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
        }
    });
}

MDI_Main::~MDI_Main() = default;

bool MDI_Main::LoadWindow()
{
    // The login comes first so the session knows whether the user is a super user before the lock
    // is tested.
    showLogin();
    // A cancelled login ends the program; false is returned and nothing else is built.
    if (ProgramEnding())
        return false;
    DoneOrShown(gSystem().Rec_Get());
    if (gSystem().Lock_System && !session().gIsAdmin) {
        messages().show(kTitleWarning, DatabaseLockedText(), MsgIcon::Information);
        return false;
    }
    // The qualified name reaches the free function; unqualified, CompanyType would name this
    // member.
    CompanyType = tovak::CompanyType();
    CreateHome();
    buildStatusBar();
    openHome();
    m_idle->StartTimerActivity();
    if (const QString warning = CalendarWarning(gSystem().Date_System); !warning.isEmpty())
        messages().show(kTitleWarning, warning, MsgIcon::Warning);
    return true;
}

bool MDI_Main::CreateHome()
{
    return tovak::CreateHome();
}

namespace {

constexpr int kDecorativePane = 6;

QString SystemDatePane()
{
    // An English locale is used whatever the default, so the month is spelled out in English, day
    // first.
    return QStringLiteral("System date: ") +
           QLocale(QLocale::English)
               .toString(gSystem().Date_System, QStringLiteral("dd MMMM yyyy"));
}

}  // namespace

// Labels are kept in m_panes by id, so a second call rewrites the texts and tooltips of the labels
// already there instead of adding more.
void MDI_Main::buildStatusBar()
{
    const cWH_Con& con = gCon();
    struct Pane {
        int id;
        QString text;
        int width;
        QString tip;
    };
    // Two dates, each said for what it is: stock is booked on the system date.
    const QLocale english(QLocale::English);
    const QString today = english.toString(QDate::currentDate(), QStringLiteral("dd MMMM yyyy"));
    const QList<Pane> panes{
        {1, QStringLiteral("Set As: ") + CompanyType, 150, QStringLiteral("Type System")},
        {2, QStringLiteral("IP: ") + con.DB_IP_Loc, 125, QStringLiteral("IP Database")},
        {3, QStringLiteral("Database: ") + con.DB_Name_Loc, 200, QStringLiteral("Database Name")},
        {4, SystemDatePane(), 150, QStringLiteral("The business date stock is booked on")},
        {5, QStringLiteral("Computer: ") + today, 125, QStringLiteral("This computer's date")},
        {6, QStringLiteral("   .::          Warehouse System          ::.   "), 335, {}},
    };
    for (const Pane& p : panes) {
        QLabel* label = m_panes.value(p.id);
        if (!label) {
            label = new QLabel(this);
            label->setObjectName(QStringLiteral("pane%1").arg(p.id));
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            label->setContentsMargins(6, 0, 6, 0);
            statusBar()->addWidget(label);
            m_panes.insert(p.id, label);
        }
        label->setText(p.text);
        label->setToolTip(p.tip);
        if (p.id == kDecorativePane) {
            // The ornament gives way first on a narrow screen; the facts never do.
            label->setProperty("decorative", true);
            label->setMinimumWidth(0);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            // A fact pane is never narrower than its text: a 200-pixel database pane whose text
            // needs 260 pixels gets 260.
            label->setMinimumWidth(qMax(p.width, label->minimumSizeHint().width()));
        }
    }
    // Pane 101 is an empty label with stretch factor 1 taking the spare width; it is added once.
    if (!m_panes.contains(101)) {
        auto* stretch = new QLabel(this);
        stretch->setObjectName(QStringLiteral("pane101"));
        statusBar()->addWidget(stretch, 1);
        m_panes.insert(101, stretch);
    }
}

void MDI_Main::FindPane(int id, const QString& text)
{
    // An unknown id, or a call before buildStatusBar, changes nothing.
    if (QLabel* label = m_panes.value(id))
        label->setText(text);
}

QString MDI_Main::paneText(int id) const
{
    QLabel* label = m_panes.value(id);
    return label ? label->text() : QString();
}

// Matches the object name of the widget inside each subwindow; entry windows, top-level and
// outside the MDI area, are not found here.
QWidget* MDI_Main::findForm(const QString& name) const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub->widget();
    return nullptr;
}

bool MDI_Main::CheckForms(const QString& name)
{
    QWidget* form = findForm(name);
    if (!form)
        return false;
    // addSubWindow wrapped the form, so its parent is the QMdiSubWindow.
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    m_mdi->setActiveSubWindow(sub);
    sub->raise();
    return true;
}

void MDI_Main::UnloadForm(const QString& name)
{
    // Closing the frame asks the form too; a form that ignores its close, like the home window
    // with its flag off, stays.
    if (QWidget* form = findForm(name))
        form->parentWidget()->close();
}

void MDI_Main::openChild(QWidget* child, const QString& caption)
{
    // Form and frame both delete themselves on close, so the next command builds the screen anew.
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(caption);
    sub->showMaximized();
}

void MDI_Main::openHome()
{
    auto* home = new frmHome;
    openChild(home, QStringLiteral("Home"));
    // The home window has no close button of its own.
    auto* sub = qobject_cast<QMdiSubWindow*>(home->parentWidget());
    // With CustomizeWindowHint and only a title hint the frame has no close button; changing the
    // flags hides the window, hence the second showMaximized.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->showMaximized();
}

void MDI_Main::showLogin()
{
    // Modal and on the stack; afterRelogin is passed for the case where the session marks a
    // pending re-login.
    frmLogIn login(this, [this] { afterRelogin(); });
    login.exec();
}

void MDI_Main::reopenHome()
{
    // The home window refuses the user's close; this one replaces it.
    frmHome::allowClose(true);
    UnloadForm(QStringLiteral("frmHome"));
    frmHome::allowClose(false);
    openHome();
}

void MDI_Main::afterRelogin()
{
    // Reached from the login dialog after a pending re-login: the home page is written anew for
    // the user now logged in before a new home window shows it.
    CreateHome();
    reopenHome();
    // The pane keeps saying what the system is set as, whoever logs in.
    FindPane(1, QStringLiteral("Set As: ") + CompanyType);
}

void MDI_Main::onIdle()
{
    // The watch has stopped itself; the mark lets the login run afterRelogin and the home window
    // accept its close. The watch restarts only if the login did not end the program.
    session().gReloginPending = true;
    showLogin();
    if (!ProgramEnding())
        m_idle->StartTimerActivity();
}

void MDI_Main::ExecuteCommand(int id)
{
    const CommandSpec* cmd = FindCommand(id);
    // Exit is handled before any database check, so the program can end even when the database
    // cannot be reached.
    if (cmd && cmd->action == CommandAction::Exit) {
        EndProgram();
        return;
    }
    if (!cmd)
        return;
    // While the lock is on, a super user may still open Setting to clear it.
    if (cmd->id == kSettingCommand && session().gIsAdmin)
        DoneOrShown(gSystem().Rec_Get());
    else if (!DoneOrShown(CheckDatabaseOpen(), kTitleWarning))
        return;
    if (cmd->superOnly && !session().gIsAdmin) {
        messages().show(kTitleWarning, QStringLiteral("Only Super User can access this module!!"),
                        MsgIcon::Critical);
        return;
    }
    switch (cmd->action) {
    case CommandAction::LogOff:
        // Another user may log in: the home page and the status are rebuilt for them.
        session().gReloginPending = true;
        showLogin();
        return;
    case CommandAction::About: {
        // Parented to this window but shown as a window of its own; WA_DeleteOnClose frees it once
        // the fade closes it.
        auto* about = new frmSplash(this);
        about->show();
        about->activateWindow();
        return;
    }
    case CommandAction::Window:
        // A subwindow with the command's window name comes to the front instead of a second copy
        // opening.
        if (CheckForms(cmd->window))
            return;
        if (id == kHomeCommand)
            openHome();
        else if (auto make = m_screens.value(id))
            openChild(make(nullptr), cmd->windowCaption);
        return;
    case CommandAction::Entry:
        // An entry screen is a window of its own, centred over the main window; pressed
        // again, the one open comes to the front.
        if (auto* open = findChild<QWidget*>(cmd->window, Qt::FindDirectChildrenOnly);
            open && open->isWindow()) {
            open->showNormal();
            open->raise();
            open->activateWindow();
        } else if (auto make = m_screens.value(id)) {
            ShowEntryWindow(make(this), this);
        }
        return;
    case CommandAction::Modal:
        if (auto make = m_screens.value(id)) {
            // The unique_ptr deletes the dialog when this case ends; a factory result that is not
            // a QDialog is deleted unshown.
            std::unique_ptr<QWidget> dialog(make(this));
            auto* d = qobject_cast<QDialog*>(dialog.get());
            // A new system date shows on a home page written anew.
            if (d && d->exec() == QDialog::Accepted && id == kSettingCommand) {
                reopenHome();
                FindPane(4, SystemDatePane());
            }
        }
        return;
    case CommandAction::None:
    case CommandAction::Exit:
        return;
    }
}

void MDI_Main::closeEvent(QCloseEvent* event)
{
    // The idle watch stops first so no login appears while the windows close.
    m_idle->StopTimerActivity();
    // The flag lets the home window accept during closeAllSubWindows and is turned off right
    // after.
    frmHome::allowClose(true);
    m_mdi->closeAllSubWindows();
    frmHome::allowClose(false);
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();  // a window refused to close
        return;
    }
    // The database connection closes only once every subwindow has closed.
    gCon().CloseDBLoc();
    event->accept();
}

}  // namespace tovak
