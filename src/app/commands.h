#pragma once

#include <QList>
#include <QString>

// The commands of the main window's ribbon and system menu, and what each one does.
namespace tovak {

enum class CommandAction {
    None,    // defined, does nothing
    Exit,    // ends the program, even while the database is locked
    Window,  // a child window inside the main window, one open copy
    Entry,   // an entry screen: a window of its own; pressed again, the open one
    Modal,   // a modal dialog
    LogOff,  // the login dialog
    About,   // the About window
};

struct CommandSpec {
    int id;
    QString caption;
    QString idName;
    CommandAction action;
    QString window;         // the window's name, tested before a second copy is opened
    QString windowCaption;  // the caption the window receives
    bool superOnly;
};

const QList<CommandSpec>& Commands();
// The key of a ribbon command ("Ctrl+Shift+M"); empty for the File menu's commands, which
// have mnemonics.
QString CommandShortcut(int id);
const CommandSpec* FindCommand(int id);

struct RibbonGroup {
    QString name;
    QList<int> commands;
};
// Tab "Home", left to right.
const QList<RibbonGroup>& RibbonGroups();
// The application button's "System Menu".
const QList<int>& SystemMenu();

// The commands that open screens, by the names the ribbon's definition gives them.
enum ScreenCommand : int {
    ID_MENU_COMPANY = 40002,
    ID_MENU_SETTING = 40003,
    ID_MENU_DATABASE = 40004,
    ID_MENU_BACKUP = 40005,
    ID_MENU_UID = 40007,
    ID_MENU_IMPORT = 40008,
    ID_MST_REMARKS = 60030,
    ID_IV_WH = 60100,
    ID_IV_PACK = 60101,
    ID_IV_GROUP = 60102,
    ID_IV_BRAND = 60103,
    ID_IV_ITEM = 60104,
    ID_IV_MUTATION = 60150,
    ID_IV_BASO = 60156,
    ID_IV_END_WH = 60171,
    ID_IV_CARD = 60173,
    ID_IV_MUT_VIEW = 60175,
    ID_IV_LOG = 60180,
    ID_IV_BASO_LOG = 60183,
    ID_AP_PRINC = 60200,
    ID_CC_CUST_REG = 60314,
};

inline constexpr int kSetFormCommand = 1031;
inline constexpr int kExitCommand = 50030;
inline constexpr int kHomeCommand = 50010;
// "Setting": the system date; the home page shows it.
inline constexpr int kSettingCommand = ID_MENU_SETTING;

}  // namespace tovak
