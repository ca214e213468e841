/*
 * Implements the two-state master edit screen that each subclass fills in. The screen either waits
 * with the code box open and the fields locked, or holds an open row with the fields unlocked.
 * initPattern wires the code box, toolbar and fields. OpenCode checks whether the code exists,
 * sets "NEW" or "EDIT" and loads the row through the subclass. SaveData checks, copies and saves
 * through the entity, then returns to waiting. updateCommands enables each toolbar command from
 * that state and the commands switched off for good.
 */
#include "mastereditscreen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "masters/masterentity.h"
#include "shared/messages.h"
#include "shared/ui/edittoolbar.h"

namespace tovak {

void PaintEditable(QWidget* box, bool editable)
{
    QPalette p = box->palette();
    const QColor colour = editable ? QColor(Qt::white) : qApp->palette().color(QPalette::Window);
    // The Base colour is set in all three colour groups, so a disabled box shows grey too, not the
    // style's own disabled colour.
    p.setColor(QPalette::Active, QPalette::Base, colour);
    p.setColor(QPalette::Inactive, QPalette::Base, colour);
    p.setColor(QPalette::Disabled, QPalette::Base, colour);
    box->setPalette(p);
}

MasterEditScreen::MasterEditScreen(QWidget* parent) : QDialog(parent)
{
    MakeFixedDialog(this);
}

void MasterEditScreen::initPattern(MasterEntity* entity, KeyFilter codeFilter,
                                   bool emptyCodeAccepted, QList<QWidget*> dataFields)
{
    m_entity = entity;
    m_emptyCodeAccepted = emptyCodeAccepted;
    m_fields = std::move(dataFields);
    m_code = findChild<QLineEdit*>(QStringLiteral("txtID"));
    m_status = findChild<QLabel*>(QStringLiteral("lblStatus"));
    // The form must name its code box txtID and its status caption lblStatus; the info captions
    // are optional for fillInfoCaptions.
    Q_ASSERT(m_code && m_status);

    m_toolbar = new EditToolbar(this);
    // The toolbar is placed on top only when the form's layout is a box layout; otherwise it is
    // still created and connected.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, m_toolbar);
    connect(m_toolbar, &EditToolbar::command, this, &MasterEditScreen::onCommand);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    AttachKeyFilter(m_code, codeFilter);
    FocusColour(m_code);
    EnterRuns(m_code, [this] { OpenCode(); });
    for (QWidget* w : std::as_const(m_fields))
        if (qobject_cast<QLineEdit*>(w))
            FocusColour(w);
    // The master screens print nothing of their own (their lists do), and only some delete:
    // a command that does nothing is shown disabled, never left to do nothing.
    switchOff(EditToolbar::Preview);
    // initPattern runs from the subclass constructor, so deletes() reaches the subclass's override
    // here.
    if (!deletes())
        switchOff(EditToolbar::Delete);
    ClearForm(this);
    // Every screen starts waiting for a code, with the fields locked.
    PropertyObj(false);
}

void MasterEditScreen::makeSizeable()
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
}

void MasterEditScreen::startWith(const QString& code)
{
    m_code->setText(code);
    m_code->setFocus();
}

QString MasterEditScreen::status() const
{
    return m_status->text();
}

bool MasterEditScreen::rowOpen() const
{
    // The code box is disabled exactly while a row is open, so its state is the open-row flag.
    return !m_code->isEnabled();
}

void MasterEditScreen::setStatus(const QString& status)
{
    m_status->setText(status);
    updateCommands();
}

void MasterEditScreen::PropertyObj(bool enable)
{
    // The code box is always the opposite of the fields: only one of the two can be typed in.
    m_code->setEnabled(!enable);
    PaintEditable(m_code, !enable);
    for (QWidget* w : std::as_const(m_fields)) {
        w->setEnabled(enable);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            PaintEditable(w, enable);
    }
    // stateChanged runs before the commands are updated, so a subclass can repaint boxes it keeps
    // out of the data fields.
    stateChanged(enable);
    updateCommands();
}

