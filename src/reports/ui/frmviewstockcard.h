#pragma once

#include <QWidget>

#include "output/reportrender.h"
#include "reports/stockcard.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace tovak {

class LookupFilter;
class LookupModel;

// "Stock Card": the movements of a warehouse's products by day or by calendar week, each
// product from its "Beginning" row with the running balance, printed through "scard.rpt".
class frmViewStockCard : public QWidget {
    Q_OBJECT
public:
    explicit frmViewStockCard(QWidget* parent = nullptr);

    // The card of one product of a warehouse, as stock on hand opens it.
    void openFor(const QString& warehouse, const QString& product);
    void RefreshData();
    void Preview();
    QTableView* grid() const { return rptControl; }

private:
    void buildLayout();
    void ShowOption();
    void GetPeriode();
    void checkProduct();
    // The card the screen's fields ask for; nothing, with the reason shown, when they ask
    // for none.
    std::optional<StockCard> readCard();
    // The period text of the card: the day, or the week.
    QString periodText(const StockCard& card) const;

    QRadioButton* optDate = nullptr;
    QRadioButton* optPeriod = nullptr;
    QDateEdit* dtPeriod = nullptr;
    QLabel* capPeriod = nullptr;
    QLabel* lblMonth = nullptr;
    QLabel* lblWeek = nullptr;
    QLabel* lblYear = nullptr;
    QLineEdit* txtMonth = nullptr;
    QLineEdit* txtWeek = nullptr;
    QLineEdit* txtYear = nullptr;
    QComboBox* cboWH = nullptr;
    QRadioButton* RadAll = nullptr;
    QRadioButton* RadByItem = nullptr;
    QLineEdit* txtProduct = nullptr;
    QToolButton* cmdProduct = nullptr;
    QLabel* capDescrip = nullptr;
    QLineEdit* txtFilter = nullptr;
    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;
    LookupFilter* m_filter = nullptr;
};

}  // namespace tovak
