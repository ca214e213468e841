/*
 * Checks two outputs of the spreadsheet module: exporting a filtered lookup list to an .xlsx
 * workbook, and writing a tab-separated field definition file from a query's columns. The export
 * test catches the desktop's request to open the result through the open slot. It then reads the
 * workbook back in a separate Python process, so the checks see what another reader finds rather
 * than what the writer meant to write. The definition test needs a database connection but asks
 * only for column metadata.
 */
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "data/ui/lookupmodel.h"
#include "output/spreadsheet.h"
#include "output/ui/gridexport.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// What an independent reader finds in the workbook: openpyxl under Debian's python.
QJsonObject readBack(const QString& path)
{
    const char* script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
head = ws[1]
out = {
  "header": [c.value for c in head],
  "bold": all(c.font.b for c in head),
  "fill": head[0].fill.fgColor.rgb,
  "font": [head[0].font.name, head[0].font.sz],
  "rows": [[{"v": str(c.value), "t": type(c.value).__name__, "f": c.number_format} for c in r] for r in ws.iter_rows(min_row=2)],
  "freeze": ws.freeze_panes,
  "filter": ws.auto_filter.ref,
  "titles": str(ws.print_title_rows),
}
print(json.dumps(out))
)";
    // If python3 or openpyxl is missing or the script fails, stdout is empty, fromJson gives a
    // null document and the object is empty, so the comparisons that follow fail instead of
    // crashing.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

}  // namespace

class tst_Spreadsheet : public QObject {
    Q_OBJECT
public slots:
    // Registered below as the handler for file URLs, so the export's request to open its result
    // lands here instead of launching an outside program; the URL is kept to check that the opened
    // file is the one returned.
    void open(const QUrl& url) { m_opened = url; }

private slots:
    void listAsShownGoesToTheSheet();
    void fieldDefinitionFile();

private:
    QUrl m_opened;
};

void tst_Spreadsheet::listAsShownGoesToTheSheet()
{
    LookupModel model;
    model.setColumns({{QStringLiteral("Code")},
                      {QStringLiteral("Name")},
                      {QStringLiteral("Qty"), 0, true},
                      {QStringLiteral("Date Created")}});
    // Only the first and third rows contain "teh" once case is ignored, so the filtered view holds
    // P1 and P3; the 40000-character name makes the third row's text longer than one cell may
    // hold.
    model.setRows({{"P1", "TEH BOTOL", "1,234", "13/12/2026"},
                   {"P2", "KOPI SUSU", "12", "01/02/2026 08:30:00"},
                   {"P3", "TEH HIJAU " + QString(40000, u'x'), "2.50", ""}});
    LookupFilter shown;
    shown.setSourceModel(&model);
    shown.setNeedle(QStringLiteral("teh"));  // the list as the user filtered it

    // Set before the export and removed right after it, so no real spreadsheet program opens the
    // file.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    RecordingMessages msgs;
    const QString path = ExportGridToSpreadsheet(nullptr, shown);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(!path.isEmpty());
    QVERIFY(path.endsWith(QStringLiteral(".xlsx")));
    QCOMPARE(m_opened, QUrl::fromLocalFile(path));
    QVERIFY(msgs.all.isEmpty());

    const QJsonObject book = readBack(path);
    QCOMPARE(book.value(QStringLiteral("header")).toArray(),
             (QJsonArray{"Code", "Name", "Qty", "Date Created"}));
    QVERIFY(book.value(QStringLiteral("bold")).toBool());
    QCOMPARE(book.value(QStringLiteral("fill")).toString(), QStringLiteral("FFC0C0FF"));
    QCOMPARE(book.value(QStringLiteral("font")).toArray(), (QJsonArray{"Tahoma", 9.0}));
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 2);  // the filter's rows only, in the list's order
    const QJsonArray first = rows[0].toArray();
    QCOMPARE(first[0].toObject().value(QStringLiteral("v")).toString(), QStringLiteral("P1"));
    // Numbers as numbers, dates as dates.
    QCOMPARE(first[2].toObject().value(QStringLiteral("v")).toString(), QStringLiteral("1234"));
    // "1,234" comes back as the integer 1234 and "13/12/2026" as a datetime, so the sheet holds
    // typed values, not the strings shown in the list.
    QCOMPARE(first[2].toObject().value(QStringLiteral("t")).toString(), QStringLiteral("int"));
    QCOMPARE(first[3].toObject().value(QStringLiteral("t")).toString(), QStringLiteral("datetime"));
    const QJsonArray second = rows[1].toArray();
    QCOMPARE(second[0].toObject().value(QStringLiteral("v")).toString(), QStringLiteral("P3"));
    QCOMPARE(second[2].toObject().value(QStringLiteral("v")).toString(), QStringLiteral("2.5"));
    // One number format for the column: "1,234.00" beside "2.50", not "1,234" beside it.
    QCOMPARE(first[2].toObject().value(QStringLiteral("f")).toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(second[2].toObject().value(QStringLiteral("f")).toString(),
             QStringLiteral("#,##0.00"));
    // A text longer than a cell holds is shortened with a mark, not dropped.
    const QString longName = second[1].toObject().value(QStringLiteral("v")).toString();
    // The length includes the marker: "TEH HIJAU " plus 40000 x's is cut so that the kept text and
    // "[...shortened]" together fill exactly 32767 characters.
    QCOMPARE(longName.size(), 32767);
    QVERIFY(longName.startsWith(QStringLiteral("TEH HIJAU xxx")));
    QVERIFY(longName.endsWith(QStringLiteral("[...shortened]")));
    // The header stays in sight, filters and heads every printed page.
    QCOMPARE(book.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
    // The range covers the four columns and rows 1 to 3, that is the header plus the two filtered
    // rows, not the three source rows.
    QCOMPARE(book.value(QStringLiteral("filter")).toString(), QStringLiteral("A1:D3"));
    QCOMPARE(book.value(QStringLiteral("titles")).toString(), QStringLiteral("$1:$1"));
    // No ".part" file is left beside the finished workbook.
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    QFile::remove(path);
}

void tst_Spreadsheet::fieldDefinitionFile()
{
    TestDatabase db;
    QVERIFY(db.connect());
    auto rows =
        QueryRows(QStringLiteral("SELECT trn_no, trn_date, trn_small, trn_transit, "
                                 "ins_date FROM \"AA02c\" LIMIT 0"));
    QVERIFY(rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rpt_wh.ttx"));
    // LIMIT 0 returns no rows, so the file comes from column metadata alone: one line per selected
    // column in select order, as name, type and length split by tabs; only trn_no carries a
    // non-zero length.
    QVERIFY(CreateFieldDefFile(*rows, path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("trn_no\tString\t20\ntrn_date\tDate\t0\ntrn_small\tNumber\t0\n"
                            "trn_transit\tBoolean\t0\nins_date\tDateTime\t0\n"));
}

QTEST_MAIN(tst_Spreadsheet)
#include "tst_spreadsheet.moc"
