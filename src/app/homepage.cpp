/*
 * Builds the HTML welcome page from the system date, the user's name and role, and writes it as
 * Latin-1 to Index.html in the application folder. escaped keeps the page inside its declared
 * iso-8859-1 charset by turning characters above 0xFF into numeric references. CreateHome reads
 * the global user and system records, so both must be loaded before it runs. CompanyType is a
 * separate lookup on the default company.
 */
#include "homepage.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include "app/paths.h"
#include "app/system.h"
#include "app/useraccount.h"
#include "data/database.h"

namespace tovak {

namespace {

// HTML-escaped, with every character beyond Latin-1 as a numeric reference.
QString escaped(const QString& text)
{
    QString out;
    // Escaping comes first, so &, < and > become entities before any numeric reference is added;
    // in the other order the & of each reference would be escaped again. 'Ş' (code 350) becomes
    // &#350;.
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
                     bool superUser)
{
    // An English locale keeps the month name the same on any system: two-digit day, full month
    // name, four-digit year.
    const QString date = QLocale(QLocale::English).toString(systemDate, QStringLiteral("dd MMMM yyyy"));
    QString html;
    html += QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
        "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
        "<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
        "<title>Home</title>\n"
        "<link href=\"images/style.css\" rel=\"stylesheet\" type=\"text/css\">\n"
        "</head>\n"
        "<body style=\"background-image: url(images/fon.gif); font-family: Tahoma, sans-serif;\">\n"
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "<tr><td style=\"background-image: url(images/header.jpg); padding: 18px;\">"
        "<img src=\"images/logo.gif\" alt=\"\"> <font size=\"5\" color=\"#1c3f6e\">");
    html += QStringLiteral("    <b>") + escaped(title) + QStringLiteral(" System</b>");
    html += QStringLiteral(
        "</font></td></tr>\n"
        "<tr><td style=\"background-image: url(images/fon1.gif); padding: 18px;\">\n"
        "<p><font size=\"3\">Date System ");
    html += escaped(date);
    html += QStringLiteral("</font></p>\n<p><font size=\"4\">Welcome :</font><br>\n<b><font size=\"5\">");
    html += escaped(userName);
    html += QStringLiteral("</font></b><br>\n<font size=\"3\">");
    // The Administrator flag shows as "Super User"; any other user is "Admin".
    html += superUser ? QStringLiteral("Super User") : QStringLiteral("Admin");
    html += QStringLiteral(
        "</font></p>\n"
        "<object data=\"images/6.swf\" type=\"application/x-shockwave-flash\" width=\"0\" "
        "height=\"0\"></object>\n"
        "</td></tr>\n"
        "<tr><td><img src=\"images/bottom.gif\" alt=\"\"></td></tr>\n"
        "</table>\n</body>\n</html>\n");
    return html;
}

QString HomePagePath()
{
    return AppFolder() + QStringLiteral("/Index.html");
}

bool CreateHome(const QString& title)
{
    const cMasterUID& user = gUser();
    const QString html =
        HomePageHtml(title, gSystem().Date_System, user.Name, user.Administrator);
    // QSaveFile writes to a temporary file and replaces Index.html only on commit, so a failed
    // write leaves the previous page in place.
    QSaveFile f(HomePagePath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // toLatin1 loses nothing here: the fixed markup is ASCII, the date uses English month names,
    // and the other inserted texts went through escaped.
    f.write(html.toLatin1());
    return f.commit();
}

QString CompanyType()
{
    // With no default company, or a failed query, the result is "Unsetting". company_status true
    // means "Head Office", false means "Depo".
    auto rs = OpenRowSet(QStringLiteral(
        "Select company_status FROM mst_company WHERE company_default=TRUE LIMIT 1"));
    if (!rs || !rs->next())
        return QStringLiteral("Unsetting");
    return rs->value(0).toBool() ? QStringLiteral("Head Office") : QStringLiteral("Depo");
}

}  // namespace tovak
