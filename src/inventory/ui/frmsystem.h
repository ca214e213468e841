#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tovak {

class EditToolbar;

// "Setting System": moves the system date a day or a week forward, closing the week when
// the date enters the next one, and keeps the lock flag, valuation method and default tax.
class frmSystem : public QDialog {
    Q_OBJECT
public:
    explicit frmSystem(QWidget* parent = nullptr);

    // Confirm: the questions, the closing when due, the save. True when saved.
    bool SaveSettings();

signals:
    // A backup before the save (before a monthly closing: its closing backup), run by the
    // main window, whose floor may open the backup screen; done when the signal returns.
    void backupWanted(bool closing);

private:
    void showSettings();
    void dateChanged();
    void setBack();

    EditToolbar* m_toolbar;
    QDateEdit* updDate;
    QLabel* capCurrent;
    QLabel* capPeriod;
    QLabel* capPeriodChange;
    QLabel* capClosing;
    QLineEdit* txtTax;
    QCheckBox* chk1;
    QRadioButton* optFIFO;
    QRadioButton* optLIFO;
    QLabel* capCreated;
    QLabel* capModified;
    bool m_settingBack = false;
    QDate m_judged;  // the picker's date the rules last judged
};

}  // namespace tovak
