/*
 * Tests the database schema that the tovakctl tool builds and upgrades. initTestCase runs `db
 * init` once on an empty database, and most tests then read that shared database through the
 * shared connection. Tests that damage, downgrade or fill a database build a TestDatabase of their
 * own, which can leave the shared connection closed, so init reconnects before each test. The
 * cases compare table and view columns, check the seeded rows, the refusals and exit codes of init
 * and upgrade, password rehashing, two inits run at once, calendar generation under the 4-4-5 and
 * ISO schemes, and loading demo data.
 */
#include <QProcess>
#include <QtTest>

#include "data/calendar.h"
#include "data/database.h"
#include "data/schema.h"
#include "shared/passwordhash.h"
#include "shared/scramble.h"
#include "shared/session.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// The six audit columns, in this order. The expected column lists below append them, mostly at the
// end, but some tables have columns after them.
const QString kAudit6 = QStringLiteral("ins_user,ins_date,ins_comp,upd_user,upd_date,upd_comp");

// Returns the columns of a table or view in the current schema, in ordinal order. The result is
// empty when the query fails or the relation doesn't exist. information_schema matches table_name
// exactly, so mixed-case names such as AA02c must be given as stored.
QStringList columnsOf(const QString& relation)
{
    QStringList out;
    auto rs = QueryRows(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND "
                                       "table_name = ? ORDER BY ordinal_position"),
                        {relation});
    while (rs && rs->next())
        out << rs->value(0).toString();
    return out;
}

}  // namespace

class tst_Schema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void tablesHaveTheirColumnsInOrder_data();
    void tablesHaveTheirColumnsInOrder();
    void viewsHaveTheColumnsScreensRead_data();
    void viewsHaveTheColumnsScreensRead();
    void seedRows();
    void initRefusesNonEmptyDatabase();
    void newerSchemaRefused();
    void upgradeRecordsProgramVersion();
    void upgradeRefusesHalfSetUpDatabase_data();
    void upgradeRefusesHalfSetUpDatabase();
    void upgradeHashesOldPasswords();
    void upgradeRefusesOpnameLinesTwice();
    void twoInitsAtOnce();
    void calendarWeeks_data();
    void calendarWeeks();
    void calendarCommand();
    void demoData();

private:
    TestDatabase* m_db = nullptr;
    CtlRun m_init;
};

void tst_Schema::initTestCase()
{
    // The database starts empty so `db init` has something to build. The admin given as boss is
    // read back as BOSS in seedRows.
    m_db = new TestDatabase(TestDatabase::Empty);
    TempAppHome home;  // no settings: the options alone say where to go
    // The password goes in on standard input, ending in a newline. Its quote character is checked
    // by VerifyPassword in seedRows, so quoting has to survive the whole way to the stored hash.
    m_init = RunTovakctl(QStringList{QStringLiteral("db"), QStringLiteral("init"),
                                     QStringLiteral("--admin"), QStringLiteral("boss"),
                                     QStringLiteral("--name"), QStringLiteral("Depot Boss")} +
                             ConnectionArgs(m_db->params()),
                         "S3cret'pw\n");
    QVERIFY2(m_init.exitCode == 0, qPrintable(m_init.err));
    // The test process connects only after the tool has finished building the schema.
    QVERIFY(m_db->connect());
}

void tst_Schema::cleanupTestCase()
{
    delete m_db;
}

void tst_Schema::init()
{
    // Tests with a database of their own leave the shared connection closed.
    if (!IsConnected())
        QVERIFY(m_db->connect());
}

