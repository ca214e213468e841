/*
 * Helpers that give the data-entry screens their shared behaviour. Key filters raise codes to
 * capitals and refuse characters a box may not take, a focus colour marks the active box, Enter
 * moves to the next field or runs an action, and an action can run when a box is left. Each
 * behaviour is an event filter or validator parented to the widget it serves, so it lives and dies
 * with that widget. Other helpers fill and select combo boxes, read and check date and period
 * boxes, report outcomes and database errors through messages(), clear forms and fit a table's
 * columns to its viewport. FitFigures stores natural column widths on the grid as a property and
 * refits from them on every viewport resize.
 */
#include "inputhelpers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QValidator>

#include "data/database.h"
#include "data/formatting.h"

namespace tovak {

namespace {

// Counts keys refused with a beep, read by RefusedKeyBeeps. Refusals in Numeric boxes are silent
// and are not counted.
int gRefusedBeeps = 0;

// Code and Text boxes take typed letters in capitals.
bool raisesCase(KeyFilter f)
{
    return f == KeyFilter::Code || f == KeyFilter::Text;
}

// Whether a box with this filter takes the character, which has already been raised for Code and
// Text. Code takes digits and A to Z, Integer takes digits and minus, and Numeric takes digits,
// point and minus, at any position in the text; Text defers to NameBoxTakes.
bool allowed(KeyFilter f, QChar c)
{
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    const bool capital = u >= u'A' && u <= u'Z';
    switch (f) {
    case KeyFilter::None:
        return true;
    case KeyFilter::Code:
        return digit || capital;
    case KeyFilter::Text:
        return NameBoxTakes(c);
    case KeyFilter::Integer:
        return digit || u == u'-';
    case KeyFilter::Numeric:
        return digit || u == u'.' || u == u'-';
    }
    // Reached only for a value outside the enum; such a filter takes nothing.
    return false;
}

// Keeps pasted text to the characters the keys may type. Text put in by the program (a
// row read from the database) is left exactly as it is.
class FilterValidator : public QValidator {
public:
    FilterValidator(KeyFilter filter, QObject* parent) : QValidator(parent), m_filter(filter) {}
    State validate(QString& input, int&) const override
    {
        // One character outside the filter rejects the whole edit, so a paste with a single bad
        // character puts in nothing. Empty text is Acceptable.
        for (QChar c : input)
            if (!allowed(m_filter, raisesCase(m_filter) ? c.toUpper() : c))
                return Invalid;
        return Acceptable;
    }

private:
    KeyFilter m_filter;
};

// Filters the keys typed into one line edit. It refuses characters the filter does not take and
// types lower-case letters in capitals for Code and Text boxes. Only the first character of a
// key's text is checked.
class KeyFilterObject : public QObject {
public:
    KeyFilterObject(KeyFilter filter, QObject* parent) : QObject(parent), m_filter(filter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;  // navigation, editing and shortcut keys
        const QChar c = text.at(0);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;  // Backspace, Enter, Tab, Delete
        const QChar typed = raisesCase(m_filter) ? c.toUpper() : c;
        // A refused key is swallowed. Every box except a Numeric one also beeps and counts the
        // refusal.
        if (!allowed(m_filter, typed)) {
            if (m_filter != KeyFilter::Numeric) {
                ++gRefusedBeeps;
                QApplication::beep();
            }
            return true;
        }
        // A letter that had to be raised is inserted in capitals by hand and the original key is
        // swallowed, so the box never holds the lower-case form. The cast relies on
        // AttachKeyFilter installing this filter only on line edits.
        if (typed != c) {
            static_cast<QLineEdit*>(watched)->insert(QString(typed));
            return true;
        }
        return false;
    }

private:
    KeyFilter m_filter;
};

// Paints a box in kFocusColour while it has the focus, and selects a line edit's whole text when
// the focus comes in.
class FocusColourFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QWidget*>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::FocusIn) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, kFocusColour);
            // A list that cannot be typed into paints itself as a button.
            if (qobject_cast<QComboBox*>(box))
                p.setColor(QPalette::Button, kFocusColour);
            box->setPalette(p);
            // The selection is queued, so it happens after the focus change, and any mouse press
            // that caused it, has been handled.
            if (auto* edit = qobject_cast<QLineEdit*>(box))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            // On leaving, the box gets an empty palette and so goes back to the colours it
            // inherits.
            box->setPalette(QPalette());
        }
        return false;
    }
};

