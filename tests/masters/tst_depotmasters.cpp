/*
 * Tests the company, warehouse and principal master screens and the rules behind them. It checks
 * one default company and one default warehouse even when two saves race, the company type derived
 * from the default row, and how each screen looks up codes, carries check boxes into the next
 * record and refuses bad numbers. initTestCase seeds a principal tax identity, bank account and
 * bank guarantee. init makes the session an admin user CLERK before each test. Most tests delete
 * their rows at the end, so each one starts from empty company and warehouse tables.
 */
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "data/database.h"
#include "masters/company.h"
#include "masters/principal.h"
#include "masters/ui/frmmstcompany.h"
#include "masters/ui/frmmstprincipal.h"
#include "masters/ui/frmmstwarehouse.h"
#include "masters/ui/masterlistscreen.h"
#include "masters/warehouse.h"
#include "shared/session.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Returns the keys of every row whose flag is true, sorted and joined by commas: one default reads
// "DB", two would read "DA,DB", and none gives an empty string. Table, key and flag are spliced
// into the SQL text.
QString defaults(const QString& table, const QString& key, const QString& flag)
{
    return Scalar(QStringLiteral("SELECT string_agg(%1, ',' ORDER BY %1) FROM %2 WHERE %3")
                      .arg(key, table, flag))
        .toString();
}

// Types a code into the screen's code box and opens it.
void openCode(MasterEditScreen& screen, const QString& code)
{
    screen.codeBox()->setFocus();
    QTest::keyClicks(screen.codeBox(), code);
    QTest::keyClick(screen.codeBox(), Qt::Key_Return);
}

Outcome saveCompany(const QString& code, bool isDefault)
{
    // The company ID is the first three characters of the code, and the name is COMPANY followed
    // by the code.
    cMasterCompany c;
    c.Code = code;
    c.ID = code.left(3);
    c.Name = QStringLiteral("COMPANY ") + code;
    c.Default = isDefault;
    return c.Rec_Save();
}

Outcome saveWarehouse(const QString& code, bool isDefault)
{
    cMasterWarehouse w;
    w.Code = code;
    w.Name = QStringLiteral("WAREHOUSE ") + code;
    w.Default = isDefault;
    return w.Rec_Save();
}

}  // namespace

class tst_DepotMasters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void oneDefaultOnly_data();
    void oneDefaultOnly();
    void companyType_data();
    void companyType();
    void companyScreen();
    void companyList();
    void warehouseFlagsAndCarryOver();
    void warehouseCompanyAndSpaces_data();
    void warehouseCompanyAndSpaces();
    void principalLinks();
    void principalTaxQuestionAndTerm();

private:
    // Connection held for the whole test case; deleted in cleanupTestCase.
    TestDatabase* m_db = nullptr;
};

void tst_DepotMasters::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // Seed rows for the principal screen: tax TX1, bank BK1, and bank guarantee BG1 of 1500, which
    // the screen later shows as 1,500.00.
    QVERIFY(
        RunScript(QStringLiteral("INSERT INTO mst_principal_tax (princ_tax_code, princ_tax_number, "
                                 "princ_tax_name) VALUES ('TX1', '01.234.567.8-901', 'PT SUMBER'); "
                                 "INSERT INTO mst_principal_bank (princb_code, princb_desc, "
                                 "princb_no_acc) VALUES ('BK1', 'BANK NUSA', '123-456'); "
                                 "INSERT INTO mst_principal_bg (princ_bg_no, princ_bg_bank, "
                                 "princ_bg_amount) VALUES ('BG1', 'BANK NUSA', 1500)"))
            .ok);
}

void tst_DepotMasters::cleanupTestCase()
{
    delete m_db;
}

void tst_DepotMasters::init()
{
    // Admin rights are set again before each test, together with the user code.
    session().gUserCode = QStringLiteral("CLERK");
    session().gIsAdmin = true;
}

void tst_DepotMasters::oneDefaultOnly_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("flag");
    QTest::newRow("company") << "mst_company"
                             << "company_code"
                             << "company_default";
    QTest::newRow("warehouse") << "mst_warehouse"
                               << "wh_code"
                               << "wh_default";
}