void tst_Schema::tablesHaveTheirColumnsInOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    // Each data row is named after its table, so a failure report points straight at that table.
    auto row = [](const char* t, const QString& c) {
        QTest::newRow(t) << QString::fromLatin1(t) << c;
    };
    row("mst_user_id", "uid_code,uid_name,uid_pass,uid_privileges,uid_super," + kAudit6);
    row("setting_system",
        "sys_auth,sys_date,sys_lock,sys_inventory,sys_def_tax,sys_ver," + kAudit6);
    row("setting_calendar",
        "startdate,enddate,localperiodweek,localperiodmonth,"
        "localperiodyear,internationalweek,closingreport");
    row("setting_number", "code,seq_number,upd_date");
    row("mst_product",
        "prd_code,prd_name,prd_princ_code,prd_pgr_code,prd_pbr_code,prd_buffer,prd_barcode,"
        "prd_pack1,prd_pack2,prd_pack3,prd_ctn1,prd_ctn2,prd_weight,prd_length,prd_width,"
        "prd_height,prd_code_ori,prd_status,upd_trn_status," +
            kAudit6 + ",lock_days");
    row("mst_price_buying", "buy_prd_code,buy_price,buy_tax," + kAudit6);
    row("mst_warehouse",
        "wh_code,wh_name,wh_spaces,wh_tipe,wh_status,wh_default,wh_second,"
        "wh_distric,wh_seq_no,wh_pol_no,wh_stio," +
            kAudit6);
    row("mst_company",
        "company_status,company_code,company_id,company_default,company_name,company_addr1,"
        "company_addr2,company_city,company_zip,company_telp,company_fax,company_email,"
        "company_tax_sales,company_tax_serie,company_tax_npwp,company_tax_nppkp,"
        "company_tax_date,company_tax_name,company_tax_addr1,company_tax_addr2,"
        "company_tax_city,company_tax_zip,company_manager_mrkt,company_manager_acc," +
            kAudit6);
    row("mst_principal",
        "princ_code,princ_name,princ_addr1,princ_addr2,princ_city,princ_term,"
        "princ_zip,princ_email,princ_telp,princ_fax,princ_contact," +
            kAudit6);
    row("mst_principal_tax_list", "ptl_princ_code,ptl_princ_tax_code," + kAudit6);
    row("mst_principal_bank_list", "pbl_princ_code,pbl_princb_code," + kAudit6);
    row("mst_principal_bg_list", "pbgl_princ_code,pbgl_princ_bg_no," + kAudit6);
    row("mst_principal_tax",
        "princ_tax_code,princ_tax_number,princ_tax_date,princ_tax_name,"
        "princ_tax_addr1,princ_tax_addr2,princ_tax_city,princ_tax_zip,"
        "princ_tax_serie," +
            kAudit6);
    row("mst_principal_bank", "princb_code,princb_desc,princb_no_acc," + kAudit6);
    row("mst_principal_bg",
        "princ_bg_no,princ_bg_bank,princ_bg_amount,princ_bg_exp,princ_code," + kAudit6);
    row("mst_cust_reg",
        "creg_code,creg_name,creg_addr1,creg_addr2,creg_zip_code,creg_telp,creg_hp,creg_fax,"
        "creg_email,creg_ct_code,creg_cgr_code,creg_contact,creg_tax_code,creg_name_rec,"
        "creg_addr1_rec,creg_addr2_rec,creg_zip_rec_code,creg_telp_rec,creg_latitude,"
        "creg_longitude," +
            kAudit6);
    row("mst_cust_type", "ct_code,ct_name,ct_top1,ct_top2,ct_range," + kAudit6);
    row("mst_cust_group", "cgr_code,cgr_name,cgr_desc," + kAudit6);
    row("mst_cust_tax",
        "ctx_code,ctx_name,ctx_addr1,ctx_addr2,ctx_city,ctx_zip,ctx_tax_npwp,"
        "ctx_tax_date," +
            kAudit6);
    row("mst_zip", "zip_code,zip_name,zip_sdc_code," + kAudit6);
    row("mst_sub_distric", "sdc_code,sdc_name,sdc_dc_code," + kAudit6);
    row("mst_distric", "dc_code,dc_name,dc_rgc_code," + kAudit6);
    row("mst_regency", "rgc_code,rgc_name," + kAudit6);
    row("mst_cust_bank", "cb_code,cb_desc,cb_no_acc,cb_creg_code," + kAudit6);
    row("mst_product_brand", "pbr_code,pbr_name,pbr_desc," + kAudit6);
    row("mst_product_group", "pgr_code,pgr_name,pgr_desc,pgr_status," + kAudit6);
    row("mst_package", "pack_code,pack_name,pack_desc," + kAudit6);
    row("mst_remarks", "remarks_code,remarks_name,remarks_desc,remarks_default," + kAudit6);
    row("AA02c",
        "trn_wh_code,trn_no,trn_type,trn_source,trn_date,trn_code,trn_doc_code,trn_notes_code,"
        "trn_delivery_date,trn_truck_no,trn_reff,trn_ori,trn_seq,trn_prd_code,trn_qty,trn_pack,"
        "trn_small,trn_remarks_code,trn_ex_no,trn_month,trn_week,trn_year," +
            kAudit6 + ",trn_transit,trn_expired,trn_seq_record,trn_auth_user");
    row("AA01a", "bal_wh_code,bal_prd_code,bal_qty");
    row("AA03a", "bal_year,bal_month,bal_week,bal_wh_code,bal_prd_code,bal_qty");
    row("AA02d",
        "trn_wh_code,trn_no,trn_date,trn_reff,trn_ori,trn_prd_code,trn_qty,trn_pack,"
        "trn_small,trn_small_sys,trn_month,trn_week,trn_seq," +
            kAudit6 + ",status");
    row("AA02f",
        "trn_wh_code,trn_mp_code,trn_no,trn_date,trn_da_date,trn_truck_no,trn_reff,"
        "trn_con,trn_creg_code,trn_prd_code,trn_small,trn_netto,trn_remarks,ins_user,"
        "ins_date,ins_comp,trn_payment,trn_bns,trn_cancel,trn_sld");
    row("AA02h",
        "trn_wh_code,trn_mp_code,trn_no,trn_date,trn_da_date,trn_truck_no,trn_reff,"
        "trn_con,trn_creg_code,trn_seq,trn_prd_code,trn_small,trn_remarks,ins_user,"
        "ins_date,ins_comp,trn_cancel,trn_srl");
}

