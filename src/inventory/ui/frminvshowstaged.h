#pragma once

#include <QDate>
#include <QDialog>

#include "inventory/takeover.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tovak {

class LookupModel;

// What the stock entry hands the take-over screens: its header and its document so far.
struct StagedEntry {
    QString warehouse;  // the depot's, the chosen warehouse
    QString vehicle;    // the code box
    QString number;     // "Ext No:"
    QString reff;
    QDate deliveryDate;
    QString trnNo;     // the document's number once it has lines; empty: none yet
    QString forecast;  // the number the stock entry shows before the first line
};

// The take-over of a DOP ("Inquery DOP") or an SRL ("Inquiry Stock Droping (SRD)"): its
// pending products, one at a time or all at once, through the core's take-over.
class frmINVShowStaged : public QDialog {
    Q_OBJECT
public:
    frmINVShowStaged(StagedKind kind, const StagedEntry& entry, QWidget* parent = nullptr);

    void RefreshData();
    // One product: the quantity typed must be the document's.
    void SaveData();
    // "&Process All": every pending product in one document save.
    void ProcessAll();
    // The stock entry's document after the take-over; empty when nothing was saved.
    QString trnNo() const { return m_trnNo; }
    QTableView* grid() const { return rptControl; }

private:
    void openRow(int row);
    void checkProduct();
    void showStock();
    TakeOverRequest request() const;
    // Refused while the database is locked, with "System is in Lock" as well.
    bool databaseOpen();

    StagedKind m_kind;
    StagedEntry m_entry;
    QString m_trnNo;
    int m_rememberedRow = -1;
    bool m_productVerified = false;
    StockProduct m_product;
    std::vector<StagedProduct> m_staged;  // the document's products as the grid shows them
    double m_onHand = 0;

    QTableView* rptControl = nullptr;
    LookupModel* m_rows = nullptr;
    QProgressBar* prg = nullptr;
    QCheckBox* chkAll = nullptr;
    QCheckBox* chkDelete = nullptr;
    QPushButton* cmdProduct = nullptr;
    QLineEdit* txtProduct = nullptr;
    QLabel* capProductName = nullptr;
    QComboBox* cboPackage = nullptr;
    QLineEdit* txtQty = nullptr;
    QLabel* capStock = nullptr;
    QPushButton* cmdTrnNo = nullptr;
    QPushButton* cmdProcess = nullptr;
};

// "Inquery DOP": a DOP leaves the depot into the vehicle.
class frmINVShowDOP : public frmINVShowStaged {
    Q_OBJECT
public:
    explicit frmINVShowDOP(const StagedEntry& entry, QWidget* parent = nullptr);
};

// "Inquiry Stock Droping (SRD)": an SRL comes back from the vehicle.
class frmINVShowSRD2 : public frmINVShowStaged {
    Q_OBJECT
public:
    explicit frmINVShowSRD2(const StagedEntry& entry, QWidget* parent = nullptr);
};

}  // namespace tovak
