/*
 * Implements the message service with modal QMessageBox dialogs. show and ask build their box the
 * same way: the MsgIcon becomes a Qt icon, an empty title falls back to the program's name, and a
 * spacer widens the box to fit its title before it runs modally over the active window.
 */
#include "widgetmessages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace tovak {

namespace {
// Each MsgIcon maps to the Qt icon of the same name; None, and any value not listed, gives no
// icon.
QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Boxes without a title of their own carry the program's one name.
QString titleOrProgram(const QString& title)
{
    return title.isEmpty() ? kTitleInfo : title;
}

// A message box as wide as its title needs, so the title is never cut.
void fitTitle(QMessageBox& box)
{
    // Title width in pixels for the box's own font, plus a margin of 120 pixels.
    const int title = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 120;
    // A spacer that wide, in a new bottom row spanning every column, keeps the grid at least that
    // wide; a layout that is not a grid is left as it is.
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout()))
        layout->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                        layout->rowCount(), 0, 1, layout->columnCount());
}
}  // namespace

void WidgetMessages::show(const QString& title, const QString& text, MsgIcon icon)
{
    QMessageBox box(toIcon(icon), titleOrProgram(title), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    fitTitle(box);
    box.exec();
}

bool WidgetMessages::ask(const QString& title, const QString& text, MsgIcon icon, bool defaultYes)
{
    QMessageBox box(toIcon(icon), titleOrProgram(title), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    fitTitle(box);
    // Escape answers No, so only an explicit Yes returns true.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tovak
