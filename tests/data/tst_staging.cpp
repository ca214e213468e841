/*
 * Exercises the staging layer against a live test database. StagedRecord collects field values for
 * a TableLayout. BuildInsert and BuildUpdate turn it into a Statement of SQL text with positional
 * values, and SaveStaged picks insert or update by the key value and runs it, optionally after
 * extra statements. The session's user code and ComputerName() supply the audit values that
 * stampInsert and stampUpdate add. All slots share one database, so rows written by one slot stay
 * for the next; each case uses its own key code (G1 to G4).
 */
#include <QtTest>

#include "data/database.h"
#include "data/staging.h"
#include "data/worktables.h"
#include "shared/session.h"
#include "support/recordingmessages.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// A layout with every kind of field the builders treat differently.
const TableLayout& taxLayout()
{
    // Built once on first use and kept for the process. Its four own fields are text with widths
    // and a date. The fields appended from auditFields are the ins_ and upd_ columns that the
    // expected SQL lists after them.
    static const TableLayout layout{
        QStringLiteral("mst_principal_tax"),
        QList<FieldDef>{{QStringLiteral("princ_tax_code"), FieldType::Text, 20},
                        {QStringLiteral("princ_tax_number"), FieldType::Text, 30},
                        {QStringLiteral("princ_tax_date"), FieldType::Date, 0},
                        {QStringLiteral("princ_tax_name"), FieldType::Text, 60}} +
            TableLayout::auditFields()};
    return layout;
}

const TableLayout& groupLayout()
{
    // Unlike taxLayout it holds a Bool field, pgr_status, which unsetNumberOrBooleanIsRefused
    // leaves unset to provoke a refusal.
    static const TableLayout layout{
        QStringLiteral("mst_product_group"),
        QList<FieldDef>{{QStringLiteral("pgr_code"), FieldType::Text, 20},
                        {QStringLiteral("pgr_name"), FieldType::Text, 60},
                        {QStringLiteral("pgr_desc"), FieldType::Text, 60},
                        {QStringLiteral("pgr_status"), FieldType::Bool, 0}} +
            TableLayout::auditFields()};
    return layout;
}

// Runs a parameterised query and returns the first row's columns in order. The result is empty
// when the query fails or finds no row, so callers use an empty list to assert that a row is
// absent.
QVariantList row(const QString& sql, const QVariantList& values)
{
    QVariantList out;
    auto rs = QueryRows(sql, values);
    if (rs && rs->next())
        for (int i = 0; i < rs->columnCount(); ++i)
            out << rs->value(i);
    return out;
}

}  // namespace

// Each private slot is one QtTest case, run in declaration order between initTestCase and
// cleanupTestCase.
class tst_Staging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void insertLeavesOutUpdateColumns();
    void updateLeavesOutInsertColumns();
    void unsetNumberOrBooleanIsRefused();
    void saveNewThenExisting();
    void failedSaveRollsBack();
    void tempNamesAndReportTable();

private:
    // Owns the database connection for the whole run: created in initTestCase and deleted in
    // cleanupTestCase.
    TestDatabase* m_db = nullptr;
};

void tst_Staging::initTestCase()
{
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // The user code the audit stamps read; the first two cases expect CLERK, and
    // saveNewThenExisting later switches it.
    session().gUserCode = QStringLiteral("CLERK");
}

void tst_Staging::cleanupTestCase()
{
    delete m_db;
}

void tst_Staging::insertLeavesOutUpdateColumns()
{
    StagedRecord r(taxLayout());
    r.set(QStringLiteral("princ_tax_code"), QStringLiteral("T1"));
    r.set(QStringLiteral("princ_tax_date"), QDateTime(QDate(2026, 3, 4), QTime(17, 45)));
    // Stamping before BuildInsert is what adds ins_user, ins_date and ins_comp to the column list.
    r.stampInsert();
    Statement s;
    QVERIFY(BuildInsert(r, QStringLiteral("mst_principal_tax"), &s));
    QCOMPARE(s.sql, QStringLiteral("INSERT INTO mst_principal_tax(princ_tax_code,princ_tax_number,"
                                   "princ_tax_date,princ_tax_name,ins_user,ins_date,ins_comp) "
                                   "VALUES (?,?,?,?,?,now(),?)"));
    // Six values for six placeholders: the four fields, then ins_user and ins_comp. ins_date is
    // written as now() in the SQL and has no value, so index 4 is the user and index 5 the
    // computer.
    QCOMPARE(s.values.size(), 6);
    QCOMPARE(s.values[0].toString(), QStringLiteral("T1"));
    // Unset text is bound as an empty string rather than NULL, which the next check confirms.
    QCOMPARE(s.values[1].toString(), QString(QLatin1String("")));  // unset text: ''
    QVERIFY(!s.values[1].isNull());
    // A date field set from a QDateTime is bound as a QDate, so the time of day is dropped.
    QCOMPARE(s.values[2].toDate(), QDate(2026, 3, 4));  // no time of day
    QCOMPARE(s.values[2].typeId(), QMetaType::QDate);
    QCOMPARE(s.values[4].toString(), QStringLiteral("CLERK"));
    QCOMPARE(s.values[5].toString(), ComputerName());

    StagedRecord noDate(taxLayout());
    noDate.set(QStringLiteral("princ_tax_code"), QStringLiteral("T2"));
    noDate.stampInsert();
    QVERIFY(BuildInsert(noDate, QStringLiteral("mst_principal_tax"), &s));
    QVERIFY(s.values[2].isNull());  // an unset date is NULL
}

