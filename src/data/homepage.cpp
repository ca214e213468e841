/*
 * Builds the static HTML home page and writes it into the application folder. CreateHome copies
 * the page's images from the resources, builds a warning from the calendar check and the updates
 * setting, and passes the session's user and role to HomePageHtml. It then saves the result as
 * Latin-1 through QSaveFile. HomePageHtml escapes each value the caller gives, turning characters
 * beyond Latin-1 into numeric references so the Latin-1 encoding loses none of them.
 */
#include "homepage.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include "data/database.h"
#include "data/system.h"
#include "shared/paths.h"
#include "shared/session.h"

namespace tovak {

namespace {

// HTML-escaped, with every character beyond Latin-1 as a numeric reference.
QString escaped(const QString& text)
{
    QString out;
    // Escaping comes first, so the ampersands of the numeric references added here are not
    // themselves escaped again.
    for (QChar c : text.toHtmlEscaped()) {
        if (c.unicode() > 0xFF)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

}  // namespace

QString HomePageHtml(const QString& title, const QDate& systemDate, const QString& userName,
                     bool superUser, const QString& warning)
{
    const QString date =
        QLocale(QLocale::English).toString(systemDate, QStringLiteral("dd MMMM yyyy"));
    QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
        "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
        "<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
        "<title>Home</title>\n"
        "<link href=\"images/style.css\" rel=\"stylesheet\" type=\"text/css\">\n"
        "</head>\n"
        "<body background=\"images/fon.gif\">\n"
        "<table width=\"100%\" cellpadding=\"14\" cellspacing=\"0\">\n"
        "<tr><td background=\"images/header.jpg\"><table cellpadding=\"4\"><tr>"
        "<td><img src=\"images/logo.gif\" alt=\"\"></td><td class=\"title\">");
    html += QStringLiteral("    <b>") + escaped(title) + QStringLiteral(" System</b>");
    html += QStringLiteral(
        "</td></tr></table></td></tr>\n"
        "<tr><td background=\"images/fon1.gif\">\n<p class=\"date\">Date System ");
    html += escaped(date);
    // An empty warning adds no warning paragraph at all.
    if (!warning.isEmpty())
        html += QStringLiteral("</p>\n<p class=\"warning\"><font color=\"#b00000\"><b>") +
                escaped(warning) + QStringLiteral("</b></font>");
    html += QStringLiteral("</p>\n<p class=\"welcome\">Welcome :</p>\n<p class=\"user\">");
    html += escaped(userName);
    html += QStringLiteral("</p>\n<p class=\"role\">");
    html += superUser ? QStringLiteral("Super User") : QStringLiteral("User");
    html += QStringLiteral(
        "</p>\n</td></tr>\n"
        "<tr><td><img src=\"images/bottom.gif\" width=\"100%\" height=\"10\" alt=\"\"></td></tr>\n"
        "</table>\n</body>\n</html>\n");
    return html;
}

QString UpdatesOffText()
{
    return QStringLiteral(
        "No FTP server is set on this computer: report downloads and updates "
        "are off.");
}

QString HomePagePath()
{
    return AppFolder() + QStringLiteral("/Index.html");
}

bool CreateHome(const QString& title)
{
    // The page's pictures and style sheet live beside it; put them there once.
    const QString images = AppSubFolder(QStringLiteral("images"));
    QDirIterator it(QStringLiteral(":/home/images"));
    while (it.hasNext()) {
        it.next();
        const QString target = images + QLatin1Char('/') + it.fileName();
        // Existing files are left as they are. Each fresh copy gets owner write permission and
        // read permission for group and others.
        if (!QFileInfo::exists(target) && QFile::copy(it.filePath(), target))
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const QDate today = gSystem().Date_System;
    QString warning = CalendarWarning(today);
    // The updates notice follows any calendar warning, two spaces apart.
    if (session().gUpdatesOff)
        warning += (warning.isEmpty() ? QString() : QStringLiteral("  ")) + UpdatesOffText();
    const QString html =
        HomePageHtml(title, today, session().gUserName, session().gIsAdmin, warning);
    // QSaveFile writes to a temporary file and replaces Index.html only on commit, so a failed
    // write leaves the previous page in place.
    QSaveFile f(HomePagePath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // toLatin1 matches the page's declared charset; escaped has already turned any wider character
    // into a reference.
    f.write(html.toLatin1());
    return f.commit();
}

}  // namespace tovak
