// The screens at the sizes of depot desktops: nothing the user must read is cut off at
// 1024x768 or 1366x768. With TOVAK_SCREENSHOT_DIR set, each screen is also saved as a PNG.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "app/startup.h"
#include "app/ui/mdimain.h"
#include "app/ui/ribbon.h"
#include "data/system.h"
#include "data/whcon.h"
#include "inventory/ui/frmentrydate.h"
#include "inventory/ui/frmentrysop.h"
#include "inventory/ui/frmentrystock.h"
#include "inventory/ui/frminvshowstaged.h"
#include "inventory/ui/frmsystem.h"
#include "inventory/ui/frmviewsop.h"
#include "maintenance/ui/frmbackup.h"
#include "maintenance/ui/frmcombine.h"
#include "masters/ui/frmimportmaster.h"
#include "masters/ui/frmmstcompany.h"
#include "masters/ui/frmmstcustreg.h"
#include "masters/ui/frmmstprincipal.h"
#include "masters/ui/frmmstproduk.h"
#include "masters/ui/frmmstwarehouse.h"
#include "masters/ui/frmuidauth.h"
#include "masters/ui/frmwebbrowser.h"
#include "masters/ui/masterlistscreen.h"
#include "masters/ui/simplescreens.h"
#include "masters/useraccount.h"
#include "output/ui/frmrpt.h"
#include "reports/ui/frmviewendingwh.h"
#include "reports/ui/frmviewmutation.h"
#include "reports/ui/frmviewserverlog.h"
#include "reports/ui/frmviewstockcard.h"
#include "shared/paths.h"
#include "shared/session.h"
#include "shared/ui/edittoolbar.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"
#include "updater/frmupdate.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Texts shown shorter than they are (buttons and labels narrower than their text needs), grids
// that keep Tab or hide their figures, buttons without a key.
QStringList clippedTexts(QWidget* root)
{
    // Collects one line per problem found under root; an empty list means the screen passes, and
    // each line names the widget so a failure says where to look.
    QStringList out;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // A button is cut when its width is below its size hint; only buttons visible within root
        // and with text count, so hidden pages and icon-only buttons are skipped. A button 80 wide
        // with a hint of 96 is reported as name "text" 80<96.
        if (b->isVisibleTo(root) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            out << QStringLiteral("%1 \"%2\" %3<%4")
                       .arg(b->objectName(), b->text())
                       .arg(b->width())
                       .arg(b->sizeHint().width());
    }
    for (QLabel* l : root->findChildren<QLabel*>()) {
        // Word-wrapped labels can fold their text onto more lines, and labels with the decorative
        // property are exempt, so neither is measured.
        if (!l->isVisibleTo(root) || l->text().isEmpty() || l->wordWrap() ||
            l->property("decorative").toBool())
            continue;
        // Labels are held to their minimum size hint rather than the size hint, so a label may be
        // narrower than it prefers as long as its text still fits.
        if (l->width() < l->minimumSizeHint().width())
            out << QStringLiteral("%1 \"%2\" %3<%4")
                       .arg(l->objectName(), l->text())
                       .arg(l->width())
                       .arg(l->minimumSizeHint().width());
    }
    // The keyboard: a grid is one Tab stop, and a button that takes the focus has a key.
    for (QAbstractItemView* v : root->findChildren<QAbstractItemView*>()) {
        if (!v->isVisibleTo(root))
            continue;
        // A view with Tab key navigation keeps Tab inside its cells, so the keyboard could not
        // move on to the next control.
        if (v->tabKeyNavigation())
            out << QStringLiteral("%1: Tab stays in the grid").arg(v->objectName());
        // The quantities (and what names their row) show without scrolling.
        static const QStringList quantities{
            QStringLiteral("Qty"),     QStringLiteral("IN"),        QStringLiteral("OUT"),
            QStringLiteral("Begin"),   QStringLiteral("In"),        QStringLiteral("Out"),
            QStringLiteral("Ending"),  QStringLiteral("Qty Fisik"), QStringLiteral("Qty WHS"),
            QStringLiteral("Variant"), QStringLiteral("Status"),    QStringLiteral("Product"),
            QStringLiteral("ID")};
        // Only table views with a model that has rows are checked for columns, since an empty grid
        // shows no figures.
        auto* table = qobject_cast<QTableView*>(v);
        if (!table || !table->model() || table->model()->rowCount() == 0)
            continue;
        QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            // Columns are matched by heading text, so a column whose heading is missing from the
            // list is never checked, and a hidden column is never reported.
            const QString heading = table->model()->headerData(c, Qt::Horizontal).toString();
            if (table->isColumnHidden(c) || !quantities.contains(heading))
                continue;
            // A column is off the screen when its right edge, position plus size, passes the
            // viewport width: with a viewport 600 wide, a section at 520 of width 100 ends at 620
            // and is reported.
            if (header->sectionPosition(c) + header->sectionSize(c) > table->viewport()->width())
                out << QStringLiteral("%1: \"%2\" is off the screen").arg(v->objectName(), heading);
        }
    }
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        // Only visible push buttons with text that Tab can reach must have a key; a button without
        // tab focus is outside the keyboard path.
        if (!b->isVisibleTo(root) || !(b->focusPolicy() & Qt::TabFocus) || b->text().isEmpty())
            continue;
        // Either an & mnemonic in the text or an explicit shortcut meets the rule.
        if (QKeySequence::mnemonic(b->text()).isEmpty() && b->shortcut().isEmpty())
            out << QStringLiteral("%1 \"%2\" has no key").arg(b->objectName(), b->text());
    }
    return out;
}