void tst_DepotMasters::oneDefaultOnly()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, flag);
    const bool company = table == QLatin1String("mst_company");
    // The same steps run for companies and warehouses, each through its own save helper.
    auto save = [company](const QString& code, bool isDefault) {
        return company ? saveCompany(code, isDefault) : saveWarehouse(code, isDefault);
    };
    QVERIFY(save(QStringLiteral("DA"), true));
    // Saving DB as default takes the mark from DA, so only DB remains.
    QVERIFY(save(QStringLiteral("DB"), true));
    QCOMPARE(defaults(table, key, flag), QStringLiteral("DB"));
    QVERIFY(save(QStringLiteral("DC"), false));  // a save without the mark leaves it
    QCOMPARE(defaults(table, key, flag), QStringLiteral("DB"));

    // Another computer saves a default at the same moment and commits while our save
    // waits: ours then takes the mark from it, and there is still one default.
    OtherComputer other(*m_db);
    // The other connection opens a transaction and takes the advisory lock keyed by hashtext of
    // "table.flag". It then moves the mark to DC, leaving our save to wait until it commits.
    QVERIFY(other.exec(QStringLiteral("BEGIN")));
    QVERIFY(other.exec(
        QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('%1.%2'))").arg(table, flag)));
    QVERIFY(other.exec(QStringLiteral("UPDATE %1 SET %2=false WHERE %2").arg(table, flag)));
    QVERIFY(
        other.exec(QStringLiteral("UPDATE %1 SET %2=true WHERE %3='DC'").arg(table, flag, key)));
    // RaceAgainst runs the save while the second step commits the other transaction. The save must
    // then find DC marked, take the mark from it and leave DD alone as default.
    const bool saved = RaceAgainst([&] { return save(QStringLiteral("DD"), true).ok; },
                                   [&] { QVERIFY(other.exec(QStringLiteral("COMMIT"))); });
    QVERIFY(saved);
    QCOMPARE(defaults(table, key, flag), QStringLiteral("DD"));

    // Whatever writes the table, the database refuses a second default.
    QVERIFY(
        !RunSQL(QStringLiteral("UPDATE %1 SET %2=true WHERE %3='DA'").arg(table, flag, key)).ok);
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM %1").arg(table)).ok);
}

void tst_DepotMasters::companyType_data()
{
    // Rows give company_code, company_status and company_default. The type follows the default
    // row: no default gives Unsetting, a default with status true Head Office, a default with
    // status false Depo.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("type");
    QTest::newRow("no default") << "('C1', false, false)"
                                << "Unsetting";
    QTest::newRow("head office") << "('C1', true, true), ('C2', false, false)"
                                 << "Head Office";
    QTest::newRow("depot") << "('C1', false, true), ('C2', true, false)"
                           << "Depo";
}

void tst_DepotMasters::companyType()
{
    QFETCH(QString, rows);
    QFETCH(QString, type);
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_status, "
                                  "company_default) VALUES ") +
                   rows)
                .ok);
    QCOMPARE(CompanyType(), type);
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_company")).ok);
}

