/*
 * Holds the process-wide message service, a console printer by default, which callers reach
 * through messages() and may replace with setMessageService.
 */
#include "messages.h"

#include <QCoreApplication>

#include <cstdio>

namespace tovak {

void ConsoleMessages::show(const QString& title, const QString& text, MsgIcon)
{
    // Lines on the console start with the program's name, as a tool's errors do.
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    // The icon is ignored; an application named "tool" with title "Warning" and text "Disk full"
    // prints "tool: Warning: Disk full", and an empty title drops its part.
    const QByteArray line = ((program.isEmpty() ? QString() : program + QStringLiteral(": ")) +
                             (title.isEmpty() ? text : title + QStringLiteral(": ") + text))
                                .toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
}

bool ConsoleMessages::ask(const QString& title, const QString& text, MsgIcon icon, bool defaultYes)
{
    // No input is read: the default answer is printed after the question and returned.
    show(title, text + (defaultYes ? QStringLiteral(" [Yes]") : QStringLiteral(" [No]")), icon);
    return defaultYes;
}

namespace {
ConsoleMessages gConsole;
MessageService* gService = &gConsole;
}  // namespace

MessageService& messages()
{
    return *gService;
}

void setMessageService(MessageService* service)
{
    gService = service ? service : &gConsole;
}

}  // namespace tovak