void tst_Staging::updateLeavesOutInsertColumns()
{
    StagedRecord r(groupLayout());
    r.set(QStringLiteral("pgr_code"), QStringLiteral("G1"));
    r.set(QStringLiteral("pgr_name"), QStringLiteral("NAME"));
    r.set(QStringLiteral("pgr_status"), true);
    r.stampUpdate();
    Statement s;
    // The WHERE text is appended after "WHERE " as given, hence the two spaces in the expected
    // SQL. Its values follow the field and audit values.
    QVERIFY(BuildUpdate(r, QStringLiteral("mst_product_group"), QStringLiteral(" pgr_code = ?"),
                        {QStringLiteral("G1")}, &s));
    QCOMPARE(s.sql, QStringLiteral("UPDATE mst_product_group SET pgr_code=?,pgr_name=?,"
                                   "pgr_desc=?,pgr_status=?,upd_user=?,upd_date=now(),"
                                   "upd_comp=? WHERE  pgr_code = ?"));
    // Seven values: the four fields (unset pgr_desc becomes ''), upd_user, upd_comp, then the
    // WHERE value G1.
    QCOMPARE(s.values,
             (QVariantList{QStringLiteral("G1"), QStringLiteral("NAME"), QString(""), true,
                           QStringLiteral("CLERK"), ComputerName(), QStringLiteral("G1")}));
}

void tst_Staging::unsetNumberOrBooleanIsRefused()
{
    StagedRecord r(groupLayout());
    r.set(QStringLiteral("pgr_code"), QStringLiteral("G2"));
    Statement s;
    // Only pgr_code is set, so the unset Bool pgr_status makes the build refuse, and the message
    // must name that field.
    const Outcome insert = BuildInsert(r, QStringLiteral("mst_product_group"), &s);
    QVERIFY(!insert.ok);
    QVERIFY2(insert.message.contains(QStringLiteral("pgr_status")), qPrintable(insert.message));
    QVERIFY(!BuildUpdate(r, QStringLiteral("mst_product_group"), QStringLiteral("pgr_code=?"),
                         {QStringLiteral("G2")}, &s));

    // SaveStaged meets the same refusal, and the SELECT below shows that no G2 row was written.
    const Outcome saved = SaveStaged(r, QStringLiteral("pgr_code"), QStringLiteral("G2"));
    QVERIFY(!saved && saved.message.contains(QStringLiteral("pgr_status")));
    QVERIFY(
        row(QStringLiteral("SELECT 1 FROM mst_product_group WHERE pgr_code='G2'"), {}).isEmpty());
}

void tst_Staging::saveNewThenExisting()
{
    // The quote and backslash in the name check that the value comes back exactly as saved.
    const QString name = QStringLiteral("O'NEIL \\ SONS");
    StagedRecord r(groupLayout());
    r.set(QStringLiteral("pgr_code"), QStringLiteral("G3"));
    r.set(QStringLiteral("pgr_name"), name);
    r.set(QStringLiteral("pgr_status"), false);
    session().gUserCode = QStringLiteral("MAKER");
    // No G3 row exists yet, so this save inserts: the ins_ columns take MAKER and the upd_ columns
    // stay NULL.
    QVERIFY(SaveStaged(r, QStringLiteral("pgr_code"), QStringLiteral("G3")));
    const QString read = QStringLiteral(
        "SELECT pgr_name, ins_user, ins_date, ins_comp, upd_user, upd_date, upd_comp, "
        "pgr_status FROM mst_product_group WHERE pgr_code = ?");
    const QVariantList created = row(read, {QStringLiteral("G3")});
    QCOMPARE(created.value(0).toString(), name);
    QCOMPARE(created.value(1).toString(), QStringLiteral("MAKER"));
    QVERIFY(!created.value(2).isNull());
    QVERIFY(created.value(4).isNull() && created.value(5).isNull() && created.value(6).isNull());

    // Moves ins_date back one day, so the second save's untouched insert time can be told apart
    // from a fresh now().
    AdminExec(QStringLiteral("UPDATE mst_product_group SET ins_date = ins_date - interval '1 day'"),
              m_db->name());
    const QVariantList before = row(read, {QStringLiteral("G3")});
    StagedRecord again(groupLayout());
    again.set(QStringLiteral("pgr_code"), QStringLiteral("G3"));
    again.set(QStringLiteral("pgr_name"), QStringLiteral("RENAMED"));
    again.set(QStringLiteral("pgr_status"), true);
    session().gUserCode = QStringLiteral("EDITOR");
    // G3 now exists, so the save updates. The ins_ columns keep the creator's values, while the
    // upd_ columns get EDITOR, a time and the computer name.
    QVERIFY(SaveStaged(again, QStringLiteral("pgr_code"), QStringLiteral("G3")));
    const QVariantList edited = row(read, {QStringLiteral("G3")});
    QCOMPARE(edited.value(0).toString(), QStringLiteral("RENAMED"));
    QCOMPARE(edited.value(1), before.value(1));  // creator, time and computer survive
    QCOMPARE(edited.value(2), before.value(2));
    QCOMPARE(edited.value(3), before.value(3));
    QCOMPARE(edited.value(4).toString(), QStringLiteral("EDITOR"));
    QVERIFY(edited.value(5).toDateTime().isValid());
    QCOMPARE(edited.value(6).toString(), ComputerName());
    QCOMPARE(edited.value(7).toBool(), true);
}

