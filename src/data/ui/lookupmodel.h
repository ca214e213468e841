#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>
#include <vector>

class QBoxLayout;
class QLineEdit;
class QTableView;

namespace tovak {

class RowSet;

// The rows of a lookup list, held as display texts, with one upper-case haystack per row
// so that filtering tens of thousands of rows stays quick.
class LookupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Column {
        QString caption;
        int width = 0;  // 0: as the contents need
        bool rightAligned = false;
    };

    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    // Replaces the rows; each row holds one text per column.
    void setRows(std::vector<QStringList> rows);
    // The same for long lists: count rows, each row's texts made by make(row) when the row is
    // first shown or searched.
    void setRows(int count, std::function<QStringList(int row)> make);
    // Columns named by the row set's fields, rows as its values' texts.
    void load(RowSet& rows);
    void clear();

    QString text(int row, int column) const;
    const QString& haystack(int row) const;
    // What the search box looks in for a row of these texts.
    static QString haystackOf(const QStringList& row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QStringList& rowAt(size_t row) const;
    QList<Column> m_columns;
    mutable std::vector<QStringList> m_rows;  // an empty one not made yet
    std::function<QStringList(int row)> m_make;
    mutable std::vector<QString> m_haystacks;
};

// Shows the rows that contain the filter text, in their original order.
class LookupFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setNeedle(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_needle;
};

// The grid's columns as wide as the model's widths (in the screens' old units) ask.
void ApplyColumnWidths(QTableView* view, const LookupModel& model);

// The right side of a report screen: its caption bar over the grid of rows, which shows the
// rows holding the search text; added to the layout with the grid taking the room left.
struct ReportGrid {
    QTableView* view = nullptr;
    LookupModel* rows = nullptr;
    LookupFilter* filter = nullptr;
};
// The search box, when given, filters the grid as it is typed.
ReportGrid AddReportGrid(QWidget* screen, QBoxLayout* layout, const QString& caption,
                         QLineEdit* search = nullptr);
// The search box of a report screen's panel: "Searching Data" over a box named txtFilter that
// takes text as the lists' filters do.
QLineEdit* AddSearchBox(QWidget* screen, QBoxLayout* panel);

}  // namespace tovak
