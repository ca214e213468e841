/*
 * Writes distributor product files in the Access format, masks their first bytes, and feeds them
 * to ImportMasterFile, the frmImportMaster screen and the tovakctl tool against one test database.
 * QtTest runs the slots in declaration order and they share that database: initTestCase seeds
 * product P1 under principal PR1, and importsNewAndRefreshesExisting creates PRX, GRX, BR1 and the
 * packages, which is why the screen test later counts none of them as new. Refused files must
 * leave both the file and the product count as they were, and concurrent tool runs must split the
 * new products between them.
 */
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database.h"
#include "jet/jetwriter.h"
#include "masters/masterimport.h"
#include "masters/ui/frmimportmaster.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// A row of MasterProduct: code, description, principal, group and its name, packs, contents.
struct Item {
    // Defaults give each item principal PRX, group GRX named GROUP X, packages CTN, BOX and PCS
    // and contents 12 and 10; each case changes only the field it is about.
    QString code, description, principal = QStringLiteral("PRX"), group = QStringLiteral("GRX"),
                               groupName = QStringLiteral("GROUP X");
    QString packs[3] = {QStringLiteral("CTN"), QStringLiteral("BOX"), QStringLiteral("PCS")};
    // The contents are QVariants so a case can leave one null, which the import reports as empty.
    QVariant ctn1 = 12, ctn2 = 10;
};

// The distributor's file: MasterProduct written as Access writes it, then its first 32
// bytes masked as the exporting system does.
QString masterFile(const QString& path, const QList<Item>& items, bool mask = true)
{
    // The table takes the import's own column list, so the written file has the columns the
    // importer reads.
    JetTable t;
    t.name = QStringLiteral("MasterProduct");
    t.columns = MasterProductFileColumns();
    // Besides the item's own fields, every row gets principal name "pt " plus the code, city solo,
    // brand BR1 and barcode 899abc; the checks below find these in capitals.
    for (const Item& i : items)
        t.rows.push_back({i.code,
                          i.description,
                          i.principal,
                          QStringLiteral("pt ") + i.principal,
                          QStringLiteral("jl. satu"),
                          QVariant(),
                          QStringLiteral("solo"),
                          i.group,
                          i.groupName,
                          QStringLiteral("BR1"),
                          QStringLiteral("brand one"),
                          5.0,
                          i.packs[0],
                          i.packs[1],
                          i.packs[2],
                          i.ctn1,
                          i.ctn2,
                          0.35,
                          QVariant(),
                          1.5,
                          2.0,
                          QStringLiteral("899abc"),
                          QVariant()});
    // An empty path tells the caller the file could not be made; callers check for it.
    if (!WriteJetDatabase(path, {t}))
        return {};
    if (mask) {
        // ReadWrite without truncation keeps the file's length, so writing at position 0 replaces
        // only the first 32 bytes.
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite))
            return {};
        f.write(QByteArray(32, '\x5A'));
    }
    return path;
}

}  // namespace

class tst_MasterImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void importsNewAndRefreshesExisting();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void screenChecksThenImports();
    void importsAtOnceCountWhatTheyWrote();

private:
    TestDatabase* m_db = nullptr;
    QTemporaryDir m_dir;
};

void tst_MasterImport::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    session().gUserCode = QStringLiteral("ADMIN");
    // P1 starts with packages CRT, PAK, PCS and contents 24, all different from the file's, so
    // overwriting them on refresh would show in the checks.
    QVERIFY(
        RunScript(QStringLiteral(
                      "INSERT INTO mst_principal (princ_code, princ_name) VALUES ('PR1', 'OLD');"
                      "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                      "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P1', 'OLD NAME', "
                      "'PR1', 'CRT', 'PAK', 'PCS', 24, 6)"))
            .ok);
}

void tst_MasterImport::cleanupTestCase()
{
    // The application's connection is closed before the test database object is deleted.
    CloseConnection();
    delete m_db;
}