void tst_Staging::failedSaveRollsBack()
{
    RecordingMessages msgs;
    StagedRecord r(groupLayout());
    r.set(QStringLiteral("pgr_code"), QStringLiteral("G4"));
    r.set(QStringLiteral("pgr_name"), QString(61, QLatin1Char('N')));  // wider than the column
    r.set(QStringLiteral("pgr_status"), false);
    // An extra statement handed to SaveStaged ahead of the record's own; its row has to vanish
    // when the record's write fails.
    const Statement first{QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('BEFORE')"),
                          {}};
    const Outcome saved = SaveStaged(r, QStringLiteral("pgr_code"), QStringLiteral("G4"), {first});
    // This is a database error, not a refusal: refused is false, a message is returned, and
    // RecordingMessages records nothing.
    QVERIFY(!saved && !saved.refused && !saved.message.isEmpty());
    QVERIFY(msgs.all.isEmpty());
    // The BEFORE row is absent, so the extra statement was undone together with the failed write.
    QVERIFY(
        row(QStringLiteral("SELECT 1 FROM mst_package WHERE pack_code='BEFORE'"), {}).isEmpty());
}

void tst_Staging::tempNamesAndReportTable()
{
    // MakeTempName gives a double-quoted name made of the prefix, an underscore and a number.
    const QString a = MakeTempName(QStringLiteral("sop"));
    const QString b = MakeTempName(QStringLiteral("sop"));
    QVERIFY(a.startsWith(QStringLiteral("\"sop_")) && a.endsWith(QLatin1Char('"')));
    // mid(5) skips the opening quote, "sop" and "_", and chopped(1) drops the closing quote. Two
    // calls in a row must give consecutive numbers, e.g. "sop_41" then "sop_42".
    QCOMPARE(b.mid(5).chopped(1).toInt(), a.mid(5).chopped(1).toInt() + 1);

    // PCS gives the report's source query at least one row to stage.
    QVERIFY(RunSQL(QStringLiteral("INSERT INTO mst_package (pack_code) VALUES ('PCS')")).ok);
    // The company name and address hold single quotes, which must reach the staged table
    // unchanged.
    QVERIFY(
        RunSQL(QStringLiteral("INSERT INTO mst_company (company_code, company_id, company_default, "
                              "company_name, company_addr1) VALUES ('C1', 'D01', true, ?, ?)"),
               {QStringLiteral("PT O'DEPO"), QStringLiteral("JL. 'A' 1")})
            .ok);
    // Fills table b from the query with its bound value. The check below expects the period text
    // and the name and address of the company row inserted above in the dt_periode, company and
    // depo columns.
    QVERIFY(StageReportTable(b,
                             {QStringLiteral("SELECT pack_code FROM mst_package WHERE "
                                             "pack_code <> ?"),
                              {QStringLiteral("NONE")}},
                             QStringLiteral("01/12/2026 - 13/12/2026")));
    const QVariantList staged = row(
        QStringLiteral("SELECT dt_periode, company, depo FROM ") + b + QStringLiteral(" LIMIT 1"),
        {});
    QCOMPARE(staged, (QVariantList{QStringLiteral("01/12/2026 - 13/12/2026"),
                                   QStringLiteral("PT O'DEPO"), QStringLiteral("JL. 'A' 1")}));

    // Typed text after an E'' string stays a value: it cannot reach the account hashes.
    const QString probe = MakeTempName(QStringLiteral("probe"));
    // The bound value is compared as plain text with pack_code, so no row matches and the staged
    // table stays empty.
    QVERIFY(StageReportTable(probe,
                             {QStringLiteral("SELECT pack_code FROM mst_package WHERE "
                                             "pack_code <> E'\\'' AND pack_code = ?"),
                              {QStringLiteral("' UNION SELECT uid_pass FROM mst_user_id --")}},
                             QString()));
    QCOMPARE(row(QStringLiteral("SELECT count(*) FROM ") + probe, {}).value(0).toLongLong(), 0);

    // ProductImportTableText builds SQL for a table under a fresh temp name, and running that SQL
    // must succeed.
    QVERIFY(RunSQL(ProductImportTableText(MakeTempName(QStringLiteral("temp_master")))).ok);
}

// Runs the slots without a GUI application; the moc include provides the Q_OBJECT code for a class
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Staging)
#include "tst_staging.moc"