// Joining with commas means a missing, extra or reordered column changes the string, and a table
// that doesn't exist gives an empty string.
void tst_Schema::tablesHaveTheirColumnsInOrder()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QCOMPARE(columnsOf(table).join(QLatin1Char(',')), columns);
}

void tst_Schema::viewsHaveTheColumnsScreensRead_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("v_product_find")
        << "v_product_find"
        << QStringList{"prd_code", "lock_days",   "upd_trn_status", "princ_name", "pgr_name",
                       "pbr_name", "pack_name_a", "pack_name_b",    "pack_name_c"};
    QTest::newRow("v_product") << "v_product"
                               << QStringList{"Code",           "Barcode",        "Name",
                                              "Principal Code", "Principal Name", "Group Name",
                                              "Brand Name",     "Buffer",         "Contain 1",
                                              "Pack 1",         "Contain 2",      "Pack 2",
                                              "Status"};
    QTest::newRow("v_warehouse") << "v_warehouse" << QStringList{"Code", "Name"};
    QTest::newRow("v_cust_reg") << "v_cust_reg"
                                << QStringList{"creg_code",    "creg_latitude", "cgr_name",
                                               "zip_name",     "sdc_name",      "dc_name",
                                               "rgc_name",     "zip_name_r",    "sdc_name_r",
                                               "dc_name_r",    "rgc_name_r",    "ctx_tax_npwp",
                                               "ctx_tax_date", "ctx_name",      "ctx_addr1",
                                               "ctx_addr2",    "ctx_city",      "ct_top1",
                                               "ct_top2",      "ct_range"};
    QTest::newRow("vw_AA02f") << "vw_AA02f"
                              << QStringList{"trn_no",   "trn_cancel", "trn_sld",   "prd_name",
                                             "prd_ctn1", "prd_ctn2",   "prd_pack3", "small"};
    const QStringList balance{"bal_wh_code", "princ_name", "pgr_name", "pbr_name", "bal_prd_code",
                              "prd_name",    "prd_ctn1",   "prd_ctn2", "bal_qty",  "princ_code"};
    QTest::newRow("v_end_wh1") << "v_end_wh1" << balance;
    // v_end_wh2 must carry every balance column of v_end_wh1 plus the three period columns.
    QTest::newRow("v_end_wh2") << "v_end_wh2"
                               << balance + QStringList{"bal_year", "bal_month", "bal_week"};
    QTest::newRow("v_wh_server_log")
        << "v_wh_server_log"
        << QStringList{"trn_wh_code", "trn_no",         "trn_type",         "trn_source",
                       "trn_date",    "trn_code",       "trn_reff",         "trn_ori",
                       "trn_seq",     "prd_princ_code", "trn_prd_code",     "prd_name",
                       "trn_qty",     "trn_pack",       "trn_remarks_code", "trn_doc_code",
                       "trn_expired", "trn_notes_code"};
    QTest::newRow("v_wh_server_log_sum")
        << "v_wh_server_log_sum"
        << QStringList{"trn_doc_code", "trn_wh_code", "trn_no",   "trn_type", "trn_source",
                       "trn_date",     "trn_code",    "trn_reff", "trn_ori",  "trn_notes_code"};
}