void tst_MasterImport::importsNewAndRefreshesExisting()
{
    Item existing{QStringLiteral("P1"), QStringLiteral("teh botol baru")};
    // A description holding both quote kinds must reach the database unchanged apart from
    // capitals.
    Item quoted{QStringLiteral("p9"), QStringLiteral("kopi \"tubruk\" o'neil")};
    quoted.packs[1] = QString();  // no middle package
    // Same code as the previous row: only the first is taken and the repeat is listed.
    Item repeat{QStringLiteral("p9"), QStringLiteral("second of p9")};
    Item other{QStringLiteral("Q7"), QStringLiteral("susu")};
    other.principal = QString();                 // no principal: none is made
    other.packs[0] = QStringLiteral("btl-600");  // only item codes are held to A-Z and 0-9
    const QString path =
        masterFile(m_dir.filePath(QStringLiteral("master.mdb")), {existing, quoted, repeat, other});
    QVERIFY(!path.isEmpty());
    // Kept to prove the import leaves the user's file byte for byte as it was.
    const QByteArray before = contentOf(path);

    // With dry set the counts come back but nothing is written, so the table still holds only P1.
    const MasterImport dry = ImportMasterFile(path, true);
    QVERIFY2(dry.outcome, qPrintable(dry.outcome.message));
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_product")).toInt(), 1);

    int calls = 0;
    const MasterImport done = ImportMasterFile(path, false, [&calls](int, int) { ++calls; });
    QVERIFY2(done.outcome, qPrintable(done.outcome.message));
    QCOMPARE(contentOf(path), before);  // the user's file is never changed
    QVERIFY(calls > 0);
    // rows counts all four file rows, the repeat included.
    QCOMPARE(done.rows, 4);
    // Both runs report the same: new P9 and Q7, updated P1, principal PRX made once since Q7 has
    // none, and packages CTN, BOX, PCS and BTL-600.
    for (const MasterImport& m : {dry, done}) {
        QCOMPARE(m.newProducts, 2);
        QCOMPARE(m.updatedProducts, 1);
        QCOMPARE(m.newPrincipals, 1);
        QCOMPARE(m.newGroups, 1);
        QCOMPARE(m.newBrands, 1);
        QCOMPARE(m.newPackages, 4);  // CTN, BOX, PCS and BTL-600, each once
        QCOMPARE(m.repeats,
                 QStringList{"Row 3: item code p9 repeats row 2; the first row is taken"});
    }
    // Joining the fields with '|' lets one string compare a whole product; an empty string means
    // no such row.
    auto product = [](const char* code) {
        auto rs = QueryRows(QStringLiteral("SELECT prd_name || '|' || prd_princ_code || '|' || "
                                           "prd_pack1 || '|' || prd_pack2 || '|' || prd_pack3 || "
                                           "'|' || prd_ctn1 || '|' || prd_barcode || '|' || "
                                           "prd_length || '|' || prd_width FROM mst_product WHERE "
                                           "prd_code = ?"),
                            {QLatin1String(code)});
        return rs && rs->next() ? rs->value(0).toString() : QString();
    };
    // The existing product takes name, barcode and measures, keeps packages and contents.
    QCOMPARE(product("P1"), QStringLiteral("TEH BOTOL BARU|PR1|CRT|PAK|PCS|24|899ABC|0|1.5"));
    // p9 is stored as P9, named from its first row, and its empty middle package stays empty.
    QCOMPARE(product("P9"), QStringLiteral("KOPI \"TUBRUK\" O'NEIL|PRX|CTN||PCS|12|899ABC|0|1.5"));
    // Q7's empty principal leaves prd_princ_code empty and creates no principal with an empty
    // code.
    QCOMPARE(product("Q7"), QStringLiteral("SUSU||BTL-600|BOX|PCS|12|899ABC|0|1.5"));
    QCOMPARE(Scalar(QStringLiteral("SELECT string_agg(pack_code, ' ' ORDER BY pack_code) FROM "
                                   "mst_package"))
                 .toString(),
             QStringLiteral("BOX BTL-600 CTN PCS"));
    QCOMPARE(Scalar(QStringLiteral("SELECT princ_name || '|' || princ_city FROM mst_principal "
                                   "WHERE princ_code = 'PRX'"))
                 .toString(),
             QStringLiteral("PT PRX|SOLO"));
    QCOMPARE(
        Scalar(QStringLiteral("SELECT count(*) FROM mst_principal WHERE princ_code = ''")).toInt(),
        0);

    // Headless, the same file again: nothing new, three products refreshed.
    const CtlRun ctl = RunTovakctl(QStringList{"import", "master", path, "--as", "ADMIN"} +
                                   ConnectionArgs(m_db->params()));
    QVERIFY2(ctl.exitCode == 0, qPrintable(ctl.err));
    // Three updated because P1, P9 and Q7 now exist; the repeat row is not counted as an update.
    QVERIFY2(ctl.out.startsWith(QLatin1String("4 rows: 0 new products, 3 updated")),
             qPrintable(ctl.out));
}

