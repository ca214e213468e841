#include "commands.h"

#include <QHash>

namespace tovak {

const QList<CommandSpec>& Commands()
{
    using A = CommandAction;
    // Fields: id, caption, id name, action, window name, window caption, super-only. Window
    // entries carry both names; Entry entries carry only the window name. The ids are not unique
    // by name: 60154 and 6154 share "ID_IV_MPDR", and two entries are captioned "About". So
    // lookups go by number.
    static const QList<CommandSpec> commands{
        {40001, "Calendar Operational", "ID_MENU_CALENDAR", A::None, {}, {}, false},
        {40002, "&Company", "ID_MENU_COMPANY", A::Window, "frmMstCompanyView", "Company", true},
        {40003, "&Setting", "ID_MENU_SETTING", A::Modal, {}, {}, false},
        {40004, "&Database Setup", "ID_MENU_DATABASE", A::Modal, {}, {}, true},
        {40005, "&Backup", "ID_MENU_BACKUP", A::Modal, {}, {}, false},
        {40006, "Restore", "ID_MENU_RESTORE", A::None, {}, {}, false},
        {40007, "&User Account", "ID_MENU_UID", A::Window, "frmMstUIDView", "User Account", true},
        {40008, "&Import Master", "ID_MENU_IMPORT", A::Modal, {}, {}, false},
        {50010, "Home", "ID_SYS_HOME", A::Window, "frmHome", "Home", false},
        {50020, "Log Off", "ID_SYS_LOG", A::LogOff, {}, {}, false},
        {50030, "E&xit", "ID_SYS_EXIT", A::Exit, {}, {}, false},
        {50040, "About", "ID_SYS_ABOUT_IV", A::About, {}, {}, false},
        {50041, "About", "ID_SYS_ABOUT_AP", A::None, {}, {}, false},
        {60010, "Document", "ID_MST_DOC", A::None, {}, {}, false},
        {60020, "Notes", "ID_MST_NOTES", A::None, {}, {}, false},
        {60030, "Remarks", "ID_MST_REMARKS", A::Window, "frmMstRemarksView", "Remarks", false},
        {60100, "Warehouse", "ID_IV_WH", A::Window, "frmMstWarehouseView", "Warehouse", false},
        {60101, "Package", "ID_IV_PACK", A::Window, "frmMstPackageView", "Package", false},
        {60102, "Group", "ID_IV_GROUP", A::Window, "frmMstProdukGroupView", "Group", false},
        {60103, "Brand", "ID_IV_BRAND", A::Window, "frmMstProdukBrandView", "Brand Product", false},
        {60104, "Item", "ID_IV_ITEM", A::Window, "frmMstProdukView", "Product", false},
        {60150, "Mutation", "ID_IV_MUTATION", A::Entry, "frmEntryStock", {}, false},
        {60151, "Sample", "ID_IV_SAMPLE", A::None, {}, {}, false},
        {60152, "Write Off", "ID_IV_WO", A::None, {}, {}, false},
        {60153, "Delivery", "ID_IV_DOR", A::None, {}, {}, false},
        {60154, "Monitor PDR", "ID_IV_MPDR", A::None, {}, {}, false},
        {60156, "Opname", "ID_IV_BASO", A::Entry, "frmEntrySOP", {}, false},
        {60170, "Cost Price", "ID_IV_CPI", A::None, {}, {}, false},
        {60171, "Stock On Hand", "ID_IV_END_WH", A::Window, "frmViewEndingWH", "Stock On Hands",
         false},
        {60172, "Multi Monitoring", "ID_IV_MM", A::None, {}, {}, false},
        {60173, "Stock Card", "ID_IV_CARD", A::Window, "frmViewStockCard", "Stock Card", false},
        {60174, "Server MPDR", "ID_IV_MPDR_LOG", A::None, {}, {}, false},
        {60175, "Mutation", "ID_IV_MUT_VIEW", A::Window, "frmViewMutation", "Mutation Report",
         false},
        {60180, "Server Log", "ID_IV_LOG", A::Window, "frmViewServerLog", "Server Log", false},
        {60183, "Opname Report", "ID_IV_BASO_LOG", A::Window, "frmViewSOP", "Stock Opname Report",
         false},
        {60200, "Principal", "ID_AP_PRINC", A::Window, "frmMstPrincipalView", "Principal", false},
        {60314, "Registration", "ID_CC_CUST_REG", A::Window, "frmMstCustRegView",
         "Customer Registration", false},
        {1031, "Set Form ", "ID_FORM", A::None, {}, {}, false},
        {6154, "Monitor PDR", "ID_IV_MPDR", A::None, {}, {}, false},
        {35000, "Window List", "XTP_ID_WINDOWLIST", A::None, {}, {}, false},
    };
    // Built once, on the first call; every caller shares the same list.
    return commands;
}

// Every id in RibbonGroups has a key here. For any other id, value() returns an empty string.
QString CommandShortcut(int id)
{
    // Every command of the ribbon has a key, so a clerk reaches every screen from the
    // keyboard; the commands of the File menu have their mnemonics instead.
    static const QHash<int, QString> keys{
        {50010, "Ctrl+Shift+H"}, {50020, "Ctrl+Shift+L"}, {50030, "Ctrl+Q"},
        {50040, "Ctrl+Shift+A"}, {1031, "Ctrl+Shift+F"},  {60030, "Ctrl+Shift+R"},
        {60100, "Ctrl+Shift+W"}, {60314, "Ctrl+Shift+C"}, {60200, "Ctrl+Shift+P"},
        {60101, "Ctrl+Shift+K"}, {60102, "Ctrl+Shift+G"}, {60103, "Ctrl+Shift+B"},
        {60104, "Ctrl+Shift+I"}, {60150, "Ctrl+Shift+M"}, {60156, "Ctrl+Shift+O"},
        {60175, "Ctrl+Shift+U"}, {60171, "Ctrl+Shift+E"}, {60180, "Ctrl+Shift+V"},
        {60173, "Ctrl+Shift+S"}, {60183, "Ctrl+Shift+N"},
    };
    return keys.value(id);
}

const CommandSpec* FindCommand(int id)
{
    // A linear scan of the table. The first entry with the id wins, and an unknown id gives
    // nullptr.
    for (const CommandSpec& c : Commands())
        if (c.id == id)
            return &c;
    return nullptr;
}

const QList<RibbonGroup>& RibbonGroups()
{
    // Groups of command ids in ribbon order. The Program group holds only 1031, whose table action
    // is None.
    static const QList<RibbonGroup> groups{
        {"System", {50010, 50020, 50030, 50040}},
        {"Program", {kSetFormCommand}},
        {"Master", {60030, 60100, 60314}},
        {"Product", {60200, 60101, 60102, 60103, 60104}},
        {"Entry", {60150, 60156}},
        {"Report", {60175, 60171, 60180, 60173, 60183}},
    };
    return groups;
}

const QList<int>& SystemMenu()
{
    // Listed in menu order, not id order: Import (40008) comes before Database Setup (40004), and
    // Exit closes the list. Calendar (40001) and Restore (40006) are left out.
    static const QList<int> menu{40002, 40003, 40007, 40008, 40004, 40005, 50030};
    return menu;
}

}  // namespace tovak
