/*
 * Drives the input helpers through real widgets: key filters on line edits, what pasting lets
 * through, Enter moving focus or running an action while the focus colour follows, clearing a
 * form's edits and status labels, and a non-native file dialog closed while its completion popup
 * is open. Keys go through QTest, so they take the same event path as typing, and RefusedKeyBeeps
 * is read before and after to count the keys a filter turned away. The file-dialog test sets up
 * its steps with WhenModal before ChooseFile opens the dialog.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "data/ui/inputhelpers.h"
#include "shared/session.h"
#include "support/guitest.h"

using namespace tovak;

class tst_InputHelpers : public QObject {
    Q_OBJECT
private slots:
    void keyFilters_data();
    void keyFilters();
    void pasteKeepsToTheFilter();
    void enterMovesAndFocusColours();
    void clearForm();
    void fileDialogLeavesNoCompletion();
};

void tst_InputHelpers::keyFilters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    // shown is the text after filtering and beeps the number of keys refused; Code raises letters
    // and, in these rows, takes only letters and digits.
    QTest::newRow("code raises letters") << int(KeyFilter::Code) << "ab12"
                                         << "AB12" << 0;
    QTest::newRow("code refuses apostrophe") << int(KeyFilter::Code) << "a'b"
                                             << "AB" << 1;
    // The blank and the minus sign are refused: 2 beeps.
    QTest::newRow("code refuses blank and signs") << int(KeyFilter::Code) << "a b-c"
                                                  << "ABC" << 2;
    QTest::newRow("text keeps its signs") << int(KeyFilter::Text) << "jl. a-1@b/c"
                                          << "JL. A-1@B/C" << 0;
    QTest::newRow("text keeps apostrophe and #, refuses comma")
        << int(KeyFilter::Text) << "ma'ruf #2,x"
        << "MA'RUF #2X" << 1;
    // Integer keeps digits and the minus sign and beeps for a, ., % and ': 4 beeps.
    QTest::newRow("integer") << int(KeyFilter::Integer) << "-12a.5%'"
                             << "-125" << 4;
    // Numeric drops x and ' without a beep.
    QTest::newRow("numeric is silent") << int(KeyFilter::Numeric) << "1.5x-2.'"
                                       << "1.5-2." << 0;
}

void tst_InputHelpers::keyFilters()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    QLineEdit box;
    AttachKeyFilter(&box, static_cast<KeyFilter>(filter));
    // The counter runs across boxes and tests, so the difference is compared.
    const int before = RefusedKeyBeeps();
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), shown);
    QCOMPARE(RefusedKeyBeeps() - before, beeps);
    // Backspace must still pass the filter, removing the last shown character.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), shown.chopped(1));
}

void tst_InputHelpers::pasteKeepsToTheFilter()
{
    QLineEdit box;
    AttachKeyFilter(&box, KeyFilter::Code);
    QApplication::clipboard()->setText(QStringLiteral("AB1"));
    box.paste();
    QCOMPARE(box.text(), QStringLiteral("AB1"));
    // Text that does not fully pass the filter is refused as a whole, leaving AB1 as it was.
    QApplication::clipboard()->setText(QStringLiteral("x'; drop"));
    box.paste();
    QCOMPARE(box.text(), QStringLiteral("AB1"));
    // Pasted lower case is raised as typed keys are: "kilau" is the code KILAU.
    box.clear();
    QApplication::clipboard()->setText(QStringLiteral("kilau"));
    box.paste();
    QCOMPARE(box.text(), QStringLiteral("KILAU"));
    QLineEdit name;
    AttachKeyFilter(&name, KeyFilter::Text);
    QApplication::clipboard()->setText(QStringLiteral("toko maju"));
    name.paste();
    QCOMPARE(name.text(), QStringLiteral("TOKO MAJU"));
    // A value the program puts in stays as it was read.
    box.setText(QStringLiteral("Toko O'Neil"));
    QCOMPARE(box.text(), QStringLiteral("Toko O'Neil"));
}

void tst_InputHelpers::enterMovesAndFocusColours()
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    auto* last = new QLineEdit(&form);
    for (QLineEdit* e : {first, second, last})
        layout->addWidget(e);
    int saves = 0;
    // The third argument is either a field to jump to or an action to run on Enter; without one,
    // Enter moves to the next box in order.
    SetupBox(first, KeyFilter::Code, last);  // Enter may jump to a named field
    SetupBox(second, KeyFilter::Text);
    SetupBox(last, KeyFilter::Text, [&] { ++saves; });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("x1"));
    // The focused box shows the focus colour as its Base palette entry and loses it when focus
    // leaves.
    QCOMPARE(first->palette().color(QPalette::Base), kFocusColour);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), last);
    QVERIFY(first->palette().color(QPalette::Base) != kFocusColour);
    QCOMPARE(last->palette().color(QPalette::Base), kFocusColour);
    // On the last box, Enter runs its action once instead of moving focus.
    QTest::keyClick(last, Qt::Key_Enter);
    QCOMPARE(saves, 1);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), last);
    // The typed x1 became X1 through the Code filter.
    QCOMPARE(first->text(), QStringLiteral("X1"));
}

void tst_InputHelpers::clearForm()
{
    QWidget form;
    auto* edit = new QLineEdit(QStringLiteral("x"), &form);
    auto* status = new QLabel(QStringLiteral("EDIT"), &form);
    status->setObjectName(QStringLiteral("lblStatus"));
    auto* insUser = new QLabel(QStringLiteral("ADMIN"), &form);
    insUser->setObjectName(QStringLiteral("lblInsUser"));
    auto* cap = new QLabel(QStringLiteral("GUDANG"), &form);
    cap->setObjectName(QStringLiteral("capDistric"));
    auto* label = new QLabel(QStringLiteral("Name:"), &form);
    label->setObjectName(QStringLiteral("lblName"));
    // ClearEdits empties only the edits; ClearForm also empties the labels named lblStatus,
    // lblInsUser and capDistric, while lblName keeps its text.
    ClearEdits(&form);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(status->text(), QStringLiteral("EDIT"));
    ClearForm(&form);
    QVERIFY(status->text().isEmpty() && insUser->text().isEmpty() && cap->text().isEmpty());
    QCOMPARE(label->text(), QStringLiteral("Name:"));
}

// A path typed with its completion list open, then Enter: the file comes back and the list
// is gone with the dialog.
void tst_InputHelpers::fileDialogLeavesNoCompletion()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("dop_0001.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("CSV"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QAbstractItemView* list = nullptr;
    // Registered before ChooseFile runs, since ChooseFile does not return until the dialog closes.
    tovak::test::WhenModal([&](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("dop_"));
        QCompleter* completer = name->completer();
        QVERIFY(completer);
        // Opens the completion popup directly, then waits until it is visible.
        completer->complete();
        list = completer->popup();
        QTRY_VERIFY(list->isVisible());
        name->setText(file.fileName());
        QTest::keyClick(name, Qt::Key_Return);
        // Accepts the dialog only if Enter did not already close it.
        if (modal->isVisible())
            static_cast<QDialog*>(modal)->accept();
    });
    // ChooseFile returns the path of the chosen file.
    QCOMPARE(ChooseFile(&dialog), file.fileName());
    QVERIFY(list && !list->isVisible());
}

QTEST_MAIN(tst_InputHelpers)
#include "tst_inputhelpers.moc"