void tst_MasterImport::refusedFilesChangeNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The four unreadable files all get this same text.
    const QString invalid = InvalidImportFileText();
    Item longGroup{QStringLiteral("N1"), QStringLiteral("x")};
    // One character over the 60 limit; the message quotes the first 40 characters followed by
    // "...".
    longGroup.groupName = QString(61, QLatin1Char('G'));
    Item emptyContent{QStringLiteral("N2"), QStringLiteral("x")};
    emptyContent.ctn2 = QVariant();
    Item zeroContent{QStringLiteral("N3"), QStringLiteral("x")};
    zeroContent.ctn1 = 0;
    Item dash{QStringLiteral("N-4"), QStringLiteral("x")};
    auto dir = [this](const char* name) { return m_dir.filePath(QLatin1String(name)); };
    // The valid N0 row comes first, so the refusal names row 2 and the good row is not imported
    // either.
    QTest::newRow("group name of 61 characters")
        << masterFile(dir("long.mdb"), {Item{QStringLiteral("N0"), QStringLiteral("x")}, longGroup})
        << "Row 2, GroupName: \"" + QString(40, QLatin1Char('G')) +
               "...\" (61 characters) is longer than 60 characters";
    QTest::newRow("empty content")
        << masterFile(dir("empty.mdb"), {emptyContent})
        << "Row 1, wh_ctn2: the content (empty) is not a whole number above 0";
    QTest::newRow("content 0") << masterFile(dir("zero.mdb"), {zeroContent})
                               << "Row 1, wh_ctn1: the content 0 is not a whole number above 0";
    // Codes that differ only in case are refused, whereas the exact repeat p9 was only reported.
    QTest::newRow("clash once in capitals")
        << masterFile(dir("clash.mdb"), {Item{QStringLiteral("AB1"), QStringLiteral("x")},
                                         Item{QStringLiteral("ab1"), QStringLiteral("y")}})
        << "Row 2, ItemCode: the item code ab1 is AB1 of row 1 once in capitals";
    // Item codes may hold only capitals and digits, while a package such as btl-600 was accepted.
    QTest::newRow("code a code box cannot type")
        << masterFile(dir("dash.mdb"), {dash})
        << "Row 1, ItemCode: \"N-4\" holds characters a code box cannot take (capitals and digits "
           "only)";
    QTest::newRow("unmasked") << masterFile(dir("plain.mdb"), {dash}, false) << invalid;
    {
        QFile tiny(dir("tiny.mdb"));
        if (tiny.open(QIODevice::WriteOnly))
            tiny.write(QByteArray(100, 'x'));
    }
    QTest::newRow("tiny") << dir("tiny.mdb") << invalid;
    {
        QFile random(dir("random.mdb"));
        QByteArray bytes(8192, '\0');
        // A fixed seed makes the random file the same on every run.
        QRandomGenerator generator(7);
        for (char& b : bytes)
            b = char(generator.bounded(256));
        bytes[4] = 'x';
        if (random.open(QIODevice::WriteOnly))
            random.write(bytes);
    }
    QTest::newRow("random") << dir("random.mdb") << invalid;
    // This path is never created.
    QTest::newRow("missing") << dir("none.mdb") << invalid;
}

void tst_MasterImport::refusedFilesChangeNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QByteArray before = contentOf(file);
    const int products = Scalar(QStringLiteral("SELECT count(*) FROM mst_product")).toInt();
    const MasterImport refused = ImportMasterFile(file);
    // Each file must be refused with exactly the expected message, leaving file bytes and product
    // count as before.
    QVERIFY(refused.outcome.refused);
    QCOMPARE(refused.outcome.message, message);
    QCOMPARE(contentOf(file), before);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_product")).toInt(), products);
}

