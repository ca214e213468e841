#pragma once

#include <QWidget>

#include <optional>

#include "reports/stockonhand.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolButton;

namespace tovak {

class LookupFilter;
class LookupModel;

// "Stock On Hands": the stock of every product per warehouse, now or at the opening of a
// calendar week, printed through "SOH.rpt" or "SOH1.rpt"; a row opens its stock card.
class frmViewEndingWH : public QWidget {
    Q_OBJECT
public:
    explicit frmViewEndingWH(QWidget* parent = nullptr);

    void RefreshData();
    void Preview();
    QTableView* grid() const { return rptControl; }

signals:
    // A row was opened: the stock card of its warehouse and product is wanted.
    void stockCardWanted(const QString& warehouse, const QString& product);

private:
    // The list the screen's boxes ask for; nothing, with the reason shown, when they ask for
    // none.
    std::optional<StockOnHandQuery> query();
    QString periodText(const StockOnHandQuery& q) const;

    QLineEdit* txtFilter = nullptr;
    QRadioButton* RadCurrent = nullptr;
    QRadioButton* RadPeriode = nullptr;
    QLineEdit* txtMonth = nullptr;
    QLineEdit* txtWeek = nullptr;
    QLineEdit* txtYear = nullptr;
    QComboBox* cboWH = nullptr;
    QLineEdit* txtPrincipal = nullptr;
    QToolButton* Pus = nullptr;
    QCheckBox* chkHiddenZero = nullptr;
    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;
    LookupFilter* m_filter = nullptr;
    int m_systemYear = 0, m_systemMonth = 0, m_systemWeek = 0;
};

}  // namespace tovak
