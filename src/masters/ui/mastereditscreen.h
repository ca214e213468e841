#pragma once

#include <QDialog>
#include <QSet>

#include "data/ui/inputhelpers.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace tovak {

class EditToolbar;
class MasterEntity;

// The edit screen of a master table: a code box, the data fields, a status caption and
// the info captions, with the edit toolbar. It waits for a code (the code box open, the
// fields locked) or holds an open row, "NEW" or "EDIT" (the other way round).
class MasterEditScreen : public QDialog {
    Q_OBJECT
public:
    explicit MasterEditScreen(QWidget* parent = nullptr);

    EditToolbar* toolbar() const { return m_toolbar; }
    QLineEdit* codeBox() const { return m_code; }
    QString status() const;
    bool rowOpen() const;

    // Locks (false) or unlocks (true) the data fields; the code box the other way round.
    void PropertyObj(bool enable);
    // Asks, copies the fields into the entity and saves; after a save the screen waits
    // for the next code.
    void SaveData();
    // F4: lock, clear, first page, focus on the code box.
    void ClearScreen();
    // Enter in the code box.
    void OpenCode();
    // Opened from the list on a row: its code waits in the code box, with the focus.
    void startWith(const QString& code);

protected:
    // Called by the subclass at the end of its constructor, after setupUi: the form must
    // hold txtID, lblStatus and the four info captions.
    void initPattern(MasterEntity* entity, KeyFilter codeFilter, bool emptyCodeAccepted,
                     QList<QWidget*> dataFields);

    virtual void fillFields() = 0;  // the entity's properties into the fields
    virtual void copyFields() = 0;  // the fields into the entity's properties
    virtual bool checkBeforeSave() { return true; }
    virtual void deleteRow() {}                     // F3, where a screen deletes
    virtual bool deletes() const { return false; }  // F3 is offered only where it works
    virtual void clearFields();                     // after a save and on F4
    // A row was found (true) or is new (false); the default focuses the first field.
    virtual void rowOpened(bool found);
    // After PropertyObj, for fields whose look follows the state without being locked.
    virtual void stateChanged(bool enable) { Q_UNUSED(enable); }

    // A window the user may size, for the larger screens; after initPattern.
    void makeSizeable();
    // A command that stays off in every state, on screens where it has no action.
    void switchOff(int command) { m_switchedOff.insert(command); }
    void fillInfoCaptions();
    void setStatus(const QString& status);
    void updateCommands();
    MasterEntity* entity() const { return m_entity; }
    QList<QWidget*> dataFields() const { return m_fields; }

private:
    void onCommand(int id);

    EditToolbar* m_toolbar = nullptr;
    MasterEntity* m_entity = nullptr;
    QLineEdit* m_code = nullptr;
    QLabel* m_status = nullptr;
    QList<QWidget*> m_fields;
    bool m_emptyCodeAccepted = true;
    QSet<int> m_switchedOff;
};

// The colour of a box that can (white) or cannot (the menu-bar grey) be typed in.
void PaintEditable(QWidget* box, bool editable);

}  // namespace tovak
