#pragma once

#include <QList>
#include <QString>

// The commands of the main window's ribbon and system menu, and what each one does.
namespace tovak {

enum class CommandAction {
    None,    // defined, does nothing
    Exit,    // ends the program, even while the database is locked
    Window,  // a child window inside the main window, one open copy
    Entry,   // an entry screen: a window of its own, a new one each time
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

inline constexpr int kSetFormCommand = 1031;
inline constexpr int kExitCommand = 50030;
inline constexpr int kHomeCommand = 50010;
// "Setting": the system date; the home page shows it.
inline constexpr int kSettingCommand = 40003;

}  // namespace tovak