// Layouts settle in the event loop: the check waits for them, a real cut (or a control the
// keyboard cannot reach) stays a failure.
#define VERIFY_NOTHING_CUT(widget)                            \
    QTRY_VERIFY2_WITH_TIMEOUT(clippedTexts(widget).isEmpty(), \
                              qPrintable(clippedTexts(widget).join(QStringLiteral("; "))), 3000)

// Saves a grab of the widget as name.png under TOVAK_SCREENSHOT_DIR, creating the folder first;
// without the variable nothing is written and the test only checks, and a failed save is recorded
// as a failure.
void save(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOVAK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

}  // namespace

class tst_Screens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void desktopSizes_data();
    void desktopSizes();

private:
    // Shared by both data rows; each row of desktopSizes builds its own main window and screens.
    TestDatabase* m_db = nullptr;
    TempAppHome* m_home = nullptr;
};

void tst_Screens::initTestCase()
{
    m_home = new TempAppHome;
    m_db = new TestDatabase;
    QVERIFY(m_db->connect());
    // The server setting as a depot's computer has it, port and all.
    gCon().DB_IP_Loc = QStringLiteral("127.0.0.1:54329");
    gCon().DB_Name_Loc = QStringLiteral("tovak");
    // The seed is written while the session names SETUP, not BOSS.
    session().gUserCode = QStringLiteral("SETUP");
    cMasterUID boss;
    boss.Code = QStringLiteral("BOSS");
    boss.Name = QStringLiteral("DEPOT SUPERVISOR");
    boss.Password = QStringLiteral("bosspw");
    boss.Administrator = true;
    // BOSS is the only account and a super user, so the admin-only screens below open for it.
    QVERIFY(boss.Rec_Save());
    // One script seeds every master the screens show, with long names and generated rows (40
    // packages, 30 products) so lists scroll and long texts press on the widths. Stock rows take
    // sys_date from setting_system. The delivery plan has eight lines of 24 * i small units, 24
    // for i = 1 up to 192 for i = 8, and CON0 to CON2 from i % 3. The whole script must report ok.
    QVERIFY(RunScript(
                QStringLiteral(
                    "INSERT INTO mst_company (company_code, company_id, company_default, "
                    "company_status, company_name) VALUES ('DEPO01', 'D01', true, false, "
                    "'PT DISTRIBUSI NUSANTARA'); "
                    "INSERT INTO mst_package (pack_code, pack_name, pack_desc, ins_user, "
                    "ins_date, ins_comp) SELECT 'PK' || i, 'PACKAGE NUMBER ' || i, "
                    "'A PACKAGE OF THE DEMO DEPOT WITH A LONGER DESCRIPTION ' || i, "
                    "'BOSS', now(), 'DEPOT-PC-01' FROM generate_series(1, 40) i; "
                    "INSERT INTO mst_warehouse (wh_code, wh_name, wh_spaces, wh_tipe, "
                    "wh_default, wh_distric) VALUES ('GD01', 'GUDANG UTAMA', 1200, true, true, "
                    "'DEPO01'); "
                    "INSERT INTO mst_principal (princ_code, princ_name, princ_addr1, princ_city, "
                    "princ_term) VALUES ('SUMBER', 'PT SUMBER MAKMUR SEJAHTERA', "
                    "'JL. RAYA INDUSTRI NO. 17', 'SURABAYA', 30); "
                    "INSERT INTO mst_principal_bg (princ_bg_no, princ_bg_bank, princ_bg_amount) "
                    "VALUES ('BG-2026-001', 'BANK NUSANTARA', 250000000); "
                    "INSERT INTO mst_principal_bg_list (pbgl_princ_code, pbgl_princ_bg_no) "
                    "VALUES ('SUMBER', 'BG-2026-001'); "
                    "INSERT INTO mst_product_group (pgr_code, pgr_name, pgr_status) VALUES "
                    "('MNM', 'MINUMAN', false); "
                    "INSERT INTO mst_product_brand (pbr_code, pbr_name) VALUES ('SGR', "
                    "'SEGAR SEKALI'); "
                    "INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, prd_pgr_code, "
                    "prd_pbr_code, prd_buffer, prd_barcode, prd_pack1, prd_pack2, prd_pack3, "
                    "prd_ctn1, prd_ctn2, prd_weight, lock_days) SELECT 'TEH' || i, "
                    "'TEH MELATI BOTOL 350 ML RASA ' || i, 'SUMBER', 'MNM', 'SGR', 1200, "
                    "'89912345' || i, 'PK1', 'PK2', 'PK3', 4, 6, 350, 90 FROM "
                    "generate_series(1, 30) i; "
                    "INSERT INTO mst_regency (rgc_code, rgc_name) VALUES ('R1', 'KOTA SURABAYA'); "
                    "INSERT INTO mst_distric (dc_code, dc_name, dc_rgc_code) VALUES ('D1', "
                    "'GUBENG', 'R1'); "
                    "INSERT INTO mst_sub_distric (sdc_code, sdc_name, sdc_dc_code) VALUES "
                    "('S1', 'AIRLANGGA', 'D1'); "
                    "INSERT INTO mst_zip (zip_code, zip_name, zip_sdc_code) VALUES ('60286', "
                    "'AIRLANGGA', 'S1'); "
                    "INSERT INTO mst_cust_group (cgr_code, cgr_name) VALUES ('RTL', 'RETAIL'); "
                    "INSERT INTO mst_cust_type (ct_code, ct_name) VALUES ('TK', 'TOKO'); "
                    "INSERT INTO mst_cust_tax (ctx_code, ctx_name, ctx_addr1, ctx_city, "
                    "ctx_tax_npwp, ctx_tax_date) VALUES ('TX1', 'CV MAJU JAYA', 'JL. DHARMAWANGSA "
                    "12', 'SURABAYA', '02.111.222.3-605.000', '2024-09-05'); "
                    "INSERT INTO mst_cust_reg (creg_code, creg_name, creg_addr1, creg_zip_code, "
                    "creg_telp, creg_ct_code, creg_cgr_code, creg_contact, creg_tax_code, "
                    "creg_name_rec, creg_addr1_rec, creg_zip_rec_code, creg_latitude, "
                    "creg_longitude) VALUES ('TK0001', 'TOKO MAJU JAYA', 'JL. AIRLANGGA 21', "
                    "'60286', '031-5012345', 'TK', 'RTL', 'BUDI SANTOSO', 'TX1', "
                    "'TOKO MAJU JAYA', 'JL. AIRLANGGA 21', '60286', -7.2653, 112.7579); "
                    "INSERT INTO mst_cust_bank (cb_code, cb_desc, cb_no_acc, cb_creg_code) "
                    "VALUES ('BCA1', 'BANK NUSANTARA', '123-456-789', 'TK0001'); "
                    "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_distric) VALUES "
                    "('GD02', 'GUDANG CADANGAN', true, 'DEPO01'); "
                    "INSERT INTO mst_remarks (remarks_code, remarks_desc, remarks_default) "
                    "VALUES ('GOOD', 'GOOD STOCK', true); "
                    "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_date, "
                    "trn_prd_code, trn_qty, trn_small) SELECT 'GD01', 'OPENING', 'IN', "
                    "sys_date, 'TEH' || i, 960, 960 FROM setting_system, generate_series(1, "
                    "30) i; "
                    "INSERT INTO \"AA01a\" SELECT 'GD01', 'TEH' || i, 960 FROM "
                    "generate_series(1, 30) i; "
                    // A delivery plan of eight products for the truck, waiting.
                    "INSERT INTO mst_warehouse (wh_code, wh_name, wh_tipe, wh_distric) VALUES "
                    "('KD01', 'TRUK BOX 01', false, 'DEPO01'); "
                    "INSERT INTO \"AA02f\" (trn_wh_code, trn_no, trn_date, trn_da_date, "
                    "trn_reff, trn_con, trn_creg_code, trn_prd_code, trn_small) SELECT 'GD01', "
                    "'DOP/DEPO01/0001', sys_date, sys_date + 1, 'RUTE SURABAYA 1', 'CON' || i % 3, "
                    "'TK0001', 'TEH' || i, 24 * i FROM setting_system, generate_series(1, 8) i"))
                .ok);
    // Reloads the system record after the seed so gSystem, and Date_System used below, match the
    // database.
    gSystem().Rec_Get();
}

