// The screens at the sizes of depot desktops: nothing the user must read is cut off at
// 1024x768 or 1366x768. With TOVAK_SCREENSHOT_DIR set, each screen is also saved as a PNG.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "app/session.h"
#include "app/system.h"
#include "app/startup.h"
#include "app/ui/mdimain.h"
#include "app/ui/ribbon.h"
#include "app/whcon.h"
#include "app/useraccount.h"
#include "masters/ui/masterlistscreen.h"
#include "masters/ui/frmmstcompany.h"
#include "masters/ui/frmmstprincipal.h"
#include "masters/ui/frmmstwarehouse.h"
#include "masters/ui/simplescreens.h"
#include "support/guitest.h"
#include "support/recordingmessages.h"
#include "support/tempapphome.h"
#include "support/testdatabase.h"

using namespace tovak;
using namespace tovak::test;

namespace {

// Texts shown shorter than they are: buttons and labels narrower than their text needs.
QStringList clippedTexts(QWidget* root)
{
    QStringList out;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(root) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            out << QStringLiteral("%1 \"%2\" %3<%4")
                       .arg(b->objectName(), b->text())
                       .arg(b->width())
                       .arg(b->sizeHint().width());
    }
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(root) || l->text().isEmpty() || l->wordWrap() ||
            l->property("decorative").toBool())
            continue;
        if (l->width() < l->minimumSizeHint().width())
            out << QStringLiteral("%1 \"%2\" %3<%4")
                       .arg(l->objectName(), l->text())
                       .arg(l->width())
                       .arg(l->minimumSizeHint().width());
    }
    return out;
}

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
    session().gUserCode = QStringLiteral("SETUP");
    cMasterUID boss;
    boss.Code = QStringLiteral("BOSS");
    boss.Name = QStringLiteral("DEPOT SUPERVISOR");
    boss.Password = QStringLiteral("bosspw");
    boss.Administrator = true;
    QVERIFY(boss.Rec_Save());
    QVERIFY(RunScript(QStringLiteral(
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
                       "VALUES ('SUMBER', 'BG-2026-001')"))
                .ok);
    gSystem().Rec_Get();
}

void tst_Screens::cleanupTestCase()
{
    delete m_db;
    delete m_home;
}

void tst_Screens::desktopSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1366x768") << QSize(1366, 768);
}

void tst_Screens::desktopSizes()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (!IsConnected())  // closing the main window closes the connection
        QVERIFY(m_db->connect());
    setEndProgramHandler([] {});
    MDI_Main window;
    window.resize(size);
    window.show();
    WhenModal([](QWidget* login) {
        login->findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("BOSS"));
        login->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("bosspw"));
        login->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    });
    QVERIFY(window.LoadWindow());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), size);
    QTest::qWait(50);
    QStringList cut = clippedTexts(window.ribbon()) + clippedTexts(window.statusBar());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    save(&window, QStringLiteral("main-window-") + tag);

    window.ExecuteCommand(60101);  // the package list
    QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
    QVERIFY(sub);
    auto* list = qobject_cast<MasterListScreen*>(sub->widget());
    QVERIFY(list);
    QTest::qWait(50);
    cut = clippedTexts(list);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    save(&window, QStringLiteral("package-list-") + tag);

    // Each edit screen with a row open: nothing cut, and the whole window on the screen.
    const QList<std::pair<QString, std::function<MasterEditScreen*()>>> editors{
        {QStringLiteral("PK7"),
         [&] { return new frmSimpleMaster(SimpleScreen(SimpleMaster::Package), &window); }},
        {QStringLiteral("DEPO01"), [&] { return new frmMstCompany(&window); }},
        {QStringLiteral("GD01"), [&] { return new frmMstWarehouse(&window); }},
        {QStringLiteral("SUMBER"), [&] { return new frmMstPrincipal(&window); }},
    };
    for (const auto& [code, make] : editors) {
        std::unique_ptr<MasterEditScreen> edit(make());
        QVERIFY(showActive(*edit));
        QTest::keyClicks(edit->codeBox(), code);
        QTest::keyClick(edit->codeBox(), Qt::Key_Return);
        QCOMPARE(edit->status(), QStringLiteral("EDIT"));
        QTest::qWait(50);  // the fixed dialog takes the size of the captions now filled
        const QString name = edit->objectName().mid(3).toLower();
        QVERIFY2(edit->width() <= size.width() && edit->height() <= size.height() - 40,
                 qPrintable(QStringLiteral("%1 is %2x%3").arg(name).arg(edit->width()).arg(edit->height())));
        auto* pages = edit->findChild<QTabWidget*>();
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages)
                pages->setCurrentIndex(page);
            QTest::qWait(20);
            cut = clippedTexts(edit.get());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
            save(edit.get(), name + (page > 0 ? QString::number(page + 1) : QString()) +
                                 QLatin1Char('-') + tag);
        }
    }

    // The print preview of the list opens large enough to read a page.
    QSize previewSize;
    WhenModal([&](QWidget* preview) {
        QTest::qWait(200);
        previewSize = preview->size();
        save(preview, QStringLiteral("print-preview-") + tag);
    });
    list->previewMenu()->actions().at(0)->trigger();
    const QSize screen = window.screen()->availableGeometry().size();
    QVERIFY2(previewSize.width() >= screen.width() * 8 / 10 &&
                 previewSize.height() >= screen.height() * 8 / 10,
             qPrintable(QStringLiteral("%1x%2").arg(previewSize.width()).arg(previewSize.height())));
    window.close();
}

QTEST_MAIN(tst_Screens)
#include "tst_screens.moc"