// Runs an action on Return or keypad Enter and swallows the key, so neither the box itself nor a
// dialog's default button sees it.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

// Runs an action when the box loses the focus; the event itself is passed on untouched.
class LeaveFilter : public QObject {
public:
    LeaveFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window or a menu taking the focus is no leaving of the box.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

// The labels ClearForm empties, picked out by object name: a "cap" prefix, "lblStatus", or an
// "lblIns" or "lblUpd" prefix.
bool isCaption(const QLabel* label)
{
    const QString name = label->objectName();
    return name.startsWith(QLatin1String("cap")) || name == QLatin1String("lblStatus") ||
           name.startsWith(QLatin1String("lblIns")) || name.startsWith(QLatin1String("lblUpd"));
}

}  // namespace

// None installs nothing, so such a box takes any text.
void AttachKeyFilter(QLineEdit* box, KeyFilter filter)
{
    if (filter == KeyFilter::None)
        return;
    box->installEventFilter(new KeyFilterObject(filter, box));
    box->setValidator(new FilterValidator(filter, box));
    // Pasted or dropped text is raised like typed text; text the program sets is not.
    if (raisesCase(filter)) {
        // textEdited fires only for user edits, never for setText, which is why text set by the
        // program keeps its case.
        QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
            const QString upper = text.toUpper();
            // Skips text already in capitals, and text whose length raising would change (one
            // letter becoming two), because the saved cursor position would no longer match.
            if (upper == text || upper.size() != text.size())
                return;
            const int cursor = box->cursorPosition();
            // setText does not emit textEdited again, so this handler does not recurse.
            box->setText(upper);
            box->setCursorPosition(cursor);
        });
    }
}

int RefusedKeyBeeps()
{
    return gRefusedBeeps;
}

void FocusColour(QWidget* box)
{
    box->installEventFilter(new FocusColourFilter(box));
}