void tst_Schema::viewsHaveTheColumnsScreensRead()
{
    QFETCH(QString, view);
    QFETCH(QStringList, columns);
    const QStringList actual = columnsOf(view);
    // Views are checked for containment only: extra columns and column order are allowed, except
    // for the first column of v_warehouse.
    for (const QString& c : columns)
        QVERIFY2(actual.contains(c), qPrintable(view + QStringLiteral(" lacks ") + c));
    // Fetching a row proves the view's query runs, not only that its columns are listed. The name
    // is quoted because some views, such as vw_AA02f, have mixed-case names.
    QVERIFY2(QueryRows(QStringLiteral("SELECT * FROM \"%1\" LIMIT 1").arg(view)), qPrintable(view));
    if (view == QLatin1String("v_warehouse"))
        QCOMPARE(actual.first(), QStringLiteral("Code"));  // a double click hands it on
}

void tst_Schema::seedRows()
{
    // The setting_system row with sys_auth 'P' is the row that init seeds.
    auto q =
        QueryRows(QStringLiteral("SELECT sys_date, sys_lock, sys_inventory, sys_def_tax, "
                                 "sys_ver FROM setting_system WHERE sys_auth='P'"));
    QVERIFY(q && q->next());
    // init stores the current date as sys_date, and the program version text as sys_ver.
    QCOMPARE(q->value(0).toDate(), QDate::currentDate());
    QCOMPARE(q->value(1).toBool(), false);
    QCOMPARE(q->value(2).toInt(), 0);
    QCOMPARE(q->value(3).toInt(), 10);
    QCOMPARE(q->value(4).toString(), ProgramVersionText());

    // Counters 100 to 111 must all be seeded at zero with a non-empty upd_date. string_agg lists
    // them in code order, so a missing, extra or non-zero counter changes the string.
    QCOMPARE(Scalar(QStringLiteral("SELECT string_agg(code::text, ',' ORDER BY code) FROM "
                                   "setting_number WHERE seq_number = 0 AND upd_date <> ''"))
                 .toString(),
             QStringLiteral("100,101,102,103,104,105,106,107,108,109,110,111"));

    // Today and the whole of next year lie in the calendar.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM setting_calendar WHERE current_date "
                                   "BETWEEN startdate AND enddate"))
                 .toInt(),
             1);
    // 20 December of next year is checked, so the seeded calendar must reach almost to the end of
    // next year, not just into its first weeks.
    const QDate nextYearEnd(QDate::currentDate().year() + 1, 12, 20);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM setting_calendar WHERE ? BETWEEN "
                                   "startdate AND enddate"),
                    {nextYearEnd})
                 .toInt(),
             1);

    q =
        QueryRows(QStringLiteral("SELECT uid_name, uid_pass, uid_super, uid_privileges FROM "
                                 "mst_user_id WHERE uid_code='BOSS'"));
    QVERIFY(q && q->next());
    QCOMPARE(q->value(0).toString(), QStringLiteral("Depot Boss"));
    // uid_pass holds a hash. VerifyPassword checks it against the password given on stdin, quote
    // included.
    QVERIFY(VerifyPassword(q->value(1).toString(), QStringLiteral("S3cret'pw")));
    // The admin created by init is a super user whose privilege string is empty.
    QVERIFY(q->value(2).toBool());
    QCOMPARE(q->value(3).toString(), QString());

    SchemaStatus status;
    // The recorded schema version must be the newest one this program knows.
    QVERIFY(ReadSchemaStatus(&status));
    QCOMPARE(status.version, LatestSchemaVersion());
}

