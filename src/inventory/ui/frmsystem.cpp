/*
 * A dialog for editing the system settings: the system date, the lock flag, the default tax and
 * the FIFO or LIFO stock method. showSettings fills every control from the global cSystem record.
 * Each date picked is judged by dateChanged against the stored Date_System through CheckDateMove.
 * That either previews the target period and any closing, or puts the picker back. SaveSettings
 * judges any date not yet judged, checks the tax, asks its questions, emits backupWanted, runs
 * SaveSystemSettings and reloads the record. m_settingBack keeps the dialog's own setDate calls
 * from being judged, and m_judged holds the last date the rules saw.
 */
#include "frmsystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/homepage.h"
#include "data/system.h"
#include "data/ui/inputhelpers.h"
#include "inventory/closing.h"
#include "masters/useraccount.h"
#include "shared/messages.h"
#include "shared/ui/edittoolbar.h"
#include "shared/ui/frmprogress.h"

namespace tovak {

namespace {

// Builds the period line shared by the current and preview labels, so the two read the same when
// the date has not moved; month 3, week 2 gives "Month : 3 , Week : 2 , Year : " followed by the
// year.
QString periodText(int month, int week, int year)
{
    return QStringLiteral("Month : %1 , Week : %2 , Year : %3").arg(month).arg(week).arg(year);
}

// Creates an empty label parented to the dialog, so the dialog owns and deletes it.
QLabel* named(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

frmSystem::frmSystem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSystem"));
    setWindowTitle(QStringLiteral("Setting System"));
    MakeFixedDialog(this);

    m_toolbar = new EditToolbar(this);
    // Only Confirm and Exit mean anything here, so the other edit commands are greyed out.
    for (const int off : {EditToolbar::Delete, EditToolbar::Clear, EditToolbar::Preview})
        m_toolbar->setCommandEnabled(off, false);
    // Command ids other than Confirm and Exit fall through and do nothing.
    connect(m_toolbar, &EditToolbar::command, this, [this](int id) {
        if (id == EditToolbar::Confirm)
            SaveSettings();
        else if (id == EditToolbar::Exit)
            reject();
    });

    updDate = new QDateEdit(this);
    updDate->setObjectName(QStringLiteral("updDate"));
    updDate->setCalendarPopup(true);
    updDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // A typed date is judged whole, when the clerk leaves the picker or confirms: typing
    // its day first must not move the date back or two weeks ahead on the way.
    updDate->setKeyboardTracking(false);
    capCurrent = named(QStringLiteral("capCurrent"), this);
    capPeriod = named(QStringLiteral("capPeriod"), this);
    capPeriodChange = named(QStringLiteral("capPeriodChange"), this);
    capClosing = named(QStringLiteral("capClosing"), this);
    capClosing->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    txtTax = new QLineEdit(this);
    txtTax->setObjectName(QStringLiteral("txtTax"));
    // Three characters are enough for "100"; SaveSettings enforces the 0 to 100 range.
    txtTax->setMaxLength(3);
    txtTax->setMaximumWidth(60);
    chk1 = new QCheckBox(QStringLiteral("Locking System"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    optFIFO = new QRadioButton(QStringLiteral("First In First Out"), this);
    optFIFO->setObjectName(QStringLiteral("optFIFO"));
    optLIFO = new QRadioButton(QStringLiteral("Last In Last Out"), this);
    optLIFO->setObjectName(QStringLiteral("optLIFO"));
    capCreated = named(QStringLiteral("capCreated"), this);
    capModified = named(QStringLiteral("capModified"), this);

    auto* period = new QGroupBox(QStringLiteral("Periode"), this);
    auto* form = new QFormLayout(period);
    form->addRow(QStringLiteral("Current Date:"), capCurrent);
    form->addRow(QStringLiteral("Current Periode:"), capPeriod);
    form->addRow(QStringLiteral("Date System:"), updDate);
    form->addRow(QStringLiteral("Current Periode will be:"), capPeriodChange);
    form->addRow(QString(), capClosing);

    auto* other = new QGroupBox(QStringLiteral("System"), this);
    auto* otherForm = new QFormLayout(other);
    otherForm->addRow(QStringLiteral("Default Tax:"), txtTax);
    otherForm->addRow(QString(), chk1);
    auto* method = new QHBoxLayout;
    method->addWidget(optFIFO);
    method->addWidget(optLIFO);
    method->addStretch();
    otherForm->addRow(QStringLiteral("Stock:"), method);

    auto* info = new QFormLayout;
    info->addRow(QStringLiteral("Info Created :"), capCreated);
    info->addRow(QStringLiteral("Info Modified :"), capModified);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addWidget(period);
    layout->addWidget(other);
    layout->addLayout(info);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs before dateChanged is connected, so filling the picker with the stored date is never
    // judged as a move.
    showSettings();
    connect(updDate, &QDateEdit::dateChanged, this, &frmSystem::dateChanged);
}

// Reloads the system record and resets every control; the preview copies the current period and
// the closing label is cleared, so no move is pending.
void frmSystem::showSettings()
{
    cSystem& system = gSystem();
    DoneOrShown(system.Rec_Get());
    // The flag makes dateChanged return at once while the picker is set from code; m_judged then
    // records the stored date as already judged.
    m_settingBack = true;
    updDate->setDate(system.Date_System);
    m_settingBack = false;
    m_judged = system.Date_System;
    capCurrent->setText(
        QLocale(QLocale::English).toString(system.Date_System, QStringLiteral("dd MMMM yyyy")));
    capPeriod->setText(periodText(system.Month_System, system.Week_System, system.Year_Period));
    capPeriodChange->setText(capPeriod->text());
    capClosing->clear();
    txtTax->setText(QString::number(system.Tax_Default));
    chk1->setChecked(system.Lock_System);
    (system.Inv_System == 1 ? optLIFO : optFIFO)->setChecked(true);
    capCreated->setText(system.Ins_User + QLatin1Char(' ') + system.Ins_Date);
    capModified->setText(system.Upd_User + QLatin1Char(' ') + system.Upd_Date);
}

// Puts the picker back on the stored date without judging it, and clears the previewed period and
// closing.
void frmSystem::setBack()
{
    const cSystem& system = gSystem();
    m_settingBack = true;
    updDate->setDate(system.Date_System);
    m_settingBack = false;
    m_judged = system.Date_System;
    capPeriodChange->setText(capPeriod->text());
    capClosing->clear();
}

// Judges the picked date against the stored one and either previews the period it leads to or
// calls setBack.
void frmSystem::dateChanged()
{
    if (m_settingBack)
        return;
    const QDate from = gSystem().Date_System;
    const QDate to = updDate->date();
    m_judged = to;
    // A date earlier than the stored one is set back with no message.
    if (to < from) {
        setBack();
        return;
    }
    const DateMove move = CheckDateMove(from, to);
    // A move that CheckDateMove does not allow is reported with its own message and then set back.
    if (!move.outcome) {
        messages().show(move.outcome.refused ? kTitleWarning : kTitleInfo, move.outcome.message,
                        move.outcome.refused ? MsgIcon::Warning : MsgIcon::Critical);
        setBack();
        return;
    }
    capPeriodChange->setText(periodText(move.target.month, move.target.week, move.target.year));
    // Whether a closing is due, and whether it is monthly or weekly, comes from the same
    // CheckDateMove result that gave the period.
    if (move.closing)
        capClosing->setText(move.monthly ? QStringLiteral("Closing Montlhy")
                                         : QStringLiteral("Closing Weekly"));
    else
        capClosing->clear();
}

bool frmSystem::SaveSettings()
{
    // A date typed and confirmed at once is judged before it is saved.
    updDate->interpretText();
    if (const QDate typed = updDate->date(); typed != m_judged) {
        dateChanged();
        // A refused date has been set back to the stored one, so the picker no longer holds what
        // was typed.
        if (updDate->date() != typed)
            return false;  // refused and set back, with its message
    }
    bool taxOk = false;
    const int tax = txtTax->text().trimmed().toInt(&taxOk);
    // "15" passes; "-1", "101", "1.5" and an empty box fail, because toInt rejects anything that
    // is not a whole number.
    if (!taxOk || tax < 0 || tax > 100) {
        messages().show(
            kTitleWarning,
            QStringLiteral("Default Tax must be a whole number of percent from 0 to 100."),
            MsgIcon::Warning);
        txtTax->setFocus();
        return false;
    }
    if (!messages().ask(kTitleInfo, QStringLiteral("Are you sure to save?"), MsgIcon::Question,
                        false))
        return false;
    SystemSettingsChange change;
    change.date = updDate->date();
    change.lock = chk1->isChecked();
    change.tax = qint16(tax);
    change.inventory = optLIFO->isChecked() ? 1 : 0;
    // The move is judged again for the date being saved, because the closing question and the
    // backup choice depend on it.
    const DateMove move = CheckDateMove(gSystem().Date_System, change.date);
    if (move.closing) {
        if (!messages().ask(kTitleInfo,
                            QStringLiteral("Are you sure to save and Closing database?"),
                            MsgIcon::Question, false))
            return false;
        change.closingAgreed = true;
        // The end of a reporting period is kept as it was before the closing.
        if (move.monthly)
            emit backupWanted(true);
    } else if (!gUser().Administrator ||
               messages().ask(kTitleInfo, QStringLiteral("Do you want a database backup?"),
                              MsgIcon::Question, false)) {
        emit backupWanted(false);
    }
    Outcome saved;
    {
        // The snapshot and the date are one statement each on the server: the dialog can
        // only say that it runs.
        frmProgress progress(this);
        progress.setLabel(QStringLiteral("Ending Stock...."));
        progress.setProgress(0, move.closing ? 0 : 100);
        // The progress dialog is shown only for a closing; otherwise it is built but stays hidden.
        if (move.closing) {
            progress.show();
            QApplication::processEvents();  // painted before the server takes over
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        saved = SaveSystemSettings(change);
        QApplication::restoreOverrideCursor();
    }
    if (!saved) {
        messages().show(saved.refused ? kTitleWarning : kTitleInfo, saved.message,
                        saved.refused ? MsgIcon::Warning : MsgIcon::Critical);
        // After a failed save the controls are reloaded from the stored record, so they show what
        // was kept and not what was typed.
        showSettings();
        return false;
    }
    // On success the record is read again and the home page rebuilt before the dialog closes.
    DoneOrShown(gSystem().Rec_Get());
    CreateHome(QStringLiteral("Quarlo Warehouse"));
    accept();
    messages().show(kTitleInfo, QStringLiteral("OK."), MsgIcon::Information);
    return true;
}

}  // namespace tovak
