/*
 * Builds the ribbon: an application button whose menu holds the system commands and a Keyboard
 * page, and one Home tab with a framed group per RibbonGroups entry. Each command id gets exactly
 * one QAction, created on first request by actionFor and found again by its object name, so a
 * command in both the menu and a group shares one action; triggering it emits command(id). An
 * application-wide event filter watches Alt to show or hide key-tip labels over buttons whose
 * actions carry shortcuts. The window-list drop-down is refilled at each opening by a provider the
 * owner sets through setWindowListProvider.
 */
#include "ribbon.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/commands.h"

namespace tovak {

namespace {

// Ids not listed here fall to the detailed-view icon, so every command gets some icon.
QStyle::StandardPixmap iconOf(int id)
{
    switch (id) {
    case 50010:
        return QStyle::SP_DirHomeIcon;
    case 50020:
        return QStyle::SP_BrowserReload;
    case 50030:
        return QStyle::SP_DialogCloseButton;
    case 50040:
        return QStyle::SP_MessageBoxInformation;
    case kSetFormCommand:
        return QStyle::SP_TitleBarNormalButton;
    case 60150:
    case 60156:
        return QStyle::SP_FileDialogNewFolder;
    case 60175:
    case 60171:
    case 60180:
    case 60173:
    case 60183:
        return QStyle::SP_FileDialogContentsView;
    default:
        return QStyle::SP_FileDialogDetailedView;
    }
}

}  // namespace

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RibbonBar"));
    // Installed on the whole application rather than on the ribbon, so key presses reach the
    // filter whichever widget has focus; eventFilter checks the active window itself.
    qApp->installEventFilter(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(0);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("ribbonTabs"));
    tabs->setDocumentMode(true);

    auto* file = new QToolButton(tabs);
    file->setObjectName(QStringLiteral("btnFile"));
    file->setText(QStringLiteral("&File"));
    file->setPopupMode(QToolButton::InstantPopup);
    file->setStyleSheet(QStringLiteral(
        "QToolButton { background: #2f5a8f; color: white; font-weight: bold; padding: 3px 14px; "
        "border-radius: 2px; } QToolButton::menu-indicator { image: none; }"));
    m_systemMenu = new QMenu(QStringLiteral("System Menu"), file);
    m_systemMenu->setObjectName(QStringLiteral("mnuSystem"));
    // The system menu's actions are built before any group button, and actionFor hands back the
    // same action for an id asked for again.
    for (int id : SystemMenu())
        m_systemMenu->addAction(actionFor(id));
    m_systemMenu->addSeparator();
    QAction* keyboard = m_systemMenu->addAction(QStringLiteral("&Keyboard"));
    keyboard->setObjectName(QStringLiteral("actKeyboard"));
    connect(keyboard, &QAction::triggered, this, &Ribbon::showKeyboardPage);
    file->setMenu(m_systemMenu);
    tabs->setCornerWidget(file, Qt::TopLeftCorner);