void tst_DepotMasters::companyScreen()
{
    RecordingMessages msgs;
    frmMstCompany screen;
    QVERIFY(showActive(screen));
    QVERIFY(screen.windowFlags() & Qt::WindowMaximizeButtonHint);  // a sizeable window
    // The tax date starts at today's date.
    QCOMPARE(child<QDateEdit>(&screen, "taxDate")->date(), QDate::currentDate());
    openCode(screen, QStringLiteral("dep1"));
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    // The code typed as dep1 is upper-cased on opening.
    QCOMPARE(screen.codeBox()->text(), QStringLiteral("DEP1"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtName"));
    auto* depot = child<QLineEdit>(&screen, "txtDepoID");
    // txtDepoID takes at most three characters, so typing d01x below leaves D01, upper-cased.
    QCOMPARE(depot->maxLength(), 3);

    // No depot code: refused before the question, the focus on the box.
    QTest::keyClicks(child<QLineEdit>(&screen, "txtName"), QStringLiteral("depot one"));
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Depo Code not verified!!")});
    QCOMPARE(msgs.all[0].title, QStringLiteral("Warning"));
    QCOMPARE(QApplication::focusWidget(), depot);
    // The refused save wrote no company row.
    QVERIFY(!Scalar(QStringLiteral("SELECT 1 FROM mst_company")).isValid());

    msgs.clear();
    QTest::keyClicks(depot, QStringLiteral("d01x"));
    QCOMPARE(depot->text(), QStringLiteral("D01"));
    child<QCheckBox>(&screen, "chkDefault")->setChecked(true);
    child<QCheckBox>(&screen, "chkTax")->setChecked(true);
    child<QDateEdit>(&screen, "taxDate")->setDate(QDate(2024, 5, 17));
    child<QLineEdit>(&screen, "txtTaxNPWP")->setText(QStringLiteral("01.234.567.8"));
    auto* accounting = child<QLineEdit>(&screen, "txtMgrAcc");
    accounting->setFocus();
    QTest::keyClicks(accounting, QStringLiteral("budi"));
    msgs.answer(true);
    // Return in txtMgrAcc, the last field, saves, and asks the question first.
    QTest::keyClick(accounting, Qt::Key_Return);  // the last field saves
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
    // After a save the code box is enabled again, ready for the next code.
    QVERIFY(screen.codeBox()->isEnabled());
    // Saved; the check boxes and the date keep their values for the next company.
    QVERIFY(child<QCheckBox>(&screen, "chkDefault")->isChecked());
    QCOMPARE(child<QDateEdit>(&screen, "taxDate")->date(), QDate(2024, 5, 17));
    // CompanyType now reads Depo from DEP1, the default row just saved.
    QCOMPARE(CompanyType(), QStringLiteral("Depo"));
    // Name and manager were typed in lower case and are stored upper-cased; the tax flag and date
    // come from chkTax and taxDate.
    auto rs =
        QueryRows(QStringLiteral("SELECT company_id, company_name, company_tax_sales, "
                                 "company_tax_date, company_manager_acc, company_tax_npwp "
                                 "FROM mst_company WHERE company_code='DEP1'"));
    QVERIFY(rs && rs->next());
    QCOMPARE(rs->value(0).toString(), QStringLiteral("D01"));
    QCOMPARE(rs->value(1).toString(), QStringLiteral("DEPOT ONE"));
    QVERIFY(rs->value(2).toBool());
    QCOMPARE(rs->value(3).toDate(), QDate(2024, 5, 17));
    QCOMPARE(rs->value(4).toString(), QStringLiteral("BUDI"));
    QCOMPARE(rs->value(5).toString(), QStringLiteral("01.234.567.8"));

    // Opened again: every field back, the date from the row.
    child<QDateEdit>(&screen, "taxDate")->setDate(QDate(2000, 1, 1));
    openCode(screen, QStringLiteral("DEP1"));
    QCOMPARE(screen.status(), QStringLiteral("EDIT"));
    QCOMPARE(depot->text(), QStringLiteral("D01"));
    QCOMPARE(child<QDateEdit>(&screen, "taxDate")->date(), QDate(2024, 5, 17));
    QCOMPARE(child<QLineEdit>(&screen, "txtMgrAcc")->text(), QStringLiteral("BUDI"));

    // A company without a tax date, opened after this one and saved unchanged, keeps none.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_id, "
                                  "company_name) VALUES ('DEP2', 'D02', 'DEPOT TWO')"))
                .ok);
    openCode(screen, QStringLiteral("DEP2"));
    msgs.clear();
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Are you sure to save?")});
    QVERIFY(Scalar(QStringLiteral("SELECT company_tax_date IS NULL FROM mst_company WHERE "
                                  "company_code='DEP2'"))
                .toBool());
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_company")).ok);
}

void tst_DepotMasters::companyList()
{
    QVERIFY(saveCompany(QStringLiteral("HQ"), true));
    // NewCompanyList gives a list screen that this test deletes itself.
    MasterListScreen* list = NewCompanyList();
    QCOMPARE(list->objectName(), QStringLiteral("frmMstCompanyView"));
    // The second preview action is compared with the menu's exact text, spelling included.
    QCOMPARE(list->previewMenu()->actions().at(1)->text(), QStringLiteral("Setup Preivew"));
    QAbstractItemModel* m = list->grid()->model();
    QCOMPARE(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Default"));
    // Column 4 shows YES for the default company HQ.
    QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("YES"));
    delete list;
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_company")).ok);
}

