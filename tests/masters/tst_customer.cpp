/*
 * Tests the customer registration screen and the map page written for a customer's position.
 * initTestCase fills the test database once with regencies, districts, zips, a customer group,
 * types, a tax identity, two customers and their bank accounts. Each test opens the screen by
 * typing a code and pressing Return, as a user does; a code not on file opens as NEW, one on file
 * as EDIT. F2 saves, with the confirming question answered through RecordingMessages, and F4
 * clears the screen. WriteCustomerMapPage is also tested on its own, writing into a temporary
 * folder.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "masters/custmap.h"
#include "masters/custreg.h"
#include "masters/ui/frmmstcustreg.h"
#include "masters/ui/frmwebbrowser.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

QLineEdit* box(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}

QString caption(QWidget* w, const char* name)
{
    return child<QLabel>(w, name)->text();
}

// Focus first, so the typed keys reach the code box; Return then opens the code.
void open(frmMstCustReg& screen, const QString& code)
{
    screen.codeBox()->setFocus();
    QTest::keyClicks(screen.codeBox(), code);
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
}

// Types into a box and leaves it with Tab, as a user moves on.
void typeAndLeave(QLineEdit* b, const QString& text)
{
    b->setFocus();
    QTest::keyClicks(b, text);
    // Tab moves the focus on, and leaving a box is what sets off the screen's defaults for the
    // delivery fields.
    QTest::keyClick(b, Qt::Key_Tab);
}

}  // namespace

class tst_Customer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void deliveryDefaultsOnLeaving();
    void verifiedBoxes();
    void openedCustomerShowsItsOwnData();
    void unchangedSaveKeepsTheType_data();
    void unchangedSaveKeepsTheType();
    void coordinates_data();
    void coordinates();
    void mapPage_data();
    void mapPage();
    void shopMapsOpensThePageOnce();

private:
    // Connection held for the whole test case, made in initTestCase and deleted in
    // cleanupTestCase.
    TestDatabase* m_db = nullptr;
};

void tst_Customer::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Sub-district S9 points to district D9, which is never inserted, so zip 60999 has a broken
    // chain. C1 has every code and a position; C2 has no zip, group, tax or position. C1 owns two
    // of the three bank accounts, inserted out of code order.
    QVERIFY(
        RunScript(QStringLiteral(
                      "INSERT INTO mst_regency (rgc_code, rgc_name) VALUES ('R1', 'SURABAYA');"
                      "INSERT INTO mst_distric (dc_code, dc_name, dc_rgc_code) VALUES "
                      "('D1', 'GUBENG', 'R1');"
                      "INSERT INTO mst_sub_distric (sdc_code, sdc_name, sdc_dc_code) VALUES "
                      "('S1', 'AIRLANGGA', 'D1'), ('S9', 'NOWHERE', 'D9');"
                      "INSERT INTO mst_zip (zip_code, zip_name, zip_sdc_code) VALUES "
                      "('60286', 'AIRLANGGA POST', 'S1'), ('60999', 'LOST POST', 'S9');"
                      "INSERT INTO mst_cust_group (cgr_code, cgr_name) VALUES ('CG1', 'RETAIL');"
                      "INSERT INTO mst_cust_type (ct_code, ct_name) VALUES ('T1', 'TOKO'), "
                      "('T2', 'GROSIR');"
                      "INSERT INTO mst_cust_tax (ctx_code, ctx_name, ctx_tax_npwp, "
                      "ctx_tax_date, ctx_city) VALUES ('TX1', 'CV MAJU', '02.111.222.3', "
                      "'2024-09-05', 'SURABAYA');"
                      "INSERT INTO mst_cust_reg (creg_code, creg_name, creg_zip_code, "
                      "creg_ct_code, creg_cgr_code, creg_tax_code, creg_name_rec, "
                      "creg_latitude, creg_longitude) VALUES ('C1', 'TOKO SATU', '60286', "
                      "'T2', 'CG1', 'TX1', 'GUDANG SATU', -7.2575, 112.7521), ('C2', "
                      "'TOKO DUA', '', 'T1', '', '', '', NULL, NULL);"
                      "INSERT INTO mst_cust_bank (cb_code, cb_desc, cb_no_acc, cb_creg_code) "
                      "VALUES ('BK2', 'BANK DUA', '2', 'C1'), ('BK1', 'BANK SATU', '1', 'C1'), "
                      "('BK3', 'BANK TIGA', '3', 'C2')"))
            .ok);
}

void tst_Customer::cleanupTestCase()
{
    delete m_db;
}

void tst_Customer::init()
{
    // The session's user is set again before every test.
    session().gUserCode = QStringLiteral("CLERK");
}

void tst_Customer::deliveryDefaultsOnLeaving()
{
    frmMstCustReg screen;
    QVERIFY(showActive(screen));
    // C9 is not on file, so the screen opens a new record and puts the focus in the group box.
    open(screen, QStringLiteral("C9"));
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    QCOMPARE(QApplication::focusWidget(), box(&screen, "txtGroup"));
    // A delivery line already typed is kept; the others follow the customer's own.
    box(&screen, "txtRecAddr2")->setText(QStringLiteral("BLOK C"));
    typeAndLeave(box(&screen, "txtName"), QStringLiteral("toko sembilan"));
    typeAndLeave(box(&screen, "txtAddr1"), QStringLiteral("jl. mawar 9"));
    typeAndLeave(box(&screen, "txtAddr2"), QStringLiteral("rt 01"));
    typeAndLeave(box(&screen, "txtZip"), QStringLiteral("60286"));
    // The delivery name and first address take the customer's, upper-cased; the zip follows too.
    QCOMPARE(box(&screen, "txtRecName")->text(), QStringLiteral("TOKO SEMBILAN"));
    QCOMPARE(box(&screen, "txtRecAddr1")->text(), QStringLiteral("JL. MAWAR 9"));
    QCOMPARE(box(&screen, "txtRecAddr2")->text(), QStringLiteral("BLOK C"));
    QCOMPARE(box(&screen, "txtRecZip")->text(), QStringLiteral("60286"));
    // Changing the name later leaves the delivery name as it now is.
    box(&screen, "txtName")->clear();
    typeAndLeave(box(&screen, "txtName"), QStringLiteral("toko baru"));
    QCOMPARE(box(&screen, "txtRecName")->text(), QStringLiteral("TOKO SEMBILAN"));
}

void tst_Customer::verifiedBoxes()
{
    RecordingMessages msgs;
    frmMstCustReg screen;
    QVERIFY(showActive(screen));
    open(screen, QStringLiteral("C8"));
    // Each case gives a box, a wrong code with the message it must raise, a right code, and the
    // caption that right code fills with its text.
    struct Case {
        const char* box;
        const char* wrong;
        const char* message;
        const char* right;
        const char* captionName;
        const char* shown;
    };
    const Case cases[] = {
        {"txtGroup", "CGX", "Code Customer Group not found!", "CG1", "capGroup", "RETAIL"},
        // A zip whose district row is missing is no zip.
        {"txtZip", "60999", "Code Zip not found!", "60286", "capSubDistric", "AIRLANGGA, GUBENG"},
        {"txtRecZip", "60999", "Code Zip not found!", "60286", "capRegencyD", "SURABAYA"},
        {"txtTaxCode", "TX9", "Code Tax not found!", "TX1", "capTaxDate", "05 Sep 2024"},
    };
    for (const Case& c : cases) {
        QLineEdit* b = box(&screen, c.box);
        b->setFocus();
        b->setText(QLatin1String(c.wrong));
        msgs.clear();
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(msgs.texts(), QStringList{QLatin1String(c.message)});
        // Every refusal is shown under the screen's own system title.
        QCOMPARE(msgs.all[0].title, QStringLiteral("Quarlo System"));
        // A wrong code keeps the focus in its box; a right one moves it on, as the check after
        // Return shows.
        QCOMPARE(QApplication::focusWidget(), b);
        b->setText(QLatin1String(c.right));
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(caption(&screen, c.captionName), QLatin1String(c.shown));
        QVERIFY(QApplication::focusWidget() != b);
        b->setText(QLatin1String(c.right) + QStringLiteral("0"));  // a change empties it
        QVERIFY(caption(&screen, c.captionName).isEmpty());
    }
    // The type combo fills capCust with the type's name, so T2 reads GROSIR. The tax date above
    // shows a short month name, while an opened customer shows the full name.
    child<QComboBox>(&screen, "cboCustType")->setCurrentText(QStringLiteral("T2"));
    QCOMPARE(caption(&screen, "capCust"), QStringLiteral("GROSIR"));
}

void tst_Customer::openedCustomerShowsItsOwnData()
{
    frmMstCustReg screen;
    QVERIFY(showActive(screen));
    open(screen, QStringLiteral("C1"));
    QCOMPARE(screen.status(), QStringLiteral("EDIT"));
    QCOMPARE(caption(&screen, "capGroup"), QStringLiteral("RETAIL"));
    QCOMPARE(caption(&screen, "capRegency"), QStringLiteral("SURABAYA"));
    QCOMPARE(child<QComboBox>(&screen, "cboCustType")->currentText(), QStringLiteral("T2"));
    QCOMPARE(caption(&screen, "capCust"), QStringLiteral("GROSIR"));
    QCOMPARE(caption(&screen, "capTaxDate"), QStringLiteral("05 September 2024"));
    QCOMPARE(box(&screen, "txtLat")->text(), QStringLiteral("-7.2575"));
    // Only C1's accounts are listed: BK3 belongs to C2. BK1 comes before BK2 in code order
    // although BK2 was inserted first.
    QAbstractItemModel* banks = child<QTableView>(&screen, "rptControlBank")->model();
    QCOMPARE(banks->rowCount(), 2);  // its own accounts, in code order
    QCOMPARE(banks->index(0, 0).data().toString(), QStringLiteral("BK1"));
    QCOMPARE(banks->index(1, 0).data().toString(), QStringLiteral("BK2"));
    QCOMPARE(banks->headerData(2, Qt::Horizontal).toString(), QStringLiteral("No Acc"));

    // Another customer, or a new one, never shows these accounts.
    QTest::keyClick(&screen, Qt::Key_F4);
    // F4 empties the grid. Opening C2 then shows only its BK3, and the unknown code C7 shows none.
    QCOMPARE(banks->rowCount(), 0);
    open(screen, QStringLiteral("C2"));
    QCOMPARE(banks->rowCount(), 1);
    QVERIFY(box(&screen, "txtLat")->text().isEmpty());  // no position known
    QTest::keyClick(&screen, Qt::Key_F4);
    open(screen, QStringLiteral("C7"));
    QCOMPARE(banks->rowCount(), 0);
}

void tst_Customer::unchangedSaveKeepsTheType_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("empty") << "";
    QTest::newRow("no longer in the list") << "T9";
}

// Opened after another customer and saved unchanged, a customer keeps its own type.
void tst_Customer::unchangedSaveKeepsTheType()
{
    QFETCH(QString, type);
    // C5 copies C1's codes except the type, which is either empty or T9, a code missing from
    // mst_cust_type.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_cust_reg (creg_code, creg_name, creg_zip_code, "
                                  "creg_ct_code, creg_cgr_code, creg_tax_code, creg_name_rec) "
                                  "SELECT 'C5', 'TOKO LIMA', creg_zip_code, ?, creg_cgr_code, "
                                  "creg_tax_code, creg_name_rec FROM mst_cust_reg WHERE "
                                  "creg_code='C1'"),
                   {type})
                .ok);
    RecordingMessages msgs;
    frmMstCustReg screen;
    QVERIFY(showActive(screen));
    open(screen, QStringLiteral("C1"));
    // Opening C1 first puts T2 in the combo; F4 and then C5 must not carry that T2 over.
    QTest::keyClick(&screen, Qt::Key_F4);
    open(screen, QStringLiteral("C5"));
    // The combo must show C5's own value, empty or T9, although neither is a type in the list.
    QCOMPARE(child<QComboBox>(&screen, "cboCustType")->currentText(), type);
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    // An unchanged save must write back exactly that value, not T2 or the first item of the list.
    QCOMPARE(Scalar(QStringLiteral("SELECT creg_ct_code FROM mst_cust_reg WHERE creg_code='C5'"))
                 .toString(),
             type);
    // Removing C5 lets the second data row insert it again.
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_cust_reg WHERE creg_code='C5'")).ok);
}

void tst_Customer::coordinates_data()
{
    // Each row uses its own new customer code, so a save in one row cannot meet a row from
    // another.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<bool>("saved");
    QTest::newRow("both empty: no position") << "GPS1"
                                             << ""
                                             << "" << true;
    QTest::newRow("degrees") << "GPS2"
                             << "-7.25"
                             << "112.75" << true;
    QTest::newRow("words") << "GPS3"
                           << "north"
                           << "112" << false;
    QTest::newRow("beyond the pole") << "GPS4"
                                     << "95"
                                     << "112" << false;
    QTest::newRow("decimal comma") << "GPS5"
                                   << "-7,25"
                                   << "112" << false;
}

void tst_Customer::coordinates()
{
    QFETCH(QString, code);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(bool, saved);
    RecordingMessages msgs;
    frmMstCustReg screen;
    QVERIFY(showActive(screen));
    open(screen, code);
    box(&screen, "txtName")->setText(QStringLiteral("TOKO GPS"));
    box(&screen, "txtLat")->setText(latitude);
    box(&screen, "txtLong")->setText(longitude);
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    // The row exists only if the save went through; a refused save writes nothing.
    auto rs = QueryRows(QStringLiteral("SELECT creg_latitude, creg_longitude FROM mst_cust_reg "
                                       "WHERE creg_code=?"),
                        {code});
    QVERIFY(rs);
    QCOMPARE(rs->next(), saved);
    if (!saved) {
        // A refused position raises a message naming the rule and turns the screen to tab index 4.
        QVERIFY(msgs.texts().value(0).contains(QStringLiteral("must be empty or a number")));
        QCOMPARE(child<QTabWidget>(&screen, "tabPages")->currentIndex(), 4);
        return;
    }
    // Empty boxes store NULL, not zero; given numbers are stored as the same doubles.
    QCOMPARE(rs->value(0).isNull(), latitude.isEmpty());
    if (!latitude.isEmpty()) {
        QCOMPARE(rs->value(0).toDouble(), latitude.toDouble());
        QCOMPARE(rs->value(1).toDouble(), longitude.toDouble());
    }
    // Cleared after the save, the position boxes are empty again.
    QVERIFY(box(&screen, "txtLat")->text().isEmpty());
}

void tst_Customer::mapPage_data()
{
    // Each row gives a name and position texts, then either three expected page lines or a single
    // refusal text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QStringList>("lines");  // lines 3, 14 and 27, or the refusal
    // A decimal comma, refused by the screen's save, is turned into a point on the map page.
    QTest::newRow("decimal comma")
        << "TOKO MAJU"
        << "-7,2653"
        << "112,7579"
        << QStringList{"<title>Google Maps API - TOKO MAJU</title>",
                       "   var latlng = new google.maps.LatLng(-7.2653, 112.7579);",
                       "     title:\"TOKO MAJU\""};
    QTest::newRow("quotes and markup")
        << "TOKO \"A&B\" <b>ZZ</b>"
        << "-7.1"
        << "110"
        << QStringList{
               "<title>Google Maps API - TOKO &quot;A&amp;B&quot; &lt;b&gt;ZZ&lt;/b&gt;</title>",
               "   var latlng = new google.maps.LatLng(-7.1, 110);",
               "     title:\"TOKO \\\"A\\u0026B\\\" \\u003Cb\\u003EZZ\\u003C/b\\u003E\""};
    // A latitude outside -90..90 is refused, and no file may be written.
    QTest::newRow("latitude beyond the pole")
        << "X"
        << "95"
        << "110"
        << QStringList{
               "95, 110 is not a position: the latitude goes from -90 to 90, the "
               "longitude from -180 to 180."};
    // One empty coordinate is enough to refuse.
    QTest::newRow("no position known")
        << "X"
        << ""
        << "110"
        << QStringList{"The shop's position is not known: enter its latitude and longitude first."};
}

void tst_Customer::mapPage()
{
    QFETCH(QString, name);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("custgps.html"));
    // The script address is passed in, so the page is built without any network and its script
    // line can be compared.
    const Outcome written = WriteCustomerMapPage(path, latitude, longitude, name,
                                                 QStringLiteral("https://maps.example/js?key=K"));
    // A one-entry list marks a refusal case.
    if (lines.size() == 1) {
        QVERIFY(written.refused);
        QCOMPARE(written.message, lines.first());
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(written, qPrintable(written.message));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.endsWith(QLatin1String("</html>\r\n\r\n")));
    // Lines end in CRLF and the page ends with a blank line, so the split gives 37 pieces, the
    // last two empty.
    const QStringList page = text.split(QStringLiteral("\r\n"));
    QCOMPARE(page.size(), 37);
    // Piece 10 is the script tag carrying the address passed in.
    QCOMPARE(page[10], QStringLiteral("    src=\"https://maps.example/js?key=K\"></script>"));
    QCOMPARE((QStringList{page[2], page[13], page[26]}), lines);
    QCOMPARE(page[16],
             QStringLiteral("     center: latlng,     mapTypeId: google.maps.MapTypeId.ROADMAP,"));
}

void tst_Customer::shopMapsOpensThePageOnce()
{
    TempAppHome home;
    QList<QUrl> opened;
    // setOpener swaps the real URL opener for one that records each URL and reports success, so no
    // browser starts.
    frmWebBrowser::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    frmMstCustReg screen;
    QVERIFY(showActive(screen));
    open(screen, QStringLiteral("C1"));
    QString shownName;
    // WhenModal runs this once the map window is up. It reads the name the window shows and
    // activates the window again, which must not open the page a second time.
    WhenModal([&](QWidget* map) {
        shownName = child<QLineEdit>(map, "txtName")->text();
        // Activating the window again opens nothing more.
        map->activateWindow();
        QTest::qWait(50);
    });
    child<QPushButton>(&screen, "cmdMap")->click();
    // Resetting the opener keeps the recording lambda, which holds a reference to the local list,
    // from being called after this test returns.
    frmWebBrowser::setOpener({});
    QCOMPARE(opened.size(), 1);
    // The page is a local file named custgps.html, and it still exists after the window closes.
    QVERIFY(opened.first().toLocalFile().endsWith(QLatin1String("/custgps.html")));
    QCOMPARE(shownName, box(&screen, "txtName")->text());
    QVERIFY(QFile::exists(opened.first().toLocalFile()));
}

QTEST_MAIN(tst_Customer)
#include "tst_customer.moc"
