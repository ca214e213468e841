#include "widgetmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace tovak {

namespace {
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

QString titleOrProgram(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationName() : title;
}
}  // namespace

void WidgetMessages::show(const QString& title, const QString& text, MsgIcon icon)
{
    QMessageBox box(toIcon(icon), titleOrProgram(title), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool WidgetMessages::ask(const QString& title, const QString& text, MsgIcon icon, bool defaultYes)
{
    QMessageBox box(toIcon(icon), titleOrProgram(title), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tovak
