/*
 * Seeds a small log of stock movements around the system date and checks the server log both as
 * bare SQL and through its screen. initTestCase fills the shared test database once and dates
 * every movement by a day offset from that date, so the span from it to the next day holds all but
 * one row. filters builds the statement for each data row and compares the warehouse and document
 * numbers it returns, in order. screenListsPrintsAndImports drives the screen's list, its two
 * prints and a DOP import over the same rows. Every expected string below is built from these
 * seeded rows.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "data/system.h"
#include "output/ui/frmrpt.h"
#include "reports/serverlog.h"
#include "reports/ui/frmviewserverlog.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

class tst_ServerLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void filters_data();
    void filters();
    void screenListsPrintsAndImports();

private:
    // Created in initTestCase and deleted in cleanupTestCase, after the program's connection is
    // closed.
    TestDatabase* m_db = nullptr;
    // The stored system date, read once. It anchors every seeded row and is the first day of the
    // span that filters asks for.
    QDate m_day;
};

void tst_ServerLog::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    session().gUserCode = QStringLiteral("ADMIN");
    // Reads the system record so that Date_System holds the stored date before the rows are dated
    // from it.
    gSystem().Rec_Get();
    m_day = gSystem().Date_System;
    // PDR-1 saved over two days; a transfer between buildings with its other side ("VS");
    // a take-over with origin T12 a month before; a document numbered T12.
    const QString row = QStringLiteral(
        "('%1', '%2', '%3', %4, DATE '%5' + %6, '%7', '%8', '%9', 'R', '%10', %11, '%12', %13, "
        "'PCS', %13, '')");
    // Builds one VALUES tuple. Each chained arg fills the lowest placeholder still left, so the
    // calls must run from %1 to %13 in order. qty fills both %13 slots, giving trn_qty and
    // trn_small the same figure. day is added to the date in SQL, so 1 is the day after m_day and
    // -30 is a month before it.
    auto r = [&](const char* wh, const char* no, const char* type, int source, int day,
                 const char* code, const char* doc, const char* notes, const char* ori, int seq,
                 const char* product, int qty) {
        return row.arg(QLatin1String(wh), QLatin1String(no), QLatin1String(type))
            .arg(source)
            .arg(m_day.toString(Qt::ISODate))
            .arg(day)
            .arg(QLatin1String(code), QLatin1String(doc), QLatin1String(notes), QLatin1String(ori))
            .arg(seq)
            .arg(QLatin1String(product))
            .arg(qty);
    };
    // One script inserts the principal, both products, then the six movements as a single
    // multi-row insert. Against the span m_day to m_day + 1, SLD-1 at -30 days falls outside, and
    // GD02's STL-1 carries the notes code VS; these are the two rows the expectations leave out.
    QVERIFY(
        RunScript(
            QStringLiteral("INSERT INTO mst_principal (princ_code, princ_name) VALUES ('PR1', "
                           "'PT SATU');"
                           "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                           "prd_pack1, prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P1', "
                           "'TEH', 'PR1', 'CTN', 'BOX', 'PCS', 12, 10), ('P2', 'KOPI', 'PR1', "
                           "'CTN', 'BOX', 'PCS', 12, 10);"
                           "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_source, "
                           "trn_date, trn_code, trn_doc_code, trn_notes_code, trn_reff, "
                           "trn_ori, trn_seq, trn_prd_code, trn_qty, trn_pack, trn_small, "
                           "trn_remarks_code) VALUES ") +
            QStringList{r("GD01", "PDR-1", "IN", 0, 0, "PR1", "PDR", "", "", 1, "P1", 5),
                        r("GD01", "PDR-1", "IN", 0, 1, "PR1", "PDR", "", "", 2, "P2", 3),
                        r("GD01", "STL-1", "OUT", 2, 0, "GD02", "STL", "", "T12", 1, "P1", -1),
                        r("GD02", "STL-1", "IN", 2, 0, "GD01", "STL", "VS", "T12", 1, "P1", 1),
                        r("GD01", "SLD-1", "OUT", 2, -30, "VH01", "SLD", "", "T12", 1, "P1", -2),
                        r("GD01", "T12", "IN", 0, 0, "PR1", "PDR", "", "", 1, "P2", 1)}
                .join(QLatin1Char(',')))
            .ok);
}

void tst_ServerLog::cleanupTestCase()
{
    CloseConnection();
    delete m_db;
}

void tst_ServerLog::filters_data()
{
    QTest::addColumn<bool>("summary");
    // key chooses the filter and value gives its text; 0 with an empty value is the unfiltered
    // list, as the row names below show.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("rows");  // "warehouse:number" in the list's order
    // Lines mode lists PDR-1 once per line, since both lines fall inside the span, while SLD-1 and
    // GD02's VS row do not appear.
    QTest::newRow("lines, all: the other side of a transfer left out")
        << false << 0 << ""
        << "GD01:PDR-1 GD01:PDR-1 GD01:STL-1 GD01:T12";
    // Summary mode folds PDR-1's two lines into one row, and the expected order is PDR-1, T12,
    // STL-1 rather than the insert order.
    QTest::newRow("documents, all: one row for a document of two days")
        << true << 0 << ""
        << "GD01:PDR-1 GD01:T12 GD01:STL-1";
    // T12 matches STL-1 through its origin and T12 through its own number; SLD-1 also has origin
    // T12 but lies a month back, outside the span.
    QTest::newRow("transit number: inside the span only") << false << 8 << "T12"
                                                          << "GD01:STL-1 GD01:T12";
    QTest::newRow("principal does not narrow the documents") << true << 4 << "PRX"
                                                             << "GD01:PDR-1 GD01:T12 GD01:STL-1";
    // P2 appears only on PDR-1's second line and on T12.
    QTest::newRow("item code") << false << 5 << "P2"
                               << "GD01:PDR-1 GD01:T12";
    // GD02's single row is the VS side of the transfer, which the list leaves out, so both the
    // list and the joined string are empty.
    QTest::newRow("warehouse of the documents") << true << 6 << "GD02"
                                                << "";
}

void tst_ServerLog::filters()
{
    QFETCH(bool, summary);
    QFETCH(int, key);
    QFETCH(QString, value);
    QFETCH(QString, rows);
    // The span ends on m_day + 1 so that PDR-1's second line falls inside it.
    const Statement s = ServerLogStatement({summary, m_day, m_day.addDays(1), key, value});
    auto rs = QueryRows(s.sql, s.values);
    // A failed query reports the database's own error text as the failure message.
    QVERIFY2(rs, qPrintable(LastDbError().description));
    QStringList got;
    // Rows are collected in the statement's order, so the comparison checks ordering as well as
    // membership.
    while (rs->next())
        got << rs->value(QStringLiteral("trn_wh_code")).toString() + QLatin1Char(':') +
                   rs->value(QStringLiteral("trn_no")).toString();
    QCOMPARE(got.join(QLatin1Char(' ')), rows);
}

void tst_ServerLog::screenListsPrintsAndImports()
{
    TempAppHome home;
    RecordingMessages msgs;
    frmViewServerLog screen;
    QVERIFY(showActive(screen));
    // This narrows the list to PDR-1; the two rows expected below are its two seeded lines.
    child<QComboBox>(&screen, "cboFilter")->setCurrentIndex(1);
    child<QLineEdit>(&screen, "txtWhere")->setText(QStringLiteral("PDR-1"));
    // The second day of PDR-1 is the computer's today at the earliest.
    screen.findChild<QDateEdit*>(QStringLiteral("dtPeriod2"))->setDate(m_day.addDays(1));
    screen.Refresh();
    QCOMPARE(screen.grid()->model()->rowCount(), 2);
    QCOMPARE(screen.grid()->model()->columnCount(), 17);
    QCOMPARE(screen.grid()->model()->index(0, 3).data().toString(), QStringLiteral("Principal"));

    // The print holds the rows shown, not the whole span.
    screen.PrintServerLog();
    // The print is checked through the shared viewer: first its layout file, then its text through
    // a saved PDF.
    frmRptCrystal* viewer = frmRptCrystal::shared();
    QVERIFY(viewer->reportPath().endsWith(QStringLiteral("/LogIv.rpt")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
    QVERIFY(viewer->SaveAsPdf(pdf));
    const QString text = PdfText(pdf);
    // Only the rows on the screen are printed: PDR-1 is there, and STL-1 is not, although it lies
    // inside the span.
    QVERIFY2(text.contains(QLatin1String("PDR-1")) && !text.contains(QLatin1String("STL-1")),
             qPrintable(text));
    delete viewer;
    // "Form": each document of the list on a page of its own.
    screen.PrintForm();
    // PrintForm leaves its form as a child of the screen. The form is deleted after each check so
    // that the next findChild cannot return the earlier one.
    auto* form = screen.findChild<frmRptTrans*>();
    QVERIFY(form);
    // One page, because PDR-1 is the only document left in the narrowed list.
    QCOMPARE(form->pageCount(), 1);
    delete form;
    child<QComboBox>(&screen, "cboFilter")->setCurrentIndex(0);
    screen.PrintForm();
    form = screen.findChild<frmRptTrans*>();
    QVERIFY(form);
    // Three pages once the filter is back on index 0, matching the three GD01 documents of the
    // span: PDR-1, STL-1 and T12.
    QCOMPARE(form->pageCount(), 3);
    delete form;
    // The search box narrows the list: both prints hold the rows shown, the heading its text.
    screen.Refresh();
    // Lower-case text still finds STL-1, so the search does not depend on case.
    child<QLineEdit>(&screen, "txtFilter")->setText(QStringLiteral("stl-1"));
    QVERIFY(screen.grid()->model()->rowCount() > 0);
    screen.PrintServerLog();
    viewer = frmRptCrystal::shared();
    QVERIFY(viewer->SaveAsPdf(pdf));
    delete viewer;
    const QString narrowed = PdfText(pdf);
    // The printed heading quotes the search text as it was typed.
    QVERIFY2(narrowed.contains(QLatin1String("STL-1")) &&
                 !narrowed.contains(QLatin1String("PDR-1")) &&
                 narrowed.contains(QLatin1String("rows holding \"stl-1\"")),
             qPrintable(narrowed));
    screen.PrintForm();
    form = screen.findChild<frmRptTrans*>();
    QVERIFY(form);
    // One page for STL-1, the only document the search keeps.
    QCOMPARE(form->pageCount(), 1);
    delete form;
    child<QLineEdit>(&screen, "txtFilter")->clear();

    // A DOP file through the screen, then the pending documents.
    const QString file = dir.filePath(QStringLiteral("dop_screen.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two lines of a single document, DOP-S, one per product, with day-first dates.
    f.write(
        "trn_wh_code,trn_no,trn_prd_code,trn_small,trn_mp_code,trn_con,trn_creg_code,"
        "trn_da_date,trn_date,trn_reff,trn_remarks,trn_truck_no,trn_netto,trn_payment,trn_bns\n"
        "GD01,DOP-S,P1,10,S1,C1,CU1,13/12/2026,13/12/2026,REF,R,B1,0,0,0\n"
        "GD01,DOP-S,P2,4,S1,C2,CU1,13/12/2026,13/12/2026,REF,R,B1,0,0,0\n");
    f.close();
    screen.ImportFile(StagedKind::Dop, file);
    // The message counts lines and documents and names each document loaded.
    QCOMPARE(msgs.texts(), QStringList{"Finish\n2 lines of 1 DOP loaded: DOP-S"});
    QAbstractItemModel* grid = screen.grid()->model();
    // After the import the grid lists pending documents, one row per document rather than one per
    // line.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("DOP NO"));
    QStringList row;
    for (int c = 0; c < grid->columnCount(); ++c)
        row << grid->index(0, c).data().toString();
    // The file's day-first dates come back in the grid's short day-month-year form.
    QCOMPARE(row, (QStringList{"1", "GD01", "DOP-S", "13-Dec-26", "13-Dec-26", "REF", "PENDING",
                               "1", "2"}));
}

QTEST_MAIN(tst_ServerLog)
#include "tst_serverlog.moc"