// Walks the focus chain from the box to the first widget Tab would stop at. That widget takes tab
// focus, is enabled and visible, is in the same window, and is not the inner editor of a spin box
// or date picker. Returns null when the walk comes back round to the box.
QWidget* NextField(QWidget* from)
{
    // The focus chain holds captions and the editors inside date pickers too; Enter goes
    // where Tab would.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() &&
            w->window() == from->window() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

void EnterMovesTo(QWidget* box, QWidget* next)
{
    EnterRuns(box, [box, next] {
        // With no fixed target, the next field is looked up when Enter is pressed, so boxes shown
        // or enabled since setup are found. The Tab reason lets focus handlers treat the move like
        // a Tab.
        QWidget* target = next ? next : NextField(box);
        if (target)
            target->setFocus(Qt::TabFocusReason);
    });
}

void EnterRuns(QWidget* box, std::function<void()> action)
{
    box->installEventFilter(new EnterFilter(box, std::move(action)));
}

void OnLeave(QWidget* box, std::function<void()> action)
{
    box->installEventFilter(new LeaveFilter(box, std::move(action)));
}

// The usual box setup: key filter, focus colour, and Enter moving to next, or to the next field in
// the chain when next is null.
void SetupBox(QLineEdit* box, KeyFilter filter, QWidget* next)
{
    AttachKeyFilter(box, filter);
    FocusColour(box);
    EnterMovesTo(box, next);
}

// The same setup, except that Enter runs onEnter instead of moving on.
void SetupBox(QLineEdit* box, KeyFilter filter, std::function<void()> onEnter)
{
    AttachKeyFilter(box, filter);
    FocusColour(box);
    EnterRuns(box, std::move(onEnter));
}

// Makes a fixed-size dialog whose title bar carries only a close button.
void MakeFixedDialog(QWidget* dialog)
{
    // The title and button hints count only together with the customize hint.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// Shows a code read from a record. An empty code means no selection, and a code not among the
// items is added so it can still be shown. Matching is on the item's shown text, whole and
// case-sensitive.
void SelectAsRead(QComboBox* list, const QString& code)
{
    if (code.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    if (list->findText(code, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        list->addItem(code);
    list->setCurrentIndex(list->findText(code, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// Each item shows the code, three spaces and the name, and carries the code as its data. Nothing
// starts selected. Returns false when the query failed (already reported by OpenRowSet) or gave no
// rows.
bool FillCodeList(QComboBox* list, const QString& sql)
{
    list->clear();
    auto rows = OpenRowSet(sql);
    while (rows && rows->next())
        list->addItem(rows->value(0).toString() + QStringLiteral("   ") + rows->value(1).toString(),
                      rows->value(0).toString());
    list->setCurrentIndex(-1);
    return list->count() > 0;
}

// A width of zero or less leaves the width to the layout.
QLineEdit* NamedBox(QWidget* parent, const char* name, int maxLength, int width)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setMaxLength(maxLength);
    if (width > 0)
        b->setFixedWidth(width);
    return b;
}

QLabel* NamedCaption(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setStyleSheet(QStringLiteral("color: #1f3f6f;"));
    return l;
}

QPushButton* AddButton(QWidget* parent, QBoxLayout* layout, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

// A refused outcome is shown as information under the caller's title; any other outcome is shown
// as an error.
void ShowOutcome(const Outcome& o, const QString& refusedTitle)
{
    if (o.refused)
        messages().show(refusedTitle, o.message, MsgIcon::Information);
    else
        messages().show(kTitleError, o.message, MsgIcon::Critical);
}

// Runs the dialog modally and returns the first chosen file, or empty text when it was cancelled.
// Completer popups still open are hidden, so none stays on screen after the dialog closes.
QString ChooseFile(QFileDialog* dialog)
{
    const bool chosen = dialog->exec() == QDialog::Accepted;
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        if (completer->popup())
            completer->popup()->hide();
    return chosen ? dialog->selectedFiles().value(0) : QString();
}

// Shows the outcome when it tests false and returns its ok flag either way.
bool DoneOrShown(const Outcome& o, const QString& refusedTitle)
{
    if (!o)
        ShowOutcome(o, refusedTitle);
    return o.ok;
}

// Gives one of three results. All three boxes empty gives an empty QDate, meaning no date was
// given. Otherwise it gives the joined date, or nullopt after a message and focus on the day box
// when JoinDate returns ZeroDate.
std::optional<QDate> ReadDateBoxes(QLineEdit* day, QLineEdit* month, QLineEdit* year)
{
    if (day->text().isEmpty() && month->text().isEmpty() && year->text().isEmpty())
        return QDate();
    const QDate date = JoinDate(day->text(), month->text(), year->text());
    if (date != ZeroDate())
        return date;
    messages().show(kTitleInfo, DateFormatText(), MsgIcon::Information);
    day->setFocus();
    return std::nullopt;
}

// The outcome is reported when it failed; the found flag is returned either way.
bool FoundRow(const Found& found)
{
    if (!found.outcome)
        ShowOutcome(found.outcome);
    return found.found;
}

// Runs the query, and on failure shows the database error and returns nullopt. A lost connection
// gets a first message saying so, and then the plain error message as well.
std::optional<RowSet> OpenRowSet(const QString& sql, const QVariantList& values)
{
    if (auto rows = QueryRows(sql, values))
        return rows;
    const DbError error = LastDbError();
    if (error.connectionLost)
        messages().show(QString(),
                        error.description + QStringLiteral(" Or Connection to Server is Closed!!") +
                            QLatin1Char('\n') + QStringLiteral("QXD will be done."),
                        MsgIcon::Critical);
    messages().show(QString(), error.description, MsgIcon::Critical);
    return std::nullopt;
}

// Signals are blocked while the list refills, so change handlers do not run for the clearing or
// for the new first item.
void FillPackages(QComboBox* list, const QString (&packs)[3])
{
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems({packs[0], packs[1], packs[2]});
    list->setCurrentIndex(0);
}

void ShowFinish(const QString& path, int rows)
{
    messages().show(
        kTitleInfo,
        QStringLiteral("Finish\n%1\n%2 rows").arg(QDir::toNativeSeparators(path)).arg(rows),
        MsgIcon::Information);
}

// All three boxes must hold whole numbers, and an empty box does not parse; no range is checked
// here. On failure the focus goes to the first bad box in the order month, week, year.
std::optional<PeriodNumbers> ReadPeriodBoxes(QLineEdit* month, QLineEdit* week, QLineEdit* year)
{
    bool okMonth = false, okWeek = false, okYear = false;
    // The fields are in the order year, month, week, not in the order of the boxes.
    const PeriodNumbers n{year->text().toInt(&okYear), month->text().toInt(&okMonth),
                          week->text().toInt(&okWeek)};
    if (okMonth && okWeek && okYear)
        return n;
    messages().show(kTitleWarning, QStringLiteral("Enter the month, week and year of the period."),
                    MsgIcon::Information);
    (!okMonth ? month : !okWeek ? week : year)->setFocus();
    return std::nullopt;
}

// The building list with "ALL" first, carrying an empty code, and selected.
void FillBuildingsWithAll(QComboBox* list)
{
    FillCodeList(list, kBuildingsSql);
    list->insertItem(0, QStringLiteral("ALL"), QString());
    list->setCurrentIndex(0);
}

// A screen inside an MDI area is closed through its sub-window, so the frame closes with it.
void CloseScreen(QWidget* screen)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        frame->close();
    else
        screen->close();
}

// Shows the entry as its own fixed-size window centred over another widget. It is deleted when
// closed, so the caller must not keep using it afterwards.
void ShowEntryWindow(QWidget* entry, QWidget* over)
{
    entry->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    entry->move(over->geometry().center() - entry->rect().center());
    entry->show();
    entry->activateWindow();
}

// Hides the row numbers, sets each row to the font height plus 6 pixels, and lets Tab leave the
// grid instead of moving between cells.
void CompactRows(QTableView* grid)
{
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setTabKeyNavigation(false);
}

namespace {

// Property holding the column widths FitFigures recorded; every refit starts from these.
const char* const kNaturalWidths = "tovakNaturalWidths";
// Property marking a grid whose viewport already has a FigureFitter, so a second FitFigures call
// installs no second one.
const char* const kFitting = "tovakFitting";

// Fits the columns to the viewport from the recorded widths. Row 0's alignment decides the kind of
// each column: right-aligned means a figure, anything else means text. When everything fits, the
// recorded widths are simply restored.
void fitFigures(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    const QVariantList natural = grid->property(kNaturalWidths).toList();
    // Nothing happens with no model, with no rows, or with widths recorded for a different column
    // count.
    if (!model || model->rowCount() == 0 || natural.size() != model->columnCount())
        return;
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    QList<int> widths, least;
    QList<bool> text;
    int total = 0;
    for (int c = 0; c < natural.size(); ++c) {
        widths << natural[c].toInt();
        const auto align = model->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        text << !(align & Qt::AlignRight);
        // The floor for a column is its heading plus 16 pixels.
        least << metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 16;
        // Hidden columns count toward neither the total nor the fit, but they are still resized
        // below.
        if (!grid->isColumnHidden(c))
            total += widths[c];
    }
    const int room = grid->viewport()->width();
    if (room > 0 && total > room) {
        // The figures first give up what their texts do not need.
        const QFontMetrics cells(grid->font());
        // Figures are measured on the first 300 rows only, and a figure column never grows past
        // its recorded width.
        const int sample = qMin(model->rowCount(), 300);
        for (int c = 0; c < widths.size(); ++c) {
            if (text[c])
                continue;
            int need = least[c];
            for (int r = 0; r < sample; ++r)
                need =
                    qMax(need, cells.horizontalAdvance(model->index(r, c).data().toString()) + 16);
            widths[c] = qMin(widths[c], need);
        }
        // The widest text columns are cut to one cap, the lowest that makes the row fit.
        auto sumAt = [&](int cap) {
            int sum = 0;
            for (int c = 0; c < widths.size(); ++c)
                if (!grid->isColumnHidden(c))
                    sum += text[c] ? qMin(widths[c], qMax(cap, least[c])) : widths[c];
            return sum;
        };
        // Binary search for the largest cap at which the visible row fits; text columns are cut to
        // the cap but never below their heading floor. The midpoint rounds up so that low always
        // moves. For room 500, figures 200 and text columns 300 and 250, sumAt(150) = 500 fits and
        // sumAt(151) = 502 does not, so both text columns become 150. If no cap fits, low ends at
        // 0 and the text columns drop to their floors.
        int low = 0, high = *std::max_element(widths.begin(), widths.end());
        while (low < high) {
            const int cap = (low + high + 1) / 2;
            if (sumAt(cap) <= room)
                low = cap;
            else
                high = cap - 1;
        }
        for (int c = 0; c < widths.size(); ++c)
            if (text[c])
                widths[c] = qMin(widths[c], qMax(low, least[c]));
    }
    for (int c = 0; c < widths.size(); ++c)
        header->resizeSection(c, widths[c]);
}

// Refits the grid each time its viewport is resized; the event is passed on.
class FigureFitter : public QObject {
public:
    explicit FigureFitter(QTableView* grid) : QObject(grid), m_grid(grid) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fitFigures(m_grid);
        return false;
    }

private:
    QTableView* m_grid;
};

}  // namespace

// Records the current section widths as the natural ones, so call it once the columns have their
// full widths; a later call records them anew. The resize watcher goes on the viewport, whose
// width is the room the columns have.
void FitFigures(QTableView* grid)
{
    QVariantList natural;
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        natural << grid->horizontalHeader()->sectionSize(c);
    grid->setProperty(kNaturalWidths, natural);
    if (!grid->property(kFitting).toBool()) {
        grid->setProperty(kFitting, true);
        grid->viewport()->installEventFilter(new FigureFitter(grid));
    }
    fitFigures(grid);
}

namespace {

// The edit boxes a user types in: not the ones inside date pickers and spin boxes.
QList<QLineEdit*> editBoxes(QWidget* form)
{
    QList<QLineEdit*> out;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            out.append(edit);
    return out;
}

}  // namespace

// Empties every typed-in line edit and plain text edit under the form; editors inside spin boxes
// and date pickers are left alone.
void ClearEdits(QWidget* form)
{
    for (QLineEdit* edit : editBoxes(form))
        edit->clear();
    for (QPlainTextEdit* edit : form->findChildren<QPlainTextEdit*>())
        edit->clear();
}

// Also empties the caption labels picked out by isCaption.
void ClearForm(QWidget* form)
{
    ClearEdits(form);
    for (QLabel* label : form->findChildren<QLabel*>())
        if (isCaption(label))
            label->clear();
}

// Puts every cursor at the start, so long text shows its beginning.
void ShowBeginnings(QWidget* form)
{
    for (QLineEdit* edit : editBoxes(form))
        edit->setCursorPosition(0);
}

// Splits a date text with the string form of SplitDate and puts day, month and year into their
// boxes.
void SplitDate(const QString& text, QLineEdit* day, QLineEdit* month, QLineEdit* year)
{
    QString d, m, y;
    SplitDate(text, &d, &m, &y);
    day->setText(d);
    month->setText(m);
    year->setText(y);
}

}  // namespace tovak
