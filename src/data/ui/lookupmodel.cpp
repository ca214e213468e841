/*
 * Holds a lookup or report list as rows of display texts behind a table view, and filters it by a
 * typed search text. LookupModel takes its columns first, because setColumns empties the rows, and
 * then its rows: either all at once, or as a count plus a maker that builds each row the first
 * time it is read. load does both from a RowSet. LookupFilter sits between the model and the view
 * and asks the model for each row's upper-cased haystack, which the model builds for every row at
 * the first search and keeps until the rows are replaced. AddReportGrid wires the caption, view,
 * model, filter and optional search box together.
 */
#include "lookupmodel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>

#include "data/database.h"
#include "data/formatting.h"
#include "data/ui/inputhelpers.h"

namespace tovak {

void LookupModel::setColumns(const QList<Column>& columns)
{
    // Columns, rows, maker and haystacks are reset together, so call setColumns before setRows, as
    // load does. Setting columns after the rows would leave an empty list.
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    m_make = {};
    m_haystacks.clear();
    endResetModel();
}

// The unit separator between the texts keeps a search from matching across two columns. For
// example, the row {"ab", "cd"} gives "AB\x1FCD", so "BC" finds nothing but "CD" finds the row.
QString LookupModel::haystackOf(const QStringList& row)
{
    return row.join(QChar(u'\x1F')).toUpper();
}

void LookupModel::setRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The maker is dropped, so rows given as finished lists are never rebuilt by an old maker.
    m_make = {};
    m_haystacks.clear();
    endResetModel();
}

void LookupModel::setRows(int count, std::function<QStringList(int row)> make)
{
    beginResetModel();
    // A negative count gives no rows. Each row starts as an empty list, which rowAt reads as not
    // yet made.
    m_rows.assign(static_cast<size_t>(std::max(count, 0)), QStringList());
    m_make = std::move(make);
    m_haystacks.clear();
    endResetModel();
}

const QStringList& LookupModel::rowAt(size_t row) const
{
    // The rows are mutable, so const readers such as data() and haystack() can build a row on its
    // first read. The caller keeps row below m_rows.size(). A maker that returns an empty list is
    // asked again at every read of that row.
    QStringList& texts = m_rows[row];
    if (texts.isEmpty() && m_make)
        texts = m_make(static_cast<int>(row));
    return texts;
}

const QString& LookupModel::haystack(int row) const
{
    // Made for all rows at the first search: a list that is only looked at never pays for them.
    if (m_haystacks.size() != m_rows.size()) {
        // A size that differs from the row count means the rows were replaced, since each setRows
        // empties this cache. Building it calls rowAt for every row, so a lazy list is fully made
        // at the first search.
        m_haystacks.clear();
        m_haystacks.reserve(m_rows.size());
        for (size_t row = 0; row < m_rows.size(); ++row)
            m_haystacks.push_back(haystackOf(rowAt(row)));
    }
    // row is a source row index from 0 up to rowCount() - 1, as filterAcceptsRow passes it.
    return m_haystacks[static_cast<size_t>(row)];
}

void LookupModel::load(RowSet& rows)
{
    QList<Column> columns;
    // Every column starts with width 0, and figure columns are right-aligned as the row set
    // reports them.
    const int count = rows.columnCount();
    for (int i = 0; i < count; ++i)
        columns.append({rows.columnName(i), 0, rows.isNumericColumn(i)});
    setColumns(columns);
    std::vector<QStringList> out;
    out.reserve(static_cast<size_t>(rows.size()));
    while (rows.next()) {
        QStringList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(DisplayText(rows.value(i)));
        out.push_back(std::move(row));
    }
    setRows(std::move(out));
}

void LookupModel::clear()
{
    setRows({});
}

QString LookupModel::text(int row, int column) const
{
    // A row outside the list gives an empty text. A column outside the row does too, through
    // QStringList::value.
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return {};
    return rowAt(static_cast<size_t>(row)).value(column);
}

int LookupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LookupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant LookupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    // m_columns.value gives a default Column for a column past the list, so such a column falls
    // back to the view's default alignment.
    if (role == Qt::TextAlignmentRole && m_columns.value(index.column()).rightAligned)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_columns.value(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void LookupFilter::setNeedle(const QString& text)
{
    // The needle is upper-cased like the haystacks, so the search ignores case.
    const QString needle = text.toUpper();
    // The same text again skips a refilter, which would otherwise test every row.
    if (needle == m_needle)
        return;
    m_needle = needle;
    invalidateRowsFilter();
}

bool LookupFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (m_needle.isEmpty())
        return true;
    // The source model is taken to be a LookupModel, as AddReportGrid sets it up.
    auto* model = static_cast<const LookupModel*>(sourceModel());
    return model->haystack(sourceRow).contains(m_needle);
}

void ApplyColumnWidths(QTableView* view, const LookupModel& model)
{
    for (int i = 0; i < model.columns().size(); ++i)
        view->horizontalHeader()->resizeSection(i, model.columns()[i].width * 5 / 4);
    FitFigures(view);
}

QLineEdit* AddSearchBox(QWidget* screen, QBoxLayout* panel)
{
    panel->addWidget(new QLabel(QStringLiteral("Searching Data"), screen));
    QLineEdit* box = NamedBox(screen, "txtFilter", 50);
    AttachKeyFilter(box, KeyFilter::Text);
    FocusColour(box);
    panel->addWidget(box);
    return box;
}

ReportGrid AddReportGrid(QWidget* screen, QBoxLayout* layout, const QString& caption,
                         QLineEdit* search)
{
    auto* title = new QLabel(caption, screen);
    title->setObjectName(QStringLiteral("captionTitle"));
    title->setStyleSheet(QStringLiteral(
        "background-color: #3c5a82; color: white; font-weight: bold; padding: 3px 6px;"));
    layout->addWidget(title);
    ReportGrid g;
    g.view = new QTableView(screen);
    g.view->setObjectName(QStringLiteral("rptControl"));
    g.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    g.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CompactRows(g.view);
    // The model and the filter are children of the screen and go with it. The view shows the
    // filter, so the view's indexes are proxy indexes and need mapToSource before they are used as
    // model rows.
    g.rows = new LookupModel(screen);
    g.filter = new LookupFilter(screen);
    g.filter->setSourceModel(g.rows);
    g.view->setModel(g.filter);
    layout->addWidget(g.view, 1);
    // Each edit of the box refilters the grid at once.
    if (search)
        QObject::connect(search, &QLineEdit::textChanged, g.filter, &LookupFilter::setNeedle);
    return g;
}

}  // namespace tovak
