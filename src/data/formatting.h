#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Quantities in the three package units, dates typed in three fields, and small helpers
// every screen and report uses.
namespace tovak {

// Quantities and contents beyond this (or not finite) cannot be counted in units.
inline constexpr double kMaxCountable = 1e15;
bool IsCountable(double value);

// Whether a name box takes the character once raised to capitals: capitals, digits, blank
// and . - @ / ' #. Values are bound, never written into statements, so names like MA'RUF
// and products like "PEDAS 60G #2" are kept as typed; every door that takes a name asks
// this.
bool NameBoxTakes(QChar c);

// A smallest-unit quantity as largest / middle / smallest counts, each "#,##0". A content
// of 0 counts as 1 and is written back so. Empty when a value is not countable.
QString FormatPackQty(double qty, double& ctn1, double& ctn2);
// The same text for contents the caller keeps as they are.
inline QString FormatPack(double qty, double ctn1, double ctn2)
{
    return FormatPackQty(qty, ctn1, ctn2);
}
// Room enough for the text of any countable quantity.
inline constexpr int kPackTextRoom = 96;
// The same text written into room, for listings of many rows: the view is into room.
QStringView FormatPackInto(double qty, double ctn1, double ctn2, char16_t* room);
// The same as middle / smallest counts, from the second content alone.
QString FormatQtyMS(double qty, double ctn1, double ctn2);
// A number rounded to a whole number and grouped by thousands: "#,##0".
QString FormatWhole(double value);
// The stock line of the entry screens: "Balance " + warehouse + " : " and the quantity in the
// chosen package (0 the largest: cartons, boxes and pieces; 1 boxes and pieces; 2 pieces).
QString BalanceText(const QString& warehouse, double qty, double ctn1, double ctn2, int package);
// An amount with two decimals, grouped by thousands: "#,##0.00".
QString FormatAmount(double value);

// A value as the lists show it: dates as dd/MM/yyyy (with the time when there is one).
QString DisplayText(const QVariant& value);

// The zero date that stands for "no date".
QDate ZeroDate();
// "dd/mm/yyyy" into its day, month and year texts.
void SplitDate(const QString& text, QString* day, QString* month, QString* year);
// The date of the three texts; an impossible date gives the zero date.
QDate JoinDate(const QString& day, const QString& month, const QString& year);
// "Please enter a correct Date format !"
QString DateFormatText();

double TaxFactor(qint16 percent);

// Waits until the process ends or the time passes; false only when waiting failed.
bool WaitForProcess(qint64 pid, int timeoutMs);
// A value of a settings file; with an empty key the section's keys, NUL-separated.
QString ReadIni(const QString& section, const QString& key, const QString& defaultValue,
                const QString& path);
// True when the file does not start like an Access database.
bool IsNotAccessFile(const QString& path);

}  // namespace tovak
