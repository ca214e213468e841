#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLineEdit;

// Keyboard and look behaviours shared by every screen.
namespace tovak {

// The focused box turns light cyan and is selected whole.
inline const QColor kFocusColour(0x80, 0xFF, 0xFF);

void FocusColour(QWidget* box);
// Enter moves the focus to the given widget (or the next in the tab order).
void EnterMovesTo(QWidget* box, QWidget* next = nullptr);
// Enter runs the action (typically the save from the last field).
void EnterRuns(QWidget* box, std::function<void()> action);
// Empties every edit box of the form.
void ClearEdits(QWidget* form);

}  // namespace tovak
