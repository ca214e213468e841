/*
 * Builds the edit screens' toolbar from a fixed table, one action per command, and turns each
 * trigger, by click or key, into the command signal carrying that command's id.
 */
#include "edittoolbar.h"

#include <QAction>

namespace tovak {

EditToolbar::EditToolbar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("EditToolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Def {
        int id;
        const char* caption;
        Qt::Key key;
    };
    static const Def defs[] = {
        {Confirm, "F2 - Confirm", Qt::Key_F2}, {Delete, "F3- Delete", Qt::Key_F3},
        {Clear, "F4 - Clear", Qt::Key_F4},     {Preview, "F5 - Preview", Qt::Key_F5},
        {Exit, "F6 - Exit", Qt::Key_F6},
    };
    for (const Def& d : defs) {
        QAction* a = addAction(QString::fromLatin1(d.caption));
        // The name "cmd" plus the id, e.g. cmd3135 for Preview, is what commandAction finds the
        // action by.
        a->setObjectName(QStringLiteral("cmd%1").arg(d.id));
        a->setData(d.id);
        a->setShortcut(QKeySequence(d.key));
        // Keeps F2 to F6 working anywhere in the toolbar's window, not only when the toolbar has
        // focus.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, id = d.id] { emit command(id); });
    }
}

QAction* EditToolbar::commandAction(int id) const
{
    return findChild<QAction*>(QStringLiteral("cmd%1").arg(id));
}

void EditToolbar::setCommandEnabled(int id, bool enabled)
{
    // An id with no action is ignored.
    if (QAction* a = commandAction(id))
        a->setEnabled(enabled);
}

}  // namespace tovak