void tst_MasterImport::screenChecksThenImports()
{
    RecordingMessages msgs;
    frmImportMaster screen;
    // The screen is shown and active so key clicks and focus checks work.
    QVERIFY(showActive(screen));
    // Keys only: Tab goes from DB Access to Import, which asks for a file first.
    auto* choose = child<QPushButton>(&screen, "PusDBAccess");
    auto* import = child<QPushButton>(&screen, "PusImport");
    choose->setFocus();
    QTest::keyClick(choose, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), import);
    // Pressing Import with no file chosen gives the message and sends focus back to DB Access.
    QTest::keyClick(import, Qt::Key_Space);
    QCOMPARE(msgs.texts(), QStringList{"Choose the Access file first (DB Access)."});
    QCOMPARE(QApplication::focusWidget(), choose);
    msgs.clear();
    // An unmasked file is refused at choosing and capAccess stays blank.
    screen.chooseFile(masterFile(m_dir.filePath(QStringLiteral("screen_plain.mdb")),
                                 {Item{QStringLiteral("S1"), QStringLiteral("x")}}, false));
    QCOMPARE(msgs.texts(), QStringList{InvalidImportFileText()});
    QVERIFY(child<QLabel>(&screen, "capAccess")->text().isEmpty());
    msgs.clear();
    screen.chooseFile(masterFile(m_dir.filePath(QStringLiteral("screen.mdb")),
                                 {Item{QStringLiteral("S1"), QStringLiteral("x")}}));
    // A good file moves focus on to Import.
    QCOMPARE(QApplication::focusWidget(), import);
    import->click();
    // S1 is the only new thing because PRX, GRX, BR1 and the packages already came from the
    // earlier import.
    QCOMPARE(msgs.texts(), QStringList{"Finish\n1 rows: 1 new products, 0 updated, 0 new "
                                       "principals, 0 new groups, 0 new brands, 0 new packages"});
    QCOMPARE(child<QProgressBar>(&screen, "prg")->value(), 1);
    // The whole result shows: the dialog grew to it.
    auto* result = child<QLabel>(&screen, "capProg");
    // QTRY waits for the layout to grow the label to its full wrapped text.
    QTRY_VERIFY(result->height() >= result->heightForWidth(result->width()));
}

// Three computers loading one file at once: one after the other, each reporting what it
// wrote, so between them every product is new exactly once.
void tst_MasterImport::importsAtOnceCountWhatTheyWrote()
{
    QList<Item> items;
    // Codes AT0 to AT1999, all new to the database.
    for (int i = 0; i < 2000; ++i)
        items << Item{QStringLiteral("AT%1").arg(i), QStringLiteral("at once %1").arg(i)};
    const QString path = masterFile(m_dir.filePath(QStringLiteral("atonce.mdb")), items);
    QVERIFY(!path.isEmpty());
    QList<QProcess*> computers;
    // All three start before any is waited on, so they run at the same time.
    for (int i = 0; i < 3; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(TOVAKCTL_PATH),
                 QStringList{"import", "master", path, "--as", "ADMIN"} +
                     ConnectionArgs(m_db->params()));
        computers << p;
    }
    QStringList reports;
    for (QProcess* p : computers) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        // Keeps the first two comma fields, for example "2000 rows: 0 new products, 2000 updated".
        reports << QString::fromUtf8(p->readAllStandardOutput()).section(QLatin1Char(','), 0, 1);
        delete p;
    }
    // Sorting makes the comparison independent of which process finished first.
    reports.sort();
    QCOMPARE(reports, (QStringList{"2000 rows: 0 new products, 2000 updated",
                                   "2000 rows: 0 new products, 2000 updated",
                                   "2000 rows: 2000 new products, 0 updated"}));
    // Exactly 2000 products, so no run wrote a duplicate.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_product WHERE prd_code LIKE 'AT%'"))
                 .toInt(),
             2000);
}

QTEST_MAIN(tst_MasterImport)
#include "tst_masterimport.moc"