void tst_Schema::initRefusesNonEmptyDatabase()
{
    TempAppHome home;
    const CtlRun again = RunTovakctl(QStringList{QStringLiteral("db"), QStringLiteral("init"),
                                                 QStringLiteral("--admin"), QStringLiteral("X")} +
                                         ConnectionArgs(m_db->params()),
                                     "pw\n");
    // Exit code 3 with the tool's prefix and "not empty" is the refusal for a database that
    // already holds data.
    QCOMPARE(again.exitCode, 3);
    QVERIFY2(again.err.startsWith(QStringLiteral("tovakctl: ")) &&
                 again.err.contains(QStringLiteral("not empty")),
             qPrintable(again.err));
    // Only the admin from initTestCase is present, so the refused init added no user.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_user_id")).toInt(), 1);
}

void tst_Schema::newerSchemaRefused()
{
    TestDatabase db;
    TempAppHome home;
    // A migration record far past the latest version makes the database newer than this program.
    QVERIFY(AdminExec(QStringLiteral("INSERT INTO schema_migrations (version, name) VALUES "
                                     "(9999, '9999_future.sql')"),
                      db.name()));
    const QStringList conn = ConnectionArgs(db.params());
    const CtlRun up =
        RunTovakctl(QStringList{QStringLiteral("db"), QStringLiteral("upgrade")} + conn);
    // Both upgrade and init stop with exit code 1 and an error saying the database is newer.
    QCOMPARE(up.exitCode, 1);
    QVERIFY2(up.err.contains(QStringLiteral("newer")), qPrintable(up.err));
    const CtlRun init = RunTovakctl(QStringList{QStringLiteral("db"), QStringLiteral("init"),
                                                QStringLiteral("--admin"), QStringLiteral("X")} +
                                        conn,
                                    "pw\n");
    QCOMPARE(init.exitCode, 1);
    QVERIFY2(init.err.contains(QStringLiteral("newer")), qPrintable(init.err));
}

void tst_Schema::upgradeRecordsProgramVersion()
{
    TestDatabase db;
    QVERIFY(db.connect());
    // Sets an old version text. After UpgradeDatabase succeeds, sys_ver must be this program's
    // version and the message must call the schema current.
    QVERIFY(RunSQL(QStringLiteral("UPDATE setting_system SET sys_ver = 'TOVAK_001'")).ok);
    const Outcome o = UpgradeDatabase();
    QVERIFY2(o.ok, qPrintable(o.message));
    QVERIFY(o.message.contains(QStringLiteral("current")));
    QCOMPARE(Scalar(QStringLiteral("SELECT sys_ver FROM setting_system")).toString(),
             ProgramVersionText());
}

void tst_Schema::upgradeRefusesHalfSetUpDatabase_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty version table") << "DELETE FROM schema_migrations"
                                         << "version table of this database is empty";
    QTest::newRow("no system row") << "DELETE FROM setting_system"
                                   << "no system settings row";
}

void tst_Schema::upgradeRefusesHalfSetUpDatabase()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    TestDatabase db;
    TempAppHome home;
    // The damage is applied through AdminExec to this test's own database, not to the shared one.
    QVERIFY(AdminExec(damage, db.name()));
    const CtlRun up = RunTovakctl(QStringList{QStringLiteral("db"), QStringLiteral("upgrade")} +
                                  ConnectionArgs(db.params()));
    QCOMPARE(up.exitCode, 1);
    // Exit code 1 with the cause and "Nothing was changed". No "current" on stdout shows the
    // upgrade never went on to report success.
    QVERIFY2(up.err.contains(said) && up.err.contains(QStringLiteral("Nothing was changed")),
             qPrintable(up.err));
    QVERIFY(!up.out.contains(QStringLiteral("current")));
}

