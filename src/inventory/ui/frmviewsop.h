#pragma once

#include <QWidget>

#include <vector>

#include "inventory/opname.h"

class QDateEdit;
class QLineEdit;
class QTableView;

namespace tovak {

class LookupFilter;
class LookupModel;
class frmEntrySOP;

// "Stock Opname Report": the counts of a span of days, one row per warehouse, opname and
// product, with the system quantity and the variance; an open opname reopens for more
// counts from its row.
class frmViewSOP : public QWidget {
    Q_OBJECT
public:
    explicit frmViewSOP(QWidget* parent = nullptr);

    void setPeriod(const QDate& from, const QDate& to);
    // False when the read failed (told).
    bool RefreshData();
    void Preview();
    void UpdateStockSystem();
    // Opens the entry screen on the opname of the grid's row, after the question; the screen
    // opened, or nothing.
    frmEntrySOP* EditRow(int row);
    QTableView* grid() const { return rptControl; }

private:
    QDateEdit* dtPeriod1 = nullptr;
    QDateEdit* dtPeriod2 = nullptr;
    QLineEdit* txtFilter = nullptr;
    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;
    LookupFilter* m_filter = nullptr;
    std::vector<OpnameReportRow> m_data;
};

}  // namespace tovak
