/*
 * Tests stock counts (opname) end to end against one shared test database: saving counts with
 * SaveOpnameCount, reading lines, documents and reports back, deleting lines, refreshing system
 * figures, then the entry and view screens and the tovakctl command line. QtTest runs the slots in
 * declaration order, and the database is never reset between them, so later slots depend on
 * earlier ones. counts puts P1's balance back to 30, which report needs. screens restores the
 * balance that updateStockSystem moved and leaves the closed opname that command lists. The
 * anonymous-namespace helpers build counts, read lines as comparable strings and set balances
 * directly.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "data/database.h"
#include "data/period.h"
#include "data/system.h"
#include "inventory/opname.h"
#include "inventory/ui/frmentrysop.h"
#include "inventory/ui/frmviewsop.h"
#include "output/ui/frmrpt.h"
#include "shared/ui/edittoolbar.h"
#include "support/guitest.h"
#include "support/readers.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Builds one count for the save call; reference and origin are fixed, so any test that reopens a
// document can compare its header against R1 and X1.
OpnameCount count(const QString& product, double qty, int level = 3,
                  const QString& warehouse = QStringLiteral("GD01"))
{
    // A level of 3 is the smallest package in the fixtures (PCS), so a default count is taken in
    // pieces, one to one.
    return {.warehouse = warehouse,
            .reff = QStringLiteral("R1"),
            .ori = QStringLiteral("X1"),
            .product = product,
            .packageLevel = level,
            .qty = qty};
}

// The lines of an opname as "seq:product:small:system".
QStringList linesOf(const QString& trnNo)
{
    // Lines come back in the order ReadOpnameLines gives them; the expected lists in the tests
    // assume ascending sequence.
    std::vector<OpnameLine> lines;
    // A failed read becomes a one-entry list, so the QCOMPARE that uses it fails and shows the
    // reason rather than passing on an empty list.
    if (!ReadOpnameLines(trnNo, &lines))
        return {QStringLiteral("read failed")};
    QStringList out;
    for (const OpnameLine& l : lines)
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(l.sequence)
                   .arg(l.product)
                   .arg(l.small)
                   .arg(l.smallSys);
    // The small quantity and system figure are formatted with QString::arg, so whole doubles print
    // without decimals, as in "1:P1:24:30".
    return out;
}

// Upserts GD01's balance row for a product; tests use it to move the system figure between saves
// and to restore 30 for later slots.
bool setBalance(const QString& product, double qty)
{
    // The ON CONFLICT clause replaces an existing balance rather than adding to it, so repeated
    // calls leave exactly the given quantity.
    return RunSQL(QStringLiteral(
                      "INSERT INTO \"AA01a\" VALUES ('GD01', ?, ?) ON CONFLICT "
                      "(bal_wh_code, bal_prd_code) DO UPDATE SET bal_qty = excluded.bal_qty"),
                  {product, qty})
        .ok;
}

}  // namespace

// Each slot works on the same database rows, so a slot that fails midway can leave state that
// makes later slots fail too.
class tst_Opname : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void counts();
    void refusals_data();
    void refusals();
    void reopenedAfterDelete();
    void closedStaysClosed();
    void failedBalanceReadSavesNothing();
    void secondComputerOnTheSameOpname();
    void report();
    void updateStockSystem();
    void screens();
    void command();

private:
    // Owned by the test object: created in initTestCase and deleted in cleanupTestCase.
    // OtherComputer opens its second connection from it.
    TestDatabase* m_db = nullptr;
};

// Prepares the fixtures that every later slot assumes: an open period for today, an unlocked
// system dated today, three products and three warehouses.
void tst_Opname::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Saves are dated today, so today's period must exist before any count.
    QVERIFY(PeriodOf(QDate::currentDate()));
    // Clearing sys_lock here matters because closedStaysClosed sets it and every save is refused
    // while it is on.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?, sys_lock=false"),
                   {QDate::currentDate()})
                .ok);
    // P1 and P2 with 2 boxes of 12 to a carton; P0 has no carton content.
    QVERIFY(RunScript(QStringLiteral(
                          "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pack1, "
                          "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2) VALUES ('P1', 'TEH', 'PR1', "
                          "'CTN', 'BOX', 'PCS', 2, 12), ('P2', 'KOPI', 'PR1', 'CTN', 'BOX', 'PCS', "
                          "2, 12), ('P0', 'GULA', 'PR1', 'CTN', 'BOX', 'PCS', 0, 12);"
                          "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe) VALUES ('GD01', "
                          "'MAIN', true), ('GD02', 'SECOND', true), ('MB01', 'TRUCK', false);"
                          "INSERT INTO \"AA01a\" VALUES ('GD01', 'P1', 30);"))
                .ok);
}

// Deleting the TestDatabase ends the connection the whole run used.
void tst_Opname::cleanupTestCase()
{
    delete m_db;
}

// Worked sizes: P1 has 2 boxes of 12 pieces to a carton, so one carton (level 1) is 2 × 12 = 24
// pieces, and the system figure is the balance of 30.
void tst_Opname::counts()
{
    // A new opname claims its number; the count sits beside the balance read at the save.
    const OpnameSaved first = SaveOpnameCount(count(QStringLiteral("P1"), 1, 1), {});
    QVERIFY2(first.outcome, qPrintable(first.outcome.message));
    QVERIFY(first.trnNo.startsWith(QLatin1String("SOP/")));
    QCOMPARE(first.sequence, 1);
    QCOMPARE(first.small, 24.0);
    // An empty trnNo in the call opens a new document; passing first.trnNo afterwards adds lines
    // to it.
    QCOMPARE(first.smallSys, 30.0);
    // The balance moves; the same product counted again: both lines carry the later figure.
    QVERIFY(setBalance(QStringLiteral("P1"), 28));
    // Level 3 means four pieces. The first line's system figure is refreshed to 28 as well, which
    // the linesOf check below shows.
    const OpnameSaved again = SaveOpnameCount(count(QStringLiteral("P1"), 4), first.trnNo);
    QVERIFY2(again.outcome, qPrintable(again.outcome.message));
    // An empty shelf is a count, and a product without a balance row has 0 on the system.
    const OpnameSaved empty = SaveOpnameCount(count(QStringLiteral("P2"), 0), first.trnNo);
    QVERIFY2(empty.outcome, qPrintable(empty.outcome.message));
    // P2 has no balance row, so its system figure is 0 rather than a failure, and a count of 0 is
    // stored as a line.
    QCOMPARE(linesOf(first.trnNo), (QStringList{"1:P1:24:28", "2:P1:4:28", "3:P2:0:0"}));
    // Saving counts writes no rows to AA02c and leaves the balance at 28; a count only records, it
    // does not adjust stock.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02c\"")).toInt(), 0);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT bal_qty FROM \"AA01a\" WHERE bal_prd_code='P1'")).toDouble(),
        28.0);
    // The next opname takes the next number.
    const OpnameSaved second = SaveOpnameCount(count(QStringLiteral("P2"), 1), {});
    QVERIFY(second.outcome);
    QVERIFY(second.trnNo != first.trnNo);
    // Puts P1 back to 30 because report and the screens expect that balance.
    QVERIFY(setBalance(QStringLiteral("P1"), 30));
}

// Every row is refused before anything is stored. The vehicle MB01 (wh_tipe false) is turned away
// with the same text as an unknown code.
void tst_Opname::refusals_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown warehouse") << "GD99"
                                       << "P1" << 3 << 1.0 << "GD99 code not verified!!";
    QTest::newRow("a vehicle") << "MB01"
                               << "P1" << 3 << 1.0 << "MB01 code not verified!!";
    QTest::newRow("unknown product") << "GD01"
                                     << "PX" << 3 << 1.0 << "Product Code not found!";
    // Level 1 of P0 is refused because P0's carton content (prd_ctn1) is 0, so a carton cannot be
    // turned into pieces.
    QTest::newRow("package without content")
        << "GD01"
        << "P0" << 1 << 1.0
        << "The product P0 has no content above 0 for the package CTN; set its contents in the "
           "product master first.";
    QTest::newRow("negative") << "GD01"
                              << "P1" << 3 << -1.0
                              << "The count must be a whole number, 0 or more.";
    QTest::newRow("fraction") << "GD01"
                              << "P1" << 3 << 1.5 << "The count must be a whole number, 0 or more.";
}

// Besides the refusal text, the AA02d row count must not change, so a refused save claims no
// document and writes no line.
void tst_Opname::refusals()
{
    QFETCH(QString, warehouse);
    QFETCH(QString, product);
    QFETCH(int, level);
    QFETCH(double, qty);
    QFETCH(QString, message);
    const int before = Scalar(QStringLiteral("SELECT count(*) FROM \"AA02d\"")).toInt();
    const OpnameSaved saved = SaveOpnameCount(count(product, qty, level, warehouse), {});
    QVERIFY(saved.outcome.refused);
    QCOMPARE(saved.outcome.message, message);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02d\"")).toInt(), before);
}

// Sequences go 1 (P1), 2 and 3 (P2, qty 2 and 3); deleting 2 leaves 1 and 3, so the next number
// must be the highest plus one, which is 4.
void tst_Opname::reopenedAfterDelete()
{
    const OpnameSaved first = SaveOpnameCount(count(QStringLiteral("P1"), 1), {});
    QVERIFY(first.outcome);
    for (int i = 2; i <= 3; ++i)
        QVERIFY(SaveOpnameCount(count(QStringLiteral("P2"), i), first.trnNo).outcome);
    // DeleteOpnameLine returns an Outcome that converts to true on success, the same test the save
    // results use.
    QVERIFY(DeleteOpnameLine(first.trnNo, 2));
    // Reopened: the header as stored, the next line after the highest (4), not after the
    // count of lines (3, which is taken).
    OpnameDocument doc;
    QVERIFY(ReadOpnameDocument(first.trnNo, &doc));
    QCOMPARE(doc.warehouse, QStringLiteral("GD01"));
    QCOMPARE(doc.reff, QStringLiteral("R1"));
    QCOMPARE(doc.ori, QStringLiteral("X1"));
    // Seven pieces of P2 against no balance row gives the "4:P2:7:0" line left after the other
    // deletions.
    const OpnameSaved added = SaveOpnameCount(count(QStringLiteral("P2"), 7), first.trnNo);
    QVERIFY2(added.outcome, qPrintable(added.outcome.message));
    QCOMPARE(added.sequence, 4);
    QVERIFY(DeleteOpnameLine(first.trnNo, 1));
    QVERIFY(DeleteOpnameLine(first.trnNo, 3));
    QCOMPARE(linesOf(first.trnNo), QStringList{"4:P2:7:0"});
    // The last line stays; another warehouse's count does not join this opname.
    const Outcome last = DeleteOpnameLine(first.trnNo, 4);
    QVERIFY(last.refused);
    QCOMPARE(last.message, QStringLiteral("Can't delete when Item only 1!!"));
    // A count for GD02 sent to a GD01 document is refused, so one opname holds one warehouse only.
    const OpnameSaved other =
        SaveOpnameCount(count(QStringLiteral("P2"), 1, 3, QStringLiteral("GD02")), first.trnNo);
    QVERIFY(other.outcome.refused);
    QCOMPARE(linesOf(first.trnNo), QStringList{"4:P2:7:0"});
}

// The document is closed by setting status directly in AA02d, the same flag ReadOpnameDocument
// reports as closed.
void tst_Opname::closedStaysClosed()
{
    const OpnameSaved first = SaveOpnameCount(count(QStringLiteral("P1"), 1), {});
    QVERIFY(SaveOpnameCount(count(QStringLiteral("P2"), 1), first.trnNo).outcome);
    QVERIFY(RunSQL(QStringLiteral("UPDATE \"AA02d\" SET status=true WHERE trn_no=?"), {first.trnNo})
                .ok);
    OpnameDocument doc;
    QVERIFY(ReadOpnameDocument(first.trnNo, &doc));
    QVERIFY(doc.closed);
    const OpnameSaved added = SaveOpnameCount(count(QStringLiteral("P2"), 1), first.trnNo);
    QVERIFY(added.outcome.refused);
    // Saving and deleting both answer with OpnameClosedText for the document, and the two stored
    // lines stay untouched.
    QCOMPARE(added.outcome.message, OpnameClosedText(first.trnNo));
    QCOMPARE(DeleteOpnameLine(first.trnNo, 1).message, OpnameClosedText(first.trnNo));
    QCOMPARE(linesOf(first.trnNo).size(), 2);

    // The lock flag stops every count.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock=true")).ok);
    const OpnameSaved locked = SaveOpnameCount(count(QStringLiteral("P1"), 1), {});
    // The lock is cleared before the assertions, so a failing check cannot leave every later slot
    // locked out.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_lock=false")).ok);
    QVERIFY(locked.outcome.refused);
    QCOMPARE(locked.outcome.message, DatabaseLockedText());
}

// The failure must be a plain error, not a refusal: the outcome is false, refused is false, and a
// message is still given.
void tst_Opname::failedBalanceReadSavesNothing()
{
    // Another computer holds the balance table renamed: the read fails, and the save must
    // neither store a system quantity of 0 nor claim a number.
    const QVariant counter =
        Scalar(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=111"));
    const int before = Scalar(QStringLiteral("SELECT count(*) FROM \"AA02d\"")).toInt();
    // The rename runs on a second connection, so our own connection meets it as another user's
    // change.
    OtherComputer other(*m_db);
    QVERIFY(other.exec(QStringLiteral("ALTER TABLE \"AA01a\" RENAME TO balance_away")));
    const OpnameSaved saved = SaveOpnameCount(count(QStringLiteral("P1"), 1), {});
    // The table gets its name back before any assertion, so later slots keep their balance table
    // even if this one fails.
    QVERIFY(other.exec(QStringLiteral("ALTER TABLE balance_away RENAME TO \"AA01a\"")));
    QVERIFY(!saved.outcome);
    QVERIFY(!saved.outcome.refused);
    QVERIFY(!saved.outcome.message.isEmpty());
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM \"AA02d\"")).toInt(), before);
    QCOMPARE(Scalar(QStringLiteral("SELECT seq_number FROM setting_number WHERE code=111")),
             counter);
}

// The other connection takes a transaction-level advisory lock, which PostgreSQL releases only at
// COMMIT, and inserts sequence 2 while holding it.
void tst_Opname::secondComputerOnTheSameOpname()
{
    // Another computer adds line 2 under the document's lock while ours waits for it: ours
    // then numbers its line 3, never 2 again.
    const OpnameSaved first = SaveOpnameCount(count(QStringLiteral("P1"), 1), {});
    QVERIFY(first.outcome);
    OtherComputer other(*m_db);
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    // Ours can only wait here if the save locks this same key, hashtext of "opname " plus the
    // number; otherwise the race below does not exercise waiting.
    QVERIFY(other.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('opname ") +
                       first.trnNo + QStringLiteral("'))")));
    QVERIFY(other.exec(QStringLiteral("INSERT INTO \"AA02d\" (trn_wh_code, trn_no, trn_date, "
                                      "trn_prd_code, trn_seq) VALUES ('GD01', '") +
                       first.trnNo + QStringLiteral("', current_date, 'P2', 2)")));
    OpnameSaved raced;
    // The first lambda runs our save and the second commits the other transaction; the result is
    // captured in raced for the sequence check.
    QVERIFY(RaceAgainst(
        [&] {
            return bool(
                (raced = SaveOpnameCount(count(QStringLiteral("P2"), 5), first.trnNo)).outcome);
        },
        [&] { QVERIFY(other.exec(QStringLiteral("COMMIT"))); }));
    QCOMPARE(raced.sequence, 3);
}

// Every earlier opname line is removed so the report holds only the lines made here.
void tst_Opname::report()
{
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM \"AA02d\"")).ok);
    const QDate today = QDate::currentDate();
    // P1 counted on two days of one opname (24 and 12 against 30 on the system: 6 over);
    // P2 counted 0 against nothing.
    const OpnameSaved first = SaveOpnameCount(count(QStringLiteral("P1"), 1, 1), {});
    QVERIFY(first.outcome);
    QVERIFY(SaveOpnameCount(count(QStringLiteral("P1"), 1, 2), first.trnNo).outcome);
    QVERIFY(SaveOpnameCount(count(QStringLiteral("P2"), 0), first.trnNo).outcome);
    // Moving sequence 1 to yesterday spreads P1's count over two days of the same document.
    QVERIFY(RunSQL(QStringLiteral("UPDATE \"AA02d\" SET trn_date=? WHERE trn_seq=1"),
                   {today.addDays(-1)})
                .ok);
    std::vector<OpnameReportRow> rows;
    // Rows are one per product. P1's date is today, the later of its two line dates.
    QVERIFY(ReadOpnameReport(today.addDays(-7), today, &rows));
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].product, QStringLiteral("P1"));
    QCOMPARE(rows[0].counted, 36.0);
    QCOMPARE(rows[0].system, 30.0);
    QCOMPARE(rows[0].date, today);
    // The variance is system minus counted, split into cartons, boxes and pieces. Six pieces make
    // less than a box of 12, so it reads 0 / 0 / −6.
    QCOMPARE(OpnameVariantText(rows[0]), QStringLiteral("0 / 0 / -6"));
    QCOMPARE(rows[1].product, QStringLiteral("P2"));
    QCOMPARE(OpnameVariantText(rows[1]), QStringLiteral("0 / 0 / 0"));
    QVERIFY(!rows[0].closed);
    // A span that holds only the first day: that day's count alone.
    QVERIFY(ReadOpnameReport(today.addDays(-1), today.addDays(-1), &rows));
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].counted, 24.0);
}

// One open opname (P1 and P2) and one closed (P1) are made, then the system figures are disturbed
// so the update has something to change.
void tst_Opname::updateStockSystem()
{
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM \"AA02d\"")).ok);
    const OpnameSaved open = SaveOpnameCount(count(QStringLiteral("P1"), 1), {});
    QVERIFY(SaveOpnameCount(count(QStringLiteral("P2"), 1), open.trnNo).outcome);
    const OpnameSaved closed = SaveOpnameCount(count(QStringLiteral("P1"), 1), {});
    QVERIFY(
        RunSQL(QStringLiteral("UPDATE \"AA02d\" SET status=true WHERE trn_no=?"), {closed.trnNo})
            .ok);
    // P1's balance moves to 12; P2 has a system figure but no balance row.
    QVERIFY(
        RunSQL(QStringLiteral("UPDATE \"AA02d\" SET trn_small_sys=99 WHERE trn_prd_code='P2'")).ok);
    QVERIFY(setBalance(QStringLiteral("P1"), 12));
    int updated = 0;
    // Two lines are updated, the open document's two. The closed document's P1 keeps 30 even
    // though the balance is now 12.
    QVERIFY(UpdateOpnameSystemStock(QDate::currentDate(), QDate::currentDate(), &updated));
    QCOMPARE(updated, 2);
    QCOMPARE(linesOf(open.trnNo), (QStringList{"1:P1:1:12", "2:P2:1:0"}));
    QCOMPARE(linesOf(closed.trnNo), QStringList{"1:P1:1:30"});
}

// Drives the entry screen, then the view screen, through real key clicks. RecordingMessages
// captures every message box and gives the answer set with answer().
void tst_Opname::screens()
{
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM \"AA02d\"")).ok);
    QVERIFY(setBalance(QStringLiteral("P1"), 30));
    // TempAppHome points the application's home at a temporary place for the screens.
    TempAppHome home;
    RecordingMessages msgs;
    frmEntrySOP entry;
    QVERIFY(showActive(entry));
    // The entry screen claims a new SOP number as soon as it is shown, before any line.
    QVERIFY(entry.trnNo().startsWith(QLatin1String("SOP/")));
    auto* wh = child<QComboBox>(&entry, "cboWH");
    auto* ori = child<QLineEdit>(&entry, "txtOri");
    auto* product = child<QLineEdit>(&entry, "txtProduct");
    auto* qty = child<QLineEdit>(&entry, "txtQty");
    // No warehouse is chosen for the clerk, and the lines wait for one.
    QCOMPARE(wh->currentIndex(), -1);
    // Enter on the origin field with no warehouse chosen gives the prompt and leaves the product
    // field disabled.
    ori->setFocus();
    QTest::keyClicks(ori, QStringLiteral("E9"));
    QTest::keyClick(ori, Qt::Key_Return);
    QCOMPARE(msgs.texts().last(), QStringLiteral("Choose the warehouse to count first."));
    QVERIFY(!product->isEnabled());
    wh->setCurrentIndex(wh->findData(QStringLiteral("GD01")));
    child<QLineEdit>(&entry, "txtReffNo")->setText(QStringLiteral("R9"));
    QTest::keyClick(ori, Qt::Key_Return);
    QVERIFY(product->isEnabled());
    // Product, Enter: its name and balance; a count of 0, Enter, Yes: saved.
    QTest::keyClicks(product, QStringLiteral("p1"));
    QTest::keyClick(product, Qt::Key_Return);
    QCOMPARE(child<QLabel>(&entry, "capDescPrd")->text(), QStringLiteral("TEH"));
    QCOMPARE(child<QLabel>(&entry, "capStock")->text(), QStringLiteral("Balance GD01 : 1 / 0 / 6"));
    qty->setText(QStringLiteral("0"));
    // The Yes answer is set before Enter, because the save asks a question first.
    msgs.answer(true);
    QTest::keyClick(qty, Qt::Key_Return);
    QCOMPARE(entry.grid()->model()->rowCount(), 1);
    // After the first saved line the warehouse cannot be changed, matching the refusal of another
    // warehouse's count in reopenedAfterDelete.
    QVERIFY(!wh->isEnabled());
    product->setText(QStringLiteral("P2"));
    QTest::keyClick(product, Qt::Key_Return);
    // Three is taken at the carton level, as the report below shows: 3 / 0 / 0 counted, 72 pieces.
    qty->setText(QStringLiteral("3"));
    msgs.answer(true);
    QTest::keyClick(qty, Qt::Key_Return);
    QAbstractItemModel* grid = entry.grid()->model();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 6);
    // Column 3 is the counted quantity and column 4 the system figure, both written as carton /
    // box / piece.
    QCOMPARE(grid->index(0, 3).data().toString(), QStringLiteral("0 / 0 / 0"));
    QCOMPARE(grid->index(0, 4).data().toString(), QStringLiteral("1 / 0 / 6"));
    const QString number = entry.trnNo();
    // The first line deleted after the question; the last one stays.
    msgs.answer(true);
    // The first delete is confirmed by the Yes answer; the second is refused because one line
    // remains, and only its message is recorded.
    entry.DeleteLine(0);
    QCOMPARE(grid->rowCount(), 1);
    msgs.clear();
    entry.DeleteLine(0);
    QCOMPARE(msgs.texts(), QStringList{"Can't delete when Item only 1!!"});
    QCOMPARE(grid->rowCount(), 1);
    // Confirm says what was kept and starts the next opname.
    msgs.clear();
    // Confirm is triggered through the toolbar's action, the same path a click takes.
    entry.findChild<EditToolbar*>()->commandAction(EditToolbar::Confirm)->trigger();
    QCOMPARE(msgs.texts(),
             QStringList{QStringLiteral("Opname %1 is saved; lines: 1.").arg(number)});
    QVERIFY(entry.trnNo() != number);
    // The new opname starts with an empty grid and a different number.
    QCOMPARE(grid->rowCount(), 0);

    // The report: the opname's rows; reopened from its row, the header as saved.
    frmViewSOP report;
    QVERIFY(showActive(report));
    QAbstractItemModel* rows = report.grid()->model();
    // A single row remains: P2's three cartons. Column 9 is the variance, 0 − 72 pieces, shown as
    // −3 / 0 / 0.
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->columnCount(), 11);
    QCOMPARE(rows->index(0, 1).data().toString(), number);
    QCOMPARE(rows->index(0, 9).data().toString(), QStringLiteral("-3 / 0 / 0"));
    QCOMPARE(rows->index(0, 10).data().toString(), QStringLiteral("Open"));
    msgs.answer(true);
    // EditRow asks a question first, hence the Yes answer set before it; it returns the reopened
    // entry screen, or null when it refuses.
    frmEntrySOP* again = report.EditRow(0);
    QVERIFY(again);
    QCOMPARE(again->trnNo(), number);
    QCOMPARE(child<QLineEdit>(again, "txtOri")->text(), QStringLiteral("E9"));
    // The reopened screen keeps the saved origin E9 and a locked warehouse, as with a document
    // that already has lines.
    QVERIFY(!child<QComboBox>(again, "cboWH")->isEnabled());
    QCOMPARE(again->grid()->model()->rowCount(), 1);
    again->close();
    // Preview fills the shared viewer with iv_10.rpt. The viewer is deleted after each check and
    // fetched again after the next Preview.
    report.Preview();
    frmRptCrystal* viewer = frmRptCrystal::shared();
    QVERIFY(viewer->reportPath().endsWith(QStringLiteral("/iv_10.rpt")));
    QCOMPARE(viewer->pageCount(), 1);
    delete viewer;
    // A span without counts: the empty report, not nothing.
    auto* from = report.findChild<QDateEdit*>(QStringLiteral("dtPeriod1"));
    auto* to = report.findChild<QDateEdit*>(QStringLiteral("dtPeriod2"));
    QVERIFY(from && to);
    const QDate shownFrom = from->date(), shownTo = to->date();
    // A span with no counts still opens the viewer with one page.
    from->setDate(QDate(2001, 1, 1));
    to->setDate(QDate(2001, 1, 2));
    report.Preview();
    viewer = frmRptCrystal::shared();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->pageCount(), 1);
    delete viewer;
    // The shown dates are restored and the data refreshed, so the grid holds today's row again for
    // the update below.
    from->setDate(shownFrom);
    to->setDate(shownTo);
    report.RefreshData();
    // Update Stock System: P2 has no balance row and keeps 0; a closed opname does not reopen.
    msgs.answer(true);
    // P2 has no balance row, so its system figure in column 8 becomes 0 / 0 / 0.
    report.UpdateStockSystem();
    QCOMPARE(rows->index(0, 8).data().toString(), QStringLiteral("0 / 0 / 0"));
    // Closing every opname in AA02d makes the row read Closed and makes EditRow refuse with
    // OpnameClosedText instead of opening a screen.
    QVERIFY(RunSQL(QStringLiteral("UPDATE \"AA02d\" SET status=true")).ok);
    report.RefreshData();
    QCOMPARE(rows->index(0, 10).data().toString(), QStringLiteral("Closed"));
    msgs.clear();
    QVERIFY(!report.EditRow(0));
    QCOMPARE(msgs.texts(), QStringList{OpnameClosedText(number)});
}

// Runs the tovakctl command-line tool against the same database, passing its connection as
// arguments.
void tst_Opname::command()
{
    // Left by the screens: one closed opname of GD01, P2 counted 3 cartons against none.
    const QStringList conn = ConnectionArgs(m_db->params());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QStringList list{QStringLiteral("opname"), QStringLiteral("list"),
                           QStringLiteral("--from"), today,
                           QStringLiteral("--to"),   today};
    CtlRun r = RunTovakctl(list + conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // One header line and one data line: the single P2 line left by the screens.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QLatin1String("Warehouse\tTrn No\tReff NO\tDate\t")));
    const QStringList cells = lines[1].split(QLatin1Char('\t'));
    // From column 5: product, name, counted pieces (3 × 24 = 72), system 0, difference −72, then
    // the package forms, the variance and the status.
    QCOMPARE(cells.mid(5, 9), (QStringList{"P2", "KOPI", "72", "0", "-72", "3 / 0 / 0", "0 / 0 / 0",
                                           "-3 / 0 / 0", "Closed"}));

    // The same as a workbook and as the printed report, read back by other programs.
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("opname.xlsx"));
    r = RunTovakctl(list + QStringList{"--format", "xlsx", "--output", book} + conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Python's openpyxl reads the workbook back and prints it as JSON. default=str turns date
    // cells into text, so they can be compared.
    QProcess py;
    py.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys,openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                        "print(json.dumps([[c.value for c in r] for r in "
                        "ws.iter_rows(values_only=False)], default=str))"),
         book});
    // The Python step is given 30 seconds before the test fails.
    QVERIFY(py.waitForFinished(30000));
    const QJsonArray sheet = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    QCOMPARE(sheet.size(), 2);
    // Column 7 matches the counted 72 from the text listing, stored as a number.
    QCOMPARE(sheet[1].toArray()[7].toDouble(), 72.0);  // a number, not a text
    // A date, not a text: openpyxl gives a date-time.
    QCOMPARE(sheet[1].toArray()[3].toString(),
             QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
    QCOMPARE(sheet[1].toArray()[13].toString(), QStringLiteral("Closed"));
    const QString pdf = dir.filePath(QStringLiteral("opname.pdf"));
    // The PDF is checked by its extracted text: title, status and the counted cartons.
    r = RunTovakctl(list + QStringList{"--format", "pdf", "--output", pdf} + conn);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString printed = PdfText(pdf);
    QVERIFY2(printed.contains(QLatin1String("Stock Opname Report")) &&
                 printed.contains(QLatin1String("Closed")) &&
                 printed.contains(QLatin1String("3 / 0 / 0")),
             qPrintable(printed));

    // Usage: a span backwards, an unknown format, a file format without a file.
    QCOMPARE(RunTovakctl({"opname", "list", "--from", today, "--to", "2000-01-01"}).exitCode, 2);
    QCOMPARE(RunTovakctl(list + QStringList{"--format", "csv"}).exitCode, 2);
    QCOMPARE(RunTovakctl(list + QStringList{"--format", "pdf"}).exitCode, 2);
    // Help for the list command exits with 0.
    QCOMPARE(RunTovakctl({"opname", "list", "--help"}).exitCode, 0);
}

// QTEST_MAIN makes the application object the widgets need and runs the slots in order. The moc
// include below is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(tst_Opname)
#include "tst_opname.moc"