void tst_Schema::upgradeHashesOldPasswords()
{
    TestDatabase db;
    TempAppHome home;
    QVERIFY(db.connect());
    // A password stored in the old scrambled form, produced by ScrambleText with the default pass
    // phrase.
    const QString scrambled =
        QString::fromLatin1(ScrambleText("OLD'PW", QByteArray(kDefaultPassPhrase)));
    // NONE1 has an empty password, to check that the upgrade doesn't turn an empty password into a
    // hash.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_user_id (uid_code, uid_name, uid_pass, "
                                  "uid_super) VALUES ('OLD1', 'x', ?, false), "
                                  "('NONE1', 'y', '', false)"),
                   {scrambled})
                .ok);
    const CtlRun up = RunTovakctl(QStringList{QStringLiteral("db"), QStringLiteral("upgrade")} +
                                  ConnectionArgs(db.params()));
    QVERIFY2(up.exitCode == 0, qPrintable(up.err));
    // The count is 1: only OLD1 is converted, and the empty NONE1 isn't counted.
    QVERIFY2(up.out.contains(QStringLiteral("1 old scrambled")), qPrintable(up.out));
    const QString stored =
        Scalar(QStringLiteral("SELECT uid_pass FROM mst_user_id WHERE uid_code='OLD1'")).toString();
    // After the upgrade the stored value verifies as a hash of the original password, quote
    // included.
    QVERIFY(VerifyPassword(stored, QStringLiteral("OLD'PW")));
    // An account without a password keeps none.
    QCOMPARE(Scalar(QStringLiteral("SELECT uid_pass FROM mst_user_id WHERE uid_code='NONE1'"))
                 .toString(),
             QString());
}

void tst_Schema::upgradeRefusesOpnameLinesTwice()
{
    // A database from before opname lines were numbered once, holding one line twice.
    TestDatabase db;
    QVERIFY(db.connect());
    // Takes the database back to before version 7: it drops four indexes on AA02c and AA02d, adds
    // the AA02d_doc index and deletes the migration records from version 7 on, so UpgradeDatabase
    // applies them again. It then inserts lines P2 and P3 with the same trn_seq 2 in one document.
    QVERIFY(
        RunScript(QStringLiteral(
                      "DROP INDEX \"AA02c_ori_prd\"; DROP INDEX \"AA02c_wh_period\"; DROP "
                      "INDEX \"AA02d_line\"; DROP INDEX "
                      "\"AA02d_date\"; CREATE INDEX \"AA02d_doc\" ON \"AA02d\" (trn_no, "
                      "trn_wh_code); DELETE FROM schema_migrations WHERE version >= 7; "
                      "INSERT INTO \"AA02d\" (trn_wh_code, trn_no, trn_prd_code, trn_seq) VALUES "
                      "('GD01', 'SOP/D01/26/0000004', 'P1', 1), ('GD01', 'SOP/D01/26/0000004', "
                      "'P2', 2), ('GD01', 'SOP/D01/26/0000004', 'P3', 2)"))
            .ok);
    const Outcome refused = UpgradeDatabase();
    QVERIFY(!refused);
    // The refusal names the document and the repeated line number, so the line can be found and
    // renumbered.
    QVERIFY2(refused.message.contains(QStringLiteral("SOP/D01/26/0000004 line 2")),
             qPrintable(refused.message));
    // Given a number of its own, the line lets the upgrade through.
    QVERIFY(
        RunSQL(QStringLiteral("UPDATE \"AA02d\" SET trn_seq = 3 WHERE trn_prd_code = 'P3'")).ok);
    const Outcome upgraded = UpgradeDatabase();
    QVERIFY2(upgraded, qPrintable(upgraded.message));
    QVERIFY(!RunSQL(QStringLiteral("INSERT INTO \"AA02d\" (trn_wh_code, trn_no, trn_prd_code, "
                                   "trn_seq) VALUES ('GD01', 'SOP/D01/26/0000004', 'P4', 3)"))
                 .ok);
}

void tst_Schema::twoInitsAtOnce()
{
    TestDatabase db(TestDatabase::Empty);
    TempAppHome home;
    const QStringList args = QStringList{QStringLiteral("db"), QStringLiteral("init"),
                                         QStringLiteral("--admin"), QStringLiteral("BOSS")} +
                             ConnectionArgs(db.params());
    // Two real processes are started one right after the other. Each gets the password on stdin
    // and then has its write channel closed, so the tool reaches end of input.
    QProcess first;
    QProcess second;
    for (QProcess* p : {&first, &second}) {
        p->start(QStringLiteral(TOVAKCTL_PATH), args);
        p->write("pw\n");
        p->closeWriteChannel();
    }
    // Waits up to two minutes for each process.
    QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
    QList<int> codes{first.exitCode(), second.exitCode()};
    // The list is sorted because which process wins isn't fixed. Exactly one must succeed and the
    // other must refuse with exit code 3.
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes, (QList<int>{0, 3}));
    const QString loser =
        QString::fromLocal8Bit((first.exitCode() == 3 ? first : second).readAllStandardError());
    // The loser either noticed the other init running or found the database already filled, and
    // its error must not mention "duplicate".
    QVERIFY2(loser.contains(QStringLiteral("at the same time")) ||
                 loser.contains(QStringLiteral("not empty")),
             qPrintable(loser));
    QVERIFY(!loser.contains(QStringLiteral("duplicate")));
}

