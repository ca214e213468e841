#include "ribbon.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/commands.h"

namespace tovak {

namespace {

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
    for (int id : SystemMenu())
        m_systemMenu->addAction(actionFor(id));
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
        frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(2);
        // Large buttons for groups of one or two; longer groups stack small ones three high,
        // so that every caption fits a 1024-pixel screen.
        const bool small = g.commands.size() > 2;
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
            if (id == kSetFormCommand) {
                m_windowMenu = new QMenu(button);
                m_windowMenu->setObjectName(QStringLiteral("mnuWindowList"));
                connect(m_windowMenu, &QMenu::aboutToShow, this, [this] {
                    m_windowMenu->clear();
                    if (m_windowList)
                        m_windowList(m_windowMenu);
                });
                button->setMenu(m_windowMenu);
                button->setPopupMode(QToolButton::InstantPopup);
            }
            grid->addWidget(button, small ? row : 0, column, small ? 1 : 3, 1);
            if (!small || ++row == 3) {
                row = 0;
                ++column;
            }
        }
        if (row != 0)
            ++column;
        auto* caption = new QLabel(g.name, frame);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(QStringLiteral("color: #4a5a70;"));
        grid->addWidget(caption, 3, 0, 1, column);
        groups->addWidget(frame);
    }
    groups->addStretch(1);
    tabs->addTab(home, QStringLiteral("Home"));
    root->addWidget(tabs);
}

QAction* Ribbon::actionFor(int id)
{
    if (QAction* existing = commandAction(id))
        return existing;
    const CommandSpec* cmd = FindCommand(id);
    auto* action = new QAction(cmd ? cmd->caption : QString::number(id), this);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setData(id);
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

QAction* Ribbon::commandAction(int id) const
{
    return findChild<QAction*>(QStringLiteral("cmd%1").arg(id), Qt::FindDirectChildrenOnly);
}

void Ribbon::setWindowListProvider(std::function<void(QMenu*)> provider)
{
    m_windowList = std::move(provider);
}

}  // namespace tovak