    auto* home = new QWidget(tabs);
    home->setObjectName(QStringLiteral("tabHome"));
    auto* groups = new QHBoxLayout(home);
    groups->setContentsMargins(2, 4, 2, 2);
    groups->setSpacing(4);
    for (const RibbonGroup& g : RibbonGroups()) {
        auto* frame = new QFrame(home);
        frame->setObjectName(QStringLiteral("grp") + g.name);
        frame->setFrameShape(QFrame::StyledPanel);
        // Maximum width keeps each group frame as narrow as its buttons; the stretch added after
        // the loop takes the spare width.
        frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(2);
        // Large buttons for groups of one or two; longer groups stack small ones three high,
        // so that every caption fits a 1024-pixel screen.
        const bool small = g.commands.size() > 2;
        // The next free grid cell. Small buttons fill rows 0 to 2 and then move to the next
        // column; a large button takes its own column.
        int column = 0;
        int row = 0;
        for (int id : g.commands) {
            auto* button = new QToolButton(frame);
            button->setObjectName(QStringLiteral("btn%1").arg(id));
            button->setDefaultAction(actionFor(id));
            button->setAutoRaise(true);
            button->setToolButtonStyle(small ? Qt::ToolButtonTextBesideIcon
                                             : Qt::ToolButtonTextUnderIcon);
            button->setIconSize(small ? QSize(16, 16) : QSize(24, 24));
            if (small)
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // This command gets a drop-down instead of a signal; actionFor connects no trigger for
            // it.
            if (id == kSetFormCommand) {
                m_windowMenu = new QMenu(button);
                m_windowMenu->setObjectName(QStringLiteral("mnuWindowList"));
                // Rebuilt at each opening so it lists the windows open at that moment; with no
                // provider set, the menu opens empty.
                connect(m_windowMenu, &QMenu::aboutToShow, this, [this] {
                    m_windowMenu->clear();
                    if (m_windowList)
                        m_windowList(m_windowMenu);
                });
                button->setMenu(m_windowMenu);
                button->setPopupMode(QToolButton::InstantPopup);
            }
            // Trace for five small buttons: cells (0,0), (1,0), (2,0), then the column moves on,
            // (0,1), (1,1). A large button spans rows 0 to 2 of its column.
            grid->addWidget(button, small ? row : 0, column, small ? 1 : 3, 1);
            if (!small || ++row == 3) {
                row = 0;
                ++column;
            }
        }
        // A partly filled last column still counts: for the five buttons above, row ends at 2, so
        // column becomes 2 and the caption spans both columns.
        if (row != 0)
            ++column;
        auto* caption = new QLabel(g.name, frame);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(QStringLiteral("color: #4a5a70;"));
        // Row 3 lies below all three button rows.
        grid->addWidget(caption, 3, 0, 1, column);
        groups->addWidget(frame);
    }
    groups->addStretch(1);
    tabs->addTab(home, QStringLiteral("Home"));
    root->addWidget(tabs);
}