void tst_Schema::calendarWeeks_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("weeks");
    // 2026 has 53 ISO weeks, while 2025 and 2027 have 52, so each scheme is run in both kinds of
    // year.
    QTest::newRow("445 in a 53-week year") << int(CalendarScheme::FourFourFive) << 2026 << 53;
    QTest::newRow("445 in a 52-week year") << int(CalendarScheme::FourFourFive) << 2027 << 52;
    QTest::newRow("iso in a 53-week year") << int(CalendarScheme::Iso) << 2026 << 53;
    QTest::newRow("iso in a 52-week year") << int(CalendarScheme::Iso) << 2025 << 52;
}

void tst_Schema::calendarWeeks()
{
    QFETCH(int, scheme);
    QFETCH(int, year);
    QFETCH(int, weeks);
    const auto s = static_cast<CalendarScheme>(scheme);
    const QList<CalendarWeek> all = GenerateCalendar(year, 1, s);
    QCOMPARE(all.size(), weeks);
    QMap<int, int> weeksPerMonth;
    int closings = 0;
    for (int i = 0; i < all.size(); ++i) {
        const CalendarWeek& w = all[i];
        // Every week runs Monday to Sunday, and its index plus one must be its ISO week number
        // within the requested ISO year. The list therefore starts at ISO week 1, not at 1
        // January.
        QCOMPARE(w.startDate.dayOfWeek(), 1);
        QCOMPARE(w.endDate, w.startDate.addDays(6));
        int isoYear = 0;
        QCOMPARE(w.startDate.weekNumber(&isoYear), i + 1);
        QCOMPARE(isoYear, year);
        QCOMPARE(w.internationalWeek, i + 1);
        QCOMPARE(w.localPeriodYear, year);
        ++weeksPerMonth[w.localPeriodMonth];
        // localPeriodWeek counts from 1 within each month. weeksPerMonth holds the running count,
        // so the third week of a month must carry 3.
        QCOMPARE(w.localPeriodWeek, weeksPerMonth[w.localPeriodMonth]);
        // closingReport is set on the last week of each month and on no other week. The year's
        // final week also counts as a month end.
        const bool lastOfMonth =
            i + 1 == all.size() || all[i + 1].localPeriodMonth != w.localPeriodMonth;
        QCOMPARE(w.closingReport, lastOfMonth);
        closings += w.closingReport ? 1 : 0;
        if (s == CalendarScheme::Iso)
            QCOMPARE(w.localPeriodMonth, w.startDate.addDays(3).month());
    }
    QCOMPARE(closings, 12);
    QCOMPARE(weeksPerMonth.size(), 12);
    if (s == CalendarScheme::FourFourFive) {
        // Under 4-4-5, months 3, 6 and 9 get five weeks and the other eight get four, which is 47
        // weeks for January to November. December then takes the rest: 52 − 47 = 5, or 6 in a
        // 53-week year.
        for (int m = 1; m <= 11; ++m)
            QCOMPARE(weeksPerMonth[m], m % 3 == 0 ? 5 : 4);
        QCOMPARE(weeksPerMonth[12], weeks == 53 ? 6 : 5);
    }
}

