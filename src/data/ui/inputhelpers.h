#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

#include "data/database.h"
#include "data/outcome.h"
#include "shared/messages.h"

class QBoxLayout;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QLineEdit;
class QTableView;

// Keyboard and look behaviours shared by every screen.
namespace tovak {

// The focused box turns light cyan and is selected whole.
inline const QColor kFocusColour(0x80, 0xFF, 0xFF);

// What a box lets through, key by key (and on paste).
enum class KeyFilter {
    None,
    Code,     // letters (raised to capitals) and digits; others swallowed with a beep
    Text,     // capitals, digits, blank and . - @ /; others swallowed with a beep
    Integer,  // digits and "-"; others swallowed with a beep
    Numeric,  // digits, the decimal point and "-"; others swallowed silently
};

void AttachKeyFilter(QLineEdit* box, KeyFilter filter);
// How often a filter has refused a key with a beep in this run.
int RefusedKeyBeeps();

void FocusColour(QWidget* box);
// The field Tab would move to from this one: enabled, shown, taking the focus.
QWidget* NextField(QWidget* from);
// Enter moves the focus to the given widget (or the next in the tab order).
void EnterMovesTo(QWidget* box, QWidget* next = nullptr);
// Enter runs the action (typically the save from the last field).
void EnterRuns(QWidget* box, std::function<void()> action);

// Runs the action when the user leaves the box for another field of the screen.
void OnLeave(QWidget* box, std::function<void()> action);

// The usual box in one call: its key filter, the focus colour and Enter to the next field.
void SetupBox(QLineEdit* box, KeyFilter filter, QWidget* next = nullptr);
// The same for the box whose Enter runs an action.
void SetupBox(QLineEdit* box, KeyFilter filter, std::function<void()> onEnter);

// A fixed dialog: a title and a close button, no minimise or maximise, not resizable by
// the user.
void MakeFixedDialog(QWidget* dialog);

// Shows a record's code in a list of codes as it was read: empty chooses nothing, and a code
// no longer in the list joins it, so an unchanged save stores what was read.
void SelectAsRead(QComboBox* list, const QString& code);

// Fills a list with the statement's rows: code and name shown, the code as the item's data;
// none is chosen. False when the statement failed (its error shown) or gave no row.
bool FillCodeList(QComboBox* list, const QString& sql);
// The warehouse lists of counts and stock cards: the buildings, not the vehicles.
inline const QString kBuildingsSql = QStringLiteral(
    "Select wh_code, wh_name from mst_warehouse where wh_tipe=true Order by wh_code");

// The pieces screens are built of, named for their tests: an edit box taking at most
// maxLength characters (and a fixed width when given), a caption in the screens' blue, a
// button added to a layout.
QLineEdit* NamedBox(QWidget* parent, const char* name, int maxLength, int width = 0);
QLabel* NamedCaption(QWidget* parent, const char* name);
QPushButton* AddButton(QWidget* parent, QBoxLayout* layout, const char* name, const QString& text);

// A refusal in an information box under the title given, or a failure's text under "Error!!".
void ShowOutcome(const Outcome& o, const QString& refusedTitle = kTitleInfo);
// True when done; otherwise shows it as ShowOutcome does.
bool DoneOrShown(const Outcome& o, const QString& refusedTitle = kTitleInfo);
// Whether the row was found; a failed lookup is shown as the failure it is.
bool FoundRow(const Found& found);
// The date of a screen's day, month and year boxes: no date when all three are empty; a
// date that does not exist shows "Please enter a correct Date format !", puts the focus in
// the day box and gives nothing.
std::optional<QDate> ReadDateBoxes(QLineEdit* day, QLineEdit* month, QLineEdit* year);
// The screens' row set: a failed statement is shown (two boxes when the connection is
// gone) and gives nothing.
std::optional<RowSet> OpenRowSet(const QString& sql, const QVariantList& values = {});
// "Finish" with the path and rows of a file written for the head office.
void ShowFinish(const QString& path, int rows);

// The numbers of a screen's month, week and year boxes; nothing, with "Enter the month, week
// and year of the period." shown, when a box is empty or not a number.
struct PeriodNumbers {
    int year = 0, month = 0, week = 0;
};
std::optional<PeriodNumbers> ReadPeriodBoxes(QLineEdit* month, QLineEdit* week, QLineEdit* year);

// Closes a screen: its frame inside the main window, or the window itself.
void CloseScreen(QWidget* screen);

// The buildings with "ALL" first and chosen, as the stock reports offer them.
void FillBuildingsWithAll(QComboBox* list);

// A product's three packages, the largest chosen, without announcing the change.
void FillPackages(QComboBox* list, const QString (&packs)[3]);

// Runs a file dialog and gives the file (or folder) chosen, empty when none. The completion
// list of a typed path closes with the dialog, so it never swallows the next keys.
QString ChooseFile(QFileDialog* dialog);

// An entry screen as a window of its own, centred over the window it was opened from.
void ShowEntryWindow(QWidget* entry, QWidget* over);

// A grid of read-only rows: no row numbers, rows one text line high, one Tab stop (the
// arrows move inside it).
void CompactRows(QTableView* grid);
// The figures first: when the grid's columns are wider than the grid, its text columns give
// up width (the widest first, never below what their heading needs) so that the figure
// columns (right-aligned) show without scrolling. Call it after setting the widths; it keeps
// fitting when the grid changes size.
void FitFigures(QTableView* grid);

// Empties every edit box of the form.
void ClearEdits(QWidget* form);
// Empties the edit boxes and the captions: labels named cap..., lblStatus, lblIns...,
// lblUpd....
void ClearForm(QWidget* form);
// Every edit box of the form shows the beginning of its text (a long text set by the
// program would otherwise show its end).
void ShowBeginnings(QWidget* form);
// "dd/mm/yyyy" into three boxes.
void SplitDate(const QString& text, QLineEdit* day, QLineEdit* month, QLineEdit* year);

}  // namespace tovak
