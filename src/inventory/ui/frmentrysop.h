#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tovak {

class EditToolbar;
class LookupModel;

// "Stock Opname": the counts of a warehouse, product by product, each saved beside the
// quantity the balance shows at that moment. The grid reads the opname's own lines.
class frmEntrySOP : public QWidget {
    Q_OBJECT
public:
    explicit frmEntrySOP(QWidget* parent = nullptr);

    // A new opname: the header open, the next number shown, no lines.
    void PrepareObj();
    // Reopens a saved opname for more counts; false, with the reason shown, when it is closed
    // or cannot be read.
    bool Show_Edit(const QString& trnNo);
    void SaveTransaction();
    void ShowRptControl();
    // Removes the grid's row after the question.
    void DeleteLine(int row);

    QString trnNo() const;
    QString warehouse() const;
    QTableView* grid() const { return rptControl; }

private:
    void buildLayout();
    void checkProduct();
    void showStock();
    bool readBalance();
    void setHeaderEnabled(bool enabled);
    void onCommand(int id);

    EditToolbar* m_toolbar = nullptr;
    QGroupBox* m_general = nullptr;
    QGroupBox* m_entry = nullptr;
    QComboBox* cboWH = nullptr;
    QComboBox* cboPackage = nullptr;
    QLineEdit* txtReffNo = nullptr;
    QLineEdit* txtOri = nullptr;
    QLineEdit* txtProduct = nullptr;
    QLineEdit* txtQty = nullptr;
    QLabel* capDateSys = nullptr;
    QLabel* capMod = nullptr;
    QLabel* capDescPrd = nullptr;
    QLabel* capStock = nullptr;
    QPushButton* cmdTrnNo = nullptr;
    QPushButton* cmdProduct = nullptr;
    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;

    bool m_updateNumber = true;  // the opname has no number yet
    bool m_productVerified = false;
    double m_balance = 0;
    double m_ctn1 = 0, m_ctn2 = 0;
    std::vector<int> m_sequences;  // the line number of each grid row
};

}  // namespace tovak