void tst_Schema::calendarCommand()
{
    TempAppHome home;
    // Generates 2030 and 2031 with the ISO scheme into the shared database. Both years have 52 ISO
    // weeks.
    const CtlRun r = RunTovakctl(QStringList{QStringLiteral("calendar"), QStringLiteral("generate"),
                                             QStringLiteral("--from"), QStringLiteral("2030"),
                                             QStringLiteral("--years"), QStringLiteral("2"),
                                             QStringLiteral("--scheme"), QStringLiteral("iso")} +
                                 ConnectionArgs(m_db->params()));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM setting_calendar WHERE "
                                   "localperiodyear IN (2030, 2031)"))
                 .toInt(),
             52 + 52);
    // 1 January 2030 is a Tuesday of the week that starts on 31 December 2029.
    QCOMPARE(Scalar(QStringLiteral("SELECT localperiodmonth FROM setting_calendar WHERE "
                                   "startdate = DATE '2029-12-31'"))
                 .toInt(),
             1);
    // Years with weeks are not rewritten by chance: past periods would move.
    const QStringList again = QStringList{QStringLiteral("calendar"), QStringLiteral("generate"),
                                          QStringLiteral("--from"),   QStringLiteral("2031"),
                                          QStringLiteral("--years"),  QStringLiteral("1")} +
                              ConnectionArgs(m_db->params());
    // Without --replace the tool refuses years that already have weeks, with exit code 3 and the
    // year named. The week checked below keeps its ISO month.
    const CtlRun refused = RunTovakctl(again);
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.err.contains(QStringLiteral("2031")), qPrintable(refused.err));
    const QString week5 = QStringLiteral(
        "SELECT localperiodmonth FROM setting_calendar WHERE startdate = DATE '2031-01-27'");
    QCOMPARE(Scalar(week5).toInt(), 1);  // iso: the month of its Thursday
    // This run gives no --scheme and moves week 5 into the second month, as 4-4-5 numbering does.
    QCOMPARE(RunTovakctl(again + QStringList{QStringLiteral("--replace")}).exitCode, 0);
    QCOMPARE(Scalar(week5).toInt(), 2);  // 445: weeks 5 to 8 are the second month
    // A year that isn't a number is rejected with exit code 2, even though no connection options
    // are given.
    const CtlRun bad = RunTovakctl({QStringLiteral("calendar"), QStringLiteral("generate"),
                                    QStringLiteral("--from"), QStringLiteral("20x0"),
                                    QStringLiteral("--years"), QStringLiteral("2")});
    QCOMPARE(bad.exitCode, 2);
}

void tst_Schema::demoData()
{
    TestDatabase db;
    QVERIFY(db.connect());
    const Outcome o = LoadDemoData();
    QVERIFY2(o.ok, qPrintable(o.message));
    // Demo data gives 200 products and exactly one default company, one company with
    // company_status set, one default warehouse and one default remark.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_product")).toInt(), 200);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT count(*) FROM mst_company WHERE company_default")).toInt(),
        1);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT count(*) FROM mst_company WHERE company_status")).toInt(), 1);
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_warehouse WHERE wh_default")).toInt(),
             1);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT count(*) FROM mst_warehouse WHERE NOT wh_tipe AND wh_stio"))
            .toInt(),
        1);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT count(*) FROM mst_remarks WHERE remarks_default")).toInt(),
        1);
    // At least 20 customers resolve through the whole region chain in v_cust_reg.
    QVERIFY(Scalar(QStringLiteral("SELECT count(*) FROM v_cust_reg WHERE rgc_name IS NOT NULL"))
                .toInt() >= 20);
    // Every product has three packages and contents; the openings match the balances.
    QCOMPARE(Scalar(QStringLiteral("SELECT count(*) FROM mst_product WHERE prd_pack1 IS NULL OR "
                                   "prd_pack2 IS NULL OR prd_pack3 IS NULL OR prd_ctn1 <= 0 OR "
                                   "prd_ctn2 <= 0"))
                 .toInt(),
             0);
    // There are more balance rows in AA01a than the 200 products.
    QVERIFY(Scalar(QStringLiteral("SELECT count(*) FROM \"AA01a\"")).toInt() > 200);
    // The full join counts rows that have no matching warehouse and product in the other table, or
    // a different quantity. Zero means AA01a and AA03a agree row for row.
    QCOMPARE(Scalar(QStringLiteral(
                        "SELECT count(*) FROM \"AA01a\" b FULL JOIN \"AA03a\" o ON o.bal_wh_code = "
                        "b.bal_wh_code AND o.bal_prd_code = b.bal_prd_code WHERE o.bal_qty IS "
                        "DISTINCT FROM b.bal_qty"))
                 .toInt(),
             0);
    // A second load is refused rather than doubling the depot.
    QVERIFY(!LoadDemoData().ok);
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
