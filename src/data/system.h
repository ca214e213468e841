#pragma once

#include <QDate>
#include <QString>

#include "data/outcome.h"

namespace tovak {

// The system settings row (business date, lock flag, valuation method, default tax, the
// database version) and the calendar weeks of the system date and of a looked-up date.
class cSystem {
public:
    QDate Date_System;
    bool Lock_System = false;
    qint16 Inv_System = 0;  // 0 first in first out, 1 last in first out
    qint16 Tax_Default = 0;
    QString TOVAK_Ver;

    // The calendar week of the system date.
    QDate Date_Start_System;
    QDate Date_End_System;
    qint16 Week_System = 0;
    qint16 Month_System = 0;
    qint16 Int_Week_System = 0;
    bool Closing = false;

    // The calendar week last looked up by Rec_Get_Period.
    QDate Date_Start;
    QDate Date_End;
    qint16 Week_Period = 0;
    qint16 Month_Period = 0;
    qint16 Int_Week = 0;
    qint16 Year_Period = 0;  // also set by Rec_Get to the system week's year

    QString Ins_User, Ins_Date, Upd_User, Upd_Date, Ins_Comp, Upd_Comp;

    // Reads the settings row and the system date's week; a missing row leaves the previous
    // values. Failed when a read failed.
    Outcome Rec_Get();
    // Looks up the calendar week of the date; found when there is one.
    Found Rec_Get_Period(const QDate& date);
    // Saves date, lock flag, valuation method and tax; never the database version.
    Outcome Rec_Save();
};

cSystem& gSystem();

// A warning when the operational calendar ends within four weeks of the date: the system
// date cannot move past its last week. Empty otherwise.
QString CalendarWarning(const QDate& systemDate);

// "Connection database is locking by Administrator! Try again later"
QString DatabaseLockedText();

// The business date, read with the settings row held shared until the caller's transaction
// ends, so a closing that moves the date waits for the write and the write for the closing.
// Refused while the database is locked; failed when the read failed.
Outcome HoldSettingsRow(QDate* today);

// The kinds of file that replace rows of the database.
enum class ImportKind { Dop = 1, Srl = 2, Master = 3 };
// Starts an import inside the caller's transaction: the settings row held as every stock
// write holds it (refused while the database is locked), then the import's own lock to the
// transaction's end, so a second computer loading a file of the same kind waits and then
// replaces what the first loaded instead of adding to it.
Outcome HoldImport(ImportKind kind);

// Reloads the settings: refused with the lock message while the database is locked, failed
// when the settings could not be read.
Outcome CheckDatabaseOpen();

}  // namespace tovak