void tst_Screens::cleanupTestCase()
{
    delete m_db;
    delete m_home;
}

void tst_Screens::desktopSizes_data()
{
    // Two rows, both 768 high and differing in width; the tag of each row ends every screenshot
    // name.
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1366x768") << QSize(1366, 768);
}

void tst_Screens::desktopSizes()
{
    QFETCH(QSize, size);
    // The tag, such as 1024x768, suffixes the names of this row's screenshots.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (!IsConnected())  // closing the main window closes the connection
        QVERIFY(m_db->connect());
    // An empty handler means that anything the window does to end the program leaves the test
    // process running.
    setEndProgramHandler([] {});
    MDI_Main window;
    window.resize(size);
    window.show();
    // The login answer is queued before LoadWindow opens the dialog modally.
    WhenModal([](QWidget* login) {
        login->findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("BOSS"));
        login->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("bosspw"));
        login->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    });
    QVERIFY(window.LoadWindow());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window must keep the requested size once exposed; the ribbon and status bar are checked
    // at that size.
    QCOMPARE(window.size(), size);
    VERIFY_NOTHING_CUT(window.ribbon());
    VERIFY_NOTHING_CUT(window.statusBar());
    save(&window, QStringLiteral("main-window-") + tag);

    // Ends up holding the last list opened, the package list, whose print preview is checked at
    // the end.
    MasterListScreen* list = nullptr;
    for (const auto& [command, name] :
         {std::pair{60104, "product-list-"}, std::pair{60314, "customer-list-"},
          std::pair{60101, "package-list-"}}) {
        // Each command opens its list as the active MDI sub-window, which must be a
        // MasterListScreen.
        window.ExecuteCommand(command);
        QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
        QVERIFY(sub);
        list = qobject_cast<MasterListScreen*>(sub->widget());
        QVERIFY(list);
        VERIFY_NOTHING_CUT(list);
        save(&window, QLatin1String(name) + tag);
    }

    // Each edit screen with a row open: nothing cut, and the whole window on the screen.
    const QList<std::pair<QString, std::function<MasterEditScreen*()>>> editors{
        {QStringLiteral("PK7"),
         [&] { return new frmSimpleMaster(SimpleScreen(SimpleMaster::Package), &window); }},
        {QStringLiteral("DEPO01"), [&] { return new frmMstCompany(&window); }},
        {QStringLiteral("GD01"), [&] { return new frmMstWarehouse(&window); }},
        {QStringLiteral("SUMBER"), [&] { return new frmMstPrincipal(&window); }},
        {QStringLiteral("TEH7"), [&] { return new frmMstProduk(&window); }},
        {QStringLiteral("TK0001"), [&] { return new frmMstCustReg(&window); }},
    };
    // Each editor is built only when reached and owned by unique_ptr, so it is deleted before the
    // next one is made.
    for (const auto& [code, make] : editors) {
        std::unique_ptr<MasterEditScreen> edit(make());
        QVERIFY(showActive(*edit));
        // Typing a code and Return loads that row; the status must then read EDIT, which shows the
        // code was found in the seed.
        QTest::keyClicks(edit->codeBox(), code);
        QTest::keyClick(edit->codeBox(), Qt::Key_Return);
        QCOMPARE(edit->status(), QStringLiteral("EDIT"));
        VERIFY_NOTHING_CUT(edit.get());  // the fixed dialog takes the size of its captions
        // The object name without its first three characters, lower-cased, names the screenshot:
        // frmMstCompany gives mstcompany.
        const QString name = edit->objectName().mid(3).toLower();
        // The editor must fit within the screen's width and within its height less 40; the failure
        // message gives the editor's actual size.
        QVERIFY2(
            edit->width() <= size.width() && edit->height() <= size.height() - 40,
            qPrintable(
                QStringLiteral("%1 is %2x%3").arg(name).arg(edit->width()).arg(edit->height())));
        auto* pages = edit->findChild<QTabWidget*>();
        // An editor without tabs runs the body once; with tabs every page is shown, checked and
        // saved, pages from the second on adding their number, as in mstproduk2-1024x768.
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages)
                pages->setCurrentIndex(page);
            VERIFY_NOTHING_CUT(edit.get());
            save(edit.get(), name + (page > 0 ? QString::number(page + 1) : QString()) +
                                 QLatin1Char('-') + tag);
        }
    }

    // The stock entry during a transfer: a window of its own that fits the screen.
    {
        // Each line asks "Are you sure to save?"; the clerk says yes.
        RecordingMessages answers;
        // Three yes answers are queued, one for each line that will be saved.
        for (int i = 0; i < 3; ++i)
            answers.answer(true);
        window.ExecuteCommand(60150);
        // The stock entry is found as a child of the main window, not as an MDI sub-window.
        auto* entry = window.findChild<frmEntryStock*>();
        QVERIFY(entry);
        // Focus, select all, type and Return copy what a clerk does to overwrite a field and move
        // on, so each field's Return handling runs.
        auto type = [&](const char* name, const QString& text) {
            auto* b = entry->findChild<QLineEdit*>(QLatin1String(name));
            b->setFocus();
            b->selectAll();
            QTest::keyClicks(b, text);
            QTest::keyClick(b, Qt::Key_Return);
        };
        // Document STL and type OUT set up the transfer; GD02 is the second warehouse in the seed.
        entry->findChild<QComboBox*>(QStringLiteral("cboDoc"))
            ->setCurrentText(QStringLiteral("STL"));
        entry->findChild<QComboBox*>(QStringLiteral("cboType"))
            ->setCurrentText(QStringLiteral("OUT"));
        type("txtCode", QStringLiteral("GD02"));
        type("txtReffNo", QStringLiteral("MOVE-2026-118"));
        type("txtOri", QStringLiteral("INT-0042"));
        // Each product takes the package at index 1 and a quantity of 6; the three lines use the
        // three queued answers.
        for (const char* product : {"TEH7", "TEH12", "TEH3"}) {
            type("txtProduct", QLatin1String(product));
            entry->findChild<QComboBox*>(QStringLiteral("cboPackage"))->setCurrentIndex(1);
            type("txtQty", QStringLiteral("6"));
        }
        QCOMPARE(entry->lineCount(), 3);
        // A fourth product is typed without a quantity, so the entry is checked while a line is
        // still being filled in.
        type("txtProduct", QStringLiteral("TEH9"));
        VERIFY_NOTHING_CUT(entry);
        QVERIFY2(entry->width() <= size.width() && entry->height() <= size.height() - 40,
                 qPrintable(QStringLiteral("%1x%2").arg(entry->width()).arg(entry->height())));
        save(entry, QStringLiteral("entrystock-transfer-") + tag);
        // The transfer reversed: its lines in the transaction list.
        const QString transfer = entry->findChild<QPushButton*>(QStringLiteral("cmdTrnNo"))->text();
        // Clear empties the entry before the document is switched to TRAN.
        entry->findChild<EditToolbar*>()->commandAction(EditToolbar::Clear)->trigger();
        entry->findChild<QComboBox*>(QStringLiteral("cboDoc"))
            ->setCurrentText(QStringLiteral("TRAN"));
        entry->findChild<QLineEdit*>(QStringLiteral("txtOri"))->setText(transfer);
        int listed = 0;
        // Typing the reference opens the transaction list modally; the handler counts its rows and
        // checks and saves it while it is open.
        WhenModal([&](QWidget* history) {
            listed = history->findChild<QTableView*>()->model()->rowCount();
            VERIFY_NOTHING_CUT(history);
            save(history, QStringLiteral("transactionlist-") + tag);
        });
        type("txtReffNo", QStringLiteral("MOVE-2026-118"));
        // All three saved lines of the transfer are listed.
        QCOMPARE(listed, 3);
        entry->close();
    }

    // Each of these dialogs is built on the main window, shown active, checked and saved in turn.
    frmSystem settings(&window);
    QVERIFY(showActive(settings));
    VERIFY_NOTHING_CUT(&settings);
    save(&settings, QStringLiteral("system-") + tag);
    frmBackup backup(&window);
    QVERIFY(showActive(backup));
    VERIFY_NOTHING_CUT(&backup);
    save(&backup, QStringLiteral("backup-") + tag);
    frmImportMaster importing(&window);
    QVERIFY(showActive(importing));
    VERIFY_NOTHING_CUT(&importing);
    save(&importing, QStringLiteral("importmaster-") + tag);
    frmWebBrowser map(&window);
    map.setCustomer(QStringLiteral("TK0001"), QStringLiteral("TOKO MAJU JAYA"),
                    QStringLiteral("-7.2653"), QStringLiteral("112.7579"));
    QVERIFY(showActive(map));
    VERIFY_NOTHING_CUT(&map);
    save(&map, QStringLiteral("customermap-") + tag);
    {
        SingleInstance programLock;
        frmUpdate updater(AppFolder(), 0, &programLock, &window);
        // Made a window of its own so it can be shown and grabbed apart from the main window.
        updater.setWindowFlag(Qt::Window);
        QVERIFY(showActive(updater));
        VERIFY_NOTHING_CUT(&updater);
        save(&updater, QStringLiteral("updater-") + tag);
    }
    frmUIDAuth auth(&window);
    auth.setReason(QStringLiteral("Expiry 01/02/2027 is closer than the product's 180 days."));
    QVERIFY(showActive(auth));
    VERIFY_NOTHING_CUT(&auth);
    save(&auth, QStringLiteral("uidauth-") + tag);
    // The document preview of the stock entry, on the Letter form as wide as the window.
    {
        // UseLetterForm is a session setting, so it is set only around this preview and cleared
        // afterwards for the screens that follow.
        session().UseLetterForm = true;
        frmRptTrans viewer(&window);
        viewer.setWindowFlag(Qt::Window);
        // The preview loads from a view of the seeded database; the resize comes after loading,
        // making it as wide as the screen and 40 short of its height.
        QVERIFY(viewer.PreviewRpt(QStringLiteral("select * from v_wh_server_log"), {}));
        viewer.resize(size.width(), size.height() - 40);
        QVERIFY(showActive(viewer));
        VERIFY_NOTHING_CUT(&viewer);
        save(&viewer, QStringLiteral("document-preview-") + tag);
        session().UseLetterForm = false;
    }
    // The expiry entry opens on the system date from the seeded settings.
    frmEntryDate expiry(QStringLiteral("TEH7 - TEH BOTOL 350 ML"), gSystem().Date_System, &window);
    QVERIFY(showActive(expiry));
    VERIFY_NOTHING_CUT(&expiry);
    save(&expiry, QStringLiteral("entrydate-") + tag);

    // Stock on hand inside the main window; a row opens the stock card of its warehouse and
    // product, a second row the same card again, neither refreshed.
    window.ExecuteCommand(60171);
    auto* soh = window.findChild<frmViewEndingWH*>();
    QVERIFY(soh);
    QVERIFY(soh->grid()->model()->rowCount() > 1);
    VERIFY_NOTHING_CUT(soh);
    save(&window, QStringLiteral("stockonhand-") + tag);
    // Activating row 0 opens the stock card and row 1 reuses the same card, so exactly one card
    // exists and it holds row 1's product from column 4.
    for (int row : {0, 1})
        emit soh->grid()->activated(soh->grid()->model()->index(row, 0));
    QCOMPARE(window.findChildren<frmViewStockCard*>().size(), 1);
    auto* card = window.findChild<frmViewStockCard*>();
    QVERIFY(card);
    QCOMPARE(card->findChild<QLineEdit*>(QStringLiteral("txtProduct"))->text(),
             soh->grid()->model()->index(1, 4).data().toString());
    // The card is filled in but not refreshed, so its grid has no rows yet.
    QCOMPARE(card->grid()->model()->rowCount(), 0);

    // The server log of the demo's pending DOP, then the DOP's take-over screen.
    window.ExecuteCommand(60180);
    auto* log = window.findChild<frmViewServerLog*>();
    QVERIFY(log);
    // RefreshStaged with Dop lists the one pending delivery plan from the seed.
    log->RefreshStaged(StagedKind::Dop);
    QCOMPARE(log->grid()->model()->rowCount(), 1);
    VERIFY_NOTHING_CUT(log);
    save(&window, QStringLiteral("serverlog-") + tag);
    {
        // The two warehouses and the DOP number match the seeded plan, so the take-over grid shows
        // its eight lines.
        frmINVShowDOP dop({QStringLiteral("GD01"),
                           QStringLiteral("KD01"),
                           QStringLiteral("DOP/DEPO01/0001"),
                           QString(),
                           {},
                           QString(),
                           QStringLiteral("SLD/DEPO01/26/0000001")},
                          &window);
        QVERIFY(showActive(dop));
        QCOMPARE(dop.grid()->model()->rowCount(), 8);
        VERIFY_NOTHING_CUT(&dop);
        save(&dop, QStringLiteral("takeover-dop-") + tag);
    }

    // The mutation of the system's week inside the main window.
    window.ExecuteCommand(60175);
    auto* mutation = window.findChild<frmViewMutation*>();
    QVERIFY(mutation);
    // The mutation is refreshed explicitly; the seeded opening stock gives it rows.
    mutation->RefreshData();
    QVERIFY(mutation->grid()->model()->rowCount() > 0);
    VERIFY_NOTHING_CUT(mutation);
    save(&window, QStringLiteral("mutation-") + tag);
    // The depot's export, then the combine of the Export folder from the mutation screen.
    {
        RecordingMessages answers;
        // Export reports through a message whose first line must read Finish.
        mutation->Export();
        QCOMPARE(answers.texts().value(0).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Finish"));
        // Cleared so that the combine's own message is the first one recorded.
        answers.clear();
        int listed = 0;
        // The combine dialog opens modally from PusCombine; the handler points it at the Export
        // folder, which must hold the one exported file, then mixes and closes.
        WhenModal([&](QWidget* dialog) {
            auto* combining = qobject_cast<frmCombine*>(dialog);
            combining->chooseFolder(AppSubFolder(QStringLiteral("Export")));
            listed = combining->findChild<QListWidget*>(QStringLiteral("ListBox1"))->count();
            VERIFY_NOTHING_CUT(dialog);
            save(dialog, QStringLiteral("combine-") + tag);
            combining->findChild<QPushButton*>(QStringLiteral("PusMixing"))->click();
            dialog->close();
        });
        mutation->findChild<QPushButton*>(QStringLiteral("PusCombine"))->click();
        QCOMPARE(listed, 1);
        QCOMPARE(answers.texts().value(0).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Finish"));
    }

    // The stock card of the warehouse, inside the main window.
    window.ExecuteCommand(60173);
    // 60173 brings back the card already open rather than a new one.
    QCOMPARE(window.findChild<frmViewStockCard*>(), card);
    // openFor with GD01 and TEH7, the All option and an explicit refresh give the card rows from
    // the opening stock.
    card->openFor(QStringLiteral("GD01"), QStringLiteral("TEH7"));
    card->findChild<QRadioButton*>(QStringLiteral("RadAll"))->setChecked(true);
    card->RefreshData();
    QVERIFY(card->grid()->model()->rowCount() > 0);
    VERIFY_NOTHING_CUT(card);
    save(&window, QStringLiteral("stockcard-") + tag);

    // A stock opname of three counts, then the report of the day inside the main window.
    {
        RecordingMessages answers;
        window.ExecuteCommand(60156);
        auto* sop = window.findChild<frmEntrySOP*>();
        QVERIFY(sop);
        auto* wh = sop->findChild<QComboBox*>(QStringLiteral("cboWH"));
        // The warehouse is chosen by its item data, the code, not by the text shown.
        wh->setCurrentIndex(wh->findData(QStringLiteral("GD01")));
        auto type = [&](const char* name, const QString& text) {
            auto* b = sop->findChild<QLineEdit*>(QLatin1String(name));
            b->setFocus();
            b->selectAll();
            QTest::keyClicks(b, text);
            QTest::keyClick(b, Qt::Key_Return);
        };
        type("txtReffNo", QStringLiteral("COUNT-2026-12"));
        type("txtOri", QStringLiteral("SHELF-A"));
        // Each count queues its yes before the quantity's Return asks; a count of 0 is kept as a
        // line too, giving three rows.
        for (const auto& [product, qty] :
             {std::pair{"TEH7", "38"}, std::pair{"TEH12", "0"}, std::pair{"TEH3", "41"}}) {
            type("txtProduct", QLatin1String(product));
            answers.answer(true);
            type("txtQty", QLatin1String(qty));
        }
        QCOMPARE(sop->grid()->model()->rowCount(), 3);
        type("txtProduct", QStringLiteral("TEH9"));
        VERIFY_NOTHING_CUT(sop);
        QVERIFY2(sop->width() <= size.width() && sop->height() <= size.height() - 40,
                 qPrintable(QStringLiteral("%1x%2").arg(sop->width()).arg(sop->height())));
        save(sop, QStringLiteral("opname-entry-") + tag);
        // The entry is deleted here; the report of the day opened next must list at least its
        // three counts.
        delete sop;
        window.ExecuteCommand(60183);
        auto* report = window.findChild<frmViewSOP*>();
        QVERIFY(report);
        report->RefreshData();
        QVERIFY(report->grid()->model()->rowCount() >= 3);
        VERIFY_NOTHING_CUT(report);
        save(&window, QStringLiteral("opname-report-") + tag);
    }

    // The print preview of the list opens large enough to read a page.
    QSize previewSize;
    // The preview runs modally from the list's menu; the handler waits 200 ms so the dialog
    // reaches its final size before it is measured.
    WhenModal([&](QWidget* preview) {
        QTest::qWait(200);
        previewSize = preview->size();
        save(preview, QStringLiteral("print-preview-") + tag);
    });
    // list is the package list opened last in the loop above; its first preview action opens the
    // print preview.
    list->previewMenu()->actions().at(0)->trigger();
    const QSize screen = window.screen()->availableGeometry().size();
    // Both sides must reach 80 percent of the available screen in integer arithmetic: on an
    // available width of 1024 that is 819.
    QVERIFY2(
        previewSize.width() >= screen.width() * 8 / 10 &&
            previewSize.height() >= screen.height() * 8 / 10,
        qPrintable(QStringLiteral("%1x%2").arg(previewSize.width()).arg(previewSize.height())));
    // Closing the main window also closes the database connection, which the next data row
    // reopens.
    window.close();
}

// Generates main; desktopSizes runs once for each data row, with initTestCase and cleanupTestCase
// around the whole run.
QTEST_MAIN(tst_Screens)
#include "tst_screens.moc"
