#pragma once

#include <QDate>
#include <QString>

namespace tovak {

// The home page: the program's title, the system date, the logged-in user and the role,
// every value escaped. Written in ISO-8859-1.
QString HomePageHtml(const QString& title, const QDate& systemDate, const QString& userName,
                     bool superUser, const QString& warning = {});
// The home page's line for a computer without an FTP server.
QString UpdatesOffText();
// Index.html in the application folder.
QString HomePagePath();
// Writes the home page anew from the system settings and the logged-in user.
bool CreateHome(const QString& title = QStringLiteral("Quarlo Warehouse"));

}  // namespace tovak