void MasterEditScreen::updateCommands()
{
    const bool open = rowOpen();
    const bool editing = status() == QLatin1String("EDIT");
    // Example: an open "NEW" row enables Confirm and Clear only; an open "EDIT" row also enables
    // Delete and Preview, unless switched off.
    const QList<QPair<int, bool>> states{{EditToolbar::Confirm, open},
                                         {EditToolbar::Clear, open},
                                         {EditToolbar::Delete, editing},
                                         {EditToolbar::Preview, editing}};
    for (const auto& [id, on] : states)
        m_toolbar->setCommandEnabled(id, on && !m_switchedOff.contains(id));
}

void MasterEditScreen::OpenCode()
{
    const QString code = m_code->text();
    // An empty code opens nothing when the screen refuses empty codes; Enter is then ignored.
    if (code.isEmpty() && !m_emptyCodeAccepted)
        return;
    // A failed test is no proof that the code is new: nothing opens.
    const Found exists = m_entity->Exists(code);
    if (!exists.outcome) {
        ShowOutcome(exists.outcome);
        return;
    }
    const bool found = exists.found;
    // The status is set before the fields are unlocked, so stateChanged and updateCommands see the
    // new row's state.
    setStatus(found ? QStringLiteral("EDIT") : QStringLiteral("NEW"));
    PropertyObj(true);
    // If the code exists but the row cannot be read, the row is still open as "EDIT" with its
    // fields left as they were.
    if (found && FoundRow(m_entity->Rec_Get_Code(code))) {
        fillFields();
        fillInfoCaptions();
        ShowBeginnings(this);
    }
    // Called whether or not the row loaded, after fillFields, so overrides can check the loaded
    // entity.
    rowOpened(found);
}

void MasterEditScreen::rowOpened(bool)
{
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus();
}

void MasterEditScreen::fillInfoCaptions()
{
    auto set = [this](const char* name, const QString& text) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setText(text);
    };
    set("lblInsUser", m_entity->Ins_User);
    set("lblInsDate", m_entity->Ins_Date);
    set("lblUpdUser", m_entity->Upd_User);
    set("lblUpdDate", m_entity->Upd_Date);
}

void MasterEditScreen::SaveData()
{
    // Nothing is saved unless a row is open and the subclass accepts the fields; the question
    // defaults to no.
    if (!rowOpen() || !checkBeforeSave())
        return;
    if (!messages().ask(QApplication::applicationName(), QStringLiteral("Are you sure to save?"),
                        MsgIcon::Information, false))
        return;
    // The fields are copied only after the user agrees, so a refusal leaves the entity as it was
    // loaded.
    copyFields();
    // A code opened as new must still be new: another computer may have saved it since.
    if (const Outcome saved = m_entity->Rec_Save(
            status() == QLatin1String("NEW") ? SaveIntent::NewRow : SaveIntent::Either);
        !saved) {
        // On a failed save the row stays open with the fields as typed, so the user can correct
        // them and confirm again.
        ShowOutcome(saved, kTitleWarning);
        return;
    }
    clearFields();
    PropertyObj(false);
    m_code->setFocus();
}

void MasterEditScreen::clearFields()
{
    ClearForm(this);
    // Only the first tab widget found is reset, to its first page.
    if (auto* tabs = findChild<QTabWidget*>())
        tabs->setCurrentIndex(0);
}

void MasterEditScreen::ClearScreen()
{
    PropertyObj(false);
    clearFields();
    // The commands are worked out again after the clearing, so the toolbar matches the screen as
    // it ends.
    updateCommands();
    m_code->setFocus();
}

void MasterEditScreen::onCommand(int id)
{
    switch (id) {
    case EditToolbar::Confirm:
        SaveData();
        break;
    case EditToolbar::Delete:
        // Delete is acted on only for an "EDIT" row, even when the toolbar would send it.
        if (status() == QLatin1String("EDIT"))
            deleteRow();
        break;
    case EditToolbar::Clear:
        ClearScreen();
        break;
    case EditToolbar::Exit:
        close();
        break;
    default:
        break;
    }
}

}  // namespace tovak