void tst_DepotMasters::warehouseFlagsAndCarryOver()
{
    RecordingMessages msgs;
    frmMstWarehouse screen;
    QVERIFY(showActive(screen));
    openCode(screen, QStringLiteral("gd01"));
    auto* isDefault = child<QCheckBox>(&screen, "chkDefault");
    auto* building = child<QCheckBox>(&screen, "chk2");
    // chk2 starts unchecked; checking chkDefault checks it, and unchecking chkDefault unchecks it
    // again.
    building->setChecked(false);
    isDefault->setChecked(true);
    QVERIFY(building->isChecked());
    isDefault->setChecked(false);
    QVERIFY(!building->isChecked());
    isDefault->setChecked(true);
    child<QCheckBox>(&screen, "chkSTIO")->setChecked(true);
    child<QLineEdit>(&screen, "txtName")->setText(QStringLiteral("GUDANG UTAMA"));
    child<QLineEdit>(&screen, "txtSpaces")->setText(QStringLiteral("120"));
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    QVERIFY(screen.codeBox()->isEnabled());
    auto rs =
        QueryRows(QStringLiteral("SELECT wh_default, wh_tipe, wh_stio, wh_spaces, "
                                 "wh_second FROM mst_warehouse WHERE wh_code='GD01'"));
    QVERIFY(rs && rs->next());
    // wh_default, wh_tipe and wh_stio are stored true, spaces as 120, and wh_second false.
    QVERIFY(rs->value(0).toBool() && rs->value(1).toBool() && rs->value(2).toBool());
    QCOMPARE(rs->value(3).toInt(), 120);
    QVERIFY(!rs->value(4).toBool());

    // The next new code starts with the check boxes of the warehouse just saved.
    openCode(screen, QStringLiteral("GD02"));
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    QVERIFY(isDefault->isChecked() && building->isChecked());
    QVERIFY(child<QCheckBox>(&screen, "chkSTIO")->isChecked());
    // chk1 was never checked, so it stays unchecked on the new code.
    QVERIFY(!child<QCheckBox>(&screen, "chk1")->isChecked());
    QVERIFY(RunSQL(QStringLiteral("DELETE FROM mst_warehouse")).ok);
}

void tst_DepotMasters::warehouseCompanyAndSpaces_data()
{
    // A stored value of -1 marks a refusal. Empty stores 0, 32767 is the largest accepted, and
    // 70000, -5 and 12.5 are all refused.
    QTest::addColumn<QString>("spaces");
    QTest::addColumn<int>("stored");  // -1: refused
    QTest::newRow("empty is 0") << "" << 0;
    QTest::newRow("whole number") << "32767" << 32767;
    QTest::newRow("beyond 16 bits") << "70000" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("fraction") << "12.5" << -1;
}

void tst_DepotMasters::warehouseCompanyAndSpaces()
{
    QFETCH(QString, spaces);
    QFETCH(int, stored);
    QVERIFY(saveCompany(QStringLiteral("CO1"), false));
    RecordingMessages msgs;
    frmMstWarehouse screen;
    QVERIFY(showActive(screen));
    openCode(screen, QStringLiteral("VH01"));
    // The company box names the company on Enter, or keeps the focus when there is none.
    auto* company = child<QLineEdit>(&screen, "txtDistric");
    company->setFocus();
    QTest::keyClicks(company, QStringLiteral("nope"));
    QTest::keyClick(company, Qt::Key_Return);
    QVERIFY(child<QLabel>(&screen, "capDistric")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), company);
    company->setText(QStringLiteral("CO1"));
    QTest::keyClick(company, Qt::Key_Return);
    QCOMPARE(child<QLabel>(&screen, "capDistric")->text(), QStringLiteral("COMPANY CO1"));
    // A found company moves the focus on to the spaces box.
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&screen, "txtSpaces"));

    child<QLineEdit>(&screen, "txtSpaces")->setText(spaces);
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    const QVariant saved =
        Scalar(QStringLiteral("SELECT wh_spaces FROM mst_warehouse WHERE wh_code='VH01'"));
    if (stored < 0) {
        QCOMPARE(msgs.texts(),
                 QStringList{QStringLiteral("Spaces must be a whole number from 0 to 32767.")});
        // A refused save writes no warehouse row.
        QVERIFY(!saved.isValid());
        QVERIFY(!screen.codeBox()->isEnabled());  // the row stays open to be put right
    } else {
        QCOMPARE(saved.toInt(), stored);
    }
    QVERIFY(RunScript(QStringLiteral("DELETE FROM mst_warehouse; DELETE FROM mst_company")).ok);
}