// Returns the one action for id, making it on first request. An id that FindCommand does not know
// is captioned with its number. With a shortcut, the tooltip is the caption without its '&' plus
// the key in native form, such as "Save (Ctrl+S)" for "&Save" and Ctrl+S.
QAction* Ribbon::actionFor(int id)
{
    // Found by the object name set below, so that name is what prevents a second action for the
    // same id.
    if (QAction* existing = commandAction(id))
        return existing;
    const CommandSpec* cmd = FindCommand(id);
    auto* action = new QAction(cmd ? cmd->caption : QString::number(id), this);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setData(id);
    // The icon comes from the ribbon's current style, so it is fixed when the action is created.
    action->setIcon(style()->standardIcon(iconOf(id)));
    if (const QString key = CommandShortcut(id); !key.isEmpty()) {
        action->setShortcut(QKeySequence(key));
        action->setToolTip(QString(action->text()).remove(QLatin1Char('&')) + QStringLiteral(" (") +
                           QKeySequence(key).toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
    if (id != kSetFormCommand)
        connect(action, &QAction::triggered, this, [this, id] { emit command(id); });
    return action;
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only observes: it always passes the event on and never consumes it.
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // True only for the Alt key with no modifier besides Alt itself; Ctrl+Alt or Shift+Alt do
        // not count.
        const bool alt =
            key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        // Only while this ribbon's own top-level window is active. An auto-repeated Alt matches
        // neither branch, so tips already shown stay as they are; any other key hides them.
        if (alt && !key->isAutoRepeat() && QApplication::activeWindow() == window())
            showKeyTips(true);
        else if (!alt && m_keyTipsShown)
            showKeyTips(false);
        break;
    }
    case QEvent::KeyRelease:
        if (m_keyTipsShown && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
            showKeyTips(false);
        break;
    case QEvent::WindowDeactivate:
        // Only the deactivation of the ribbon's own window counts, so tips are never left showing
        // after switching to another window.
        if (m_keyTipsShown && watched == window())
            showKeyTips(false);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Labels are created once per action, named "tip" plus the action's name, and afterwards only
// moved, shown and hidden. Buttons with no default action or no shortcut, such as the File button,
// are skipped.
void Ribbon::showKeyTips(bool on)
{
    m_keyTipsShown = on;
    for (QToolButton* button : findChildren<QToolButton*>()) {
        QAction* action = button->defaultAction();
        if (!action || action->shortcut().isEmpty())
            continue;
        const QString name = QStringLiteral("tip") + action->objectName();
        auto* tip = findChild<QLabel*>(name);
        if (!on) {
            if (tip)
                tip->hide();
            continue;
        }
        if (!tip) {
            tip = new QLabel(action->shortcut().toString(QKeySequence::NativeText), this);
            tip->setObjectName(name);
            tip->setStyleSheet(
                QStringLiteral("background: #fff6c8; color: #202020; border: 1px "
                               "solid #8a7a30; padding: 0 2px; font-size: 8pt;"));
            tip->adjustSize();
        }
        // Over the lower left of the button, inside the ribbon.
        const QPoint at = button->mapTo(this, QPoint(4, button->height() - tip->height()));
        // Kept inside the ribbon: with a ribbon 1000 wide and a tip 30 wide, an x of 985 becomes
        // 970; a negative y becomes 0.
        tip->move(qBound(0, at.x(), width() - tip->width()), qMax(0, at.y()));
        tip->show();
        // Above the neighbouring buttons, which are created earlier and would otherwise cover it.
        tip->raise();
    }
}

// Rows for the group commands come first, in group order, one per command with a shortcut, written
// as "Group: Caption" with '&' removed and trimmed; the fixed rows for the keys shared by all
// screens follow. Commands found only in the system menu are not listed.
QList<QPair<QString, QString>> Ribbon::KeyboardKeys()
{
    QList<QPair<QString, QString>> keys;
    for (const RibbonGroup& g : RibbonGroups())
        for (int id : g.commands)
            if (const QString key = CommandShortcut(id); !key.isEmpty())
                keys.append(
                    {QKeySequence(key).toString(QKeySequence::NativeText),
                     g.name + QStringLiteral(": ") +
                         QString(FindCommand(id)->caption).remove(QLatin1Char('&')).trimmed()});
    keys.append({QStringLiteral("Alt (held)"), QStringLiteral("each command's key on the ribbon")});
    keys.append({QStringLiteral("Alt+F"), QStringLiteral("the File menu")});
    keys.append({QStringLiteral("Tab, Shift+Tab"),
                 QStringLiteral("the next or the previous box; a list is one stop")});
    keys.append({QStringLiteral("Arrows"), QStringLiteral("inside a list")});
    keys.append({QStringLiteral("Enter"),
                 QStringLiteral("check the box and go on; in a list, choose the row")});
    keys.append({QStringLiteral("F1"), QStringLiteral("the list of codes for the box")});
    keys.append({QStringLiteral("F2, F3, F4, F5, F6"),
                 QStringLiteral("Confirm, Delete, Clear, Preview, Exit on the screens' bars")});
    keys.append(
        {QStringLiteral("Alt+letter"), QStringLiteral("the button with that letter underlined")});
    return keys;
}

// A modal page on the stack; its widgets have the page as parent and go when it returns.
void Ribbon::showKeyboardPage()
{
    QDialog page(window());
    page.setObjectName(QStringLiteral("frmKeyboard"));
    page.setWindowTitle(QStringLiteral("Keyboard"));
    QString rows;
    // Keys and descriptions are HTML-escaped because the label renders the table as rich text.
    for (const auto& [key, what] : KeyboardKeys())
        rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(key.toHtmlEscaped(), what.toHtmlEscaped());
    auto* table = new QLabel(
        QStringLiteral("<table cellspacing=\"6\">") + rows + QStringLiteral("</table>"), &page);
    table->setObjectName(QStringLiteral("capKeys"));
    auto* close = new QPushButton(QStringLiteral("&Close"), &page);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, &page, &QDialog::accept);
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(table);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Focus starts on Close, so the page can be closed from the keyboard at once.
    close->setFocus();
    page.exec();
}

QAction* Ribbon::commandAction(int id) const
{
    // Direct children only, because actionFor gives every action the ribbon as parent. Null for an
    // id never built.
    return findChild<QAction*>(QStringLiteral("cmd%1").arg(id), Qt::FindDirectChildrenOnly);
}

void Ribbon::setWindowListProvider(std::function<void(QMenu*)> provider)
{
    // Read only when the window menu is about to show, so it may be set at any time after
    // construction.
    m_windowList = std::move(provider);
}

}  // namespace tovak
