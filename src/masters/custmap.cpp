/*
 * Writes a standalone HTML page that loads a map script and puts a marker at a customer's
 * position. The coordinates are normalised and checked with CheckCoordinate before any of the page
 * is built. The name goes in twice: HTML-escaped in the title and escaped by scriptString for the
 * marker's title. The page is assembled line by line and written through QSaveFile as UTF-8 with
 * CRLF line ends.
 */
#include "custmap.h"

#include <QSaveFile>
#include <QStringList>

#include "masters/custreg.h"

namespace tovak {

namespace {

// A text inside a double-quoted script string, safe from ending the string or the script.
QString scriptString(const QString& text)
{
    // Each character is copied as it is, except the ones listed below, which become their escapes.
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'<':
            out += QLatin1String("\\u003C");
            break;
        case u'>':
            out += QLatin1String("\\u003E");
            break;
        case u'&':
            out += QLatin1String("\\u0026");
            break;
        default:
            out += c;
        }
    }
    return out;
}

}  // namespace

Outcome WriteCustomerMapPage(const QString& path, const QString& latitude, const QString& longitude,
                             const QString& name, const QString& scriptAddress)
{
    // A decimal comma becomes a point before the check, so "-6,2" becomes "-6.2". CheckCoordinate
    // parses with the C locale.
    const QString lat = QString(latitude).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
    const QString lng = QString(longitude).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
    // The test runs on the trimmed text. A blank field is refused here as unknown, because
    // CheckCoordinate would accept it as empty.
    if (lat.isEmpty() || lng.isEmpty())
        return Outcome::refusedWith(
            QStringLiteral("The shop's position is not known: enter its "
                           "latitude and longitude first."));
    const std::optional<QString> checkedLat = CheckCoordinate(lat, 90);
    const std::optional<QString> checkedLng = CheckCoordinate(lng, 180);
    // The message quotes the fields as they were entered, before the comma was replaced.
    if (!checkedLat || !checkedLng)
        return Outcome::refusedWith(
            QStringLiteral("%1, %2 is not a position: the latitude goes from -90 to 90, the "
                           "longitude from -180 to 180.")
                .arg(latitude, longitude));
    // Only text that parsed as a finite number within range reaches the script, where it is
    // written unquoted. The final empty string makes the join end with CRLF, and the CRLF added
    // after the join makes the file end with a blank line.
    const QStringList lines{
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>Google Maps API - ") + name.toHtmlEscaped() +
            QStringLiteral("</title>"),
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("div#map_container{"),
        QStringLiteral(" width:100%;"),
        QStringLiteral(" height:100%;"),
        QStringLiteral("}"),
        QStringLiteral("</style>"),
        QStringLiteral("<script type=\"text/javascript\""),
        QStringLiteral("    src=\"") + scriptAddress.toHtmlEscaped() +
            QStringLiteral("\"></script>"),
        QStringLiteral("<script type=\"text/javascript\">"),
        QStringLiteral(" function loadMap() {"),
        QStringLiteral("   var latlng = new google.maps.LatLng(") + *checkedLat +
            QStringLiteral(", ") + *checkedLng + QStringLiteral(");"),
        QStringLiteral("   var myOptions = {"),
        QStringLiteral("     zoom: 13,"),
        QStringLiteral("     center: latlng,     mapTypeId: google.maps.MapTypeId.ROADMAP,"),
        QStringLiteral("   mapTypeControlOptions: {"),
        QStringLiteral("   style: google.maps.MapTypeControlStyle.DROPDOWN_MENU,"),
        QStringLiteral("   position: google.maps.ControlPosition.TOP_CENTER"),
        QStringLiteral("   }"),
        QStringLiteral("   };"),
        QStringLiteral("   var map = new "
                       "google.maps.Map(document.getElementById(\"map_container\"),myOptions);"),
        QStringLiteral("   var marker = new google.maps.Marker({"),
        QStringLiteral("     position: latlng,"),
        QStringLiteral("     map: map,"),
        QStringLiteral("     title:\"") + scriptString(name) + QStringLiteral("\""),
        QStringLiteral("   });"),
        QStringLiteral(" }"),
        QStringLiteral("</script>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body onload=\"loadMap()\">"),
        QStringLiteral("<div id=\"map_container\"></div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
        QString()};
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed open,
    // write or commit leaves any older page in place. errorString gives the reason for the
    // failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 ||
        !file.commit())
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return Outcome::done();
}

}  // namespace tovak