void tst_DepotMasters::principalLinks()
{
    RecordingMessages msgs;
    frmMstPrincipal screen;
    QVERIFY(showActive(screen));
    openCode(screen, QStringLiteral("pr1"));
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    // A new principal starts with a term of 0.
    QCOMPARE(child<QLineEdit>(&screen, "txtTerm")->text(), QStringLiteral("0"));

    // Add does nothing before the code names a record.
    auto* bg = child<QLineEdit>(&screen, "txtBGCode");
    bg->setText(QStringLiteral("BG1"));
    child<QPushButton>(&screen, "cmdAddBG")->click();
    QVERIFY(!Scalar(QStringLiteral("SELECT 1 FROM mst_principal_bg_list")).isValid());
    bg->setFocus();
    // Return looks BG1 up: the bank name, and the amount 1500 grouped with two decimals.
    QTest::keyClick(bg, Qt::Key_Return);
    QCOMPARE(child<QLabel>(&screen, "capBGNo")->text(), QStringLiteral("BANK NUSA"));
    QCOMPARE(child<QLabel>(&screen, "capBGName")->text(), QStringLiteral("1,500.00"));
    // Added twice for a principal still new: stored under its code, shown once, the second
    // add only refreshing the link's modification columns.
    child<QPushButton>(&screen, "cmdAddBG")->click();
    session().gUserCode = QStringLiteral("SECOND");
    child<QPushButton>(&screen, "cmdAddBG")->click();
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_principal_bg_list WHERE "
                                   "pbgl_princ_code='PR1' AND pbgl_princ_bg_no='BG1'"))
                 .toInt(),
             1);
    // ins_user keeps CLERK, who added first, and upd_user is SECOND, so the second add updated the
    // link instead of adding a row.
    QCOMPARE(Scalar(QStringLiteral("SELECT ins_user || '/' || upd_user FROM "
                                   "mst_principal_bg_list"))
                 .toString(),
             QStringLiteral("CLERK/SECOND"));
    QCOMPARE(child<QTableView>(&screen, "rptControlBG")->model()->rowCount(), 1);

    // A code that names nothing leaves the captions empty; a changed code empties them.
    auto* tax = child<QLineEdit>(&screen, "txtTax");
    tax->setText(QStringLiteral("TX9"));
    QTest::keyClick(tax, Qt::Key_Return);
    QVERIFY(child<QLabel>(&screen, "capTaxNo")->text().isEmpty());
    tax->setText(QStringLiteral("TX1"));
    QTest::keyClick(tax, Qt::Key_Return);
    QCOMPARE(child<QLabel>(&screen, "capTaxName")->text(), QStringLiteral("PT SUMBER"));
    // Changing the text without Return empties the caption at once.
    tax->setText(QStringLiteral("TX"));
    QVERIFY(child<QLabel>(&screen, "capTaxName")->text().isEmpty());
    tax->setText(QStringLiteral("TX1"));
    QTest::keyClick(tax, Qt::Key_Return);
    // Add after a found tax code lists exactly one tax link.
    child<QPushButton>(&screen, "cmdAddTax")->click();
    QCOMPARE(child<QTableView>(&screen, "rptControlTax")->model()->rowCount(), 1);

    // F4 empties every link list with the screen.
    QTest::keyClick(&screen, Qt::Key_F4);
    for (const char* grid : {"rptControlTax", "rptControl", "rptControlBG"})
        QCOMPARE(child<QTableView>(&screen, grid)->model()->rowCount(), 0);
    // No message was raised at any step.
    QVERIFY(msgs.all.isEmpty());
}

void tst_DepotMasters::principalTaxQuestionAndTerm()
{
    RecordingMessages msgs;
    frmMstPrincipal screen;
    QVERIFY(showActive(screen));
    openCode(screen, QStringLiteral("PR2"));
    auto* term = child<QLineEdit>(&screen, "txtTerm");
    child<QLineEdit>(&screen, "txtName")->setText(QStringLiteral("PRINCIPAL TWO"));

    // A term in words is refused before any question, and the focus goes back to the term box.
    term->setText(QStringLiteral("thirty"));
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(),
             QStringList{QStringLiteral("Term must be a whole number of days from 0 to 32767.")});
    QCOMPARE(QApplication::focusWidget(), term);

    // No tax identity looked up: the question first; No keeps the row open, unsaved.
    term->setText(QStringLiteral("1,000"));
    msgs.clear();
    msgs.answer(false);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(),
             QStringList{QStringLiteral("Tax Code is empty. Do you want to continue?")});
    // The tax question starts on No.
    QVERIFY(!msgs.all[0].defaultYes);
    QCOMPARE(screen.status(), QStringLiteral("NEW"));
    QVERIFY(
        !Scalar(QStringLiteral("SELECT 1 FROM mst_principal WHERE princ_code='PR2'")).isValid());

    msgs.clear();
    msgs.answer(true);
    // Two answers are queued: Yes to the tax question, then Yes to the save.
    msgs.answer(true);
    QTest::keyClick(&screen, Qt::Key_F2);
    QCOMPARE(msgs.texts(),
             (QStringList{QStringLiteral("Tax Code is empty. Do you want to continue?"),
                          QStringLiteral("Are you sure to save?")}));
    QCOMPARE(Scalar(QStringLiteral("SELECT princ_term FROM mst_principal WHERE princ_code='PR2'"))
                 .toInt(),
             1000);
    // Opened again the term shows grouped.
    openCode(screen, QStringLiteral("PR2"));
    QCOMPARE(term->text(), QStringLiteral("1,000"));
}

QTEST_MAIN(tst_DepotMasters)
#include "tst_depotmasters.moc"
